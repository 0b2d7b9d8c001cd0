#pragma once

#include "engine/core/component.h"

namespace engine {

// Cuts what is drawn below its object to its rectangle (a scroll view's viewport).
class RectMask2D : public Component {};

}  // namespace engine
