/*
 * Sends calls to two analytics services and compares the JSON lines they leave in a temporary
 * folder. Until a service is ready its calls wait in a queue file; the first tick makes it ready,
 * moves the queue to the delivered file in order and removes it. Because the queue is on disk, a
 * later run can deliver what an earlier one left. The last tests cover the player's opt-out, which
 * is remembered between runs, and a sink that keeps calls in memory.
 */
#include "engine/services/analytics_services.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Ends every line with a newline, the last one too, because the results are compared with whole
// files.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

TEST(AnalyticsServicesTest, CallsWaitUntilTheServiceIsReadyThenGoOutInOrder) {
    TempFolder folder;
    engine::Engine engine;
    auto& service = engine::EngineAnalyticsService::Open(engine, folder.Path());
    // A second Open gives back the service that is already there.
    EXPECT_EQ(&engine::EngineAnalyticsService::Open(engine, folder.Path()), &service);
    auto& sdk = engine::PublisherSdk::Open(engine, folder.Path());

    service.GameStart();
    service.LevelStart("0");
    sdk.GameStarted("0");
    EXPECT_FALSE(service.IsReady());
    EXPECT_EQ(ReadFile(folder / "engine_analytics.jsonl"), "");
    // The waiting calls are already on disk before any tick, so they are not lost if the run ends
    // here.
    EXPECT_EQ(ReadFile(folder / "engine_analytics.queue.jsonl"),
              Lines({R"({"call":"gameStart"})", R"({"call":"levelStart","levelName":"0"})"}));

    // Later calls skip the queue and follow the delivered ones in the same file.
    engine.Tick(0.02f);
    EXPECT_TRUE(service.IsReady());
    EXPECT_TRUE(sdk.IsReady());
    service.TutorialStep(2);
    service.AdStart(true, "AppLovin", "P");
    service.CustomEvent("custom", {{"param", nullptr}});
    sdk.GameFinished(true, 0, "0");
    sdk.CustomEvent("tutorial_step", {{{"step", 2}}});
    EXPECT_FALSE(std::filesystem::exists(folder / "engine_analytics.queue.jsonl"));
    EXPECT_EQ(ReadFile(folder / "engine_analytics.jsonl"),
              Lines({R"({"call":"gameStart"})", R"({"call":"levelStart","levelName":"0"})",
                     R"({"call":"tutorialStep","stepIndex":2})",
                     R"({"call":"adStart","rewarded":true,"network":"AppLovin","placementId":"P"})",
                     R"({"call":"customEvent","name":"custom","values":{"param":null}})"}));
    EXPECT_EQ(ReadFile(folder / "publisher_analytics.jsonl"),
              Lines({R"({"call":"gameStarted","level":"0"})",
                     R"({"call":"gameFinished","levelComplete":true,"score":0,"level":"0"})",
                     R"({"call":"customEvent","name":"tutorial_step","properties":{"step":2}})"}));
}

TEST(AnalyticsServicesTest, TheNextRunDeliversTheQueueOfARunThatEndedTooSoonDroppingCutLines) {
    TempFolder folder;
    // Six lines in all: 1 and 5 are good, 2 is no object, 3 has a number for its call, 4 is blank
    // and 6 breaks off in the middle. The blank one is passed over silently, hence three warnings.
    WriteFile(folder / "engine_analytics.queue.jsonl",
              Lines({R"({"call":"gameStart"})", "[1, 2]", R"({"call": 3})", ""}) +
                  R"({"call":"levelStart","levelName":"0"})" + "\n" + R"({"call":"gameO)");
    engine::CapturedLog log;
    engine::Engine engine;
    auto& service = engine::EngineAnalyticsService::Open(engine, folder.Path());
    // Made before the service is ready, so it lines up behind the calls left from the earlier run.
    service.GameOver();
    engine.Tick(0.02f);
    EXPECT_EQ(ReadFile(folder / "engine_analytics.jsonl"),
              Lines({R"({"call":"gameStart"})", R"({"call":"levelStart","levelName":"0"})",
                     R"({"call":"gameOver"})"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "line 2 of engine_analytics.queue.jsonl"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "line 6 of engine_analytics.queue.jsonl"));
}

TEST(AnalyticsServicesTest, NothingIsKeptOrSentOnceThePlayerOptsOutUntilTheyOptBackIn) {
    TempFolder folder;
    {
        // The block ends this engine before the next one opens the same folder, so the choice can
        // only come back from disk.
        engine::Engine engine;
        auto& sdk = engine::PublisherSdk::Open(engine, folder.Path());
        sdk.GameStarted("0");
        sdk.SetOptedOut(true);  // before the service is ready: the queue goes too
        engine.Tick(0.02f);
        sdk.CustomEvent("ad_start");
    }
    EXPECT_EQ(ReadFile(folder / "publisher_analytics.jsonl"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "publisher_analytics.queue.jsonl"));

    engine::Engine engine;
    auto& sdk = engine::PublisherSdk::Open(engine, folder.Path());
    EXPECT_TRUE(sdk.OptedOut()) << "the choice outlives the run";
    // Dropped rather than held back: after opting in again, only the call made from then on is
    // delivered.
    sdk.GameStarted("1");
    engine.Tick(0.02f);
    EXPECT_EQ(ReadFile(folder / "publisher_analytics.jsonl"), "");
    sdk.SetOptedOut(false);
    sdk.GameStarted("2");
    EXPECT_EQ(ReadFile(folder / "publisher_analytics.jsonl"),
              Lines({R"({"call":"gameStarted","level":"2"})"}));
}

TEST(AnalyticsServicesTest, AServiceInstalledWithAMemorySinkWritesNoFile) {
    TempFolder folder;
    engine::Engine engine;
    auto sink = std::make_unique<engine::MemorySink>();
    // Taken before the sink is moved into the service. The move hands over ownership but not the
    // object's place, so the reference holds while the service keeps the sink.
    engine::MemorySink& memory = *sink;
    auto& service = engine::EngineAnalyticsService::Install(engine, std::move(sink));
    // Open finds the installed service and leaves the folder it is given untouched.
    EXPECT_EQ(&engine::EngineAnalyticsService::Open(engine, folder.Path()), &service);
    service.GameStart();
    // Delivers the waiting call without a tick, so the next one lands at index 1.
    service.MakeReady();
    service.LevelComplete(std::nullopt);
    ASSERT_EQ(memory.delivered.size(), 2u);
    // A missing level name is written as null, not left out.
    EXPECT_EQ(memory.delivered[1].dump(), R"({"call":"levelComplete","levelName":null})");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
