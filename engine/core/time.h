#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks. Frame and game times are scaled by the time scale; the unscaled ones are
// not. Sums are kept in double so that long runs do not drift.
struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    // The frame time with the jitter of single frames taken out: an exponential moving average
    // of deltaTime (scaled and capped, as game code sees it) in which each new frame weighs 0.2,
    //   s1 = deltaTime of frame 1,   sn = s(n-1) + 0.2 * (deltaTime of frame n - s(n-1)),
    // so a frame 10 frames back still counts 0.2 * 0.8^10 (about 2 %). It follows the time
    // scale: at a scale of 0 it falls toward 0 by a fifth each frame.
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Read access to the running engine's clocks from anywhere on the main thread. Inside a physics
// step the frame time is the fixed step and the game time is the fixed time, so code reads the
// same way in both kinds of callback.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // The smoothed frame time (Clock::smoothDeltaTime), also inside a physics step.
    static float SmoothDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Real seconds between physics steps: the fixed step over the time scale.
    static float FixedUnscaledDeltaTime();
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float TimeScale();
    // Negative scales are refused; 0 pauses game time.
    static void SetTimeScale(float scale);
    // Game time since the engine started (scaled), real time, and physics time.
    static float GameTime();
    static float UnscaledTime();
    static float FixedTime();
    static std::int64_t FrameCount();
    static bool InFixedStep();
};

}  // namespace engine
