/*
 * Sends balls and runners into trigger volumes and checks what lava, boosters and bumper posts do
 * to them. The trigger layer meets the character layer alone, so being on that layer is what sets
 * a volume off; the component then kills, launches or knocks back the body, and listeners count
 * the events. What a body lacks decides the outcome too: without a Killable, a controller or a
 * Rigidbody it is left alone. Further tests need no such entry and read the set of enabled lava,
 * the lava's height and the booster's cached preview directly.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/instantiate.h"
#include "game/runner/booster.h"
#include "game/runner/bumper.h"
#include "game/runner/killable.h"
#include "game/runner/lava.h"
#include "game/runner/moves_fixture.h"
#include "support/param_names.h"

namespace {

using engine::Vector3;
using Quillfen::References::FloatReference;

class HazardsTest : public testing_support::MovesTest {
protected:
    // A ball on the character layer (so triggers see it) that can die but is no runner.
    engine::Rigidbody& Prop(const char* name, Vector3 position) {
        engine::Rigidbody& ball = Ball(name, position, 0.5f, 1, kCharacter);
        ball.Owner().AddComponent<Killable>();
        return ball;
    }

    // The track-side bumper as the levels place it, from its template: a trigger volume whose
    // enters are bound to the post's own Bumper.Bump. Counts its bumps.
    Bumper& BumperPost(Vector3 position) {
        // An instantiated post does not pass through TriggerBox, so the trigger layer is cut down
        // to the character layer here as well.
        for (int layer = 0; layer < 32; ++layer)
            world.SetLayerCollision(kTrigger, layer, layer == kCharacter);
        const engine::SceneObject& original = engine.Assets().LoadTemplate("track/Bumper");
        engine::SceneObject& post =
            engine::Instantiate(original, position, engine::Quaternion::Identity());
        auto& bumper = *post.GetComponent<Bumper>();
        bumper.OnCollision.AddListener([this] { ++bumps; });
        return bumper;
    }
    int bumps = 0;
};

TEST_F(HazardsTest, LavaKillsWhatEntersItOnce) {
    engine::SceneObject& pit = TriggerBox("lava", {0, 0.5f, 0}, {4, 1, 4});
    // With both ends equal the height is 0.5 whatever t the lava takes. That is the box's own
    // centre, so the pit spans y 0 to 1 under the falling ball.
    pit.AddComponent<Lava>().minMaxHeightValues = {0.5f, 0.5f};
    engine::Rigidbody& ball = Prop("ball", {0, 5, 0});
    auto& killable = *ball.GetComponent<Killable>();
    int deaths = 0;
    killable.OnKilled.AddListener([&] { ++deaths; });
    Simulate(1.0f);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(killable.alive);
    ball.MovePosition({0, 5, 0});  // out, and in again
    Simulate(1.0f);
    EXPECT_EQ(deaths, 1) << "death is final";
}

TEST_F(HazardsTest, LavaLeavesWhatCannotDieAlone) {
    engine::SceneObject& pit = TriggerBox("lava", {0, 0.5f, 0}, {4, 1, 4});
    pit.AddComponent<Lava>().minMaxHeightValues = {0.5f, 0.5f};
    // On the character layer the ball does set off the trigger, but it is given no Killable, which
    // the lava has to cope with.
    Ball("rock", {0, 5, 0}, 0.5f, 1, kCharacter);
    EXPECT_NO_FATAL_FAILURE(Simulate(1.0f));
}

TEST_F(HazardsTest, TheEnginesLavaSetHoldsTheLavaThatIsEnabled) {
    // Copies the members at the moment of the call. The engine may hold no set, and that reads as
    // an empty one.
    auto members = [&] {
        const auto* set = engine.Services().Get<Lava::Set>();
        return set ? set->members : std::vector<Lava*>{};
    };
    engine::SceneObject& pit = TriggerBox("lava", {0, 0.5f, 0}, {4, 1, 4});
    Lava& lava = pit.AddComponent<Lava>();
    engine::SceneObject& off = TriggerBox("cold", {9, 0.5f, 0}, {4, 1, 4});
    off.SetActive(false);
    off.AddComponent<Lava>();
    EXPECT_EQ(members(), std::vector<Lava*>{&lava}) << "lava on an inactive object is not there";
    pit.SetActive(false);
    EXPECT_TRUE(members().empty());
    pit.SetActive(true);
    // The object's active flag and the component's own switch each have to take the lava out and
    // put it back; comparing whole vectors would also show a double entry.
    lava.SetEnabled(false);
    EXPECT_TRUE(members().empty());
    lava.SetEnabled(true);
    EXPECT_EQ(members(), std::vector<Lava*>{&lava});
    // pit and lava dangle from here on, so what follows reads nothing but the set.
    engine::DestroyImmediate(pit);
    EXPECT_TRUE(members().empty()) << "destroyed lava leaves the set";
}

// One case: standing between low and high by the share t, the pit must be at height y, which is
// low + (high - low) * t.
struct LavaHeight {
    float low, high, t, y;
};

class LavaHeightTest : public testing_support::MovesTest,
                       public ::testing::WithParamInterface<LavaHeight> {};

TEST_P(LavaHeightTest, StandsBetweenItsLevelsByT) {
    const LavaHeight& c = GetParam();
    engine::SceneObject& pit = Create("lava");
    // Kept inactive while the component is added and its fields are set, so that switching it on
    // is what applies them. The 0.3 is there to be overwritten: activation leaves t at 1 and the
    // pit at the high level at once, with no frame in between.
    pit.SetActive(false);
    pit.GetTransform().SetPosition({3, 7, -2});
    auto& lava = pit.AddComponent<Lava>();
    lava.minMaxHeightValues = {c.low, c.high};
    lava.t = 0.3f;
    pit.SetActive(true);
    EXPECT_FLOAT_EQ(lava.t, 1) << "t is 1 from creation";
    EXPECT_EQ(pit.GetTransform().Position(), (Vector3{3, c.high, -2}));
    lava.t = c.t;
    lava.SetHeight();
    EXPECT_EQ(pit.GetTransform().Position(), (Vector3{3, c.y, -2})) << "x and z are kept";
}

// The first case gives -2 + 10 * 0.25 = 0.5. The fourth has its low end above its high one: 4 - 8
// * 0.5 = 0.
INSTANTIATE_TEST_SUITE_P(Levels, LavaHeightTest,
                         ::testing::Values(LavaHeight{-2, 8, 0.25f, 0.5f}, LavaHeight{0, 1, 0, 0},
                                           LavaHeight{0, 1, 1, 1}, LavaHeight{4, -4, 0.5f, 0},
                                           LavaHeight{2, 2, 0.7f, 2}),
                         [](const auto& info) {
                             const LavaHeight& c = info.param;
                             return testing_support::NameFromText(std::to_string(c.low) + " to " +
                                                                  std::to_string(c.high) + " at " +
                                                                  std::to_string(c.t));
                         });

TEST_F(HazardsTest, ABoosterLaunchesARunnerAlongItsForwardAxisOncePerEntry) {
    engine::SceneObject& pad = TriggerBox("booster", {0, 0.5f, 10}, {4, 1, 2});
    // Pitching by -30 raises the forward axis 30 degrees: a strength of 12 becomes about 6 up and
    // 10.4 along +z.
    pad.GetTransform().SetRotation(engine::Quaternion::Euler(-30, 0, 0));
    auto& booster = pad.AddComponent<Booster>();
    booster.boostStrength = FloatReference(12.0f);
    CharacterController& runner = Runner("runner", {0, 1.05f, 0});
    int boosts = 0;
    runner.OnBoost.AddListener([&] { ++boosts; });
    Simulate(0.2f);
    runner.Run(1);
    while (boosts == 0 && engine.GetClock().time < 3) Tick();
    // The wait gives up at 3 s of game time, so a boost that never comes fails here and the loop
    // still ends.
    ASSERT_EQ(boosts, 1);
    EXPECT_TRUE(runner.locked);
    const Vector3 launch = pad.GetTransform().Forward() * 12;
    EXPECT_NEAR(Vector3::Distance(Body(runner).Velocity(), launch), 0, 0.5f)
        << "one step of flight after the launch";
    Simulate(2.0f);
    EXPECT_EQ(boosts, 1);
}

TEST_F(HazardsTest, ABoosterLeavesALoosePropAlone) {
    engine::SceneObject& pad = TriggerBox("booster", {0, 0.5f, 0}, {4, 1, 4});
    pad.AddComponent<Booster>().boostStrength = FloatReference(50.0f);
    engine::Rigidbody& prop = Prop("prop", {0, 3, 0});
    Simulate(1.0f);
    EXPECT_LT(prop.Velocity().Magnitude(), 0.5f) << "it fell and lies still";
    EXPECT_LT(prop.GetTransform().Position().y, 1.0f);
}

TEST_F(HazardsTest, ARunnerRunningIntoABumperPostIsKnockedBackAndStunned) {
    BumperPost({0, 1, 8});
    CharacterController& runner = Runner("runner", {0, 1.05f, 0});
    Simulate(0.2f);
    runner.Run(1);
    while (bumps == 0 && engine.GetClock().time < 4) Tick();
    ASSERT_EQ(bumps, 1) << "the post's trigger is bound to its Bump";
    EXPECT_TRUE(runner.stunned);
    // Read before the next step, because Bump has stunned the runner but its push has not reached
    // the velocity yet.
    const float approach = Body(runner).Velocity().z;
    Steps(1);  // the knock-back is one step of force
    const Vector3 knocked = Body(runner).Velocity();
    EXPECT_LT(knocked.z, -1) << "thrown back towards where it came from";
    EXPECT_GT(approach, 5);
    EXPECT_GT(knocked.y, 2) << "and up";
    Simulate(0.3f);
    EXPECT_LT(runner.GetTransform().Position().z, 8 - 1.5f) << "away from the post";
    EXPECT_EQ(bumps, 1);
}

TEST_F(HazardsTest, ABumperPostLeavesWhatIsNoRunnerAlone) {
    Bumper& post = BumperPost({0, 1, 0});
    // A loose crate on the default layer: the trigger does not see it, the post stops it.
    engine::Rigidbody& crate = Ball("crate", {0, 0.5f, -4});
    crate.SetVelocity({0, 0, 6});
    Simulate(1.0f);
    EXPECT_EQ(bumps, 0);
    EXPECT_LT(crate.GetTransform().Position().z, -0.9f) << "the post itself is solid";

    // A prop with no body, moved by hand: nothing to push, said once.
    engine::CapturedLog log;
    engine::SceneObject& prop = Create("prop");
    prop.SetLayer(kCharacter);
    // Without a Rigidbody the bump raises no OnCollision, and the second call must not repeat the
    // warning.
    post.Bump(&prop);
    post.Bump(&prop);
    EXPECT_EQ(bumps, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "prop has no Rigidbody"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(HazardsTest, TheBoostersPreviewSimulatesOnceForAPoseAndDrawsItInBlue) {
    engine::SceneObject& pad = TriggerBox("booster", {0, 0.5f, 0}, {4, 1, 4});
    pad.GetTransform().SetRotation(engine::Quaternion::Euler(-45, 0, 0));
    auto& booster = pad.AddComponent<Booster>();
    booster.boostStrength = FloatReference(10.0f);
    booster.stepCount = 60;
    // Counted before the bystander is made, so one more afterwards is the bystander and no
    // leftover of the preview's own ball.
    const std::size_t objects = scene.RootCount();
    engine::Rigidbody& bystander = Ball("bystander", {30, 5, 0});

    booster.OnDrawGizmosSelected();
    ASSERT_EQ(booster.simulation.size(), 60u);
    EXPECT_EQ(booster.simulation[0], (Vector3{0, 1.5f, 0})) << "one unit above the booster";
    const Vector3 firstMove = booster.simulation[1] - booster.simulation[0];
    EXPECT_NEAR(Vector3::Angle(firstMove, pad.GetTransform().Forward()), 0, 2)
        << "thrown along its forward axis";
    EXPECT_GT(booster.simulation[59].z, 5) << "and far";
    EXPECT_EQ(scene.RootCount(), objects + 1) << "the ball is gone again";
    EXPECT_TRUE(engine::Physics::AutoSimulation());
    const auto& lines = engine::DebugDrawing::Of(engine).Lines();
    // Sixty points make 59 segments.
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(lines[0].color, engine::Color::Blue());

    // Nothing changed: the cache is drawn, the world not stepped again.
    const Vector3 resting = bystander.GetTransform().Position();
    booster.OnDrawGizmosSelected();
    EXPECT_EQ(bystander.GetTransform().Position(), resting);
    // The strength is part of what the cache depends on, as well as the pose.
    booster.boostStrength = FloatReference(5.0f);
    booster.OnDrawGizmosSelected();
    EXPECT_LT(booster.simulation[59].z, 5) << "a weaker throw, simulated afresh";
}

}  // namespace
