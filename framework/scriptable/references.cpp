/*
 * Supplies equality, hashes and in-place steps for the bool, int and float references, and
 * registers the reference types by name. Equality and hashing both read Value(), so equal
 * references hash alike and a missing variable counts as the default. The steps use Direct()
 * instead, which throws when the variable is missing.
 */
#include "framework/scriptable/references.h"

#include <cstdint>
#include <typeinfo>

#include "engine/content/registration.h"

namespace Quillfen::References {

namespace {

// Equal when it is the same record, or a record of exactly the same class with an equal value.
template <class R>
bool SameClassAndValue(const R& self, const ScriptableReference* other) {
    // Identity comes first, so a float reference holding NaN still equals itself, which the value
    // comparison below would deny.
    if (other == &self) return true;
    // The exact class match makes the static_cast below valid; an IntReference of 1 therefore
    // never equals a FloatReference of 1.
    if (!other || typeid(*other) != typeid(self)) return false;
    return static_cast<const R*>(other)->Value() == self.Value();
}

}  // namespace

// A pure virtual destructor still needs a body, because the destructors of derived classes call
// it.
ScriptableReference::~ScriptableReference() = default;

bool BoolReference::Equals(const ScriptableReference* other) const {
    return SameClassAndValue(*this, other);
}

std::size_t BoolReference::GetHashCode() const {
    return std::hash<bool>{}(Value());
}

bool IntReference::Equals(const ScriptableReference* other) const {
    return SameClassAndValue(*this, other);
}

std::size_t IntReference::GetHashCode() const {
    // Going through the unsigned type avoids sign extension: -1 hashes to 4294967295 whatever the
    // width of size_t.
    return static_cast<std::size_t>(static_cast<std::uint32_t>(Value()));
}

IntReference& IntReference::operator++() {
    int& target = Direct();
    // In variable mode this changes the shared value for every reader. 2147483647 wraps to
    // -2147483648.
    target = Variables::detail::WrappingAdd(target, 1);
    return *this;
}

IntReference& IntReference::operator--() {
    int& target = Direct();
    target = Variables::detail::WrappingSubtract(target, 1);
    return *this;
}

bool FloatReference::Equals(const ScriptableReference* other) const {
    return SameClassAndValue(*this, other);
}

std::size_t FloatReference::GetHashCode() const {
    return std::hash<float>{}(Value());
}

FloatReference& FloatReference::operator++() {
    // Single precision limits the step: at 16777216 adding 1 leaves the value unchanged.
    Direct() += 1.0f;
    return *this;
}

FloatReference& FloatReference::operator--() {
    Direct() -= 1.0f;
    return *this;
}

// References are authored through their codec ({"constant": ...} or {"variable": ...}), so
// their registrations only name them.
ENGINE_REGISTER_TYPE(BoolReference, "BoolReference") {}
ENGINE_REGISTER_TYPE(IntReference, "IntReference") {}
ENGINE_REGISTER_TYPE(FloatReference, "FloatReference") {}
// From here on the classes do not override Equals or GetHashCode, so two records with the same
// value are still unequal.
ENGINE_REGISTER_TYPE(StringReference, "StringReference") {}
ENGINE_REGISTER_TYPE(SceneObjectReference, "SceneObjectReference") {}
ENGINE_REGISTER_TYPE(TransformReference, "TransformReference") {}
ENGINE_REGISTER_TYPE(QuaternionReference, "QuaternionReference") {}
ENGINE_REGISTER_TYPE(Vector2Reference, "Vector2Reference") {}
ENGINE_REGISTER_TYPE(Vector3Reference, "Vector3Reference") {}

}  // namespace Quillfen::References
