#include "framework/scriptable/runtime_set.h"

namespace Quillfen::RuntimeSets {

// The generic sets are registered under their own names so that links typed to them (a
// reseter's `runtimeSet`) name them in content errors; content creates only the concrete sets.
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Ref<engine::SceneObject>>, "RuntimeSet<SceneObject>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<std::string>, "RuntimeSet<String>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Ref<engine::Transform>>, "RuntimeSet<Transform>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Vector2>, "RuntimeSet<Vector2>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Vector3>, "RuntimeSet<Vector3>") {
    DescribeRuntimeSet(type);
}

ENGINE_REGISTER_TYPE(SceneObjectRuntimeSet, "SceneObjectRuntimeSet") {
    type.Base<RuntimeSet<engine::Ref<engine::SceneObject>>>();
}
ENGINE_REGISTER_TYPE(StringRuntimeSet, "StringRuntimeSet") {
    type.Base<RuntimeSet<std::string>>();
}
ENGINE_REGISTER_TYPE(TransformRuntimeSet, "TransformRuntimeSet") {
    type.Base<RuntimeSet<engine::Ref<engine::Transform>>>();
}
ENGINE_REGISTER_TYPE(Vector2RuntimeSet, "Vector2RuntimeSet") {
    type.Base<RuntimeSet<engine::Vector2>>();
}
ENGINE_REGISTER_TYPE(Vector3RuntimeSet, "Vector3RuntimeSet") {
    type.Base<RuntimeSet<engine::Vector3>>();
}

}  // namespace Quillfen::RuntimeSets
