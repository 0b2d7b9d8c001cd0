#pragma once

#include <vector>

#include "engine/math/color.h"

namespace engine {

// Only the colour's r, g and b are used; opacity comes from the alpha keys.
struct GradientColorKey {
    Color color;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 0;
    float time = 0;
};

enum class GradientMode {
    Blend,  // linear between neighbouring keys
    Fixed,  // each key's value holds up to and including its time
};

// A colour ramp over time, usually over [0, 1]. Colour and alpha have separate keys so each
// can be shaped on its own. A new gradient is opaque white throughout.
class Gradient {
public:
    Gradient();

    // The keys are stored sorted by time. An empty colour list reads as white, an empty alpha
    // list as opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

    GradientMode Mode() const { return mode_; }
    void SetMode(GradientMode mode) { mode_ = mode; }

    // Held at the first and last keys outside their range. Never allocates.
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
    GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
