#pragma once

#include <string>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Animator;

// One feedback of a set: a trigger set on a bound animator (a button's squash, a screen's
// flash), and optionally a light haptic impact.
struct AnimationFeedback {
    Ref<Animator> animator;
    std::string trigger = "Play";
    bool vibrate = false;
};

// A feedback set: PlayFeedbacks plays every feedback of it, in order, then the authored
// `Played` callbacks (sounds, particles, anything bound in content). A feedback without its
// animator is skipped with a warning; the others still play.
class FeedbackPlayer : public Component {
public:
    std::vector<AnimationFeedback> feedbacks;  // authored
    BindableEvent<> Played;                    // authored

    void PlayFeedbacks();
};

}  // namespace engine
