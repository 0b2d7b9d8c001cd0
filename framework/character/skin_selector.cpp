/*
 * Dresses an object in one of two ways: by cloning a template under it, or by switching on one of
 * the models it already carries. The cloning way records its clone, so a later clear can find it
 * wherever it sits. The switching way keeps no record and reads the candidates from the hierarchy
 * on every call.
 */
#include "framework/character/skin_selector.h"

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"
#include "engine/scene/instantiate.h"
#include "framework/common/engine_extensions.h"

namespace Quillfen::Character {

void SkinSelector::OnCreate() {
    // Clearing has to come first: done after the cloning, it would destroy the new clone as well.
    Clear();
    if (engine::SceneObject* model = skin.Get())
        instantiatedSkin = engine::Instantiate(*model, &GetTransform());
}

void SkinSelector::Clear() {
    CommonTools::Extensions::EngineExtensions::ClearChildren(GetTransform());
    // A clone moved elsewhere is still this selector's.
    if (engine::SceneObject* previous = instantiatedSkin.Get()) engine::DestroyImmediate(*previous);
    instantiatedSkin.Reset();
}

std::vector<engine::SceneObject*> LowpolySkinSelector::GetAllSkins() const {
    std::vector<engine::SceneObject*> skins;
    const engine::SceneObject& own = Owner();
    // ChildAt(0) needs a child. Without one the list is empty, and Show then changes nothing.
    if (own.ChildCount() == 0) return skins;
    const engine::SceneObject& models = own.ChildAt(0);
    for (std::size_t i = 0; i < models.ChildCount(); ++i) skins.push_back(&models.ChildAt(i));
    return skins;
}

void LowpolySkinSelector::Show(const engine::SceneObject* chosen) const {
    // A null `chosen`, or one from elsewhere, matches no candidate, so all of them end up hidden.
    for (engine::SceneObject* candidate : GetAllSkins()) candidate->SetActive(candidate == chosen);
}

void LowpolySkinSelector::OnCreate() {
    if (!random) return;
    const std::vector<engine::SceneObject*> skins = GetAllSkins();
    if (skins.empty()) return;  // nothing to choose from
    // The result is used directly as an index: with three skins the call is Range(0, 3), and 0 to
    // 2 are the usable values.
    const int index = GetEngine().GetRandom().Range(0, static_cast<int>(skins.size()));
    Show(skins[static_cast<std::size_t>(index)]);
}

void LowpolySkinSelector::SelectSkin() {
    Show(skin.Get());
}

ENGINE_REGISTER_TYPE(SkinSelector, "SkinSelector") {
    type.Field("skin", &SkinSelector::skin)
        .Field("instantiatedSkin", &SkinSelector::instantiatedSkin)
        .Method("Clear", &SkinSelector::Clear);
}

ENGINE_REGISTER_TYPE(LowpolySkinSelector, "LowpolySkinSelector") {
    type.Field("random", &LowpolySkinSelector::random)
        .Field("skin", &LowpolySkinSelector::skin)
        .Method("SelectSkin", &LowpolySkinSelector::SelectSkin);
}

}  // namespace Quillfen::Character
