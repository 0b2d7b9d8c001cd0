/*
 * Two checks that run on an option's text before CLI11 converts it: an empty return lets the text
 * through, anything else is the error shown.
 */
#include "app/number_checks.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillrun {

CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            // strtod reads "nan" and "inf" as numbers and turns "1e999" into infinity, so all
            // three reach isfinite and are refused.
            const double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0') return {};  // the conversion will refuse it
            return std::isfinite(value) ? std::string()
                                        : "Value " + text + " is not a finite number";
        },
        "FINITE");
}

CLI::Validator WholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // A sign, a space, a decimal point or empty text fails.
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            return digits ? std::string() : "Value " + text + " is not a whole number from 0 up";
        },
        "UINT");
}

}  // namespace quillrun
