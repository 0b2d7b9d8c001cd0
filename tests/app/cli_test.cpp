/*
 * Runs the command line inside the test process and checks what a user would see: the exit code,
 * the standard output and the error stream. A test hands its arguments to Quillrun, which adds the
 * program name, captures both streams around the call and returns all three results in an Outcome.
 * The expected codes follow one scheme: 2 for arguments that are refused, 1 for a command that was
 * understood but could not do its work, 0 for success. Tests that write files do so in a temporary
 * folder named after the process id and remove it at the end.
 */
#include "app/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Quillrun fills this by position, so the order of the members has to stay code, output, errors.
struct Outcome {
    int code;
    std::string out, errors;
};

Outcome Quillrun(std::vector<std::string> args) {
    args.insert(args.begin(), "quillrun");
    std::vector<char*> argv;
    // The pointers are taken after the insertion above, which may move the strings, and by
    // reference, so that they point into args and not at copies.
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = quillrun::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    // A braced list is evaluated from left to right, so both captures end here, after the call.
    // Each has to end before the next run may start a new one.
    Outcome run{code, ::testing::internal::GetCapturedStdout(),
                ::testing::internal::GetCapturedStderr()};
    return run;
}

// Each message is looked for as a part of the error text, so an entry may stop in mid-sentence, as
// "not in range 1" does. The output must stay empty: a refused command does nothing first.
TEST(CommandLine, UsageErrorsExitWithTwoAndCli11sMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"play", "--seconds", "nan"}, "--seconds: Value nan is not a finite number"},
        {{"play", "--seconds", "-inf"}, "--seconds: (Value -inf is not a finite number)"},
        {{"play", "--fps", "inf"}, "--fps: (Value inf is not a finite number)"},
        {{"play", "--fps", "0"}, "--fps: Value 0 not in range 1"},
        {{"play", "--fps", "fast"}, "--fps: Value fast not in range"},
        {{"play", "--seed", "-1"}, "--seed: Value -1 is not a whole number from 0 up"},
        {{"play", "--bogus"}, "The following argument was not expected: --bogus"},
        {{"tool"}, "A subcommand is required"},
        {{"tool", "make-track"}, "SCENE is required"},
        {{"tool", "validate", "a", "--content", "b"}, "DIR and --content name different folders"},
        {{"play", "--headless", "--screenshot", "a.png", "--at", "2"},
         "--headless excludes --screenshot"},
        {{"play", "--screenshot", "a.png"}, "--screenshot requires --at"},
        {{"play", "--at", "2"}, "--at requires --screenshot"},
        {{"play", "--screenshot", "a.png", "--at", "-1"}, "--at: Value -1 not in range"},
        {{"play", "--size", "0x720"}, "--size: Value 0x720 is not a size WxH"},
        {{"play", "--size", "1280"}, "--size: Value 1280 is not a size WxH"},
        {{"play", "--size", "99999x10"}, "--size: Value 99999x10 is not a size WxH"},
        {{"play", "--vsync", "maybe"}, "--vsync: maybe not in {on,off}"},
        {{"play", "--screenshot", "no/such/folder/a.png", "--at", "1"},
         "--screenshot: this program has no window to draw in"},
        {{"play", "--scene", "nowhere"},
         "--scene: the project has no scene named 'nowhere'; its scenes are startup, Logo, Logo "
         "Quillfen, game, ui_level_start, ui_level_complete, ui_game_over, race, hills, ridge, "
         "turntable, yard"},
    };
    for (const Case& c : cases) {
        const Outcome run = Quillrun(c.args);
        // The last argument names the failing case, for example "nan" for the first.
        EXPECT_EQ(run.code, 2) << c.args.back();
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.out, "") << c.args.back();
    }
}

