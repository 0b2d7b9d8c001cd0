#include "engine/runtime/engine.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/editor_drawing.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

// Fixed steps are due while the physics clock trails game time by a whole step; sums of frame
// times carry rounding, so a step this close to due counts as due.
constexpr double kStepTolerance = 1e-6;
// The weight of the newest frame in the smoothed frame time (Clock::smoothDeltaTime says how it
// is worked out).
constexpr float kSmoothing = 0.2f;

// The C library keeps small freed blocks in "fast bins" and sweeps them all up on the first
// large request that comes after: once a level's load has freed its many small blocks (the
// parsed scene, above all), the first frame, or whichever later frame first grows an array,
// pays a sweep of the whole heap, cache misses and all: the one long frame of a race's
// opening. Without fast bins a block is merged with its neighbours as it is freed, during the
// load; the per-thread cache in front of the bins still serves small blocks as quickly.
void KeepTheHeapTidyAsItFrees() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MXFAST, 0); });
#endif
}

}  // namespace

Engine::Engine(EngineSettings settings) : EngineCore(settings) {
    KeepTheHeapTidyAsItFrees();
    project_ = std::make_unique<ProjectSettings>();
    assets_ = std::make_unique<AssetDatabase>(*this);
    scenes_ = std::make_unique<SceneManager>(*this, *project_);
}

Engine::~Engine() {
    // Scenes go first, with their disable and destroy calls, while everything they use lives.
    scenes_->UnloadEverything();
    DestroyModules();
    assets_.reset();
}

Engine& Engine::Current() {
    return Of(EngineCore::Current());
}

Engine* Engine::TryCurrent() {
    EngineCore* core = EngineCore::TryCurrent();
    return core ? &Of(*core) : nullptr;
}

void Engine::SetProject(ProjectSettings settings) {
    *project_ = std::move(settings);
    for (std::size_t i = 0; i < ModuleCount(); ++i) {
        if (auto* user = dynamic_cast<ProjectUser*>(modules_[i].get())) user->UseProject(*project_);
    }
}

void Engine::ModuleAdded(EngineModule& module) {
    if (auto* user = dynamic_cast<ProjectUser*>(&module)) user->UseProject(*project_);
    // The editor's drawing draws the open scenes, persistent objects included.
    if (auto* drawing = dynamic_cast<EditorDrawing*>(&module)) {
        drawing->SetSceneSource([this](std::vector<Scene*>& scenes) {
            for (int i = 0; i < scenes_->SceneCount(); ++i) scenes.push_back(&scenes_->SceneAt(i));
            scenes.push_back(&scenes_->PersistentScene());
        });
    }
}

void Engine::DestroyOther(Object& object) {
    if (auto* asset = dynamic_cast<Asset*>(&object)) {
        assets_->Release(*asset);
    } else if (auto* scene = dynamic_cast<Scene*>(&object)) {
        scenes_->UnloadNow(*scene);
    } else {
        EngineCore::DestroyOther(object);
    }
}

void Engine::Tick(float frameSeconds) {
    FrameScope frame(*this);
    AdvanceClocks(frameSeconds);
    if (IsEditing()) return TickEditing();
    RunPhase(FramePhase::Input);
    RunFixedSteps();
    GetLifecycle().RunStart();
    RunPhase(FramePhase::BeforeUpdate);
    GetLifecycle().RunUpdate();
    RunPhase(FramePhase::Update);
    Routines().ResumeFramePass();
    RunPhase(FramePhase::Animate);
    RunPhase(FramePhase::Tweens);
    GetLifecycle().RunAfterUpdate();
    RunPhase(FramePhase::AfterUpdate);
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Particles);
    RunPhase(FramePhase::Render);
    FlushDestroyQueue();
    scenes_->EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
    JoinWaitingModules();
}

void Engine::TickEditing() {
    RunPhase(FramePhase::Input);
    GetLifecycle().RunStart();
    GetLifecycle().RunUpdate();
    GetLifecycle().RunAfterUpdate();
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Render);
    FlushDestroyQueue();
    scenes_->EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
    JoinWaitingModules();
}

void Engine::AdvanceClocks(float frameSeconds) {
    Clock& c = GetClock();
    const float real = std::max(0.0f, frameSeconds);
    ++c.frameCount;
    c.unscaledDeltaTime = real;
    c.unscaledTime += real;
    c.deltaTime = std::min(real * c.timeScale, c.maximumDeltaTime);
    c.time += c.deltaTime;
    c.smoothDeltaTime = c.frameCount == 1
                            ? c.deltaTime
                            : c.smoothDeltaTime + (c.deltaTime - c.smoothDeltaTime) * kSmoothing;
    Routines().SetNow(c.frameCount, c.time, c.unscaledTime);
}

void Engine::RunFixedSteps() {
    Clock& c = GetClock();
    if (!(c.fixedDeltaTime > 0.0f)) return;
    while (c.fixedTime + c.fixedDeltaTime <= c.time + kStepTolerance) {
        c.fixedTime += c.fixedDeltaTime;
        c.inFixedStep = true;
        GetLifecycle().RunPhysicsStep();
        Routines().ResumePhysicsPass();
        RunPhase(FramePhase::FixedStep);
        DispatchStepEvents();
        c.inFixedStep = false;
    }
}

void ApplyProject(Engine& engine, ProjectSettings settings) {
    engine.GetClock().fixedDeltaTime = settings.fixedTimeStep;
    engine.Layers().Set(settings.layers);
    engine.Assets().SetContentRoot(settings.contentRoot);
    engine.SetProject(std::move(settings));
}

}  // namespace engine
