#pragma once

namespace engine {

class Animator;

// Something that plays on an animator it is bound to (an animation feedback), which a fix-up
// binds to the animator of its own object.
class AnimatorBinding {
public:
    virtual ~AnimatorBinding() = default;
    virtual void SetBoundAnimator(Animator* animator) = 0;
};

}  // namespace engine
