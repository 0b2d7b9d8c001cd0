/*
 * Registers the five concrete reseters, each with the link to the set it empties when enabled. The
 * link is a member inherited from the template, so one helper describes it for each class without
 * naming a base.
 */
#include "framework/scriptable/runtime_set_reseter.h"

#include "engine/content/registration.h"

namespace Quillfen::RuntimeSets {

ENGINE_REGISTER_TYPE(SceneObjectRuntimeSetReseter, "SceneObjectRuntimeSetReseter") {
    DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(StringRuntimeSetReseter, "StringRuntimeSetReseter") {
    DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(TransformRuntimeSetReseter, "TransformRuntimeSetReseter") {
    DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(Vector2RuntimeSetReseter, "Vector2RuntimeSetReseter") {
    DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(Vector3RuntimeSetReseter, "Vector3RuntimeSetReseter") {
    DescribeRuntimeSetReseter(type);
}

}  // namespace Quillfen::RuntimeSets
