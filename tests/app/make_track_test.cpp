/*
 * Runs the make-track and make-models tools on a throwaway copy of the shipped content, then
 * judges them by exit code, by both output streams and by the files left on disk. The copy starts
 * without its meshes folder, so a mesh found there was written during the test, and a test that
 * ends by validating the whole folder first makes the tracks of race, hills and ridge. The last
 * test uses no copy: it plays the race twice and compares what was printed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/play.h"
#include "app/tool_make_models.h"
#include "app/tool_make_track.h"
#include "app/tool_validate.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a missing scene shows up as
// a failed search in the caller.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ContentCopy : public ::testing::Test {
protected:
    // One folder a test and process: ctest runs tests side by side.
    fs::path copy = fs::temp_directory_path() /
                    (std::string("quillfen_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(::getpid()));
    void SetUp() override {
        // Copying without an overwrite option throws on a file that exists, so a folder left by a
        // run that died has to go first.
        fs::remove_all(copy);
        fs::copy(QUILLFEN_CONTENT_DIR, copy, fs::copy_options::recursive);
        // With the folder gone from the copy, the refusal tests can take its absence afterwards as
        // proof that no mesh was written.
        fs::remove_all(copy / "assets" / "meshes");
    }
    void TearDown() override { fs::remove_all(copy); }
    // The levels' tracks not made by the test itself, before the whole folder is checked.
    void MakeTracks(std::initializer_list<const char*> levels) {
        std::ostringstream out, errors;
        // A failed ASSERT_EQ returns from this helper only; the calling test goes on.
        for (const char* level : levels)
            ASSERT_EQ(quillrun::RunMakeTrack(copy, level, "", out, errors), 0) << errors.str();
    }
};

TEST_F(ContentCopy, MakeTrackStoresTheMeshAndLinksItFromTheScene) {
    for (int run = 0; run < 2; ++run) {  // again over its own output: the new mesh replaces the old
        std::ostringstream out, errors;
        ASSERT_EQ(quillrun::RunMakeTrack(copy, "race", "track", out, errors), 0) << errors.str();
        EXPECT_NE(out.str().find("-> assets/meshes/race/track.glb"), std::string::npos)
            << out.str();
        EXPECT_TRUE(fs::exists(copy / "assets/meshes/race/track.glb"));
        const std::string scene = ReadFile(copy / "scenes/race.json");
        // The link leaves out the leading assets/ of the file's path, and the part after '#' names
        // the mesh inside the file.
        EXPECT_NE(scene.find("\"sharedMesh\": \"asset:meshes/race/track.glb#meshes/Track\""),
                  std::string::npos)
            << "run " << run;
    }
    MakeTracks({"hills", "ridge"});
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(copy, out, errors), 0) << errors.str();
}

// Exit code 2 answers a scene name the project does not have; 1 answers a scene that exists but
// whose track cannot be made.
TEST_F(ContentCopy, MakeTrackRefusesWhatItCannotDo) {
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunMakeTrack(copy, "nowhere", "", out, errors), 2);
    // The whole message is compared, so adding, renaming or reordering a scene in the shipped
    // project changes this text.
    EXPECT_EQ(errors.str(),
              "the project has no scene named 'nowhere'; its scenes are startup, Logo, Logo "
              "Quillfen, game, ui_level_start, ui_level_complete, ui_game_over, race, hills, "
              "ridge, turntable, yard\n");
    // The tool appends to the stream, so it is emptied before each further exact comparison.
    errors.str("");
    EXPECT_EQ(quillrun::RunMakeTrack(copy, "turntable", "", out, errors), 1);
    EXPECT_EQ(errors.str(), "scenes/turntable.json has no track mesh maker\n");

    // The mesh's file is named after the track's id, and a '#' in a link ends a file's name.
    std::string scene = ReadFile(copy / "scenes/race.json");
    // Both the id and the links to it are renamed, so that "#track/PathMeshMaker" becomes
    // "#tr#ack/PathMeshMaker" and still names the object.
    for (const auto& [from, to] : {std::pair{"\"id\": \"track\"", "\"id\": \"tr#ack\""},
                                   std::pair{"\"#track/", "\"#tr#ack/"}}) {
        // The search restarts from the beginning each time and ends only because no replacement
        // contains the text it replaces.
        for (std::size_t at; (at = scene.find(from)) != std::string::npos;)
            scene.replace(at, std::string(from).size(), to);
    }
    // The temporary stream closes at the end of the statement, which puts the text on disk before
    // the tool reads it.
    std::ofstream(copy / "scenes/race.json") << scene;
    errors.str("");
    EXPECT_EQ(quillrun::RunMakeTrack(copy, "race", "", out, errors), 1);
    EXPECT_EQ(errors.str(),
              "meshes/race/tr#ack.glb: a '#' would end the file's name in the link to it\n");
    EXPECT_FALSE(fs::exists(copy / "assets/meshes")) << "nothing was written";
}

TEST_F(ContentCopy, MakeTrackLeavesASymlinkedSceneAndWritesNothing) {
    fs::rename(copy / "scenes/race.json", copy / "scenes/race-real.json");
    // A relative target is resolved from the link's own folder, scenes, so the bare file name is
    // enough.
    fs::create_symlink("race-real.json", copy / "scenes/race.json");
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunMakeTrack(copy, "race", "", out, errors), 1);
    EXPECT_EQ(errors.str(),
              "scenes/race.json: it is a symlink, which make-track will not replace by a file; run "
              "it on a content folder where the scene is a file of its own\n");
    EXPECT_TRUE(fs::is_symlink(copy / "scenes/race.json"));
    EXPECT_FALSE(fs::exists(copy / "assets/meshes")) << "no mesh was written either";
}

TEST_F(ContentCopy, MakeTrackKeepsTheScenesPermissions) {
    // Group read without read for others differs from the usual mode of a new file, so a rewritten
    // scene that took the default mode would show.
    fs::permissions(copy / "scenes/race.json",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ostringstream out, errors;
    ASSERT_EQ(quillrun::RunMakeTrack(copy, "race", "", out, errors), 0) << errors.str();
    EXPECT_EQ(fs::status(copy / "scenes/race.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const auto& entry : fs::directory_iterator(copy / "scenes"))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ContentCopy, MakeModelsWritesTheRunnersModelsThatTheSkinsDraw) {
    fs::remove_all(copy / "assets" / "models");
    std::ostringstream out, errors;
    ASSERT_EQ(quillrun::RunMakeModels(copy, out, errors), 0) << errors.str();
    for (const char* skin : {"Courier", "Sprinter"}) {
        EXPECT_NE(out.str().find(std::string("-> assets/models/") + skin + ".glb"),
                  std::string::npos)
            << out.str();
        // The bytes must match the shipped models exactly, so a change in what the tool generates
        // has to come with new shipped files.
        EXPECT_EQ(ReadFile(copy / "assets/models" / (std::string(skin) + ".glb")),
                  ReadFile(fs::path(QUILLFEN_CONTENT_DIR) / "assets/models" /
                           (std::string(skin) + ".glb")));
    }
    MakeTracks({"race", "hills", "ridge"});
    EXPECT_EQ(quillrun::RunValidate(copy, out, errors), 0) << errors.str();

    fs::remove_all(copy);
    EXPECT_EQ(quillrun::RunMakeModels(copy, out, errors), 1);
    EXPECT_NE(errors.str().find(copy.string()), std::string::npos) << errors.str();
}

TEST(Play, TheBuiltInRaceRunsToTheFinishTheSameWayEveryTime) {
    quillrun::PlayOptions options;
    options.scene = "race";
    options.quiet = true;
    std::string results[2];
    for (std::string& result : results) {
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(quillrun::RunPlay(options), 0);
        result = ::testing::internal::GetCapturedStdout();
    }
    // Checked before the comparison, since two runs that both stopped short could also print the
    // same text.
    EXPECT_NE(results[0].find("the player finished in"), std::string::npos) << results[0];
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
