#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks. Frame and game times are scaled by the time scale; the unscaled ones are
// not. Sums are kept in double so that long runs do not drift.
struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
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
