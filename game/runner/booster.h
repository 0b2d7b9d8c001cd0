#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/trigger_handler.h"
#include "engine/render/editor_drawing.h"
#include "framework/scriptable/references.h"

// A trigger volume that launches every runner entering it along the booster's forward axis at
// boostStrength (CharacterController::Boost), once per entry; anything else entering it is left
// alone. For editing, it previews the launch: the path of a heavy ball thrown from it, simulated
// step by step and drawn as debug lines.
class Booster : public engine::Component,
                public engine::TriggerEnterHandler,
                public engine::EditorDrawHandler {
public:
    Quillfen::References::FloatReference boostStrength;
    int stepCount = 100;  // physics steps of the preview
    // The preview's cache: the pose and strength it was simulated for, and the positions.
    engine::Vector3 previousPosition;
    engine::Quaternion previousRotation = engine::Quaternion::Identity();
    float previousStrength = 0;
    std::vector<engine::Vector3> simulation;

    void OnTriggerEnter(engine::Collider& other) override;

    // The editor's drawing of a selected booster: simulates the preview when the pose or the
    // strength changed (stepping the whole physics world by hand, so never during a race), then
    // draws it in blue.
    void OnDrawGizmosSelected() override;

private:
    void SimulateTrajectory();
};
