// The built-in race is watched from behind the player: the main camera's brain takes the race's
// follow camera, which trails the player round the bends of the track and looks at it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/runner/character_controller.h"
#include "game/runner/inputs_controller.h"

namespace {

using engine::Vector3;

std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

TEST(RaceCamera, TheMainCameraFollowsBehindThePlayerAndLooksAtIt) {
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::PhysicsWorld::Install(engine);
    engine::Scene& scene = *engine.Scenes().LoadScene("race");
    engine::SceneObject& player = *scene.FindObject("Player");
    player.GetComponent<CharacterController>()->Run(1);

    engine::Camera* main = engine::Camera::MainOf(engine);
    ASSERT_NE(main, nullptr);
    auto* brain = main->GetComponent<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(MainCameraTransform(engine), &main->GetTransform()) << "the player steers by it";

    // Sampled along the run, through the start, the first bend and the straight after it.
    for (int second = 1; second <= 12; ++second) {
        for (int frame = 0; frame < 60; ++frame) engine.Tick(1.0f / 60);
        ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
        EXPECT_EQ(brain->ActiveVirtualCamera()->Owner().Name(), "Follow Camera");
        const engine::Transform& view = main->GetTransform();
        const Vector3 runner = player.GetTransform().Position();
        Vector3 heading = player.GetTransform().Forward();
        heading.y = 0;
        heading = heading.Normalized();
        const Vector3 fromRunner = view.Position() - runner;
        EXPECT_LT(Vector3::Dot(fromRunner, heading), -3) << "behind, at " << second << " s";
        EXPECT_GT(fromRunner.y, 2) << "above, at " << second << " s";
        EXPECT_GT(Vector3::Dot(view.Forward(), (runner - view.Position()).Normalized()), 0.99f)
            << "looking at the player, at " << second << " s";
    }
}

}  // namespace
