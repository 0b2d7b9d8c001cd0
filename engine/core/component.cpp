/*
 * Forwards a component's calls to where the state lives: name and transform to the owning scene
 * object, routines to the engine's scheduler, enabled changes to the life cycle. GetTransform must
 * not be called before an owner is set.
 */
#include "engine/core/component.h"

#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

const std::string& Component::Name() const {
    return owner_ ? owner_->Name() : Object::Name();
}

void Component::SetName(std::string name) {
    if (owner_) {
        owner_->SetName(std::move(name));
    } else {
        Object::SetName(std::move(name));
    }
}

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored first, so Reconcile sees the new value; without an owner only the flag
    // changes.
    if (owner_) GetEngine().GetLifecycle().Reconcile(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabledInHierarchy_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || destroying_ || !owner_->ActiveInHierarchy()) {
        Log::Error("a routine cannot start on a component whose object is inactive", this);
        return {};
    }
    return GetEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (owner_) GetEngine().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    // The count spares a component without routines the call to the scheduler.
    if (owner_ && routineCount_ > 0) GetEngine().Routines().StopAll(*this);
}

}  // namespace engine