TEST(CommandLine, HelpShowsDefaultsAndWhatALowFrameRateDoes) {
    const Outcome run = Quillrun({"play", "--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* text :
         {"--content", "$QUILLFEN_CONTENT_DIR", "start-up scene", "=60", "--seed",
          "at most a third of a second", "results depend on the frame rate"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " in\n" << run.out;
    }
    EXPECT_EQ(Quillrun({"--version"}).code, 0);
}

// 0 s times 60 frames a second is 0 frames, which counts as success. The whole output is compared,
// so a line about a finish or a rank would fail the test.
TEST(CommandLine, NothingRunsInNoTimeAndNoRankIsReported) {
    const Outcome run = Quillrun({"play", "--seconds", "0"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "Quillfen Runner: nothing ran: 0 s at 60 frames a second is no whole frame\n");
}

TEST(CommandLine, EveryCommandTakesAContentFolder) {
    const std::string missing = "/nonexistent/quillfen";
    // The first list spells out its type because the element type is deduced from it; the bare
    // braces after it carry none.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"play", "--content", missing},
          {"tool", "validate", "--content", missing},
          {"tool", "make-track", "race", "--content", missing}}) {
        const Outcome run = Quillrun(args);
        // The arguments themselves are well formed, so the unreadable folder gives 1 and not the 2
        // of a usage error.
        EXPECT_EQ(run.code, 1) << args[1];
        EXPECT_EQ(run.errors, missing + ": the content folder cannot be read: no such file\n");
    }
    const std::string fixture = std::string(QUILLFEN_TEST_FIXTURES) + "/validate/base";
    const Outcome validated = Quillrun({"tool", "validate", "--content", fixture});
    EXPECT_EQ(validated.code, 0) << validated.errors;
    EXPECT_NE(validated.out.find("in " + fixture + ": 0 errors"), std::string::npos)
        << validated.out;
    const Outcome played =
        Quillrun({"play", "--content", fixture, "--scene", "level", "--seconds", "1"});
    EXPECT_EQ(played.code, 0) << played.errors;
    // No --fps is given, so the default of 60 makes 1 s into 60 frames.
    EXPECT_EQ(played.out, "Validation Fixture: ran 'level' for 1.0 s headless (60 frames)\n");
}

TEST(CommandLine, PlayCountsTheInteractionsAndReplaysARecordedRaceAsItRan) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    const fs::path folder =
        fs::temp_directory_path() / ("quillfen_cli_replay_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "race.inputs").string();
    // The seed and a frame rate other than the default 60 are given only here. The replay below
    // passes neither, nor the scene, so it can match only by taking them from the file.
    const Outcome recorded = Quillrun(
        {"play", "--scene", "race", "--quiet", "--fps", "50", "--seed", "7", "--record", file});
    ASSERT_EQ(recorded.code, 0) << recorded.errors;
    EXPECT_NE(recorded.out.find("the player finished in"), std::string::npos) << recorded.out;
    EXPECT_NE(recorded.out.find(" boosts, "), std::string::npos) << recorded.out;
    EXPECT_NE(recorded.out.find(" dashes, "), std::string::npos) << recorded.out;
    EXPECT_NE(recorded.out.find(" stuns, "), std::string::npos) << recorded.out;
    // Without an "s", so that both "1 kill" and "2 kills" match.
    EXPECT_NE(recorded.out.find(" kill"), std::string::npos) << recorded.out;
    EXPECT_NE(recorded.out.find("recorded "), std::string::npos) << recorded.out;

    const Outcome replayed = Quillrun({"play", "--quiet", "--replay", file});
    ASSERT_EQ(replayed.code, 0) << replayed.errors;
    // The recording run ends with a line about the file it wrote, which a replay does not print.
    // The comparison takes only what comes before that line.
    const std::string result =
        recorded.out.substr(0, recorded.out.find("Quillfen Runner: recorded"));
    EXPECT_EQ(replayed.out, result) << "the same finish, rank and counts";
    fs::remove_all(folder);
}

TEST(CommandLine, ARecordingWithABadLineIsRefusedAndNothingRuns) {
    const fs::path folder =
        fs::temp_directory_path() / ("quillfen_cli_bad_replay_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "race.inputs").string();
    std::ofstream(file)
        << R"({"format": "quillfen-input", "version": 1, "level": "race", "seed": 0})"
        << "\n{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": 2, \"dt\": \"soon\"}\n";
    const Outcome run = Quillrun({"play", "--replay", file});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.errors, file + ":3: a time step is a number\n");
    EXPECT_EQ(run.out, "") << "nothing ran";

    EXPECT_EQ(Quillrun({"play", "--replay", file, "--seed", "3"}).code, 2)
        << "a replay takes its seed from the recording";
    // The folder "none" is never created, so the recording has nowhere to go and the option is
    // refused as a usage error.
    const Outcome nowhere = Quillrun({"play", "--record", (folder / "none" / "x.inputs").string()});
    EXPECT_EQ(nowhere.code, 2);
    EXPECT_NE(nowhere.errors.find("does not exist"), std::string::npos) << nowhere.errors;
    fs::remove_all(folder);
}

TEST(CommandLine, MakeTrackSaysWhichFolderItWroteInto) {
    const fs::path copy =
        fs::temp_directory_path() / ("quillfen_cli_make_track_" + std::to_string(::getpid()));
    // A folder left over under the same name would make the copy fail, since fs::copy reports an
    // error for files that already exist.
    fs::remove_all(copy);
    // The tool writes into the content folder it is given, so it works on a copy and the source
    // tree stays as it is.
    fs::copy(QUILLFEN_CONTENT_DIR, copy, fs::copy_options::recursive);
    const Outcome run = Quillrun({"tool", "make-track", "race", "--content", copy.string()});
    EXPECT_EQ(run.code, 0) << run.errors;
    // The program prints the resolved path, and the temporary folder may be reached through a
    // symbolic link, so the expected path is resolved too.
    EXPECT_NE(run.out.find("wrote into the content folder " + fs::canonical(copy).string() + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("built-in"), std::string::npos) << "a copy is not the source tree";
    fs::remove_all(copy);
}

}  // namespace
