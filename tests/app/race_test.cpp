// The headless race: the bot against the computer runners, the result as JSON the same from
// one process to the next, ghosts recorded in one process and raced in another, and the errors
// a bad level or ghost file gives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/content_dir.h"
#include "app/headless_race.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace {

using testing_support::Outcome;
using testing_support::TempFolder;

Outcome Quillrun(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLRUN_PROGRAM);
    return testing_support::RunProgram(std::move(args));
}

quillrun::RaceResult BotRace(int level, std::uint64_t seed) {
    quillrun::RaceSetup setup;
    setup.project = engine::LoadProject(quillrun::DefaultContentDir());
    setup.scene = quillrun::LevelScene(setup.project, level);
    setup.level = level;
    setup.seed = seed;
    setup.bot = true;
    return quillrun::RunRace(setup);
}

// The level is won with a finish among the first four (the game scene's race outcome).
constexpr int kWinningPlace = 4;

TEST(Bot, FinishesTheBuiltInRaceAndWinsItInMostSeeds) {
    constexpr int kSeeds = 5;
    int wins = 0;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        const quillrun::RaceResult race = BotRace(0, seed);
        const quillrun::RunnerResult& player = race.Player();
        EXPECT_TRUE(player.time.has_value()) << "seed " << seed << ": the bot did not finish";
        EXPECT_FALSE(player.killed || player.fell) << "seed " << seed;
        if (race.playerPlace <= kWinningPlace) ++wins;
    }
    EXPECT_GE(wins, 4) << "the bot won " << wins << " of " << kSeeds;
}

TEST(Bot, FinishesEveryLevel) {
    const engine::ProjectSettings project = engine::LoadProject(quillrun::DefaultContentDir());
    const std::size_t levels = quillrun::LevelScenes(project).size();
    ASSERT_GE(levels, 3u);
    for (int level = 1; level < static_cast<int>(levels); ++level) {
        for (std::uint64_t seed = 0; seed < 2; ++seed) {
            const quillrun::RaceResult race = BotRace(level, seed);
            EXPECT_TRUE(race.Player().time.has_value())
                << "level " << level << ", seed " << seed << ": the bot did not finish";
        }
    }
}

TEST(Race, JsonIsTheSameFromOneProcessToTheNext) {
    const std::vector<std::string> args = {"race", "--headless", "--bot", "--seed", "7", "--json"};
    const Outcome first = Quillrun(args);
    const Outcome second = Quillrun(args);
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_EQ(first.out, second.out);
    const nlohmann::json race = nlohmann::json::parse(first.out);
    EXPECT_EQ(race["format"], "quillrun-race");
    EXPECT_EQ(race["seed"], 7);
    EXPECT_GE(race["runners"].size(), 8u);
    EXPECT_EQ(race["player"]["place"],
              race["runners"][race["player"]["place"].get<int>() - 1]["place"]);
}

TEST(Race, AGhostRecordedInOneProcessRacesInAnotherToTheRecordedTime) {
    TempFolder folder("race-ghost");
    const std::string ghost = (folder / "ghost.inputs").string();
    const Outcome recorded =
        Quillrun({"race", "--headless", "--bot", "--seed", "3", "--json", "--record", ghost});
    ASSERT_EQ(recorded.code, 0) << recorded.errors;
    // Raced by the headless finger this time: the ghost keeps the bot's race all the same.
    const Outcome raced = Quillrun({"race", "--headless", "--json", "--ghost", ghost});
    ASSERT_EQ(raced.code, 0) << raced.errors;
    const nlohmann::json before = nlohmann::json::parse(recorded.out);
    const nlohmann::json after = nlohmann::json::parse(raced.out);
    ASSERT_TRUE(before["player"]["time"].is_number());
    EXPECT_EQ(after["ghost"]["time"], before["player"]["time"]);
    // The ghost has no body: the race beside it is the race without it.
    const Outcome alone = Quillrun({"race", "--headless", "--json"});
    nlohmann::json withoutGhost = nlohmann::json::parse(alone.out);
    nlohmann::json withGhost = after;
    withGhost.erase("ghost");
    EXPECT_EQ(withGhost, withoutGhost);
}

TEST(Race, RefusesWhatItCannotRaceWithOneClearError) {
    TempFolder folder("race-errors");
    const std::string broken =
        folder
            .Write("broken.inputs",
                   "{\"format\": \"quillfen-input\", \"version\": 1, \"level\": \"race\", "
                   "\"seed\": 0}\n{\"frame\": 1, \"dt\": \"soon\"}\n")
            .string();
    const std::string elsewhere =
        folder
            .Write("yard.inputs",
                   "{\"format\": \"quillfen-input\", \"version\": 1, \"level\": \"yard\", "
                   "\"seed\": 0}\n")
            .string();
    const struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{"race", "--headless", "--ghost", broken}, 1, "broken.inputs:2: a time step is a number"},
        {{"race", "--headless", "--ghost", (folder / "none.inputs").string()}, 1, "none.inputs"},
        {{"race", "--headless", "--ghost", elsewhere}, 1, "recorded on 'yard'"},
        {{"race", "--headless", "--level", "99"}, 2, "there is no level 99"},
        {{"race", "--headless", "--seed", "-1"}, 2, "not a whole number"},
        // No display in the tests' environment: no window, and a pointer to --headless.
        {{"race"}, 1, "race with --headless"},
    };
    for (const Case& c : cases) {
        const Outcome run = Quillrun(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.back() << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // A usage error adds the pointer to --help.
        if (c.code == 1) {
            EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
        }
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
