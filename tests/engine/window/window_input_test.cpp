/*
 * Feeds hand-built SDL events to WindowInput and checks the engine input events that come out,
 * first in isolation and then through a real hidden window. The isolated tests call Handle with
 * the window's and the drawable's sizes and read the result with Collect. The drag test pushes
 * events onto SDL's queue instead: PollEvents hands them to the devices set on the window, and the
 * next Tick brings them to the runner's input actions. The last test follows a resize from SDL to
 * the engine's Screen.
 */
#include "engine/window/window_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/math/mathf.h"
#include "engine/render/screen.h"
#include "engine/window/window_fixture.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/moves_fixture.h"

namespace {

using engine::InputEvent;
using engine::Key;
using engine::Vector2;

// The defaults describe the left button of an ordinary mouse. Passing SDL_TOUCH_MOUSEID as which
// makes the event one that SDL derives from a touch.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}
SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 from the top-left, where mouse
// positions are in window pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// Events of a 200 × 100 window whose drawable has twice its pixels a side (a high-density
// screen): positions come in drawable pixels from the bottom-left corner.
TEST(WindowInput, TheMouseTouchesAndKeysBecomeOneFingerAndKeys) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<InputEvent> expected;
    };
    // Mouse y is flipped within the window's 100 rows and then doubled: row 0 gives (99 - 0) * 2 =
    // 198, row 49 gives 100 and row 99 gives 0. A finger at 0.5 has x 0.5 * 400 = 200, and its y
    // is row 50, so (99 - 50) * 2 = 98.
    const std::vector<Case> cases = {
        {"the left button is the finger, y flipped and scaled to the drawable",
         {Button(SDL_MOUSEBUTTONDOWN, 10, 0), Motion(20, 49), Button(SDL_MOUSEBUTTONUP, 20, 99)},
         {InputEvent::PointerDown({20, 198}), InputEvent::PointerMove({40, 100}),
          InputEvent::PointerUp({40, 0})}},
        {"other buttons, and mouse events made of touches, are nothing",
         {Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
          Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Motion(5, 5, SDL_TOUCH_MOUSEID)},
         {}},
        {"a second press while down is nothing",
         {Button(SDL_MOUSEBUTTONDOWN, 0, 99), Button(SDL_MOUSEBUTTONDOWN, 0, 99)},
         {InputEvent::PointerDown({0, 0})}},
        {"the first finger of a touch screen is the finger; a second is not",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
          Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f),
          Finger(SDL_FINGERUP, 8, 0.2f, 0.2f), Finger(SDL_FINGERUP, 7, 0.25f, 0.5f)},
         {InputEvent::PointerDown({200, 98}), InputEvent::PointerMove({100, 98}),
          InputEvent::PointerUp({100, 98})}},
        {"while a finger is down the mouse does nothing",
         {Finger(SDL_FINGERDOWN, 1, 0, 0.99f), Button(SDL_MOUSEBUTTONDOWN, 3, 3), Motion(4, 4)},
         {InputEvent::PointerDown({0, 0})}},
        {"keys go down once, whatever the key repeat, and keys the game reads not are nothing",
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1),
          KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F5), KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT),
          KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_0), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A)},
         {InputEvent::KeyDown(Key::LeftArrow), InputEvent::KeyUp(Key::LeftArrow),
          InputEvent::KeyDown(Key::Digit0), InputEvent::KeyDown(Key::A)}},
    };
    const int window[2] = {200, 100}, drawable[2] = {400, 200};
    for (const Case& c : cases) {
        // A fresh input for each case, because some cases end with a finger or a key still held,
        // which would swallow a later case's press.
        engine::WindowInput input;
        for (const SDL_Event& e : c.events) input.Handle(e, window, drawable);
        std::vector<InputEvent> got;
        input.Collect({}, got);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// ReleaseAll queues the releases behind what is already waiting, the finger's at its last known
// position and then the key's. Row 89 of 100 is 99 - 89 = 10 from the bottom.
TEST(WindowInput, LosingTheFocusLetsGoOfTheFingerAndTheKeysHeld) {
    const int size[2] = {100, 100};
    engine::WindowInput input;
    input.Handle(Button(SDL_MOUSEBUTTONDOWN, 10, 89), size, size);
    input.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), size, size);
    input.ReleaseAll();
    input.ReleaseAll();  // nothing more is held
    std::vector<InputEvent> got;
    input.Collect({}, got);
    EXPECT_EQ(got, (std::vector<InputEvent>{
                       InputEvent::PointerDown({10, 10}), InputEvent::KeyDown(Key::Space),
                       InputEvent::PointerUp({10, 10}), InputEvent::KeyUp(Key::Space)}));
    // A release that comes later, to this window, is no second one.
    input.Handle(Button(SDL_MOUSEBUTTONUP, 10, 89), size, size);
    got.clear();
    input.Collect({}, got);
    EXPECT_TRUE(got.empty());
}

