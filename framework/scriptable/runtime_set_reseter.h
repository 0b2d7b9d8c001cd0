#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/scriptable/runtime_set.h"

namespace Quillfen::RuntimeSets {

// Empties a set each time it is enabled, so a scene starts from a clean list even when the set
// asset kept members from the previous scene. Members already registered are not added back
// until their registerers are disabled and enabled again.
template <class T>
class RuntimeSetReseter : public engine::Component {
public:
    engine::Ref<RuntimeSet<T>> runtimeSet;

    void OnEnable() override { runtimeSet->Items.clear(); }

protected:
    // Only the concrete reseters are components of their own.
    RuntimeSetReseter() = default;
};

// Registers the reseter's authored link.
template <class Reseter>
void DescribeRuntimeSetReseter(engine::TypeBuilder<Reseter>& type) {
    type.Field("runtimeSet", &Reseter::runtimeSet);
}

class SceneObjectRuntimeSetReseter : public RuntimeSetReseter<engine::Ref<engine::SceneObject>> {};
class StringRuntimeSetReseter : public RuntimeSetReseter<std::string> {};
class TransformRuntimeSetReseter : public RuntimeSetReseter<engine::Ref<engine::Transform>> {};
class Vector2RuntimeSetReseter : public RuntimeSetReseter<engine::Vector2> {};
class Vector3RuntimeSetReseter : public RuntimeSetReseter<engine::Vector3> {};

}  // namespace Quillfen::RuntimeSets
