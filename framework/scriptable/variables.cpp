/*
 * Gives bool, int and float variables hashes taken from their values, compares bool variables by
 * value, and registers ten variable types for content. Because these hashes follow `value`,
 * changing a variable while it keys a hash container would make its entry unreachable.
 */
#include "framework/scriptable/variables.h"

#include <cstdint>
#include <typeinfo>

#include "engine/content/registration.h"

namespace Quillfen::Variables {

bool BoolVariable::Equals(const engine::Object* other) const {
    if (other == this) return true;
    // The null test comes first because `typeid` on a dereferenced null pointer throws; the exact
    // type match also makes the cast below valid.
    if (!other || typeid(*other) != typeid(*this)) return false;
    return static_cast<const BoolVariable*>(other)->value == value;
}

std::size_t BoolVariable::GetHashCode() const {
    return std::hash<bool>{}(value);
}

std::size_t IntVariable::GetHashCode() const {
    // Passing through 32 unsigned bits avoids sign extension: -1 gives 4294967295. Equals stays by
    // identity here, so two variables holding 5 hash alike yet are unequal.
    return static_cast<std::size_t>(static_cast<std::uint32_t>(value));
}

std::size_t FloatVariable::GetHashCode() const {
    return std::hash<float>{}(value);
}

ENGINE_REGISTER_TYPE(BoolVariable, "BoolVariable") {
    type.Field("value", &BoolVariable::value);
}
ENGINE_REGISTER_TYPE(IntVariable, "IntVariable") {
    type.Field("value", &IntVariable::value);
}
ENGINE_REGISTER_TYPE(FloatVariable, "FloatVariable") {
    type.Field("value", &FloatVariable::value);
}
ENGINE_REGISTER_TYPE(RangeVariable, "RangeVariable") {
    // `value` comes from the FloatVariable base, so only the bounds are added.
    type.Base<FloatVariable>().Field("min", &RangeVariable::min).Field("max", &RangeVariable::max);
}
ENGINE_REGISTER_TYPE(StringVariable, "StringVariable") {
    type.Field("value", &StringVariable::value);
}
ENGINE_REGISTER_TYPE(SceneObjectVariable, "SceneObjectVariable") {
    type.Field("value", &SceneObjectVariable::value);
}
ENGINE_REGISTER_TYPE(TransformVariable, "TransformVariable") {
    type.Field("value", &TransformVariable::value);
}
ENGINE_REGISTER_TYPE(QuaternionVariable, "QuaternionVariable") {
    type.Field("value", &QuaternionVariable::value);
}
ENGINE_REGISTER_TYPE(Vector2Variable, "Vector2Variable") {
    type.Field("value", &Vector2Variable::value);
}
ENGINE_REGISTER_TYPE(Vector3Variable, "Vector3Variable") {
    type.Field("value", &Vector3Variable::value);
}

}  // namespace Quillfen::Variables
