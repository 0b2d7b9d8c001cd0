/*
 * Keeps a body's settings, velocities and waiting forces on the component, and passes changes to
 * the PhysicsWorld while the body is enabled. world_ is the switch: OnEnable sets it, OnDisable
 * clears it, and without it the methods work on the stored fields or the transform. Changes of
 * mass, kind or centre of mass are reported through StructureChanged; new velocities are stored
 * first, then announced with PushVelocities. The codec and registrations at the end give content
 * its names for the fields and enums.
 */
#include "engine/physics/rigidbody.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/codec.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() = default;

// OnDisable clears world_, so this removal runs just for a body destroyed while still in the
// world, which could otherwise be left with a dead component.
Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
    world_ = &PhysicsWorld::Install(GetEngine());
    world_->Add(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
    world_ = nullptr;
}

void Rigidbody::StructureChanged() {
    if (world_) world_->Changed(*this);
}

void Rigidbody::SetMass(float mass) {
    // The negated comparison also refuses NaN, for which mass > 0 is false; a test for mass <= 0
    // would let it through. The old mass stays.
    if (!(mass > 0.0f)) {
        Log::Warning("a rigidbody's mass must be greater than zero", this);
        return;
    }
    mass_ = mass;
    StructureChanged();
}

void Rigidbody::SetDrag(float drag) {
    // NaN becomes 0 as negative drag does, because std::max returns its first argument when the
    // comparison fails: -2 gives 0, 0.3 stays 0.3.
    drag_ = std::max(0.0f, drag);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    WakeUp();  // a sleeping body must notice gravity coming back
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    StructureChanged();
    // The other kind of body at once: its velocity, its sleep and its next move answer as
    // that kind, not as the old one until the next step.
    if (world_) world_->SyncTransforms();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    // Stored first because FreezeLinear and FreezeAngular read constraints_. Both velocities are
    // then fetched before the single push; pushing after the first could send an outdated angular
    // velocity.
    constraints_ = constraints;
    // Frozen axes stop at once rather than at the next step, and freed ones take a velocity
    // at once.
    velocity_ = FreezeLinear(Velocity());
    angularVelocity_ = FreezeAngular(AngularVelocity());
    if (world_) world_->PushVelocities(*this);
}

// A pinned centre wins and needs no world. The object's origin is the answer when the body is out
// of the world or the world has no centre to give.
Vector3 Rigidbody::CenterOfMass() const {
    if (centerOfMass_) return *centerOfMass_;
    // The centre of the colliders as they are now: the world builds what has changed first.
    Vector3 local;
    if (world_) {
        world_->SyncTransforms();
        if (world_->ReadCenterOfMass(*this, local)) return local;
    }
    return Vector3::Zero();
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    centerOfMass_ = local;
    StructureChanged();
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass_.reset();
    StructureChanged();
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    return GetTransform().Position() + GetTransform().Rotation() * CenterOfMass();
}

Vector3 Rigidbody::Velocity() const {
    Vector3 linear, angular;
    if (world_ && world_->ReadVelocities(*this, linear, angular)) return linear;
    return velocity_;
}

Vector3 Rigidbody::AngularVelocity() const {
    Vector3 linear, angular;
    if (world_ && world_->ReadVelocities(*this, linear, angular)) return angular;
    return angularVelocity_;
}

namespace {
// Zeroes the components whose flag is set in c; x, y and z are the flags of the three axes, so one
// helper serves position and rotation. With v = (3, 4, 5) and just the y flag set, the result is
// (3, 0, 5).
Vector3 Freeze(Vector3 v, RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
               RigidbodyConstraints z) {
    return {HasAny(c, x) ? 0.0f : v.x, HasAny(c, y) ? 0.0f : v.y, HasAny(c, z) ? 0.0f : v.z};
}
}  // namespace

Vector3 Rigidbody::FreezeLinear(Vector3 velocity) const {
    using C = RigidbodyConstraints;
    return Freeze(velocity, constraints_, C::FreezePositionX, C::FreezePositionY,
                  C::FreezePositionZ);
}

Vector3 Rigidbody::FreezeAngular(Vector3 velocity) const {
    using C = RigidbodyConstraints;
    return Freeze(velocity, constraints_, C::FreezeRotationX, C::FreezeRotationY,
                  C::FreezeRotationZ);
}

// Returns true when the caller must give up. Callers ask before they touch a stored velocity, so a
// refused call changes nothing but the log.
bool Rigidbody::RefusedWhileKinematic(const char* what) const {
    if (!isKinematic_) return false;
    Log::Warning(std::string("a kinematic body's ") + what +
                     " comes from its moves (MovePosition, MoveRotation) and cannot be set; "
                     "make it dynamic first",
                 this);
    return true;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (RefusedWhileKinematic("velocity")) return;
    velocity_ = FreezeLinear(velocity);
    Vector3 linear, angular;
    if (world_ && world_->ReadVelocities(*this, linear, angular)) {
        // PushVelocities is given the body and no values, so both stored velocities must be
        // current. Steps may have changed the spin since it was last stored; without this copy,
        // setting the linear velocity could bring the old spin back. SetAngularVelocity does the
        // same for the linear one.
        angularVelocity_ = angular;
        world_->PushVelocities(*this);
    }
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (RefusedWhileKinematic("angular velocity")) return;
    angularVelocity_ = FreezeAngular(velocity);
    Vector3 linear, angular;
    if (world_ && world_->ReadVelocities(*this, linear, angular)) {
        velocity_ = linear;
        world_->PushVelocities(*this);
    }
}

