#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Engine;
class AssetDatabase;
struct ProjectSettings;
class SceneManager;

// A piece of the platform that takes part in the frame: input, physics, animation, rendering,
// asynchronous work. Modules run in the order they were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Queued input becomes action phases and callbacks.
    virtual void ProcessInput(Engine&) {}
    // One simulation step of exactly `step` seconds, after the components' physics steps.
    virtual void StepPhysics(Engine&, float /*step*/) {}
    // After the simulation step: trigger notifications and the like.
    virtual void AfterPhysicsStep(Engine&) {}
    // After the routines of the frame: animators and tweens advance by the frame time.
    virtual void Animate(Engine&, float /*deltaTime*/) {}
    virtual void Render(Engine&) {}
    // Last in the frame, after deferred destruction: asynchronous work reports back.
    virtual void EndOfFrame(Engine&) {}
    // When the engine takes project settings (and when the module joins an engine that has them).
    virtual void UseProject(Engine&, const ProjectSettings&) {}
};

struct EngineSettings {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
};

// The main loop. Owns the scenes, the life cycle, the routines and the modules; Tick runs one
// frame. Exactly one engine is current at a time (the newest one alive).
class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    // One frame of `frameSeconds` real seconds: clocks, input, fixed steps, first frames,
    // updates, routines, animation, after-updates, rendering, end of frame.
    void Tick(float frameSeconds);
    bool InTick() const { return inTick_; }

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    Lifecycle& GetLifecycle() { return lifecycle_; }
    RoutineScheduler& Routines() { return routines_; }
    SceneManager& Scenes() { return *scenes_; }
    AssetDatabase& Assets() { return *assets_; }
    // The project's settings (defaults until a project is applied, see ApplyProject).
    const ProjectSettings& Project() const { return *project_; }
    void SetProject(ProjectSettings settings);

    template <class M, class... Args>
    M& AddModule(Args&&... args) {
        auto module = std::make_unique<M>(std::forward<Args>(args)...);
        M& added = *module;
        modules_.push_back(std::move(module));
        added.UseProject(*this, Project());
        return added;
    }
    template <class M>
    M* FindModule() const {
        // The exact type first: facades look their module up on every call.
        for (const auto& module : modules_) {
            const EngineModule& candidate = *module;
            if (typeid(candidate) == typeid(M)) return static_cast<M*>(module.get());
        }
        for (const auto& module : modules_) {
            if (auto* match = dynamic_cast<M*>(module.get())) return match;
        }
        return nullptr;
    }

    // Destroys the object at the end of the current (or next) frame.
    void QueueDestroy(Object& object);
    void DestroyNow(Object& object);

private:
    void AdvanceClocks(float frameSeconds);
    void RunFixedSteps();
    void FlushDestroyQueue();

    Clock clock_;
    Lifecycle lifecycle_;
    RoutineScheduler routines_;
    std::unique_ptr<ProjectSettings> project_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> destroying_;
    Engine* previous_ = nullptr;
    bool inTick_ = false;
};

// Destroys a scene object, a component or a shared asset at the end of the frame; links to it
// read as none from then on.
void Destroy(Object& object);
// Destroys it now. Meant for tools and tests; inside the frame prefer Destroy.
void DestroyImmediate(Object& object);

}  // namespace engine
