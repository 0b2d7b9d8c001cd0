#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/content/content_io.h"

namespace engine {

// A key or index as it stands in a JSON pointer: "~" becomes "~0" and "/" becomes "~1".
std::string EscapeJsonPointerToken(std::string_view token);

// The deepest nesting of lists and objects a content file may have. Real content nests about ten
// deep (objects, components, fields, authored calls and their arguments). Every walk over a
// loaded value recurses once a level (copying and writing in the JSON library, FormatContent,
// the codecs), and a stack overflow cannot be caught, so the parser refuses anything deeper
// than this. At 256 levels those walks take under 200 KiB of stack in a debug build and under
// 1 MiB with the sanitizers (the content tests walk a file this deep on a thread with a 1 MiB
// stack); a main thread has 8 MiB.
inline constexpr int kMaxJsonDepth = 256;

// Parses JSON text; a syntax error becomes a ContentError naming the file, line and column, and
// nesting deeper than kMaxJsonDepth one naming the file and the JSON path where it goes too deep.
Json ParseJson(std::string_view text, const std::string& file);
// Reads a whole file as it is. `file` is the name used in error messages. A file that cannot be
// read (missing, a folder, not permitted) throws ContentFileError saying why.
std::string ReadFileBytes(const std::filesystem::path& path, const std::string& file);
// Reads and parses a whole file. `file` is the name used in error messages. A file that cannot be
// read (missing, a folder, not permitted) throws ContentFileError saying why.
Json ReadJsonFile(const std::filesystem::path& path, const std::string& file);

// The file of a content path relative to the content folder `root` ("assets/race/Speed.json"),
// after making sure that its real path, symlinks followed, stays inside the real content folder:
// a symlink may share content between folders, never reach outside them. Throws
// ContentFileError naming `relative` and where it leads otherwise.
std::filesystem::path ContentFile(const std::filesystem::path& root, const std::string& relative);
// ReadJsonFile of ContentFile(root, relative), with `relative` as the name in messages.
Json ReadContentFile(const std::filesystem::path& root, const std::string& relative);

// Content as people read and edit it: two-space indents, and lists of plain values (vectors,
// colours, keys) kept on one line.
std::string FormatContent(const Json& value);

// Writes the text to a temporary file of its own beside `path`, flushes it to disk, renames it
// over `path` and flushes the folder, so a reader (or the next start after a crash or a power
// cut) sees the old file or the new one, never half of one, and two writers
// never trip over each other's temporary file. A file that is replaced keeps its permission bits.
// A symlink or a folder at `path` is refused rather than replaced. Throws std::runtime_error
// naming the path and the reason when the file cannot be written.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Why a file operation failed, in words for a message ("permission denied", "no such file"),
// from an errno value.
std::string FileErrorReason(int error);

// Checks a content path given by content itself ("variables/RunnerSpeed"): relative, without
// "." or ".." parts, backslashes or empty parts, so that it cannot point outside the content
// folder. Returns the reason it is refused, or an empty string.
std::string CheckContentPath(std::string_view path);

}  // namespace engine
