#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/type_registry.h"

namespace testing_support {

// A parameterised test's name from a text that says what the case is (its message, say): letters
// and digits kept, every run of anything else one underscore, at most `longest` characters. Test
// names then read as the case and stay the same from run to run, where gtest's default prints
// the bytes of the parameter, addresses included.
inline std::string NameFromText(std::string_view text, std::size_t longest = 80) {
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
        if (name.size() >= longest) break;
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "unnamed" : name;
}

// The registered member name of an enumeration value, for tests over an enumeration's members.
template <class E>
requires std::is_enum_v<E> std::string MemberName(E value) {
    const engine::EnumInfo* info = engine::TypeRegistry::Instance().FindEnum(typeid(E));
    const auto name = info ? info->NameOf(static_cast<int>(value)) : std::nullopt;
    return name ? std::string(*name) : std::to_string(static_cast<int>(value));
}

}  // namespace testing_support
