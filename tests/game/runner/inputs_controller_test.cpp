/*
 * Plays a timed script of finger and key events and checks what has reached the runner by given
 * game times. The events go through the built-in input map to PlayerInput and InputsController,
 * which passes running, direction and the special move on to the CharacterController. Scripts are
 * written before their time comes, and Until then ticks to a moment near an event, where the
 * fields of both controllers are read. Directions are measured from the camera's heading, 30
 * degrees unless a test turns it, and not from the track's.
 */
#include "game/runner/inputs_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/mathf.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/runner/moves_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The middle of the 1280 by 720 screen that the button test sets up, well clear of the button near
// its top right corner.
constexpr Vector2 kPress{640, 360};
constexpr float kDragLength = 150;  // of the built-in "Turn"

// The player's runner as the race has it, steered through the built-in input map by a scripted
// finger, with the camera turned 30 degrees off the track.
class InputsControllerTest : public testing_support::MovesTest {
protected:
    engine::ScriptedInput& finger =
        engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();
    engine::SceneObject& camera = MainCamera();
    CharacterController* runner = nullptr;
    InputsController* inputs = nullptr;
    int specials = 0;

    void SetUp() override {
        // The downward pitch of 20 must not show in the steering; the yaw of 30 must.
        camera.GetTransform().SetRotation(engine::Quaternion::Euler(20, 30, 0));
        runner = &Runner("player", {0, 1.05f, 0});
        runner->specialMoveStrength = Quillfen::References::FloatReference(400.0f);
        runner->OnSpecialMove.AddListener([this] { ++specials; });
        auto& input = runner->Owner().AddComponent<engine::PlayerInput>();
        // Casting to a reference throws if the asset is of another type, so SetUp fails on the
        // spot. The map is set before InputsController is added to the same object.
        input.actions =
            &dynamic_cast<engine::InputActionMap&>(engine.Assets().Load("input/Runner"));
        inputs = &runner->Owner().AddComponent<InputsController>();
    }

    // The heading's yaw in degrees, 0 along +z and 90 along +x.
    static float Yaw(Vector3 v) { return engine::Mathf::Rad2Deg * std::atan2(v.x, v.z); }
    // Until the game time reaches `seconds`, in frames of the fixed step.
    void Until(double seconds) {
        while (engine.GetClock().time + 1e-6 < seconds) Tick();
    }
};

TEST_F(InputsControllerTest, PressRunsDragSteersByTheCameraAndReleaseStopsAndJumps) {
    finger.PressAt(0.2, kPress)
        .MoveAt(0.6, kPress + Vector2{kDragLength / 2, 40})  // a quarter to the right... and up
        .ReleaseAt(3.0, kPress + Vector2{kDragLength / 2, 40});
    Until(0.3);
    EXPECT_TRUE(runner->running);
    EXPECT_TRUE(inputs->isRunning);
    EXPECT_EQ(inputs->startPointerPosition, kPress);
    EXPECT_EQ(runner->inputDirection, Vector3::Zero()) << "no drag yet: the track leads";

    Until(0.7);
    EXPECT_TRUE(inputs->isTurning);
    // A drag of 75 out of 150 gives 0.5, and half of a quarter turn is 45 degrees; added to the
    // camera's 30 that is 75.
    EXPECT_FLOAT_EQ(inputs->turnInputValue, 0.5f) << "half the drag length; up and down count not";
    EXPECT_NEAR(Yaw(runner->inputDirection), 30 + 45, 1e-3f)
        << "45 degrees right of the camera's horizontal forward";
    EXPECT_NEAR(runner->inputDirection.y, 0, 1e-6f);
    Until(2.9);
    EXPECT_NEAR(Yaw(runner->GetTransform().Forward()), 75, 3) << "and the runner turned there";
    // Checked before the finger is lifted, since the release fires the special move and the jump
    // has to be available by then.
    ASSERT_TRUE(runner->canDoSpecial);

    Until(3.1);
    EXPECT_FALSE(runner->running) << "lifting the finger stops the runner";
    EXPECT_FALSE(inputs->isTurning);
    EXPECT_EQ(runner->inputDirection, Vector3::Zero()) << "the track leads again";
    EXPECT_EQ(specials, 1) << "and fires the special move";
    EXPECT_GT(runner->GetComponent<engine::Rigidbody>()->Velocity().y, 2) << "on its way up";
}

