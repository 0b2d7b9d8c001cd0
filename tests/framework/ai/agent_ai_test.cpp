/*
 * Runs the navigation and sensing parts of the AI state machine in a simulated scene. Each test
 * builds its actions, decisions and states as assets, links them where it needs transitions, and
 * gives a controller its first state. The walking tests call Yard() before they create a walker,
 * then step time by kStep until a condition holds or a limit passes. Decisions about distance and
 * sight are asked directly through Decide, without running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/render/debug_draw.h"
#include "framework/ai/agent_actions.h"
#include "framework/ai/agent_ai_controller.h"
#include "support/nav_fixture.h"
#include "support/param_names.h"

namespace {

using engine::NavMeshAgent;
using engine::Ref;
using engine::Vector3;
using Quillfen::PluggableAI::AgentAIController;
using Quillfen::PluggableAI::State;
using Quillfen::PluggableAI::Transition;
using Quillfen::References::TransformReference;
namespace ai = Quillfen::PluggableAI;

class AgentAITest : public testing_support::NavTest {
protected:
    template <class T>
    T& Asset(const char* name) {
        return engine.Assets().Create<T>(name);
    }
    engine::Transform& Marker(const char* name, Vector3 position) {
        engine::SceneObject& object = Create(name);
        object.GetTransform().SetPosition(position);
        return object.GetTransform();
    }
    // The object stays inactive until its place, agent and first state are set, because the
    // controller takes its start position when it comes to life, and GoBackHome later returns
    // there.
    AgentAIController& Walker(const char* name, Vector3 position, State& initial) {
        engine::SceneObject& object = Create(name);
        object.SetActive(false);
        object.GetTransform().SetPosition(position);
        object.AddComponent<NavMeshAgent>();
        auto& controller = object.AddComponent<AgentAIController>();
        controller.currentState = initial;
        object.SetActive(true);
        return controller;
    }
    // Walk to the target, then stand still once the walk is over.
    State& WalkThenRest(ai::MoveToTarget& walk) {
        State& rest = Asset<State>("Rest");
        rest.actions = {Asset<ai::Idle>("Idle")};
        State& walking = Asset<State>("Walk");
        walking.actions = {walk};
        // The null false target keeps the walker in Walk for as long as its path is incomplete.
        walking.transitions = {Transition{Asset<ai::PathComplete>("PathComplete"), rest, nullptr}};
        return walking;
    }
    // Returns the seconds simulated, 0 if done holds at once. A result below the limit proves that
    // done came true. It is called before each step and once more at the end, so it can also take
    // a sample as the walk goes on.
    float SimulateUntil(const std::function<bool()>& done, float limit) {
        float seconds = 0;
        while (!done() && seconds < limit) {
            Tick(kStep);
            seconds += kStep;
        }
        return seconds;
    }
};

TEST_F(AgentAITest, WalksAroundAnObstacleToItsTargetAndThenThePathIsComplete) {
    Yard();
    // The wall spans x from -6 to 6, across the straight line from z = -6 to z = 6, so the walker
    // has to pass one of its ends, with |x| above 6.
    StaticBox("obstacle", {0, 1, 0}, {12, 3, 1}, kGround);
    auto& walk = Asset<ai::MoveToTarget>("MoveToTarget");
    walk.target = TransformReference(Ref<engine::Transform>(Marker("target", {0, 0, 6})));
    State& walking = WalkThenRest(walk);
    AgentAIController& walker = Walker("walker", {0, 0, -6}, walking);
    EXPECT_FALSE(walker.Agent().UpdateRotation()) << "the agent never turns its object";
    EXPECT_FALSE(walker.Agent().UpdateUpAxis());

    float widest = 0;
    const float took = SimulateUntil(
        [&] {
            // Sampled along the way, since the final position, back at x = 0, says nothing of the
            // route taken.
            widest = std::max(widest, std::abs(walker.GetTransform().Position().x));
            return walker.currentState.Get() != &walking;
        },
        20);
    EXPECT_LT(took, 20) << "the path became complete";
    EXPECT_EQ(walker.currentState->Name(), "Rest");
    EXPECT_GT(widest, 6) << "round the end of the wall";
    EXPECT_LT(Vector3::Distance(walker.GetTransform().Position(), {0, 0, 6}), 0.2f);
    EXPECT_TRUE(walker.Agent().IsStopped()) << "Idle stops it";
    EXPECT_EQ(walker.GetTransform().Rotation(), engine::Quaternion::Identity());
}

TEST_F(AgentAITest, TwoAgentsSharingOneMoveToTargetEachReachIt) {
    Yard();
    auto& walk = Asset<ai::MoveToTarget>("MoveToTarget");
    // At the origin, where a position never sent reads as zero: it is sent all the same.
    walk.target = TransformReference(Ref<engine::Transform>(Marker("target", {0, 0, 0})));
    State& walking = WalkThenRest(walk);
    AgentAIController& first = Walker("first", {-7, 0, 0}, walking);
    AgentAIController& second = Walker("second", {7, 0, 0}, walking);
    // Room for both at the target: each stops once within reach of it.
    first.Agent().SetStoppingDistance(1.2f);
    second.Agent().SetStoppingDistance(1.2f);
    SimulateUntil(
        [&] {
            return first.currentState.Get() != &walking && second.currentState.Get() != &walking;
        },
        20);
    for (AgentAIController* walker : {&first, &second}) {
        EXPECT_EQ(walker->currentState->Name(), "Rest") << walker->Name();
        EXPECT_LT(Vector3::Distance(walker->GetTransform().Position(), {0, 0, 0}), 1.6f)
            << walker->Name();
    }
    EXPECT_EQ(walk.targetPosition, Vector3::Zero()) << "the shared asset keeps no memory";
}

TEST_F(AgentAITest, GoesBackHomeAndDisablingTheControllerStopsTheAgent) {
    Yard();
    State& home = Asset<State>("Home");
    home.actions = {Asset<ai::GoBackHome>("GoBackHome")};
    // A state without actions, so nothing in it overrides the destination that the test sends by
    // hand.
    State& start = Asset<State>("Start");
    AgentAIController& walker = Walker("walker", {-6, 0, -6}, start);
    walker.Agent().SetDestination({6, 0, 6});
    Simulate(1.5f, kStep);
    const Vector3 away = walker.GetTransform().Position();
    // Makes sure there is a way back to walk; a walker that never left would pass the check at
    // home.
    ASSERT_GT(Vector3::Distance(away, {-6, 0, -6}), 3);
    walker.TransitionToState(&home);
    // Right after the change of state the new path may still be pending, so HasPath alone could be
    // false before the walk home has begun.
    SimulateUntil([&] { return !walker.Agent().HasPath() && !walker.Agent().PathPending(); }, 10);
    EXPECT_LT(Vector3::Distance(walker.GetTransform().Position(), {-6, 0, -6}), 0.2f);

    walker.Agent().SetDestination({6, 0, 6});
    Simulate(0.5f, kStep);
    ASSERT_TRUE(walker.Agent().HasPath());
    walker.SetEnabled(false);
    EXPECT_TRUE(walker.Agent().IsStopped());
}

TEST_F(AgentAITest, PathCompleteHoldsForAnAgentWithNoPath) {
    Yard();
    State& start = Asset<State>("Start");
    AgentAIController& walker = Walker("walker", {0, 0, 0}, start);
    Tick(kStep);
    auto& complete = Asset<ai::PathComplete>("PathComplete");
    EXPECT_TRUE(complete.Decide(walker));
    // No frame runs between the order and the question, so the path is still pending.
    walker.Agent().SetDestination({5, 0, 5});
    EXPECT_FALSE(complete.Decide(walker)) << "a pending path is not complete";
}

TEST_F(AgentAITest, CheckDistanceIsTrueOnlyStrictlyWithin) {
    State& start = Asset<State>("Start");
    auto& near = Asset<ai::CheckDistance>("Near");
    near.minDistance = 2;
    engine::SceneObject& object = Create("ai");
    auto& controller = object.AddComponent<ai::AIController>();
    controller.currentState = start;
    // The controller stands at the origin, so x is the distance. 2.0 is exact in a float, so the
    // first row really tests the boundary.
    for (const auto& [distance, expected] :
         {std::pair{2.0f, false}, std::pair{1.99f, true}, std::pair{3.0f, false}}) {
        near.targetTransform =
            TransformReference(Ref<engine::Transform>(Marker("target", {distance, 0, 0})));
        EXPECT_EQ(near.Decide(controller), expected) << "at " << distance;
    }
}

TEST_F(AgentAITest, TimeLimitDecisionTurnsTrueOnTheFirstFrameAfterTheLimit) {
    // No limit is set here, so the test leans on the decision's default of 3 s.
    auto& limit = Asset<ai::TimeLimitDecision>("ThreeSeconds");
    State& start = Asset<State>("Start");
    State& done = Asset<State>("Done");
    start.transitions = {Transition{limit, done, nullptr}};
    engine::SceneObject& object = Create("ai");
    auto& controller = object.AddComponent<ai::AIController>();
    controller.currentState = start;
    Simulate(3.0f, kStep);  // the initial state counts from the start of the game
    EXPECT_EQ(controller.currentState.Get(), &start) << "3 s is not more than 3 s";
    Tick(kStep);
    EXPECT_EQ(controller.currentState.Get(), &done);
}

struct Sight {
    const char* what;
    float targetX;
    bool wallIgnored;
    bool seen;
};

class LookDecisionTest : public AgentAITest, public ::testing::WithParamInterface<Sight> {};

TEST_P(LookDecisionTest, SeesTheTargetUnlessSomethingUnignoredIsInTheWay) {
    const Sight& c = GetParam();
    constexpr int kWalls = 10;
    engine::SceneObject& wall = Create("wall");
    wall.SetLayer(kWalls);
    wall.GetTransform().SetPosition({2, 0, 0});
    // With its size of 0.2 by 4 the wall covers x 1.9 to 2.1 and y -2 to 2, right across the line
    // of sight along the x axis. A target at 1 ends at 1.5, before the wall; a target at 4 starts
    // at 3.5, behind it.
    wall.AddComponent<engine::BoxCollider2D>().SetSize({0.2f, 4});
    engine::Transform& target = Marker("target", {c.targetX, 0, 0});
    target.Owner().AddComponent<engine::CircleCollider2D>().SetRadius(0.5f);
    auto& look = Asset<ai::LookDecision>("Look");
    look.target = TransformReference(Ref<engine::Transform>(target));
    // Each layer has one bit in the mask, so ignoring the wall is 1 << 10 = 1024; 0 ignores no
    // layer.
    look.ignoreLayerMask = c.wallIgnored ? 1 << kWalls : 0;
    State& start = Asset<State>("Start");
    engine::SceneObject& object = Create("ai");
    auto& controller = object.AddComponent<ai::AIController>();
    controller.currentState = start;
    EXPECT_EQ(look.Decide(controller), c.seen);
}

// The detection radius stays at its default, which reaches the target at 4 and not the one at 6.
// The far case ignores the wall, so that distance alone can hide the target.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookDecisionTest,
    ::testing::Values(Sight{"behind a wall", 4, false, false},
                      Sight{"behind a wall whose layer is ignored", 4, true, true},
                      Sight{"beyond the detection radius", 6, true, false},
                      Sight{"in front of the wall", 1, false, true}),
    [](const auto& info) { return testing_support::NameFromText(info.param.what); });

TEST_F(AgentAITest, DrawsTheCurrentStatesGizmosInItsColour) {
    Yard();
    auto& walk = Asset<ai::MoveToTarget>("MoveToTarget");
    walk.target = TransformReference(Ref<engine::Transform>(Marker("target", {6, 0, 6})));
    auto& near = Asset<ai::CheckDistance>("Near");
    near.targetTransform = walk.target;
    State& walking = Asset<State>("Walk");
    walking.actions = {walk};
    // Both targets are null, so whatever the decision answers, the walker stays in the state whose
    // gizmos are drawn.
    walking.transitions = {Transition{near, nullptr, nullptr}};
    walking.gizmosColor = engine::Color::Red();
    AgentAIController& walker = Walker("walker", {-6, 0, -6}, walking);
    Tick(kStep);
    Tick(kStep);
    engine::DebugDrawing& drawing = engine::DebugDrawing::Of(engine);
    // Drops anything drawn during the two frames, so the list holds only the lines of the call
    // below.
    drawing.Clear();
    walker.DrawGizmos();
    // The sphere takes 3 * 24 = 72 lines, so more than that means the path has at least one.
    // Stopping here on failure also keeps front() off an empty list.
    ASSERT_GT(drawing.Lines().size(), 3 * 24u) << "the path, then the distance's wire sphere";
    EXPECT_EQ(drawing.Lines().front().from, walker.GetTransform().Position());
    for (const engine::DebugLine& line : drawing.Lines())
        EXPECT_EQ(line.color, engine::Color::Red());
}

}  // namespace
