/*
 * Checks the helpers that place things by a track: a spawner that lays out a row of runners, an
 * object that sticks to its path while editing, a marker that leads a runner, and a switch between
 * two cameras. The spawner is called directly and judged by its children. The others do their work
 * on being enabled or during frames, so their tests set the links, activate the object, tick and
 * then compare transforms or enabled flags. The editing tests build an engine of their own,
 * because the sticking object works only in edit mode.
 */
#include "game/track/track_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/math/layer_mask.h"
#include "framework/character/ground_detector.h"
#include "game/track_fixture.h"

namespace {

using engine::Vector3;

class AISpawnerTest : public testing_support::TrackTest {
protected:
    // An ordinary scene object is enough as a prefab, since the tests look only at the number and
    // placing of the copies.
    engine::SceneObject& prefab = Create("Runner");
    AISpawner* spawner = nullptr;
    void SetUp() override {
        spawner = &Create("Spawner").AddComponent<AISpawner>();
        spawner->pathCreator = &StraightPath("Track");  // along +z, 100 long
        spawner->aiPrefab = &prefab;
    }
};

TEST_F(AISpawnerTest, SpreadsTheRunnersStepByStepShortOfTheEndAndToTheLeftOfThePath) {
    spawner->tLimit = {0.2f, 0.6f};
    spawner->count = 4;
    // Equal limits leave no room for chance, so the exact position can be compared.
    spawner->minMaxDistanceFromPath = {2, 2};
    spawner->Spawn();
    // The copies become children of the spawner. The step is (0.6 - 0.2) / 4 = 0.1, so the last
    // one stands at 0.5 and the upper limit itself is not used.
    engine::Transform& row = spawner->GetTransform();
    ASSERT_EQ(row.ChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // t = 0.2, 0.3, 0.4, 0.5, two units to the left of travel along +z.
        EXPECT_EQ(row.GetChild(i).Position(), (Vector3{-2, 0, 20.0f + 10.0f * i})) << i;
        EXPECT_EQ(row.GetChild(i).Rotation(), engine::Quaternion::Identity());
    }
}

TEST_F(AISpawnerTest, RunTwiceLeavesOnlyTheSecondSetWithinTheSidewaysRange) {
    spawner->minMaxDistanceFromPath = {-3, 1};
    spawner->Spawn();
    // Taken before the second run, so that it can show the old runner gone.
    engine::Ref<engine::SceneObject> first = &spawner->GetTransform().GetChild(0).Owner();
    spawner->count = 3;
    spawner->Spawn();
    EXPECT_FALSE(first) << "the first set is destroyed at once";
    ASSERT_EQ(spawner->GetTransform().ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Positive distances go to the left, which is -x here, so the range -3 to 1 turns into x
        // from 3 down to -1.
        const float x = spawner->GetTransform().GetChild(i).Position().x;
        EXPECT_GE(x, -1);
        EXPECT_LE(x, 3);
    }
    // Nothing new is made, but the previous set is still cleared.
    spawner->count = 0;
    spawner->Spawn();
    EXPECT_EQ(spawner->GetTransform().ChildCount(), 0);
}

class EditingTest : public ::testing::Test {
protected:
    static engine::EngineSettings Editing() {
        engine::EngineSettings settings;
        settings.editMode = true;
        return settings;
    }
    // Declared before the engine, so it is listening while the engine is built and is destroyed
    // after it.
    engine::CapturedLog log;
    engine::Engine engine{Editing()};
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
};

TEST_F(EditingTest, ASplineObjectSnapsOntoItsPathWhenMovedAndTurnsWithIt) {
    engine::SceneObject& track = scene.CreateObject("Track");
    track.AddComponent<engine::PathCreator>().SetBezierPath(
        engine::BezierPath::ThroughAnchors(std::vector<Vector3>{{0, 0, 0}, {0, 0, 50}}));
    // Made a child of the track, because the component looks for its path among its parents.
    engine::SceneObject& lamp = scene.CreateObject("Lamp", &track.GetTransform());
    lamp.GetTransform().SetPosition({4, 3, 20});
    auto& glued = lamp.AddComponent<SplineObject>();
    engine.Tick(0.02f);
    // The nearest point of the path to (4, 3, 20) keeps z and drops the offsets in x and y.
    EXPECT_EQ(lamp.GetTransform().Position(), (Vector3{0, 0, 20}));
    // The snapped position is remembered, not the one the object was moved to, so a later move is
    // told apart from the snap itself.
    EXPECT_EQ(glued.previousPosition, (Vector3{0, 0, 20}));
    // Along +z, then a quarter turn about its own forward axis: its up now points to +x.
    EXPECT_EQ(lamp.GetTransform().Forward(), (Vector3{0, 0, 1}));
    EXPECT_EQ(lamp.GetTransform().Up(), (Vector3{1, 0, 0}));
    lamp.GetTransform().SetPosition({-2, 0, 31});
    engine.Tick(0.02f);
    EXPECT_EQ(lamp.GetTransform().Position(), (Vector3{0, 0, 31}));
}

TEST_F(EditingTest, ASplineObjectOutsideAnyPathSaysSoEachTimeItIsEnabled) {
    engine::SceneObject& lamp = scene.CreateObject("Lamp");
    auto& glued = lamp.AddComponent<SplineObject>();
    glued.SetEnabled(false);
    glued.SetEnabled(true);
    engine.Tick(0.02f);
    // One error from being added and one from being enabled again; the frame adds none.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "SplineObject has to be a child of a PathCreator."));
}

TEST(SplineObject, SwitchesItselfOffInTheGame) {
    engine::Engine engine;
    engine::SceneObject& lamp = engine.Scenes().CreateScene("Level").CreateObject("Lamp");
    // Default settings leave edit mode off, and the component is already disabled when
    // AddComponent returns.
    EXPECT_FALSE(lamp.AddComponent<SplineObject>().Enabled());
}

class PathProjectionTest : public testing_support::TrackTest {
protected:
    PathFollower* runner = nullptr;
    engine::SceneObject* marker = nullptr;
    // A runner on a straight track along +z, facing +x, with a marker below it.
    void Place(Vector3 position) {
        // The mesh is asked for because the ground detector needs a collider to find under the
        // runner.
        AddPath("Track", {{0, 0, 0}, {0, 0, 30}}, false, 10, true);
        runner = &AddFollower("Runner", position);
        // Facing across the track keeps the two ways of leading apart: along the path moves the
        // marker in z, straight ahead moves it in x.
        runner->GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
        auto& ground = runner->Owner().AddComponent<Quillfen::Character::GroundDetector>();
        ground.groundLayer = engine::LayerMask(~0);
        ground.onGroundDistance = 1;
        marker = &Create("Marker");
        // Inactive until it hangs under the runner, so that the projection has its parent in place
        // when it is enabled.
        marker->SetActive(false);
        marker->GetTransform().SetParent(&runner->GetTransform());
        marker->AddComponent<PathProjection>();
        marker->SetActive(true);
        Steps(3);
    }
};

TEST_F(PathProjectionTest, OnTheTrackItLeadsAlongThePath) {
    Place({0, 0.5f, 10});
    ASSERT_TRUE(runner->FollowPath());
    // Five units further along the path: 10 + 5 = 15. Leading by the runner's facing would have
    // changed x instead.
    EXPECT_NEAR(marker->GetTransform().Position().z, 15, 0.05f);
    EXPECT_NEAR(marker->GetTransform().Position().x, 0, 0.05f);
}

// At a height of 8 the ground is far beyond the detector's reach of 1. The marker is compared with
// the runner's present position, so it does not matter how far the runner fell during the steps.
TEST_F(PathProjectionTest, AirborneItLeadsStraightAheadOfTheRunner) {
    Place({0, 8, 10});
    ASSERT_FALSE(runner->Owner().GetComponent<Quillfen::Character::GroundDetector>()->IsOnGround());
    EXPECT_EQ(marker->GetTransform().Position(),
              runner->GetTransform().Position() + (Vector3{5, 0, 0}));
}

class CameraSwitcherTest : public testing_support::TrackTest {};

TEST_F(CameraSwitcherTest, TheFrameThePlayerLeavesTheTrackSwitchesToTheFreeCamera) {
    StraightPath("Track");  // 10 wide: on the track within 5 of its middle
    PathFollower& player = AddFollower("Player", {0, 0.5f, 10});
    auto& pathView = Create("Path Camera").AddComponent<engine::VirtualCamera>();
    auto& freeView = Create("Free Camera").AddComponent<engine::VirtualCamera>();
    engine::SceneObject& rig = Create("Rig");
    rig.SetActive(false);
    auto& switcher = rig.AddComponent<CameraSwitcher>();
    switcher.pathCamera = &pathView;
    switcher.freeCamera = &freeView;
    switcher.playerPathFollower = &player;
    rig.SetActive(true);
    // Activation alone hands the player to the cameras, before any frame has run. Only the free
    // camera is also told to look at the player.
    EXPECT_EQ(pathView.follow.Get(), &player.GetTransform());
    EXPECT_EQ(freeView.follow.Get(), &player.GetTransform());
    EXPECT_EQ(freeView.lookAt.Get(), &player.GetTransform());
    EXPECT_EQ(pathView.lookAt.Get(), nullptr);

    Tick();
    ASSERT_TRUE(player.FollowPath());
    EXPECT_TRUE(pathView.Enabled());
    EXPECT_FALSE(freeView.Enabled());
    // 8 from the middle is past the half width of 5; a single frame has to both notice this and
    // swap the cameras.
    player.GetTransform().SetPosition({8, 0.5f, 10});  // off the surface
    Tick();
    ASSERT_FALSE(player.FollowPath());
    EXPECT_FALSE(pathView.Enabled());
    EXPECT_TRUE(freeView.Enabled());
}

}  // namespace
