/*
 * Checks that the main camera is the one enabled longest among those marked main, that it is null
 * when there is none, and that each engine answers for itself.
 */
#include "engine/render/camera.h"

#include "support/engine_fixture.h"

namespace {

using engine::Camera;

class CameraTest : public testing_support::EngineTest {};

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledCameraMarkedMain) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& overlay = Create("overlay").AddComponent<Camera>();
    overlay.mainCamera = false;
    EXPECT_EQ(Camera::Main(), nullptr) << "an overlay camera is never the main one";

    auto& first = Create("first").AddComponent<Camera>();
    auto& second = Create("second").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    // Enabling again puts first behind second, so it becomes the main camera once more only when
    // second is destroyed.
    first.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &second) << "in the order they were enabled";

    engine::Engine other;
    EXPECT_EQ(Camera::MainOf(other), nullptr) << "each engine has its own";
    engine::DestroyImmediate(second.Owner());
    EXPECT_EQ(Camera::MainOf(engine), &first);
}

}  // namespace
