#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Refused content: which file, where in it (a JSON pointer such as
// "/objects/3/components/1/speed") and why.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string path, std::string reason)
        : std::runtime_error(Format(file, path, reason)),
          file_(std::move(file)),
          path_(std::move(path)),
          reason_(std::move(reason)) {}

    const std::string& File() const { return file_; }
    const std::string& JsonPath() const { return path_; }
    const std::string& Reason() const { return reason_; }

private:
    static std::string Format(const std::string& file, const std::string& path,
                              const std::string& reason) {
        std::string text = file;
        if (!path.empty()) text += ": " + path;
        return text + ": " + reason;
    }

    std::string file_;
    std::string path_;
    std::string reason_;
};

// A content file that could not be read at all (missing, a folder, not permitted, outside the
// content folder), as opposed to one that was read and refused. A link to such a file is
// reported where the link is written.
class ContentFileError : public ContentError {
public:
    ContentFileError(std::string file, std::string reason)
        : ContentError(std::move(file), "", std::move(reason)) {}
};

}  // namespace engine
