#pragma once

#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "framework/scriptable/references.h"

// Fires callbacks as the race progression climbs past thresholds: each time a check sees the
// progression at or above a threshold that the previous check saw it below, in list order.
class ProgressionDisplay : public engine::Component {
public:
    enum class LifecycleEvent { WhenEnabled = 0, EveryFrame = 1, Script = 2 };
    struct ProgressionEvent {
        float threshold = 0;
        engine::BindableEvent<> callback;
    };

    LifecycleEvent progressionCheckingMode = LifecycleEvent::WhenEnabled;  // authored
    Quillfen::References::FloatReference progressionValue;                 // authored
    std::vector<ProgressionEvent> callbacks;                               // authored
    float previousCompletion = 0;

    void CheckProgression();

    void OnEnable() override;
    void OnUpdate() override;
};
