/*
 * Exercises the ways in which objects find and call each other: links that turn to none, messages
 * sent by name, events with authored and run-time callbacks, and component look-ups by class. The
 * tests share a small Target component whose counters show which calls arrived. Destruction runs
 * through most of them: DestroyImmediate takes effect at once, Destroy at the end of a tick, and
 * links and authored calls have to cope with both a target that is there and one that is gone.
 */
#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/bindable_event.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

using engine::Ref;
using testing_support::EngineTest;

class Target : public engine::Component {
public:
    int stuns = 0;
    int hits = 0;
    float last = 0;
    void Stun() { ++stuns; }
    void Hit(float strength) {
        ++hits;
        last = strength;
    }
};

// Left unregistered and without methods, so messages have to pass it by.
class Bystander : public engine::Component {};

class Note : public engine::Asset {};

// Stun is registered as a message, which SendMessage can find, and Hit as a method, which authored
// event calls bind to.
ENGINE_REGISTER_TYPE(Target, "ObjectTestTarget") {
    type.Message("Stun", &Target::Stun).Method("Hit", &Target::Hit);
}

// A registered class below Target, and an interface that only it implements: the look-ups
// remember per class what it is, which must answer alike the first time and every time after.
class Taunting {
public:
    virtual ~Taunting() = default;
};
// Taunting is the second base, so its part usually sits at a different address from the Heckler
// itself, and a look-up by that interface has to adjust the pointer.
class Heckler : public Target, public Taunting {};
ENGINE_REGISTER_TYPE(Heckler, "ObjectTestHeckler") {}

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, LinksReadNoneOnceTheirTargetIsDestroyed) {
    auto& object = Create("runner");
    auto& target = object.AddComponent<Target>();
    Ref<engine::SceneObject> toObject = object;
    Ref<Target> toComponent = target;
    Ref<Target> never;
    EXPECT_EQ(toComponent.Get(), &target);
    // A link that was never set throws just as one whose target is gone.
    EXPECT_THROW(never->Stun(), engine::NullReferenceError);

    engine::DestroyImmediate(object);
    EXPECT_FALSE(toObject);
    EXPECT_FALSE(toComponent);
    EXPECT_EQ(toComponent, nullptr);
    EXPECT_THROW(toComponent->Stun(), engine::NullReferenceError);
    // EXPECT_THROW does not look at the text, so the error is caught by hand. The message uses the
    // class name Target, not the registered name ObjectTestTarget.
    try {
        (void)*toComponent;
    } catch (const engine::NullReferenceError& error) {
        EXPECT_STREQ(error.what(), "missing link to a Target");
    }
}

TEST_F(ObjectTest, LinksToAssetsReadNoneAfterTheAssetIsDestroyed) {
    Note& note = engine.Assets().Create<Note>("note");
    Ref<Note> link = note;
    EXPECT_EQ(link->Name(), "note");
    engine::Destroy(note);
    EXPECT_TRUE(link);
    // Assets follow the same rule as scene objects: the link holds until the tick has ended.
    Tick();
    EXPECT_FALSE(link);
}

TEST_F(ObjectTest, SendMessageReachesEveryComponentThatHasIt) {
    auto& object = Create("runner");
    auto& first = object.AddComponent<Target>();
    object.AddComponent<Bystander>();
    auto& second = object.AddComponent<Target>();
    // The result counts the components that took the message. Both Targets do, although they are
    // of the same class, and the Bystander adds nothing.
    EXPECT_EQ(engine::SendMessage(object, "Stun"), 2);
    EXPECT_EQ(first.stuns, 1);
    EXPECT_EQ(second.stuns, 1);
    EXPECT_EQ(engine::SendMessage(object, "Unknown"), 0);
    object.SetActive(false);
    EXPECT_EQ(engine::SendMessage(object, "Stun"), 0) << "inactive objects get no messages";
}

