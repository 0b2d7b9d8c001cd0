/*
 * Keeps an agent's requests and answers questions about its path, while the navigation world does
 * the planning. Setting or resetting a destination just raises flags for the world to pick up, and
 * the queries combine those flags with the target state the world reports. Enabling joins the
 * agent to the world; disabling or destroying it takes it out.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <limits>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/nav/navigation_world.h"

namespace engine {

namespace {
constexpr int kCornerCapacity = 128;
}

NavMeshAgent::~NavMeshAgent() {
    if (world_) world_->Remove(*this);
}

void NavMeshAgent::OnEnable() {
    // Clearing the list keeps its capacity, so refilling it with up to 128 corners does not
    // allocate.
    corners_.reserve(kCornerCapacity);
    NavigationWorld::Install(GetEngine()).Add(*this);
}

void NavMeshAgent::OnDisable() {
    if (world_) world_->Remove(*this);
    // A disabled agent forgets where it was going.
    hasDestination_ = false;
    requestWaiting_ = false;
    velocity_ = Vector3::Zero();
}

// A new target replaces one still waiting. A stopped agent stays stopped, as isStopped_ is not
// touched.
void NavMeshAgent::SetDestination(Vector3 target) {
    destination_ = target;
    hasDestination_ = true;
    requestWaiting_ = true;
    cornersFrame_ = -1;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    isStopped_ = stopped;
}

// A waiting request without a destination stands for dropping the path. Without a destination
// there is nothing to drop, so no request is made.
void NavMeshAgent::ResetPath() {
    if (!hasDestination_) return;
    hasDestination_ = false;
    requestWaiting_ = true;  // the crowd drops the path in the next frame
    cornersFrame_ = -1;
}

bool NavMeshAgent::PathPending() const {
    if (!hasDestination_) return false;
    // An agent not yet in the crowd has no target state to ask for, so its path counts as pending.
    if (requestWaiting_ || !world_ || crowdIndex_ < 0) return true;
    return NavigationWorld::IsPlanning(world_->TargetState(*this));
}

bool NavMeshAgent::HasPath() const {
    return hasDestination_ && !requestWaiting_ && world_ &&
           NavigationWorld::IsWalkable(world_->TargetState(*this));
}

float NavMeshAgent::RemainingDistance() const {
    // Tested before HasPath, which is also false while planning: returning 0 then would look like
    // arrival.
    if (PathPending()) return std::numeric_limits<float>::infinity();
    if (!HasPath()) return 0;
    world_->RefreshCorners(*this);
    return remaining_;
}

// The reference is to the agent's own list, which a later call may clear or refill; copy it to
// keep the corners.
const std::vector<Vector3>& NavMeshAgent::PathCorners() const {
    if (!HasPath()) {
        corners_.clear();
        return corners_;
    }
    world_->RefreshCorners(*this);
    return corners_;
}

// Covers the authored fields; run-time state such as the destination and velocity is not
// described.
struct NavMeshAgentFields {
    static void Describe(TypeBuilder<NavMeshAgent>& type) {
        type.Field("speed", &NavMeshAgent::speed_)
            .With(Range::From(0, 1000))
            .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
            .With(Range::From(0))
            .Field("acceleration", &NavMeshAgent::acceleration_)
            .With(Range::From(0, 10000))
            .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
            .With(Range::From(0))
            .Field("radius", &NavMeshAgent::radius_)
            .With(Range::Above(0, 100))
            .Field("height", &NavMeshAgent::height_)
            .With(Range::Above(0, 100))
            .Field("baseOffset", &NavMeshAgent::baseOffset_)
            .Field("updateRotation", &NavMeshAgent::updateRotation_)
            .Field("updateUpAxis", &NavMeshAgent::updateUpAxis_)
            .Field("isStopped", &NavMeshAgent::isStopped_);
    }
};

ENGINE_REGISTER_TYPE(NavMeshAgent, "NavMeshAgent") {
    NavMeshAgentFields::Describe(type);
}

}  // namespace engine
