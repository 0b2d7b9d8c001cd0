/*
 * Taps a button that opens a confirmation dialog and checks the texts it shows and the answers it
 * gives back. The fixture joins the button to a dialog template loaded from content, and its
 * listeners append to one string, so a test can read from it which answer came and how often. An
 * open dialog is looked for among the canvas's children.
 */
#include "framework/ui/modal.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/asset_database.h"
#include "engine/core/scene.h"
#include "support/runner_builder.h"
#include "support/ui_fixture.h"

namespace {

using Quillfen::UI::Modal;
using Quillfen::UI::ModalButton;

// A button that asks with the built-in content's confirmation dialog.
class ModalTest : public testing_support::UiTest {
protected:
    // The offset is from the canvas centre at (400, 300), so -200 puts the button at (400, 100),
    // the point the tests tap.
    engine::RectTransform& buttonRect = Child("Quit", {200, 60}, {0, -200});
    engine::Image& image = buttonRect.Owner().AddComponent<engine::Image>();
    engine::Button& button = buttonRect.Owner().AddComponent<engine::Button>();
    // Members initialise in declaration order, so the Image and the Button are already on the
    // object when AddAsking runs.
    ModalButton& asking = AddAsking();
    std::string answers;

    ModalButton& AddAsking() {
        // The content root has to be set before LoadTemplate can find the dialog by its path.
        engine.Assets().SetContentRoot(testing_support::BuiltInContent());
        auto& added = buttonRect.Owner().AddComponent<ModalButton>();
        added.modalPrefab =
            engine.Assets().LoadTemplate("ui/ConfirmationDialog").GetComponent<Modal>();
        added.OnConfirmed.AddListener([this] { answers += "yes "; });
        added.OnCanceled.AddListener([this] { answers += "no "; });
        return added;
    }
    // Returns the last dialog among the canvas's direct children, or null when none is open.
    Modal* Open() {
        Modal* found = nullptr;
        for (std::size_t i = 0; i < canvas.Owner().ChildCount(); ++i)
            if (auto* modal = canvas.Owner().ChildAt(i).GetComponent<Modal>()) found = modal;
        return found;
    }
};

TEST_F(ModalTest, EmptyTextsShowTheDefaults) {
    asking.modalTitle = "";
    asking.modalContent = "";
    Tap({400, 100});
    Modal* modal = Open();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->titleTextMesh->GetText(), "Confirmation");
    EXPECT_EQ(modal->contentTextMesh->GetText(), "Are you sure?");
    modal->Init(std::nullopt, "Quit?");  // no text at all is an empty label
    EXPECT_EQ(modal->titleTextMesh->GetText(), "");
}

TEST_F(ModalTest, EachAnswerComesOnceAndOnlyAfterTheClosingAnimation) {
    for (const auto& [at, answer] :
         {std::pair{engine::Vector2{290, 215}, "yes "}, {engine::Vector2{510, 215}, "no "}}) {
        // Each round starts empty, so the second compares with "no " alone.
        answers.clear();
        Tap({400, 100});
        Tick();
        ASSERT_NE(Open(), nullptr);
        Tap(at);                           // the dialog's yes (left) or no (right) button
        EXPECT_EQ(answers, "") << answer;  // closing: the animation has not ended
        Simulate(0.3f);
        EXPECT_EQ(answers, answer);
        EXPECT_EQ(Open(), nullptr) << "destroyed once dispatched";
        // Runs on after the dialog has gone, so that a second dispatch would show up as "yes yes
        // ".
        Simulate(0.5f);
        EXPECT_EQ(answers, answer);
    }
}

}  // namespace
