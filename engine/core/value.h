/*
 * Converts between C++ parameter types and the loosely typed Value. ToValue wraps a typed
 * argument, FromValue unwraps it, and kValueConvertible tells at compile time which types can take
 * part. Refs and object pointers travel as an ObjectId and are looked up in ObjectTable again when
 * they are read, so a Value itself holds no object pointer. The type-dependent branches are chosen
 * by if constexpr; what a Value holds at run time decides between a conversion and
 * std::invalid_argument.
 */
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// A loosely typed value: the argument of an authored binding or of a bindable method.
using Value = std::variant<std::monostate, bool, int, float, std::string, Vector2, Vector3,
                           Quaternion, Color, ObjectId>;

// The name a value type goes by in content and in error messages.
std::string_view ValueTypeName(const Value& value);

namespace detail {

// False for everything but a Ref<T>, whose specialisation also names the Target that FromValue
// casts to.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// Lets a `const std::string&` parameter be treated as a std::string. FromValue returns this type,
// so its result is a value even for a reference parameter.
template <class T>
using Plain = std::remove_cvref_t<T>;

}  // namespace detail

// Whether a parameter of type T can travel as a Value.
template <class T>
constexpr bool kValueConvertible = [] {
    using P = detail::Plain<T>;
    // A type added here also needs a Value alternative or its own branch in ToValue and FromValue.
    // Pointers qualify only when they point to Object or a class derived from it.
    return std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, float> ||
           std::is_enum_v<P> || std::is_same_v<P, std::string> || std::is_same_v<P, Vector2> ||
           std::is_same_v<P, Vector3> || std::is_same_v<P, Quaternion> ||
           std::is_same_v<P, Color> || detail::IsRef<P>::value ||
           (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_pointer_t<P>>);
}();

template <class T>
constexpr std::string_view ValueTypeNameOf() {
    using P = detail::Plain<T>;
    if constexpr (std::is_same_v<P, bool>)
        return "bool";
    else if constexpr (std::is_same_v<P, int> || std::is_enum_v<P>)
        return "int";
    else if constexpr (std::is_same_v<P, float>)
        return "float";
    else if constexpr (std::is_same_v<P, std::string>)
        return "string";
    else if constexpr (std::is_same_v<P, Vector2>)
        return "Vector2";
    else if constexpr (std::is_same_v<P, Vector3>)
        return "Vector3";
    else if constexpr (std::is_same_v<P, Quaternion>)
        return "Quaternion";
    else if constexpr (std::is_same_v<P, Color>)
        return "Color";
    else
        return "object";
}

template <class T>
Value ToValue(const T& v) {
    using P = detail::Plain<T>;
    // A null pointer is stored as a default ObjectId, not as monostate.
    if constexpr (std::is_enum_v<P>)
        return Value(static_cast<int>(v));
    else if constexpr (detail::IsRef<P>::value)
        return Value(v.Id());
    else if constexpr (std::is_pointer_v<P>)
        return Value(v ? static_cast<const Object*>(v)->Id() : ObjectId{});
    else
        return Value(v);
}

// Reads a Value as a parameter of type T. Numbers convert among themselves (an authored 3 serves
// a float parameter); anything else must match. Throws std::invalid_argument on a mismatch.
template <class T>
detail::Plain<T> FromValue(const Value& value);

namespace detail {
[[noreturn]] void ThrowValueMismatch(const Value& value, std::string_view expected);
}

template <class T>
detail::Plain<T> FromValue(const Value& value) {
    using P = detail::Plain<T>;
    // Conversion is a plain cast: 2.7 read as an int gives 2, and an int becomes an enum without a
    // look at its enumerators.
    if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, float> ||
                  std::is_enum_v<P>) {
        if (auto* b = std::get_if<bool>(&value)) return static_cast<P>(*b);
        if (auto* i = std::get_if<int>(&value)) return static_cast<P>(*i);
        if (auto* f = std::get_if<float>(&value)) {
            // A float does not serve a bool parameter and falls through to the mismatch; an int
            // does, nonzero being true.
            if constexpr (!std::is_same_v<P, bool>) return static_cast<P>(*f);
        }
        detail::ThrowValueMismatch(value, ValueTypeNameOf<P>());
    } else if constexpr (detail::IsRef<P>::value) {
        using Target = typename detail::IsRef<P>::Target;
        // An unset Value reads as a null reference.
        if (std::holds_alternative<std::monostate>(value)) return P();
        // An id that leads to an object of another class gives a null reference through
        // dynamic_cast; only a Value of another kind throws.
        if (auto* id = std::get_if<ObjectId>(&value))
            return P(dynamic_cast<Target*>(ObjectTable::Find(*id)));
        detail::ThrowValueMismatch(value, "object");
    } else if constexpr (std::is_pointer_v<P>) {
        if (std::holds_alternative<std::monostate>(value)) return nullptr;
        if (auto* id = std::get_if<ObjectId>(&value))
            return dynamic_cast<P>(ObjectTable::Find(*id));
        detail::ThrowValueMismatch(value, "object");
    } else {
        if (auto* v = std::get_if<P>(&value)) return *v;
        detail::ThrowValueMismatch(value, ValueTypeNameOf<P>());
    }
}

}  // namespace engine
