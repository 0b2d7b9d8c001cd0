/*
 * Checks the small components that put shared variables on screen: rank and stage labels,
 * progression callbacks, conditional objects, copied text and gauges. The fixture supplies one
 * label and two variables; a test points a component's reference at a variable, writes the
 * variable, runs a frame and reads the result. The progression test calls its check by hand
 * instead of ticking. Several tests repeat a value on purpose, since reacting only to a change is
 * part of what they pin down.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation.h"
#include "framework/scriptable/variables.h"
#include "framework/ui/displays.h"
#include "game/ui/progression_display.h"
#include "game/ui/rank_display.h"
#include "game/ui/variable_to_gauge.h"
#include "support/ui_fixture.h"

namespace {

using Quillfen::Variables::FloatVariable;
using Quillfen::Variables::IntVariable;

TEST(OrdinalSuffix, FollowsEnglishOrdinals) {
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
        {11, "11th"}, {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
        {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {0, "0th"},
    };
    // OrdinalSuffix gives the ending alone, so the number is put in front here. The cases from 11
    // to 13, and 111 and 112, take "th" although their last digits alone would give "st", "nd" or
    // "rd".
    for (const auto& [rank, text] : cases)
        EXPECT_EQ(std::to_string(rank) + OrdinalSuffix(rank), text) << rank;
}

class RaceDisplayTest : public testing_support::UiTest {
protected:
    // Must stay declared before label, whose initializer adds the text component to this object.
    engine::RectTransform& labelRect = Child("label", {300, 40});
    engine::Text& label = labelRect.Owner().AddComponent<engine::Text>();
    IntVariable intVariable;
    FloatVariable floatVariable;
};

TEST_F(RaceDisplayTest, TheRankShowsAnimatesAndAnnouncesOnlyOnChange) {
    auto& animation = labelRect.Owner().AddComponent<engine::Animation>();
    auto& display = labelRect.Owner().AddComponent<RankDisplay>();
    display.rank = Quillfen::References::IntReference(engine::Ref<IntVariable>(&intVariable));
    int updates = 0;
    display.RankUpdated.AddListener([&] { ++updates; });
    intVariable.value = 12;
    // Five frames with the same 12 must count as one update; the later change to 21 adds exactly
    // one more.
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(label.GetText(), "12th");
    EXPECT_EQ(updates, 1);
    intVariable.value = 21;
    Tick();
    EXPECT_EQ(label.GetText(), "21st");
    EXPECT_EQ(updates, 2);
    (void)animation;
}

TEST_F(RaceDisplayTest, IntDisplayCountsFromOneWhenAsked) {
    auto& display = labelRect.Owner().AddComponent<Quillfen::UI::IntDisplay>();
    display.intValue = Quillfen::References::IntReference(engine::Ref<IntVariable>(&intVariable));
    // The variable is still 0, so the default pattern shows 0 + 1 = 1.
    display.add1ToValue = true;
    Tick();
    EXPECT_EQ(label.GetText(), "- Stage 1 -");
    // The 3 is a minimum width: 4 + 1 = 5 is padded to "  5". Doubled braces come out as single
    // ones.
    display.pattern = "{0,3}|{{x}}";
    intVariable.value = 4;
    Tick();
    EXPECT_EQ(label.GetText(), "  5|{x}");
    display.pattern = "{1}";  // not valid: the label keeps its text
    Tick();
    EXPECT_EQ(label.GetText(), "  5|{x}");
}

TEST_F(RaceDisplayTest, ProgressionThresholdsFireInAuthoredOrderWhenPassed) {
    auto& display = Create("progression").AddComponent<ProgressionDisplay>();
    // Nothing ticks in this test, so each CheckProgression call below is exactly one comparison
    // with the value before it.
    display.progressionCheckingMode = ProgressionDisplay::LifecycleEvent::Script;
    display.progressionValue =
        Quillfen::References::FloatReference(engine::Ref<FloatVariable>(&floatVariable));
    std::string fired;
    display.callbacks.resize(3);
    // The thresholds run from high to low, so firing in list order can be told apart from firing
    // in the order a rising value meets them.
    for (const auto& [i, threshold] : {std::pair{0, 0.5f}, {1, 0.25f}, {2, 0.0f}}) {
        auto& entry = display.callbacks[static_cast<std::size_t>(i)];
        entry.threshold = threshold;
        // std::to_string(0.5f) is "0.500000"; its first four characters and a space make "0.50 ".
        // The listener copies the name because this string ends with the loop pass.
        const std::string name = std::to_string(threshold).substr(0, 4) + " ";
        entry.callback.AddListener([&fired, name] { fired += name; });
    }
    struct Step {
        float progression;
        const char* fired;
    };
    // Each text is everything fired so far, not just what the step adds, and each step starts from
    // the previous value. Going from 0.2 to 0.3 passes only 0.25, so one "0.25 " is added. Going
    // from -0.1 to 0.0 fires the last entry, so reaching a threshold exactly counts as passing it.
    const Step steps[] = {
        {0.0f, ""},                  // 0 does not fire while the race starts at 0
        {0.1f, ""},                  //
        {0.6f, "0.50 0.25 "},        // both passed between two checks: list order
        {0.2f, "0.50 0.25 "},        //
        {0.3f, "0.50 0.25 0.25 "},   // fell back below and climbed again
        {-0.1f, "0.50 0.25 0.25 "},  // behind the start line
        {0.0f, "0.50 0.25 0.25 0.00 "},
    };
    for (const Step& step : steps) {
        floatVariable.value = step.progression;
        display.CheckProgression();
        EXPECT_EQ(fired, step.fired) << step.progression;
    }
}

TEST_F(RaceDisplayTest, AnIntConditionShowsItsTargetOnlyAtItsValue) {
    engine::SceneObject& target = Create("target");
    // The condition sits on an object of its own, so hiding the target does not deactivate the
    // condition as well.
    auto& condition = Create("condition").AddComponent<Quillfen::UI::IntCondition>();
    condition.reference =
        Quillfen::References::IntReference(engine::Ref<IntVariable>(&intVariable));
    condition.target = &target;
    // The value to match is left at its default, which these cases show to be 1. The 2 hides the
    // target again, so the test is for equality, not for a minimum.
    for (const auto& [value, shown] : {std::pair{0, false}, {1, true}, {2, false}}) {
        intVariable.value = value;
        Tick();
        EXPECT_EQ(target.ActiveSelf(), shown) << value;
    }
}

TEST_F(RaceDisplayTest, ASubtextCopiesTheLabelAboveIt) {
    engine::RectTransform& shadowRect = RectObject("shadow", &labelRect);
    auto& shadow = shadowRect.Owner().AddComponent<engine::Text>();
    // No source is assigned: the subtext has to find the label through its parent. Text and size
    // are changed only after it is added, so the copy must happen during the tick.
    shadowRect.Owner().AddComponent<Quillfen::UI::Subtext>();
    label.SetText("GO!");
    label.SetFontSize(40);
    Tick();
    EXPECT_EQ(shadow.GetText(), "GO!");
    EXPECT_EQ(shadow.FontSize(), 40);
}

}  // namespace

namespace {

TEST_F(RaceDisplayTest, AGaugeFollowsItsSharedFloatOnlyWhenItChanges) {
    engine::RectTransform& bar = Child("bar", {300, 20});
    engine::RectTransform& fillRect = RectObject("fill", &bar);
    fillRect.Owner().AddComponent<engine::Image>();
    auto& gauge = fillRect.Owner().AddComponent<Quillfen::UI::Gauge>();
    auto& feeder = fillRect.Owner().AddComponent<VariableToGauge>();
    feeder.value = Quillfen::References::FloatReference(engine::Ref<FloatVariable>(&floatVariable));
    floatVariable.value = -1;  // what the feeder starts from: nothing to show
    // Written straight to the gauge, so 0.3 surviving the tick proves that the feeder wrote
    // nothing.
    gauge.OnProgress(0.3f);
    Tick();
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0.3f);
    // Each frame the gauge is set to 0 first: the feeder shows the value again only if it moved.
    for (const auto& [value, fill] : {std::pair{0.4f, 0.4f}, {0.4f, 0.0f}, {1.2f, 1.2f}}) {
        floatVariable.value = value;
        gauge.OnProgress(0.0f);
        Tick();
        EXPECT_FLOAT_EQ(gauge.FillAmount(), fill) << value;  // unclamped
    }
    // The variable still holds 1.2, already shown, so the feeder must leave this 0.5 alone.
    gauge.OnProgress(0.5f);
    Tick();
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0.5f);
}

}  // namespace
