/*
 * Answers time queries from the current engine's Clock, or from a fallback clock when no engine is
 * current. While inFixedStep is set, the frame deltas and the game time come from the fixed-step
 * values instead. The setters check their input and leave the clock as it was when they refuse it.
 */
#include "engine/core/time.h"

#include "engine/core/engine_core.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Outside an engine (plain unit tests of a component's maths) the defaults still read sensibly.
Clock& CurrentClock() {
    // Being static, it keeps what the setters write between calls, but none of that is copied to
    // an engine's clock.
    static Clock fallback;
    EngineCore* engine = EngineCore::TryCurrent();
    return engine ? engine->GetClock() : fallback;
}

}  // namespace

float Time::DeltaTime() {
    const Clock& c = CurrentClock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() {
    const Clock& c = CurrentClock();
    return c.inFixedStep ? FixedUnscaledDeltaTime() : c.unscaledDeltaTime;
}
float Time::SmoothDeltaTime() {
    return CurrentClock().smoothDeltaTime;
}
float Time::FixedDeltaTime() {
    return CurrentClock().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(seconds > 0.0f)) {
        Log::Error("the fixed time step must be greater than zero");
        return;
    }
    CurrentClock().fixedDeltaTime = seconds;
}

float Time::FixedUnscaledDeltaTime() {
    const Clock& c = CurrentClock();
    // A fixed step of 0.02 at scale 0.5 gives 0.04 real seconds. At scale 0 the plain fixed step
    // is returned, which avoids dividing by zero.
    return c.timeScale > 0.0f ? c.fixedDeltaTime / c.timeScale : c.fixedDeltaTime;
}

float Time::MaximumDeltaTime() {
    return CurrentClock().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) CurrentClock().maximumDeltaTime = seconds;
}

float Time::TimeScale() {
    return CurrentClock().timeScale;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f)) {
        Log::Error("the time scale cannot be negative");
        return;
    }
    CurrentClock().timeScale = scale;
}

float Time::GameTime() {
    const Clock& c = CurrentClock();
    return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
float Time::UnscaledTime() {
    return static_cast<float>(CurrentClock().unscaledTime);
}
float Time::FixedTime() {
    return static_cast<float>(CurrentClock().fixedTime);
}
std::int64_t Time::FrameCount() {
    return CurrentClock().frameCount;
}
bool Time::InFixedStep() {
    return CurrentClock().inFixedStep;
}

}  // namespace engine
