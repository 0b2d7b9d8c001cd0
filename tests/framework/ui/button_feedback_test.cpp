/*
 * Drives a button with simulated pointer events and frames, then checks what follows: the
 * animator's bools and state, the feedback and haptics of a click, and the sprite chosen for a
 * platform. The fixture supplies a button with an image and an animator, whose controller is
 * loaded from a JSON file written into a temporary folder. Queued pointer events are followed by a
 * Tick before the outcome is read. Components that depend on their fields at activation are added
 * and filled in while the object is inactive, and then it is switched on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator_controller.h"
#include "engine/content/asset_database.h"
#include "engine/services/feedback_player.h"
#include "engine/services/haptics.h"
#include "engine/services/platform.h"
#include "framework/ui/modal.h"
#include "support/temp_folder.h"
#include "support/ui_fixture.h"

namespace {

// A button with an animator that has the three bools of a button's look and a trigger "Play"
// whose state says a feedback played.
class ButtonFeedbackTest : public testing_support::UiTest {
protected:
    // The order of these members matters: content must exist before AddAnimator writes to it, and
    // rect before components are added to its owner.
    testing_support::TempFolder content{"button-feedback"};
    engine::RectTransform& rect = Child("button", {200, 80});
    engine::Image& image = rect.Owner().AddComponent<engine::Image>();
    engine::Button& button = rect.Owner().AddComponent<engine::Button>();
    engine::Animator& animator = AddAnimator();

    // Called as the initialiser of animator. The file has to be written and the content root set
    // before Load, which finds "ui/Button" as assets/ui/Button.json under that root.
    engine::Animator& AddAnimator() {
        content.Write("assets/ui/Button.json", R"({"type": "AnimatorController",
          "parameters": [{"name": "Hover", "type": "Bool"}, {"name": "Pressed", "type": "Bool"},
                         {"name": "Disabled", "type": "Bool"}, {"name": "Play", "type": "Trigger"}],
          "layers": [{"name": "Base", "defaultState": "Idle",
            "states": [{"name": "Idle"}, {"name": "Played"}],
            "transitions": [{"from": "Idle", "to": "Played",
                             "conditions": [{"parameter": "Play", "mode": "If"}]}]}]})");
        engine.Assets().SetContentRoot(content.Path());
        auto& added = rect.Owner().AddComponent<engine::Animator>();
        // The cast to a reference throws std::bad_cast if the loaded asset is of another type, so
        // a wrong asset stops the test during set-up.
        added.controller =
            &dynamic_cast<engine::AnimatorController&>(engine.Assets().Load("ui/Button"));
        return added;
    }
};

TEST_F(ButtonFeedbackTest, TheAnimatorFollowsThePointerAndTheInteractableFlag) {
    rect.Owner().AddComponent<Quillfen::UI::ButtonAnimator>();
    pointer.Queue(engine::InputEvent::PointerMove({400, 300}));
    Tick();
    EXPECT_TRUE(animator.GetBool("Hover"));
    pointer.Queue(engine::InputEvent::PointerDown({400, 300}));
    Tick();
    EXPECT_TRUE(animator.GetBool("Pressed"));
    pointer.Queue(engine::InputEvent::PointerUp({400, 300}));
    Tick();
    EXPECT_FALSE(animator.GetBool("Pressed"));
    EXPECT_FALSE(animator.GetBool("Disabled"));
    // Made non-interactable while hovered: disabled on the next frame.
    button.SetInteractable(false);
    Tick();
    EXPECT_TRUE(animator.GetBool("Disabled"));
    EXPECT_TRUE(animator.GetBool("Hover"));
    // This point is off the button. Hover had stayed true while the button was disabled, so
    // leaving must still be noticed in that state.
    pointer.Queue(engine::InputEvent::PointerMove({10, 10}));
    Tick();
    EXPECT_FALSE(animator.GetBool("Hover"));
}

TEST_F(ButtonFeedbackTest, AButtonWithAnAnimatorTransitionSetsItsStatesTrigger) {
    button.transition = engine::Button::Transition::Animation;
    button.normalTrigger = "Play";  // the graph's one trigger stands for the normal state's
    Tick();
    Tick();
    // Idle leads to Played only on the Play trigger, so the state's name is the proof that the
    // button set it.
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Played");
}

TEST_F(ButtonFeedbackTest, EveryClickPlaysTheWholeFeedbackSet) {
    engine::RecordedHaptics haptics;
    engine::Haptics::Install(engine, haptics);
    // The player gets its entries and listener, and FeedbackButton is added after it, before any
    // of them becomes active.
    rect.Owner().SetActive(false);
    auto& feedback = rect.Owner().AddComponent<engine::FeedbackPlayer>();
    feedback.feedbacks.push_back({&animator, "Play", true});
    feedback.feedbacks.push_back({nullptr, "Play", false});  // unbound: skipped
    int played = 0;
    feedback.Played.AddListener([&] { ++played; });
    rect.Owner().AddComponent<Quillfen::UI::FeedbackButton>();
    rect.Owner().SetActive(true);
    Tap({400, 300});
    Tick();
    // One count per click, not per entry: the list has two, one of them unbound. The haptics list
    // is compared whole, so a second impact would fail too.
    EXPECT_EQ(played, 1);
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"light impact"});
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Played");
    // A second click has to play again, so the first must not use the set up.
    Tap({400, 300});
    EXPECT_EQ(played, 2);
}

TEST_F(ButtonFeedbackTest, APlatformBasedImageShowsThePlatformsSprite) {
    // Three separate textures, told apart by address alone.
    engine::Texture2D fallback(1, 1), android(1, 1), ios(1, 1);
    rect.Owner().SetActive(false);
    auto& platformImage = rect.Owner().AddComponent<Quillfen::UI::PlatformBasedImage>();
    platformImage.defaultImage = &fallback;
    platformImage.androidImage = &android;
    platformImage.iosImage = &ios;
    rect.Owner().SetActive(true);
    EXPECT_EQ(image.Sprite(), &fallback);  // the desktop, as in the editor
    platformImage.TestAndroid();
    EXPECT_EQ(image.Sprite(), &android);
    platformImage.TestiOs();
    EXPECT_EQ(image.Sprite(), &ios);
    // The image still shows the iOS sprite at this point, so Android's can only come from a new
    // choice, which is made when the object is switched off and on again.
    engine::RunningPlatform::Set(engine, engine::Platform::Android);
    rect.Owner().SetActive(false);
    rect.Owner().SetActive(true);
    EXPECT_EQ(image.Sprite(), &android);
}

}  // namespace
