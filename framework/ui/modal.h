#pragma once

#include <optional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/texture2d.h"
#include "engine/services/feedback_player.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/text.h"

namespace Quillfen::UI {

// A confirmation dialog cloned from a template: a title, a question, and yes and no buttons
// bound to Close. Closing plays the template's closing animation, which calls Dispatch at its
// end; only then is the answer announced and the dialog destroyed.
class Modal : public engine::Component {
public:
    static constexpr const char* DEFAULT_TITLE = "Confirmation";
    static constexpr const char* DEFAULT_CONTENT = "Are you sure?";

    engine::Ref<engine::Text> titleTextMesh;    // authored
    engine::Ref<engine::Text> contentTextMesh;  // authored
    engine::BindableEvent<> Confirmed;
    engine::BindableEvent<> Canceled;

    // An empty text takes the default; a missing one (nullopt) leaves the label empty.
    void Init(std::optional<std::string> title, std::optional<std::string> content);
    void Close(bool decision);
    void Dispatch();

    void OnCreate() override;

private:
    engine::Ref<engine::Animator> _animator;
    int _closeTriggerParameterHash = 0;
    bool _decision = false;
};

// Makes a button ask first: a click opens a dialog under the root canvas, and the answer comes
// out as OnConfirmed or OnCanceled, once.
class ModalButton : public engine::Component {
public:
    engine::Ref<Modal> modalPrefab;                     // authored
    std::string modalTitle = Modal::DEFAULT_TITLE;      // authored
    std::string modalContent = Modal::DEFAULT_CONTENT;  // authored
    engine::BindableEvent<> OnConfirmed;                // authored
    engine::BindableEvent<> OnCanceled;                 // authored

    void OpenModal();
    void DispatchConfirmed();
    void DispatchCanceled();
    void UnsubscribeFromEvents();

    void OnCreate() override;

private:
    engine::Ref<engine::Canvas> _rootCanvas;
    engine::Ref<Modal> _modal;
    engine::ListenerId _confirmed, _canceled;
};

// Drives a button's animator from the pointer and the button's interactable flag: the bools
// "Hover", "Pressed" and "Disabled".
class ButtonAnimator : public engine::Component,
                       public engine::PointerEnterHandler,
                       public engine::PointerExitHandler,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler {
public:
    void OnCreate() override;
    void OnUpdate() override;
    void OnPointerEnter(const engine::PointerEventData&) override;
    void OnPointerExit(const engine::PointerEventData&) override;
    void OnPointerDown(const engine::PointerEventData&) override;
    void OnPointerUp(const engine::PointerEventData&) override;

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Animator> _buttonAnimator;
    int _hoverHash = 0, _pressedHash = 0, _disabledHash = 0;
};

// Plays the feedback set on its object on every click of its button.
class FeedbackButton : public engine::Component {
public:
    void OnCreate() override;

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::FeedbackPlayer> _feedback;
};

// An image whose sprite depends on the platform the game runs on.
class PlatformBasedImage : public engine::Component {
public:
    engine::Ref<engine::Texture2D> defaultImage;  // authored
    engine::Ref<engine::Texture2D> androidImage;  // authored
    engine::Ref<engine::Texture2D> iosImage;      // authored

    void TestAndroid();
    void TestiOs();
    void OnEnable() override;

private:
    void ShowSprite(engine::Texture2D* sprite);
};

}  // namespace Quillfen::UI
