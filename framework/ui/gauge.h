#pragma once

#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/gradient.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Quillfen::UI {

// A bar showing a progress from 0 (empty) to 1 (full) by up to three effects on images: a fill
// (the image's fill amount, or its rectangle resized inside its parent, the empty bar's frame),
// a colour from a gradient and a sprite from a list. The bar's length is measured once, when
// the gauge initialises.
class Gauge : public engine::Component {
public:
    enum class GaugeType { Fill = 0, Resize = 1 };
    enum class Dimension { Width = 0, Height = 1 };

    bool updateFill = true;                               // authored
    engine::Ref<engine::Image> graphicToFillUpdate;       // authored; the own image when empty
    GaugeType type = GaugeType::Fill;                     // authored
    Dimension dimension = Dimension::Width;               // authored
    bool updateColor = false;                             // authored
    engine::Ref<engine::Image> graphicToColorUpdate;      // authored
    engine::Gradient gaugeColor;                          // authored
    bool updateSprite = false;                            // authored
    engine::Ref<engine::Image> graphicToSpriteUpdate;     // authored
    std::vector<engine::Ref<engine::Texture2D>> sprites;  // authored, from empty to full
    float testFill = 0.5f;                                // authored: the editor's preview

    float FillAmount() const { return _fillAmount; }

    void OnProgress(float progress);
    // currentValue ÷ maxValue in floating point; a positive maxValue is the caller's to give.
    void OnProgress(int currentValue, int maxValue);
    void UpdateFill() { OnProgress(testFill); }
    void UpdateMaxSize();

    void OnCreate() override;
    void OnUpdate() override;

private:
    void Initialize();

    float _fillAmount = 0;
    engine::Ref<engine::RectTransform> _rectTransform;
    engine::Ref<engine::RectTransform> _gaugeContainer;
    engine::Rect _gaugeContainerRect;
    bool _initialized = false;
    bool _ready = false;  // initialisation found what the fill needs
    float _maxSize = 0;
};

// Animates a gauge on the same object towards a value with the engine's tweens.
class GaugeTween : public engine::Component {
public:
    float duration = 1;  // authored, seconds
    engine::AnimationCurve easeCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);  // authored

    void Init();
    // Neither stored nor killed: a second call while the first runs starts a second tween, and
    // both write the gauge until each ends.
    void TweenTo(float value);

    void OnCreate() override;

private:
    engine::Ref<Gauge> _gauge;
    float _value = 0;
};

// A mark on a gauge's bar at a fixed progress, which fires once when the gauge first reaches it.
class ProgressionMarker : public engine::Component {
public:
    engine::Ref<Gauge> gauge;             // authored
    float activationValue = 0.5f;         // authored, within [0, 1]
    engine::Vector3 offset;               // authored
    engine::BindableEvent<> OnActivated;  // authored

    void Activate();
    bool IsActivated() const { return _isActivated; }

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    void SetUp();

    engine::Ref<engine::RectTransform> _rectTransform;
    engine::Ref<engine::RectTransform> _container;
    engine::Rect _containerRect;
    bool _isActivated = false;
};

}  // namespace Quillfen::UI
