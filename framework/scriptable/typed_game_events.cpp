/*
 * Registers nine event channels and then their nine listeners, one pair for each argument type.
 * Each block passes its builder to a shared template helper, which deduces the class from `type`,
 * so blocks differ only in the class and the name it is registered under. A new argument type
 * needs a block in both halves, besides its two classes in the header.
 */
#include "framework/scriptable/typed_game_events.h"

#include "engine/content/registration.h"

namespace Quillfen::GameEvents {

ENGINE_REGISTER_TYPE(BoolGameEvent, "BoolGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(IntGameEvent, "IntGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(FloatGameEvent, "FloatGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(StringGameEvent, "StringGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(SceneObjectGameEvent, "SceneObjectGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(TransformGameEvent, "TransformGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(QuaternionGameEvent, "QuaternionGameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(Vector2GameEvent, "Vector2GameEvent") {
    DescribeGameEvent(type);
}
ENGINE_REGISTER_TYPE(Vector3GameEvent, "Vector3GameEvent") {
    DescribeGameEvent(type);
}

// Listeners have a helper of their own, because they derive from AuthoredGameEventListener and not
// from GameEventOf. The class and the quoted name are written separately in each block, so a
// rename has to touch both.
ENGINE_REGISTER_TYPE(BoolGameEventListener, "BoolGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(IntGameEventListener, "IntGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(FloatGameEventListener, "FloatGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(StringGameEventListener, "StringGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(SceneObjectGameEventListener, "SceneObjectGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(TransformGameEventListener, "TransformGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(QuaternionGameEventListener, "QuaternionGameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(Vector2GameEventListener, "Vector2GameEventListener") {
    DescribeGameEventListener(type);
}
ENGINE_REGISTER_TYPE(Vector3GameEventListener, "Vector3GameEventListener") {
    DescribeGameEventListener(type);
}

}  // namespace Quillfen::GameEvents
