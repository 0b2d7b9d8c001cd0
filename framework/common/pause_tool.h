#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/input/input_event.h"

namespace Quillfen::CommonTools::Utils {

// A pause key for playtests: each press toggles between paused (time scale 0) and the time
// scale the game ran at when it was paused.
class PauseTool : public engine::Component {
public:
    engine::Key pauseKey = engine::Key::P;  // authored
    engine::BindableEvent<> OnPause;
    engine::BindableEvent<> OnResume;

    void OnUpdate() override;
    // What a press of the pause key does, for a pause button to bind as well.
    void TogglePause();

private:
    float _previousTimeScale = 0;
};

}  // namespace Quillfen::CommonTools::Utils
