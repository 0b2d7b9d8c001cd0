#pragma once

#include "engine/math/vector2.h"

namespace engine {

// What a pointer notification says: where the pointer is and where its press began, in screen
// pixels from the bottom-left corner.
struct PointerEventData {
    Vector2 position;
    Vector2 pressPosition;
};

// The user interface calls these on the components of the object under the pointer (the
// top-most rectangle hit, then up its parents to the first object with a component that
// handles the notification). A component class implements the ones it wants beside Component.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& data) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

// Sent to the object that took the press, wherever the pointer is lifted.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// A press and a release on the same object.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace engine
