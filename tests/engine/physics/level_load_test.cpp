// A level's collision structures are built while it loads, not in its first step: the first
// step after a level of a finely built mesh must cost no more than after a coarse one.

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "engine/content/asset_database.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "support/alloc_counter.h"
#include "support/physics_fixture.h"

namespace {

using engine::Rigidbody;
using engine::Vector3;

// Casts a ray down every step, as ground detectors do.
class GroundRay : public engine::Component {
public:
    void OnPhysicsStep() override {
        engine::RaycastHit hit;
        engine::Physics::Raycast(GetTransform().Position(), Vector3::Down(), hit, 5);
    }
};

// A square floor of cells × cells quads of 2.5 units from (-20, -20), with capsules standing
// on it near the corner as the runners do: every level looks the same around them, whatever
// its size.
struct Level {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    std::vector<Rigidbody*> balls;

    explicit Level(int cells) {
        engine::PhysicsWorld::Install(engine);
        auto& mesh = engine.Assets().Create<engine::Mesh>("floor");
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        for (int z = 0; z <= cells; ++z) {
            for (int x = 0; x <= cells; ++x) vertices.push_back({x * 2.5f - 20, 0, z * 2.5f - 20});
        }
        for (int z = 0; z < cells; ++z) {
            for (int x = 0; x < cells; ++x) {
                const int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, d, a, d, b});  // front faces up
            }
        }
        mesh.SetVertices(std::move(vertices));
        mesh.SetTriangles(std::move(triangles));
        // Built inactive and then activated, as a scene load brings its objects to life.
        auto& floor = scene.CreateObject("floor");
        floor.SetActive(false);
        floor.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh);
        for (int i = 0; i < 6; ++i) {
            auto& ball = scene.CreateObject("runner");
            ball.SetActive(false);
            ball.GetTransform().SetPosition({i * 3.0f - 7.5f, 1, 1});
            ball.AddComponent<engine::CapsuleCollider>();
            balls.push_back(&ball.AddComponent<Rigidbody>());
            ball.AddComponent<GroundRay>();
        }
        floor.SetActive(true);
        for (Rigidbody* body : balls) body->Owner().SetActive(true);
    }

    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Install(engine); }

    // Heap blocks taken by one fixed step, the physics library's included.
    long long StepAllocations() {
        const long long before = AllocationCount();
        const std::int64_t nativeBefore = engine::PhysicsWorld::NativeAllocationCount();
        engine.Tick(0.02f);
        return (AllocationCount() - before) +
               (engine::PhysicsWorld::NativeAllocationCount() - nativeBefore);
    }

    std::uint64_t PoseHash() const {
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (const Rigidbody* body : balls) {
            const Vector3 p = body->Position();
            const engine::Quaternion q = body->Rotation();
            for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                hash = (hash ^ std::bit_cast<std::uint32_t>(value)) * 0x100000001B3ull;
        }
        return hash;
    }
};

TEST(LevelLoadTest, TheFirstStepBuildsNothingThatGrowsWithTheLevel) {
    Level small(16);
    Level large(64);  // 8,192 triangles
    // The rays' first queries grow a buffer or two by what they meet near the runners, which
    // differs a little between meshes; building anything of the level would cost thousands.
    const long long largeStep = large.StepAllocations(), smallStep = small.StepAllocations();
    EXPECT_LE(std::abs(largeStep - smallStep), 8) << largeStep << " against " << smallStep;
}

TEST(LevelLoadTest, PreparedLevelsStepAsTheyWouldHave) {
    Level plain(16);
    Level prepared(16);
    prepared.World().Prepare();
    for (int i = 0; i < 100; ++i) {
        plain.engine.Tick(0.02f);
        prepared.engine.Tick(0.02f);
        // A push now and then, so that contacts come and go.
        if (i % 25 == 0) {
            plain.balls[i / 25]->AddForce({3, 4, 0}, engine::ForceMode::Impulse);
            prepared.balls[i / 25]->AddForce({3, 4, 0}, engine::ForceMode::Impulse);
        }
    }
    EXPECT_EQ(prepared.PoseHash(), plain.PoseHash()) << "bit for bit";
}

TEST(LevelLoadTest, PreparedLevelsLeaveTheFirstStepNothingToBuild) {
    Level plain(16);
    Level prepared(16);
    prepared.World().Prepare();
    const long long unprepared = plain.StepAllocations();
    EXPECT_LT(prepared.StepAllocations(), unprepared);
}

}  // namespace
