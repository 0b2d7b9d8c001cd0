#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace {

using testing_support::EngineTest;

class ClockTest : public EngineTest {};

// The smoothed frame time is an exponential moving average of the scaled frame time: the first
// frame's time, then each frame weighing a fifth.
TEST_F(ClockTest, TheSmoothedFrameTimeAveragesTheScaledFrameTimes) {
    struct Frame {
        float seconds;
        float timeScale;
        float smooth;
    };
    const Frame frames[] = {
        {0.1f, 1, 0.1f},                         // the first frame stands alone
        {0.2f, 1, 0.1f + (0.2f - 0.1f) * 0.2f},  // 0.12
        {0.2f, 0.5f, 0.12f + (0.1f - 0.12f) * 0.2f},
        {0.2f, 0, 0.116f * 0.8f},                             // paused: it falls by a fifth
        {1.0f, 1, 0.0928f + (1.0f / 3.0f - 0.0928f) * 0.2f},  // capped, as the frame time is
    };
    for (const Frame& frame : frames) {
        engine::Time::SetTimeScale(frame.timeScale);
        Tick(frame.seconds);
        EXPECT_NEAR(engine::Time::SmoothDeltaTime(), frame.smooth, 1e-6f)
            << "frame " << engine::Time::FrameCount();
    }
}

}  // namespace
