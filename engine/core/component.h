#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
class Engine;
class SceneObject;
class Transform;

// A behaviour attached to a scene object. The engine calls the virtual life-cycle functions below;
// a class that overrides the per-step ones (physics step, update, after-update) is dispatched only
// for those it overrides. Keep overrides public so the engine can tell which ones a class has.
class Component : public Object {
public:
    Component();
    ~Component() override;

    // Once, when its object first becomes active in the hierarchy.
    virtual void OnCreate() {}
    // Each time it becomes enabled and active in the hierarchy, and each time it stops being.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before its first frame update (and before its first physics step).
    virtual void OnStart() {}
    // Every fixed physics step, every frame, and after every frame's updates.
    virtual void OnPhysicsStep() {}
    virtual void OnUpdate() {}
    virtual void OnAfterUpdate() {}
    // When a body enters a trigger volume of this object or this object's trigger.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // Once, when destroyed, if it was ever created.
    virtual void OnDestroy() {}

    // A component goes by its scene object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;
    const TypeInfo* Type() const override { return type_; }

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a waiting routine on this component. It runs at once up to its first wait and stops
    // when the object is deactivated or the component destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class SceneObject;
    friend class Lifecycle;
    friend class DispatchList;
    friend class RoutineScheduler;

    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint64_t sequence_ = 0;  // creation order, the tie-break of equal execution orders
    int executionOrder_ = 0;
    std::uint32_t callbacks_ = 0;
    bool enabled_ = true;
    bool created_ = false;             // OnCreate has run
    bool enabledInHierarchy_ = false;  // OnEnable has run and OnDisable not since
    bool started_ = false;
    bool destroying_ = false;
    int routineCount_ = 0;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
}  // namespace engine
