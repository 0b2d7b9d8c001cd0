/*
 * Counts seconds on a chosen clock up to a set duration, reporting progress on each tick and the
 * end once per run. Enabling can schedule a launch after a delay; that launch, like a direct one,
 * sets the running flag, and the frame update or the physics step then feeds the count. Disabling
 * drops the count and any launch still pending.
 */
#include "framework/common/timer.h"

#include "engine/content/registration.h"
#include "engine/core/time.h"

namespace Quillfen::CommonTools::Timer {

void Timer::Launch() {
    // The count is kept, so after Pause this carries on from where it stood; Relaunch starts again
    // from zero.
    _isAlive = true;
    Launched.Invoke();
}

void Timer::Relaunch() {
    _isAlive = true;
    _elapsedTime = 0;
    Launched.Invoke();
}

void Timer::Pause() {
    _isAlive = false;
}

void Timer::Stop() {
    CancelDelayedLaunch();
    _elapsedTime = 0;
    _isAlive = false;
}

void Timer::Reset() {
    _elapsedTime = 0;
}

void Timer::OnEnable() {
    if (startOnEnabled) {
        // At most one delayed launch is pending: an older one would otherwise go off as well and
        // restart the count midway.
        CancelDelayedLaunch();
        _delayedLaunch = StartRoutine(DelayedLaunch(delay));
    }
}

void Timer::OnDisable() {
    Stop();
}

void Timer::OnUpdate() {
    switch (timeScale) {
        case TimeScale::Fixed:
        case TimeScale::FixedUnscaled:
            return;  // counted in the physics steps
        case TimeScale::Unscaled:
            Tick(engine::Time::UnscaledDeltaTime());
            return;
        case TimeScale::Smooth:
            Tick(engine::Time::SmoothDeltaTime());
            return;
        case TimeScale::Scaled:
        default:  // a clock the enumeration does not name counts the frame time
            Tick(engine::Time::DeltaTime());
            return;
    }
}

void Timer::OnPhysicsStep() {
    if (timeScale == TimeScale::Fixed) Tick(engine::Time::FixedDeltaTime());
    if (timeScale == TimeScale::FixedUnscaled) Tick(engine::Time::FixedUnscaledDeltaTime());
}

void Timer::Tick(float seconds) {
    if (!_isAlive) return;
    // Time beyond the duration is not carried into the next run: with a duration of 1 and ticks of
    // 0.4, the run ends at 1.2 and the count returns to 0.
    _elapsedTime += seconds;
    // IEEE division: a run of 0 seconds reports infinity, or NaN for a tick of 0 seconds.
    Updated.Invoke(_elapsedTime / time, time - _elapsedTime);
    // A callback may have changed the count or the duration: read them again.
    if (_elapsedTime >= time) {
        // The state is cleared before Over is invoked, so that a listener can launch the timer
        // again from inside the event; clearing it afterwards would undo that launch.
        CancelDelayedLaunch();
        _elapsedTime = 0;
        _isAlive = false;
        Over.Invoke();
    }
}

engine::Routine Timer::DelayedLaunch(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The handle is dropped before Relaunch, because a Launched listener may call Stop, which
    // would otherwise stop the very routine that is running.
    _delayedLaunch = {};
    Relaunch();
}

void Timer::CancelDelayedLaunch() {
    if (_delayedLaunch.IsNone()) return;
    StopRoutine(_delayedLaunch);
    _delayedLaunch = {};
}

ENGINE_REGISTER_ENUM(Timer::TimeScale, "Timer.TimeScale",
                     {{"Scaled", Timer::TimeScale::Scaled},
                      {"Unscaled", Timer::TimeScale::Unscaled},
                      {"Fixed", Timer::TimeScale::Fixed},
                      {"FixedUnscaled", Timer::TimeScale::FixedUnscaled},
                      {"Smooth", Timer::TimeScale::Smooth}});

ENGINE_REGISTER_TYPE(Timer, "Timer") {
    type.Field("time", &Timer::time)
        .Field("timeScale", &Timer::timeScale)
        .Field("startOnEnabled", &Timer::startOnEnabled)
        .Field("delay", &Timer::delay)
        .Field("Launched", &Timer::Launched)
        .Field("Updated", &Timer::Updated)
        .Field("Over", &Timer::Over)
        .Method("Launch", &Timer::Launch)
        .Method("Relaunch", &Timer::Relaunch)
        .Method("Pause", &Timer::Pause)
        .Method("Stop", &Timer::Stop)
        .Method("Reset", &Timer::Reset)
        .Method("SetTime", &Timer::SetTime)
        .Method("SetDelay", &Timer::SetDelay);
}

}  // namespace Quillfen::CommonTools::Timer
