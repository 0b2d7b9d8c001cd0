#pragma once

#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

// Sits on a runner and knocks another runner away and stuns it: the dash uses it, and authored
// bindings may. The knock-back is one physics step of force that changes the target's velocity
// by (away + half up) × forceCoefficient × the fixed step, whatever its mass.
class Bumper : public engine::Component {
public:
    // The enabled bumpers of an engine's scenes, on runners and on posts beside the track, kept
    // as they come and go, so that those steering clear of posts need not walk a whole level.
    struct Set {
        std::vector<Bumper*> members;
    };

    float forceCoefficient = 50;
    engine::BindableEvent<> OnCollision;  // after each bump

    // Sends "Stun" to the target (a runner locked or stunned already ignores it), pushes it
    // away from this body and invokes OnCollision. A target without a rigid body is left alone
    // (with a warning, the first time).
    void Bump(engine::SceneObject* target);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Rigidbody> body;
    bool warnedBodiless_ = false;
};
