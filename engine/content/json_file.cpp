/*
 * Loads JSON content from disk and writes it back so that a failed write does not leave a
 * half-written file under the final name. Reading runs in three steps: ContentFile checks that the
 * real path stays under the content folder, ReadFileBytes fetches the bytes, and ParseJson builds
 * the document with a limit on nesting. Failing to get the bytes raises ContentFileError, while
 * bad text raises a plain ContentError. For saving, FormatContent makes the text and
 * WriteFileAtomically swaps it in, reporting trouble as std::runtime_error. CheckContentPath
 * judges only the spelling of a path and is not called by the functions here.
 */
#include "engine/content/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace engine {

// Works one character at a time, so the '~' it writes for a slash is not escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string EscapeJsonPointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}
namespace {

// Builds the document as the library's own parser does, but refuses to open a list or an object
// deeper than kMaxJsonDepth, and remembers where each open one sits for the message.
class DepthLimitedBuilder : public nlohmann::json_sax<Json> {
public:
    explicit DepthLimitedBuilder(Json& root) : root_(root) {}

    // A handler that returns false stops the parse; the scalar handlers all store through Place
    // and carry on.
    bool null() override { return Place(nullptr); }
    bool boolean(bool value) override { return Place(value); }
    bool number_integer(number_integer_t value) override { return Place(value); }
    bool number_unsigned(number_unsigned_t value) override { return Place(value); }
    bool number_float(number_float_t value, const string_t&) override { return Place(value); }
    bool string(string_t& value) override { return Place(std::move(value)); }
    bool binary(binary_t& value) override { return Place(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& key) override {
        keys_.back() = key;
        // Creates the member, or finds it if the key is repeated, so the last value wins but keeps
        // the first one's position.
        slot_ = &(*open_.back())[key];
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string message = error.what();
        if (auto tag = message.find("] ");
            message.starts_with("[json") && tag != std::string::npos) {
            message.erase(0, tag + 2);
        }
        // The path stays empty for a syntax error; the line and column in the message give the
        // place.
        reason_ = "malformed JSON: " + message;
        return false;
    }

    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

private:
    // Call once per value: for a list it appends a null element as a side effect.
    Json* Slot() {
        if (open_.empty()) return &root_;
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(nullptr);
            return &container.back();
        }
        // Still valid here, because the value follows its key directly and the object does not
        // grow in between.
        return slot_;
    }

    bool Place(Json value) {
        *Slot() = std::move(value);
        return true;
    }

    bool Open(Json empty) {
        // Tested before anything is added, so exactly kMaxJsonDepth levels are accepted.
        // PathOfOpen also counts on this, since Slot would already have lengthened the parent
        // list.
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            path_ = PathOfOpen();
            reason_ = "nested too deeply: content may nest lists and objects " +
                      std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        Json* slot = Slot();
        *slot = std::move(empty);
        // The slot stays put while it is open: its parent grows again only once it closes.
        open_.push_back(slot);
        // Keeps keys_ in step with open_; the entry of a list stays empty.
        keys_.emplace_back();
        return true;
    }

    bool Close() {
        open_.pop_back();
        keys_.pop_back();
        return true;
    }

    // The JSON pointer of the value about to open, one level below the deepest open one. Long
    // keys are cut short: a hostile file could make this path as long as the file, times its
    // depth.
    std::string PathOfOpen() const {
        constexpr std::size_t kLongestKey = 64;
        std::string path;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            path += '/';
            if (open_[i]->is_array()) {
                // The deepest open list has yet to take the value that is refused.
                const bool deepest = i + 1 == open_.size();
                // An outer list already holds its open child, so with 3 elements the index is 2.
                // In the deepest list the refused value would come next, so with 3 elements the
                // index is 3.
                path += std::to_string(open_[i]->size() - (deepest ? 0 : 1));
            } else if (keys_[i].size() > kLongestKey) {
                // Cut before escaping, so that a "~0" or "~1" pair is never split.
                path += EscapeJsonPointerToken(keys_[i].substr(0, kLongestKey)) + "...";
            } else {
                path += EscapeJsonPointerToken(keys_[i]);
            }
        }
        return path;
    }

    Json& root_;
    std::vector<Json*> open_;
    std::vector<std::string> keys_;  // per open object, the key being read
    Json* slot_ = nullptr;           // where the value of the last key goes
    std::string path_;
    std::string reason_;
};

}  // namespace

Json ParseJson(std::string_view text, const std::string& file) {
    Json document;
    DepthLimitedBuilder builder(document);
    // A false result means that parse_error or Open has set the reason. Text left over after the
    // document also counts as an error.
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        throw ContentError(file, builder.Path(), builder.Reason());
    }
    return document;
}

std::string FileErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "it is a folder, not a file";
        case ENOTDIR:
            return "a part of its path is not a folder";
        case ELOOP:
            return "its symlinks go round in a loop";
        default: {
            std::string text = std::strerror(error);
            // Lowercased because the text continues a sentence after a colon.
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
            return text;
        }
    }
}

