#pragma once

#include <vector>

#include "engine/core/module.h"
#include "engine/core/walk_list.h"

namespace engine {

class Animation;
class Animator;
class EngineCore;

// The engine's animation module: in the frame's Animate phase (after the waiting routines) it
// advances every enabled animator and animation player by the frame's game time.
class AnimationSystem : public EngineModule {
public:
    // The engine's module, added on first use.
    static AnimationSystem& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

    void Add(Animator& animator) { animators_.Add(animator); }
    void Remove(Animator& animator) { animators_.Remove(animator); }
    void Add(Animation& animation) { animations_.Add(animation); }
    void Remove(Animation& animation) { animations_.Remove(animation); }

    std::size_t AnimatorCount() const { return animators_.Count(); }

private:
    WalkList<Animator> animators_;
    WalkList<Animation> animations_;
};

}  // namespace engine
