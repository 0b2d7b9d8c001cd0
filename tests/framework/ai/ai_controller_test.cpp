/*
 * Checks the order in which the AI controller runs actions, asks decisions, enters states and
 * logs. Recording actions, decisions and a log sink append to one list through the global record,
 * which the fixture points at its own calls for the length of a test, so a single comparison shows
 * how the calls interleave. A test makes its states, creates the controller, and then runs frames
 * or calls the controller directly. The last fixture needs no controller: it loads graphs from
 * JSON files in a temporary folder and checks the error messages.
 */
#include "framework/ai/ai_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "support/engine_fixture.h"
#include "support/param_names.h"

namespace {

using engine::Ref;
using Quillfen::PluggableAI::Action;
using Quillfen::PluggableAI::AIController;
using Quillfen::PluggableAI::Decision;
using Quillfen::PluggableAI::State;
using Quillfen::PluggableAI::Transition;

// What the test actions and decisions did, in order: "enter X", "act X", "decide X".
std::vector<std::string>* record = nullptr;

class RecordingAction : public Action {
public:
    void Enter(AIController& controller) override {
        record->push_back("enter " + Name());
        // Read during Enter, to show whether the controller moves its start time before or after
        // that call.
        startTimeSeenByEnter = controller.CurrentStateStartTime();
    }
    void Act(AIController&) override { record->push_back("act " + Name()); }
    float startTimeSeenByEnter = -1;
};

class FixedDecision : public Decision {
public:
    bool answer = false;
    bool Decide(AIController& controller) override {
        // The state's name shows where the decision was asked from, which matters when two
        // transitions happen in one frame. The controller must have a current state here, since
        // the name is read without a check.
        record->push_back("decide " + Name() + " in " + controller.currentState->Name());
        return answer;
    }
};

// Lines the controller logs, into the same record, so their order against Enter shows.
class RecordingSink : public engine::LogSink {
public:
    void Write(const engine::LogEntry& entry) override { record->push_back("log " + entry.text); }
};

class AIControllerTest : public testing_support::EngineTest {
protected:
    std::vector<std::string> calls;
    // The global must point at the list before an action or decision runs, and they write through
    // it without checking for null, so none may run once the fixture is gone.
    AIControllerTest() { record = &calls; }
    ~AIControllerTest() override { record = nullptr; }

    State& MakeState(const char* name, std::vector<Ref<Action>> actions = {}) {
        State& state = engine.Assets().Create<State>(name);
        state.actions = std::move(actions);
        return state;
    }
    RecordingAction& MakeAction(const char* name) {
        return engine.Assets().Create<RecordingAction>(name);
    }
    FixedDecision& MakeDecision(const char* name, bool answer) {
        FixedDecision& decision = engine.Assets().Create<FixedDecision>(name);
        decision.answer = answer;
        return decision;
    }
    // Activation comes last because the controller then takes its start position and copies the
    // actions that keep memory, which it finds through the states' transitions. A test that counts
    // on those copies must link its states before calling this.
    AIController& Controller(State& initial, engine::Vector3 position = {}) {
        engine::SceneObject& object = Create("ai");
        object.SetActive(false);
        object.GetTransform().SetPosition(position);
        auto& controller = object.AddComponent<AIController>();
        controller.currentState = initial;
        object.SetActive(true);
        return controller;
    }
    // Only what happened from now on.
    void Forget() { calls.clear(); }
};

// The targets a transition names, among the states of a case.
enum Target { None, Self, A, B };

struct Case {
    const char* what;
    std::vector<std::tuple<bool, Target, Target>> transitions;  // answer, true and false targets
    Target expected;
    int decisionsAsked;
};

class TransitionOrderTest : public AIControllerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TransitionOrderTest, TakesOnlyTheFirstTransitionThatChangesTheState) {
    const Case& c = GetParam();
    State& start = MakeState("Start");
    State& a = MakeState("A");
    State& b = MakeState("B");
    // The cases are built before the test has an engine, so they name targets by enum and each
    // test turns these into its own states. None becomes a null target.
    const auto resolve = [&](Target target) -> State* {
        switch (target) {
            case Self:
                return &start;
            case A:
                return &a;
            case B:
                return &b;
            default:
                return nullptr;
        }
    };
    int index = 0;
    for (const auto& [answer, onTrue, onFalse] : c.transitions) {
        const std::string name = "d" + std::to_string(index++);
        start.transitions.push_back(
            Transition{MakeDecision(name.c_str(), answer), resolve(onTrue), resolve(onFalse)});
    }
    AIController& controller = Controller(start);
    Tick();
    EXPECT_EQ(controller.currentState.Get(), resolve(c.expected == None ? Self : c.expected));
    // Counts the questions asked in the one frame, which shows where the search for a transition
    // stopped.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("decide"); }),
              c.decisionsAsked);
}

