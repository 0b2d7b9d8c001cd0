/*
 * Runs tables of patterns and values through the text formatters and compares the exact output:
 * placeholders with alignment and number formats, plain numbers, and durations. CompositeFormat
 * and FormatDuration return false for an invalid pattern and can describe the problem in an
 * optional error string. Both are given the same output string row after row, so they must replace
 * its old content, whereas AppendGeneral gets a new string for each value.
 */
#include "framework/ui/formatting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quillfen::UI::FormatArg;

TEST(CompositeFormat, ReplacesThePlaceholderAsTheDisplaysUseIt) {
    struct Case {
        const char* pattern;
        FormatArg arg;
        const char* text;
    };
    // A positive width pads on the left and a negative one on the right. Doubled braces stand for
    // one literal brace, so "{{{0}}}" reads as a brace, the placeholder and a brace.
    const Case cases[] = {
        {"- Stage {0} -", FormatArg::Of("3"), "- Stage 3 -"},
        {"[{0,5}]", FormatArg::Of("ab"), "[   ab]"},
        {"[{0,-5}]", FormatArg::Of("ab"), "[ab   ]"},
        {"{{{0}}}", FormatArg::Of("x"), "{x}"},
        {"{0:F2} s", FormatArg::Of(2.5), "2.50 s"},
        {"{0:F2}", FormatArg::Of("text"), "text"},  // a text takes no number format
        {"#{0:D3}", FormatArg::Of(std::int64_t{7}), "#007"},
        {"{0}", FormatArg::Of(0.1), "0.1"},
        {"{0}{0}", FormatArg::Of("a"), "aa"},
        {"no placeholder", FormatArg::Of("a"), "no placeholder"},
    };
    std::string out;
    for (const Case& c : cases) {
        EXPECT_TRUE(Quillfen::UI::CompositeFormat(out, c.pattern, c.arg)) << c.pattern;
        EXPECT_EQ(out, c.text) << c.pattern;
    }
}

TEST(CompositeFormat, RefusesPatternsThatAreNotValid) {
    std::string out, error;
    // In order: an unclosed brace, a stray closing one, an index beyond the single argument, a
    // name instead of an index, an alignment without a width, and a lone opening brace.
    for (const char* pattern : {"{0", "0}", "{1}", "{x}", "{0,}", "{ {0} }"}) {
        EXPECT_FALSE(Quillfen::UI::CompositeFormat(out, pattern, FormatArg::Of("a"), &error))
            << pattern;
        EXPECT_FALSE(error.empty()) << pattern;
    }
    // The placeholder is well formed, but Q is no format for a number. A text argument, by
    // contrast, ignores its format.
    EXPECT_FALSE(Quillfen::UI::CompositeFormat(out, "{0:Q}", FormatArg::Of(1.5), &error));
}

TEST(GeneralFormat, ShowsAtMostSevenSignificantDigitsWithAPoint) {
    struct Case {
        double value;
        const char* text;
    };
    // 1234567.8 rounds to seven digits, while 12345678 has eight before the point and switches to
    // an exponent. 0.1f widens to about 0.10000000149, which seven digits bring back to 0.1.
    const Case cases[] = {
        {2.5, "2.5"},
        {10, "10"},
        {1.0f / 3.0f, "0.3333333"},
        {1234567.8, "1234568"},
        {12345678, "1.234568E+07"},
        {0.00001, "1E-05"},
        {-0.5, "-0.5"},
        {0.1f, "0.1"},
    };
    for (const Case& c : cases) {
        std::string out;
        Quillfen::UI::AppendGeneral(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(DurationFormat, WritesTheCustomPattern) {
    struct Case {
        double seconds;
        const char* pattern;
        const char* text;
    };
    // 3725.25 s is 1 h, 2 min and 5.25 s; 90061 s is 1 day, 1 h, 1 min and 1 s. F drops trailing
    // zeros, so 65.0 leaves nothing after the point, which stays because it is an escaped literal.
    const Case cases[] = {
        {65.4, "mm\\:ss", "01:05"},
        {65.4, "m\\:ss\\.f", "1:05.4"},
        {65.4, "ss\\.FFF", "05.4"},
        {65.0, "ss\\.FFF", "05."},
        {3725.25, "hh':'mm':'ss\\.ff", "01:02:05.25"},
        {90061, "d\\.hh\\:mm", "1.01:01"},
        {-5, "ss", "05"},                // the magnitude
        {0.0125, "ss\\.fff", "00.013"},  // rounded half away from zero to whole milliseconds
        {7, "%s", "7"},
    };
    std::string out;
    for (const Case& c : cases) {
        EXPECT_TRUE(
            Quillfen::UI::FormatDuration(out, Quillfen::UI::ToMilliseconds(c.seconds), c.pattern))
            << c.pattern;
        EXPECT_EQ(out, c.text) << c.pattern;
    }
    std::string error;
    // Among these, a separator must be escaped or quoted, a backslash needs a character after it,
    // a quote must be closed, and a specifier may not repeat too often.
    for (const char* pattern : {"mm:ss", "hhh", "ss\\", "'open", "", "ffffffff"}) {
        EXPECT_FALSE(Quillfen::UI::FormatDuration(out, 1000, pattern, &error)) << pattern;
    }
}

}  // namespace
