/*
 * Drives a progress bar, its animation and the marks along it. Progress reaches Gauge through
 * OnProgress, which stores it and then applies the fill, colour and sprite effects that are
 * switched on. GaugeTween feeds OnProgress from an engine tween, while ProgressionMarker polls the
 * stored amount on each update and fires its event at a threshold. Gauge and marker both work from
 * a copy of the parent rectangle taken during set-up, so that set-up has to come before any sizing
 * or placing.
 */
#include "framework/ui/gauge.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/services/tweens.h"

namespace Quillfen::UI {

using engine::RectTransform;

namespace {
// Null when the object has a transform that is not a layout rectangle; callers test for it.
RectTransform* RectOf(const engine::Component& component) {
    return dynamic_cast<RectTransform*>(&component.GetTransform());
}
RectTransform::Axis AxisOf(Gauge::Dimension dimension) {
    return dimension == Gauge::Dimension::Width ? RectTransform::Axis::Horizontal
                                                : RectTransform::Axis::Vertical;
}
float Along(const engine::Rect& rect, Gauge::Dimension dimension) {
    return dimension == Gauge::Dimension::Width ? rect.width : rect.height;
}
}  // namespace

// An OnProgress call may have come first and initialised the gauge already; running it again would
// reset that progress to 0.
void Gauge::OnCreate() {
    if (!_initialized) Initialize();
}

void Gauge::Initialize() {
    // Set before anything else because OnProgress, called at the end, would otherwise start
    // Initialize again without end. It also means that a failed set-up is reported once and not
    // retried.
    _initialized = true;
    if (!graphicToFillUpdate) graphicToFillUpdate = GetComponent<engine::Image>();
    engine::Image* fill = graphicToFillUpdate.Get();
    if (!fill) {
        engine::Log::Error("Gauge: no fill graphic, and no image on the gauge's own object", this);
        return;
    }
    RectTransform* rect = RectOf(*fill);
    _rectTransform = rect;
    RectTransform* container = rect ? rect->ParentRect() : nullptr;
    if (!container) {
        engine::Log::Error(
            "Gauge: the fill graphic's parent is not a layout rectangle (the bar's frame)", this);
        return;
    }
    _gaugeContainer = container;
    _gaugeContainerRect = container->Rect();
    // Must come before the two calls below that size the fill, since both check it.
    _ready = true;
    UpdateMaxSize();
    _fillAmount = 0;
    OnProgress(0.0f);
}

// For Resize, stretches the fill over the whole bar on both axes, so that the axis OnProgress
// leaves alone matches the frame. The fill is left at full size, and an OnProgress has to follow
// to bring it back to the current progress.
void Gauge::UpdateMaxSize() {
    if (!updateFill || !_ready) return;
    if (type == GaugeType::Resize) {
        const engine::Rect bar = _gaugeContainer->Rect();
        _rectTransform->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, bar.width);
        _rectTransform->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, bar.height);
        _maxSize = Along(bar, dimension);
    }
}

void Gauge::OnProgress(int currentValue, int maxValue) {
    OnProgress(static_cast<float>(currentValue) / static_cast<float>(maxValue));
}

void Gauge::OnProgress(float progress) {
    if (!_initialized) Initialize();
    // Stored as given, without clamping, so FillAmount can return a value outside 0 to 1.
    _fillAmount = progress;
    if (updateFill) {
        // Leaves before the colour and sprite steps too. With updateFill off, those two still run
        // even if set-up found no fill graphic.
        if (!_ready) return;  // said at initialisation
        if (type == GaugeType::Resize) {
            // On a bar 200 long, progress 0.25 gives 50, and 1.2 is held at 200.
            const float size = engine::Mathf::Clamp(_maxSize * progress, 0.0f, _maxSize);
            _rectTransform->SetSizeWithCurrentAnchors(AxisOf(dimension), size);
        } else {
            graphicToFillUpdate->SetFillAmount(progress);
        }
    }
    if (updateColor) {
        engine::Image* graphic = graphicToColorUpdate.Get();
        if (!graphic) {
            engine::Log::Error("Gauge: no graphic to colour", this);
            return;
        }
        graphic->color = gaugeColor.Evaluate(progress);
    }
    // The empty check also keeps size() - 1 below from wrapping around, as the size is unsigned.
    if (updateSprite && !sprites.empty()) {
        engine::Image* graphic = graphicToSpriteUpdate.Get();
        if (!graphic) {
            engine::Log::Error("Gauge: no graphic to show the sprite in", this);
            return;
        }
        // The last sprite is reached only at full progress: with 5 sprites, 0.5 gives index 2,
        // 0.99 gives 3 and 1 gives 4.
        const float at = std::floor(static_cast<float>(sprites.size() - 1) * progress);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused before the cast to an index.
        if (!(at >= 0 && at < static_cast<float>(sprites.size()))) {
            engine::Log::Error(fmt::format("Gauge: index was out of range: progress {} gives no "
                                           "sprite of {}",
                                           progress, sprites.size()),
                               this);
            return;
        }
        graphic->SetSprite(sprites[static_cast<std::size_t>(at)].Get());
    }
}

