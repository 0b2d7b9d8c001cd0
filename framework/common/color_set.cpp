/*
 * Moves colours both ways between an asset's sets and the things they tint: loading reads one
 * source per set, applying writes to all the targets of a set. Sets are handled in list order, so
 * where two share a target, the later one's colour stays.
 */
#include "framework/common/color_set.h"

#include "engine/content/registration.h"
#include "engine/render/camera.h"

namespace Quillfen::CommonTools::Utils {

// Changes only what the references point at, never the set itself, so applying twice gives the
// same result.
void ColorSet::Set::Apply() const {
    for (const ColorSet::MaterialData& entry : MaterialData) {
        if (engine::Material* material = entry.Material.Get())
            material->SetColor(entry.PropertyName, Color);
    }
    for (const auto& link : Particles) {
        if (engine::ParticleSystem* particles = link.Get()) particles->main.startColor = Color;
    }
    if (CameraBackground) {
        if (engine::Camera* camera = engine::Camera::Main()) camera->backgroundColor = Color;
    }
}

void ColorSet::Set::LoadColorFromFirstAsset() {
    // Only front entries are looked at: if the first material is missing and the second is there,
    // the search moves on to the particle systems, not to the second material.
    if (!MaterialData.empty() && MaterialData.front().Material) {
        Color = MaterialData.front().Material->GetColor(MaterialData.front().PropertyName);
    } else if (!Particles.empty() && Particles.front()) {
        Color = Particles.front()->main.startColor;
    } else if (engine::Camera* camera = CameraBackground ? engine::Camera::Main() : nullptr) {
        Color = camera->backgroundColor;
    }
}

void ColorSet::LoadColorsFromFirstAsset() {
    for (Set& set : sets) set.LoadColorFromFirstAsset();
}

void ColorSet::ApplyColorSet() const {
    for (const Set& set : sets) set.Apply();
}

ENGINE_REGISTER_TYPE(ColorSet::MaterialData, "ColorSet.MaterialData") {
    type.Field("Material", &ColorSet::MaterialData::Material)
        .Field("PropertyName", &ColorSet::MaterialData::PropertyName);
}

ENGINE_REGISTER_TYPE(ColorSet::Set, "ColorSet.Set") {
    type.Field("Color", &ColorSet::Set::Color)
        .Field("MaterialData", &ColorSet::Set::MaterialData)
        .Field("Particles", &ColorSet::Set::Particles)
        .Field("CameraBackground", &ColorSet::Set::CameraBackground);
}

ENGINE_REGISTER_TYPE(ColorSet, "ColorSet") {
    type.Field("sets", &ColorSet::sets)
        .Operation("LoadColorsFromFirstAsset", &ColorSet::LoadColorsFromFirstAsset)
        .Operation("ApplyColorSet", &ColorSet::ApplyColorSet);
}

}  // namespace Quillfen::CommonTools::Utils
