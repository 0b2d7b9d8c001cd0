/*
 * Implements stateless helpers for layer masks, linear remapping and emptying a transform.
 */
#include "framework/common/engine_extensions.h"

#include "engine/runtime/engine.h"

namespace Quillfen::CommonTools::Extensions {

bool EngineExtensions::Contains(engine::LayerMask mask, int layer) {
    // Shifting by 32 or more is undefined in C++; layers wrap at 32 instead.
    const auto bits = static_cast<std::uint32_t>(mask.value);
    // Layer 33 tests bit 1, and layer -1 tests bit 31.
    const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(layer) & 31u);
    return bits == (bits | bit);
}

// from1 and to1 must differ, as their difference is the divisor. Mapping 5 from (0, 10) onto (100,
// 200) gives 100 + 0.5 * 100 = 150.
float EngineExtensions::Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

void EngineExtensions::ClearChildren(engine::Transform& transform) {
    // Each destruction shortens the child list, so counting down keeps the remaining indices
    // valid.
    for (int i = transform.ChildCount() - 1; i >= 0; --i) {
        engine::DestroyImmediate(transform.GetChild(i).Owner());
    }
}

}  // namespace Quillfen::CommonTools::Extensions
