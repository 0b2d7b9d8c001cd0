#pragma once

// The actions and the decision computer runners are built from: keep running at a speed that
// keeps the field close to the player, steer back to the track when off it, hand steering back
// to the track direction, and tell whether the runner is on the track surface. They hold no state
// of their own: what they change lives on the runner's controller and is applied again every
// frame while their state is current.

#include "engine/math/vector2.h"
#include "framework/ai/state.h"
#include "game/track/path_sets.h"

// Runs, with a speed coefficient from how far the runner is ahead of or behind the player along
// the track: 1 level with or ahead of the player, more the further behind.
class GoForward : public Quillfen::PluggableAI::Action {
public:
    PathFollowerReference playerPathFollower;
    engine::Vector2 minMaxSpeedCoefficient;  // (x, y): see SpeedCoefficient
    engine::Vector2 minMaxTDeltaWithPlayer;  // (x, y): see SpeedCoefficient

    // For a runner `delta` ahead of the player along the path (negative behind): the line
    // through (x → y) and (0 → 1) of minMaxTDeltaWithPlayer gives u, clamped to c in [0, 1];
    // the line through (0 → 1) and (x → y) of minMaxSpeedCoefficient, at 1 − c, the coefficient.
    // Both x must be non-zero.
    float SpeedCoefficient(float delta) const;

    void Enter(Quillfen::PluggableAI::AIController&) override {}
    void Act(Quillfen::PluggableAI::AIController& controller) override;
};

// Steers toward the nearest point of the runner's current path.
class TurnToPath : public Quillfen::PluggableAI::Action {
public:
    void Enter(Quillfen::PluggableAI::AIController&) override {}
    void Act(Quillfen::PluggableAI::AIController& controller) override;
};

// Clears the steering direction, so the runner follows the track direction again.
class StopTurning : public Quillfen::PluggableAI::Action {
public:
    void Enter(Quillfen::PluggableAI::AIController&) override {}
    void Act(Quillfen::PluggableAI::AIController& controller) override;
};

// Whether the runner is on the track surface (its path follower's FollowPath).
class IsOnPath : public Quillfen::PluggableAI::Decision {
public:
    bool Decide(Quillfen::PluggableAI::AIController& controller) override;
};
