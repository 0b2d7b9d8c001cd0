#pragma once

#include <string>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {

// A button: a click on it (a press and a release over it) invokes `onClick` while it is
// interactable. It shows its state (normal, highlighted under the pointer, pressed, disabled)
// by tinting its target graphic or by setting a trigger of the animator on its object.
class Button : public Component,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, Animation = 2 };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;                       // authored
    Transition transition = Transition::ColorTint;  // authored
    Ref<Graphic> targetGraphic;          // authored; the graphic on the same object when empty
    Color normalColor = Color::White();  // authored
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};  // authored
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};      // authored
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // authored
    std::string normalTrigger = "Normal";            // authored
    std::string highlightedTrigger = "Highlighted";  // authored
    std::string pressedTrigger = "Pressed";          // authored
    std::string disabledTrigger = "Disabled";        // authored
    BindableEvent<> onClick;                         // authored

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    State CurrentState() const;

    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

    void OnPointerEnter(const PointerEventData&) override { hovered_ = true; }
    void OnPointerExit(const PointerEventData&) override { hovered_ = false; }
    void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
    void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
    void OnPointerClick(const PointerEventData&) override;

private:
    void Show(State state);

    bool hovered_ = false;
    bool pressed_ = false;
    bool shown_ = false;
    State shownState_ = State::Normal;
};

}  // namespace engine
