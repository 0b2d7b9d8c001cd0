// Every property of the physics layer reads back what was written, at once: reads that depend
// on what the world builds from the components (a body's centre of mass, whether it sleeps, a
// mesh collider's box) must not wait for the next step to catch up with a write.

#include <ostream>
#include <string>
#include <variant>

#include "engine/content/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "support/physics_fixture.h"

namespace {

using engine::Bounds;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

using Reading = std::variant<bool, Vector3, Bounds>;

// Declared ahead because ReadCase's function pointers name the fixture, while the fixture's base
// takes ReadCase as its parameter type.
class ReadAfterWriteTest;

// Pins its body's centre of mass at the origin in its first-frame call, as the runners do.
class CenterPinner : public engine::Component {
public:
    // Needs a Rigidbody on the same object, as the result is used without a null check.
    void OnStart() override { GetComponent<Rigidbody>()->SetCenterOfMass(Vector3::Zero()); }
};

// What a case builds, for its write and its read.
struct Stage {
    // These pointers own nothing. A case fills in just those it needs and the rest stay null, so
    // its write and read must keep to what its arrange has set.
    Rigidbody* body = nullptr;
    engine::SceneObject* part = nullptr;  // a child of the body's object
    engine::Collider* collider = nullptr;
    engine::Mesh* mesh = nullptr;
};

// One row of the table. The test calls arrange, read, write, expected and read again, in that
// order. These are plain function pointers, so the lambdas given for them cannot capture: whatever
// a case shares between its steps goes through the fixture or the Stage.
struct ReadCase {
    const char* name;
    void (*arrange)(ReadAfterWriteTest&, Stage&);
    void (*write)(ReadAfterWriteTest&, Stage&);
    Reading (*read)(const Stage&);
    Reading (*expected)(const Stage&);
};

// GoogleTest finds this overload when it prints a parameter; without it a failure would show the
// struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// The using-declarations make the base's helpers public here, because the lambdas in the table
// call them from outside the class.
class ReadAfterWriteTest : public testing_support::PhysicsTest,
                           public ::testing::WithParamInterface<ReadCase> {
public:
    using PhysicsTest::Create;
    using PhysicsTest::StaticBox;
    using PhysicsTest::Steps;

    // A weightless ball, moving, seen through a few steps.
    Rigidbody& MovingBall(Stage& stage) {
        // Without gravity the velocity stays at (1, 0, 2), so the cases can compare it exactly. It
        // has a part along both x and z, so freezing one axis leaves the other to be checked.
        stage.body = &Ball("ball", {0, 5, 0});
        stage.body->SetUseGravity(false);
        stage.body->SetVelocity({1, 0, 2});
        stage.body->SetAngularVelocity({0, 3, 0});
        Steps(3);
        return *stage.body;
    }

    // A ball that has come to rest on a floor and fallen asleep.
    Rigidbody& SleepingBall(Stage& stage) {
        // The stage's collider is the floor's, not the ball's: one case resizes the floor under
        // the sleeper. The floor's top is at y = 0.
        stage.collider =
            StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20}).GetComponent<engine::BoxCollider>();
        stage.body = &Ball("ball", {0, 0.5f, 0});
        Steps(200);
        return *stage.body;
    }

    // A body whose only collider sits one unit below it on a child object.
    Rigidbody& Cart(Stage& stage, bool withPart = true, int steps = 2) {
        // The quarter turn makes the body's axes differ from the world's, so a world centre of
        // mass worked out without the rotation comes out wrong. With steps at 0 the body is left
        // as the world has not yet stepped it.
        auto& root = Create("cart");
        root.GetTransform().SetPosition({0, 5, 0});
        root.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
        stage.body = &root.AddComponent<Rigidbody>();
        stage.body->SetUseGravity(false);
        if (withPart) AddPart(stage);
        Steps(steps);
        return *stage.body;
    }

    // Serves both as part of Cart's setup and as the write of a case, so stage.body must be set
    // first. The collider sits on the child, which puts the body's centre of mass at (0, -1, 0).
    void AddPart(Stage& stage) {
        stage.part = &scene.CreateObject("part", &stage.body->GetTransform());
        stage.part->GetTransform().SetLocalPosition({0, -1, 0});
        stage.collider = &stage.part->AddComponent<engine::SphereCollider>();
    }

    // A flat square, 2 by 2 in the xz plane at y = 0, made of two triangles that share the edge
    // from vertex 0 to vertex 2.
    engine::Mesh& Quad() {
        auto& mesh = engine.Assets().Create<engine::Mesh>("quad");
        mesh.SetVertices({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
        mesh.SetTriangles({0, 1, 2, 0, 2, 3});
        mesh.RecalculateBounds();
        return mesh;
    }
};

// Takes a point of the body's space to the world from the transform alone, so the expected value
// does not lean on the physics world. Scale is left out, which holds for the cart since nothing
// scales it.
Vector3 WorldPoint(const Stage& stage, Vector3 local) {
    const engine::Transform& t = stage.body->GetTransform();
    return t.Position() + t.Rotation() * local;
}

// The expected value of a row must differ from what its read gives before the write, or the test
// fails. Lambdas with auto parameters make the fixture a dependent type, hence the template
// keyword in some calls.
const ReadCase kCases[] = {
    {"PinnedCenterOfMass", [](auto& t, auto& s) { t.Cart(s); },
     [](auto&, auto& s) {
         s.body->SetCenterOfMass({0, 0.5f, 1});
     },
     [](const Stage& s) -> Reading { return s.body->CenterOfMass(); },
     [](const Stage&) -> Reading {
         return Vector3{0, 0.5f, 1};
     }},
    {"PinnedWorldCenterOfMass", [](auto& t, auto& s) { t.Cart(s); },
     [](auto&, auto& s) {
         s.body->SetCenterOfMass({0, 0.5f, 1});
     },
     [](const Stage& s) -> Reading { return s.body->WorldCenterOfMass(); },
     [](const Stage& s) -> Reading {
         return WorldPoint(s, {0, 0.5f, 1});
     }},
    {"CenterOfMassPinnedInAFirstFrameCall",
     [](auto& t, auto& s) {
         // No step is taken here, so that the write's single step is the body's first. Until then
         // the centre is the part's, one unit below the body; the pin must bring it up to the
         // body's own position.
         t.Cart(s, true, 0);
         s.body->Owner().template AddComponent<CenterPinner>();
     },
     [](auto& t, auto&) { t.Steps(1); },  // the first step, then the first-frame calls
     [](const Stage& s) -> Reading { return s.body->WorldCenterOfMass(); },
     [](const Stage& s) -> Reading { return s.body->GetTransform().Position(); }},
    {"CenterOfMassReset",
     [](auto& t, auto& s) {
         // The step carries the pinned centre into the world before the reset, which must then go
         // back to the centre of the collider, (0, -1, 0).
         t.Cart(s);
         s.body->SetCenterOfMass({2, 2, 2});
         t.Steps(1);
     },
     [](auto&, auto& s) { s.body->ResetCenterOfMass(); },
     [](const Stage& s) -> Reading { return s.body->CenterOfMass(); },
     [](const Stage&) -> Reading {
         return Vector3{0, -1, 0};
     }},
    {"CenterOfMassOfAColliderAdded", [](auto& t, auto& s) { t.Cart(s, false); },
     [](auto& t, auto& s) { t.AddPart(s); },
     [](const Stage& s) -> Reading { return s.body->CenterOfMass(); },
     [](const Stage&) -> Reading {
         return Vector3{0, -1, 0};
     }},
    {"CenterOfMassOfAColliderMoved", [](auto& t, auto& s) { t.Cart(s); },
     [](auto&, auto& s) {
         // Written to the child's transform, not to a physics component, so the body gets no
         // direct call about it.
         s.part->GetTransform().SetLocalPosition({0, -3, 0});
     },
     [](const Stage& s) -> Reading { return s.body->CenterOfMass(); },
     [](const Stage&) -> Reading {
         return Vector3{0, -3, 0};
     }},
    {"WorldCenterOfMassOfAColliderRecentred", [](auto& t, auto& s) { t.Cart(s); },
     [](auto&, auto& s) {
         // The centre is in the child's space: (0, 0, 2) on top of the child's offset (0, -1, 0)
         // makes (0, -1, 2) in the body's. The cast holds because AddPart adds a SphereCollider.
         static_cast<engine::SphereCollider*>(s.collider)->SetCenter({0, 0, 2});
     },
     [](const Stage& s) -> Reading { return s.body->WorldCenterOfMass(); },
     [](const Stage& s) -> Reading {
         return WorldPoint(s, {0, -1, 2});
     }},
    {"VelocityOfABodyMadeKinematic", [](auto& t, auto& s) { t.MovingBall(s); },
     [](auto&, auto& s) { s.body->SetIsKinematic(true); },
     [](const Stage& s) -> Reading { return s.body->Velocity(); },
     [](const Stage&) -> Reading { return Vector3::Zero(); }},
    {"AngularVelocityOfABodyMadeKinematic", [](auto& t, auto& s) { t.MovingBall(s); },
     [](auto&, auto& s) { s.body->SetIsKinematic(true); },
     [](const Stage& s) -> Reading { return s.body->AngularVelocity(); },
     [](const Stage&) -> Reading { return Vector3::Zero(); }},
    {"VelocityAlongAFrozenAxis", [](auto& t, auto& s) { t.MovingBall(s); },
     [](auto&, auto& s) { s.body->SetConstraints(RigidbodyConstraints::FreezePositionZ); },
     [](const Stage& s) -> Reading { return s.body->Velocity(); },
     [](const Stage&) -> Reading {
         // The frozen z loses its 2 at once, while x keeps its 1.
         return Vector3{1, 0, 0};
     }},
    {"VelocitySetAlongAnAxisJustFreed",
     [](auto& t, auto& s) {
         // The step lets the freeze reach the world. The write then lifts it and sets a speed
         // along the same axis with no step between, so the speed must be judged by the new
         // constraints, not by those of the last step.
         t.MovingBall(s).SetConstraints(RigidbodyConstraints::FreezePositionX);
         t.Steps(1);
     },
     [](auto&, auto& s) {
         s.body->SetConstraints(RigidbodyConstraints::None);
         s.body->SetVelocity({4, 0, 0});
     },
     [](const Stage& s) -> Reading { return s.body->Velocity(); },
     [](const Stage&) -> Reading {
         return Vector3{4, 0, 0};
     }},
    {"SpinSetAboutAnAxisJustFreed",
     [](auto& t, auto& s) {
         t.MovingBall(s).SetConstraints(RigidbodyConstraints::FreezeRotation);
         t.Steps(1);
     },
     [](auto&, auto& s) {
         // The freeze must go first: the spin set next is about an axis it covered.
         s.body->SetConstraints(RigidbodyConstraints::None);
         s.body->SetAngularVelocity({0, 0, 5});
     },
     [](const Stage& s) -> Reading { return s.body->AngularVelocity(); },
     [](const Stage&) -> Reading {
         return Vector3{0, 0, 5};
     }},
    {"SleepingBodyMadeKinematic", [](auto& t, auto& s) { t.SleepingBall(s); },
     [](auto&, auto& s) { s.body->SetIsKinematic(true); },
     [](const Stage& s) -> Reading { return s.body->IsSleeping(); },
     [](const Stage&) -> Reading { return false; }},
    {"SleepingBodyGivenAnotherMass", [](auto& t, auto& s) { t.SleepingBall(s); },
     [](auto&, auto& s) { s.body->SetMass(4); },
     [](const Stage& s) -> Reading { return s.body->IsSleeping(); },
     [](const Stage&) -> Reading { return false; }},
    {"SleepingBodyWhoseFloorIsResized", [](auto& t, auto& s) { t.SleepingBall(s); },
     [](auto&, auto& s) {
         // The thickness stays 1, so the floor's top does not move and the ball is still held up;
         // the change alone has to wake it.
         static_cast<engine::BoxCollider*>(s.collider)->SetSize({30, 1, 30});
     },
     [](const Stage& s) -> Reading { return s.body->IsSleeping(); },
     [](const Stage&) -> Reading { return false; }},
    {"BoxColliderBounds",
     [](auto& t, auto& s) {
         s.collider =
             t.StaticBox("box", {1, 2, 3}, {1, 1, 1}).template GetComponent<engine::BoxCollider>();
         t.Steps(1);
     },
     [](auto&, auto& s) {
         static_cast<engine::BoxCollider*>(s.collider)->SetSize({2, 4, 6});
     },
     [](const Stage& s) -> Reading { return s.collider->GetBounds(); },
     [](const Stage&) -> Reading {
         return Bounds({1, 2, 3}, {2, 4, 6});
     }},
    {"MeshColliderBoundsAfterItsMeshChanged",
     [](auto& t, auto& s) {
         s.mesh = &t.Quad();
         auto& track = t.Create("track");
         // Raised by one so that a box left in the mesh's own space would show up as wrong.
         track.GetTransform().SetPosition({0, 1, 0});
         auto& collider = track.template AddComponent<engine::MeshCollider>();
         collider.SetSharedMesh(*s.mesh);
         s.collider = &collider;
         t.Steps(1);
     },
     [](auto&, auto& s) {
         // RecalculateBounds is not called after this, so the collider's box has to follow from
         // the new vertices without the caller's help.
         s.mesh->SetVertices({{-3, 0, -1}, {-3, 2, 1}, {3, 2, 1}, {3, 0, -1}});
     },
     [](const Stage& s) -> Reading { return s.collider->GetBounds(); },
     [](const Stage&) -> Reading {
         // Centre and full size: the vertices span -3 to 3, 0 to 2 and -1 to 1, and the object's
         // height of 1 lifts the middle from y = 1 to y = 2.
         return Bounds({0, 2, 0}, {6, 2, 2});
     }},
};

TEST_P(ReadAfterWriteTest, ReadsBackAtOnce) {
    const ReadCase& c = GetParam();
    Stage stage;
    c.arrange(*this, stage);
    const Reading before = c.read(stage);
    c.write(*this, stage);
    // Worked out after the write, since some rows derive it from the body's transform, which a
    // write that steps the world could change.
    const Reading expected = c.expected(stage);
    EXPECT_NE(before, expected) << "the write must change what is read, or the case tests nothing";
    EXPECT_EQ(c.read(stage), expected) << "at once";
    // The world brought up to date has nothing to add.
    world.SyncTransforms();
    EXPECT_EQ(c.read(stage), expected) << "once the world has caught up";
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Properties, ReadAfterWriteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A kinematic body's velocity comes from its moves: a velocity written to it could never be
// read back, so it is refused, with a warning, rather than lost without a word.
TEST_F(ReadAfterWriteTest, KinematicBodiesRefuseAVelocity) {
    // Runs once, outside the table, so it must not call GetParam. The log is captured before the
    // body is touched, so both refusals are counted.
    engine::CapturedLog log;
    Stage stage;
    Rigidbody& body = MovingBall(stage);
    body.SetIsKinematic(true);
    body.SetVelocity({5, 0, 0});
    body.SetAngularVelocity({0, 5, 0});
    EXPECT_EQ(body.Velocity(), Vector3::Zero());
    EXPECT_EQ(body.AngularVelocity(), Vector3::Zero());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    // Gravity is off for this ball, so any speed after the step could only be one that had been
    // held back.
    body.SetIsKinematic(false);
    Steps(1);
    EXPECT_EQ(body.Velocity(), Vector3::Zero()) << "nothing was kept for later either";
}

}  // namespace
