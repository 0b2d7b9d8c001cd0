#pragma once

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

namespace Quillfen::CommonTools::Utils {

// A shared asset of named colour sets, each pushing its colour into material colour properties,
// particle systems' start colour and the main camera's background, so that a palette swap is one
// call. Both operations are run by the designer (or bound to an authored event).
class ColorSet : public engine::Asset {
public:
    // Where the authoring tool offers it, and the name a new one gets.
    static constexpr const char* kMenuPath = "Color Swap/Color Set";
    static constexpr const char* kDefaultName = "New Color Set";

    struct MaterialData {
        engine::Ref<engine::Material> Material;
        std::string PropertyName = std::string(engine::Material::kBaseColor);
    };

    struct Set {
        engine::Color Color;
        std::vector<ColorSet::MaterialData> MaterialData;
        std::vector<engine::Ref<engine::ParticleSystem>> Particles;
        bool CameraBackground = false;

        // Sets the colour into every material property, every particle system's start colour
        // and, with CameraBackground, the main camera's background. Entries whose material or
        // particle system is missing are passed over.
        void Apply() const;
        // Takes the colour from the first source there is: the first material entry's property,
        // else the first particle system's start colour, else (with CameraBackground) the main
        // camera's background; else it stays. A first entry whose material or particle system
        // is missing is no source.
        void LoadColorFromFirstAsset();
    };

    std::vector<Set> sets;  // authored

    void LoadColorsFromFirstAsset();
    void ApplyColorSet() const;
};

}  // namespace Quillfen::CommonTools::Utils
