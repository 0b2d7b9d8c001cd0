/*
 * Runs the navigation mesh bake on a scratch copy of the content folder, so the real content stays
 * untouched. Each test prepares the copy as it needs, runs the command with string streams for its
 * output and errors, and checks the exit code, the messages and, where it bakes, what was written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tool_bake_navmesh.h"
#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

namespace fs = std::filesystem;

class BakeNavMeshTest : public ::testing::Test {
protected:
    // The test name and the process id keep tests that run at the same time in separate processes
    // out of each other's folder.
    fs::path copy = fs::temp_directory_path() /
                    (std::string("quillfen_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(::getpid()));
    void SetUp() override {
        // A folder left by an aborted run would make the copy fail, since these options do not
        // allow existing files to be overwritten.
        fs::remove_all(copy);
        fs::copy(QUILLFEN_CONTENT_DIR, copy, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(copy); }
};

TEST_F(BakeNavMeshTest, NamesAFileForASurfaceWithoutOneAndTheSceneThenLoadsIt) {
    // Both the baked files and the fields that name them are removed, so the command has to choose
    // a name, write the file and save the scene.
    fs::remove_all(copy / "assets/navigation");
    engine::Json scene = engine::ReadJsonFile(copy / "scenes/yard.json", "yard");
    for (auto& object : scene["objects"]) {
        for (auto& component : object["components"]) component.erase("navMeshData");
    }
    engine::WriteFileAtomically(copy / "scenes/yard.json", engine::FormatContent(scene));

    std::ostringstream out, errors;
    ASSERT_EQ(quillrun::RunBakeNavMesh(copy, "yard", out, errors), 0) << errors.str();
    EXPECT_NE(out.str().find("-> assets/navigation/yard.navmesh\nsaved scenes/yard.json\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("wrote into the content folder"), std::string::npos);

    // Loading the result in a fresh engine shows that the saved reference leads to a mesh that can
    // be used, which the messages alone do not prove.
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(copy));
    engine::Scene& loaded = *engine.Scenes().LoadScene("yard");
    EXPECT_TRUE(
        loaded.FindObject("Navigation")->GetComponent<engine::NavMeshSurface>()->UsesBakedMesh());
}

TEST_F(BakeNavMeshTest, BakesOverABrokenFile) {
    std::ofstream(copy / "assets/navigation/yard.navmesh") << "not a mesh";
    std::ostringstream out, errors;
    ASSERT_EQ(quillrun::RunBakeNavMesh(copy, "yard", out, errors), 0) << errors.str();
    EXPECT_EQ(out.str().find("saved"), std::string::npos) << "the scene is left as it was";
    // The broken file held 10 bytes, so a size above 1000 shows that it was replaced.
    EXPECT_GT(fs::file_size(copy / "assets/navigation/yard.navmesh"), 1000u);
}

TEST_F(BakeNavMeshTest, RefusesWhatItCannotDo) {
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunBakeNavMesh(copy, "nowhere", out, errors), 2);
    EXPECT_NE(errors.str().find("the project has no scene named 'nowhere'"), std::string::npos);
    // Emptied so that the exact comparison below sees the second run's message alone.
    errors.str("");
    EXPECT_EQ(quillrun::RunBakeNavMesh(copy, "turntable", out, errors), 1);
    EXPECT_EQ(errors.str(), "scenes/turntable.json has no navigation surface (NavMeshSurface)\n");
}

}  // namespace
