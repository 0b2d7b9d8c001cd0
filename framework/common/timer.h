#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Quillfen::CommonTools::Timer {

// A countdown: a run lasts `time` seconds on one of five clocks, reports its progress on every
// tick (`Updated`) and announces its start (`Launched`) and its end (`Over`). Its operations are
// meant for authored bindings (buttons, other events).
class Timer : public engine::Component {
public:
    // The clock a run counts, and when it ticks: every frame, or every physics step for the two
    // fixed clocks.
    enum class TimeScale {
        Scaled = 0,         // the frame time, which the time scale slows or stops
        Unscaled = 1,       // the real frame time
        Fixed = 2,          // the fixed time step, every physics step
        FixedUnscaled = 3,  // the real time between physics steps
        Smooth = 4,         // the engine's smoothed frame time (engine::Clock::smoothDeltaTime)
    };
    // (normalizedTime, timeLeft): neither is clamped, so the last tick of a run reports a
    // normalized time of 1 or more and a time left of 0 or less.
    using TimerEvent = engine::BindableEvent<float, float>;

    float time = 5;                           // authored: seconds a run lasts
    TimeScale timeScale = TimeScale::Scaled;  // authored
    bool startOnEnabled = false;              // authored: a delayed launch at every enabling
    float delay = 0;                          // authored: seconds of scaled time before it
    engine::BindableEvent<> Launched;
    TimerEvent Updated;
    engine::BindableEvent<> Over;

    // Writing it during a run changes the time left from the next tick on.
    float Time() const { return time; }
    void SetTime(float seconds) { time = seconds; }
    // `time` less the seconds counted: `time` itself once a run has ended or the timer stopped.
    float TimeLeft() const { return time - _elapsedTime; }
    // Takes effect at the next enabling.
    void SetDelay(float seconds) { delay = seconds; }
    bool IsAlive() const { return _isAlive; }
    float ElapsedTime() const { return _elapsedTime; }

    // Counts on from where the count stands (after a pause, where it stopped).
    void Launch();
    // Counts from 0.
    void Relaunch();
    // Stops counting and keeps the count.
    void Pause();
    // Cancels a pending delayed launch and goes back to 0, not counting.
    void Stop();
    // Puts the count back to 0 and changes nothing else.
    void Reset();

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    void Tick(float seconds);
    engine::Routine DelayedLaunch(float seconds);
    void CancelDelayedLaunch();

    bool _isAlive = false;
    float _elapsedTime = 0;
    engine::RoutineHandle _delayedLaunch;
};

}  // namespace Quillfen::CommonTools::Timer
