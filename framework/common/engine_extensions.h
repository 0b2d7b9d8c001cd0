#pragma once

#include "engine/core/transform.h"
#include "engine/math/layer_mask.h"

namespace Quillfen::CommonTools::Extensions {

// Small helpers over engine values that many behaviours share.
class EngineExtensions {
public:
    // Whether the layer's bit is set in the mask; the layer is taken modulo 32.
    static bool Contains(engine::LayerMask mask, int layer);
    // Maps value from the range (from1, to1) onto (from2, to2), without clamping.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // Destroys, at once, the scene object of every child, from the last child to the first.
    static void ClearChildren(engine::Transform& transform);
};

}  // namespace Quillfen::CommonTools::Extensions
