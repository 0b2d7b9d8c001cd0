#pragma once

namespace engine {

class Collider;

// A component that hears when a collider enters a trigger volume of its object, or when its
// object's trigger is entered: implement it beside Component. The call comes after the physics
// step in which the two began to overlap.
class TriggerEnterHandler {
public:
    virtual void OnTriggerEnter(Collider& other) = 0;

protected:
    ~TriggerEnterHandler() = default;
};

}  // namespace engine
