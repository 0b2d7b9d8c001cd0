#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/physics/trigger_handler.h"

// A trigger volume that kills every living Killable entering it. It stands at a height between
// two authored levels: minMaxHeightValues (low, high) at t 0 and 1; t is 1 from creation on,
// and SetHeight (also reachable from authored content) moves the lava to the height for t.
class Lava : public engine::Component, public engine::TriggerEnterHandler {
public:
    // The enabled lava of an engine's scenes, kept as it comes and goes, so that those steering
    // clear of it need not walk every object of a level to find it.
    struct Set {
        std::vector<Lava*> members;
    };

    engine::Vector2 minMaxHeightValues{0, 1};
    float t = 1;  // within 0 to 1

    void SetHeight();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
