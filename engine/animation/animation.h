#pragma once

#include <string_view>
#include <vector>

#include "engine/animation/animated_channels.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

// The legacy animation player: plays one clip at a time on its object and the objects below it,
// with no graph. Before its first frame it starts its default clip if `playAutomatically` (and
// nothing was played before); a clip that does not loop stops at its end and holds its last pose.
class Animation : public Component {
public:
    Ref<AnimationClip> clip;                // the default clip
    std::vector<Ref<AnimationClip>> clips;  // others it can play, by name
    bool playAutomatically = true;

    // Plays the default clip, or the clip of that name, from its start; false when there is none.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // For authored bindings, which pass names as text.
    void PlayNamed(std::string name) { Play(std::string_view(name)); }

    // Advances the clip playing by `deltaTime` seconds of game time and poses the objects; the
    // engine calls it every frame while the player is enabled.
    void Update(float deltaTime);

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    bool Start(AnimationClip* played);
    int BindingOf(const AnimationClip& played);

    Ref<AnimationClip> playing_;
    double time_ = 0;
    bool started_ = false;
    std::vector<ObjectId> bound_;  // the clips bound to channels_, by their index there
    AnimatedChannels channels_;
};

}  // namespace engine
