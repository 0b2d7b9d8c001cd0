#pragma once

// References: small records held by value in the component that declares them, which either carry
// a constant of their own or point at a shared variable. Content picks one per field:
// {"constant": 6} or {"variable": "asset:variables/RunnerSpeed"}. Reads always go to the
// variable, so a write by one owner is seen by every reader in the same frame.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "framework/scriptable/number_operands.h"
#include "framework/scriptable/reference_codec.h"
#include "framework/scriptable/variables.h"

namespace Quillfen::References {

// Base of every reference. It carries no data; its virtual functions stand for the general
// equality test and hash that each family refines.
class ScriptableReference {
public:
    virtual ~ScriptableReference() = 0;

    // The same record, unless a family says otherwise. Comparing with no object is false.
    virtual bool Equals(const ScriptableReference* other) const { return other == this; }
    virtual std::size_t GetHashCode() const { return std::hash<const void*>{}(this); }

protected:
    ScriptableReference() = default;
    ScriptableReference(const ScriptableReference&) = default;
    ScriptableReference& operator=(const ScriptableReference&) = default;
};

// The value a reference starts with and yields when its variable is missing.
template <class T>
struct ReferenceDefault {
    static T Value() { return T{}; }
};
template <>
struct ReferenceDefault<engine::Quaternion> {
    static engine::Quaternion Value() { return engine::Quaternion::Identity(); }
};

// A constant or a link to a `Variable`. It starts in constant mode; the mode is authored.
template <class Variable>
class VariableReference : public ScriptableReference {
public:
    using VariableType = Variable;
    using ValueType = typename Variable::ValueType;
    // The content key of the variable form.
    static constexpr std::string_view kLinkKey = "variable";

    VariableReference() = default;
    explicit VariableReference(ValueType constant) : Constant(std::move(constant)) {}
    explicit VariableReference(engine::Ref<Variable> variable)
        : useConstant(false), Reference(variable) {}

private:
    template <class R>
    friend struct ReferenceCodec;
    bool useConstant = true;

public:
    ValueType Constant = ReferenceDefault<ValueType>::Value();
    engine::Ref<Variable> Reference;

    // The constant, the variable's value read now, or the default when the variable is missing.
    // Never fails.
    const ValueType& Value() const {
        if (useConstant) return Constant;
        if (const Variable* variable = Reference.Get()) return variable->value;
        static const ValueType missing = ReferenceDefault<ValueType>::Value();
        return missing;
    }
    operator ValueType() const { return Value(); }
    // In variable form with no variable to read (an unset or destroyed link).
    bool IsMissing() const { return !useConstant && !Reference.Get(); }

    bool UseConstant() const { return useConstant; }

    // Two references are never compared through ==: use Equals, or compare the values.
    friend bool operator==(const VariableReference&, const VariableReference&) = delete;

protected:
    // What the operators that go straight to the variable act on: they need it present, so a
    // missing one throws engine::NullReferenceError before anything changes.
    ValueType& Direct() { return useConstant ? Constant : Reference->value; }
    const ValueType& Direct() const { return useConstant ? Constant : Reference->value; }

    // Where a write lands: the constant, the variable's value, or nowhere when it is missing.
    ValueType* WriteTarget() {
        if (useConstant) return &Constant;
        Variable* variable = Reference.Get();
        return variable ? &variable->value : nullptr;
    }
};

// A reference whose value can also be written through it.
template <class Variable>
class WritableVariableReference : public VariableReference<Variable> {
public:
    using VariableReference<Variable>::VariableReference;
    using typename VariableReference<Variable>::ValueType;

    // Sets the constant, or the shared value for every reader; with the variable missing it does
    // nothing and reports nothing.
    void SetValue(const ValueType& value) {
        if (ValueType* target = this->WriteTarget()) *target = value;
    }
};

// Every operator reads `Value`, so a missing variable counts as false.
class BoolReference : public VariableReference<Variables::BoolVariable> {
public:
    using VariableReference::VariableReference;

    // Equal to a BoolReference (exactly this class) with the same value.
    bool Equals(const ScriptableReference* other) const override;
    std::size_t GetHashCode() const override;

    friend bool operator&(const BoolReference& r, bool b) { return r.Value() && b; }
    friend bool operator|(const BoolReference& r, bool b) { return r.Value() || b; }
    friend bool operator^(const BoolReference& r, bool b) { return r.Value() != b; }
    friend bool operator==(const BoolReference& r, bool b) { return r.Value() == b; }
    friend bool operator!=(const BoolReference& r, bool b) { return r.Value() != b; }
};

// Arithmetic yields a plain integer and changes nothing; ++ and -- change the constant or the
// shared value. Comparisons take a float and compare the value converted to float, so values
// beyond 2^24 round first. ++, -- and comparisons need the variable in variable mode.
class IntReference : public WritableVariableReference<Variables::IntVariable> {
public:
    using WritableVariableReference::WritableVariableReference;