// In the third case d0 is true and d1 false, but both lead to Start, which is already current, so
// the search goes on; d2 is false and its false target is B, so the state changes after 3
// questions.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionOrderTest,
    ::testing::Values(
        Case{"two true decisions: the first wins and the second is never asked",
             {{true, A, None}, {true, B, None}},
             A,
             1},
        Case{"a false answer with no false target changes nothing and goes on",
             {{false, A, None}, {true, B, None}},
             B,
             2},
        Case{"both targets the current state: no change, the next is asked",
             {{true, Self, Self}, {false, Self, Self}, {false, None, B}},
             B,
             3},
        Case{"no transition takes effect: every decision is asked", {{false, A, Self}}, Self, 1}),
    [](const auto& info) { return testing_support::NameFromText(info.param.what); });

// The state's own transitions come first, then the global ones against whatever state resulted, so
// one frame can enter two states. Start has no actions, so that frame records no act.
TEST_F(AIControllerTest, GlobalTransitionsRunAfterAStateChangeInTheSameFrame) {
    State& start = MakeState("Start");
    State& chase = MakeState("Chase", {MakeAction("sniff")});
    State& flee = MakeState("Flee", {MakeAction("run")});
    start.transitions.push_back(Transition{MakeDecision("seen", true), chase, nullptr});
    AIController& controller = Controller(start);
    controller.globalTransitions.push_back(Transition{MakeDecision("hurt", true), flee, nullptr});
    Tick();
    EXPECT_EQ(controller.currentState.Get(), &flee);
    // The global decision is asked from the state just entered; the entered states' actions
    // first act in the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"decide seen in Start", "enter sniff",
                                               "decide hurt in Chase", "enter run"}));
    Forget();
    Tick();
    // The decision hurt is still true, but its target Flee is already current, so run is not
    // entered again.
    EXPECT_EQ(calls, (std::vector<std::string>{"act run", "decide hurt in Flee"}));
}

TEST_F(AIControllerTest, VerboseLogsTheChangeAndEachActionStartJustBeforeItsEnter) {
    RecordingSink sink;
    engine::CapturedLog quiet;
    engine::Log::AddSink(&sink);
    State& start = MakeState("Start");
    State& chase = MakeState("Chase", {MakeAction("Sniff"), MakeAction("Run")});
    AIController& controller = Controller(start);

    controller.TransitionToState(&chase);
    controller.TransitionToState(&start);
    // Chase has two actions to enter and Start has none, so 2 entries in all mean that no line was
    // logged.
    EXPECT_EQ(calls.size(), 2u) << "silent unless verbose";
    Forget();
    controller.verbose = true;
    controller.TransitionToState(&chase);
    controller.TransitionToState(&chase);  // no change, nothing logged
    // The sink is a local object and the log was given its address, so it is removed before the
    // test ends.
    engine::Log::RemoveSink(&sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"log Transition to Chase", "log Start Sniff",
                                               "enter Sniff", "log Start Run", "enter Run"}));
}

