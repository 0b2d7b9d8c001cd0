/*
 * Builds display strings from a value and a pattern: composite formats for labels, general-format
 * floats, and durations. CompositeFormat copies literal text and hands the inside of each brace
 * pair to AppendPlaceholder, which checks it, has AppendNumber write a number, and then pads the
 * result. FormatDuration works apart from these, splitting milliseconds into parts and reading its
 * pattern by runs of equal letters. Nothing is kept between calls, and a pattern failure comes
 * back as false with the reason in the caller's optional string.
 */
#include "framework/ui/formatting.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Quillfen::UI {

namespace {

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, std::string_view why) {
    if (error) error->assign(why);
    return false;
}

// The format of a number placeholder: a letter and an optional precision.
bool AppendNumber(std::string& out, const FormatArg& arg, std::string_view spec,
                  std::string* error) {
    const double value =
        arg.kind == FormatArg::Kind::Integer ? static_cast<double>(arg.integer) : arg.number;
    // Without a format an integer is printed from its own 64 bits, not from the double above, so
    // no digits are lost.
    if (spec.empty()) {
        if (arg.kind == FormatArg::Kind::Integer) {
            fmt::format_to(std::back_inserter(out), "{}", arg.integer);
        } else {
            AppendGeneral(out, value);
        }
        return true;
    }
    const char letter = spec[0];
    // -1 means that no digits followed the letter, which each format reads its own way: F then
    // gives two decimals, D at least one digit, and G seven significant digits for a non-integer.
    int precision = -1;
    if (spec.size() > 1) {
        precision = 0;
        for (const char c : spec.substr(1)) {
            // The limit is tested before each digit is added, which keeps precision at 999 or
            // below: "F999" passes, while "F1000" is refused at its last digit, when precision is
            // already 100.
            if (c < '0' || c > '9' || precision > 99)
                return Fail(error, "the number format is not one of F, D or G with digits");
            precision = precision * 10 + (c - '0');
        }
    }
    switch (letter) {
        case 'F':
        case 'f':
            fmt::format_to(std::back_inserter(out), "{:.{}f}", value,
                           precision < 0 ? 2 : precision);
            return true;
        case 'D':
        case 'd':
            if (arg.kind != FormatArg::Kind::Integer)
                return Fail(error, "the D format takes whole numbers only");
            // The sign is written apart so that the zeros pad only the digits: -7 with D3 gives
            // "-007", four characters long.
            if (arg.integer < 0) out.push_back('-');
            fmt::format_to(std::back_inserter(out), "{:0{}}",
                           static_cast<std::uint64_t>(std::llabs(arg.integer)),
                           precision < 0 ? 1 : precision);
            return true;
        case 'G':
        case 'g':
            if (arg.kind == FormatArg::Kind::Integer && precision <= 0) {
                fmt::format_to(std::back_inserter(out), "{}", arg.integer);
            } else {
                AppendGeneral(out, value, precision <= 0 ? 7 : precision);
            }
            return true;
        default:
            return Fail(error, "the number format is not one of F, D or G with digits");
    }
}

bool AppendPlaceholder(std::string& out, std::string_view inside, const FormatArg& arg,
                       std::string* error) {
    // index[,alignment][:format]
    std::size_t i = 0;
    int index = 0;
    if (i >= inside.size() || inside[i] < '0' || inside[i] > '9')
        return Fail(error, "a placeholder must start with its index");
    while (i < inside.size() && inside[i] >= '0' && inside[i] <= '9') {
        index = index * 10 + (inside[i] - '0');
        // Stops before the index can overflow; an index this large is refused just below anyway.
        if (index > 1000000) break;
        ++i;
    }
    if (index != 0) return Fail(error, "the placeholder's index is above 0, the only value");
    int width = 0;
    bool left = false;
    while (i < inside.size() && inside[i] == ' ') ++i;
    if (i < inside.size() && inside[i] == ',') {
        ++i;
        while (i < inside.size() && inside[i] == ' ') ++i;
        // The minus only picks the side: "{0,-5}" and "{0,5}" both have width 5.
        if (i < inside.size() && inside[i] == '-') left = true, ++i;
        if (i >= inside.size() || inside[i] < '0' || inside[i] > '9')
            return Fail(error, "a placeholder's alignment must be a number");
        while (i < inside.size() && inside[i] >= '0' && inside[i] <= '9') {
            width = width * 10 + (inside[i] - '0');
            if (width > 100000) return Fail(error, "a placeholder's alignment is too wide");
            ++i;
        }
        while (i < inside.size() && inside[i] == ' ') ++i;
    }
    std::string_view spec;
    if (i < inside.size()) {
        if (inside[i] != ':') return Fail(error, "unexpected character in a placeholder");
        // Everything after the colon is the format, spaces included. "{0:}" leaves it empty and
        // prints as "{0}" does.
        spec = inside.substr(i + 1);
    }
    // out already holds the text before the placeholder, so the value's length is measured from
    // here: 42 in "{0,5}" takes 2 places and gets 3 spaces. A value longer than the width is not
    // cut.
    const std::size_t start = out.size();
    if (arg.kind == FormatArg::Kind::Text) {
        out.append(arg.text);  // a text takes no format
    } else if (!AppendNumber(out, arg, spec, error)) {
        return false;
    }
    const std::size_t written = out.size() - start;
    if (written < static_cast<std::size_t>(width)) {
        const std::size_t pad = static_cast<std::size_t>(width) - written;
        if (left) {
            out.append(pad, ' ');
        } else {
            out.insert(start, pad, ' ');
        }
    }
    return true;
}

}  // namespace

