/*
 * Follows events from the manager's static calls to two back ends and compares what each service
 * receives, as JSON text, with the expected calls. The fixture installs both services over memory
 * sinks, and Managers() puts the manager and its two implementations into the scene. A test then
 * usually ticks once, because the back ends send nothing before their first frame, and after that
 * a recorded event shows up in the sinks without another tick. The captured log is checked beside
 * the sinks, since the manager logs what it records.
 */
#include "framework/analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/analytics_services.h"
#include "framework/analytics/analytics_implementations.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::Analytics::AdvertisingNetwork;
using Quillfen::Analytics::AnalyticsManager;
using EventType = AnalyticsManager::EventType;
using AdType = AnalyticsManager::AdType;

// An analytics manager with both back ends on one object, over services that keep their calls in
// memory and are ready at once.
class AnalyticsManagerTest : public testing_support::EngineTest {
protected:
    // Members are initialised in the order they are declared, so both services are installed
    // before the log exists, and tests that count log entries see nothing of that set-up.
    engine::MemorySink& engineCalls = Install<engine::EngineAnalyticsService>();
    engine::MemorySink& sdkCalls = Install<engine::PublisherSdk>();
    engine::CapturedLog log;

    template <class Service>
    engine::MemorySink& Install() {
        auto sink = std::make_unique<engine::MemorySink>();
        // The reference is taken before the move. Moving the unique_ptr hands over ownership but
        // leaves the sink at its address, so the test can go on reading it for as long as the
        // service keeps it.
        engine::MemorySink& memory = *sink;
        Service::Install(engine, std::move(sink)).MakeReady();
        return memory;
    }

    // The manager's object, made inactive so that every component is there when it comes alive.
    engine::SceneObject& Managers() {
        engine::SceneObject& object = Create("Analytics");
        object.SetActive(false);
        object.AddComponent<AnalyticsManager>();
        object.AddComponent<Quillfen::Analytics::EngineAnalyticsImplementation>();
        // The publisher back end sits on a child object, so the manager has to reach
        // implementations below its own object as well as beside itself.
        engine::SceneObject& child = scene.CreateObject("Publisher", &object.GetTransform());
        child.AddComponent<Quillfen::Analytics::BrackwenAnalyticsImplementation>();
        object.SetActive(true);
        return object;
    }

    // Comparing text makes the order of keys count as well as their values: a record with "level"
    // before "score" would not match an expected string that has them the other way round.
    static std::vector<std::string> Dumps(const std::vector<engine::Json>& calls) {
        std::vector<std::string> out;
        for (const auto& call : calls) out.push_back(call.dump());
        return out;
    }
};

using Calls = std::vector<std::string>;

// The event is logged as soon as it is recorded, but held until Tick() gives the back ends their
// first frame. The event recorded after that must come second in both sinks, so the held one may
// not be lost, doubled or overtaken. A missing value leaves the log line empty after "value: ".
TEST_F(AnalyticsManagerTest, AnEventBeforeTheBackEndsFirstFrameIsLoggedOnceAndSentFirst) {
    Managers();
    AnalyticsManager::RecordEvent(EventType::GameStart);
    EXPECT_TRUE(engineCalls.delivered.empty());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, "Record event game_start, value: ");
    Tick();
    AnalyticsManager::RecordEvent(EventType::LevelStart, "0");
    EXPECT_EQ(Dumps(engineCalls.delivered),
              (Calls{R"({"call":"gameStart"})", R"({"call":"levelStart","levelName":"0"})"}));
    // The publisher gets the start of the game as a custom event; its own gameStarted call goes
    // with the start of a level and carries the level's value.
    EXPECT_EQ(Dumps(sdkCalls.delivered), (Calls{R"({"call":"customEvent","name":"game_start"})",
                                                R"({"call":"gameStarted","level":"0"})"}));
}

TEST_F(AnalyticsManagerTest, EachEventTypeBecomesTheCallsOfBothServices) {
    Managers();
    Tick();
    struct Case {
        EventType type;
        std::optional<std::string> value;
        const char* engineCall;
        const char* sdkCall;
    };
    // The rows also fix how values are converted: the step "3" arrives as the number 3 and a
    // missing step as 0. The value of GameOver reaches the publisher as its level, while the
    // engine service's gameOver call carries nothing.
    const Case cases[] = {
        {EventType::GameOver, "2", R"({"call":"gameOver"})",
         R"({"call":"gameFinished","levelComplete":false,"score":0,"level":"2"})"},
        {EventType::LevelComplete, "0", R"({"call":"levelComplete","levelName":"0"})",
         R"({"call":"gameFinished","levelComplete":true,"score":0,"level":"0"})"},
        {EventType::TutorialStart,
         {},
         R"({"call":"tutorialStart"})",
         R"({"call":"customEvent","name":"tutorial_start"})"},
        {EventType::TutorialStep, "3", R"({"call":"tutorialStep","stepIndex":3})",
         R"({"call":"customEvent","name":"tutorial_step","properties":{"step":3}})"},
        {EventType::TutorialStep,
         {},
         R"({"call":"tutorialStep","stepIndex":0})",
         R"({"call":"customEvent","name":"tutorial_step","properties":{"step":0}})"},
        {EventType::TutorialComplete,
         {},
         R"({"call":"tutorialComplete"})",
         R"({"call":"customEvent","name":"tutorial_complete"})"},
        {EventType::RewardComplete, "v",
         R"({"call":"customEvent","name":"ad_complete","values":{"param":"v"}})",
         R"({"call":"customEvent","name":"ad_complete"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineCall);
        // Emptying both sinks lets each case be compared with exactly one call, so a service that
        // sent an extra one would fail as well.
        engineCalls.delivered.clear();
        sdkCalls.delivered.clear();
        AnalyticsManager::RecordEvent(c.type, c.value);
        EXPECT_EQ(Dumps(engineCalls.delivered), Calls{c.engineCall});
        EXPECT_EQ(Dumps(sdkCalls.delivered), Calls{c.sdkCall});
    }
}

TEST_F(AnalyticsManagerTest, ACustomEventKeepsItsNameAndOnlyTheEngineServiceGetsItsValue) {
    Managers();
    Tick();
    AnalyticsManager::RecordCustomEvent("shop_opened", "banner");
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Info, "Record custom event shop_opened, value: banner"));
    // The value is wrapped as the single entry "param", the same shape that RewardComplete has in
    // the table above.
    EXPECT_EQ(Dumps(engineCalls.delivered),
              Calls{R"({"call":"customEvent","name":"shop_opened","values":{"param":"banner"}})"});
    EXPECT_EQ(Dumps(sdkCalls.delivered), Calls{R"({"call":"customEvent","name":"shop_opened"})"});
}

