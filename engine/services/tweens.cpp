/*
 * Advances every running tween once per frame, in the Tweens phase, by the clock's delta time. To
 * queues an entry, Run seeks it to its elapsed fraction and hands the eased value to its setter,
 * and Kill only marks entries dead. Entries are erased in one place, at the end of Run, so setters
 * may start or kill tweens while the list is being walked.
 */
#include "engine/services/tweens.h"

#include <tweeny/tweeny.h>

#include <algorithm>

#include "engine/core/engine_core.h"
#include "engine/core/ref.h"
#include "engine/core/safe_call.h"

namespace engine {

struct TweenService::Playing {
    TweenId id;
    Ref<Object> target;
    std::function<void(float)> setter;
    tweeny::tween<float> tween;
    float duration = 0;
    float elapsed = 0;
    bool dead = false;
};

TweenService::TweenService(EngineCore& engine) : engine_(engine) {}
TweenService::~TweenService() = default;

TweenService& TweenService::Install(EngineCore& engine) {
    if (auto* service = engine.FindModule<TweenService>()) return *service;
    return engine.AddModule<TweenService>();
}

TweenId TweenService::To(const Object& target, std::function<float()> getter,
                         std::function<void(float)> setter, float endValue, float duration,
                         const AnimationCurve& ease) {
    auto playing = std::make_unique<Playing>();
    // Ids start at 1, so a default TweenId of 0 matches no tween.
    playing->id = TweenId{++nextId_};
    playing->target = const_cast<Object*>(&target);
    playing->setter = std::move(setter);
    playing->duration = duration;
    // The library's progress is driven by seeking to the elapsed fraction of game time; its own
    // step unit (whole units of `during`) would round short frames away.
    playing->tween = tweeny::from(getter()).to(endValue).during(1000).via(
        [ease](float p, float from, float to) { return from + (to - from) * ease.Evaluate(p); });
    const TweenId id = playing->id;
    tweens_.push_back(std::move(playing));
    return id;
}

void TweenService::Kill(TweenId id) {
    for (auto& playing : tweens_) {
        // Marked rather than erased, because a setter may call this in the middle of Run's loop; a
        // tween killed there before its turn is not written that frame.
        if (playing->id == id) playing->dead = true;
    }
}

void TweenService::Kill(const Object& target) {
    for (auto& playing : tweens_) {
        if (playing->target.Get() == &target) playing->dead = true;
    }
}

bool TweenService::IsPlaying(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& playing) {
        return playing->id == id && !playing->dead && playing->target.Get();
    });
}

std::size_t TweenService::PlayingCount() const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](const auto& p) { return !p->dead && p->target.Get(); }));
}

std::vector<PhaseSlot> TweenService::Phases() const {
    return {{FramePhase::Tweens, 0}};
}

void TweenService::Run(FramePhase, EngineCore& engine) {
    const float dt = engine.GetClock().deltaTime;
    // Tweens started by a setter join next frame: only those here now advance.
    const std::size_t count = tweens_.size();
    // Indexed on purpose: a setter that calls To may reallocate the vector and invalidate
    // iterators. The Playing reference stays valid, since each entry has its own heap allocation.
    for (std::size_t i = 0; i < count; ++i) {
        Playing& playing = *tweens_[i];
        Object* target = playing.target.Get();
        if (playing.dead || !target) {
            playing.dead = true;
            continue;
        }
        playing.elapsed += dt;
        // With a duration of 0.5 and frames of 0.2, the fractions are 0.4, 0.8 and then 1.2 capped
        // to 1, so the last write lands on the curve's end.
        const float fraction =
            playing.duration > 0 ? std::min(playing.elapsed / playing.duration, 1.0f) : 1.0f;
        const float value = playing.tween.seek(fraction, true);
        SafeCall(target, [&] { playing.setter(value); });
        if (fraction >= 1.0f) playing.dead = true;
    }
    std::erase_if(tweens_, [](const auto& playing) { return playing->dead; });
}

}  // namespace engine
