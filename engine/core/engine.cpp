/*
 * Drives the main loop: one Tick advances the clocks, then leads modules, component callbacks and
 * routines through a fixed order of passes. Physics runs in whole steps that catch up with game
 * time, so a frame may hold none or several. QueueDestroy only notes an id for the flush after
 * rendering, while DestroyNow acts at once, choosing by the object's dynamic type who carries it
 * out.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

Engine* gCurrent = nullptr;

// Fixed steps are due while the physics clock trails game time by a whole step; sums of frame
// times carry rounding, so a step this close to due counts as due.
constexpr double kStepTolerance = 1e-6;
// The weight of the newest frame in the smoothed frame time.
constexpr float kSmoothing = 0.2f;

}  // namespace

Engine::Engine(EngineSettings settings) : previous_(gCurrent) {
    clock_.fixedDeltaTime = settings.fixedDeltaTime;
    clock_.maximumDeltaTime = settings.maximumDeltaTime;
    // Set before the members below are built, so Current() already answers inside their
    // constructors.
    gCurrent = this;
    project_ = std::make_unique<ProjectSettings>();
    assets_ = std::make_unique<AssetDatabase>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Scenes go first, with their disable and destroy calls, while everything they use lives.
    scenes_->UnloadEverything();
    // Modules go before the asset database, which therefore still exists while they are destroyed.
    modules_.clear();
    assets_.reset();
    if (gCurrent == this) gCurrent = previous_;
}

void Engine::SetProject(ProjectSettings settings) {
    *project_ = std::move(settings);
    for (auto& module : modules_) module->UseProject(*this, *project_);
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}

Engine* Engine::TryCurrent() {
    return gCurrent;
}

void Engine::Tick(float frameSeconds) {
    if (inTick_) throw std::logic_error("Engine::Tick was called from inside a frame");
    inTick_ = true;
    AdvanceClocks(frameSeconds);
    for (auto& module : modules_) module->ProcessInput(*this);
    RunFixedSteps();
    lifecycle_.RunStart();
    lifecycle_.RunUpdate();
    routines_.ResumeFramePass();
    for (auto& module : modules_) module->Animate(*this, clock_.deltaTime);
    lifecycle_.RunAfterUpdate();
    for (auto& module : modules_) module->Render(*this);
    FlushDestroyQueue();
    scenes_->EndOfFrame();
    for (auto& module : modules_) module->EndOfFrame(*this);
    inTick_ = false;
}

void Engine::AdvanceClocks(float frameSeconds) {
    Clock& c = clock_;
    const float real = std::max(0.0f, frameSeconds);
    ++c.frameCount;
    c.unscaledDeltaTime = real;
    c.unscaledTime += real;
    // The cap applies after scaling: with a maximum of 1/3, a 0.5 s frame at scale 1 moves game
    // time by 0.333 but unscaled time by 0.5.
    c.deltaTime = std::min(real * c.timeScale, c.maximumDeltaTime);
    c.time += c.deltaTime;
    // The first frame seeds the average; after 0.010, a frame of 0.020 gives 0.012.
    c.smoothDeltaTime = c.frameCount == 1
                            ? c.deltaTime
                            : c.smoothDeltaTime + (c.deltaTime - c.smoothDeltaTime) * kSmoothing;
    routines_.SetNow(c.frameCount, c.time, c.unscaledTime);
}

void Engine::RunFixedSteps() {
    Clock& c = clock_;
    // A zero step would keep the loop below from ever ending; the negated test turns away NaN too.
    if (!(c.fixedDeltaTime > 0.0f)) return;
    // With steps of 0.02, a 0.05 frame runs two and leaves 0.01 over; a following 0.01 frame then
    // completes the third.
    while (c.fixedTime + c.fixedDeltaTime <= c.time + kStepTolerance) {
        c.fixedTime += c.fixedDeltaTime;
        c.inFixedStep = true;
        lifecycle_.RunPhysicsStep();
        routines_.ResumePhysicsPass();
        for (auto& module : modules_) module->StepPhysics(*this, c.fixedDeltaTime);
        for (auto& module : modules_) module->AfterPhysicsStep(*this);
        c.inFixedStep = false;
    }
}

void Engine::QueueDestroy(Object& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    // An id, not a pointer: the object may be gone by the time of the flush, which then skips it.
    destroyQueue_.push_back(object.Id());
}

void Engine::FlushDestroyQueue() {
    // Destroying may queue more (a component's destroy call destroying another object): those
    // go in the same flush.
    while (!destroyQueue_.empty()) {
        // The swap leaves destroyQueue_ free to take new requests while the loop walks the other
        // vector.
        destroying_.swap(destroyQueue_);
        for (ObjectId id : destroying_) {
            if (Object* object = ObjectTable::Find(id)) DestroyNow(*object);
        }
        destroying_.clear();
    }
}

void Engine::DestroyNow(Object& object) {
    if (auto* sceneObject = dynamic_cast<SceneObject*>(&object)) {
        lifecycle_.DestroyNow(*sceneObject);
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        lifecycle_.DestroyNow(*component);
    } else if (auto* asset = dynamic_cast<Asset*>(&object)) {
        assets_->Release(*asset);
    } else if (auto* scene = dynamic_cast<Scene*>(&object)) {
        scenes_->UnloadNow(*scene);
    } else {
        Log::Error("this kind of object cannot be destroyed", &object);
    }
}

void Destroy(Object& object) {
    // Throws std::logic_error when no engine is current.
    Engine::Current().QueueDestroy(object);
}

void DestroyImmediate(Object& object) {
    Engine::Current().DestroyNow(object);
}

}  // namespace engine