void Gauge::OnUpdate() {
    if (!_ready) return;
    // Measures the copy taken by Initialize, not the live rectangle. A difference therefore arises
    // when dimension changes, or on the first update of a Fill gauge, whose _maxSize is still 0;
    // the stored progress is then applied again.
    const float measured = Along(_gaugeContainerRect, dimension);
    if (measured != _maxSize) {
        _maxSize = measured;
        OnProgress(_fillAmount);
    }
}

void GaugeTween::OnCreate() {
    _gauge = GetComponent<Gauge>();
}

void GaugeTween::Init() {
    _value = 0;
    _gauge->OnProgress(0.0f);
}

// The tween reads its value from _value, which holds what this component last wrote, not the
// gauge's own amount. Progress set directly on the gauge is therefore not picked up as a starting
// point.
void GaugeTween::TweenTo(float value) {
    engine::TweenService::Install(GetEngine())
        .To(
            *this, [this] { return _value; },
            [this](float v) {
                _value = v;
                _gauge->OnProgress(v);
            },
            value, duration, easeCurve);
}

void ProgressionMarker::SetUp() {
    RectTransform* own = RectOf(*this);
    _rectTransform = own;
    _container = own ? own->ParentRect() : nullptr;
    if (RectTransform* container = _container.Get()) _containerRect = container->Rect();
}

void ProgressionMarker::OnCreate() {
    SetUp();
}

void ProgressionMarker::OnEnable() {
    // Looks the rectangles up again if either was not found earlier, and takes a new copy of the
    // container's size with them.
    if (!_rectTransform || !_container) SetUp();
    RectTransform* own = _rectTransform.Get();
    if (!own) {
        engine::Log::Error("ProgressionMarker: its object has no layout rectangle", this);
        return;
    }
    // Positions count from the container's middle, hence the 0.5: at width 200, an activationValue
    // of 0.75 puts the mark 50 to the right of offset.x, and 0 puts it 100 to the left.
    own->SetLocalPositionKeepingAnchors(
        {offset.x + _containerRect.width * (activationValue - 0.5f), offset.y, offset.z});
}

void ProgressionMarker::OnUpdate() {
    if (!_isActivated && gauge->FillAmount() >= activationValue) {
        // Listeners run before the flag is set, so IsActivated() still returns false during the
        // call. Nothing here clears the flag, so a gauge that falls back and rises again does not
        // fire a second time.
        OnActivated.Invoke();
        _isActivated = true;
    }
}

// Fires on every call, whatever the gauge shows or the flag says, and keeps OnUpdate from firing
// afterwards.
void ProgressionMarker::Activate() {
    OnActivated.Invoke();
    _isActivated = true;
}

ENGINE_REGISTER_ENUM(Gauge::GaugeType, "Gauge.GaugeType",
                     {{"Fill", Gauge::GaugeType::Fill}, {"Resize", Gauge::GaugeType::Resize}});
ENGINE_REGISTER_ENUM(Gauge::Dimension, "Gauge.Dimension",
                     {{"Width", Gauge::Dimension::Width}, {"Height", Gauge::Dimension::Height}});

// The member type is registered under the name "gaugeType". The cast on OnProgress picks the float
// overload, as the name alone would be ambiguous.
ENGINE_REGISTER_TYPE(Gauge, "Gauge") {
    type.Field("updateFill", &Gauge::updateFill)
        .Field("graphicToFillUpdate", &Gauge::graphicToFillUpdate)
        .Field("gaugeType", &Gauge::type)
        .Field("dimension", &Gauge::dimension)
        .Field("updateColor", &Gauge::updateColor)
        .Field("graphicToColorUpdate", &Gauge::graphicToColorUpdate)
        .Field("gaugeColor", &Gauge::gaugeColor)
        .Field("updateSprite", &Gauge::updateSprite)
        .Field("graphicToSpriteUpdate", &Gauge::graphicToSpriteUpdate)
        .Field("sprites", &Gauge::sprites)
        .Field("testFill", &Gauge::testFill)
        .Method("OnProgress", static_cast<void (Gauge::*)(float)>(&Gauge::OnProgress))
        .Method("UpdateFill", &Gauge::UpdateFill)
        .Method("UpdateMaxSize", &Gauge::UpdateMaxSize);
}

ENGINE_REGISTER_TYPE(GaugeTween, "GaugeTween") {
    type.Field("duration", &GaugeTween::duration)
        .Field("easeCurve", &GaugeTween::easeCurve)
        .Method("Init", &GaugeTween::Init)
        .Method("TweenTo", &GaugeTween::TweenTo);
}

ENGINE_REGISTER_TYPE(ProgressionMarker, "ProgressionMarker") {
    type.Field("gauge", &ProgressionMarker::gauge)
        .Field("activationValue", &ProgressionMarker::activationValue)
        .Field("offset", &ProgressionMarker::offset)
        .Field("OnActivated", &ProgressionMarker::OnActivated)
        .Method("Activate", &ProgressionMarker::Activate);
}

}  // namespace Quillfen::UI