// The player's runner of the race in a real window: SDL's own event queue carries a mouse drag
// to it, as a player's hand would, through the same input actions a scripted finger drives.
class MouseDragTest : public testing_support::MovesTest {
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    static constexpr float kDragLength = 150;  // of the built-in "Turn"
    std::unique_ptr<engine::Window> window;
    engine::SceneObject& camera = MainCamera();
    CharacterController* runner = nullptr;
    InputsController* inputs = nullptr;

    void SetUp() override {
        std::string error;
        window = testing_support::OpenTestWindow(kWidth, kHeight, error);
        if (!window) GTEST_SKIP() << testing_support::kNoGlContext << error;
        window->Attach(engine);
        auto& devices = engine::InputSystem::Install(engine).AddSource<engine::WindowInput>();
        window->SetInput(&devices);
        // Yaw 30 shows that steering is relative to the camera and not to the world; pitch 20
        // shows that the camera's tilt is left out of the direction.
        camera.GetTransform().SetRotation(engine::Quaternion::Euler(20, 30, 0));
        runner = &Runner("player", {0, 1.05f, 0});
        auto& input = runner->Owner().AddComponent<engine::PlayerInput>();
        input.actions =
            &dynamic_cast<engine::InputActionMap&>(engine.Assets().Load("input/Runner"));
        inputs = &runner->Owner().AddComponent<InputsController>();
    }
    // GoogleTest calls this even after SetUp has skipped, when there is no window. The window
    // member is destroyed before the base fixture's engine, so it lets go of the devices and the
    // engine here, while all of them still exist.
    void TearDown() override {
        if (!window) return;
        window->SetInput(nullptr);
        window->Detach(engine);
    }
    // The events pushed reach the game in the next frame, as the window's do.
    void Frame(std::initializer_list<SDL_Event> events) {
        // SDL copies the event into its queue, so the address of a loop variable is enough.
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window->PollEvents();
        Tick();
    }
    // Degrees from +z towards +x, with height ignored: {1, 0, 1} gives 45.
    static float Yaw(engine::Vector3 v) { return engine::Mathf::Rad2Deg * std::atan2(v.x, v.z); }
};

TEST_F(MouseDragTest, ADragWithTheLeftButtonRunsAndSteersTheRunnerAsAFingerWould) {
    const int x = kWidth / 2, y = kHeight / 2;
    Frame({Button(SDL_MOUSEBUTTONDOWN, x, y)});
    EXPECT_TRUE(runner->running);
    EXPECT_EQ(inputs->startPointerPosition,
              (Vector2{static_cast<float>(x), static_cast<float>(kHeight - 1 - y)}));
    // Half the drag length to the right, and up, which does not count.
    Frame({Motion(x + static_cast<int>(kDragLength / 2), y - 40)});
    EXPECT_TRUE(inputs->isTurning);
    // Only the horizontal part counts: 75 / 150 = 0.5. The whole length of the drag, 85 pixels
    // with the 40 upwards, would give about 0.57.
    EXPECT_FLOAT_EQ(inputs->turnInputValue, 0.5f);
    EXPECT_NEAR(Yaw(runner->inputDirection), 30 + 45, 1e-3f)
        << "45 degrees right of the camera's horizontal forward";
    // As long after the drag as the scripted finger's test looks.
    const double dragged = engine.GetClock().time;
    while (engine.GetClock().time + 1e-6 < dragged + 2.3) Frame({});
    EXPECT_NEAR(Yaw(runner->GetTransform().Forward()), 75, 3) << "and the runner turned there";
    Frame({Button(SDL_MOUSEBUTTONUP, x + static_cast<int>(kDragLength / 2), y - 40)});
    EXPECT_FALSE(runner->running) << "letting go stops it";
}

TEST(WindowResize, AResizedWindowGivesTheScreenItsNewSize) {
    std::string error;
    auto window = testing_support::OpenTestWindow(160, 120, error);
    if (!window) GTEST_SKIP() << testing_support::kNoGlContext << error;
    engine::Engine engine;
    window->Attach(engine);
    EXPECT_EQ(engine::Screen::Of(engine).width, 160);
    // The test holds no SDL handle of its own, so it finds the window just opened as the one whose
    // GL context is current.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 100);
    window->PollEvents();
    EXPECT_EQ(engine::Screen::Of(engine).width, 200);
    EXPECT_EQ(engine::Screen::Of(engine).height, 100);
    EXPECT_EQ(window->DrawableWidth(), 200);
    // The engine is declared after the window and so is destroyed first; the window has to leave
    // it before that.
    window->Detach(engine);
}

}  // namespace
