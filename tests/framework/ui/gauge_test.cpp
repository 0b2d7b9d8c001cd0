#include "framework/ui/gauge.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/tweens.h"
#include "framework/common/timer.h"
#include "framework/ui/timer_feeders.h"
#include "support/ui_fixture.h"

namespace {

using engine::RectTransform;
using Quillfen::UI::Gauge;

class GaugeTest : public testing_support::UiTest {
protected:
    // A 300 × 20 bar whose fill grows from its left end.
    RectTransform& bar = Child("bar", {300, 20});
    RectTransform& fillRect = MakeFill();
    engine::Image& fill = fillRect.Owner().AddComponent<engine::Image>();

    RectTransform& MakeFill() {
        RectTransform& rect = RectObject("fill", &bar, {10, 10});
        rect.anchorMin = rect.anchorMax = {0, 0.5f};
        rect.pivot = {0, 0.5f};
        return rect;
    }
    // Made inactive and then shown, so that it initialises with its fields set.
    Gauge& MakeGauge(Gauge::GaugeType type) {
        fillRect.Owner().SetActive(false);
        auto& gauge = fillRect.Owner().AddComponent<Gauge>();
        gauge.type = type;
        fillRect.Owner().SetActive(true);
        return gauge;
    }
};

TEST_F(GaugeTest, AResizeGaugeSizesItsFillToTheBarLengthItMeasured) {
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Resize);
    EXPECT_EQ(fillRect.Size(), (engine::Vector2{0, 20}));  // initialised at progress 0
    for (const auto& [progress, width] : {std::pair{0.25f, 75.0f}, {1.5f, 300.0f}, {-0.2f, 0.0f}}) {
        gauge.OnProgress(progress);
        EXPECT_FLOAT_EQ(fillRect.Size().x, width) << progress;
        EXPECT_FLOAT_EQ(gauge.FillAmount(), progress);
    }
    gauge.OnProgress(1, 4);
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0.25f);
    // A bar resized after initialisation keeps the length measured then.
    bar.sizeDelta = {600, 20};
    Tick();
    gauge.OnProgress(1.0f);
    EXPECT_FLOAT_EQ(fillRect.Size().x, 300);
}

TEST_F(GaugeTest, AFillGaugeSetsTheImagesFillAmountAndColour) {
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Fill);
    gauge.updateColor = true;
    gauge.graphicToColorUpdate = &fill;
    gauge.gaugeColor.SetKeys({{engine::Color::Red(), 0}, {engine::Color::Green(), 1}},
                             {{1, 0}, {1, 1}});
    gauge.OnProgress(0.5f);
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.5f);
    EXPECT_EQ(fill.color, gauge.gaugeColor.Evaluate(0.5f));
    // The first frame re-applies the progress once (the bar's length was never measured).
    gauge.OnProgress(0.7f);
    Tick();
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.7f);
}

TEST_F(GaugeTest, SpritesAreChosenByTheFloorOfTheProgressAlongTheList) {
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Fill);
    std::vector<std::unique_ptr<engine::Texture2D>> textures;
    for (int i = 0; i < 4; ++i) {
        textures.push_back(std::make_unique<engine::Texture2D>(1, 1));
        gauge.sprites.emplace_back(textures.back().get());
    }
    gauge.updateSprite = true;
    gauge.graphicToSpriteUpdate = &fill;
    for (const auto& [progress, index] :
         {std::pair{0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {1.0f, 3}}) {
        gauge.OnProgress(progress);
        EXPECT_EQ(fill.Sprite(), textures[static_cast<std::size_t>(index)].get()) << progress;
    }
    // Outside [0, 1]: no sprite of the list; the sprite stays, the fill is still applied.
    gauge.OnProgress(1.5f);
    EXPECT_EQ(fill.Sprite(), textures[3].get());
    EXPECT_FLOAT_EQ(fill.FillAmount(), 1);
}

