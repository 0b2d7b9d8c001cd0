/*
 * Updates the animation components whenever the Animate phase runs, with one delta time read from
 * the clock for all of them. Animators go before Animations, each update in its own SafeCall.
 */
#include "engine/animation/animation_system.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/core/engine_core.h"
#include "engine/core/safe_call.h"

namespace engine {

AnimationSystem& AnimationSystem::Install(EngineCore& engine) {
    // Reusing the module lets every component call this as it is enabled.
    if (auto* system = engine.FindModule<AnimationSystem>()) return *system;
    return engine.AddModule<AnimationSystem>();
}

std::vector<PhaseSlot> AnimationSystem::Phases() const {
    return {{FramePhase::Animate, 0}};
}

void AnimationSystem::Run(FramePhase, EngineCore& engine) {
    const float deltaTime = engine.GetClock().deltaTime;
    animators_.ForEach([deltaTime](Animator& animator) {
        SafeCall(&animator, [&] { animator.Update(deltaTime); });
    });
    animations_.ForEach([deltaTime](Animation& animation) {
        SafeCall(&animation, [&] { animation.Update(deltaTime); });
    });
}

}  // namespace engine
