/*
 * Feeds well-formed and broken byte sequences to three UTF-8 functions and holds them to one
 * table, so that the position of the first error, the yes-or-no answer and the repaired text
 * agree.
 */
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::size_t firstInvalid;  // npos when well-formed
    std::string asText;
};

const std::size_t kValid = std::string_view::npos;

TEST(Utf8Test, FindsTheFirstIllFormedSequenceAndReplacesEachWithOneMark) {
    const std::string mark = "\xEF\xBF\xBD";
    // A sequence cut short gets one mark for all its bytes, as with E2 82, which could still have
    // begun a character. In E0 80 AF the second byte cannot follow the first, so each byte gets
    // its own mark.
    const Utf8Case cases[] = {
        {"empty", "", kValid, ""},
        {"ASCII", "yes\n", kValid, "yes\n"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81", kValid,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81"},
        {"a lone continuation byte", "a\x80z", 1, "a" + mark + "z"},
        {"an overlong slash", "\xC0\xAF", 0, mark + mark},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0, mark + mark + mark},
        {"a surrogate", "\xED\xA0\x80", 0, mark + mark + mark},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, mark + mark + mark + mark},
        {"cut short at the end", "ok\xE2\x82", 2, "ok" + mark},
        {"cut short before ASCII", "\xF0\x9F\x8Fz", 0, mark + "z"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(engine::FindInvalidUtf8(c.bytes), c.firstInvalid) << c.what;
        EXPECT_EQ(engine::IsValidUtf8(c.bytes), c.firstInvalid == kValid) << c.what;
        EXPECT_EQ(engine::ToValidUtf8(c.bytes), c.asText) << c.what;
    }
}

}  // namespace
