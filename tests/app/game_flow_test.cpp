// The game as a player meets it: the start-up sequence, levels won and lost, progress kept
// between runs of the program, damaged preferences, the analytics each level leaves behind, and
// the preferences tool.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "app/cli.h"
#include "app/play.h"
#include "engine/content/json_file.h"
#include "engine/core/log.h"
#include "engine/services/analytics_services.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

using testing_support::Outcome;

// quillrun as a process of its own, as the player starts it.
Outcome Program(std::vector<std::string> args) {
    // QUILLRUN_PROGRAM is the path of the program to start. Nothing held in memory passes from one
    // such run to the next, so what a later run knows must come from the data folder.
    args.insert(args.begin(), QUILLRUN_PROGRAM);
    return testing_support::RunProgram(std::move(args));
}

// The same in this process, for tests that look at the log.
Outcome InProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "quillrun");
    std::vector<char*> argv;
    // Taken only once args has its final size, since inserting may move the strings these pointers
    // refer to.
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Outcome run;
    run.code = quillrun::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    run.out = ::testing::internal::GetCapturedStdout();
    run.errors = ::testing::internal::GetCapturedStderr();
    return run;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A newline at the end of the file adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A copy of the built-in content in which any finish wins the level, so that the tests hold
// whatever place the player's runner takes in the race.
class GameFlow : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so folder has to come before the two
    // paths built from it.
    TempFolder folder;
    fs::path content = folder / "content";
    fs::path data = folder / "data";

    GameFlow() {
        fs::copy(QUILLFEN_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path game = content / "scenes/game.json";
        std::string text = ReadFile(game);
        // The rule is matched as text, down to its spacing. If game.json spells it differently,
        // the file is written back unchanged and the limit of 4 still holds.
        const std::string rule = R"("maxWinningRank": { "constant": 4 })";
        const auto at = text.find(rule);
        if (at != std::string::npos)
            text.replace(at, rule.size(), R"("maxWinningRank": { "constant": 99 })");
        WriteFile(game, text);
    }

    // The extra arguments go last, after the two folders, so a test names only what is special
    // about its run.
    std::vector<std::string> Play(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"play", "--content", content.string(), "--data-dir",
                                      data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // The verb and its operands stay together in front of the folders: {"get", "current_level"}
    // becomes prefs get current_level --content ... --data-dir ....
    std::vector<std::string> Prefs(std::vector<std::string> verb) {
        verb.insert(verb.begin(), "prefs");
        verb.insert(verb.end(), {"--content", content.string(), "--data-dir", data.string()});
        return verb;
    }
};

TEST_F(GameFlow, StartsThroughTheLogoOrWithoutItIntoTheGameAndItsLevel) {
    const Outcome logo = InProcess(Play({"--seconds", "6"}));
    ASSERT_EQ(logo.code, 0) << logo.errors;
    // The output is written as the scenes open, so a smaller position in it means an earlier
    // opening.
    const auto logoAt = logo.out.find("scene 'Logo Quillfen' opens");
    const auto gameAt = logo.out.find("scene 'game' opens");
    const auto raceAt = logo.out.find("scene 'race' opens");
    ASSERT_NE(logoAt, std::string::npos) << logo.out;
    ASSERT_NE(gameAt, std::string::npos) << logo.out;
    ASSERT_NE(raceAt, std::string::npos) << logo.out;
    EXPECT_LT(logoAt, gameAt);
    EXPECT_LT(gameAt, raceAt);
    // The clip lasts 3 s: the game comes after it, once the cover has closed.
    EXPECT_TRUE(Has(logo.out, "  3.") || Has(logo.out, "  4.")) << logo.out;

    // Removes what the first run stored, so the second start is again that of a new player, at
    // level 0.
    fs::remove_all(data);
    const Outcome quick = InProcess(Play({"--seconds", "6", "--no-logo"}));
    ASSERT_EQ(quick.code, 0) << quick.errors;
    EXPECT_FALSE(Has(quick.out, "Logo")) << quick.out;
    EXPECT_TRUE(Has(quick.out, "scene 'race' opens")) << quick.out;
    EXPECT_TRUE(Has(quick.out, "of level 0 the player is at")) << quick.out;
}

// Both games run as separate processes over one data folder, so the step from level 0 to level 1
// shows that progress is read back from disk.
TEST_F(GameFlow, ALevelWonInOneRunIsPastInTheNextAndEachLeavesItsAnalyticsInOrder) {
    const Outcome first = Program(Play({"--no-logo", "--quiet"}));
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_TRUE(Has(first.out, "Quillfen Runner: level 0 complete in ")) << first.out;
    // The stored number is the level to play next: finishing level 0 leaves 1, and finishing level
    // 1 below leaves 2.
    EXPECT_EQ(InProcess(Prefs({"get", "current_level"})).out, "1\n");
    // The whole list is compared, so a missing, repeated or misplaced event fails as well as a
    // wrong one.
    EXPECT_EQ(Lines(data / "engine_analytics.jsonl"),
              (std::vector<std::string>{R"({"call":"gameStart"})",
                                        R"({"call":"levelStart","levelName":"0"})",
                                        R"({"call":"levelComplete","levelName":"0"})"}));
    EXPECT_EQ(Lines(data / "publisher_analytics.jsonl"),
              (std::vector<std::string>{
                  R"({"call":"customEvent","name":"game_start"})",
                  R"({"call":"gameStarted","level":"0"})",
                  R"({"call":"gameFinished","levelComplete":true,"score":0,"level":"0"})"}));

    // The player opts out of both services before the second run.
    engine::JsonLinesSink(data, "engine_analytics").SetOptedOut(true);
    // These sinks are temporaries in the test process. The second game is another process, so it
    // can honour the choice only if it finds it in the data folder.
    engine::JsonLinesSink(data, "publisher_analytics").SetOptedOut(true);
    // Kept to compare whole contents: after opting out, the second run must not add a single line,
    // although it completes a level.
    const std::string engineBefore = ReadFile(data / "engine_analytics.jsonl");
    const std::string sdkBefore = ReadFile(data / "publisher_analytics.jsonl");

    const Outcome second = Program(Play({"--no-logo", "--quiet"}));
    ASSERT_EQ(second.code, 0) << second.errors;
    EXPECT_TRUE(Has(second.out, "Quillfen Runner: level 1 complete in ")) << second.out;
    EXPECT_EQ(InProcess(Prefs({"get", "current_level"})).out, "2\n");
    EXPECT_EQ(ReadFile(data / "engine_analytics.jsonl"), engineBefore);
    EXPECT_EQ(ReadFile(data / "publisher_analytics.jsonl"), sdkBefore);
    // Opting out must not leave events waiting in a queue either.
    EXPECT_FALSE(fs::exists(data / "engine_analytics.queue.jsonl"));
}

// Uses the original content and not the fixture's copy, whose winning rule is loosened, so the bot
// has to earn its place. Only the data folder is the fixture's.
TEST_F(GameFlow, TheBotWinsLevelZeroFromStartUpAndTheNextRunStartsAtLevelOne) {
    // The game's own content, whose level is won with a place of 4 or better.
    const std::vector<std::string> bot{"play",       "--headless",         "--bot",
                                       "--content",  QUILLFEN_CONTENT_DIR, "--data-dir",
                                       data.string()};
    const Outcome first = Program(bot);
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_TRUE(Has(first.out, "scene 'Logo Quillfen' opens")) << first.out;
    EXPECT_TRUE(Has(first.out, "Quillfen Runner: level 0 complete in ")) << first.out;

    std::vector<std::string> next = bot;
    // The second run only has to show which level it opens, so it is cut off after 6 s.
    next.insert(next.end(), {"--seconds", "6"});
    const Outcome second = Program(next);
    ASSERT_EQ(second.code, 0) << second.errors;
    EXPECT_TRUE(Has(second.out, "scene 'hills' opens")) << second.out;
    EXPECT_TRUE(Has(second.out, "of level 1 the player is at")) << second.out;
}

TEST_F(GameFlow, AChosenLevelIsPlayedWithoutChangingTheSavedOne) {
    ASSERT_EQ(InProcess(Prefs({"set", "reset_version", "0"})).code, 0);  // as an earlier run left
    ASSERT_EQ(InProcess(Prefs({"set", "current_level", "3"})).code, 0);
    // Level 1 is asked for while 3 is stored. The game must play 1, and the stored 3 must still be
    // there afterwards.
    const Outcome run = InProcess(Play({"--no-logo", "--quiet", "--level", "1", "--seconds", "5"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_TRUE(Has(run.out, "of level 1 the player is at")) << run.out;
    EXPECT_EQ(InProcess(Prefs({"get", "current_level"})).out, "3\n");

    // Started directly in the race scene, the game has no logo step to skip, so the option is
    // refused as a usage error.
    const Outcome race =
        InProcess({"play", "--scene", "race", "--no-logo", "--content", content.string()});
    EXPECT_EQ(race.code, 2);
    EXPECT_TRUE(Has(race.errors, "--no-logo: scene 'race' has no life-cycle manager"))
        << race.errors;
}

// Damaged preferences: the game starts from its defaults, says what it found, and keeps the
// damaged file aside.
TEST_F(GameFlow, DamagedPreferencesGiveTheDefaultsAWarningAndAFileKeptAside) {
    // Two kinds of damage are told apart. When one value is bad, the file stays in use and only
    // that value is lost; when the file as a whole cannot be read, it is set aside under another
    // name.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* warning;
        bool keptAside;
    };
    // Finding the name this way overwrites the value of the key with the marker, so a case that
    // needs a real value must set it again afterwards.
    const auto hashOf = [&](const char* key) {
        // The stored name of a key: the line of `prefs list` whose value is the one set for it.
        InProcess(Prefs({"set", key, std::string("marker-") + key}));
        std::istringstream lines(InProcess(Prefs({"list"})).out);
        for (std::string line; std::getline(lines, line);) {
            // A line of the list is a hash of 64 characters, two blanks and the value, so the
            // first 64 characters are the stored name.
            if (Has(line, std::string("marker-") + key)) return line.substr(0, 64);
        }
        return std::string();
    };
    // The change is given the whole document and not just one value, so that it can also fetch the
    // value of another key. What it returns is stored under hash.
    const auto editValue = [](const fs::path& file, const std::string& hash,
                              const std::function<std::string(engine::Json&)>& change) {
        engine::Json document = engine::ParseJson(ReadFile(file), "preferences");
        document["values"][hash] = change(document);
        WriteFile(file, document.dump(2));
    };
    const Case cases[] = {
        {"a tampered value",
         [&](const fs::path& file) {
             const std::string hash = hashOf("current_level");
             // Puts back the level that hashOf has just replaced with its marker.
             ASSERT_EQ(InProcess(Prefs({"set", "current_level", "2"})).code, 0);
             editValue(file, hash, [&](engine::Json& d) {
                 std::string sealed = d["values"][hash];
                 // Picks a letter that is sure to differ from the one there: an A becomes B,
                 // anything else becomes A. The file remains valid JSON, so only this value is at
                 // fault.
                 sealed[10] = sealed[10] == 'A' ? 'B' : 'A';
                 return sealed;
             });
         },
         "cannot be opened", false},
        {"a value moved from another key",
         [&](const fs::path& file) {
             // Both calls leave a marker behind, so each key has a stored value. The one moved
             // below is intact in itself and is refused only because it sits under the wrong key.
             const std::string level = hashOf("current_level");
             const std::string other = hashOf("vibrations");
             editValue(file, level, [&](engine::Json& d) { return d["values"][other]; });
         },
         "cannot be opened", false},
        {"a truncated file",
         [](const fs::path& file) {
             const std::string text = ReadFile(file);
             // Half of the text leaves the JSON object unclosed, so the file cannot be parsed at
             // all.
             WriteFile(file, text.substr(0, text.size() / 2));
         },
         "the game starts with defaults", true},
        {"random bytes",
         [](const fs::path& file) {
             std::string bytes(512, '\0');
             std::uint32_t x = 12345;
             // A fixed start value gives the same 512 bytes in every run. The unsigned product
             // wraps at 32 bits and the top byte is kept: the first step gives 87628868, and so
             // the byte 5.
             for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
             WriteFile(file, bytes);
         },
         "the game starts with defaults", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        ASSERT_EQ(InProcess(Prefs({"set", "reset_version", "0"})).code, 0);
        ASSERT_EQ(InProcess(Prefs({"set", "current_level", "2"})).code, 0);
        c.damage(data / "preferences.json");
        // Read before the game starts, because the game may move the file away.
        const std::string damaged = ReadFile(data / "preferences.json");
        // Opened after the damage is done, so the preference commands used to cause it add nothing
        // here. It sees the log of this process only, which is why the game runs through
        // InProcess.
        engine::CapturedLog log;
        const Outcome run = InProcess(Play({"--no-logo", "--quiet", "--seconds", "5"}));
        ASSERT_EQ(run.code, 0) << run.errors;
        // Level 2 was stored, so level 0 shows that the default was used in its place.
        EXPECT_TRUE(Has(run.out, "of level 0 the player is at")) << run.out;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(data)) {
            if (Has(entry.path().filename().string(), "preferences.json.corrupt-"))
                aside.push_back(entry.path());
        }
        // Also checks the opposite: a single bad value must not cause the file to be set aside.
        ASSERT_EQ(aside.size(), c.keptAside ? 1u : 0u);
        if (c.keptAside) {
            EXPECT_EQ(ReadFile(aside[0]), damaged);
        }
    }
}

TEST_F(GameFlow, ThePreferencesToolListsGetsSetsAndResets) {
    EXPECT_EQ(InProcess(Prefs({"list"})).out, "");
    const Outcome missing = InProcess(Prefs({"get", "current_level"}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.errors, "prefs: no value under 'current_level'\n");
    ASSERT_EQ(InProcess(Prefs({"set", "current_level", "4"})).code, 0);
    EXPECT_EQ(InProcess(Prefs({"get", "current_level"})).out, "4\n");
    const Outcome list = InProcess(Prefs({"list"}));
    EXPECT_EQ(list.out.size(), 64u + 2u + 1u + 1u) << list.out;  // hash, two blanks, "4", newline
    // The file holds the hash of the key, so the name itself must not appear in it.
    EXPECT_FALSE(Has(ReadFile(data / "preferences.json"), "current_level"));
    ASSERT_EQ(InProcess(Prefs({"reset"})).code, 0);
    EXPECT_EQ(InProcess(Prefs({"list"})).out, "");
    // A missing operand is a usage error, 2, unlike the 1 for a key that has no value.
    EXPECT_EQ(InProcess(Prefs({"get"})).code, 2) << "usage";
}

}  // namespace
