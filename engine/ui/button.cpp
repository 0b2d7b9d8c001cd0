/*
 * Turns pointer flags and interactable into one visible state, and passes clicks on to onClick.
 * The pointer handlers only record hovered_ and pressed_; OnUpdate derives the state from them and
 * calls Show when it differs from the one last shown. OnDisable forgets the flags and that
 * anything was shown, so the next update shows the state afresh.
 */
#include "engine/ui/button.h"

#include "engine/animation/animator.h"
#include "engine/content/registration.h"

namespace engine {

// Disabled wins over pressed, and pressed over highlighted. Leaving the button does not clear
// pressed_, so a press dragged off it stays Pressed until OnPointerUp.
Button::State Button::CurrentState() const {
    if (!interactable) return State::Disabled;
    if (pressed_) return State::Pressed;
    return hovered_ ? State::Highlighted : State::Normal;
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnDisable() {
    hovered_ = pressed_ = false;
    shown_ = false;
}

void Button::OnUpdate() {
    const State state = CurrentState();
    if (!shown_ || state != shownState_) Show(state);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::Show(State state) {
    // Recorded even when no graphic or animator is found, so a target or colour changed later
    // takes effect only when Show next runs.
    shown_ = true;
    shownState_ = state;
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint:
            if (Graphic* graphic = targetGraphic.Get()) {
                // Indexed by State, so the order must follow the enum: Pressed is 2 and picks
                // pressedColor. The triggers below work the same way.
                const Color colors[] = {normalColor, highlightedColor, pressedColor, disabledColor};
                graphic->SetTint(colors[static_cast<int>(state)]);
            }
            break;
        case Transition::Animation:
            if (auto* animator = GetComponent<Animator>()) {
                const std::string* triggers[] = {&normalTrigger, &highlightedTrigger,
                                                 &pressedTrigger, &disabledTrigger};
                animator->SetTrigger(std::string_view(*triggers[static_cast<int>(state)]));
            }
            break;
    }
}

ENGINE_REGISTER_ENUM(Button::Transition, "Button.Transition",
                     {{"None", Button::Transition::None},
                      {"ColorTint", Button::Transition::ColorTint},
                      {"Animation", Button::Transition::Animation}});

ENGINE_REGISTER_TYPE(Button, "Button") {
    type.Field("interactable", &Button::interactable)
        .Field("transition", &Button::transition)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("highlightedColor", &Button::highlightedColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("normalTrigger", &Button::normalTrigger)
        .Field("highlightedTrigger", &Button::highlightedTrigger)
        .Field("pressedTrigger", &Button::pressedTrigger)
        .Field("disabledTrigger", &Button::disabledTrigger)
        .Field("onClick", &Button::onClick)
        .Method("SetInteractable", &Button::SetInteractable);
}

}  // namespace engine
