#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Quillfen::Character {

// Gives a runner its look: at creation it clears every child of its own object (which holds
// nothing else) and clones the `skin` template under it.
class SkinSelector : public engine::Component {
public:
    engine::Ref<engine::SceneObject> skin;  // an object template; none leaves the runner bare
    engine::Ref<engine::SceneObject> instantiatedSkin;

    void OnCreate() override;
    // Destroys, at once, every child (last first) and the clone recorded before.
    void Clear();
};

// Shows one of the models already under its object: the candidates are the children of its
// object's first child. With `random`, one of them picked at creation with the engine's random
// numbers; without, the models stay as authored.
class LowpolySkinSelector : public engine::Component {
public:
    bool random = false;
    engine::Ref<engine::SceneObject> skin;

    void OnCreate() override;
    // Shows the authored `skin` and hides the other candidates (an authoring operation).
    void SelectSkin();
    std::vector<engine::SceneObject*> GetAllSkins() const;

private:
    void Show(const engine::SceneObject* chosen) const;
};

}  // namespace Quillfen::Character
