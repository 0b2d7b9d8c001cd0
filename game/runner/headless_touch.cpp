#include "game/runner/headless_touch.h"

#include "engine/input/scripted_input.h"

namespace {
// The middle of a 1280 × 720 screen; only drags from the press point steer, so any will do.
constexpr engine::Vector2 kScreenMiddle{640, 360};
}  // namespace

void ScriptHeadlessTouch(engine::ScriptedInput& input, double seconds, double from) {
    input.PressAt(from, kScreenMiddle);
    for (double at = from + kHeadlessLiftPeriod; at < seconds; at += kHeadlessLiftPeriod) {
        // In one frame: the runner is never told to stop for a step.
        input.ReleaseAt(at, kScreenMiddle).PressAt(at, kScreenMiddle);
    }
}
