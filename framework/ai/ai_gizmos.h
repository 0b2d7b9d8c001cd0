#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace Quillfen::PluggableAI {

// Debug drawing of what the AI assets compute, as lines of the engine's debug drawing.
void DrawWireSphere(engine::Vector3 center, float radius, engine::Color color);
// A walk from `from` through each corner in turn.
void DrawPath(engine::Vector3 from, const std::vector<engine::Vector3>& corners,
              engine::Color color);

}  // namespace Quillfen::PluggableAI
