#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/content/content_io.h"

namespace engine {

// Parses JSON text; a syntax error becomes a ContentError naming the file, line and column.
Json ParseJson(std::string_view text, const std::string& file);
// Reads and parses a whole file. `file` is the name used in error messages.
Json ReadJsonFile(const std::filesystem::path& path, const std::string& file);

// Content as people read and edit it: two-space indents, and lists of plain values (vectors,
// colours, keys) kept on one line.
std::string FormatContent(const Json& value);

// Writes the text to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a reader sees the old file or the new one, never half of one. Throws
// std::runtime_error when the file cannot be written.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Checks a content path given by content itself ("variables/RunnerSpeed"): relative, without
// "." or ".." parts, backslashes or empty parts, so that it cannot point outside the content
// folder. Returns the reason it is refused, or an empty string.
std::string CheckContentPath(std::string_view path);

}  // namespace engine
