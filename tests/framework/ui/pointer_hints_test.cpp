/*
 * Feeds pointer events to a hand that follows the pointer and to a trigger that reports presses,
 * and checks how they respond frame by frame. The fixture's helpers queue events that take effect
 * at a tick: Press and Release run that tick themselves, while Move leaves it to the test. The
 * hand shows a closed sprite while pressed and an open one after release.
 */
#include "framework/ui/pointer_hints.h"

#include <gtest/gtest.h>

#include "support/ui_fixture.h"

namespace {

using Quillfen::UI::UIPointerFollower;

class PointerHintTest : public testing_support::UiTest {
protected:
    engine::RectTransform& hand = Child("hand", {50, 50}, {0, -100});  // world (400, 200)
    engine::SceneObject& open = RectObject("open", &hand).Owner();
    engine::SceneObject& closed = RectObject("closed", &hand).Owner();
    // The follower has an object of its own, so hiding the hand leaves the follower's object
    // active to show it again.
    engine::SceneObject& followerObject = Create("follower");

    // Sets the fields while the object is inactive, so the follower first becomes active with its
    // hand, sprites and options in place.
    UIPointerFollower& MakeFollower(bool fixedVerticality = false, bool jump = true) {
        followerObject.SetActive(false);
        auto& follower = followerObject.AddComponent<UIPointerFollower>();
        follower.rendererTransform = &hand;
        follower.handOpenSprite = &open;
        follower.handClosedSprite = &closed;
        follower.fixedVerticality = fixedVerticality;
        follower.jumpToPointerOnPress = jump;
        followerObject.SetActive(true);
        return follower;
    }
    void Press(engine::Vector2 at) {
        pointer.Queue(engine::InputEvent::PointerDown(at));
        Tick();
    }
    void Move(engine::Vector2 to) { pointer.Queue(engine::InputEvent::PointerMove(to)); }
    // Lifts the pointer where it already is, so that a release adds no movement of its own.
    void Release() {
        pointer.Queue(engine::InputEvent::PointerUp(engine::Input::PointerPosition()));
        Tick();
    }
};

TEST_F(PointerHintTest, TheHandFollowsAnExaggeratedDragWithoutOvershooting) {
    MakeFollower();
    EXPECT_FALSE(hand.Owner().ActiveSelf());  // hidden until the first press
    Press({100, 200});
    EXPECT_TRUE(hand.Owner().ActiveSelf());
    EXPECT_TRUE(closed.ActiveSelf());
    EXPECT_FALSE(open.ActiveSelf());
    EXPECT_EQ(hand.Position(), (engine::Vector3{100, 200, 0}));
    // A drag of 10 from the press point moves the target by 100, ten times as far.
    Move({110, 200});  // target (200, 200, 0)
    float last = 100;
    for (int i = 0; i < 200; ++i) {
        Tick();
        const float x = hand.Position().x;
        // Together the two bounds require the hand to close in from one side: it may neither turn
        // back nor pass the target on the way.
        EXPECT_GE(x, last);
        EXPECT_LE(x, 200.0f);
        last = x;
    }
    EXPECT_NEAR(last, 200, 0.01f);
    EXPECT_NEAR(hand.Position().y, 200, 1e-3f);
}

TEST_F(PointerHintTest, AFixedHandKeepsItsHeight) {
    MakeFollower(true);
    Press({100, 200});
    // Drags straight up by 200, yet the hand must stay at the height of 200 where it was pressed.
    Move({100, 400});
    for (int i = 0; i < 50; ++i) Tick();
    EXPECT_NEAR(hand.Position().y, 200, 1e-3f);
}

TEST_F(PointerHintTest, TheHandHidesASecondAfterReleaseUnlessPressedAgain) {
    MakeFollower();
    Press({100, 200});
    Release();
    EXPECT_TRUE(open.ActiveSelf());
    EXPECT_FALSE(closed.ActiveSelf());
    Simulate(0.98f);
    EXPECT_TRUE(hand.Owner().ActiveSelf());
    Press({300, 300});  // within the second: shown, closed again
    EXPECT_TRUE(hand.Owner().ActiveSelf());
    EXPECT_TRUE(closed.ActiveSelf());
    Release();
    // The wait starts anew at the second release, so the hand is still shown here and goes within
    // the next two frames.
    Simulate(1.0f);
    EXPECT_TRUE(hand.Owner().ActiveSelf());
    Tick();
    Tick();
    EXPECT_FALSE(hand.Owner().ActiveSelf());
}

TEST_F(PointerHintTest, WithoutTheJumpANewPressGlidesFromWhereTheHandWas) {
    MakeFollower(false, false);
    Press({100, 200});
    Release();
    const engine::Vector3 before = hand.Position();
    Press({500, 500});
    // A jump to (500, 500) from the hand's starting place at (400, 200) would cover about 316
    // units; a move above 0 but under 100 in one frame is a glide.
    EXPECT_LT((hand.Position() - before).Magnitude(), 100.0f);
    EXPECT_GT((hand.Position() - before).Magnitude(), 0.0f);
}

TEST_F(PointerHintTest, APressFiresTheTriggerOnceEvenWhenAlreadyDown) {
    // The pointer is down before the trigger exists. The held press and the fresh one after the
    // release must together give a single call.
    Press({10, 10});
    auto& trigger = Create("trigger").AddComponent<Quillfen::UI::OnPointerDownTrigger>();
    int fired = 0;
    trigger.OnPointerDown.AddListener([&] { ++fired; });
    Tick();
    Release();
    Press({20, 20});
    EXPECT_EQ(fired, 1);
}

}  // namespace
