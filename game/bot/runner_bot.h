#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class ScriptedInput;
}
class CharacterController;
class InputsController;
class PathFollower;

// Plays the player's runner as a finger would, through the same input actions: it puts the
// finger down and keeps it there, drags sideways to steer towards the middle of the track a
// little ahead when it strays from it or lava comes, and lifts the finger for the special move when
// it pays: a dash when a runner ahead is in reach on the track, a jump before lava or a gap. The
// finger's events go through a source of the engine's input module, so a recording of the race
// keeps them and replays the race without the bot. It waits a few frames before each lift, as a
// person reacts, drawn from random numbers of its own seeded from the engine's seed: drawing
// from the engine's would change the computer runners' choices, and a replay without the bot
// would not be the same race. No wall clock is read, so the same seed plays the same race.
class RunnerBot : public engine::Component {
public:
    float lookAhead = 6;           // metres along the track to steer towards
    float hazardMargin = 1;        // metres kept clear of lava, beside the runner's radius
    float centreTolerance = 0.4f;  // share of the half width off the middle left uncorrected
    float dashCooldown = 2;        // seconds after a lift before the next dash: chasing one
                                   // victim with dash after dash loses more than it gains
    float jumpReach = 2.5f;        // metres ahead at which lava or a gap calls for a jump
    int maxReactionFrames = 12;    // a lift comes 0 to this many frames after the chance
    float dragLength = 150;        // pixels of drag for a full turn, as the action map's binding

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // Where the finger steers to; none leaves the runner to follow the track by itself.
    std::optional<engine::Vector3> SteeringTarget() const;
    bool WantsSpecialMove() const;
    // Whether the segment passes over lava, or (when `posts` is true) by a bumper post.
    bool HazardOnSegment(engine::Vector3 from, engine::Vector3 to, float margin,
                         bool posts = true) const;
    bool GroundBelow(engine::Vector3 point) const;
    void Steer(std::optional<engine::Vector3> target);
    void Lift();

    engine::Ref<CharacterController> runner_;
    engine::Ref<PathFollower> follower_;
    engine::Ref<InputsController> inputs_;
    engine::ScriptedInput* finger_ = nullptr;  // owned by the input module
    engine::Random random_;
    std::vector<engine::Bounds> lava_;
    std::vector<engine::Bounds> posts_;  // bumpers beside the track, which throw runners off it
    int groundMask_ = 0;
    bool down_ = false;
    float dragX_ = 0;  // pixels from where the finger went down
    int liftIn_ = -1;
    int idleFrames_ = 0;  // frames down without the runner running
    double lastLift_ =
        -1e9;  // game time      // frames until the next lift; -1 while none is coming
};