Vector3 Rigidbody::Position() const {
    return GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
    return GetTransform().Rotation();
}

void Rigidbody::MovePosition(Vector3 position) {
    if (world_) {
        // Move takes a whole pose, so the present rotation goes along to stay unchanged;
        // MoveRotation passes the present position for the same reason.
        world_->Move(*this, position, Rotation());
    } else {
        GetTransform().SetPosition(position);
    }
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (world_) {
        world_->Move(*this, Position(), rotation);
    } else {
        GetTransform().SetRotation(rotation);
    }
}

// Each mode has its own sum, so calls between steps add up without losing their kind: from zero,
// two Force calls of (1, 0, 0) leave pending_.force at (2, 0, 0). The world is not told here.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.force += force;
            break;
        case ForceMode::Acceleration:
            pending_.acceleration += force;
            break;
        case ForceMode::Impulse:
            pending_.impulse += force;
            break;
        case ForceMode::VelocityChange:
            pending_.velocityChange += force;
            break;
    }
    pending_.any = true;
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.torque += torque;
            break;
        case ForceMode::Acceleration:
            pending_.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            pending_.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            pending_.angularVelocityChange += torque;
            break;
    }
    pending_.any = true;
}

bool Rigidbody::IsSleeping() const {
    if (!world_) return false;
    // Changes waiting for the world (a new mass, a floor resized under it) wake the body.
    world_->SyncTransforms();
    return world_->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    if (world_) world_->WakeUp(*this);
}

// Constraints as one member name, or a list of names for combinations.
namespace {
// The result of FindEnum is dereferenced at once, so RigidbodyConstraints must be registered, as
// it is further down, before the codec is used.
const EnumInfo& ConstraintNames() {
    return *TypeRegistry::Instance().FindEnum(typeid(RigidbodyConstraints));
}
}  // namespace

// Accepts one name or an array of names joined with bitwise or, so repeats do no harm and an empty
// array gives None. An array is gathered in combined and assigned once all items are read.
void Codec<RigidbodyConstraints, void>::Read(RigidbodyConstraints& value, const Json& in,
                                             ContentReader& reader) {
    const EnumInfo& names = ConstraintNames();
    // The lines after each Fail treat the item as a string and the member as found, so they count
    // on Fail not returning.
    auto readOne = [&](const Json& item) {
        if (!item.is_string()) {
            reader.Fail("expected a member name of RigidbodyConstraints, got " +
                        std::string(JsonKind(item)));
        }
        const auto member = names.ValueOf(item.get<std::string>());
        if (!member) {
            reader.Fail("'" + item.get<std::string>() +
                        "' is not a member of RigidbodyConstraints");
        }
        return static_cast<RigidbodyConstraints>(*member);
    };
    if (!in.is_array()) {
        value = readOne(in);
        return;
    }
    RigidbodyConstraints combined = RigidbodyConstraints::None;
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto scope = reader.At(i);
        combined |= readOne(in[i]);
    }
    value = combined;
}

void Codec<RigidbodyConstraints, void>::Write(RigidbodyConstraints value, Json& out,
                                              ContentWriter&) {
    const EnumInfo& names = ConstraintNames();
    if (const auto name = names.NameOf(static_cast<int>(value))) {
        out = std::string(*name);
        return;
    }
    // No single name: list the single-axis flags it is made of.
    out = Json::array();
    for (const auto& [member, bits] : names.members) {
        // A single bit gives bits & (bits - 1) == 0: 4 & 3 is 0 and passes, 6 & 5 is 4 and does
        // not. A wider member sharing just one bit with value would otherwise be listed too, and
        // freeze extra axes when read back.
        const bool singleAxis = bits != 0 && (bits & (bits - 1)) == 0;
        if (singleAxis && (static_cast<int>(value) & bits)) out.push_back(member);
    }
}

// A friend of Rigidbody, so it can name the private members. They are bound directly, not through
// the setters; the pinned centre of mass, the velocities and the waiting forces are not among
// them.
struct RigidbodyFields {
    static void Describe(TypeBuilder<Rigidbody>& type) {
        type.Field("mass", &Rigidbody::mass_)
            .Field("drag", &Rigidbody::drag_)
            .Field("angularDrag", &Rigidbody::angularDrag_)
            .Field("useGravity", &Rigidbody::useGravity_)
            .Field("isKinematic", &Rigidbody::isKinematic_)
            .Field("constraints", &Rigidbody::constraints_);
    }
};

ENGINE_REGISTER_TYPE(Rigidbody, "Rigidbody") {
    // In the world while editing, though the world only steps when a tool steps it.
    RigidbodyFields::Describe(type);
    type.RunsInEditMode();
}

ENGINE_REGISTER_ENUM(ForceMode, "ForceMode",
                     {{"Force", ForceMode::Force},
                      {"Acceleration", ForceMode::Acceleration},
                      {"Impulse", ForceMode::Impulse},
                      {"VelocityChange", ForceMode::VelocityChange}});

// The constraints codec accepts and writes these spellings, so renaming one makes content that
// uses the old name fail to read.
ENGINE_REGISTER_ENUM(RigidbodyConstraints, "RigidbodyConstraints",
                     {{"None", RigidbodyConstraints::None},
                      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                      {"FreezePosition", RigidbodyConstraints::FreezePosition},
                      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                      {"FreezeAll", RigidbodyConstraints::FreezeAll}});

ENGINE_REGISTER_ENUM(QueryTriggerInteraction, "QueryTriggerInteraction",
                     {{"Ignore", QueryTriggerInteraction::Ignore},
                      {"Collide", QueryTriggerInteraction::Collide}});

}  // namespace engine
