#pragma once

#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace testing_support {

// An engine with a root canvas on a screen of the canvas's reference size (one unit a pixel),
// rectangles made under it, and a scripted pointer.
class UiTest : public EngineTest {
protected:
    engine::UiSystem& ui = engine::UiSystem::Install(engine);
    engine::ScriptedInput& pointer =
        engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();
    engine::Canvas& canvas = MakeCanvas({800, 600});

    engine::Canvas& MakeCanvas(engine::Vector2 screen) {
        ui.SetScreenSize(screen);
        auto& added = RectObject("Canvas", nullptr).Owner().AddComponent<engine::Canvas>();
        added.referenceResolution = screen;
        ui.LayoutAll();
        return added;
    }

    // A rectangle under `parent` (the canvas when null, a root when the canvas is not made yet).
    engine::RectTransform& RectObject(const char* name, engine::RectTransform* parent,
                                      engine::Vector2 size = {100, 100},
                                      engine::Vector2 anchoredPosition = {}) {
        static const engine::TypeInfo* kind =
            engine::TypeRegistry::Instance().Find<engine::RectTransform>();
        engine::SceneObject& object = scene.CreateObject(name, parent, kind);
        auto& rect = static_cast<engine::RectTransform&>(object.GetTransform());
        rect.sizeDelta = size;
        rect.anchoredPosition = anchoredPosition;
        rect.Place();
        return rect;
    }
    engine::RectTransform& Child(const char* name, engine::Vector2 size = {100, 100},
                                 engine::Vector2 anchoredPosition = {}) {
        return RectObject(name, canvas.GetRectTransform(), size, anchoredPosition);
    }

    // A tap (press and release) at a screen point in the next frame.
    void Tap(engine::Vector2 at) {
        pointer.Queue(engine::InputEvent::PointerDown(at));
        pointer.Queue(engine::InputEvent::PointerUp(at));
        Tick();
    }
};

}  // namespace testing_support
