/*
 * Runs a display beside a real counter and checks the text and colour it puts on three labels. The
 * labels belong to the fixture, so displays made in one test write to the same ones. Frames go
 * into the counter, its rates reach the labels as two digits, and the colour list is searched from
 * its front.
 */
#include "framework/common/fps_display.h"

#include <gtest/gtest.h>

#include "framework/common/fps_counter.h"
#include "support/ui_fixture.h"

namespace {

using Quillfen::CommonTools::FpsColor;
using Quillfen::CommonTools::FpsCounter;
using Quillfen::CommonTools::FpsDisplay;

class FpsDisplayTest : public testing_support::UiTest {
protected:
    engine::Text& Label(const char* name) {
        return Child(name, {60, 30}).Owner().AddComponent<engine::Text>();
    }
    engine::Text& highest = Label("highest");
    engine::Text& average = Label("average");
    engine::Text& lowest = Label("lowest");

    FpsDisplay& MakeDisplay(std::vector<FpsColor> coloring) {
        auto& display = Create("display").AddComponent<FpsDisplay>();
        display.highestFpsLabel = &highest;
        display.averageFpsLabel = &average;
        display.lowestFpsLabel = &lowest;
        display.coloring = std::move(coloring);
        return display;
    }
};

TEST_F(FpsDisplayTest, ShowsTwoDigitsColouredByTheFirstThresholdReached) {
    auto& counter = Create("counter").AddComponent<FpsCounter>();
    counter.frameRange = 2;
    const engine::Color green = engine::Color::Green(), yellow{1, 1, 0, 1},
                        red = engine::Color::Red();
    MakeDisplay({{green, 50}, {yellow, 30}, {red, 0}});
    // Fractions of a power of two give exact rates. The highest, 128, is shown as 99, and the
    // average is (128 + 0) / 2 = 64.
    Tick(1.0f / 128);  // the window holds 128 and a 0 not yet measured
    EXPECT_EQ(highest.GetText(), "99");
    EXPECT_EQ(average.GetText(), "64");
    EXPECT_EQ(lowest.GetText(), "00");
    EXPECT_EQ(highest.color, green);
    EXPECT_EQ(lowest.color, red);
    Tick(1.0f / 32);
    Tick(1.0f / 4);
    // The window of two now holds 32 and 4; 32 misses the threshold of 50 but reaches 30.
    EXPECT_EQ(highest.GetText(), "32");
    EXPECT_EQ(highest.color, yellow);
    EXPECT_EQ(lowest.GetText(), "04");

    // Thresholds tried lowest first: every rate takes the 0 entry's colour.
    auto& reversed = MakeDisplay({{red, 0}, {yellow, 30}, {green, 50}});
    // The rate of 64 is green to the first display, so red also shows that the second one writes
    // last.
    Tick(1.0f / 64);
    EXPECT_EQ(highest.color, red);
    (void)reversed;
}

TEST_F(FpsDisplayTest, WithoutACounterTheDisplayRemovesItself) {
    // A Ref reads as null once its object is destroyed, where a plain reference would dangle.
    engine::Ref<FpsDisplay> display = &MakeDisplay({});
    Tick();
    Tick();
    EXPECT_EQ(display.Get(), nullptr);
}

}  // namespace
