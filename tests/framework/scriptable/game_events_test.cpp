/*
 * Raises event channels and checks which listeners answer, in which order and with what log
 * output. Enabling a listener registers it with the channel it links to and disabling removes it,
 * so the tests steer registration mostly through object and component state. A raise walks the
 * registered listeners from the last to the first, and several tests change that list from inside
 * a response. Typed channels get the same treatment with arguments, both through direct calls and
 * through the type registry.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "framework/scriptable/game_event.h"
#include "framework/scriptable/typed_game_events.h"
#include "support/engine_fixture.h"

namespace {

using namespace Quillfen::GameEvents;
using engine::LogLevel;

// Unlike the text of the plain channel, this one does not name the asset, so only the entry's
// context tells which typed channel was raised.
const char* const kTypedWarning =
    "It seems that I have been raised but nobody is listening to me. Maybe something is wrong?";

// A two-argument channel, made the way the game makes its own.
class LapEvent : public GameEventOf<int, std::string> {};
class LapEventListener : public AuthoredGameEventListener<LapEvent> {};

// A listener that has no response to invoke.
class SilentIntListener : public GameEventListenerOf<int> {
public:
    engine::Ref<IntGameEvent> gameEvent;
    engine::Ref<Channel> GameEvent() const override { return gameEvent; }
    // With a null response the listener still counts as registered, so a raise that reaches only
    // such listeners differs from one that nobody hears.
    ResponseEvent* Response() override { return nullptr; }
};

class GameEventTest : public testing_support::EngineTest {
protected:
    // The plain channel shared by the fixture; its asset name is part of the warning text that a
    // test compares word for word.
    Quillfen::GameEvents::GameEvent& channel =
        engine.Assets().Create<Quillfen::GameEvents::GameEvent>("LevelWon");
    std::vector<std::string> heard;

    // A listener on its own object, linked before it is enabled, recording its name when it
    // answers.
    template <class L = GameEventListener, class C>
    L& Listen(const char* name, C& on) {
        engine::SceneObject& object = Create(name);
        // Enabling registers the listener, so the object must stay inactive until gameEvent is
        // set; otherwise the component would be enabled with a null channel and log an error.
        object.SetActive(false);
        L& listener = object.AddComponent<L>();
        listener.gameEvent = on;
        object.SetActive(true);
        return listener;
    }

    GameEventListener& Listen(const char* name) {
        // The explicit template argument picks the two-argument overload above. The lambda below
        // keeps the bare name pointer, so callers must pass text that outlives the listener, such
        // as a literal.
        GameEventListener& listener = Listen<GameEventListener>(name, channel);
        listener.response.AddListener([this, name] { heard.push_back(name); });
        return listener;
    }

    // Leaves and rejoins the channel, which puts the listener at the end of the list and so first
    // in the next raise.
    static void Reenable(engine::Component& listener) {
        listener.SetEnabled(false);
        listener.SetEnabled(true);
    }

    std::vector<std::string> Raise() {
        // Cleared first, so the result holds the answers to this raise alone; it is returned as a
        // copy that later raises do not change.
        heard.clear();
        channel.Raise();
        return heard;
    }
};

using Heard = std::vector<std::string>;

TEST_F(GameEventTest, TheLastRegisteredAnswersFirst) {
    auto& a = Listen("A");
    Listen("B");
    Listen("C");
    EXPECT_EQ(Raise(), (Heard{"C", "B", "A"}));
    // The list goes from A, B, C to B, C, A, and walking it backwards gives A, C, B.
    Reenable(a);
    EXPECT_EQ(Raise(), (Heard{"A", "C", "B"})) << "re-enabling moves a listener to the end";
}

TEST_F(GameEventTest, NobodyListeningLogsOneWarningNamingTheChannel) {
    engine::CapturedLog log;
    channel.Raise();
    ASSERT_EQ(log.Entries().size(), 1u);
    const engine::LogEntry& entry = log.Entries()[0];
    EXPECT_EQ(entry.level, LogLevel::Warning);
    EXPECT_EQ(entry.text,
              "Hey, LevelWon's speaking, it seems that I have been raised but nobody is listening "
              "to me. Maybe something is wrong?");
    EXPECT_EQ(entry.context, channel.Id());

    auto& typed = engine.Assets().Create<IntGameEvent>("Score");
    log.Clear();
    typed.Raise(3);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, kTypedWarning);
    EXPECT_EQ(log.Entries()[0].context, typed.Id());
}

TEST_F(GameEventTest, AListenerIsRegisteredAtMostOnce) {
    auto& a = Listen("A");
    // Listen has already registered A by enabling it, so this second registration must not make it
    // answer twice.
    channel.RegisterListener(a);
    EXPECT_EQ(Raise(), (Heard{"A"}));
    channel.UnregisterListener(a);
    engine::CapturedLog log;
    EXPECT_TRUE(Raise().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    channel.UnregisterListener(a);  // absent: nothing happens
}

TEST_F(GameEventTest, AListenerLeavingInItsOwnResponseSkipsNobody) {
    Listen("A");
    auto& b = Listen("B");
    Listen("C");
    // B sits at index 1 when it leaves. C slides from index 2 to 1, but it has already answered,
    // and the walk goes on to index 0, which is still A.
    b.response.AddListener([&] { b.Owner().SetActive(false); });
    EXPECT_EQ(Raise(), (Heard{"C", "B", "A"}));
    EXPECT_EQ(Raise(), (Heard{"C", "A"}));
}

TEST_F(GameEventTest, AListenerJoiningDuringARaiseWaitsForTheNext) {
    auto& a = Listen("A");
    GameEventListener* late = nullptr;
    a.response.AddListener([&] {
        // The newcomer is appended at index 1 while the walk is at index 0, so this raise never
        // reaches it. The check on late keeps the second raise from adding another.
        if (!late) late = &Listen("late");
    });
    EXPECT_EQ(Raise(), (Heard{"A"}));
    EXPECT_EQ(Raise(), (Heard{"late", "A"}));
}

TEST_F(GameEventTest, ShrinkingTheListBelowTheNextIndexEndsTheRaise) {
    auto& a = Listen("A");
    auto& b = Listen("B");
    auto& c = Listen("C");
    c.response.AddListener([&] {
        // C answers from index 2 and removes A and B, which leaves one entry. The next index is 1,
        // past the end of that list, so the raise throws instead of reaching anyone else.
        a.SetEnabled(false);
        b.SetEnabled(false);
    });
    heard.clear();
    EXPECT_THROW(channel.Raise(), std::out_of_range);
    EXPECT_EQ(heard, (Heard{"C"})) << "the listeners not yet notified are not notified";
}

TEST_F(GameEventTest, ListenersWithoutAResponseAreSkippedSilently) {
    Listen("A");
    // Listens to the channel with no callbacks added to its response, so it is passed over without
    // a warning.
    Listen<GameEventListener>("empty", channel);
    Listen("C");
    engine::CapturedLog log;
    EXPECT_EQ(Raise(), (Heard{"C", "A"}));
    EXPECT_TRUE(log.Entries().empty());

    auto& typed = engine.Assets().Create<IntGameEvent>("Score");
    Listen<SilentIntListener>("silent", typed);
    auto& answering = Listen<IntGameEventListener>("answering", typed);
    int received = 0;
    answering.response.AddListener([&](int value) { received = value; });
    // Dropped so that the final check covers only what the typed raise logs.
    log.Clear();
    typed.Raise(7);
    EXPECT_EQ(received, 7);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GameEventTest, ChannelsPassTheirArgumentsToEveryListener) {
    auto& moved = engine.Assets().Create<Vector3GameEvent>("Moved");
    std::vector<engine::Vector3> received;
    for (const char* name : {"first", "second"}) {
        Listen<Vector3GameEventListener>(name, moved).response.AddListener([&](engine::Vector3 v) {
            received.push_back(v);
        });
    }
    moved.Raise({1, 2, 3});
    ASSERT_EQ(received.size(), 2u);
    for (engine::Vector3 v : received) EXPECT_TRUE(engine::ExactlyEquals(v, {1, 2, 3}));

    auto& lap = engine.Assets().Create<LapEvent>("Lap");
    std::vector<std::string> laps;
    Listen<LapEventListener>("lap", lap)
        .response.AddListener([&](int number, const std::string& who) {
            laps.push_back(who + std::to_string(number));
        });
    lap.Raise(2, "player");
    EXPECT_EQ(laps, (std::vector<std::string>{"player2"}));
}

TEST_F(GameEventTest, AListenerWithoutAChannelFailsWhenEnabledAndDisabled) {
    engine::CapturedLog log;
    // The object is active, so the component is enabled as soon as it is added, before a channel
    // could be linked. That logs the first error, and disabling logs the second.
    auto& listener = Create("lost").AddComponent<FloatGameEventListener>();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    listener.SetEnabled(false);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(GameEventTest, RaiseAndOnEventRaisedAreBindable) {
    const auto& registry = engine::TypeRegistry::Instance();
    auto& score = engine.Assets().Create<IntGameEvent>("Score");
    auto& listener = Listen<IntGameEventListener>("listener", score);
    std::vector<int> received;
    listener.response.AddListener([&](int value) { received.push_back(value); });

    const engine::Value five = 5;
    // Arguments travel as a span of engine::Value, here one element long. The 5 passes through the
    // channel to the listener, while the 6 below is handed to the listener directly.
    registry.Find<IntGameEvent>()->FindMethod("Raise")->invoke(score, std::span(&five, 1));
    const engine::Value six = 6;
    registry.Find<IntGameEventListener>()
        ->FindMethod("OnEventRaised")
        ->invoke(listener, std::span(&six, 1));
    EXPECT_EQ(received, (std::vector<int>{5, 6}));

    Listen("A");
    // A plain channel takes no arguments, hence the empty list.
    registry.Find<Quillfen::GameEvents::GameEvent>()->FindMethod("Raise")->invoke(channel, {});
    EXPECT_EQ(heard, (Heard{"A"}));
}

}  // namespace