bool CompositeFormat(std::string& out, std::string_view pattern, const FormatArg& arg,
                     std::string* error) {
    // Cleared before pattern and arg are read, so neither may view out's own characters.
    out.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            return Fail(error, "a closing brace without its opening one");
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        // The first closing brace ends the placeholder, so "{0}}}" is the value followed by a
        // literal brace.
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos)
            return Fail(error, "an opening brace without its closing one");
        const std::string_view inside = pattern.substr(i + 1, close - i - 1);
        // Catches a placeholder left open before another one, as in "{0 {0}", where the search
        // above found the second one's closing brace.
        if (inside.find('{') != std::string_view::npos)
            return Fail(error, "an opening brace without its closing one");
        if (!AppendPlaceholder(out, inside, arg, error)) return false;
        // Lands on the closing brace; the loop's increment then steps past it.
        i = close;
    }
    return true;
}

void AppendGeneral(std::string& out, double value, int significantDigits) {
    // NaN and the infinities are written by hand because fmt's G type spells them NAN and INF.
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // With 7 digits, 12345678 becomes "1.234568E+07", since its exponent is not below the digit
    // count.
    fmt::format_to(std::back_inserter(out), "{:.{}G}", value, significantDigits);
}

std::int64_t ToMilliseconds(double seconds) {
    // The cast alone would cut the fraction off: 0.0625 s is 62.5 ms and gives 63, and -0.0625 s
    // gives -63.
    return static_cast<std::int64_t>(std::round(seconds * 1000.0));
}

namespace {

// digits is a minimum width: 123 days through a single d still prints "123".
void AppendPadded(std::string& out, std::int64_t value, int digits) {
    fmt::format_to(std::back_inserter(out), "{:0{}}", value, digits);
}

int RunLength(std::string_view pattern, std::size_t at) {
    std::size_t end = at;
    while (end < pattern.size() && pattern[end] == pattern[at]) ++end;
    return static_cast<int>(end - at);
}

}  // namespace

bool FormatDuration(std::string& out, std::int64_t milliseconds, std::string_view pattern,
                    std::string* error) {
    out.clear();
    if (pattern.empty()) return Fail(error, "an empty duration pattern");
    // As an example, 93784005 ms is 1 day, 2 h, 3 min, 4 s and 5 ms: total / 3600000 is 26, and %
    // 24 leaves 2. Days have no larger unit to wrap into, so they take no remainder.
    const std::int64_t total = milliseconds < 0 ? -milliseconds : milliseconds;
    const std::int64_t days = total / 86400000;
    const std::int64_t hours = total / 3600000 % 24;
    const std::int64_t minutes = total / 60000 % 60;
    const std::int64_t seconds = total / 1000 % 60;
    const std::int64_t ticks = total % 1000 * 10000;  // seven digits of fraction
    // "%x": a one-letter pattern that could not stand alone.
    if (pattern.size() == 2 && pattern[0] == '%') pattern.remove_prefix(1);
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const int run = RunLength(pattern, i);
        switch (c) {
            case 'd':
                if (run > 8) return Fail(error, "more than eight d in a duration pattern");
                AppendPadded(out, days, run);
                break;
            case 'h':
            case 'm':
            case 's': {
                if (run > 2) return Fail(error, fmt::format("more than two {} in a row", c));
                const std::int64_t part = c == 'h' ? hours : c == 'm' ? minutes : seconds;
                AppendPadded(out, part, run);
                break;
            }
            case 'f':
            case 'F': {
                if (run > 7) return Fail(error, "more than seven fraction digits");
                std::int64_t digits = ticks;
                // Cuts the seven digits down to the run's length without rounding: 999 ms is
                // 9990000, and a single f shows 9.
                for (int k = run; k < 7; ++k) digits /= 10;
                int shown = run;
                // For 250 ms, FFF starts from 250 and ends as "25" in two digits. A zero fraction
                // writes nothing; that break leaves only the switch, so the run is still stepped
                // over below.
                if (c == 'F') {
                    while (shown > 0 && digits % 10 == 0) digits /= 10, --shown;
                    if (shown == 0) break;
                }
                AppendPadded(out, digits, shown);
                break;
            }
            // An escape is one backslash and one character whatever the run length, so it moves i
            // itself: two backslashes give one literal backslash.
            case '\\':
                if (i + 1 >= pattern.size()) return Fail(error, "a backslash at the end");
                out.push_back(pattern[i + 1]);
                i += 2;
                continue;
            case '\'':
            case '"': {
                // Only the same kind of quote closes the literal; the other kind, and backslashes,
                // are copied as they stand.
                const std::size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) return Fail(error, "an unclosed quote");
                out.append(pattern.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            case '%':
                return Fail(error, "a '%' inside a duration pattern");
            default:
                return Fail(error, fmt::format("'{}' must be escaped or quoted", c));
        }
        i += static_cast<std::size_t>(run);
    }
    return true;
}

}  // namespace Quillfen::UI
