/*
 * Feeds a timer's progress to a gauge, an image or a text while the component is enabled. The base
 * template subscribes in OnEnable, draws a starting state at once and unsubscribes in OnDisable;
 * subclasses supply ShowStart and Show, which write to the output found in OnCreate.
 */
#include "framework/ui/timer_feeders.h"

#include <fmt/format.h>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "framework/ui/formatting.h"

namespace Quillfen::UI {

template <class Output>
void TimerFeeder<Output>::OnEnable() {
    CommonTools::Timer::Timer& source = *timer;
    // Remembers the timer actually subscribed to, so OnDisable detaches from that one even if
    // `timer` has been reassigned since.
    _subscribed = &source;
    _listener = source.Updated.AddListener(
        [this](float normalizedTime, float timeLeft) { Show(normalizedTime, timeLeft); });
    // Draws straight away, so the output does not show an old value until the timer's first
    // update.
    ShowStart();
}

template <class Output>
void TimerFeeder<Output>::OnDisable() {
    if (CommonTools::Timer::Timer* source = _subscribed.Get())
        source->Updated.RemoveListener(_listener);
    _subscribed = nullptr;
}

void TimerToGauge::ShowStart() {
    Target().OnProgress(fillMode == FillMode::Fill ? 0.0f : 1.0f);
}

// At a normalized time of 0.25, Fill reports 0.25 and Unfill 0.75.
void TimerToGauge::Show(float normalizedTime, float) {
    Target().OnProgress(fillMode == FillMode::Fill ? normalizedTime : 1 - normalizedTime);
}

void TimerToImage::ShowStart() {
    Target().SetFillAmount(fillMode == FillMode::Fill ? 0.0f : 1.0f);
}

void TimerToImage::Show(float normalizedTime, float) {
    Target().SetFillAmount(fillMode == FillMode::Fill ? normalizedTime : 1 - normalizedTime);
}

void TimerToText::ShowStart() {
    Show(0, timer->Time());
}

void TimerToText::Show(float, float timeLeft) {
    engine::Text& label = Target();
    if (textFormat.empty()) {
        // AppendGeneral adds to the buffer, so the previous text has to go first.
        _buffer.clear();
        AppendGeneral(_buffer, timeLeft);
    } else if (!FormatDuration(_buffer, ToMilliseconds(timeLeft), textFormat, &_error)) {
        engine::Log::Error(fmt::format("TimerToText: the format '{}' is not a duration pattern: {}",
                                       textFormat, _error),
                           this);
        // A format that fails leaves the label with its last text, and the error is logged again
        // on each call.
        return;
    }
    label.SetText(_buffer);
}

// OnEnable and OnDisable are defined in this source file, so a feeder for another output type
// needs its own instantiation here to link.
template class TimerFeeder<Gauge>;
template class TimerFeeder<engine::Image>;
template class TimerFeeder<engine::Text>;

ENGINE_REGISTER_ENUM(TimerToGauge::FillMode, "TimerToGauge.FillMode",
                     {{"Fill", TimerToGauge::FillMode::Fill},
                      {"Unfill", TimerToGauge::FillMode::Unfill}});
ENGINE_REGISTER_ENUM(TimerToImage::FillMode, "TimerToImage.FillMode",
                     {{"Fill", TimerToImage::FillMode::Fill},
                      {"Unfill", TimerToImage::FillMode::Unfill}});

ENGINE_REGISTER_TYPE(TimerToGauge, "TimerToGauge") {
    type.Field("timer", &TimerToGauge::timer).Field("fillMode", &TimerToGauge::fillMode);
}
ENGINE_REGISTER_TYPE(TimerToImage, "TimerToImage") {
    type.Field("timer", &TimerToImage::timer).Field("fillMode", &TimerToImage::fillMode);
}
ENGINE_REGISTER_TYPE(TimerToText, "TimerToText") {
    type.Field("timer", &TimerToText::timer).Field("textFormat", &TimerToText::textFormat);
}

}  // namespace Quillfen::UI
