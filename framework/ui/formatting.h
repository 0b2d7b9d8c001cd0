#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillfen::UI {

// The value a composite-format placeholder stands for. Numbers take the placeholder's format
// ("{0:F2}", "{0:D3}", "{0:G}"); a text ignores it, as the text formats of the displays do.
struct FormatArg {
    enum class Kind { Text, Integer, Number };
    Kind kind = Kind::Text;
    std::string_view text;
    std::int64_t integer = 0;
    double number = 0;

    static FormatArg Of(std::string_view value) { return {Kind::Text, value, 0, 0}; }
    static FormatArg Of(std::int64_t value) { return {Kind::Integer, {}, value, 0}; }
    static FormatArg Of(double value) { return {Kind::Number, {}, 0, value}; }
};

// Writes `pattern` with its placeholders replaced by `arg` into `out` (cleared first; its room
// is kept, so a label formatting every frame allocates nothing once it has grown). Placeholders
// are "{0}", "{0,5}" (padded on the left to width 5; "{0,-5}" on the right) and "{0:F2}"; a
// doubled brace is a literal brace. False, with `error` saying why and `out` unspecified, for
// an unmatched brace, a placeholder index other than 0 or a format it does not know.
bool CompositeFormat(std::string& out, std::string_view pattern, const FormatArg& arg,
                     std::string* error = nullptr);

// A float in the invariant culture's general format with at most 7 significant digits: 2.5 is
// "2.5", ten is "10", 1e-5 is "1E-05", and NaN and the infinities "NaN", "Infinity",
// "-Infinity". Appends to `out`.
void AppendGeneral(std::string& out, double value, int significantDigits = 7);

// A duration in whole milliseconds written with a custom duration pattern into `out` (cleared
// first): d to dddddddd days, h/hh hours of the day, m/mm minutes, s/ss seconds, f to fffffff
// fractions of a second, F to FFFFFFF the same without trailing zeros; any other character is
// literal only when escaped with a backslash or enclosed in quotes ('..' or ".."), and "%x"
// stands for the one-letter pattern x. A negative duration shows its magnitude. False, with
// `error` saying why, for any other pattern.
bool FormatDuration(std::string& out, std::int64_t milliseconds, std::string_view pattern,
                    std::string* error = nullptr);

// Seconds as whole milliseconds, rounded half away from zero.
std::int64_t ToMilliseconds(double seconds);

}  // namespace Quillfen::UI
