#pragma once

#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/common/timer.h"

namespace Quillfen::CommonTools::Timer {

// What the dispatcher and the spawner share: while enabled they follow a timer's run and act
// once on each time key it reaches. When one tick passes several keys, only the last one
// reached (in list order, which is meant to be sorted) acts; a key acts again only once the
// count goes back (a new launch, a Reset).
class TimeKeyFollower : public engine::Component {
public:
    engine::Ref<Timer> timer;  // authored

    // Both fail with the null-reference error when the timer is missing.
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual int PairCount() const = 0;
    virtual float KeyAt(int index) const = 0;
    // The pair at `index` was reached.
    virtual void Act(int index) = 0;

private:
    void OnUpdated(float normalizedTime);

    float _maxTime = 0;
    float _previousKey = -1;
    engine::ListenerId _launched;
    engine::ListenerId _updated;
};

struct TimeKeyEventPair {
    float timeKey = 0;  // seconds from the start of a run
    engine::BindableEvent<> event;
};

// Invokes each pair's event when the timer's run reaches its key.
class TimerBasedEventDispatcher : public TimeKeyFollower {
public:
    std::vector<TimeKeyEventPair> timeKeyEventPairs;  // authored

protected:
    int PairCount() const override { return static_cast<int>(timeKeyEventPairs.size()); }
    float KeyAt(int index) const override { return timeKeyEventPairs[index].timeKey; }
    void Act(int index) override { timeKeyEventPairs[index].event.Invoke(); }
};

struct TimeKeyPrefabPair {
    float timeKey = 0;  // seconds from the start of a run
    engine::Ref<engine::SceneObject> objectTemplate;
};

// Clones each pair's template under the container when the timer's run reaches its key, at the
// template's own position and rotation taken relative to the container.
class TimerBasedSpawner : public TimeKeyFollower {
public:
    std::vector<TimeKeyPrefabPair> timeKeyPrefabPairs;  // authored
    engine::Ref<engine::Transform> container;           // authored

protected:
    int PairCount() const override { return static_cast<int>(timeKeyPrefabPairs.size()); }
    float KeyAt(int index) const override { return timeKeyPrefabPairs[index].timeKey; }
    // A pair without a template fails with the null-reference error.
    void Act(int index) override;
};

}  // namespace Quillfen::CommonTools::Timer
