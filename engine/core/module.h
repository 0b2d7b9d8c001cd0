#pragma once

#include <string_view>
#include <vector>

namespace engine {

class EngineCore;

// The points of a frame at which platform modules run, in frame order. The frame itself
// (README, "The frame") interleaves them with the components' calls:
//
//   clocks, Input,
//   each fixed step: components' physics steps, physics-step routines, FixedStep, step events,
//   first-frame calls, BeforeUpdate, components' updates, Update, waiting routines,
//   Animate, Tweens, components' after-updates, AfterUpdate, Layout, Particles, Render,
//   deferred destruction, scene loads, EndOfFrame, modules added during the frame join.
enum class FramePhase : int {
    Input,         // queued pointer and keyboard events become action phases and callbacks
    FixedStep,     // one simulation step of exactly the fixed time step
    BeforeUpdate,  // before the components' frame updates (navigation agents)
    Update,        // after the components' frame updates
    Animate,       // after the waiting routines: animators
    Tweens,        // after the animators
    AfterUpdate,   // after the components' after-updates (virtual cameras)
    Layout,        // user-interface layout, once everything has moved
    Particles,     // particle systems emit and move their particles, from where emitters now are
    Render,
    EndOfFrame,  // after deferred destruction and scene loads: asynchronous work reports back
};
inline constexpr int kFramePhaseCount = 11;

std::string_view ToString(FramePhase phase);

// Where a module runs: a phase, and its order among the modules of that phase (lower first;
// equal orders run in the order the modules joined).
struct PhaseSlot {
    FramePhase phase;
    int order = 0;
};

// A piece of the platform that takes part in the frame: physics, input, animation, layout,
// rendering, asynchronous work. It declares its phases once; the engine calls Run for each.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual std::vector<PhaseSlot> Phases() const = 0;
    virtual void Run(FramePhase phase, EngineCore& engine) = 0;
};

// A module that gets ready for a scene that has just loaded: builds now what it would otherwise
// build in the first frame that needs it (the physics world its collision structures), so that
// the first frame after a load costs no more than the others.
class SceneLoadHandler {
public:
    virtual ~SceneLoadHandler() = default;
    virtual void SceneLoaded() = 0;
    // Handlers are told lowest order first, and in the order their modules came among equals.
    // One whose work the first frame reads at once goes late, so that the rest of the load does
    // not push it out of the caches before that frame.
    virtual int SceneLoadedOrder() const { return 0; }
};

// Something that gathered events during a fixed step (trigger enters, say) and hands them to
// game code after the step, at a point where no module list is being walked.
class StepEventSource {
public:
    virtual ~StepEventSource() = default;
    virtual void DispatchStepEvents() = 0;
};

}  // namespace engine
