#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"

namespace Quillfen::SceneManager {

// Lets a freshly loaded scene run its initialisation steps (one authored callback each) and say
// when they are all done: the scene transition keeps the screen covered until then.
class SceneInitializer : public engine::Component {
public:
    engine::BindableEvent<> initializers;
    engine::BindableEvent<> OnSceneInitialized;

    // Runs the steps; with no authored step, the scene is initialised at once.
    void InitScene();
    // One step reports that it is done; each step reports once, at once or later.
    void InitializationDone();

private:
    int _initializersDoneCount = 0;
};

}  // namespace Quillfen::SceneManager
