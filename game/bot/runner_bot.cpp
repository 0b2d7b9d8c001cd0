#include "game/bot/runner_bot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/spline/vertex_path.h"
#include "game/runner/bumper.h"
#include "game/runner/character_controller.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/lava.h"
#include "game/track/path_follower.h"

using engine::InputEvent;
using engine::Vector3;

namespace {

// Where the finger goes down: only drags from the press point steer, so any point will do.
constexpr engine::Vector2 kFingerHome{640, 360};
constexpr float kRunnerRadius = 0.5f;
// A drag shorter than this changes nothing worth an event.
constexpr float kDragStep = 0.5f;
// The cosine of the widest angle off the track's direction at which a dash is worth it.
constexpr float kDashCone = 0.8f;
constexpr float kDashHeightTolerance = 0.05f;
// Frames with the finger down and the runner not running before the finger tries again.
constexpr int kRetouchFrames = 30;
// How far below a runner lava still lies in its way: a fall from the track reaches it.
constexpr float kLavaDepthInReach = 8.0f;

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v.Normalized();
}

}  // namespace

void RunnerBot::OnCreate() {
    runner_ = GetComponent<CharacterController>();
    follower_ = GetComponent<PathFollower>();
    inputs_ = GetComponent<InputsController>();
    random_.Seed(GetEngine().GetRandom().SeedValue() ^ 0xB07F1A6E5ull);
    finger_ = &engine::InputSystem::Install(GetEngine()).AddSource<engine::ScriptedInput>();
}

void RunnerBot::OnStart() {
    // The hazards of the open scenes stay where they were authored (lava only rises and falls
    // a little), so they are looked up once.
    lava_.clear();
    if (const auto* set = GetEngine().Services().Get<Lava::Set>()) {
        for (const Lava* lava : set->members) {
            if (auto* collider = lava->GetComponent<engine::Collider>())
                lava_.push_back(collider->GetBounds());
        }
    }
    // The posts: bumpers that stand still, on no runner.
    posts_.clear();
    if (const auto* set = GetEngine().Services().Get<Bumper::Set>()) {
        for (const Bumper* bumper : set->members) {
            if (bumper->GetComponent<CharacterController>()) continue;
            if (auto* collider = bumper->GetComponent<engine::Collider>())
                posts_.push_back(collider->GetBounds());
        }
    }
    groundMask_ = runner_->GroundDetector() ? int(runner_->GroundDetector()->groundLayer) : 0;
}

void RunnerBot::OnDestroy() {
    if (!finger_) return;
    if (auto* input = GetEngine().Services().Get<engine::InputSystem>())
        input->RemoveSource(*finger_);
    finger_ = nullptr;
}

void RunnerBot::OnUpdate() {
    if (!finger_) return;
    if (!down_) {
        finger_->Queue(InputEvent::PointerDown(kFingerHome));
        down_ = true;
        dragX_ = 0;
        return;
    }
    // A press that the screen took for itself (a menu over the race) never reached the runner:
    // the finger comes up and goes down again, as a player's would.
    if (!runner_->running) {
        if (++idleFrames_ >= kRetouchFrames) {
            idleFrames_ = 0;
            Lift();
        }
        return;
    }
    idleFrames_ = 0;
    // A chance seen now is taken after the reaction time drawn for it.
    const bool seen = liftIn_ < 0 && WantsSpecialMove();
    if (seen) liftIn_ = random_.Range(0, maxReactionFrames + 1);
    if (liftIn_ == 0) {
        liftIn_ = -1;
        Lift();
        return;
    }
    if (liftIn_ > 0 && !seen) --liftIn_;
    Steer(SteeringTarget());
}

std::optional<Vector3> RunnerBot::SteeringTarget() const {
    const Vector3 position = GetTransform().Position();
    const engine::VertexPath* path = follower_->CurrentPath();
    if (!path || path->Length() <= 0) return std::nullopt;
    const float ahead = follower_->T() + lookAhead / path->Length();
    const Vector3 centre = path->GetPointAtTime(ahead, engine::EndOfPathInstruction::Stop);
    const float margin = kRunnerRadius + hazardMargin;
    if (HazardOnSegment(position, centre, margin)) {
        // Lava in the way: the nearest point across the track that clears it, either side.
        const Vector3 across = Vector3::Cross(
            Vector3::Up(), path->GetDirection(ahead, engine::EndOfPathInstruction::Stop));
        const float halfWidth = std::max(follower_->currentPathWidth, 1.0f);
        for (float offset = 1; offset <= halfWidth; offset += 1) {
            for (float side : {1.0f, -1.0f}) {
                const Vector3 aside = centre + across * (offset * side);
                if (!HazardOnSegment(position, aside, margin)) return aside;
            }
        }
        return centre;
    }
    // On the track and near its middle the runner follows the track by itself, better than a
    // finger does: the finger stays still.
    const Vector3 here = path->GetPointAtTime(follower_->T(), engine::EndOfPathInstruction::Stop);
    const float offCentre = std::hypot(position.x - here.x, position.z - here.z);
    if (follower_->FollowPath() && offCentre < centreTolerance * follower_->currentPathWidth)
        return std::nullopt;
    return centre;
}

