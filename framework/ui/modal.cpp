/*
 * Runs confirmation dialogs from click to answer, and adds small helpers for buttons and images.
 * ModalButton clones a Modal, listens for both answers and fills in the texts; Close records the
 * choice and starts the closing animation, and Dispatch later raises the matching event and
 * destroys the dialog. ModalButton then detaches itself and passes the answer on through its own
 * events. ButtonAnimator, FeedbackButton and PlatformBasedImage stand apart from that path and
 * share no state with it.
 */
#include "framework/ui/modal.h"

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene_object.h"
#include "engine/scene/instantiate.h"
#include "engine/services/platform.h"

namespace Quillfen::UI {

void Modal::OnCreate() {
    _animator = GetComponent<engine::Animator>();
    _closeTriggerParameterHash = engine::Animator::StringToHash("Close");
}

// For example, an empty title with a nullopt content shows "Confirmation" above a blank label.
void Modal::Init(std::optional<std::string> title, std::optional<std::string> content) {
    const auto text = [](const std::optional<std::string>& given, const char* fallback) {
        if (!given) return std::string();
        return given->empty() ? std::string(fallback) : *given;
    };
    titleTextMesh->SetText(text(title, DEFAULT_TITLE));
    contentTextMesh->SetText(text(content, DEFAULT_CONTENT));
}

void Modal::Close(bool decision) {
    // Dispatch takes no argument and runs later, so the answer has to be kept here until then.
    _decision = decision;
    _animator->SetTrigger(_closeTriggerParameterHash);
}

void Modal::Dispatch() {
    if (_decision) {
        Confirmed.Invoke();
    } else {
        Canceled.Invoke();
    }
    // Destruction comes after the event, so listeners run before the dialog is told to go.
    engine::Destroy(Owner());
}

void ModalButton::OnCreate() {
    _rootCanvas = Owner().GetComponentInParent<engine::Canvas>();
    // The Button is optional: without one, OpenModal can still be reached through its
    // registration.
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([this] { OpenModal(); });
}

void ModalButton::OpenModal() {
    engine::Canvas& canvas = *_rootCanvas;
    Modal& modal = engine::Instantiate(*modalPrefab, &canvas.GetTransform());
    _modal = &modal;
    _confirmed = modal.Confirmed.AddListener([this] { DispatchConfirmed(); });
    _canceled = modal.Canceled.AddListener([this] { DispatchCanceled(); });
    // Both texts are plain strings and so never arrive as nullopt: an empty one here gives the
    // default wording, not a blank label.
    modal.Init(modalTitle, modalContent);
}

void ModalButton::UnsubscribeFromEvents() {
    if (Modal* modal = _modal.Get()) {
        modal->Confirmed.RemoveListener(_confirmed);
        modal->Canceled.RemoveListener(_canceled);
    }
}

void ModalButton::DispatchConfirmed() {
    // Detaching comes first because an OnConfirmed listener may call OpenModal, which overwrites
    // _modal and both listener ids; detaching afterwards would cut off the new dialog. It also
    // means the listener is removed while the modal's Confirmed event is still being invoked.
    UnsubscribeFromEvents();
    OnConfirmed.Invoke();
}

void ModalButton::DispatchCanceled() {
    UnsubscribeFromEvents();
    OnCanceled.Invoke();
}

void ButtonAnimator::OnCreate() {
    _button = GetComponent<engine::Button>();
    _buttonAnimator = GetComponent<engine::Animator>();
    _hoverHash = engine::Animator::StringToHash("Hover");
    _pressedHash = engine::Animator::StringToHash("Pressed");
    _disabledHash = engine::Animator::StringToHash("Disabled");
}

void ButtonAnimator::OnUpdate() {
    // The flag is polled on each update, so a change to interactable made anywhere reaches the
    // animator without a notification.
    _buttonAnimator->SetBool(_disabledHash, !_button->interactable);
}

void ButtonAnimator::OnPointerEnter(const engine::PointerEventData&) {
    _buttonAnimator->SetBool(_hoverHash, true);
}
// Leaves "Pressed" alone, so a press dragged off the button stays pressed until the pointer-up
// arrives.
void ButtonAnimator::OnPointerExit(const engine::PointerEventData&) {
    _buttonAnimator->SetBool(_hoverHash, false);
}
void ButtonAnimator::OnPointerDown(const engine::PointerEventData&) {
    _buttonAnimator->SetBool(_pressedHash, true);
}
void ButtonAnimator::OnPointerUp(const engine::PointerEventData&) {
    _buttonAnimator->SetBool(_pressedHash, false);
}

void FeedbackButton::OnCreate() {
    _button = GetComponent<engine::Button>();
    _feedback = GetComponent<engine::FeedbackPlayer>();
    // The local copy lets the click handler capture the reference itself and not depend on this
    // component.
    engine::Ref<engine::FeedbackPlayer> feedback = _feedback;
    _button->onClick.AddListener([feedback] { feedback->PlayFeedbacks(); });
}

void PlatformBasedImage::ShowSprite(engine::Texture2D* sprite) {
    GetComponent<engine::Image>()->SetSprite(sprite);
}

void PlatformBasedImage::OnEnable() {
    switch (engine::RunningPlatform::Of(GetEngine())) {
        case engine::Platform::Android:
            ShowSprite(androidImage.Get());
            break;
        case engine::Platform::IOS:
            ShowSprite(iosImage.Get());
            break;
        default:
            ShowSprite(defaultImage.Get());
            break;
    }
}

// Shows the Android sprite whatever the platform; the next OnEnable picks by platform again.
void PlatformBasedImage::TestAndroid() {
    ShowSprite(androidImage.Get());
}

void PlatformBasedImage::TestiOs() {
    ShowSprite(iosImage.Get());
}

ENGINE_REGISTER_TYPE(Modal, "Modal") {
    type.Field("titleTextMesh", &Modal::titleTextMesh)
        .Field("contentTextMesh", &Modal::contentTextMesh)
        .Method("Close", &Modal::Close)
        .Method("Dispatch", &Modal::Dispatch);
}

ENGINE_REGISTER_TYPE(ModalButton, "ModalButton") {
    type.Field("modalPrefab", &ModalButton::modalPrefab)
        .Field("modalTitle", &ModalButton::modalTitle)
        .Field("modalContent", &ModalButton::modalContent)
        .Field("OnConfirmed", &ModalButton::OnConfirmed)
        .Field("OnCanceled", &ModalButton::OnCanceled)
        .Method("OpenModal", &ModalButton::OpenModal);
}

ENGINE_REGISTER_TYPE(ButtonAnimator, "ButtonAnimator") {}
ENGINE_REGISTER_TYPE(FeedbackButton, "FeedbackButton") {}

ENGINE_REGISTER_TYPE(PlatformBasedImage, "PlatformBasedImage") {
    type.Field("defaultImage", &PlatformBasedImage::defaultImage)
        .Field("androidImage", &PlatformBasedImage::androidImage)
        .Field("iosImage", &PlatformBasedImage::iosImage)
        .Method("TestAndroid", &PlatformBasedImage::TestAndroid)
        .Method("TestiOs", &PlatformBasedImage::TestiOs);
}

}  // namespace Quillfen::UI