TEST_F(InputsControllerTest, APressOnAButtonOnTheScreenClicksItAndLeavesTheRunnerAlone) {
    // A pause button as the HUD has it: 64 pixels square, 24 and 20 in from the top right.
    engine::UiSystem::Install(engine).SetScreenSize({1280, 720});
    // Objects created with this type get a RectTransform in place of the plain transform, which
    // the static_cast below relies on.
    const engine::TypeInfo* rectKind =
        engine::TypeRegistry::Instance().Find<engine::RectTransform>();
    engine::SceneObject& hud = scene.CreateObject("HUD", nullptr, rectKind);
    hud.AddComponent<engine::Canvas>().referenceResolution = {1280, 720};
    engine::SceneObject& pause = scene.CreateObject("Pause", &hud.GetTransform(), rectKind);
    auto& rect = static_cast<engine::RectTransform&>(pause.GetTransform());
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    rect.anchoredPosition = {-24, -20};
    rect.sizeDelta = {64, 64};
    pause.AddComponent<engine::Image>();
    int clicks = 0;
    pause.AddComponent<engine::Button>().onClick.AddListener([&] { ++clicks; });
    Tick();  // laid out

    // The button's centre, (1224, 668): the margin plus half of 64 in from the top right corner. A
    // roll of 10 pixels stays within that half.
    constexpr Vector2 kPause{1280 - 24 - 32, 720 - 20 - 32};
    finger.PressAt(0.2, kPause)
        .MoveAt(0.4, kPause + Vector2{-10, 0})  // a finger rolls a little, still on the button
        .ReleaseAt(1.0, kPause + Vector2{-10, 0})
        .PressAt(1.2, kPress);
    Until(0.9);
    EXPECT_FALSE(inputs->isRunning);
    EXPECT_FALSE(inputs->isTurning);
    EXPECT_FALSE(runner->running);
    Until(1.1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(specials, 0) << "the release on the button is no lift of the runner's finger";
    EXPECT_LT(runner->GetComponent<engine::Rigidbody>()->Velocity().Magnitude(), 0.1f);
    Until(1.3);
    EXPECT_TRUE(runner->running) << "a press beside the button is the runner's finger";
    EXPECT_EQ(inputs->startPointerPosition, kPress);
}

TEST_F(InputsControllerTest, TurningWithoutRunningStillSteers) {
    // The key counts as a whole drag: 90 degrees to the left of the camera's 30 gives -60, and no
    // press is needed.
    finger.KeyDownAt(0.2, engine::Key::LeftArrow);
    Until(0.3);
    EXPECT_FALSE(runner->running);
    EXPECT_NEAR(Yaw(runner->inputDirection), 30 - 90, 1e-3f) << "a full turn to the left";
}

TEST_F(InputsControllerTest, ACameraLookingStraightDownGivesNoSteering) {
    // Looking straight down leaves no horizontal part of the camera's forward to turn from, so the
    // turn is registered but the direction stays zero.
    camera.GetTransform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
    finger.KeyDownAt(0.2, engine::Key::RightArrow);
    Until(0.3);
    EXPECT_TRUE(inputs->isTurning);
    EXPECT_EQ(runner->inputDirection, Vector3::Zero());
}

TEST_F(InputsControllerTest, ARunnerRunsJumpsAndLandsThroughItsAnimatorStatesInOrder) {
    // A tap: lifted and put down again in one frame, so the runner jumps and runs on.
    finger.PressAt(0.2, kPress).ReleaseAt(2.0, kPress).PressAt(2.0, kPress);
    std::vector<std::string> states;
    while (engine.GetClock().time < 5) {
        Tick();
        const std::string state = AnimatorState(*runner);
        // Changes alone are noted, so a state held for many frames appears once, while a return to
        // Run is listed again.
        if (states.empty() || states.back() != state) states.push_back(state);
    }
    EXPECT_EQ(specials, 1);
    EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Run", "Jump", "Fall", "Run"}));
}

}  // namespace
