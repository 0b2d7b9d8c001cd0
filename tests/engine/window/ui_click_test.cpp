#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window_fixture.h"
#include "engine/window/window_input.h"

namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

// A button in a real window, clicked by mouse events that the window takes as it takes the
// player's: through the window's devices, the input module and the pointer's dispatch.
class UiClickTest : public testing_support::WindowTest {};

TEST_F(UiClickTest, AMouseClickOnAButtonFiresItsEvent) {
    if (!window) GTEST_SKIP();
    auto& devices = engine::InputSystem::Install(engine).AddSource<engine::WindowInput>();
    window->SetInput(&devices);
    const engine::TypeInfo* rect = engine::TypeRegistry::Instance().Find<engine::RectTransform>();
    engine::SceneObject& root = scene.CreateObject("Canvas", nullptr, rect);
    root.AddComponent<engine::Canvas>().referenceResolution = {kWidth, kHeight};
    engine::SceneObject& object = scene.CreateObject("Button", &root.GetTransform(), rect);
    auto& place = static_cast<engine::RectTransform&>(object.GetTransform());
    place.anchorMin = place.anchorMax = {1, 1};  // the top-right corner
    place.pivot = {1, 1};
    place.sizeDelta = {40, 30};
    object.AddComponent<engine::Image>().color = engine::Color::Red();
    auto& button = object.AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    DrawFrame();
    // The button is drawn where the clicks go: red at the top-right, not at the top-left.
    const engine::Color corner = image.GetPixel(kWidth - 10, kHeight - 10);
    EXPECT_GT(corner.r, 0.7f);
    EXPECT_LT(corner.g, 0.3f);
    EXPECT_LT(image.GetPixel(10, kHeight - 10).r + image.GetPixel(10, kHeight - 10).g, 1.9f);

    const auto click = [&](int x, int y) {  // window coordinates, y down from the top
        SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, x, y), up = Mouse(SDL_MOUSEBUTTONUP, x, y);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        window->PollEvents();
        Tick();
    };
    click(kWidth - 20, 15);  // on it
    EXPECT_EQ(clicks, 1);
    click(20, 15);  // elsewhere
    EXPECT_EQ(clicks, 1);
    window->SetInput(nullptr);
}

}  // namespace
