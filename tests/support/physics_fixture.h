/*
 * Adds a physics world to the engine fixture, with helpers that build boxes and balls and step
 * them at a fixed frame time. The base class is constructed first, so the engine and its scene
 * exist when the world is installed.
 */
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace testing_support {

// An engine with a physics world and helpers that build small scenes of boxes and balls.
class PhysicsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    engine::PhysicsWorld& world = engine::PhysicsWorld::Install(engine);

    // Fixed steps, one frame each.
    void Steps(int count) {
        // A count of 50 is one simulated second.
        for (int i = 0; i < count; ++i) Tick(kStep);
    }

    engine::SceneObject& StaticBox(const char* name, engine::Vector3 position, engine::Vector3 size,
                                   int layer = 0) {
        engine::SceneObject& object = Create(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        // A collider with no rigidbody: this is what keeps the box fixed.
        object.AddComponent<engine::BoxCollider>().SetSize(size);
        return object;
    }

    // Returns the body rather than the object, so a test can push the ball or read its motion
    // directly.
    engine::Rigidbody& Ball(const char* name, engine::Vector3 position, float radius = 0.5f,
                            float mass = 1.0f, int layer = 0) {
        engine::SceneObject& object = Create(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::SphereCollider>().SetRadius(radius);
        auto& body = object.AddComponent<engine::Rigidbody>();
        body.SetMass(mass);
        return body;
    }
};

}  // namespace testing_support
