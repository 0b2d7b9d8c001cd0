#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class EngineCore;
class SceneObject;
class Transform;

// A behaviour attached to a scene object. The engine calls the virtual life-cycle functions below;
// a class that overrides the per-step ones (physics step, update, after-update) is dispatched only
// for those it overrides. Keep overrides public so the engine can tell which ones a class has.
// Platform modules call components through handler interfaces of their own (a trigger handler,
// a pointer handler), which a component class implements beside this one.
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
    // Once, when destroyed, if it was ever created.
    virtual void OnDestroy() {}

    // A component goes by its scene object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;
    const TypeInfo* Type() const override { return type_; }

    SceneObject& Owner() const { return *owner_; }
    bool HasOwner() const { return owner_ != nullptr; }
    Transform& GetTransform() const;
    // The engine its object lives in (an object never changes engines).
    EngineCore& GetEngine() const { return *engine_; }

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
    EngineCore* engine_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint64_t sequence_ = 0;  // creation order, the tie-break of equal execution orders
    int executionOrder_ = 0;
    std::uint32_t callbacks_ = 0;
    // Moves on at every disable, so that queued entries made before it read as stale.
    std::uint32_t listingStamp_ = 0;
    bool enabled_ = true;
    bool created_ = false;             // OnCreate has run
    bool enabledInHierarchy_ = false;  // OnEnable has run and OnDisable not since
    bool started_ = false;
    bool destroying_ = false;
    int routineCount_ = 0;
};

}  // namespace engine

#include "engine/core/scene_object.h"
#include "engine/core/type_slot.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

// Whether a class is a T is answered once per registered class and remembered, so a look-up that
// walks many components (every component of a scene, every runner near another) casts only
// where the answer is yes: a class that is not a T costs a table read.
template <class T>
T* detail::ComponentAs(Component& component) {
    const std::size_t kind = TypeSlot<T>();
    const TypeInfo* type = component.Type();
    const TypeInfo::HandlerAnswer known =
        type ? type->KnownHandler(kind) : TypeInfo::HandlerAnswer::Unknown;
    if (known == TypeInfo::HandlerAnswer::No) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (known == TypeInfo::HandlerAnswer::Yes) return static_cast<T*>(&component);
    }
    T* cast = dynamic_cast<T*>(&component);
    if (type && known == TypeInfo::HandlerAnswer::Unknown) type->NoteHandler(kind, cast != nullptr);
    return cast;
}
}  // namespace engine
