/*
 * Keeps one Detour mesh, a query on it and a crowd, and moves the agents with them. Adding or
 * removing surfaces and agents mostly sets flags: meshStale makes the next Prepare or Step rebuild
 * the mesh, and waiting makes it put agents into the crowd. Step then works in a fixed order:
 * mesh, joining, destinations and speeds, the crowd update, and last the copying of positions back
 * to the transforms. An agent's crowdIndex_ is its slot in the present crowd, or negative while it
 * has none, so replacing the crowd resets it for all of them.
 */
#include "engine/nav/navigation_world.h"

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {
namespace {

constexpr int kFirstCrowdCapacity = 16;
// The most search nodes the query may use at once, fixed when it is set up.
constexpr int kQueryNodes = 2048;
// Sizes the buffer `straight` and limits findStraightPath to match, so a remaining distance counts
// at most this many corners.
constexpr int kMaxCorners = 128;
// An agent this close to the end of its path has walked it.
constexpr float kArrived = 0.05f;
// How far from the mesh an agent or a destination may be to be placed on it.
constexpr float kPlacementReach = 2.0f;

// Detour's objects come from its own allocator, so they are released through its free functions
// and not with delete.
struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

// Detour reads three floats in a row, so this relies on x, y and z lying next to each other in
// Vector3. The pointer is good only as long as the vector lives.
const float* Floats(const Vector3& v) {
    return &v.x;
}
Vector3 ToVector(const float* f) {
    return {f[0], f[1], f[2]};
}

}  // namespace

// The surfaces and agents are not owned; they take themselves out through Remove. The mesh is
// declared before the query and the crowd, which both point into it, so on destruction it goes
// last.
class NavigationWorld::Impl {
public:
    std::vector<NavMeshSurface*> surfaces;
    std::vector<NavMeshAgent*> agents;
    NavMeshSurface* meshSource = nullptr;  // whose tile the mesh is
    bool meshStale = true;
    bool waiting = false;  // some agent has yet to join the crowd
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int capacity = 0;
    float crowdRadius = 0;  // the largest agent radius the crowd was made for
    dtQueryFilter filter;
    // Scratch space for Corners, three floats to a corner, overwritten by each call.
    float straight[kMaxCorners * 3];

    void BuildMesh();
    void BuildCrowd(int wantedCapacity);
    void JoinWaiting();
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    void Request(NavMeshAgent& agent);
    void ApplyParameters(NavMeshAgent& agent, bool halted);
    void Corners(const NavMeshAgent& agent, std::int64_t frame);
    void Place(NavMeshAgent& agent, float deltaTime);
};

NavigationWorld::NavigationWorld(EngineCore& engine)
    : engine_(&engine), impl_(std::make_unique<Impl>()) {}

NavigationWorld::~NavigationWorld() {
    // Agents can outlive the world, so their way back to it is cut here.
    for (NavMeshAgent* agent : impl_->agents) {
        agent->world_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

NavigationWorld& NavigationWorld::Install(EngineCore& engine) {
    if (auto* world = engine.FindModule<NavigationWorld>()) return *world;
    return engine.AddModule<NavigationWorld>();
}

std::vector<PhaseSlot> NavigationWorld::Phases() const {
    return {{FramePhase::BeforeUpdate, 0}};
}

void NavigationWorld::Run(FramePhase, EngineCore& engine) {
    Step(engine.GetClock().deltaTime);
}

bool NavigationWorld::HasNavMesh() const {
    return impl_->mesh != nullptr;
}

int NavigationWorld::CrowdCapacity() const {
    return impl_->capacity;
}

void NavigationWorld::Add(NavMeshSurface& surface) {
    impl_->surfaces.push_back(&surface);
    // Nothing is built yet, so several surfaces added in a row cost a single build.
    impl_->meshStale = true;
}

void NavigationWorld::Remove(NavMeshSurface& surface) {
    std::erase(impl_->surfaces, &surface);
    // Removing a surface that is not the source leaves the mesh and the walking agents alone.
    if (impl_->meshSource == &surface) impl_->meshStale = true;
}

void NavigationWorld::Add(NavMeshAgent& agent) {
    agent.world_ = this;
    agent.crowdIndex_ = -1;
    impl_->agents.push_back(&agent);
    impl_->waiting = true;
}

void NavigationWorld::Remove(NavMeshAgent& agent) {
    // Comes first, because the crowd slot is freed through the agent's crowdIndex_.
    impl_->Leave(agent);
    std::erase(impl_->agents, &agent);
    agent.world_ = nullptr;
}

// Does the first part of Step without moving anyone, so agents can be in the crowd before the
// first frame.
void NavigationWorld::Prepare() {
    Impl& s = *impl_;
    if (s.meshStale) s.BuildMesh();
    if (s.mesh && s.waiting) s.JoinWaiting();
}

bool NavigationWorld::SamplePosition(Vector3 position, float reach, Vector3& onMesh) const {
    if (!impl_->query) return false;
    // These are half sizes: a reach of 2 searches a box 4 wide, 8 high and 4 deep around the
    // position.
    const float extents[3] = {reach, 2 * reach, reach};
    dtPolyRef ref = 0;
    float nearest[3];
    const dtStatus status =
        impl_->query->findNearestPoly(Floats(position), extents, &impl_->filter, &ref, nearest);
    // A search that finds no polygon still reports success, with a reference of 0, so both must be
    // checked.
    if (dtStatusFailed(status) || ref == 0) return false;
    onMesh = ToVector(nearest);
    return true;
}

void NavigationWorld::Impl::BuildMesh() {
    // Cleared before the work, so a surface without a usable tile is not tried again each frame,
    // only after the next change.
    meshStale = false;
    waiting = true;
    for (NavMeshAgent* agent : agents) agent->crowdIndex_ = -1;
    // The crowd and the query point into the mesh, so they are dropped before it.
    crowd.reset();
    query.reset();
    mesh.reset();
    capacity = 0;
    // The surface added last wins. When it is removed, the one added before it takes over.
    meshSource = surfaces.empty() ? nullptr : surfaces.back();
    if (!meshSource) return;
    const std::vector<unsigned char>& tile = meshSource->Tile();
    if (tile.empty()) return;
    // Detour frees the tile with the mesh, so it gets a copy of its own.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::memcpy(data, tile.data(), tile.size());
    mesh.reset(dtAllocNavMesh());
    // DT_TILE_FREE_DATA hands the copy to the mesh only if init succeeds. After a failure it is
    // still ours to free, with dtFree because it came from dtAlloc.
    if (dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        mesh.reset();
        Log::Error("the navigation mesh could not be set up from its data", meshSource);
        return;
    }
    query.reset(dtAllocNavMeshQuery());
    query->init(mesh.get(), kQueryNodes);
}

// Replaces the crowd, since its capacity and largest radius are fixed at init. Every agent loses
// its slot and has to go through Join again. Needs a mesh.
void NavigationWorld::Impl::BuildCrowd(int wantedCapacity) {
    float radius = 0;
    for (const NavMeshAgent* agent : agents) radius = std::max(radius, agent->radius_);
    for (NavMeshAgent* agent : agents) agent->crowdIndex_ = -1;
    waiting = true;
    capacity = wantedCapacity;
    crowdRadius = radius;
    crowd.reset(dtAllocCrowd());
    // The lower limit keeps the cells of the crowd's proximity grid, which are sized from this
    // radius, from being zero.
    crowd->init(capacity, std::max(radius, 0.01f), mesh.get());
    // Whoever walked before walks on, toward the destination it had.
    for (NavMeshAgent* agent : agents) {
        if (agent->hasDestination_) agent->requestWaiting_ = true;
    }
}

void NavigationWorld::Impl::JoinWaiting() {
    // The crowd grows before anyone joins, so that no agent has to leave it again.
    float radius = 0;
    for (const NavMeshAgent* agent : agents) radius = std::max(radius, agent->radius_);
    const int wanted = static_cast<int>(agents.size());
    // A new crowd is needed when there is none, when the agents outnumber its slots, or when one
    // is wider than it was made for.
    if (!crowd || wanted > capacity || radius > crowdRadius) {
        // With 40 agents and no crowd, 16 doubles to 32 and then to 64. If only the radius has
        // grown, the capacity stays as it is.
        int grown = std::max(capacity, kFirstCrowdCapacity);
        while (grown < wanted) grown *= 2;
        BuildCrowd(grown);
    }
    waiting = false;
    for (NavMeshAgent* agent : agents) {
        if (agent->crowdIndex_ < 0) Join(*agent);
        // One that is off the mesh tries again next frame.
        waiting = waiting || agent->crowdIndex_ < 0;
    }
}

// Puts the agent on the nearest point of the mesh. If there is none in reach, or the crowd has no
// slot, crowdIndex_ stays negative and JoinWaiting keeps it waiting.
void NavigationWorld::Impl::Join(NavMeshAgent& agent) {
    // The mesh is searched from the feet: a transform at height 1 with a baseOffset_ of 1 looks
    // from height 0. Place adds the offset back.
    const Vector3 feet = agent.GetTransform().Position() - Vector3{0, agent.baseOffset_, 0};
    const float extents[3] = {kPlacementReach, 2 * kPlacementReach, kPlacementReach};
    dtPolyRef ref = 0;
    float onMesh[3];
    if (dtStatusFailed(query->findNearestPoly(Floats(feet), extents, &filter, &ref, onMesh)) ||
        ref == 0) {
        // Joining is tried again each frame, so the flag keeps the warning from repeating.
        if (!agent.warnedOffMesh_) {
            Log::Warning("the agent is not close enough to the navigation mesh to walk on it",
                         &agent);
            agent.warnedOffMesh_ = true;
        }
        return;
    }
    dtCrowdAgentParams params{};
    params.radius = agent.radius_;
    params.height = agent.height_;
    params.maxAcceleration = agent.acceleration_;
    params.maxSpeed = agent.isStopped_ ? 0 : agent.speed_;
    // Both ranges grow with the agent: a radius of 0.5 gives 6 for neighbours and walls, and 15
    // for shortening the path.
    params.collisionQueryRange = agent.radius_ * 12;
    params.pathOptimizationRange = agent.radius_ * 30;
    params.separationWeight = 2;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    agent.crowdIndex_ = crowd->addAgent(onMesh, &params);
    // A new slot knows no target, so a destination the agent already had is sent again by the next
    // Step.
    if (agent.crowdIndex_ >= 0 && agent.hasDestination_) agent.requestWaiting_ = true;
}

void NavigationWorld::Impl::Leave(NavMeshAgent& agent) {
    if (crowd && agent.crowdIndex_ >= 0) crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
}

// Passes the agent's wish on to the crowd once; the agent must hold a slot. Having no destination
// cancels the present target.
void NavigationWorld::Impl::Request(NavMeshAgent& agent) {
    agent.requestWaiting_ = false;
    if (!agent.hasDestination_) {
        crowd->resetMoveTarget(agent.crowdIndex_);
        return;
    }
    const float extents[3] = {kPlacementReach, 2 * kPlacementReach, kPlacementReach};
    dtPolyRef ref = 0;
    float target[3];
    if (dtStatusFailed(
            query->findNearestPoly(Floats(agent.destination_), extents, &filter, &ref, target)) ||
        ref == 0) {
        // Nowhere to walk to: no path, as for a path that cannot be planned.
        crowd->resetMoveTarget(agent.crowdIndex_);
        agent.hasDestination_ = false;
        return;
    }
    // This only files the request. The path is planned during later crowd updates, and until then
    // IsPlanning holds for the target state.
    crowd->requestMoveTarget(agent.crowdIndex_, ref, target);
}

void NavigationWorld::Impl::ApplyParameters(NavMeshAgent& agent, bool halted) {
    const dtCrowdAgent* walker = crowd->getAgent(agent.crowdIndex_);
    // Halting sets the top speed to zero and leaves the target alone, so an agent let go again
    // walks on along its path.
    const float speed = halted ? 0 : agent.speed_;
    const dtCrowdAgentParams& now = walker->params;
    if (now.maxSpeed == speed && now.maxAcceleration == agent.acceleration_) return;
    // The crowd's own parameters are read-only here, so a changed copy is handed back to it.
    dtCrowdAgentParams params = now;
    params.maxSpeed = speed;
    params.maxAcceleration = agent.acceleration_;
    // A halted agent stands: it neither dodges nor drifts toward where others leave room.
    if (halted) {
        params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    } else {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    crowd->updateAgentParameters(agent.crowdIndex_, &params);
}

void NavigationWorld::Impl::Corners(const NavMeshAgent& agent, std::int64_t frame) {
    // Stamped before the early returns, so an agent without a path is not looked at again in the
    // same frame either.
    agent.cornersFrame_ = frame;
    agent.corners_.clear();
    agent.remaining_ = 0;
    if (!crowd || agent.crowdIndex_ < 0) return;
    const dtCrowdAgent* walker = crowd->getAgent(agent.crowdIndex_);
    if (walker->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const dtPathCorridor& corridor = walker->corridor;
    int count = 0;
    query->findStraightPath(walker->npos, corridor.getTarget(), corridor.getPath(),
                            corridor.getPathCount(), straight, nullptr, nullptr, &count,
                            kMaxCorners);
    for (int i = 0; i < count; ++i) {
        const Vector3 corner = ToVector(straight + 3 * i);
        // The first corner is where the walk starts and adds no length. Corners at (0,0,0),
        // (3,0,0) and (3,0,4) give 3 + 4 = 7.
        if (i > 0) agent.remaining_ += Vector3::Distance(agent.corners_.back(), corner);
        agent.corners_.push_back(corner);
    }
}

void NavigationWorld::Impl::Place(NavMeshAgent& agent, float deltaTime) {
    const dtCrowdAgent* walker = crowd->getAgent(agent.crowdIndex_);
    agent.velocity_ = ToVector(walker->vel);
    Transform& transform = agent.GetTransform();
    transform.SetPosition(ToVector(walker->npos) + Vector3{0, agent.baseOffset_, 0});
    if (!agent.updateRotation_) return;
    const Vector3 up = agent.updateUpAxis_ ? Vector3::Up() : transform.Up();
    const Vector3 heading = Vector3::ProjectOnPlane(agent.velocity_, up);
    // Below a speed of 0.01 (squared, 1e-4) the heading is too short to give a direction, so the
    // agent keeps its facing.
    if (heading.SqrMagnitude() < 1e-4f) return;
    const Quaternion facing = Quaternion::LookRotation(heading, up);
    // The turn is limited per step: an angularSpeed_ of 120 over 0.02 seconds turns by at most
    // 2.4.
    transform.SetRotation(
        Quaternion::RotateTowards(transform.Rotation(), facing, agent.angularSpeed_ * deltaTime));
}

void NavigationWorld::Step(float deltaTime) {
    Impl& s = *impl_;
    if (s.meshStale) s.BuildMesh();
    if (!s.mesh) return;
    if (s.waiting) s.JoinWaiting();
    if (!s.crowd) return;
    const std::int64_t frame = engine_->GetClock().frameCount;
    for (NavMeshAgent* agent : s.agents) {
        if (agent->crowdIndex_ < 0) continue;
        // Requests go out before the update below, so that the crowd takes them up in this same
        // step.
        if (agent->requestWaiting_) s.Request(*agent);
        bool halted = agent->isStopped_;
        if (!halted && agent->HasPath() && agent->stoppingDistance_ > 0) {
            RefreshCorners(*agent);
            // Decided anew each step: with a stoppingDistance_ of 2, an agent with 1.5 left is
            // held, and one with 5 left walks.
            halted = agent->remaining_ <= agent->stoppingDistance_;
        }
        s.ApplyParameters(*agent, halted);
    }
    // With no time passed the crowd stands still, but requests and speeds have been handed over
    // and the transforms are still written.
    if (deltaTime > 0) s.crowd->update(deltaTime, nullptr);
    for (NavMeshAgent* agent : s.agents) {
        if (agent->crowdIndex_ < 0) continue;
        s.Place(*agent, deltaTime);
        // The agent has moved, so corners worked out earlier in this frame no longer hold.
        agent->cornersFrame_ = -1;
        // At the end of its path the walk is over: no path is left.
        if (agent->HasPath()) {
            s.Corners(*agent, frame);
            if (agent->remaining_ <= kArrived) {
                s.crowd->resetMoveTarget(agent->crowdIndex_);
                agent->hasDestination_ = false;
                // The corners just stored belong to the finished path. The next refresh finds no
                // valid target and empties them.
                agent->cornersFrame_ = -1;
            }
        }
    }
}

// An agent outside the crowd counts as having no target, so callers need not check for a slot
// themselves.
int NavigationWorld::TargetState(const NavMeshAgent& agent) const {
    if (!impl_->crowd || agent.crowdIndex_ < 0) return DT_CROWDAGENT_TARGET_NONE;
    return impl_->crowd->getAgent(agent.crowdIndex_)->targetState;
}

// Covers the states between filing a request and having a path. The state travels as an int, which
// keeps Detour's types out of the header.
bool NavigationWorld::IsPlanning(int targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavigationWorld::IsWalkable(int targetState) {
    return targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Works the corners out at most once a frame for repeated questions, unless Step has reset
// cornersFrame_ in between.
void NavigationWorld::RefreshCorners(const NavMeshAgent& agent) const {
    const std::int64_t frame = engine_->GetClock().frameCount;
    if (agent.cornersFrame_ != frame) impl_->Corners(agent, frame);
}

}  // namespace engine
