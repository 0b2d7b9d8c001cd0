#pragma once

// Shared variables: assets that each hold one value, read and written by every component that
// links to them. Callers reach a variable through a link, so an operator used on a missing
// variable fails where the link is followed (`*link` throws engine::NullReferenceError).

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/scriptable/number_operands.h"

namespace Quillfen::Variables {

// The shape every variable shares: one public `value`, starting at the type's zero (no text, no
// link, the all-zero quaternion), and an implicit conversion that reads it.
template <class T>
class ScriptableVariable : public engine::Asset {
public:
    using ValueType = T;

    T value{};

    operator T() const { return value; }

    // The general equality test: the same asset, unless a family says otherwise. Comparing with
    // no object at all is false.
    virtual bool Equals(const engine::Object* other) const { return other == this; }
    // Goes with Equals: equal objects hash equally.
    virtual std::size_t GetHashCode() const { return std::hash<const void*>{}(this); }

    // Two variables are never compared by value through ==: use Equals, or compare the values.
    friend bool operator==(const ScriptableVariable&, const ScriptableVariable&) = delete;
};

class BoolVariable : public ScriptableVariable<bool> {
public:
    // Equal to another BoolVariable (exactly this class) holding the same value.
    bool Equals(const engine::Object* other) const override;
    std::size_t GetHashCode() const override;

    friend bool operator&(const BoolVariable& v, bool b) { return v.value && b; }
    friend bool operator|(const BoolVariable& v, bool b) { return v.value || b; }
    friend bool operator^(const BoolVariable& v, bool b) { return v.value != b; }
    friend bool operator==(const BoolVariable& v, bool b) { return v.value == b; }
    friend bool operator!=(const BoolVariable& v, bool b) { return v.value != b; }
};

// Arithmetic on an integer variable changes the shared value and yields the variable itself, so
// `x + 5` and `x += 5` both add 5 for every reader. Overflow wraps around.
class IntVariable : public ScriptableVariable<int> {
public:
    // The value itself.
    std::size_t GetHashCode() const override;

    IntVariable& operator++() {
        value = detail::WrappingAdd(value, 1);
        return *this;
    }
    IntVariable& operator--() {
        value = detail::WrappingSubtract(value, 1);
        return *this;
    }
    // The result is the variable, as for the prefix forms.
    IntVariable& operator++(int) { return ++*this; }
    IntVariable& operator--(int) { return --*this; }

    template <detail::IntOperand N>
    friend IntVariable& operator+(IntVariable& v, N n) {
        v.value = detail::WrappingAdd(v.value, n);
        return v;
    }
    template <detail::IntOperand N>
    friend IntVariable& operator-(IntVariable& v, N n) {
        v.value = detail::WrappingSubtract(v.value, n);
        return v;
    }
    template <detail::IntOperand N>
    friend IntVariable& operator*(IntVariable& v, N n) {
        v.value = detail::WrappingMultiply(v.value, n);
        return v;
    }
    // Truncates toward zero; throws std::domain_error on zero and leaves the value as it was.
    template <detail::IntOperand N>
    friend IntVariable& operator/(IntVariable& v, N n) {
        v.value = detail::WrappingDivide(v.value, n);
        return v;
    }
    // A read-only variable cannot take part: without these it would quietly convert to a plain
    // number and leave the shared value alone.
    template <detail::IntOperand N>
    friend IntVariable& operator+(const IntVariable&, N) = delete;
    template <detail::IntOperand N>
    friend IntVariable& operator-(const IntVariable&, N) = delete;
    template <detail::IntOperand N>
    friend IntVariable& operator*(const IntVariable&, N) = delete;
    template <detail::IntOperand N>
    friend IntVariable& operator/(const IntVariable&, N) = delete;

    template <detail::IntOperand N>
    friend IntVariable& operator+=(IntVariable& v, N n) {
        return v + n;
    }
    template <detail::IntOperand N>
    friend IntVariable& operator-=(IntVariable& v, N n) {
        return v - n;
    }
    template <detail::IntOperand N>
    friend IntVariable& operator*=(IntVariable& v, N n) {
        return v * n;
    }
    template <detail::IntOperand N>
    friend IntVariable& operator/=(IntVariable& v, N n) {
        return v / n;
    }

    template <detail::IntOperand N>
    friend bool operator==(const IntVariable& v, N n) {
        return v.value == n;
    }
    template <detail::IntOperand N>
    friend bool operator!=(const IntVariable& v, N n) {
        return v.value != n;
    }
    template <detail::IntOperand N>
    friend bool operator>(const IntVariable& v, N n) {
        return v.value > n;
    }
    template <detail::IntOperand N>
    friend bool operator<(const IntVariable& v, N n) {
        return v.value < n;
    }
};

// Unlike the integer variable, arithmetic on a float variable yields a plain number and leaves
// the variable alone; only ++ and -- change it.
class FloatVariable : public ScriptableVariable<float> {
public:
    std::size_t GetHashCode() const override;

    FloatVariable& operator++() {
        value += 1.0f;
        return *this;
    }
    FloatVariable& operator--() {
        value -= 1.0f;
        return *this;
    }
    FloatVariable& operator++(int) { return ++*this; }
    FloatVariable& operator--(int) { return --*this; }

    template <detail::FloatOperand N>
    friend float operator+(const FloatVariable& v, N f) {
        return v.value + static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend float operator-(const FloatVariable& v, N f) {
        return v.value - static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend float operator*(const FloatVariable& v, N f) {
        return v.value * static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend float operator/(const FloatVariable& v, N f) {
        return v.value / static_cast<float>(f);
    }

    template <detail::FloatOperand N>
    friend bool operator==(const FloatVariable& v, N f) {
        return v.value == static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend bool operator!=(const FloatVariable& v, N f) {
        return v.value != static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend bool operator>(const FloatVariable& v, N f) {
        return v.value > static_cast<float>(f);
    }
    template <detail::FloatOperand N>
    friend bool operator<(const FloatVariable& v, N f) {
        return v.value < static_cast<float>(f);
    }
};

// A float with an authored range for editors and displays; nothing clamps `value` to it.
class RangeVariable : public FloatVariable {
public:
    float min = 0;
    float max = 0;
};

class StringVariable : public ScriptableVariable<std::string> {};
class SceneObjectVariable : public ScriptableVariable<engine::Ref<engine::SceneObject>> {};
class TransformVariable : public ScriptableVariable<engine::Ref<engine::Transform>> {};
// Starts all zero, not at the identity: an unauthored rotation is visibly not a rotation.
class QuaternionVariable : public ScriptableVariable<engine::Quaternion> {};
class Vector2Variable : public ScriptableVariable<engine::Vector2> {};
class Vector3Variable : public ScriptableVariable<engine::Vector3> {};

}  // namespace Quillfen::Variables
