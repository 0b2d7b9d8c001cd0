/*
 * Reads physics components from JSON through the type registry and checks the fields they end up
 * with. A component's type information names its fields, the reader sets them from the JSON and
 * the writer turns them back. The capsule read this way is then stepped and hit by a ray, which
 * shows that the values reach the live shape and not just the getters.
 */
#include <nlohmann/json.hpp>

#include "engine/content/content_error.h"
#include "engine/content/content_io.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace {

using engine::Json;
using engine::TypeRegistry;
using engine::Vector3;

class PhysicsContentTest : public testing_support::EngineTest {};

TEST_F(PhysicsContentTest, ConstraintsReadAsANameOrAListOfNames) {
    const engine::TypeInfo& type = *engine::TypeRegistry::Instance().Find<engine::Rigidbody>();
    auto& body = Create("body").AddComponent<engine::Rigidbody>();
    engine::ContentReader reader(engine, "body.json");
    reader.ReadFields(type, body,
                      engine::Json::parse(R"({"mass": 3, "constraints": ["FreezeRotationX",
                                             "FreezeRotationZ"], "isKinematic": true})"));
    EXPECT_FLOAT_EQ(body.Mass(), 3);
    EXPECT_TRUE(body.IsKinematic());
    EXPECT_EQ(body.Constraints(), engine::RigidbodyConstraints::FreezeRotationX |
                                      engine::RigidbodyConstraints::FreezeRotationZ);
    // The writer gives the list form, so flags read from a list come back the same.
    engine::ContentWriter writer(engine);
    engine::Json json;
    writer.WriteFields(type, body, json);
    EXPECT_EQ(json["constraints"],
              engine::Json::parse(R"(["FreezeRotationX", "FreezeRotationZ"])"));
    reader.ReadFields(type, body, engine::Json::parse(R"({"constraints": "FreezeAll"})"));
    EXPECT_EQ(body.Constraints(), engine::RigidbodyConstraints::FreezeAll);
    // A name that is no constraint is an error, not an empty set of flags.
    EXPECT_THROW(reader.ReadFields(type, body, engine::Json::parse(R"({"constraints": "Fly"})")),
                 engine::ContentError);
}

TEST_F(PhysicsContentTest, CollidersReadTheirOwnAndTheirBaseFields) {
    const engine::TypeInfo* type = TypeRegistry::Instance().Find("CapsuleCollider");
    ASSERT_NE(type, nullptr);
    auto& object = Create("runner");
    // The cast holds because the type was looked up as CapsuleCollider; adding by type information
    // returns a more general reference.
    auto& capsule = static_cast<engine::CapsuleCollider&>(object.AddComponent(*type));
    engine::ContentReader reader(engine, "runner.json");
    reader.ReadFields(*type, capsule, Json::parse(R"({"isTrigger": true, "center": [0, 1, 0],
        "radius": 0.4, "height": 1.8, "direction": 2})"));
    EXPECT_TRUE(capsule.IsTrigger());
    EXPECT_EQ(capsule.Center(), (Vector3{0, 1, 0}));
    EXPECT_FLOAT_EQ(capsule.Radius(), 0.4f);
    EXPECT_FLOAT_EQ(capsule.Height(), 1.8f);
    EXPECT_EQ(capsule.Direction(), 2);
    // Written behind the setters' backs, the live shape still follows at the next step.
    Tick();
    engine::RaycastHit hit;
    // The capsule is a trigger, so the ray has to ask for triggers. Its top is at 1 + 0.4 = 1.4,
    // which gives 5 - 1.4 = 3.6; standing along y instead, it would be met at about 3.24.
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0.3f}, Vector3::Down(), hit, 10, engine::kAllLayers,
                                         engine::QueryTriggerInteraction::Collide));
    EXPECT_NEAR(hit.distance, 3.6f, 1e-4f) << "on the side of a capsule lying along z";
    for (const char* name :
         {"BoxCollider", "SphereCollider", "Rigidbody", "BoxCollider2D", "CircleCollider2D"}) {
        EXPECT_NE(TypeRegistry::Instance().Find(name), nullptr) << name;
    }
    const engine::TypeInfo* mesh = TypeRegistry::Instance().Find("MeshCollider");
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh->FindField("sharedMesh"), nullptr);
    EXPECT_NE(mesh->FindField("isTrigger"), nullptr) << "through its base";
}

}  // namespace
