#include "engine/content/json_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {

Json ParseJson(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {  // syntax errors, and numbers beyond range
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string message = error.what();
        if (auto tag = message.find("] ");
            message.starts_with("[json") && tag != std::string::npos) {
            message.erase(0, tag + 2);
        }
        throw ContentError(file, "", "malformed JSON: " + message);
    }
}

Json ReadJsonFile(const std::filesystem::path& path, const std::string& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(file, "", "the file cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ContentError(file, "", "the file cannot be read");
    return ParseJson(text.str(), file);
}

namespace {

bool AllScalars(const Json& list) {
    return std::all_of(list.begin(), list.end(), [](const Json& v) { return !v.is_structured(); });
}

void Format(const Json& value, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string closing(static_cast<std::size_t>(2 * depth), ' ');
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += indent + Json(it.key()).dump() + ": ";
            Format(it.value(), depth + 1, out);
        }
        out += "\n" + closing + "}";
    } else if (value.is_array() && !value.empty() && !AllScalars(value)) {
        out += "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ",\n";
            out += indent;
            Format(value[i], depth + 1, out);
        }
        out += "\n" + closing + "]";
    } else if (value.is_array()) {
        out += "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ", ";
            out += value[i].dump();
        }
        out += "]";
    } else {
        out += value.dump();
    }
}

}  // namespace

std::string FormatContent(const Json& value) {
    std::string out;
    Format(value, 0, out);
    out += '\n';
    return out;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw std::runtime_error(path.string() + ": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error(path.string() + ": " + std::strerror(error));
    }
}

std::string CheckContentPath(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.front() == '/') return "the path must be relative to the content folder";
    if (path.find('\\') != std::string_view::npos) return "the path may not contain backslashes";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "the path has an empty part";
        if (part == "." || part == "..") return "the path may not contain '.' or '..' parts";
        start = end + 1;
    }
    return {};
}

}  // namespace engine
