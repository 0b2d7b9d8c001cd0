#pragma once

#include <memory>

#include "engine/core/engine_core.h"

namespace engine {

class AssetDatabase;
struct ProjectSettings;
class SceneManager;

// The composition root: an engine with its asset database, its scene manager, its modules and
// the project's settings; Tick runs one frame. Static facades act on the engine whose frame is
// running, else on the newest one alive (EngineCore::Current).
class Engine : public EngineCore {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine() override;

    static Engine& Current();
    static Engine* TryCurrent();
    // Every EngineCore is an Engine: this gives the composition root of the engine an object
    // lives in (a component's GetEngine(), say).
    static Engine& Of(EngineCore& core) { return static_cast<Engine&>(core); }

    // One frame of `frameSeconds` real seconds, in the order the README's "The frame" gives:
    // clocks, input, fixed steps (components' physics steps, physics-step routines, the
    // simulation, step events), first frames, updates, routines, animation, after-updates,
    // layout, particles, rendering, and the end of the frame. An engine that edits its scenes
    // runs the frame of an editor instead: clocks, input, the first frames, updates and
    // after-updates of the components that live while editing, layout, rendering and the end of
    // the frame; no physics steps, routines, animation, tweens, cameras or particles.
    void Tick(float frameSeconds);

    SceneManager& Scenes() { return *scenes_; }
    AssetDatabase& Assets() { return *assets_; }
    // The project's settings (defaults until a project is applied, see ApplyProject).
    const ProjectSettings& Project() const { return *project_; }
    void SetProject(ProjectSettings settings);

protected:
    void DestroyOther(Object& object) override;
    void ModuleAdded(EngineModule& module) override;

private:
    void AdvanceClocks(float frameSeconds);
    void RunFixedSteps();
    void TickEditing();

    std::unique_ptr<ProjectSettings> project_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<SceneManager> scenes_;
};

// The engine takes the project's fixed time step, layer names and scene list; its asset
// database reads from the project's content folder.
void ApplyProject(Engine& engine, ProjectSettings settings);

}  // namespace engine
