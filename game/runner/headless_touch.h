#pragma once

namespace engine {
class ScriptedInput;
}

// How the headless game plays the player's runner, having no screen: a finger put down in the
// middle of the screen at `from` seconds (the first frame, unless the race comes later) and held
// there, lifted and put down again at once every kHeadlessLiftPeriod seconds, which fires the
// runner's special move whenever it is available, up to `seconds`.
inline constexpr double kHeadlessLiftPeriod = 4;
void ScriptHeadlessTouch(engine::ScriptedInput& input, double seconds, double from = 0);
