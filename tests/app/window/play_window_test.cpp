// quillrun play and race in their window, drawn off screen: a screenshot of the race, a ghost
// drawn in it, the mouse as the finger, and a close that keeps the player's preferences.

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli.h"
#include "app/window/window_display.h"
#include "engine/render/texture2d.h"
#include "engine/runtime/engine.h"
#include "engine/services/player_prefs.h"
#include "engine/window/window_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::Color;
using testing_support::ReadFile;
using testing_support::TempFolder;

// What one command left behind: its exit code and the text it wrote to each stream.
struct Outcome {
    int code;
    std::string out, errors;
};

Outcome Quillrun(std::vector<std::string> args) {
    args.insert(args.begin(), "quillrun");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The display factory is passed in here, so the play and race commands can open a window.
    const int code = quillrun::RunCommandLine(static_cast<int>(argv.size()), argv.data(),
                                              quillrun::OpenWindowDisplay);
    return {code, ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr()};
}

class PlayWindowTest : public ::testing::Test {
protected:
    TempFolder folder{"play-window"};

    void SetUp() override {
        std::string error;
        // A small window opened only to learn whether a GL context can be had. It is gone again
        // once the condition is evaluated, and each test then opens its display by the route it
        // tests.
        if (!testing_support::OpenTestWindow(16, 16, error)) SKIP_WITHOUT_GL_CONTEXT(error);
    }
};

TEST_F(PlayWindowTest, AScreenshotShowsTheRaceAtTheTimeAskedForInTheSizeAskedFor) {
    const std::string file = (folder.Path() / "race.png").string();
    const Outcome run = Quillrun({"play", "--scene", "race", "--quiet", "--at", "2", "--screenshot",
                                  file, "--size", "320x180"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_NE(run.out.find("the frame at 2.00 s written to " + file), std::string::npos) << run.out;
    engine::Texture2D image;
    const std::string bytes = ReadFile(file);
    std::string error;
    ASSERT_TRUE(image.LoadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                &error))
        << error;
    ASSERT_EQ(image.Width(), 320);
    ASSERT_EQ(image.Height(), 180);
    // The race's sky above (below the HUD's progress bar along the top), its track below,
    // ahead of the camera.
    const Color sky = image.GetPixel(160, 150);
    const Color track = image.GetPixel(160, 5);
    // A tolerance of 0.02 is about five steps of an 8-bit channel, room for rounding in the
    // drawing and the PNG.
    EXPECT_NEAR(sky.b, 0.86f, 0.02f);
    EXPECT_NEAR(sky.r, 0.53f, 0.02f);
    EXPECT_LT(track.b, sky.b - 0.1f) << "the track is no sky";
}

TEST_F(PlayWindowTest, TheRaceInTheWindowShowsTheGhostAndEndsWithTheHeadlessResult) {
    // The headless finger's race, slower than the bot's: its ghost falls behind the player.
    const std::string ghost = (folder.Path() / "finger.inputs").string();
    // Three seconds are recorded, so the ghost still has inputs at 2 s, when the pictures are
    // taken.
    ASSERT_EQ(Quillrun({"race", "--headless", "--seconds", "3", "--record", ghost}).code, 0);
    // Races with the bot up to the screenshot at 2 s and returns the PNG's bytes. The extra
    // arguments are the only thing that differs between two calls, apart from the file name.
    const auto shoot = [&](const std::string& name, std::vector<std::string> more) {
        const std::string file = (folder.Path() / name).string();
        std::vector<std::string> args = {"race", "--bot", "--screenshot", file,
                                         "--at", "2",     "--size",       "320x180"};
        args.insert(args.end(), more.begin(), more.end());
        const Outcome run = Quillrun(args);
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_NE(run.out.find("the frame at 2.00 s written to " + file), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("the player played by the bot: 2.00 s raced"), std::string::npos)
            << run.out;
        return ReadFile(file);
    };
    const std::string alone = shoot("alone.png", {});
    const std::string withGhost = shoot("ghost.png", {"--ghost", ghost});
    // Without this, a missing first picture would read as empty and count as different from the
    // second.
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone, withGhost) << "the ghost is drawn";
}

TEST_F(PlayWindowTest, ClosingTheWindowFlushesThePreferencesBeforeTheGameEnds) {
    engine::Engine engine;
    // Opened on the engine before the display is, in a folder where no preferences file exists
    // yet. Set only changes the value in memory, which the check for the missing file below
    // confirms.
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, folder.Path() / "prefs.json");
    prefs.Set("current_level", "3");
    quillrun::PlayOptions options;
    std::string error;
    auto display = quillrun::OpenWindowDisplay(engine, options, error);
    ASSERT_TRUE(display) << error;
    ASSERT_FALSE(std::filesystem::exists(folder.Path() / "prefs.json")) << "nothing written yet";
    ASSERT_TRUE(display->BeginFrame()) << "open until it is closed";

    // The event SDL sends when the window is asked to close. The next BeginFrame picks it up,
    // writes the preferences and answers false to end the game loop.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(display->BeginFrame());
    EXPECT_FALSE(prefs.HasPendingChanges());
    // Read back from the disk and not from prefs, whose values in memory would be right even if
    // nothing had been written.
    const auto saved = engine::PlayerPrefs::Parse(ReadFile(folder.Path() / "prefs.json"));
    EXPECT_EQ(saved.values.at("current_level"), "3");
}

}  // namespace
