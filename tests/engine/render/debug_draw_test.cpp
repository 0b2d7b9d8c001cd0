/*
 * Checks how long debug lines stay in an engine's list as frames tick by, and that a line goes to
 * the newest engine's list alone.
 */
#include "engine/render/debug_draw.h"

#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace {

using engine::Debug;
using engine::DebugDrawing;
using engine::Vector3;

class DebugDrawTest : public testing_support::EngineTest {
protected:
    std::size_t Lines() { return DebugDrawing::Of(engine).Lines().size(); }
};

TEST_F(DebugDrawTest, LinesLastTheirDurationInRealTimeAndAtLeastTheirFrame) {
    Debug::DrawLine({0, 0, 0}, {1, 0, 0});
    Debug::DrawRay({0, 0, 0}, {0, 2, 0}, engine::Color::Red(), 0.05f);
    ASSERT_EQ(Lines(), 2u);
    EXPECT_EQ(DebugDrawing::Of(engine).Lines()[1].to, (Vector3{0, 2, 0}));
    engine::Time::SetTimeScale(0);  // paused: the duration still runs
    Tick(0.02f);
    EXPECT_EQ(Lines(), 1u) << "the one-frame line goes at the end of its frame";
    Tick(0.02f);
    EXPECT_EQ(Lines(), 1u);
    // The ray's line was given 0.05 s: it is still there after 0.04 s and gone at 0.06, though the
    // time scale of 0 stops game time.
    Tick(0.02f);
    EXPECT_EQ(Lines(), 0u);
}

TEST_F(DebugDrawTest, EachEngineKeepsItsOwnLines) {
    engine::Engine other;
    Debug::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::White(), 10);  // the newest engine's
    EXPECT_EQ(DebugDrawing::Of(other).Lines().size(), 1u);
    EXPECT_EQ(Lines(), 0u);
}

}  // namespace