TEST_F(AnalyticsManagerTest, AdEventsAreLoggedWithTheirNetworkAndSentAsEachServiceNamesThem) {
    Managers();
    Tick();
    // The enum is given by number here: 13 must resolve to the same network name in the log line
    // and in the engine service's record.
    AnalyticsManager::RecordAdEvent(EventType::AdClosed, AdType::Rewarded, true,
                                    static_cast<AdvertisingNetwork>(13), "P");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "Record ad event ad_closed, placement P, ad type Rewarded, rewarded "
                             "True, network AppLovin"));
    // The number 82 resolves to no name. The event still goes out, with an empty network, and the
    // log line ends right after "network ". That differs from the enumerator None, whose name is
    // the word "None".
    AnalyticsManager::RecordAdEvent(EventType::AdStart, AdType::Banner, false,
                                    static_cast<AdvertisingNetwork>(82), "Q");
    EXPECT_EQ(log.Entries().back().text,
              "Record ad event ad_start, placement Q, ad type Banner, rewarded False, network ");
    AnalyticsManager::RecordAdEvent(EventType::LevelStart, AdType::Banner, false,
                                    AdvertisingNetwork::None, "R");  // no ad call for that
    // AdClosed becomes adComplete for the engine service, with the reward, network and placement
    // but not the ad type, which appears only in the log. The publisher gets the bare event name.
    EXPECT_EQ(
        Dumps(engineCalls.delivered),
        (Calls{R"({"call":"adComplete","rewarded":true,"network":"AppLovin","placementId":"P"})",
               R"({"call":"adStart","rewarded":false,"network":"","placementId":"Q"})"}));
    EXPECT_EQ(Dumps(sdkCalls.delivered), (Calls{R"({"call":"customEvent","name":"ad_closed"})",
                                                R"({"call":"customEvent","name":"ad_start"})"}));
    EXPECT_EQ(AnalyticsManager::GetNetworkAdName(AdvertisingNetwork::YuMe), "YuMe");
    EXPECT_EQ(AnalyticsManager::GetNetworkAdName(AdvertisingNetwork::None), "None");
}

// Managers() is not called, so the static calls find no manager and must return before they log.
// As they are static, the test would also notice a manager left reachable from an earlier test.
TEST_F(AnalyticsManagerTest, WithoutAManagerNothingIsRecordedOrLogged) {
    AnalyticsManager::RecordEvent(EventType::GameStart);
    AnalyticsManager::RecordCustomEvent("x", "y");
    AnalyticsManager::RecordAdEvent(EventType::AdStart, AdType::Banner, false,
                                    AdvertisingNetwork::AdMob, "P");
    Tick();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(engineCalls.delivered.empty());
}

TEST_F(AnalyticsManagerTest, ASecondManagerDestroysItsOwnObjectAndTheFirstGoesOn) {
    Managers();
    engine::SceneObject& second = Create("Second");
    second.AddComponent<AnalyticsManager>();
    // The duplicate's object is gone after this tick, so the reference "second" must not be used
    // below it. The single delivered call then shows that the first manager still works and that
    // the event is not sent twice.
    Tick();
    EXPECT_EQ(scene.FindObject("Second"), nullptr);
    AnalyticsManager::RecordEvent(EventType::GameStart);
    EXPECT_EQ(engineCalls.delivered.size(), 1u);
}

TEST_F(AnalyticsManagerTest, TheEngineBackEndSendsNothingOnceThePlayerOptedOut) {
    Managers();
    Tick();
    engine::EngineAnalyticsService::Find(engine)->SetOptedOut(true);
    AnalyticsManager::RecordEvent(EventType::LevelStart, "0");
    AnalyticsManager::RecordAdEvent(EventType::AdStart, AdType::Banner, false,
                                    AdvertisingNetwork::AdMob, "P");
    // Both lists must be empty: an event that was kept in the queue instead of dropped could still
    // be sent later.
    EXPECT_TRUE(engineCalls.delivered.empty());
    EXPECT_TRUE(engineCalls.queued.empty());
    EXPECT_EQ(sdkCalls.delivered.size(), 2u) << "the other service has its own choice";
}

}  // namespace