std::string ReadFileBytes(const std::filesystem::path& path, const std::string& file) {
    const auto refuse = [&](int error) {
        return ContentFileError(file, "the file cannot be read: " + FileErrorReason(error));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw refuse(errno);
    struct stat info {};
    // Opening a folder for reading succeeds, so it has to be recognized here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // Saved before close, which may overwrite errno. If fstat failed, `info` is still zero and
        // does not pass for a folder.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw refuse(error);
    }
    // Sized from the file, with room to see the end of it in one read; grown if it grew.
    std::string text(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        // A full buffer must grow first: a read of zero bytes returns 0 and would be taken for the
        // end of the file. A 10-byte file gets 11 bytes, so the second read has room to report the
        // end.
        if (used == text.size()) text.resize(2 * text.size());
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw refuse(error);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(used);
    return text;
}

Json ReadJsonFile(const std::filesystem::path& path, const std::string& file) {
    return ParseJson(ReadFileBytes(path, file), file);
}

// Compares the paths with symlinks resolved, part by part: under "/c", "/c/a" gives "a" and
// passes, while "/cx" gives "../cx" and is refused. A missing file passes, since weakly_canonical
// accepts parts that do not exist, and is reported when it is opened. The path returned is the
// joined one, not the resolved one.
std::filesystem::path ContentFile(const std::filesystem::path& root, const std::string& relative) {
    namespace fs = std::filesystem;
    const fs::path file = root / relative;
    std::error_code error;
    const fs::path realRoot = fs::weakly_canonical(root, error);
    if (error)
        throw ContentFileError(
            relative, "the content folder cannot be read: " + FileErrorReason(error.value()));
    const fs::path real = fs::weakly_canonical(file, error);
    if (error)
        throw ContentFileError(relative,
                               "the file cannot be read: " + FileErrorReason(error.value()));
    const fs::path inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..") {
        throw ContentFileError(relative, "it leads outside the content folder, to " +
                                             real.string() + " (through a symlink)");
    }
    return file;
}

Json ReadContentFile(const std::filesystem::path& root, const std::string& relative) {
    return ReadJsonFile(ContentFile(root, relative), relative);
}

namespace {

bool AllScalars(const Json& list) {
    return std::all_of(list.begin(), list.end(), [](const Json& v) { return !v.is_structured(); });
}

// The caller has already indented the first line; only the lines after it are indented here. At
// depth 1, members get 4 spaces and the closing bracket 2.
void Format(const Json& value, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string closing(static_cast<std::size_t>(2 * depth), ' ');
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // Wrapped in a Json string so that dump adds the quotes and escapes.
            out += indent + Json(it.key()).dump() + ": ";
            Format(it.value(), depth + 1, out);
        }
        // No comma follows the last member, as separators are written before each member but the
        // first.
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
        // Lists of plain values, empty ones included, stay on one line: [1, 2, 3]. A list that
        // holds a list or an object takes one line per element.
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

// The text goes to a temporary file in the same folder, is flushed and then renamed over the
// target, so readers find the old content or the new. Up to the rename a failure leaves the target
// as it was; an error from the folder flush comes after the new content is in place.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    const auto fail = [&](int error) {
        return std::runtime_error(path.string() + ": " + FileErrorReason(error));
    };
    mode_t mode = 0644;
    struct stat existing {};
    // Looks at the link itself rather than its target, because the rename would replace the link.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            throw std::runtime_error(path.string() +
                                     ": it is a symlink, which is left alone rather than replaced "
                                     "by a file; write to the file it leads to instead");
        }
        if (S_ISDIR(existing.st_mode)) throw fail(EISDIR);
        // Replacing a file keeps its permission bits; 0644 is for new files.
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw fail(errno);
    }
    // A name of its own, so that two writers of the same file never share a temporary file.
    std::string temporary = path.string() + ".tmp-XXXXXX";
    // Fills in the X's in place, so `temporary` then holds the real name that the rename and the
    // cleanup use.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    // Takes the error as an argument so that errno is read before close and unlink can change it.
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error);
    };
    // Needed because mkostemp creates the file for its owner alone.
    if (::fchmod(fd, mode) != 0) throw abandon(errno);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO stands for it; trying again could loop
        // forever.
        if (n <= 0) throw abandon(n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
    // Before the rename, or a power cut could leave the final name on incomplete data.
    if (::fsync(fd) != 0) throw abandon(errno);
    // A failed close skips the rename. The descriptor is finished with either way, so `abandon`,
    // which would close it again, is not used.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw fail(error);
    }
    // The rename itself lives in the folder: until the folder reaches the disk, a power cut may
    // bring back the old file, or none. File systems that cannot flush a folder say EINVAL.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw fail(errno);
    const int synced = ::fsync(dir) == 0 || errno == EINVAL ? 0 : errno;
    ::close(dir);
    if (synced != 0) throw fail(synced);
}

// Returns why the path is refused, or an empty text. It does not touch the disk, so symlinks are
// left to ContentFile.
std::string CheckContentPath(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.front() == '/') return "the path must be relative to the content folder";
    if (path.find('\\') != std::string_view::npos) return "the path may not contain backslashes";
    std::size_t start = 0;
    // The "<=" catches a trailing slash: for "a/" the second part starts at 2, the length of the
    // path, and is refused as empty.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "the path has an empty part";
        // Whole parts are compared, so names such as "..a" or "a.b" pass.
        if (part == "." || part == "..") return "the path may not contain '.' or '..' parts";
        start = end + 1;
    }
    return {};
}

}  // namespace engine
