#include "game/track/fall_watch.h"

#include <gtest/gtest.h>

#include "game/runner/killable.h"
#include "game/runner/moves_fixture.h"

namespace {

struct FallCase {
    const char* name;
    float trackHeight;  // of the track path, above the field the runner stands on
    float besideTrack;  // how far across from it the runner stands
    bool killed;
};

class FallWatchTest : public testing_support::MovesTest,
                      public testing::WithParamInterface<FallCase> {};

// A runner standing on the field: off a raised track it is out of the race; beside a track at
// its own height, or on the track's line, it races on.
TEST_P(FallWatchTest, KillsARunnerStandingFarBelowTheTrackItLeft) {
    const FallCase& c = GetParam();
    // Well away from the fixture's own track along x = 0, so that this one is the nearest.
    AddPath("raised", {{100, c.trackHeight, 0}, {100, c.trackHeight, 100}}, false, 6);
    CharacterController& runner = Runner("runner", {100 + c.besideTrack, 1.05f, 20});
    auto& watch = Create("Race Standings").AddComponent<FallWatch>();
    watch.pathFollowers = runners;
    Simulate(1.0f);
    EXPECT_EQ(!runner.GetComponent<Killable>()->alive, c.killed);
}

INSTANTIATE_TEST_SUITE_P(Table, FallWatchTest,
                         testing::Values(FallCase{"below_a_raised_track", 4.5f, 20, true},
                                         FallCase{"beside_a_track_on_the_ground", 0, 20, false},
                                         FallCase{"just_below_its_track", 2.5f, 20, false}),
                         [](const testing::TestParamInfo<FallCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
