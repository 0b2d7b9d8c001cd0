#pragma once

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation_world.h"
#include "support/physics_fixture.h"

namespace testing_support {

// A walled-in yard of 20 by 20 on the ground layer, its navigation surface, and agents on it.
class NavTest : public PhysicsTest {
protected:
    static constexpr int kGround = 9;

    engine::NavMeshSurface& Yard() {
        StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20}, kGround);
        for (float side : {-1.0f, 1.0f}) {
            StaticBox("wall", {side * 10.5f, 1, 0}, {1, 3, 22}, kGround);
            StaticBox("wall", {0, 1, side * 10.5f}, {22, 3, 1}, kGround);
        }
        engine::SceneObject& object = Create("navigation");
        object.SetActive(false);
        auto& surface = object.AddComponent<engine::NavMeshSurface>();
        surface.layers = 1 << kGround;
        object.SetActive(true);
        return surface;
    }

    engine::NavMeshAgent& Agent(const char* name, engine::Vector3 position) {
        engine::SceneObject& object = Create(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<engine::NavMeshAgent>();
    }

    // Frames until the agent has walked its path (or the time is up); the seconds it took.
    float WalkUntilArrived(engine::NavMeshAgent& agent, float limit = 20) {
        float seconds = 0;
        do {
            Tick(kStep);
            seconds += kStep;
        } while ((agent.PathPending() || agent.HasPath()) && seconds < limit);
        return seconds;
    }
};

}  // namespace testing_support
