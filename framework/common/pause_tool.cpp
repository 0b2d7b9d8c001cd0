/*
 * Freezes and restarts game time through the engine-wide time scale, on a key press or a direct
 * call, and invokes an event after each change. The live scale decides which way a toggle goes, so
 * no paused flag is kept.
 */
#include "framework/common/pause_tool.h"

#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace Quillfen::CommonTools::Utils {

void PauseTool::OnUpdate() {
    if (engine::Input::GetKeyDown(pauseKey)) TogglePause();
}

void PauseTool::TogglePause() {
    if (engine::Time::TimeScale() > 0) {
        // Read before the scale is zeroed, since resuming puts this value back: paused at 0.5, the
        // game goes on at 0.5.
        _previousTimeScale = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0);
        OnPause.Invoke();
    } else {
        // Paused from elsewhere before the first press, this resumes at the remembered 0.
        engine::Time::SetTimeScale(_previousTimeScale);
        OnResume.Invoke();
    }
}

ENGINE_REGISTER_TYPE(PauseTool, "PauseTool") {
    type.Field("pauseKey", &PauseTool::pauseKey)
        .Field("OnPause", &PauseTool::OnPause)
        .Field("OnResume", &PauseTool::OnResume)
        .Method("TogglePause", &PauseTool::TogglePause);
}

}  // namespace Quillfen::CommonTools::Utils
