#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/scene/scene_manager.h"

namespace Quillfen::SceneManager {

// Opens and closes one named scene on request (from a button, say).
class SingleSceneManager : public engine::Component {
public:
    std::string sceneName;
    engine::LoadSceneMode loadSceneMode = engine::LoadSceneMode::Additive;

    void Open();
    // Does nothing when the scene is not open.
    void Close();
};

}  // namespace Quillfen::SceneManager
