/*
 * Turns a timer's progress into actions at authored times. Enabling subscribes to the timer's
 * launch and tick events; a tick is converted back to seconds, matched to the last listed key at
 * or below it, and handed to Act when that key differs from the previous one.
 */
#include "framework/common/timer_based_dispatch.h"

#include "engine/content/registration.h"
#include "engine/scene/instantiate.h"

namespace Quillfen::CommonTools::Timer {

void TimeKeyFollower::OnEnable() {
    Timer& followed = *timer;
    _maxTime = followed.Time();
    // Forgetting the key lets a new run repeat it: a lone key at 0 would otherwise equal the
    // previous key and stay silent.
    _launched = followed.Launched.AddListener([this] { _previousKey = -1; });
    _updated = followed.Updated.AddListener(
        [this](float normalizedTime, float) { OnUpdated(normalizedTime); });
}

void TimeKeyFollower::OnDisable() {
    Timer& followed = *timer;
    followed.Launched.RemoveListener(_launched);
    followed.Updated.RemoveListener(_updated);
}

void TimeKeyFollower::OnUpdated(float normalizedTime) {
    const float elapsed = _maxTime * normalizedTime;
    float reachedKey = -1;
    int chosen = -1;
    // With a run of 10 seconds, a normalized time of 0.42 gives 4.2, so keys 1, 4 and 7 choose
    // index 1. Of two equal keys, the later pair acts.
    for (int i = 0; i < PairCount(); ++i) {
        if (KeyAt(i) <= elapsed) {
            reachedKey = KeyAt(i);
            chosen = i;
        }
    }
    if (reachedKey == _previousKey) return;
    _previousKey = reachedKey;
    if (chosen >= 0) Act(chosen);
}

void TimerBasedSpawner::Act(int index) {
    engine::Instantiate(*timeKeyPrefabPairs[index].objectTemplate, container.Get());
}

ENGINE_REGISTER_TYPE(TimeKeyEventPair, "TimeKeyEventPair") {
    type.Field("timeKey", &TimeKeyEventPair::timeKey).Field("event", &TimeKeyEventPair::event);
}

ENGINE_REGISTER_TYPE(TimeKeyPrefabPair, "TimeKeyPrefabPair") {
    type.Field("timeKey", &TimeKeyPrefabPair::timeKey)
        .Field("objectTemplate", &TimeKeyPrefabPair::objectTemplate);
}

ENGINE_REGISTER_TYPE(TimerBasedEventDispatcher, "TimerBasedEventDispatcher") {
    type.Field("timer", &TimerBasedEventDispatcher::timer)
        .Field("timeKeyEventPairs", &TimerBasedEventDispatcher::timeKeyEventPairs);
}

ENGINE_REGISTER_TYPE(TimerBasedSpawner, "TimerBasedSpawner") {
    type.Field("timer", &TimerBasedSpawner::timer)
        .Field("timeKeyPrefabPairs", &TimerBasedSpawner::timeKeyPrefabPairs)
        .Field("container", &TimerBasedSpawner::container);
}

}  // namespace Quillfen::CommonTools::Timer