    bool Equals(const ScriptableReference* other) const override;
    std::size_t GetHashCode() const override;

    IntReference& operator++();
    IntReference& operator--();
    // The result is the reference itself, as for the prefix forms.
    IntReference& operator++(int) { return ++*this; }
    IntReference& operator--(int) { return --*this; }

    template <Variables::detail::IntOperand N>
    friend int operator+(const IntReference& r, N n) {
        return Variables::detail::WrappingAdd(r.Value(), n);
    }
    template <Variables::detail::IntOperand N>
    friend int operator-(const IntReference& r, N n) {
        return Variables::detail::WrappingSubtract(r.Value(), n);
    }
    template <Variables::detail::IntOperand N>
    friend int operator*(const IntReference& r, N n) {
        return Variables::detail::WrappingMultiply(r.Value(), n);
    }
    // Truncates toward zero; throws std::domain_error on zero.
    template <Variables::detail::IntOperand N>
    friend int operator/(const IntReference& r, N n) {
        return Variables::detail::WrappingDivide(r.Value(), n);
    }

    template <Variables::detail::FloatOperand N>
    friend bool operator==(const IntReference& r, N f) {
        return r.AsFloat() == static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator!=(const IntReference& r, N f) {
        return r.AsFloat() != static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator>(const IntReference& r, N f) {
        return r.AsFloat() > static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator<(const IntReference& r, N f) {
        return r.AsFloat() < static_cast<float>(f);
    }

private:
    float AsFloat() const { return static_cast<float>(Direct()); }
};

// Arithmetic yields a plain float and changes nothing; ++ and -- change the constant or the
// shared value. ++, -- and comparisons need the variable in variable mode.
class FloatReference : public WritableVariableReference<Variables::FloatVariable> {
public:
    using WritableVariableReference::WritableVariableReference;

    bool Equals(const ScriptableReference* other) const override;
    std::size_t GetHashCode() const override;

    FloatReference& operator++();
    FloatReference& operator--();
    FloatReference& operator++(int) { return ++*this; }
    FloatReference& operator--(int) { return --*this; }

    template <Variables::detail::FloatOperand N>
    friend float operator+(const FloatReference& r, N f) {
        return r.Value() + static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend float operator-(const FloatReference& r, N f) {
        return r.Value() - static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend float operator*(const FloatReference& r, N f) {
        return r.Value() * static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend float operator/(const FloatReference& r, N f) {
        return r.Value() / static_cast<float>(f);
    }

    template <Variables::detail::FloatOperand N>
    friend bool operator==(const FloatReference& r, N f) {
        return r.Direct() == static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator!=(const FloatReference& r, N f) {
        return r.Direct() != static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator>(const FloatReference& r, N f) {
        return r.Direct() > static_cast<float>(f);
    }
    template <Variables::detail::FloatOperand N>
    friend bool operator<(const FloatReference& r, N f) {
        return r.Direct() < static_cast<float>(f);
    }
};

// Always yields a text: the constant starts empty and a missing variable reads as empty.
class StringReference : public VariableReference<Variables::StringVariable> {
public:
    using VariableReference::VariableReference;
};
class SceneObjectReference : public VariableReference<Variables::SceneObjectVariable> {
public:
    using VariableReference::VariableReference;
};
class TransformReference : public VariableReference<Variables::TransformVariable> {
public:
    using VariableReference::VariableReference;
};
// Starts at, and falls back to, the identity.
class QuaternionReference : public VariableReference<Variables::QuaternionVariable> {
public:
    using VariableReference::VariableReference;
};
class Vector2Reference : public VariableReference<Variables::Vector2Variable> {
public:
    using VariableReference::VariableReference;
};
class Vector3Reference : public VariableReference<Variables::Vector3Variable> {
public:
    using VariableReference::VariableReference;
};

// Key equality for hashed containers of references, matching their std::hash: Equals.
struct ReferenceEqual {
    template <class R>
    bool operator()(const R& a, const R& b) const {
        return a.Equals(&b);
    }
};

}  // namespace Quillfen::References

// Hashes of the references that compare by value. The value may be a shared one that changes
// under the container, so key them only by references in constant mode.
template <>
struct std::hash<Quillfen::References::BoolReference> {
    std::size_t operator()(const Quillfen::References::BoolReference& r) const {
        return r.GetHashCode();
    }
};
template <>
struct std::hash<Quillfen::References::IntReference> {
    std::size_t operator()(const Quillfen::References::IntReference& r) const {
        return r.GetHashCode();
    }
};
template <>
struct std::hash<Quillfen::References::FloatReference> {
    std::size_t operator()(const Quillfen::References::FloatReference& r) const {
        return r.GetHashCode();
    }
};

// Content reads and writes every reference in its {"constant": ...} / {"variable": ...} form.
template <class R>
requires std::is_base_of_v<Quillfen::References::ScriptableReference, R>
struct engine::Codec<R> : Quillfen::References::ReferenceCodec<R> {
};
