/*
 * Plays small state graphs and clips, written as JSON into a temporary content folder and loaded
 * through the asset database, and checks what they do to a two-object model. The fixture writes
 * the shared assets, AnimatorOf puts an animator on the model, and a test then sets parameters,
 * advances time with Tick or Simulate and reads the state, the body's height or a lamp's
 * brightness. State behaviours and clip events report to one process-wide journal, which the
 * fixture clears before each test. The two parameterised suites write one more graph or clip per
 * case, to test transition conditions and the errors raised on loading.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"
#include "support/param_names.h"
#include "support/temp_folder.h"

namespace {

using engine::Animator;

// What the states' behaviours and the clips' events report, in order.
std::vector<std::string>& Journal() {
    // One list for the whole process, because the behaviours and components that write to it are
    // created by the engine and have no link to the test. It outlives each test, so the fixture's
    // constructor empties it.
    static std::vector<std::string> journal;
    return journal;
}

// A behaviour attached to states through an asset. It writes each entry and exit to the journal,
// and counts entries per copy, so a test can tell the shared asset from the copies the animators
// play.
class StateJournal : public engine::StateMachineBehaviour {
public:
    int entries = 0;  // this animator's own copy counts its own
    void OnStateEnter(Animator&, const engine::AnimatorStateInfo& state, int layer) override {
        ++entries;
        // Reads like "enter Idle@0", the number being the layer. Exits are written without one.
        Journal().push_back("enter " + std::string(state.name) + "@" + std::to_string(layer));
    }
    void OnStateExit(Animator&, const engine::AnimatorStateInfo& state, int) override {
        Journal().push_back("exit " + std::string(state.name));
    }
};

// Makes the type known under the name that Journal.json gives. The body is empty because no field
// is read from JSON.
ENGINE_REGISTER_TYPE(StateJournal, "StateJournal") {}

// A component that clips animate and whose methods their events call.
class Lamp : public engine::Component {
public:
    float brightness = 0;
    // An int, registered like the float above, so that a curve aimed at it is refused for its type
    // and not for an unknown name.
    int unanimated = 0;
    // std::to_string prints a float with six decimals, so 2.5 is reported as "flash 2.500000".
    void Flash(float strength) { Journal().push_back("flash " + std::to_string(strength)); }
    void Say(std::string text) { Journal().push_back("say " + text); }
    void Blink() { Journal().push_back("blink"); }
};

// The strings are the names that JSON uses: a curve's "property" finds a field by them and an
// event's "method" finds a method. Renaming one here breaks the clips below.
ENGINE_REGISTER_TYPE(Lamp, "Lamp") {
    type.Field("brightness", &Lamp::brightness)
        .Field("unanimated", &Lamp::unanimated)
        .Method("Flash", &Lamp::Flash)
        .Method("Say", &Lamp::Say)
        .Method("Blink", &Lamp::Blink);
}

// Clips: Bob lifts the body along a triangle once a second, Hop calls events, Low and High hold
// the body at 0 and 1, Glow drives the lamp's brightness.
constexpr const char* kBob = R"({"type": "AnimationClip", "loop": true, "curves": [
  {"path": "Body", "property": "localPosition.y",
   "curve": {"keys": [[0, 0, 0, 2], [0.5, 1, 2, -2], [1, 0, -2, 0]]}}]})";
// The events are listed at 0.25, 0.1 and 0.4 s, out of time order, yet must fire in time order.
// The clip has no curves, so its length is given outright and nothing drives the body while it
// plays.
constexpr const char* kHop = R"({"type": "AnimationClip", "length": 0.5, "events": [
  {"time": 0.25, "method": "Flash", "floatParameter": 2.5},
  {"time": 0.1, "method": "Blink"},
  {"time": 0.4, "method": "Say", "stringParameter": "hop"}]})";
// A single key makes a constant curve. With Low at 0 and High at 1, the body's height during a
// blend from one to the other is the blend's weight.
constexpr const char* kLow = R"({"type": "AnimationClip", "length": 1, "loop": true, "curves": [
  {"path": "Body", "property": "localPosition.y", "curve": {"keys": [[0, 0]]}}]})";
constexpr const char* kHigh = R"({"type": "AnimationClip", "length": 1, "loop": true, "curves": [
  {"path": "Body", "property": "localPosition.y", "curve": {"keys": [[0, 1]]}}]})";
// The numbers of a key are time, value, incoming slope and outgoing slope. A slope of 4 at both
// ends makes a straight line from 0 to 4, so the brightness is 2 at 0.5 s. There is no "loop", so
// the clip ends at 1 s.
constexpr const char* kGlow = R"({"type": "AnimationClip", "length": 1, "curves": [
  {"component": "Lamp", "property": "brightness", "curve": {"keys": [[0, 0, 0, 4], [1, 4, 4, 0]]}}]})";

// A runner's graph in small: idle and run by speed, a jump on a trigger from any state, a fall
// once the jump has played, and landing back into the run.
constexpr const char* kRunnerGraph = R"({"type": "AnimatorController",
  "parameters": [
    {"name": "Speed", "type": "Float"},
    {"name": "Grounded", "type": "Bool", "defaultBool": true},
    {"name": "Jump", "type": "Trigger"},
    {"name": "Mode", "type": "Int", "defaultInt": 2}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Run", "clip": "asset:anim/Bob", "speed": 2, "behaviours": ["asset:anim/Journal"]},
      {"name": "Idle", "clip": "asset:anim/Bob", "behaviours": ["asset:anim/Journal"]},
      {"name": "Jump", "clip": "asset:anim/Hop", "behaviours": ["asset:anim/Journal"]},
      {"name": "Fall", "behaviours": ["asset:anim/Journal"]}],
    "transitions": [
      {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
      {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]},
      {"from": "Jump", "to": "Fall", "hasExitTime": true, "exitTime": 1},
      {"from": "Fall", "to": "Run", "conditions": [{"parameter": "Grounded", "mode": "If"}]}],
    "anyStateTransitions": [
      {"to": "Jump", "canTransitionToSelf": false, "conditions": [{"parameter": "Jump", "mode": "If"}]}]}]})";

// Base of all tests here. It holds a model with one child and a content folder that already has
// the clips, the behaviour and the runner's graph; a test may add files of its own before loading
// them.
class AnimatorTest : public testing_support::EngineTest {
protected:
    testing_support::TempFolder content{"animator"};
    engine::SceneObject& model = Create("Model");
    // The name matters: the clips' curves find this object by the path "Body" below the object
    // that carries the animator.
    engine::SceneObject& body = scene.CreateObject("Body", &model.GetTransform());

    AnimatorTest() {
        Journal().clear();
        content.Write("assets/anim/Bob.json", kBob);
        content.Write("assets/anim/Hop.json", kHop);
        content.Write("assets/anim/Low.json", kLow);
        content.Write("assets/anim/High.json", kHigh);
        content.Write("assets/anim/Glow.json", kGlow);
        content.Write("assets/anim/Journal.json", R"({"type": "StateJournal"})");
        content.Write("assets/anim/Runner.json", kRunnerGraph);
        engine.Assets().SetContentRoot(content.Path());
        // A resting height that neither Low nor High holds, so a body that has been let go of can
        // be told from one held at 0 or 1.
        body.GetTransform().SetLocalPosition({0, 0.25f, 0});
    }

    // Adds an animator to the model and gives it the graph before any tick has run. Every call
    // adds another component, so a test calls it once and puts further animators on other objects.
    // The reference cast throws std::bad_cast if the asset is not a controller.
    Animator& AnimatorOf(const char* graph) {
        auto& animator = model.AddComponent<Animator>();
        animator.controller =
            &dynamic_cast<engine::AnimatorController&>(engine.Assets().Load(graph));
        return animator;
    }

    std::string State(Animator& animator) {
        return std::string(animator.GetCurrentAnimatorStateInfo(0).name);
    }
    float BodyHeight() { return body.GetTransform().LocalPosition().y; }
};

TEST_F(AnimatorTest, ARunnerRunsJumpsFallsAndLandsWithEveryStateEnteredAndLeftInOrder) {
    Animator& animator = AnimatorOf("anim/Runner");
    // The first tick enters the layer's default state, Idle, although Run stands first in the
    // list.
    Tick();
    EXPECT_EQ(State(animator), "Idle");
    animator.SetFloat("Speed", 1);
    Tick();
    EXPECT_EQ(State(animator), "Run");
    // Lowered before the jump, because Fall leads back to Run as soon as Grounded is true and the
    // fall could not be observed.
    animator.SetBool("Grounded", false);
    // The trigger is named by its hash here and by its text in other tests; both forms are
    // accepted.
    animator.SetTrigger(Animator::StringToHash("Jump"));
    Tick();
    EXPECT_EQ(State(animator), "Jump");
    Simulate(0.3f);
    EXPECT_EQ(State(animator), "Jump") << "the trigger was consumed: no jump into itself";
    // 0.6 s in all, past the 0.5 s of Hop. The transition to Fall has exit time 1, which is one
    // full play of the clip.
    Simulate(0.3f);
    EXPECT_EQ(State(animator), "Fall") << "once the jump clip has played";
    Simulate(0.2f);
    EXPECT_EQ(State(animator), "Fall") << "in the air";
    animator.SetBool("Grounded", true);
    Tick();
    EXPECT_EQ(State(animator), "Run");

    std::vector<std::string> states;
    for (const std::string& line : Journal()) {
        if (line.starts_with("enter") || line.starts_with("exit")) states.push_back(line);
    }
    // On a transition the new state is entered before the old one is left, so "enter Run@0"
    // precedes "exit Idle". The default state's entry has no exit before it.
    EXPECT_EQ(states, (std::vector<std::string>{"enter Idle@0", "enter Run@0", "exit Idle",
                                                "enter Jump@0", "exit Run", "enter Fall@0",
                                                "exit Jump", "enter Run@0", "exit Fall"}));
}

TEST_F(AnimatorTest, EachAnimatorPlaysItsOwnCopyOfAStatesBehaviours) {
    Animator& first = AnimatorOf("anim/Runner");
    engine::SceneObject& other = Create("Other");
    auto& second = other.AddComponent<Animator>();
    // Both animators use the very same controller asset, so anything they kept in it would show up
    // in the other.
    second.controller = first.controller;
    Tick();
    first.SetFloat("Speed", 1);
    Tick();
    auto& shared = dynamic_cast<StateJournal&>(engine.Assets().Load("anim/Journal"));
    EXPECT_EQ(shared.entries, 0) << "the shared asset itself hears nothing";
    // Both enter Idle, but only the first enters Run: parameters belong to the animator, not to
    // the controller they share.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "enter Idle@0"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "enter Run@0"), 1);
}

TEST_F(AnimatorTest, AStateTellsItsLengthAndHowFarItHasPlayed) {
    Animator& animator = AnimatorOf("anim/Runner");
    Simulate(0.5f);
    engine::AnimatorStateInfo idle = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(idle.IsName("Idle"));
    EXPECT_EQ(idle.nameHash, Animator::StringToHash("Idle"));
    EXPECT_FLOAT_EQ(idle.length, 1);
    EXPECT_NEAR(idle.normalizedTime, 0.5f, 1e-4f);
    EXPECT_TRUE(idle.loop);
    animator.SetFloat("Speed", 1);
    // This tick only makes the switch. It adds no time to Run, or the 0.5 s that follow would take
    // normalizedTime beyond 1.
    Tick();
    Simulate(0.5f);
    const engine::AnimatorStateInfo run = animator.GetCurrentAnimatorStateInfo(0);
    // Bob lasts 1 s and Run plays it at speed 2, so the state is 0.5 s long and half a second
    // plays it once.
    EXPECT_FLOAT_EQ(run.length, 0.5f) << "twice as fast, half as long";
    EXPECT_NEAR(run.normalizedTime, 1.0f, 1e-4f);
    // Asking for a layer that does not exist gives an empty state info instead of failing.
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(3).name, "") << "no such layer";
}

TEST_F(AnimatorTest, ClipsPoseTheObjectsAndFieldsBelowAndLetGoOfWhatTheyNoLongerDrive) {
    Animator& animator = AnimatorOf("anim/Runner");
    // Bob rises with slope 2 from 0, so 0.24 s put the body at 0.48.
    Simulate(0.24f);
    EXPECT_NEAR(BodyHeight(), 0.48f, 1e-4f) << "a quarter of the way up the triangle";
    animator.SetBool("Grounded", false);
    animator.SetTrigger("Jump");
    // Long enough for Hop to end at 0.5 s and hand over to Fall, which has no clip. Grounded is
    // false, so the animator stays there.
    Simulate(0.6f);
    ASSERT_EQ(State(animator), "Fall");
    EXPECT_FLOAT_EQ(BodyHeight(), 0.25f) << "no clip drives it: back to its own pose";

    // This graph names neither its layer nor a default state, and its only state plays from the
    // start. The file can be added this late because it is read when Load asks for it.
    content.Write("assets/anim/Lamp.json", R"({"type": "AnimatorController",
      "layers": [{"states": [{"name": "On", "clip": "asset:anim/Glow"}]}]})");
    engine::SceneObject& lampObject = Create("Lamp");
    // The curve in Glow names a component but no path, so it is the animator's own object that
    // must carry the Lamp.
    auto& lamp = lampObject.AddComponent<Lamp>();
    lampObject.AddComponent<Animator>().controller =
        &dynamic_cast<engine::AnimatorController&>(engine.Assets().Load("anim/Lamp"));
    Simulate(0.5f);
    EXPECT_NEAR(lamp.brightness, 2, 1e-4f);
    // 1.5 s in all, half a second beyond the end of Glow.
    Simulate(1.0f);
    EXPECT_FLOAT_EQ(lamp.brightness, 4) << "a clip that does not loop holds its end";
}

TEST_F(AnimatorTest, ATransitionBlendsFromOneClipIntoTheNextOverItsDuration) {
    // With "duration" 0.2 the two clips are mixed for that long. Transitions that give no
    // duration, as in the other graphs, switch at once.
    content.Write("assets/anim/Blend.json", R"({"type": "AnimatorController",
      "parameters": [{"name": "Up", "type": "Bool"}],
      "layers": [{"states": [{"name": "Low", "clip": "asset:anim/Low"},
                             {"name": "High", "clip": "asset:anim/High"}],
        "transitions": [{"from": "Low", "to": "High", "duration": 0.2,
                         "conditions": [{"parameter": "Up", "mode": "If"}]}]}]})");
    Animator& animator = AnimatorOf("anim/Blend");
    Tick();
    EXPECT_FLOAT_EQ(BodyHeight(), 0);
    animator.SetBool("Up", true);
    // Starts the transition. Until it is over, High is reported as the next state and not as the
    // current one.
    Tick();
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).name, "High");
    // 0.1 of the 0.2 s gives a weight of 0.5, and between heights 0 and 1 that is a height of 0.5.
    // The tick that started the transition does not count towards it.
    Simulate(0.1f);
    EXPECT_NEAR(BodyHeight(), 0.5f, 1e-4f) << "half way through the blend";
    // 0.22 s in all, just past the duration, so High has taken over completely.
    Simulate(0.12f);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(State(animator), "High");
    EXPECT_FLOAT_EQ(BodyHeight(), 1);
}

TEST_F(AnimatorTest, ClipEventsCallMethodsOfTheAnimatedObjectsComponentsWithTheirParameter) {
    // Events are delivered to the components of the object that carries the animator, so the Lamp
    // goes on the model itself.
    model.AddComponent<Lamp>();
    Animator& animator = AnimatorOf("anim/Runner");
    Tick();
    // Drops the entry into Idle. The entries and exits that the jump causes still come in and are
    // filtered out below.
    Journal().clear();
    animator.SetTrigger("Jump");
    engine::CapturedLog log;
    Simulate(0.6f);
    std::vector<std::string> calls;
    for (const std::string& line : Journal()) {
        if (!line.starts_with("enter") && !line.starts_with("exit")) calls.push_back(line);
    }
    // Blink takes no parameter, Flash the event's float and Say its string. The kind is chosen by
    // the method's signature, since the event only names the method.
    EXPECT_EQ(calls, (std::vector<std::string>{"blink", "flash 2.500000", "say hop"}))
        << "in time order, each with the parameter its method takes";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsAWarning) {
    Animator& animator = AnimatorOf("anim/Runner");
    Tick();
    animator.SetTrigger("Jump");
    engine::CapturedLog log;
    // Passes only the event at 0.1 s, as the next comes at 0.25 s. The model carries no Lamp here,
    // so Blink finds nobody to call.
    Simulate(0.2f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Blink' of clip 'Hop' has no receiver"));
}

TEST_F(AnimatorTest, AParameterTheGraphLacksOrOfAnotherTypeIsAWarningAndChangesNothing) {
    Animator& animator = AnimatorOf("anim/Runner");
    // No tick runs in this test, so it also shows that parameters and their defaults are there
    // before the first one.
    engine::CapturedLog log;
    animator.SetFloat("Sped", 3);
    animator.SetFloat("Grounded", 3);
    animator.SetTrigger("Speed");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "parameter 'Sped' does not exist"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Grounded' is a bool, not a float"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Speed' is a float, not a trigger"));
    // Setting 3 as a float must leave the bool at the graph's default of true, just as the trigger
    // call must leave Speed at 0.
    EXPECT_TRUE(animator.GetBool("Grounded"));
    EXPECT_EQ(animator.GetInteger("Mode"), 2) << "defaults from the graph";
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0);
    std::vector<std::string> names;
    for (const auto& parameter : animator.Parameters()) names.push_back(parameter.name);
    // The parameters are listed in the order in which the graph declares them.
    EXPECT_EQ(names, (std::vector<std::string>{"Speed", "Grounded", "Jump", "Mode"}));
}

// One transition from A to B under one condition, and the value the parameter is given.
struct ConditionCase {
    // Becomes the test's name through NameFromText, so it has to differ from the other cases'
    // names after that conversion.
    const char* name;
    const char* type;
    // A piece of JSON without braces, set into the condition object right after its "parameter"
    // entry.
    const char* condition;  // mode and threshold
    const char* setter;     // "float", "int" or "bool"
    // Held as a float for every type: cast for an int, and compared with 0 for a bool.
    float value;
    bool taken;
};

class AnimatorConditionTest : public AnimatorTest,
                              public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditionTest, ATransitionIsTakenExactlyWhenItsConditionHolds) {
    const ConditionCase& c = GetParam();
    // Puts the case's parameter type and condition into a graph of two states without clips. A
    // "Float" case, for example, declares {"name": "P", "type": "Float"}.
    content.Write(
        "assets/anim/Condition.json",
        std::string(R"({"type": "AnimatorController", "parameters": [{"name": "P", "type": ")") +
            c.type +
            R"("}], "layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [
                      {"from": "A", "to": "B", "conditions": [{"parameter": "P", )" +
            c.condition + "}]}]}]}");
    Animator& animator = AnimatorOf("anim/Condition");
    const std::string setter = c.setter;
    if (setter == "float") animator.SetFloat("P", c.value);
    if (setter == "int") animator.SetInteger("P", static_cast<int>(c.value));
    if (setter == "bool") animator.SetBool("P", c.value != 0);
    // A single tick is enough: the animator enters A and takes the transition in that same tick if
    // the condition holds. The parameter must therefore be set before it.
    Tick();
    EXPECT_EQ(State(animator), c.taken ? "B" : "A");
}

// Greater is strict, which the case at exactly 0.5 shows; 0.5 has an exact binary form, so the
// comparison with the threshold is exact. Equals and NotEqual are tested on ints, If and IfNot on
// bools.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatorConditionTest,
    ::testing::Values(
        ConditionCase{"float greater, above", "Float", R"("mode": "Greater", "threshold": 0.5)",
                      "float", 0.6f, true},
        ConditionCase{"float greater, equal", "Float", R"("mode": "Greater", "threshold": 0.5)",
                      "float", 0.5f, false},
        ConditionCase{"float less, below", "Float", R"("mode": "Less", "threshold": 0.5)", "float",
                      0.4f, true},
        ConditionCase{"int greater", "Int", R"("mode": "Greater", "threshold": 2)", "int", 3, true},
        ConditionCase{"int equals", "Int", R"("mode": "Equals", "threshold": 3)", "int", 3, true},
        ConditionCase{"int equals, other", "Int", R"("mode": "Equals", "threshold": 3)", "int", 4,
                      false},
        ConditionCase{"int not equal", "Int", R"("mode": "NotEqual", "threshold": 3)", "int", 4,
                      true},
        ConditionCase{"bool if", "Bool", R"("mode": "If")", "bool", 1, true},
        ConditionCase{"bool if, false", "Bool", R"("mode": "If")", "bool", 0, false},
        ConditionCase{"bool if not", "Bool", R"("mode": "IfNot")", "bool", 0, true}),
    [](const auto& info) { return testing_support::NameFromText(info.param.name); });

// A graph or clip that cannot play is refused as it loads, at the place it goes wrong.
struct RefusedCase {
    const char* name;
    // The asset's name without folder or extension. It is used to write the file, to load it and
    // to check the path in the error.
    const char* file;
    const char* text;
    // The place of the fault inside the file, with list positions counted from 0, so
    // "/layers/0/states/1/name" is the name of the second state.
    const char* jsonPath;
    // Only a part of the message; the test searches for it in the full reason.
    const char* reason;
};

class RefusedGraphTest : public AnimatorTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedGraphTest, IsRefusedWithItsFileJsonPathAndReason) {
    const RefusedCase& c = GetParam();
    content.Write(std::string("assets/anim/") + c.file + ".json", c.text);
    // Only a ContentError is caught. A load that succeeds reaches FAIL, and an exception of
    // another type escapes and fails the test as well.
    try {
        engine.Assets().Load(std::string("anim/") + c.file);
        FAIL() << "loaded";
    } catch (const engine::ContentError& error) {
        EXPECT_EQ(error.File(), std::string("assets/anim/") + c.file + ".json");
        EXPECT_EQ(error.JsonPath(), c.jsonPath);
        EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.Reason();
    }
    // A refused asset must not stay behind in the database, where a later lookup would find it
    // half loaded.
    EXPECT_EQ(engine.Assets().Find(std::string("anim/") + c.file), nullptr);
}

// Each text has one fault, so the error can only be about that. The graphs with an unknown state
// set "hasExitTime", for instance, as they would otherwise also break the rule that a transition
// needs an exit time or a condition. The clip that is no clip is the fixture's own Journal asset,
// which exists but has another type.
INSTANTIATE_TEST_SUITE_P(
    Graphs, RefusedGraphTest,
    ::testing::Values(
        RefusedCase{
            "unknown parameter", "G1",
            R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A"}, {"name": "B"}],
                      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Speed", "mode": "If"}]}]}]})",
            "/layers/0/transitions/0/conditions/0/parameter", "there is no parameter 'Speed'"},
        RefusedCase{
            "condition of the wrong type", "G2",
            R"({"type": "AnimatorController", "parameters": [{"name": "Grounded", "type": "Bool"}],
                      "layers": [{"states": [{"name": "A"}, {"name": "B"}], "anyStateTransitions": [{"to": "B",
                      "conditions": [{"parameter": "Grounded", "mode": "Greater", "threshold": 1}]}]}]})",
            "/layers/0/anyStateTransitions/0/conditions/0/parameter",
            "'Grounded' is a bool, which a condition cannot test with Greater"},
        RefusedCase{
            "trigger tested with IfNot", "G3",
            R"({"type": "AnimatorController", "parameters": [{"name": "Go", "type": "Trigger"}],
                      "layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B",
                      "conditions": [{"parameter": "Go", "mode": "IfNot"}]}]}]})",
            "/layers/0/transitions/0/conditions/0/parameter", "'Go' is a trigger"},
        RefusedCase{"unknown target state", "G4",
                    R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A"}],
                      "transitions": [{"from": "A", "to": "Run", "hasExitTime": true}]}]})",
                    "/layers/0/transitions/0/to", "there is no state 'Run' in this layer"},
        RefusedCase{"unknown source state", "G5",
                    R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A"}],
                      "transitions": [{"from": "Idle", "to": "A", "hasExitTime": true}]}]})",
                    "/layers/0/transitions/0/from", "there is no state 'Idle'"},
        RefusedCase{
            "unknown default state", "G6",
            R"({"type": "AnimatorController", "layers": [{"defaultState": "Idle", "states": [{"name": "A"}]}]})",
            "/layers/0/defaultState", "there is no state 'Idle'"},
        RefusedCase{
            "missing clip", "G7",
            R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A", "clip": "asset:anim/Nope"}]}]})",
            "/layers/0/states/0/clip", "links to assets/anim/Nope.json"},
        RefusedCase{
            "a clip that is no clip", "G8",
            R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A", "clip": "asset:anim/Journal"}]}]})",
            "/layers/0/states/0/clip", "where type AnimationClip is expected"},
        RefusedCase{
            "state declared twice", "G9",
            R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
            "/layers/0/states/1/name", "the state 'A' is declared twice"},
        RefusedCase{
            "transition taken every frame", "G10",
            R"({"type": "AnimatorController", "layers": [{"states": [{"name": "A"}, {"name": "B"}],
                      "transitions": [{"from": "A", "to": "B"}]}]})",
            "/layers/0/transitions/0", "needs an exit time or a condition"},
        RefusedCase{"no layer", "G11", R"({"type": "AnimatorController"})", "/layers",
                    "needs at least one layer"},
        RefusedCase{
            "unknown transform property", "C1",
            R"({"type": "AnimationClip", "curves": [{"property": "position.y", "curve": {"keys": [[0, 1]]}}]})",
            "/curves/0/property", "'position.y' is no property of a transform"},
        RefusedCase{
            "unknown component", "C2",
            R"({"type": "AnimationClip", "curves": [{"component": "Lantern", "property": "brightness"}]})",
            "/curves/0/component", "unknown component type 'Lantern'"},
        RefusedCase{
            "a field that is no float", "C3",
            R"({"type": "AnimationClip", "curves": [{"component": "Lamp", "property": "unanimated"}]})",
            "/curves/0/property", "Lamp has no float field 'unanimated'"}),
    [](const auto& info) { return testing_support::NameFromText(info.param.name); });

// The component without a graph: it starts its default clip by itself, and others are started by
// name with Play. Clips go by their asset's name, "Glow" for anim/Glow.
TEST_F(AnimatorTest, TheLegacyPlayerPlaysItsDefaultClipAndHoldsTheEndOfOneThatDoesNotLoop) {
    auto& lamp = model.AddComponent<Lamp>();
    auto& player = model.AddComponent<engine::Animation>();
    player.clip = &dynamic_cast<engine::AnimationClip&>(engine.Assets().Load("anim/Glow"));
    // Play finds clips by name in this list, so Bob has to be in it before it can be asked for.
    player.clips.emplace_back(
        &dynamic_cast<engine::AnimationClip&>(engine.Assets().Load("anim/Bob")));
    Simulate(0.5f);
    EXPECT_TRUE(player.IsPlaying("Glow"));
    EXPECT_NEAR(lamp.brightness, 2, 1e-4f);
    // 1.1 s in all, past the 1 s of Glow. The player then reports that nothing is playing, yet the
    // last value stays on the lamp.
    Simulate(0.6f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FLOAT_EQ(lamp.brightness, 4) << "held at the end";
    EXPECT_TRUE(player.Play("Bob"));
    Simulate(0.24f);
    EXPECT_NEAR(BodyHeight(), 0.48f, 1e-4f);
    // 1.24 s into a clip of 1 s, so it is on its second round.
    Simulate(1.0f);
    EXPECT_TRUE(player.IsPlaying("Bob")) << "a looping clip goes on";
    // An unknown name is answered with false and no exception.
    EXPECT_FALSE(player.Play("Nothing"));
}

}  // namespace
