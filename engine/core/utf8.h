#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 as the standard defines it: no overlong forms, no surrogate code points (U+D800 to
// U+DFFF) and nothing above U+10FFFF. Text that crosses the engine's edges (save files, web
// bodies) is held to it.

// Where the first ill-formed sequence begins, or std::string_view::npos when there is none.
std::size_t FindInvalidUtf8(std::string_view bytes);
inline bool IsValidUtf8(std::string_view bytes) {
    return FindInvalidUtf8(bytes) == std::string_view::npos;
}
// The bytes as text: each ill-formed sequence (its longest start that could have begun a valid
// one, or one byte) becomes U+FFFD, as a browser decodes a page.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace engine
