#include "engine/core/utf8.h"

namespace engine {
namespace {

// The length of the well-formed sequence at `at` (0 when it is ill-formed), and in `prefix`
// how many of its bytes could still have begun one.
std::size_t SequenceAt(std::string_view bytes, std::size_t at, std::size_t& prefix) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    prefix = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // The range the second byte must fall in: narrower after some leads, which is what rules
    // out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return 0;
        const unsigned char next = byte(at + i);
        const bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits) return 0;
        prefix = i + 1;
    }
    return length;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t prefix = 0;
        const std::size_t length = SequenceAt(bytes, at, prefix);
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

std::string ToValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t prefix = 0;
        const std::size_t length = SequenceAt(bytes, at, prefix);
        if (length > 0) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append("\xEF\xBF\xBD");
            at += prefix;
        }
    }
    return text;
}

}  // namespace engine