TEST_F(AIControllerTest, TheInitialStateIsNotEnteredAndTheStartTimeMovesOnlyOnAChange) {
    // One action shared by both states, so an Enter from either is recorded under the same name.
    RecordingAction& wait = MakeAction("wait");
    State& start = MakeState("Start", {wait});
    State& next = MakeState("Next", {wait});
    AIController& controller = Controller(start, {1, 2, 3});
    controller.GetTransform().SetPosition({9, 9, 9});
    Simulate(1.0f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter wait"), 0);
    EXPECT_EQ(controller.CurrentStateStartTime(), 0.0f);
    EXPECT_EQ(controller.StartPosition(), (engine::Vector3{1, 2, 3})) << "kept from creation";

    EXPECT_TRUE(controller.TransitionToState(&next));
    EXPECT_EQ(wait.startTimeSeenByEnter, 0.0f) << "Enter still sees the previous start time";
    // Set after the Enter calls, to the time of the change, 1 s here. An Enter that asks the
    // controller for the start time therefore gets that of the state being left.
    EXPECT_FLOAT_EQ(controller.CurrentStateStartTime(), 1.0f);
}

TEST_F(AIControllerTest, RunsOnlyWhileEnabled) {
    State& start = MakeState("Start", {MakeAction("walk")});
    AIController& controller = Controller(start);
    controller.SetEnabled(false);
    Simulate(0.1f);
    EXPECT_TRUE(calls.empty());
    controller.SetEnabled(true);
    Tick();
    // One act for the one frame since enabling: the frames missed are not made up, and enabling
    // does not enter the state.
    EXPECT_EQ(calls, (std::vector<std::string>{"act walk"}));
}

TEST_F(AIControllerTest, OwnCopiesAreOnePerControllerAndGoWithIt) {
    State& start = MakeState("Start");
    State& shared = MakeState("Shared");
    shared.gizmosColor = engine::Color::Red();
    AIController& first = Controller(start);
    AIController& second = Controller(start);
    State& mine = first.Own(shared);
    EXPECT_NE(&mine, &shared);
    // Asking again returns the copy already made, so memory kept in it is not lost between calls.
    EXPECT_EQ(&first.Own(shared), &mine);
    EXPECT_NE(&second.Own(shared), &mine);
    EXPECT_EQ(mine.gizmosColor, engine::Color::Red()) << "a copy of the authored fields";
    // A Ref turns false once its object is destroyed, which a plain reference such as mine cannot
    // show. After the Tick below, mine must not be used.
    const Ref<State> copy = mine;
    engine::Destroy(first.Owner());
    Tick();
    EXPECT_FALSE(copy) << "the copy goes with its controller";
}

// An action with memory of its own per character, as walking to a target has.
class RememberingAction : public RecordingAction {
public:
    // This answer makes the controller run a copy of its own. RecordingAction does not give it,
    // and there the shared asset itself runs, as the start time read from wait in an earlier test
    // shows.
    bool KeepsMemoryPerController() const override { return true; }
};
ENGINE_REGISTER_TYPE(RememberingAction, "RememberingAction") {}

TEST_F(AIControllerTest, CopiesWhatItCanReachWhenCreatedSoFramesNeverCopy) {
    auto& remembering = engine.Assets().Create<RememberingAction>("remember");
    auto& unreachable = engine.Assets().Create<RememberingAction>("elsewhere");
    State& start = MakeState("Start");
    State& later = MakeState("Later", {remembering});
    MakeState("Apart", {unreachable});
    // The search for actions to copy follows false targets too and passes over null ones: Start
    // leads to Later, and Later to remembering. No transition leads to Apart, and the decision's
    // answer plays no part.
    start.transitions.push_back(Transition{MakeDecision("never", false), nullptr, later});
    // Counted after everything the test itself creates, so a rise can only come from the
    // controller.
    const std::size_t before = engine.Assets().Count();
    AIController& controller = Controller(start);
    EXPECT_EQ(engine.Assets().Count(), before + 1) << "a copy of the reachable one alone";
    controller.Own(remembering);
    EXPECT_EQ(engine.Assets().Count(), before + 1);
}

// Graphs are content: a bad link in one is refused where it is written.
class AIGraphContentTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // The process id keeps test processes that run side by side from sharing, and deleting, one
    // folder.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ai-graph-" + std::to_string(::getpid()));

    AIGraphContentTest() {
        std::filesystem::create_directories(root / "assets/ai");
        engine.Assets().SetContentRoot(root);
    }
    ~AIGraphContentTest() override { std::filesystem::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which writes out and
        // closes the file before anything loads it.
        std::ofstream(root / "assets/ai" / (path + ".json")) << text;
    }
    // Returns the error's text, or "loaded" when nothing was thrown, which then fails the searches
    // for text and is printed with them. Exceptions of other types pass through and fail the test.
    std::string LoadError(const char* path) {
        try {
            engine.Assets().Load(path);
        } catch (const engine::ContentError& error) {
            return error.what();
        }
        return "loaded";
    }
};

TEST_F(AIGraphContentTest, AMissingStateOrADecisionOfTheWrongKindIsRefusedWhereItIsNamed) {
    Write("Idle", R"({"type": "State", "actions": [], "transitions": []})");
    // Idle is a valid state, right as a trueState and wrong as a decision, so the decision alone
    // is at fault.
    Write("Chase", R"({"type": "State",
        "transitions": [{"decision": "asset:ai/Idle", "trueState": "asset:ai/Idle"}]})");
    // The first transition is acceptable, null decision included, so the error has to carry index
    // 1 and not 0.
    Write("Patrol", R"({"type": "State",
        "transitions": [{"decision": null, "trueState": "asset:ai/Idle"},
                        {"decision": null, "falseState": "asset:ai/Gone"}]})");
    const std::string wrongKind = LoadError("ai/Chase");
    EXPECT_NE(wrongKind.find("assets/ai/Chase.json"), std::string::npos) << wrongKind;
    EXPECT_NE(wrongKind.find("/transitions/0/decision"), std::string::npos) << wrongKind;
    EXPECT_NE(wrongKind.find("where type Decision is expected"), std::string::npos) << wrongKind;

    const std::string missing = LoadError("ai/Patrol");
    EXPECT_NE(missing.find("assets/ai/Patrol.json"), std::string::npos) << missing;
    EXPECT_NE(missing.find("/transitions/1/falseState"), std::string::npos) << missing;
    EXPECT_NE(missing.find("assets/ai/Gone.json"), std::string::npos) << missing;
    EXPECT_EQ(engine.Assets().Find("ai/Patrol"), nullptr) << "nothing half-loaded stays";
}

}  // namespace
