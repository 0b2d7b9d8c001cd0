/*
 * Plays one clip at a time through AnimatedChannels. Start sets `playing_` and rewinds `time_`;
 * from then on Update, run by the AnimationSystem that the component joins while enabled, binds
 * the clip on first use, poses the objects and then fires the events. `started_` records that play
 * was asked for, which keeps OnStart from replacing it.
 */
#include "engine/animation/animation.h"

#include "engine/animation/animation_system.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"

namespace engine {

void Animation::OnEnable() {
    AnimationSystem::Install(GetEngine()).Add(*this);
}

void Animation::OnStart() {
    if (playAutomatically && !started_) Play();
}

void Animation::OnDisable() {
    // Looks the system up without installing one just to leave it. `playing_` and `time_` stay, so
    // later updates go on from the same time.
    if (auto* system = GetEngine().FindModule<AnimationSystem>()) system->Remove(*this);
}

bool Animation::Play() {
    return Start(clip.Get());
}

bool Animation::Play(std::string_view name) {
    if (AnimationClip* own = clip.Get(); own && own->Name() == name) return Start(own);
    for (const Ref<AnimationClip>& other : clips) {
        if (AnimationClip* candidate = other.Get(); candidate && candidate->Name() == name)
            return Start(candidate);
    }
    return false;
}

bool Animation::Start(AnimationClip* played) {
    started_ = true;
    if (!played) return false;
    playing_ = played;
    time_ = 0;
    return true;
}

void Animation::Stop() {
    playing_.Reset();
}

bool Animation::IsPlaying() const {
    return static_cast<bool>(playing_);
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationClip* played = playing_.Get();
    return played && played->Name() == name;
}

// `bound_[i]` must be the clip that `channels_` knows as i, so both grow together here and neither
// may be cleared alone.
int Animation::BindingOf(const AnimationClip& played) {
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        if (bound_[i] == played.Id()) return static_cast<int>(i);
    }
    bound_.push_back(played.Id());
    return channels_.Bind(played, GetTransform());
}

void Animation::Update(float deltaTime) {
    const AnimationClip* played = playing_.Get();
    if (!played) return;
    const int binding = BindingOf(*played);
    const double before = time_;
    time_ += deltaTime;
    // A 1 s clip going from 0.95 to 1.05 ends: Blend holds it at 1, and events are due up to 1.05.
    const bool ends = !played->loop && time_ >= played->Length();
    channels_.Begin();
    channels_.Blend(binding, time_, 1.0f);
    channels_.Apply();
    // Read before the events, whose methods may release the clip.
    const ObjectId id = played->Id();
    AnimatedChannels::FireEvents(*played, before, time_, ends, Owner());
    // An event may have started another clip: only the clip that ended stops.
    if (ends && playing_.Id() == id) playing_.Reset();
}

ENGINE_REGISTER_TYPE(Animation, "Animation") {
    // The cast picks the overload of Play that takes no name.
    type.Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Method("Play", static_cast<bool (Animation::*)()>(&Animation::Play))
        .Method("PlayClip", &Animation::PlayNamed)
        .Method("Stop", &Animation::Stop);
}

}  // namespace engine
