#include "engine/core/engine_core.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Engines alive, oldest first, and the frames running, innermost last: Current() reads them.
// An engine lives on the one thread that made it, so these are the thread's own, and engines
// on other threads (a batch of races) never become current here.
thread_local std::vector<EngineCore*> gAlive;
thread_local std::vector<EngineCore*> gTicking;

const LayerNames& CurrentLayerNames() {
    EngineCore* engine = EngineCore::TryCurrent();
    return engine ? engine->Layers() : LayerNames::BuiltIn();
}

}  // namespace

namespace detail {
std::size_t NextTypeSlot() {
    // Slots are handed out on first use, which may come on any engine's thread.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

std::string_view ToString(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            return "Input";
        case FramePhase::FixedStep:
            return "FixedStep";
        case FramePhase::BeforeUpdate:
            return "BeforeUpdate";
        case FramePhase::Update:
            return "Update";
        case FramePhase::Animate:
            return "Animate";
        case FramePhase::Tweens:
            return "Tweens";
        case FramePhase::AfterUpdate:
            return "AfterUpdate";
        case FramePhase::Layout:
            return "Layout";
        case FramePhase::Particles:
            return "Particles";
        case FramePhase::Render:
            return "Render";
        case FramePhase::EndOfFrame:
            return "EndOfFrame";
    }
    return "?";
}

EngineCore::EngineCore(const EngineSettings& settings)
    : random_(settings.seed), editing_(settings.editMode) {
    lifecycle_.SetEditing(settings.editMode);
    clock_.fixedDeltaTime = settings.fixedDeltaTime;
    clock_.maximumDeltaTime = settings.maximumDeltaTime;
    static const bool namesInstalled = [] {
        LayerMask::SetNameSource(&CurrentLayerNames);
        return true;
    }();
    (void)namesInstalled;
    gAlive.push_back(this);
    UpdateCurrent();
}

EngineCore::~EngineCore() {
    DestroyModules();
    std::erase(gAlive, this);
    std::erase(gTicking, this);
    UpdateCurrent();
}

EngineCore& EngineCore::Current() {
    EngineCore* engine = TryCurrent();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

void EngineCore::UpdateCurrent() {
    if (!gTicking.empty()) {
        current_ = gTicking.back();
    } else {
        current_ = gAlive.empty() ? nullptr : gAlive.back();
    }
}

EngineCore::FrameScope::FrameScope(EngineCore& engine) : engine_(engine) {
    if (engine.inTick_) throw std::logic_error("Engine::Tick was called from inside a frame");
    engine.inTick_ = true;
    gTicking.push_back(&engine);
    UpdateCurrent();
}

EngineCore::FrameScope::~FrameScope() {
    engine_.inTick_ = false;
    if (!gTicking.empty() && gTicking.back() == &engine_) gTicking.pop_back();
    UpdateCurrent();
}

void EngineCore::Adopt(std::unique_ptr<EngineModule> module) {
    EngineModule& added = *module;
    modules_.push_back(std::move(module));
    ModuleAdded(added);
    if (inTick_) {
        waitingModules_.push_back(&added);
    } else {
        Join(added);
    }
}

void EngineCore::Join(EngineModule& module) {
    const std::uint64_t sequence = ++moduleSequence_;
    for (const PhaseSlot& slot : module.Phases()) {
        auto& list = phases_[static_cast<std::size_t>(slot.phase)];
        const PhaseEntry entry{slot.order, sequence, &module};
        auto at = std::upper_bound(
            list.begin(), list.end(), entry, [](const PhaseEntry& a, const PhaseEntry& b) {
                return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
            });
        list.insert(at, entry);
    }
}

void EngineCore::JoinWaitingModules() {
    // Joining runs no module code, so nothing is added while this walks.
    for (EngineModule* module : waitingModules_) Join(*module);
    waitingModules_.clear();
}

void EngineCore::RunPhase(FramePhase phase) {
    // Modules added while this runs wait for the end of the frame, so the list holds still.
    const auto& list = phases_[static_cast<std::size_t>(phase)];
    for (std::size_t i = 0; i < list.size(); ++i) list[i].module->Run(phase, *this);
}

void EngineCore::NotifySceneLoaded() {
    // A handler may add modules: the list is looked at afresh for each, and each handler is
    // told once, the modules it added included.
    std::vector<const SceneLoadHandler*> told;
    for (;;) {
        SceneLoadHandler* next = nullptr;
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            auto* handler = dynamic_cast<SceneLoadHandler*>(modules_[i].get());
            if (!handler || std::find(told.begin(), told.end(), handler) != told.end()) continue;
            if (!next || handler->SceneLoadedOrder() < next->SceneLoadedOrder()) next = handler;
        }
        if (!next) return;
        told.push_back(next);
        next->SceneLoaded();
    }
}

void EngineCore::QueueStepEvents(StepEventSource& source) {
    if (std::find(stepEvents_.begin(), stepEvents_.end(), &source) == stepEvents_.end())
        stepEvents_.push_back(&source);
}

void EngineCore::DispatchStepEvents() {
    // Handlers may queue more (a trigger handler that moves a body and simulates): by index.
    for (std::size_t i = 0; i < stepEvents_.size(); ++i) stepEvents_[i]->DispatchStepEvents();
    stepEvents_.clear();
}

void EngineCore::DestroyModules() {
    phases_ = {};
    waitingModules_.clear();
    stepEvents_.clear();
    modulesByType_.clear();
    // The newest first: a module may lean on one installed before it.
    while (!modules_.empty()) modules_.pop_back();
}

void EngineCore::QueueDestroy(Object& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.push_back(object.Id());
}

void EngineCore::FlushDestroyQueue() {
    // Destroying may queue more (a component's destroy call destroying another object): those
    // go in the same flush.
    while (!destroyQueue_.empty()) {
        destroying_.swap(destroyQueue_);
        for (ObjectId id : destroying_) {
            if (Object* object = ObjectTable::Find(id)) DestroyNow(*object);
        }
        destroying_.clear();
    }
}

void EngineCore::DestroyNow(Object& object) {
    if (auto* sceneObject = dynamic_cast<SceneObject*>(&object)) {
        lifecycle_.DestroyNow(*sceneObject);
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        lifecycle_.DestroyNow(*component);
    } else {
        DestroyOther(object);
    }
}

void EngineCore::DestroyOther(Object& object) {
    Log::Error("this kind of object cannot be destroyed", &object);
}

EngineCore* EngineOf(const Object& object) {
    if (auto* sceneObject = dynamic_cast<const SceneObject*>(&object))
        return &sceneObject->GetEngine();
    if (auto* component = dynamic_cast<const Component*>(&object))
        return component->HasOwner() ? &component->GetEngine() : nullptr;
    if (auto* scene = dynamic_cast<const Scene*>(&object)) return &scene->GetEngine();
    if (auto* asset = dynamic_cast<const Asset*>(&object)) return asset->OwningEngine();
    return nullptr;
}

void Destroy(Object& object) {
    if (EngineCore* engine = EngineOf(object)) {
        engine->QueueDestroy(object);
    } else {
        Log::Error("the object belongs to no engine, so it cannot be destroyed", &object);
    }
}

void DestroyImmediate(Object& object) {
    if (EngineCore* engine = EngineOf(object)) {
        engine->DestroyNow(object);
    } else {
        Log::Error("the object belongs to no engine, so it cannot be destroyed", &object);
    }
}

}  // namespace engine
