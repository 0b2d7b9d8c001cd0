/*
 * Tests the computer runners' control from its smallest piece up to a whole race: first the
 * mapping from gap to speed, then one runner switching states on a bare field, then the built-in
 * race for up to 90 simulated seconds. In the field tests a runner's controller holds a current
 * state, whose actions set its speed and steering and whose transitions ask whether it is on the
 * path. The player's path follower reaches the speed action through a shared variable asset, so a
 * test changes or removes the player by setting that variable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_manager.h"
#include "framework/scriptable/variables.h"
#include "game/ai/runner_actions.h"
#include "game/ai/runner_ai_controller.h"
#include "game/track_fixture.h"
#include "support/param_names.h"
#include "support/runner_builder.h"

namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using Quillfen::PluggableAI::State;
using Quillfen::PluggableAI::Transition;

// Indices into the layer names given in SetUp. Runners and ground are put on layers by these
// numbers, so names and numbers must stay in step.
constexpr int kCharacter = 8;
constexpr int kGround = 9;

// Heading in degrees, with the arguments of atan2 ordered so that 0 is along +z and positive turns
// toward +x: a forward of (-1, 0, 0) gives -90.
float Yaw(Vector3 forward) {
    return engine::Mathf::Rad2Deg * std::atan2(forward.x, forward.z);
}

struct CoefficientCase {
    // Also makes the name of the test case, so it has to differ from row to row.
    const char* what;
    engine::Vector2 speeds;  // minMaxSpeedCoefficient
    float delta;             // the runner's T less the player's
    float expected;
};

class GoForwardCoefficientTest : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(GoForwardCoefficientTest, MapsTheGapToThePlayerToASpeedCoefficient) {
    const CoefficientCase& c = GetParam();
    GoForward action;
    action.minMaxTDeltaWithPlayer = {-0.05f, 0.05f};
    action.minMaxSpeedCoefficient = c.speeds;
    EXPECT_FLOAT_EQ(action.SpeedCoefficient(c.delta), c.expected);
}

// A negative gap means the runner is behind. Being level gives 1 with either pair of speeds, being
// ahead still gives 1, and falling behind raises the coefficient, from 1.2375 at -0.05 to 1.25 at
// -0.2.
INSTANTIATE_TEST_SUITE_P(
    Table, GoForwardCoefficientTest,
    ::testing::Values(CoefficientCase{"level with the player", {0.8f, 1.2f}, 0, 1},
                      CoefficientCase{"level, whatever the speeds", {0.3f, 4.0f}, 0, 1},
                      CoefficientCase{"behind", {0.8f, 1.2f}, -0.05f, 1.2375f},
                      CoefficientCase{"far behind", {0.8f, 1.2f}, -0.2f, 1.25f},
                      CoefficientCase{"ahead", {0.8f, 1.2f}, 0.1f, 1}),
    [](const auto& info) { return testing_support::NameFromText(info.param.what); });

class RunnerAITest : public testing_support::TrackTest {
protected:
    // Has no value after SetUp; a test that wants a player points it at a follower.
    PathFollowerVariable& player = engine.Assets().Create<PathFollowerVariable>("Player");
    GoForward& goForward = engine.Assets().Create<GoForward>("GoForward");
    State& onPath = engine.Assets().Create<State>("OnPath");
    State& offPath = engine.Assets().Create<State>("OffPath");

    void SetUp() override {
        std::array<std::string, 32> layers{};
        layers[0] = "Default";
        layers[kCharacter] = "Character";
        layers[kGround] = "Ground";
        engine.Layers().Set(layers);
        // The computer runners' graph, as content authors it.
        goForward.playerPathFollower = PathFollowerReference(Ref<PathFollowerVariable>(player));
        goForward.minMaxSpeedCoefficient = {0.8f, 1.2f};
        goForward.minMaxTDeltaWithPlayer = {-0.05f, 0.05f};
        IsOnPath& isOnPath = engine.Assets().Create<IsOnPath>("IsOnPath");
        onPath.actions = {goForward, engine.Assets().Create<StopTurning>("StopTurning")};
        // The two states come in the order true, false, and null keeps the current one: here a
        // runner on the path stays, and one off it goes to offPath. The transition of offPath
        // mirrors this.
        onPath.transitions = {Transition{isOnPath, nullptr, offPath}};
        // Both states share goForward, so a runner keeps its pace while it steers back; they
        // differ in the second action.
        offPath.actions = {goForward, engine.Assets().Create<TurnToPath>("TurnToPath")};
        offPath.transitions = {Transition{isOnPath, onPath, nullptr}};
    }

    // Starts the runner in onPath wherever it is placed; the first transitions move it to offPath
    // if it stands beside the track.
    RunnerAIController& ComputerRunner(Vector3 position, float headingDegrees) {
        testing_support::RunnerSetup setup{kCharacter, kGround, &pathCreators, &vertexPaths,
                                           nullptr};
        CharacterController& runner = testing_support::AddRunner(
            scene, setup, position, Quaternion::Euler(0, headingDegrees, 0), "computer");
        auto& ai = runner.Owner().AddComponent<RunnerAIController>();
        ai.currentState = onPath;
        return ai;
    }
};

TEST_F(RunnerAITest, RunsAtExactlyOneWhileThePlayerIsInTheAir) {
    // A box 1 high centred at -0.5 has its top at height 0, level with the path.
    StaticBox("field", {0, -0.5f, 0}, {400, 1, 400}, kGround);
    AddPath("track", {{0, 0, 0}, {0, 0, 200}});
    PathFollower& playerFollower = AddFollower("player", {0, 0, 50});
    player.value = playerFollower;
    // The runner is at 10 and the player at 50 on a path 200 long, a gap of about -0.2, which is
    // the far-behind case of the table and gives 1.25.
    RunnerAIController& ai = ComputerRunner({0, 1.05f, 10}, 0);
    Steps(2);
    ASSERT_TRUE(playerFollower.FollowPath());
    EXPECT_NEAR(ai.CharacterController().speedCoefficient, 1.25f, 1e-4f) << "far behind";
    EXPECT_TRUE(ai.CharacterController().running);

    playerFollower.GetTransform().SetPosition({0, 8, 50});  // jumping, above the half width
    Tick();
    ASSERT_FALSE(playerFollower.FollowPath());
    // Compared exactly: without a player on the path there is no gap to map, so the coefficient
    // must be 1 itself and not a value near it.
    EXPECT_EQ(ai.CharacterController().speedCoefficient, 1.0f);
    player.value = nullptr;
    Tick();
    EXPECT_EQ(ai.CharacterController().speedCoefficient, 1.0f) << "no player at all";
}

TEST_F(RunnerAITest, ARunnerBesideTheTrackSteersBackOntoItAndThenFollowsIt) {
    StaticBox("field", {0, -0.5f, 0}, {400, 1, 400}, kGround);
    AddPath("track", {{0, 0, 0}, {0, 0, 200}}, false, 10);
    // At x = 20 the runner starts outside the track and heads along it. The nearest point of the
    // path is (0, 0, 20), so the steering must point along -x.
    RunnerAIController& ai = ComputerRunner({20, 1.05f, 20}, 0);
    PathFollower& follower = ai.PathFollower();
    Steps(2);
    EXPECT_EQ(ai.currentState.Get(), &offPath);
    const Vector3 steer = ai.CharacterController().inputDirection;
    EXPECT_LT(steer.x, -0.99f) << "square to the path, toward its nearest point";
    EXPECT_NEAR(steer.z, 0, 0.01f);
    Simulate(0.6f);
    // Turning takes time: -90 would face the path squarely, and after 0.6 s the runner must be
    // more than halfway there.
    EXPECT_LT(Yaw(ai.Transform().Forward()), -45) << "turning toward the path, at -x";

    float tookSeconds = 0;
    // Gives up after 10 s, or about 500 ticks of 0.02 s, so a runner that never gets back fails
    // the assertion below instead of hanging the test.
    while (ai.currentState.Get() != &onPath && tookSeconds < 10) {
        Tick();
        tookSeconds += 0.02f;
    }
    ASSERT_EQ(ai.currentState.Get(), &onPath) << "back on the track";
    Tick();  // the new state's actions act from the next frame
    EXPECT_EQ(ai.CharacterController().inputDirection, Vector3::Zero());
    Simulate(4.0f);
    EXPECT_EQ(ai.currentState.Get(), &onPath);
    EXPECT_NEAR(Yaw(ai.Transform().Forward()), 0, 5) << "along the track again";
    EXPECT_LT(std::abs(ai.Transform().Position().x), 5.0f);
    const float t = follower.T();
    Simulate(1.0f);
    // On a path 200 long, 0.04 of T is 8 units, the least the runner must cover in this second.
    EXPECT_GT(follower.T(), t + 0.04f) << "and on along it";
}

TEST_F(RunnerAITest, RunnerActionsRefuseOtherControllers) {
    engine::SceneObject& object = Create("plain");
    // A plain AIController is not a RunnerAIController, so the action must throw instead of acting
    // on it.
    auto& plain = object.AddComponent<Quillfen::PluggableAI::AIController>();
    engine::CapturedLog log;
    EXPECT_THROW(goForward.Act(plain), std::invalid_argument);
}

// A non-empty environment variable wins. Otherwise the folder is found from this source file by
// going up four levels, through ai, game and tests to the root, so moving the file changes the
// count.
std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "content";
}

// Walks the tree depth first and appends to out, so one vector can gather the runners of several
// roots.
void CollectComputerRunners(engine::SceneObject& object, std::vector<RunnerAIController*>& out) {
    if (auto* runner = object.GetComponent<RunnerAIController>()) out.push_back(runner);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        CollectComputerRunners(object.ChildAt(i), out);
}

// The built-in race as the headless game plays it: every computer runner must reach the finish
// line by its AI alone, never off the track surface for long.
TEST(BuiltInRaceTest, EveryComputerRunnerFinishes) {
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::PhysicsWorld::Install(engine);
    engine::Scene& scene = *engine.Scenes().LoadScene("race");
    std::vector<RunnerAIController*> computers;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        CollectComputerRunners(scene.RootAt(i), computers);
    ASSERT_EQ(computers.size(), 10u);  // seven on the grid, three spawned along the track
    // Nothing feeds input in this test, so the player is started by hand; the computer runners get
    // no such call and must move by their AI.
    scene.FindObject("Player")->GetComponent<CharacterController>()->Run(1);
    // The finish line comes from the content rather than from a number here. Casting to a
    // reference throws std::bad_cast if the asset is of another type.
    const auto& finish =
        dynamic_cast<Quillfen::Variables::FloatVariable&>(*engine.Assets().Find("race/FinishT"));

    constexpr float kFrame = 1.0f / 50;
    // All three run parallel to computers. A finish time of -1 means not finished yet, which is
    // why the checks below compare with 0.
    std::vector<float> finishedAt(computers.size(), -1), offTrack(computers.size(), 0),
        longestOff(computers.size(), 0);
    // 90 × 50 = 4500 frames, the 90 s a race may take before runners still out count as not
    // finished.
    for (int frame = 1; frame <= 90 * 50; ++frame) {
        engine.Tick(kFrame);
        bool allIn = true;
        for (std::size_t i = 0; i < computers.size(); ++i) {
            // Skipping a finished runner keeps its first crossing time, leaves what it does beyond
            // the line out of the count and lets allIn stay true.
            if (finishedAt[i] >= 0) continue;
            const PathFollower& follower = computers[i]->PathFollower();
            // Falls back to 0 as soon as the runner is on the path, so longestOff holds the
            // longest single stretch, not the sum: 1 s and later 2 s off give 2.
            offTrack[i] = follower.FollowPath() ? 0 : offTrack[i] + kFrame;
            longestOff[i] = std::max(longestOff[i], offTrack[i]);
            // Reaching the finish counts only while the runner is on the path, so passing the line
            // beside the track is not enough.
            if (follower.FollowPath() && follower.T() >= finish.value)
                finishedAt[i] = static_cast<float>(frame) * kFrame;
            allIn = allIn && finishedAt[i] >= 0;
        }
        if (allIn) break;
    }
    int finished = 0;
    for (std::size_t i = 0; i < computers.size(); ++i) {
        const std::string who = computers[i]->Owner().Name();
        // EXPECT rather than ASSERT, so one failing runner does not keep the others from being
        // checked and printed.
        EXPECT_GE(finishedAt[i], 0) << who << " never finished";
        EXPECT_LT(longestOff[i], 3.0f) << who << " was off the track for " << longestOff[i] << " s";
        if (finishedAt[i] >= 0) ++finished;
        std::printf("%s: finished at %.2f s, longest off the track %.2f s\n", who.c_str(),
                    finishedAt[i], longestOff[i]);
    }
    ::testing::Test::RecordProperty("finished", finished);
}

}  // namespace