bool RunnerBot::HazardOnSegment(Vector3 from, Vector3 to, float margin, bool posts) const {
    constexpr int kSamples = 8;
    const auto crosses = [&](const engine::Bounds& hazard) {
        for (int i = 0; i <= kSamples; ++i) {
            const Vector3 at = Vector3::Lerp(from, to, static_cast<float>(i) / kSamples);
            const Vector3 min = hazard.Min(), max = hazard.Max();
            // The runner stands above the lava it would fall into; a kill volume far below the
            // ground (for runners that leave the world) is in nobody's way.
            if (max.y < at.y - kLavaDepthInReach) continue;
            if (at.x > min.x - margin && at.x < max.x + margin && at.z > min.z - margin &&
                at.z < max.z + margin)
                return true;
        }
        return false;
    };
    return std::any_of(lava_.begin(), lava_.end(), crosses) ||
           (posts && std::any_of(posts_.begin(), posts_.end(), crosses));
}

bool RunnerBot::GroundBelow(Vector3 point) const {
    return engine::Physics::Raycast(point + Vector3::Up() * 2.0f, Vector3::Down(), 6.0f,
                                    groundMask_);
}

bool RunnerBot::WantsSpecialMove() const {
    const CharacterController& runner = *runner_;
    if (!runner.canDoSpecial || runner.locked || runner.stunned || !runner.running) return false;
    const Vector3 position = GetTransform().Position();
    switch (runner.specialMove) {
        case CharacterController::SpecialMoves::Dash: {
            // A dash carries the runner to its target: only at one on the track.
            const engine::Transform* target = runner.dashTarget.Get();
            const engine::VertexPath* path = follower_->CurrentPath();
            if (!target || !path) return false;
            if (GetEngine().GetClock().time < lastLift_ + dashCooldown) return false;
            // Only at a runner ahead along the track: a dash aside costs more than it wins.
            const Vector3 towards = Flat(target->Position() - position);
            if (Vector3::Dot(towards, Flat(follower_->Direction())) < kDashCone) return false;
            // A dash heads straight at its target: at one higher or lower it leaves the track's
            // surface, so only at a runner about as high.
            if (std::abs(target->Position().y - position.y) > kDashHeightTolerance) return false;
            const Vector3 onPath = path->GetPointAtTime(
                path->GetClosestTimeOnPath(target->Position()), engine::EndOfPathInstruction::Stop);
            return Vector3::Distance(onPath, target->Position()) <
                       follower_->currentPathWidth - kRunnerRadius &&
                   !HazardOnSegment(position, target->Position(), kRunnerRadius);
        }
        case CharacterController::SpecialMoves::Jump: {
            const Vector3 ahead = position + Flat(GetTransform().Forward()) * jumpReach;
            // A jump clears lava, not a post.
            return HazardOnSegment(position, ahead, kRunnerRadius, false) ||
                   (GroundBelow(position) && !GroundBelow(ahead));
        }
        case CharacterController::SpecialMoves::None:
            return false;
    }
    return false;
}

void RunnerBot::Steer(std::optional<Vector3> target) {
    const engine::Transform* camera = inputs_ ? inputs_->cameraTransform.Get() : nullptr;
    const Vector3 view = camera ? Flat(camera->Forward()) : Vector3::Forward();
    const Vector3 wanted = target ? Flat(*target - GetTransform().Position()) : Vector3::Zero();
    const float maxAngle = inputs_ && inputs_->maxTurnAngle > 0 ? inputs_->maxTurnAngle : 90.0f;
    float turn = 0;
    if (view != Vector3::Zero() && wanted != Vector3::Zero()) {
        turn = Vector3::SignedAngle(view, wanted, Vector3::Up()) / maxAngle;
        // A heading the drag cannot reach from this view is left to the track's own direction.
        if (std::abs(turn) > 1) turn = 0;
    }
    const float x = turn * dragLength;
    if (std::abs(x - dragX_) < kDragStep) return;
    dragX_ = x;
    finger_->Queue(InputEvent::PointerMove({kFingerHome.x + x, kFingerHome.y}));
}

void RunnerBot::Lift() {
    lastLift_ = GetEngine().GetClock().time;
    // Down again in the same frame: the runner never stops for a step.
    const engine::Vector2 at{kFingerHome.x + dragX_, kFingerHome.y};
    finger_->Queue(InputEvent::PointerUp(at));
    finger_->Queue(InputEvent::PointerDown(kFingerHome));
    dragX_ = 0;
}

ENGINE_REGISTER_TYPE(RunnerBot, "RunnerBot") {
    type.Field("lookAhead", &RunnerBot::lookAhead)
        .With(engine::Range::Above(0))
        .Field("centreTolerance", &RunnerBot::centreTolerance)
        .With(engine::Range::From(0, 1))
        .Field("hazardMargin", &RunnerBot::hazardMargin)
        .With(engine::Range::From(0, 100))
        .Field("dashCooldown", &RunnerBot::dashCooldown)
        .With(engine::Range::From(0))
        .Field("jumpReach", &RunnerBot::jumpReach)
        .With(engine::Range::Above(0))
        .Field("maxReactionFrames", &RunnerBot::maxReactionFrames)
        .With(engine::Range::From(0, 600))
        .Field("dragLength", &RunnerBot::dragLength)
        .With(engine::Range::Above(0));
}
