/*
 * Places virtual cameras around a moving target and checks, with positions worked out by hand,
 * where they and the brain's view end up. A test builds its cameras on the shared target, changes
 * the target or the cameras, ticks the engine and reads the transforms. The first tests look at
 * one camera's own placement, easing and order in the frame. The later ones add a brain, whose
 * transform shows the picked camera or the blend between two, so a change of priority or enabled
 * state is read there after the next tick.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/render/camera.h"
#include "support/engine_fixture.h"

namespace {

using engine::CameraBrain;
using engine::Quaternion;
using engine::Vector3;
using engine::VirtualCamera;

// Moves its object in its after-update: the cameras must see where it went in the same frame.
class LateMover : public engine::Component {
public:
    // Moved once a frame whatever the frame's length, so a test can count ticks to know where the
    // target is.
    Vector3 step{1, 0, 0};
    void OnAfterUpdate() override { GetTransform().Translate(step); }
};

class VirtualCameraTest : public testing_support::EngineTest {
protected:
    engine::SceneObject& target = Create("Target");

    VirtualCamera& Camera(const char* name, int priority, Vector3 offset = {0, 3, -6}) {
        auto& camera = Create(name).AddComponent<VirtualCamera>();
        camera.follow = target.GetTransform();
        camera.lookAt = target.GetTransform();
        camera.offset = offset;
        // Without damping a single tick puts the camera at its exact offset; a test of easing sets
        // its own value afterwards.
        camera.damping = 0;
        camera.priority = priority;
        return camera;
    }
    CameraBrain& Brain(float blendTime) {
        engine::SceneObject& main = Create("Main Camera");
        main.AddComponent<engine::Camera>();
        auto& brain = main.AddComponent<CameraBrain>();
        brain.blendTime = blendTime;
        return brain;
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }
};

TEST_F(VirtualCameraTest, StandsAtItsOffsetFromTheTargetAndLooksAtIt) {
    // A yaw of 90 turns forward from +z to +x, so the offset {0, 3, -6} becomes {-6, 3, 0} and
    // lands on {4, 3, 5}. In world space it is added unturned: {10, 3, -1}.
    target.GetTransform().SetPositionAndRotation({10, 0, 5}, Quaternion::Euler(0, 90, 0));
    const struct {
        VirtualCamera::OffsetSpace space;
        Vector3 expected;
    } cases[] = {
        // Facing Right, "behind and above" is to the left of it.
        {VirtualCamera::OffsetSpace::TargetHeading, {4, 3, 5}},
        {VirtualCamera::OffsetSpace::World, {10, 3, -1}},
    };
    for (const auto& c : cases) {
        VirtualCamera& camera = Camera("Follow", 10);
        camera.offsetSpace = c.space;
        Tick();
        const engine::Transform& view = camera.GetTransform();
        EXPECT_EQ(view.Position(), c.expected);
        EXPECT_EQ(view.Forward(), (target.GetTransform().Position() - c.expected).Normalized());
        // Removed at once, so that the next case starts with no camera but its own.
        engine::DestroyImmediate(camera.Owner());
    }
    // A target tipped forwards still gives a level heading.
    target.GetTransform().SetRotation(Quaternion::Euler(60, 90, 0));
    VirtualCamera& tipped = Camera("Tipped", 10);
    Tick();
    // The same place as for the upright target: the yaw of 90 turns the offset, the pitch of 60
    // does not, and the height stays 3.
    EXPECT_EQ(tipped.GetTransform().Position(), (Vector3{4, 3, 5}));
}

TEST_F(VirtualCameraTest, DampingEasesTowardsTheTargetAlikeAtAnyFrameRate) {
    VirtualCamera& coarse = Camera("Coarse", 10, {0, 0, 0});
    VirtualCamera& fine = Camera("Fine", 10, {0, 0, 0});
    // With a zero offset the camera stands on its target, which leaves no direction to look in.
    coarse.lookAt = fine.lookAt = nullptr;
    coarse.damping = fine.damping = 0.5f;
    // This tick must come before the target moves: a first update places the camera without
    // easing, and would put it straight at x = 10.
    Tick();
    EXPECT_EQ(coarse.GetTransform().Position(), Vector3::Zero()) << "the first update places it";
    target.GetTransform().SetPosition({10, 0, 0});
    // Both cameras are stepped by hand through the same half second, one in a single step and the
    // other in 25 steps of 0.02.
    coarse.UpdateCamera(0.5f);
    for (int i = 0; i < 25; ++i) fine.UpdateCamera(0.02f);
    // The gap left shrinks by exp(-time / damping). One step leaves exp(-0.5 / 0.5); 25 steps each
    // leave exp(-0.04), which multiply to the same exp(-1).
    const float expected = 10 * (1 - std::exp(-1.0f));  // one time constant: about 6.3
    EXPECT_NEAR(coarse.GetTransform().Position().x, expected, 1e-3f);
    EXPECT_NEAR(fine.GetTransform().Position().x, expected, 1e-3f);
    fine.UpdateCamera(0);
    EXPECT_NEAR(fine.GetTransform().Position().x, expected, 1e-3f) << "no time, no motion";
    fine.Cut();
    fine.UpdateCamera(0.02f);
    EXPECT_EQ(fine.GetTransform().Position(), (Vector3{10, 0, 0})) << "a cut goes all the way";
}

TEST_F(VirtualCameraTest, RunsAfterTheComponentsAfterUpdates) {
    target.AddComponent<LateMover>();
    VirtualCamera& camera = Camera("Follow", 10, {0, 0, -5});
    Tick();
    // A camera updated before the mover would still be at x = 0.
    EXPECT_EQ(camera.GetTransform().Position(), (Vector3{1, 0, -5}));
}

TEST_F(VirtualCameraTest, TheBrainTakesTheEnabledCameraOfHighestPriority) {
    CameraBrain& brain = Brain(0);
    // Each camera has its own distance, so the view's z tells which one it came from.
    VirtualCamera& low = Camera("Low", 5, {0, 0, -5});
    VirtualCamera& high = Camera("High", 20, {0, 0, -9});
    VirtualCamera& tie = Camera("Tie", 5, {0, 0, -7});
    const engine::Transform& view = brain.GetTransform();
    Tick();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &high);
    EXPECT_EQ(view.Position(), (Vector3{0, 0, -9}));
    // Low and Tie are left, both at 5; Tie was added later and so was enabled later.
    high.SetEnabled(false);
    Tick();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &tie) << "of equal priorities, the last enabled";
    low.SetEnabled(false);
    low.SetEnabled(true);
    Tick();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low) << "enabled again, it is the last";
    EXPECT_EQ(view.Position(), (Vector3{0, 0, -5})) << "a blend time of 0 cuts";
    low.SetEnabled(false);
    tie.SetEnabled(false);
    Tick();
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(view.Position(), (Vector3{0, 0, -5})) << "with no camera it stays where it was";
}

TEST_F(VirtualCameraTest, TheBrainBlendsOverItsTimeFromTheCameraItLeaves) {
    CameraBrain& brain = Brain(1);
    VirtualCamera& path = Camera("Path", 10, {0, 0, -4});
    VirtualCamera& free = Camera("Free", 10, {0, 4, -4});
    // Switched off before the first tick, so that the brain starts on Path although both have the
    // same priority.
    free.SetEnabled(false);
    const engine::Transform& view = brain.GetTransform();
    Tick(0.1f);
    EXPECT_FALSE(brain.IsBlending()) << "the first camera is cut to";
    EXPECT_EQ(view.Position(), (Vector3{0, 0, -4}));

    // The switch of a track's cameras: the free one enabled, the path one disabled; the target
    // runs on meanwhile, and the camera left still follows it for the blend.
    path.SetEnabled(false);
    free.SetEnabled(true);
    target.AddComponent<LateMover>().step = {0, 0, 1};
    // Two ticks of 0.25 make half of the blend time of 1, and the target moves one unit in each.
    Tick(0.25f);
    Tick(0.25f);
    ASSERT_TRUE(brain.IsBlending());
    EXPECT_EQ(brain.ActiveVirtualCamera(), &free);
    // Halfway through, eased in and out: halfway between the two, both at z = 2 - 4.
    EXPECT_EQ(view.Position(), (Vector3{0, 2, -2}));
    // After four ticks the target is at z = 4, so Free stands at 4 - 4 = 0.
    Tick(0.25f);
    Tick(0.25f);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(view.Position(), (Vector3{0, 4, 0}));
    Tick(0.25f);
    // The target is now at z = 5, and a camera still following it would be at z = 1.
    EXPECT_EQ(path.GetTransform().Position(), (Vector3{0, 0, 0}))
        << "once the blend is over the camera left stays where it was";
}

TEST_F(VirtualCameraTest, AChangeInTheMiddleOfABlendBlendsOnFromTheViewAsItIs) {
    CameraBrain& brain = Brain(1);
    VirtualCamera& a = Camera("A", 10, {0, 0, -4});
    // Makes A the live camera first, so that B's arrival starts a blend and not a first cut.
    Tick(0.1f);
    VirtualCamera& b = Camera("B", 20, {0, 8, -4});
    Tick(0.25f);
    Tick(0.25f);  // halfway from A to B: y = 4
    ASSERT_EQ(brain.GetTransform().Position(), (Vector3{0, 4, -4}));
    b.SetEnabled(false);  // back to A, from y = 4
    Tick(0.25f);
    Tick(0.25f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);
    // The new blend takes its full second from y = 4 down to 0, so half a second gives 2. Starting
    // from B's own y = 8 would give 4 here.
    EXPECT_EQ(brain.GetTransform().Position(), (Vector3{0, 2, -4}));
    Tick(0.25f);
    Tick(0.25f);
    EXPECT_EQ(brain.GetTransform().Position(), (Vector3{0, 0, -4}));
}

}  // namespace
