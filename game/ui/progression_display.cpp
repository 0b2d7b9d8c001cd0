/*
 * Compares each progression with the one the previous check saw and invokes the callbacks whose
 * thresholds lie between. OnEnable and OnUpdate lead to the same CheckProgression, depending on
 * the mode; in Script mode neither calls it, and the registered method is the way in.
 */
#include "game/ui/progression_display.h"

#include "engine/content/registration.h"
#include "engine/core/log.h"

void ProgressionDisplay::CheckProgression() {
    if (progressionValue.IsMissing()) {
        engine::Log::Error("ProgressionDisplay: its shared progression is missing", this);
        return;
    }
    const float p = progressionValue.Value();
    for (ProgressionEvent& entry : callbacks) {
        // Going from 0.4 to 0.8 fires thresholds 0.5 and 0.8 but not 0.4, which was already
        // reached. A threshold of 0 does not fire on a first climb from the initial 0.
        if (previousCompletion < entry.threshold && entry.threshold <= p) entry.callback.Invoke();
    }
    // Stored even when the progression has fallen, so a later climb fires the same thresholds
    // again.
    previousCompletion = p;
}

void ProgressionDisplay::OnEnable() {
    if (progressionCheckingMode == LifecycleEvent::WhenEnabled) CheckProgression();
}

void ProgressionDisplay::OnUpdate() {
    if (progressionCheckingMode == LifecycleEvent::EveryFrame) CheckProgression();
}

ENGINE_REGISTER_ENUM(ProgressionDisplay::LifecycleEvent, "ProgressionDisplay.LifecycleEvent",
                     {{"WhenEnabled", ProgressionDisplay::LifecycleEvent::WhenEnabled},
                      {"EveryFrame", ProgressionDisplay::LifecycleEvent::EveryFrame},
                      {"Script", ProgressionDisplay::LifecycleEvent::Script}});

ENGINE_REGISTER_TYPE(ProgressionDisplay::ProgressionEvent, "ProgressionDisplay.ProgressionEvent") {
    type.Field("threshold", &ProgressionDisplay::ProgressionEvent::threshold)
        .Field("callback", &ProgressionDisplay::ProgressionEvent::callback);
}

ENGINE_REGISTER_TYPE(ProgressionDisplay, "ProgressionDisplay") {
    type.Field("progressionCheckingMode", &ProgressionDisplay::progressionCheckingMode)
        .Field("progressionValue", &ProgressionDisplay::progressionValue)
        .Field("callbacks", &ProgressionDisplay::callbacks)
        .Method("CheckProgression", &ProgressionDisplay::CheckProgression);
}
