#pragma once

#include <string>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/common/timer.h"
#include "framework/ui/gauge.h"

namespace Quillfen::UI {

// Shows a countdown timer's progress on something on its own object while enabled.
template <class Output>
class TimerFeeder : public engine::Component {
public:
    engine::Ref<CommonTools::Timer::Timer> timer;  // authored

    void OnCreate() override { _output = GetComponent<Output>(); }
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void Show(float normalizedTime, float timeLeft) = 0;
    virtual void ShowStart() = 0;
    Output& Target() const { return *_output; }

    engine::Ref<Output> _output;

private:
    engine::Ref<CommonTools::Timer::Timer> _subscribed;
    engine::ListenerId _listener;
};

class TimerToGauge : public TimerFeeder<Gauge> {
public:
    enum class FillMode { Fill = 0, Unfill = 1 };
    FillMode fillMode = FillMode::Fill;  // authored

protected:
    void Show(float normalizedTime, float timeLeft) override;
    void ShowStart() override;
};

class TimerToImage : public TimerFeeder<engine::Image> {
public:
    enum class FillMode { Fill = 0, Unfill = 1 };
    FillMode fillMode = FillMode::Fill;  // authored

protected:
    void Show(float normalizedTime, float timeLeft) override;
    void ShowStart() override;
};

// The time left as text: a decimal number of seconds, or a duration pattern ("mm\:ss").
class TimerToText : public TimerFeeder<engine::Text> {
public:
    std::string textFormat;  // authored

protected:
    void Show(float normalizedTime, float timeLeft) override;
    void ShowStart() override;

private:
    std::string _buffer;
    std::string _error;
};

}  // namespace Quillfen::UI
