#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/module.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/type_slot.h"
#include "engine/math/layer_mask.h"

namespace engine {

struct EngineSettings {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t seed = 0;
    // An engine that edits its scenes rather than playing them: no physics steps, and only the
    // component classes registered as running while editing (RunsInEditMode) come to life, so
    // a level can be opened, changed by its tools and saved without any game code running.
    bool editMode = false;
};

// What an engine keeps for the objects that live in it: clocks, the life cycle, routines, the
// modules and their phases, the single instances, the layer names and the random numbers. The
// scene graph reaches its engine through this; the runtime's Engine (the composition root)
// derives from it and adds the asset database, the scene manager and the frame itself.
class EngineCore {
public:
    virtual ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // The engine whose frame is running; outside every frame, the newest engine alive. Static
    // facades (Time, Physics, LayerMask's names) act on it.
    static EngineCore& Current();
    // Every static facade call asks, so it is one load.
    static EngineCore* TryCurrent() { return current_; }

    bool InTick() const { return inTick_; }
    // Whether the engine edits its scenes (EngineSettings::editMode) or plays them; fixed for the
    // engine's life.
    bool IsEditing() const { return editing_; }
    bool IsPlaying() const { return !editing_; }

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    Lifecycle& GetLifecycle() { return lifecycle_; }
    RoutineScheduler& Routines() { return routines_; }
    ServiceRegistry& Services() { return services_; }
    const ServiceRegistry& Services() const { return services_; }
    LayerNames& Layers() { return layers_; }
    const LayerNames& Layers() const { return layers_; }
    Random& GetRandom() { return random_; }

    // Adds a module, built from the engine (when it takes one) and `args`. Outside a frame it joins
    // its phases at once; during a frame it is usable at once but joins its phases when the frame
    // ends, so no phase's list changes while it is walked.
    template <class M, class... Args>
    M& AddModule(Args&&... args) {
        std::unique_ptr<M> module;
        if constexpr (std::is_constructible_v<M, EngineCore&, Args&&...>) {
            module = std::make_unique<M>(*this, std::forward<Args>(args)...);
        } else {
            module = std::make_unique<M>(std::forward<Args>(args)...);
        }
        M& added = *module;
        const std::size_t slot = detail::TypeSlot<M>();
        if (slot >= modulesByType_.size()) modulesByType_.resize(slot + 1, nullptr);
        if (!modulesByType_[slot]) modulesByType_[slot] = &added;
        Adopt(std::move(module));
        return added;
    }
    // The module of exactly that type, else the first one derived from it; null when none.
    template <class M>
    M* FindModule() const {
        const std::size_t slot = detail::TypeSlot<M>();
        if (slot < modulesByType_.size() && modulesByType_[slot])
            return static_cast<M*>(modulesByType_[slot]);
        for (const auto& module : modules_) {
            if (auto* match = dynamic_cast<M*>(module.get())) return match;
        }
        return nullptr;
    }
    std::size_t ModuleCount() const { return modules_.size(); }

    // Tells every module that handles it that a scene has loaded and come to life.
    void NotifySceneLoaded();

    // Queues a source's dispatch for after the current fixed step (once per step).
    void QueueStepEvents(StepEventSource& source);

    // Destroys the object at the end of the current (or next) frame.
    void QueueDestroy(Object& object);
    void DestroyNow(Object& object);

    // Per-engine counters: creation order of components (the tie-break of equal execution
    // orders), and versions that caches of transforms and layers compare against.
    std::uint64_t NextComponentSequence() { return ++componentSequence_; }
    std::uint64_t TransformVersion() const { return transformVersion_; }
    void TransformChanged() { ++transformVersion_; }
    std::uint64_t LayerVersion() const { return layerVersion_; }
    void LayerChanged() { ++layerVersion_; }

protected:
    explicit EngineCore(const EngineSettings& settings);

    // Runs every module of the phase, in order.
    void RunPhase(FramePhase phase);
    // Hands the events gathered in a fixed step to game code.
    void DispatchStepEvents();
    // Destruction queued during the frame.
    void FlushDestroyQueue();
    // Modules added during the frame take their places.
    void JoinWaitingModules();
    // Marks the frame as running for InTick and Current; the runtime's Tick holds one.
    class FrameScope {
    public:
        explicit FrameScope(EngineCore& engine);
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        EngineCore& engine_;
    };

    // Objects that core does not own (assets, scenes) are destroyed by whoever owns them.
    virtual void DestroyOther(Object& object);
    // A module was added (before it joins its phases): the runtime hands it its settings.
    virtual void ModuleAdded(EngineModule&) {}

    // The modules in the order they were added; for the composition root's teardown.
    void DestroyModules();

private:
    friend class Engine;

    // Which engine is current, worked out again whenever an engine is made, goes, or starts or
    // ends a frame.
    static void UpdateCurrent();
    static inline thread_local EngineCore* current_ = nullptr;

    struct PhaseEntry {
        int order;
        std::uint64_t sequence;
        EngineModule* module;
    };

    void Adopt(std::unique_ptr<EngineModule> module);
    void Join(EngineModule& module);

    Clock clock_;
    Lifecycle lifecycle_;
    RoutineScheduler routines_;
    ServiceRegistry services_;
    LayerNames layers_;
    Random random_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<EngineModule*> modulesByType_;
    std::array<std::vector<PhaseEntry>, kFramePhaseCount> phases_;
    std::vector<EngineModule*> waitingModules_;
    std::uint64_t moduleSequence_ = 0;
    std::vector<StepEventSource*> stepEvents_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> destroying_;
    std::uint64_t componentSequence_ = 0;
    std::uint64_t transformVersion_ = 0;
    std::uint64_t layerVersion_ = 0;
    bool inTick_ = false;
    bool editing_ = false;
};

// The engine an object lives in: a scene object's, a component's, a scene's or an asset's;
// null for an object that belongs to none.
EngineCore* EngineOf(const Object& object);

// Destroys a scene object, a component, a scene or a shared asset at the end of the frame of its
// engine; links to it read as none from then on.
void Destroy(Object& object);
// Destroys it now. Meant for tools and tests; inside the frame prefer Destroy.
void DestroyImmediate(Object& object);

}  // namespace engine
