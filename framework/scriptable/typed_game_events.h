/*
 * Turns two templates into named classes: a channel fixes the argument type, and a listener fixes
 * the channel it is built on. The classes add no members, so their behaviour is inherited from the
 * templates. Channels are declared first because the listeners name them as template arguments.
 */
#pragma once

// The ready one-argument channels and their listeners.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/scriptable/game_event_of.h"

namespace Quillfen::GameEvents {

class BoolGameEvent : public GameEventOf<bool> {};
class IntGameEvent : public GameEventOf<int> {};
class FloatGameEvent : public GameEventOf<float> {};
class StringGameEvent : public GameEventOf<std::string> {};
// Carries a link and not the object itself, so a receiver that keeps the argument can find it
// reads as none once the object is destroyed.
class SceneObjectGameEvent : public GameEventOf<engine::Ref<engine::SceneObject>> {};
class TransformGameEvent : public GameEventOf<engine::Ref<engine::Transform>> {};
class QuaternionGameEvent : public GameEventOf<engine::Quaternion> {};
class Vector2GameEvent : public GameEventOf<engine::Vector2> {};
class Vector3GameEvent : public GameEventOf<engine::Vector3> {};

// Built on the channel class, not on `bool`: a second channel carrying a bool would give a
// different listener base and need its own listener class.
class BoolGameEventListener : public AuthoredGameEventListener<BoolGameEvent> {};
class IntGameEventListener : public AuthoredGameEventListener<IntGameEvent> {};
class FloatGameEventListener : public AuthoredGameEventListener<FloatGameEvent> {};
class StringGameEventListener : public AuthoredGameEventListener<StringGameEvent> {};
class SceneObjectGameEventListener : public AuthoredGameEventListener<SceneObjectGameEvent> {};
class TransformGameEventListener : public AuthoredGameEventListener<TransformGameEvent> {};
class QuaternionGameEventListener : public AuthoredGameEventListener<QuaternionGameEvent> {};
class Vector2GameEventListener : public AuthoredGameEventListener<Vector2GameEvent> {};
class Vector3GameEventListener : public AuthoredGameEventListener<Vector3GameEvent> {};

}  // namespace Quillfen::GameEvents
