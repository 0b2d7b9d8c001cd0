/*
 * Checks the baked navigation file at two levels. The first encodes a small baked floor, damages
 * the bytes in one way per case and expects the decoder to refuse with a fitting message. The
 * second writes a scene and its baked file to a temporary content folder, loads them through the
 * engine, and checks whether the baked mesh is used, rebuilt with a warning, or stops the load.
 * Those scene tests depend on order: bake, rewrite the scene or the file, clear the log, then
 * load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/content/json_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/scene/scene_manager.h"
#include "support/nav_fixture.h"
#include "support/param_names.h"

namespace {

namespace fs = std::filesystem;
using engine::NavMeshData;

// One baked floor shared by the cases: building it is the slow part.
const std::vector<unsigned char>& BakedFloor() {
    // A function-local static is built on the first call and then reused, so callers that want to
    // change the tile must copy it.
    static const std::vector<unsigned char> tile = [] {
        engine::NavGeometry geometry;
        // Both triangles are wound so that their normal points up: edges (0, 0, 20) and (20, 0,
        // 20) cross to (0, 400, 0). Walkable faces have to face that way.
        geometry.AddTriangle({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10});
        geometry.AddTriangle({-10, 0, -10}, {10, 0, 10}, {10, 0, -10});
        return engine::BuildNavMeshData(geometry, {});
    }();
    return tile;
}

// One way of spoiling a file: apply edits the encoded bytes in place, message is a fragment the
// error must contain, and what also supplies the test's name.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* message;
};

class NavMeshFileDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(NavMeshFileDamageTest, IsRefusedSayingWhatIsWrong) {
    std::string file = engine::EncodeNavMeshFile(42, BakedFloor());
    GetParam().apply(file);
    NavMeshData read;
    try {
        engine::DecodeNavMeshFile(file, read);
        // FAIL returns from the test rather than throwing, so the handler below does not swallow
        // it.
        FAIL() << "the damaged file was read";
    } catch (const std::runtime_error& refused) {
        EXPECT_NE(std::string(refused.what()).find(GetParam().message), std::string::npos)
            << refused.what();
    }
    // The decoder must leave its output empty on failure, so a caller cannot go on with half a
    // mesh.
    EXPECT_TRUE(read.tile.empty()) << "nothing is taken from a refused file";
}

// Where the tile's own header sits in the file (the file's header is 40 bytes).
constexpr std::size_t kTileAt = 40;

// A tile whose checksum is right but whose counts lie, as a crafted file's would.
void LieAboutPolygons(std::string& file) {
    // A copy, because the baked floor is shared by the other cases.
    std::vector<unsigned char> tile = BakedFloor();
    // Six 4-byte fields come first, so the count starts at byte 24 of the tile.
    tile[6 * 4] += 1;  // dtMeshHeader::polyCount
    // Encoding again gives the altered tile a matching checksum, so the decoder gets past that
    // check and has to notice the counts themselves.
    file = engine::EncodeNavMeshFile(42, tile);
}

// Each case is aimed at a different check. Cutting to 20 bytes leaves half of the 40-byte header,
// while dropping the last 100 keeps the header and shortens the mesh. The flipped bit lies 200
// bytes into the tile, so only the checksum can reveal it, and "tail" adds the 4 bytes that the
// message counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshFileDamageTest,
    ::testing::Values(
        Damage{"another kind of file", [](std::string& f) { f = "{\"type\": \"Mesh\"}"; },
               "not a navigation file"},
        Damage{"cut in its header", [](std::string& f) { f.resize(20); }, "truncated"},
        Damage{"cut in its mesh", [](std::string& f) { f.resize(f.size() - 100); },
               "truncated: its mesh has"},
        Damage{"a byte of the mesh flipped", [](std::string& f) { f[kTileAt + 200] ^= 0x10; },
               "corrupt: its mesh fails its checksum"},
        Damage{"bytes after the mesh", [](std::string& f) { f += "tail"; }, "corrupt: 4 bytes"},
        Damage{"a later format version", [](std::string& f) { f[8] = 9; },
               "format version 9, this build reads version 1"},
        Damage{"counts that do not fit the bytes", LieAboutPolygons,
               "the navigation file is corrupt: the mesh"}),
    [](const auto& info) { return testing_support::NameFromText(info.param.what); });

TEST(NavMeshFileTest, ReadsBackWhatWasWritten) {
    NavMeshData read;
    engine::DecodeNavMeshFile(engine::EncodeNavMeshFile(42, BakedFloor()), read);
    EXPECT_EQ(read.sourceChecksum, 42u);
    EXPECT_EQ(read.tile, BakedFloor());
}

// A scene with a baked navigation mesh beside it, loaded as a level is.
class BakedSceneTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("navmesh-" + std::to_string(::getpid()));
    engine::CapturedLog log;

    BakedSceneTest() {
        fs::create_directories(root / "assets/navigation");
        fs::create_directories(root / "scenes");
        engine.Assets().SetContentRoot(root);
        std::array<std::string, 32> layers{};
        layers[0] = "Default";
        // The scene text refers to this layer by name, both on the ground object and in the
        // surface's list.
        layers[9] = "Ground";
        engine.Layers().Set(layers);
    }
    ~BakedSceneTest() override { fs::remove_all(root); }

    // The ground's width is the only geometry that varies, so writing a different width after a
    // bake makes that bake stale. The surface is the second object's first component, which the
    // expected JSON path relies on.
    void WriteScene(float groundWidth, bool buildAtLoad) {
        const std::string text = R"({"objects": [
          {"id": "ground", "name": "Ground", "layer": "Ground",
           "transform": {"position": [0, -0.5, 0]},
           "components": [{"type": "BoxCollider", "size": [)" +
                                 std::to_string(groundWidth) + R"(, 1, 20]}]},
          {"id": "navigation", "name": "Navigation",
           "components": [{"type": "NavMeshSurface", "layers": ["Ground"],
                           "navMeshData": "navigation/yard.navmesh", "buildAtLoad": )" +
                                 (buildAtLoad ? "true" : "false") + "}]}]}";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a load reads it.
        std::ofstream(root / "scenes/yard.json") << text;
    }
    engine::Scene& Load() {
        return engine.Scenes().LoadSceneFile(root / "scenes/yard.json", "yard");
    }
    engine::NavMeshSurface& Surface(engine::Scene& scene) {
        return *scene.FindObject("Navigation")->GetComponent<engine::NavMeshSurface>();
    }
    // Bakes the scene with a ground of that width into the navigation file.
    std::string Bake(float groundWidth) {
        // Building at load is switched on because no usable baked file need exist yet.
        WriteScene(groundWidth, true);
        engine::Scene& scene = Load();
        NavMeshData data;
        Surface(scene).Bake(data);
        const std::string file = engine::EncodeNavMeshFile(data.sourceChecksum, data.tile);
        engine::WriteFileAtomically(root / "assets/navigation/yard.navmesh", file);
        engine.Scenes().UnloadNow(scene);
        // The next load reads the file afresh.
        if (engine::Asset* loaded = engine.Assets().Find("navigation/yard.navmesh"))
            engine.Assets().Release(*loaded);
        // The bytes go back to the caller so that it can damage them and write them again.
        return file;
    }
};

TEST_F(BakedSceneTest, AFreshBakeIsUsedAsItIs) {
    Bake(20);
    // With buildAtLoad false there is no fallback, so the load succeeds only if the baked file is
    // accepted.
    WriteScene(20, false);
    // Drops whatever the baking load logged, so the count below covers this load alone.
    log.Clear();
    engine::Scene& scene = Load();
    EXPECT_TRUE(Surface(scene).UsesBakedMesh());
    EXPECT_TRUE(engine::NavigationWorld::Install(engine).HasNavMesh());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

struct Refusal {
    const char* what;
    bool corrupt;  // else stale
    bool buildAtLoad;
    const char* message;
};

class BakedSceneRefusalTest : public BakedSceneTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(BakedSceneRefusalTest, IsBuiltAtLoadOrStopsTheLoad) {
    const Refusal& c = GetParam();
    std::string file = Bake(20);
    WriteScene(20, c.buildAtLoad);
    if (c.corrupt) {
        // Byte 200 lies past the 40-byte header, so the mesh is damaged and the stored source
        // checksum is not.
        file[200] ^= 0x01;
        engine::WriteFileAtomically(root / "assets/navigation/yard.navmesh", file);
    } else {
        WriteScene(24, c.buildAtLoad);  // the level changed since it was baked
    }
    log.Clear();
    if (c.buildAtLoad) {
        engine::Scene& scene = Load();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.message));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "built at load instead"));
        EXPECT_FALSE(Surface(scene).UsesBakedMesh());
        EXPECT_TRUE(engine::NavigationWorld::Install(engine).HasNavMesh());
        // The rest applies only when building at load is off and the load has to throw.
        return;
    }
    try {
        Load();
        FAIL() << "the scene loaded";
    } catch (const engine::ContentError& refused) {
        EXPECT_EQ(refused.JsonPath(), "/objects/1/components/0/navMeshData");
        EXPECT_NE(refused.Reason().find(c.message), std::string::npos) << refused.what();
        EXPECT_NE(refused.Reason().find("buildAtLoad is false"), std::string::npos);
    }
    // Bake unloaded its own scene, so a count above 0 could only come from the refused load.
    EXPECT_EQ(engine.Scenes().SceneCount(), 0) << "nothing of the refused scene stays";
}

// Both kinds of refusal, stale and corrupt, are paired with both settings of buildAtLoad.
INSTANTIATE_TEST_SUITE_P(Cases, BakedSceneRefusalTest,
                         ::testing::Values(Refusal{"stale, built at load", false, true, "is stale"},
                                           Refusal{"stale, not built", false, false, "is stale"},
                                           Refusal{"corrupt, built at load", true, true, "corrupt"},
                                           Refusal{"corrupt, not built", true, false, "corrupt"}),
                         [](const auto& info) {
                             return testing_support::NameFromText(info.param.what);
                         });

}  // namespace