TEST_F(ObjectTest, BindableEventCallsAuthoredThenRunTimeCallbacksInOrder) {
    auto& target = Create("runner").AddComponent<Target>();
    engine::BindableEvent<float> event;
    event.Invoke(1.0f);  // no callbacks: nothing happens

    std::vector<std::string> calls;
    // Without a constant the call passes on the event's own argument; the entry after it carries 9
    // and passes that.
    event.AuthoredCalls().push_back(
        {target, "Hit", std::nullopt, target.Type()->FindMethod("Hit")});
    event.AuthoredCalls().push_back(
        {target, "Hit", engine::Value(9.0f), target.Type()->FindMethod("Hit")});
    const auto first =
        event.AddListener([&](float v) { calls.push_back("a" + std::to_string(int(v))); });
    // Each time it runs, this listener adds another one, which must not be called in the same
    // Invoke.
    event.AddListener([&](float v) {
        calls.push_back("b" + std::to_string(int(v)));
        event.AddListener([&](float) { calls.push_back("late"); });
    });
    EXPECT_EQ(event.AuthoredCount(), 2);

    event.Invoke(3.0f);
    // Traced: the first entry calls Hit(3) and the second Hit(9), which makes two hits and leaves
    // 9 as the last.
    EXPECT_EQ(target.hits, 2);
    EXPECT_EQ(target.last, 9.0f) << "the constant argument wins over the event's";
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3"}))
        << "a listener added while invoking waits";

    calls.clear();
    event.RemoveListener(first);
    // Also removes the listener that was added during the first Invoke; otherwise late would turn
    // up in the list below.
    event.RemoveAllListeners();
    event.Invoke(4.0f);
    EXPECT_TRUE(calls.empty());
    // Two more hits from the two authored entries: 2 + 2 = 4.
    EXPECT_EQ(target.hits, 4) << "authored callbacks stay";
}

TEST_F(ObjectTest, ListenerRemovedDuringInvokeIsSkipped) {
    engine::BindableEvent<> event;
    int second = 0;
    engine::ListenerId secondId;
    // secondId is captured by reference because it gets its value on the next line; it is read
    // when the event is invoked.
    event.AddListener([&] { event.RemoveListener(secondId); });
    secondId = event.AddListener([&] { ++second; });
    event.Invoke();
    // The second listener was registered when Invoke began, yet its removal counts at once.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(event.ListenerCount(), 1);
}

TEST_F(ObjectTest, AuthoredCallToADestroyedTargetIsSkipped) {
    auto& gone = Create("gone").AddComponent<Target>();
    auto& stays = Create("stays").AddComponent<Target>();
    // Both targets are of one class, so a single look-up serves both entries.
    const engine::MethodInfo* hit = gone.Type()->FindMethod("Hit");
    ASSERT_NE(hit, nullptr);
    engine::BindableEvent<> event;
    // This event passes no argument and Hit needs one, so each entry has to carry a constant.
    event.AuthoredCalls().push_back({gone, "Hit", engine::Value(1.0f), hit});
    event.AuthoredCalls().push_back({stays, "Hit", engine::Value(2.0f), hit});
    int listened = 0;
    event.AddListener([&] { ++listened; });
    event.Invoke();
    ASSERT_EQ(gone.hits, 1) << "the call reaches its target while it lives";

    engine::DestroyImmediate(gone.Owner());
    // Capturing starts after the first Invoke, so the empty log speaks for the call with the
    // missing target.
    engine::CapturedLog log;
    event.Invoke();
    // The entry itself stays in the list at its old place; it is just its link that reads as none.
    EXPECT_FALSE(event.AuthoredCalls()[0].target) << "the link reads as none";
    EXPECT_EQ(stays.hits, 2) << "the calls after the gone one still run";
    EXPECT_EQ(stays.last, 2.0f);
    EXPECT_EQ(listened, 2) << "and so do the run-time listeners";
    EXPECT_TRUE(log.Entries().empty()) << "a target that is gone is no error";
}

TEST_F(ObjectTest, GetComponentFindsAClassByWhatItIsEveryTimeItAsks) {
    engine::SceneObject& object = Create("object");
    auto& bystander = object.AddComponent<Bystander>();  // not registered: always cast
    auto& heckler = object.AddComponent<Heckler>();
    engine::SceneObject& plain = Create("plain");
    plain.AddComponent<Target>();
    // The first round may work the answers out and the second may take them from memory; found and
    // not found alike have to stay the same.
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask == 0 ? "first look" : "remembered");
        EXPECT_EQ(object.GetComponent<Target>(), &heckler) << "a derived class is its base";
        EXPECT_EQ(object.GetComponent<Heckler>(), &heckler);
        EXPECT_EQ(object.GetComponent<Bystander>(), &bystander);
        // The static_cast gives the address of the Taunting part, which is what the look-up has to
        // return.
        EXPECT_EQ(object.GetComponent<Taunting>(), static_cast<Taunting*>(&heckler));
        EXPECT_EQ(plain.GetComponent<Heckler>(), nullptr) << "a base is not its derived class";
        EXPECT_EQ(plain.GetComponent<Taunting>(), nullptr);
        EXPECT_EQ(plain.GetComponent<Bystander>(), nullptr);
        std::vector<Target*> targets;
        object.GetComponents(targets);
        // The element type of the vector selects the class, so the Heckler is listed as a Target
        // and the Bystander is left out.
        EXPECT_EQ(targets, std::vector<Target*>{&heckler});
    }
}

}  // namespace