TEST_F(GaugeTest, AMarkerSitsAtItsValueAlongTheBarAndFiresOnce) {
    RectTransform& wide = Child("wide", {400, 20});
    RectTransform& markRect = RectObject("marker", &wide, {10, 10});
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Fill);
    auto& marker = markRect.Owner().AddComponent<Quillfen::UI::ProgressionMarker>();
    marker.activationValue = 0.75f;
    marker.gauge = &gauge;
    // Enabled again, so that it measures its parent and places itself.
    markRect.Owner().SetActive(false);
    markRect.Owner().SetActive(true);
    EXPECT_FLOAT_EQ(markRect.LocalPosition().x, 100);
    int fired = 0;
    marker.OnActivated.AddListener([&] { ++fired; });
    // Once reached, never again: not on passing it again after falling back.
    for (const auto& [progress, times] :
         {std::pair{0.5f, 0}, {0.7499f, 0}, {0.75f, 1}, {0.9f, 1}, {0.2f, 1}, {1.0f, 1}}) {
        gauge.OnProgress(progress);
        Tick();
        EXPECT_EQ(fired, times) << progress;
    }
    Tick();
    EXPECT_FLOAT_EQ(markRect.LocalPosition().x, 100);  // the layout keeps it there
}

TEST_F(GaugeTest, TimerFeedersFollowTheTimer) {
    using Quillfen::CommonTools::Timer::Timer;
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Fill);
    auto& timer = Create("timer").AddComponent<Timer>();
    timer.time = 2;
    auto& feeder = fillRect.Owner().AddComponent<Quillfen::UI::TimerToGauge>();
    feeder.fillMode = Quillfen::UI::TimerToGauge::FillMode::Unfill;
    feeder.timer = &timer;
    // Enabled with its timer set: a full bar.
    feeder.SetEnabled(false);
    feeder.SetEnabled(true);
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 1);

    RectTransform& labelRect = Child("label", {200, 40});
    auto& label = labelRect.Owner().AddComponent<engine::Text>();
    auto& text = labelRect.Owner().AddComponent<Quillfen::UI::TimerToText>();
    text.timer = &timer;
    text.SetEnabled(false);
    text.SetEnabled(true);
    EXPECT_EQ(label.GetText(), "2");  // the whole duration before the timer runs

    timer.Launch();
    Simulate(1.0f, 0.25f);
    EXPECT_NEAR(gauge.FillAmount(), 0.5f, 1e-4f);
    EXPECT_EQ(label.GetText(), "1");
    Simulate(1.0f, 0.25f);
    EXPECT_LE(gauge.FillAmount(), 1e-4f);  // normalized time 1: empty

    // An image's own fill follows the timer the same way.
    RectTransform& ringRect = Child("ring", {40, 40});
    auto& ring = ringRect.Owner().AddComponent<engine::Image>();
    auto& toImage = ringRect.Owner().AddComponent<Quillfen::UI::TimerToImage>();
    toImage.timer = &timer;
    toImage.SetEnabled(false);
    toImage.SetEnabled(true);
    EXPECT_FLOAT_EQ(ring.FillAmount(), 0);
    timer.Relaunch();
    Simulate(0.5f, 0.25f);
    EXPECT_NEAR(ring.FillAmount(), 0.25f, 1e-4f);

    text.textFormat = "mm\\:ss";
    timer.SetTime(65.4f);
    text.SetEnabled(false);
    text.SetEnabled(true);
    EXPECT_EQ(label.GetText(), "01:05");
    text.textFormat = "mm:ss";  // not a duration pattern: the label keeps its text
    text.SetEnabled(false);
    text.SetEnabled(true);
    EXPECT_EQ(label.GetText(), "01:05");
}

TEST_F(GaugeTest, TweensCarryTheGaugeAlongTheirCurveAndTheLastToFinishWins) {
    Gauge& gauge = MakeGauge(Gauge::GaugeType::Fill);
    auto& tween = fillRect.Owner().AddComponent<Quillfen::UI::GaugeTween>();
    tween.duration = 1;
    tween.easeCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    tween.Init();
    tween.TweenTo(1);
    Simulate(0.5f);
    EXPECT_NEAR(gauge.FillAmount(), 0.5f, 1e-4f);
    tween.duration = 2;
    tween.TweenTo(0.2f);  // from 0.5, to 0.2 over 2 s; the first ends at 1 in 0.5 s
    Simulate(1.0f);
    Simulate(1.0f);
    Tick();
    EXPECT_NEAR(gauge.FillAmount(), 0.2f, 1e-4f);
    EXPECT_EQ(engine::TweenService::Install(engine).PlayingCount(), 0u);

    // A tween dies with its target.
    tween.TweenTo(1);
    engine::DestroyImmediate(tween);
    Simulate(0.5f);
    EXPECT_NEAR(gauge.FillAmount(), 0.2f, 1e-4f);
}

}  // namespace
