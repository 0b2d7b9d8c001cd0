/*
 * Feeds frames of chosen lengths to a counter and checks the highest, average and lowest rate it
 * reports. Each test starts with a fresh counter whose window holds four frames, and the window
 * carries over from one tick to the next. The tests also change the range while it runs and add a
 * second counter to the same engine.
 */
#include "framework/common/fps_counter.h"

#include <limits>
#include <string>

#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::CommonTools::FpsCounter;

class FpsCounterTest : public testing_support::EngineTest {
protected:
    FpsCounter& counter = MakeCounter(4);

    FpsCounter& MakeCounter(int frames) {
        auto& added = Create("fps").AddComponent<FpsCounter>();
        added.frameRange = frames;
        return added;
    }
    void Frames(std::initializer_list<float> seconds) {
        for (const float s : seconds) Tick(s);
    }
};

TEST_F(FpsCounterTest, TheWindowKeepsTheHighestAverageAndLowestRate) {
    struct Case {
        const char* what;
        std::initializer_list<float> frames;
        int highest, average, lowest;
    };
    // The cases share one window, so their order matters: each starts from the rates the previous
    // one left. The average drops its fraction: 100 + 50 + 40 + 80 = 270, and 270 / 4 = 67.5 gives
    // 67.
    const Case cases[] = {
        {"filling: the frames not seen count as 0", {0.02f, 0.02f}, 50, 25, 0},
        {"full", {0.025f, 0.0125f}, 80, 55, 40},  // 50, 50, 40, 80
        {"sliding", {0.01f}, 100, 67, 40},        // 100, 50, 40, 80
        // Real time: a paused or slowed game changes nothing.
        {"paused", {0.02f, 0.02f, 0.02f, 0.02f}, 50, 50, 50},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "paused") engine::Time::SetTimeScale(0);
        Frames(c.frames);
        EXPECT_EQ(counter.HighestFps(), c.highest) << c.what;
        EXPECT_EQ(counter.AverageFps(), c.average) << c.what;
        EXPECT_EQ(counter.LowestFps(), c.lowest) << c.what;
    }
}

TEST_F(FpsCounterTest, ChangingTheRangeStartsANewWindow) {
    Frames({0.02f, 0.02f, 0.02f, 0.02f});
    counter.frameRange = 2;
    // The one new rate is 100 and the other slot is 0, so none of the old rates of 50 remain.
    Tick(0.01f);
    EXPECT_EQ(counter.HighestFps(), 100);
    EXPECT_EQ(counter.LowestFps(), 0) << "a new window, filling again";
    counter.frameRange = 0;
    Tick(0.01f);
    EXPECT_EQ(counter.frameRange, 1) << "at least one frame";
    EXPECT_EQ(counter.AverageFps(), 100);
}

TEST_F(FpsCounterTest, AFrameOfNoTimeCountsAsTheHighestRateWithoutOverflow) {
    Frames({0, 0, 0, 0});
    EXPECT_EQ(counter.HighestFps(), std::numeric_limits<int>::max());
    // Four times the largest int does not fit in an int, so the rates cannot be summed in one.
    EXPECT_EQ(counter.AverageFps(), std::numeric_limits<int>::max());
}

TEST_F(FpsCounterTest, OneCounterAnEngine) {
    EXPECT_EQ(FpsCounter::Instance(), &counter);
    MakeCounter(10);
    // The second counter removes its whole object by the end of this frame.
    Tick();
    EXPECT_EQ(scene.RootCount(), 1u);
    EXPECT_EQ(FpsCounter::Instance(), &counter);
    engine::DestroyImmediate(counter.Owner());
    EXPECT_EQ(FpsCounter::Instance(), nullptr);
}

}  // namespace
