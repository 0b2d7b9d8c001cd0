#include "framework/scriptable/runtime_set_reference.h"

#include "engine/content/registration.h"

namespace Quillfen::References {

ScriptableRuntimeSetReference::~ScriptableRuntimeSetReference() = default;

// Authored through their codec ({"constant": [...]} or {"set": ...}); registered by name only.
ENGINE_REGISTER_TYPE(SceneObjectRuntimeSetReference, "SceneObjectRuntimeSetReference") {}
ENGINE_REGISTER_TYPE(TransformRuntimeSetReference, "TransformRuntimeSetReference") {}
ENGINE_REGISTER_TYPE(Vector2RuntimeSetReference, "Vector2RuntimeSetReference") {}
ENGINE_REGISTER_TYPE(Vector3RuntimeSetReference, "Vector3RuntimeSetReference") {}

}  // namespace Quillfen::References
