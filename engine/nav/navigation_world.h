#pragma once

#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/math/vector3.h"

namespace engine {

class EngineCore;
class NavMeshAgent;
class NavMeshSurface;

// The engine module behind navigation: the Detour mesh of the newest enabled NavMeshSurface, a
// query on it and the crowd that moves every enabled NavMeshAgent, each frame before the
// components' updates. A loaded scene's mesh is made when the scene has loaded; one added in code
// before the next frame that needs it.
class NavigationWorld : public EngineModule, public SceneLoadHandler {
public:
    explicit NavigationWorld(EngineCore& engine);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // The engine's navigation, added on first use (safely, even inside a frame).
    static NavigationWorld& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;
    void SceneLoaded() override { Prepare(); }

    // Makes now the mesh and the crowd that the next frame would make.
    void Prepare();
    bool HasNavMesh() const;
    // The nearest point of the mesh within `reach` of the position (horizontally; twice that
    // vertically); false when there is none.
    bool SamplePosition(Vector3 position, float reach, Vector3& onMesh) const;
    // The agents the crowd can hold before it grows.
    int CrowdCapacity() const;

    class Impl;

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    void Add(NavMeshSurface& surface);
    void Remove(NavMeshSurface& surface);
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    void Step(float deltaTime);
    // What agents ask of the crowd about themselves.
    int TargetState(const NavMeshAgent& agent) const;
    static bool IsPlanning(int targetState);
    static bool IsWalkable(int targetState);
    void RefreshCorners(const NavMeshAgent& agent) const;

    EngineCore* engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
