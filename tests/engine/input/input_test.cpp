/*
 * Drives the input system with timed, scripted device events and checks what reaches the game. The
 * fixture loads an action map from a temporary content folder, gives it to a player and notes each
 * callback of two actions with its value and frame number; most tests compare those notes. Other
 * tests load broken maps and recordings and check where the error is reported. Recordings are also
 * saved, loaded and replayed in a second engine, which must produce the same callbacks in the same
 * frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/core/log.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/input/scripted_input.h"
#include "support/engine_fixture.h"
#include "support/param_names.h"
#include "support/temp_folder.h"

namespace {

using engine::InputAction;
using engine::InputEvent;
using engine::Key;
using engine::Vector2;

// Run and Turn have bindings to both pointer and keys, so the tests can let two controls compete
// for one action. Run shares the pointer with Turn, so a drag also presses the button.
constexpr const char* kMap = R"({"type": "InputActionMap", "actions": [
  {"name": "Run", "type": "Button", "bindings": [{"control": "PointerPress"}, {"control": "Key", "key": "Space"}]},
  {"name": "Turn", "type": "Axis", "bindings": [
    {"control": "HorizontalDrag", "dragLength": 100},
    {"control": "Key", "key": "LeftArrow", "value": -1},
    {"control": "Key", "key": "RightArrow", "value": 1}]},
  {"name": "Point", "type": "Vector", "bindings": [{"control": "PointerPosition"}]}]})";

// The map must be written and the content root set before it is loaded, and the player needs its
// map before FindAction can give actions to listen to. Point gets no listener, so pointer movement
// by itself leaves no notes.
class InputTest : public testing_support::EngineTest {
protected:
    testing_support::TempFolder content{"input"};
    engine::InputSystem& input = engine::InputSystem::Install(engine);
    engine::ScriptedInput& script = input.AddSource<engine::ScriptedInput>();
    engine::PlayerInput* player = nullptr;
    std::vector<std::string> heard;

    InputTest() {
        content.Write("assets/input/Map.json", kMap);
        engine.Assets().SetContentRoot(content.Path());
        engine::SceneObject& object = Create("Player");
        player = &object.AddComponent<engine::PlayerInput>();
        player->actions = &dynamic_cast<engine::InputActionMap&>(engine.Assets().Load("input/Map"));
        for (const char* name : {"Run", "Turn"}) Listen(*player->FindAction(name));
    }
    // The player goes while what its listeners write to is still here: disabling it cancels
    // what is held.
    ~InputTest() override { engine::DestroyImmediate(player->Owner()); }

    // Notes each callback with the frame of `clock`'s engine (this test's own by default).
    void Listen(InputAction& action, engine::Engine* clock = nullptr) {
        // The notes must carry the frame number of the engine that runs the action, which in the
        // replay test is not the fixture's own.
        engine::Engine* frames = clock ? clock : &engine;
        // Makes one listener per phase. The phase is kept as a pointer, which is enough because
        // string literals live for the whole program.
        const auto note = [this, frames](const char* phase) {
            return [this, frames, phase](const InputAction& a) {
                heard.push_back(a.Name() + " " + phase + " " + Number(a.ReadFloat()) + " @" +
                                std::to_string(frames->GetClock().frameCount));
            };
        };
        action.Started.AddListener(note("started"));
        action.Performed.AddListener(note("performed"));
        action.Canceled.AddListener(note("canceled"));
    }

    // std::to_string writes six decimals, so the zeros at the end are cut and then a point left
    // bare: 0.500000 becomes 0.5 and 1.000000 becomes 1. The point stops the search, so the zero
    // in front of it is kept.
    static std::string Number(float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }

    // Frames of 0.1 s, so a cue at 0.1·n arrives in frame n.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Tick(0.1f);
    }
};

TEST_F(InputTest, APressStartsAndPerformsAButtonAndTheReleaseCancelsIt) {
    // The cues fall into frames 2, 4 and 5. The space key is still down at the end, which is why
    // the action remains performed.
    script.PressAt(0.2, {10, 10}).ReleaseAt(0.4, {10, 10}).KeyDownAt(0.5, Key::Space);
    Frames(6);
    EXPECT_EQ(heard, (std::vector<std::string>{"Run started 1 @2", "Run performed 1 @2",
                                               "Run canceled 0 @4", "Run started 1 @5",
                                               "Run performed 1 @5"}));
    EXPECT_TRUE(player->FindAction("Run")->IsPressed());
    EXPECT_EQ(player->FindAction("Run")->Phase(), engine::InputActionPhase::Performed);
}

TEST_F(InputTest, APressAndAReleaseInOneFrameStillStartAndCancelTheAction) {
    // Both events arrive in one frame. Looking just at the state at the end of the frame would
    // miss the press entirely.
    script.PressAt(0.1, {0, 0}).ReleaseAt(0.1, {0, 0});
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Run started 1 @1", "Run performed 1 @1",
                                               "Run canceled 0 @1"}));
    EXPECT_TRUE(player->FindAction("Run")->WasPressedInFrame(1));
    EXPECT_TRUE(player->FindAction("Run")->WasReleasedInFrame(1));
}

TEST_F(InputTest, AHorizontalDragFromThePressPointDrivesAnAxisScaledByItsDragLength) {
    // The turn is the sideways distance from the press point divided by the drag length of 100:
    // moving from 300 to 350 gives 0.5.
    script.PressAt(0.1, {300, 200})
        .MoveAt(0.2, {300, 260})          // vertical only: no turn
        .MoveAt(0.3, {350, 260})          // half the drag length to the right
        .MoveAt(0.4, {200, 200})          // past a full drag to the left: held at -1
        .KeyDownAt(0.4, Key::RightArrow)  // equal strength: the drag came first and stays
        .ReleaseAt(0.5, {200, 200})
        .KeyUpAt(0.6, Key::RightArrow);
    Frames(6);
    // The pointer also drives Run, whose notes would get in between, so the comparison keeps the
    // lines of Turn alone.
    std::vector<std::string> turns;
    for (const std::string& line : heard)
        if (line.starts_with("Turn")) turns.push_back(line);
    // Frame 2 leaves no line because the finger moved only vertically. In frame 5 the drag ends
    // and the held key takes over, so the value jumps from -1 to 1 without a cancel; that comes
    // with the key's release in frame 6.
    EXPECT_EQ(turns, (std::vector<std::string>{"Turn started 0.5 @3", "Turn performed 0.5 @3",
                                               "Turn performed -1 @4", "Turn performed 1 @5",
                                               "Turn canceled 0 @6"}))
        << "the key goes on turning once the finger lifts";
}

TEST_F(InputTest, AVectorActionFollowsThePointer) {
    InputAction& point = *player->FindAction("Point");
    script.MoveAt(0.1, {5, 7}).MoveAt(0.2, {6, 9});
    Frames(2);
    EXPECT_EQ(point.ReadVector2(), (Vector2{6, 9}));
    // The delta covers the last frame alone: (6, 9) less (5, 7).
    EXPECT_EQ(engine::Input::PointerDelta(), (Vector2{1, 2}));
    EXPECT_EQ(engine::Input::PointerPosition(), (Vector2{6, 9}));
}

TEST_F(InputTest, AKeyWentDownOnlyInTheFrameItWasPressed) {
    // The second key-down arrives while the key is held, like the repeats a keyboard sends, and
    // must not count as a new press.
    script.KeyDownAt(0.1, Key::P).KeyDownAt(0.2, Key::P).KeyUpAt(0.3, Key::P);
    Frames(1);
    EXPECT_TRUE(engine::Input::GetKeyDown(Key::P));
    EXPECT_TRUE(engine::Input::GetKey(Key::P));
    Frames(1);
    EXPECT_FALSE(engine::Input::GetKeyDown(Key::P)) << "a held key does not go down again";
    EXPECT_TRUE(engine::Input::GetKey(Key::P));
    Frames(1);
    EXPECT_TRUE(engine::Input::GetKeyUp(Key::P));
    EXPECT_FALSE(engine::Input::GetKey(Key::P));
}

TEST_F(InputTest, DisablingThePlayerInputCancelsWhatIsHeldAndItHearsNothingUntilEnabled) {
    // The release at 0.3 falls into the time when the player is disabled. The press at 0.5 comes
    // after it is enabled again and must start the action afresh.
    script.PressAt(0.1, {0, 0}).ReleaseAt(0.3, {0, 0}).PressAt(0.5, {0, 0});
    Frames(1);
    player->SetEnabled(false);
    Frames(3);
    player->SetEnabled(true);
    Frames(2);
    // The cancel is noted in frame 1 because disabling happens between ticks, while the frame
    // count still stands at 1. The release in frame 3 adds nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"Run started 1 @1", "Run performed 1 @1",
                                               "Run canceled 0 @1", "Run started 1 @5",
                                               "Run performed 1 @5"}));
}

TEST_F(InputTest, AThrowingCallbackIsLoggedAndTheOthersStillHear) {
    // This listener joins the one from the fixture. Its exception must neither stop the performed
    // phase nor leave the tick.
    player->FindAction("Run")->Started.AddListener(
        [](const InputAction&) { throw std::runtime_error("boom"); });
    engine::CapturedLog log;
    script.PressAt(0.1, {0, 0});
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
    EXPECT_EQ(heard.back(), "Run performed 1 @1");
}

// One broken map: the JSON of its action list, the path at which the error must point, and a piece
// of the expected reason. Matching a piece leaves the rest of the wording free.
struct RefusedMap {
    const char* name;
    const char* actions;
    const char* jsonPath;
    const char* reason;
};

class RefusedMapTest : public InputTest, public ::testing::WithParamInterface<RefusedMap> {};

// The case supplies just the action list, which is wrapped in an otherwise valid map so that
// nothing else can be refused. If loading succeeds, FAIL ends the test, since no exception leads
// to the checks below.
TEST_P(RefusedMapTest, IsRefusedWhereItGoesWrong) {
    content.Write(
        "assets/input/Bad.json",
        std::string(R"({"type": "InputActionMap", "actions": )") + GetParam().actions + "}");
    try {
        engine.Assets().Load("input/Bad");
        FAIL() << "loaded";
    } catch (const engine::ContentError& error) {
        EXPECT_EQ(error.File(), "assets/input/Bad.json");
        EXPECT_EQ(error.JsonPath(), GetParam().jsonPath);
        EXPECT_NE(error.Reason().find(GetParam().reason), std::string::npos) << error.Reason();
    }
}

// The paths count from zero, so /actions/1/name is the second action. The function at the end
// turns each description into a name that the test framework accepts.
INSTANTIATE_TEST_SUITE_P(
    Maps, RefusedMapTest,
    ::testing::Values(
        RefusedMap{"two actions of one name",
                   R"([{"name": "Run"}, {"name": "Run", "type": "Axis"}])", "/actions/1/name",
                   "the action 'Run' is declared twice"},
        RefusedMap{"a drag on a button",
                   R"([{"name": "Run", "bindings": [{"control": "HorizontalDrag"}]}])",
                   "/actions/0/bindings/0/control", "a Button action reads the pointer's press"},
        RefusedMap{
            "a press on a vector",
            R"([{"name": "Aim", "type": "Vector", "bindings": [{"control": "PointerPress"}]}])",
            "/actions/0/bindings/0/control", "a Vector action reads"},
        RefusedMap{"a key binding without its key",
                   R"([{"name": "Run", "bindings": [{"control": "Key"}]}])",
                   "/actions/0/bindings/0/key", "names its key"},
        RefusedMap{"an unknown key",
                   R"([{"name": "Run", "bindings": [{"control": "Key", "key": "Hyper"}]}])",
                   "/actions/0/bindings/0/key", "'Hyper' is not a member of Key"},
        RefusedMap{
            "a drag of no length",
            R"([{"name": "Turn", "type": "Axis", "bindings": [{"control": "HorizontalDrag", "dragLength": 0}]}])",
            "/actions/0/bindings/0/dragLength", "greater than 0"}),
    [](const auto& info) { return testing_support::NameFromText(info.param.name); });

// Recording and replaying at the level of the devices; the race's replay is a game test.
TEST_F(InputTest, ARecordingKeepsEveryFramesTimeStepAndEventsExactly) {
    engine::InputRecorder recorder({1, "race", 42});
    input.SetRecorder(&recorder);
    // The steps below add up to about 0.017, 0.05 and 0.063 s after three frames, so the press,
    // the move and the key arrive in frames 1, 2 and 3.
    script.PressAt(0.0, {640.25f, 360.125f})
        .MoveAt(0.03, {641.1f, 359.9f})
        .KeyDownAt(0.06, Key::Space);
    // Thirds and sixtieths have no exact decimal form, which makes them a hard test for the saved
    // text; the zero step checks that a frame without time is recorded too.
    const float steps[] = {1.0f / 60, 1.0f / 30, 0.013f, 0.0f, 1.0f / 3};
    for (float step : steps) Tick(step);
    // The input system was given a pointer to a local recorder, so it is detached before the
    // recorder goes out of scope.
    input.SetRecorder(nullptr);
    const engine::InputRecording& recorded = recorder.Recording();
    ASSERT_EQ(recorded.FrameCount(), 5u);

    const std::filesystem::path file = content.Path() / "race.inputs";
    recorded.Save(file);
    const engine::InputRecording loaded = engine::InputRecording::Load(file);
    EXPECT_EQ(loaded.header.level, "race");
    EXPECT_EQ(loaded.header.seed, 42u);
    ASSERT_EQ(loaded.FrameCount(), recorded.FrameCount());
    for (std::size_t i = 0; i < loaded.FrameCount(); ++i) {
        // The bits are compared rather than the rounded values, as a tiny difference in a time
        // step could shift events or physics in a replay.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.DeltaTime(i)),
                  std::bit_cast<std::uint32_t>(steps[i]))
            << "frame " << i + 1;
        const auto a = recorded.EventsOf(i), b = loaded.EventsOf(i);
        // With both ends given for both lists, a different number of events also counts as
        // unequal.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "frame " << i + 1;
    }
    EXPECT_EQ(recorded.EventsOf(0).size(), 1u);
    EXPECT_EQ(recorded.EventsOf(1).size(), 1u) << "the move came in the second frame";
}

TEST_F(InputTest, AReplayedRecordingDrivesTheActionsAsTheyWereDriven) {
    engine::InputRecorder recorder({1, "race", 0});
    input.SetRecorder(&recorder);
    // The drag of 20 units turns by 0.2, so the recording holds callbacks of Turn as well as of
    // Run.
    script.PressAt(0.1, {300, 0}).MoveAt(0.2, {320, 0}).ReleaseAt(0.3, {320, 0});
    Frames(4);
    input.SetRecorder(nullptr);
    const std::vector<std::string> live = heard;

    // A second engine starts its frame count afresh, so the replayed notes can match the live ones
    // down to the frame number.
    engine::Engine again;
    engine::Scene& scene = again.Scenes().CreateScene("Again");
    auto& replayed = scene.CreateObject("Player").AddComponent<engine::PlayerInput>();
    replayed.actions = player->actions;
    // Both runs write to the same list, so it is emptied once the live notes have been copied.
    heard.clear();
    for (const char* name : {"Run", "Turn"}) Listen(*replayed.FindAction(name), &again);
    // The recording goes through its text form on the way, so anything lost in writing or parsing
    // would show up as a different callback.
    auto& replay = engine::InputSystem::Install(again).AddSource<engine::InputReplay>(
        engine::InputRecording::Parse(recorder.Recording().ToText(), "memory"));
    // The recorded time steps drive the new engine, one tick for each recorded frame.
    for (std::size_t i = 0; i < recorder.Recording().FrameCount(); ++i)
        again.Tick(recorder.Recording().DeltaTime(i));
    EXPECT_TRUE(replay.Finished());
    EXPECT_EQ(heard, live) << "the same callbacks in the same frames";
    // Destroying the player may cancel held actions, and the listeners then read this engine's
    // clock, so it goes while the engine still exists.
    engine::DestroyImmediate(replayed.Owner());
}

struct BadRecording {
    const char* name;
    const char* text;
    int line;
    const char* reason;
};

class BadRecordingTest : public ::testing::TestWithParam<BadRecording> {};

// Parsing works on text in memory, and the file name passed in serves to label the errors.
TEST_P(BadRecordingTest, IsRefusedWithItsLineNumberBeforeAnythingRuns) {
    try {
        engine::InputRecording::Parse(GetParam().text, "race.inputs");
        FAIL() << "parsed";
    } catch (const engine::InputRecordingError& error) {
        EXPECT_EQ(error.File(), "race.inputs");
        EXPECT_EQ(error.Line(), GetParam().line);
        EXPECT_NE(error.Reason().find(GetParam().reason), std::string::npos) << error.what();
        // Errors tied to a line put the file and line number in front of the message; an empty
        // recording has no such line to name.
        if (error.Line() > 0) {
            EXPECT_TRUE(std::string(error.what())
                            .starts_with("race.inputs:" + std::to_string(GetParam().line) + ": "))
                << error.what();
        }
    }
}

#define HEADER                                                                  \
    R"({"format": "quillfen-input", "version": 1, "level": "race", "seed": 0})" \
    "\n"

INSTANTIATE_TEST_SUITE_P(
    Lines, BadRecordingTest,
    ::testing::Values(
        BadRecording{"empty", "", 0, "it has no header"},
        BadRecording{"not a recording", R"({"format": "png"})", 1, "this is no input recording"},
        BadRecording{"a later format",
                     R"({"format": "quillfen-input", "version": 2, "level": "race", "seed": 0})", 1,
                     "format version 2; this build reads version 1"},
        BadRecording{"a negative seed",
                     R"({"format": "quillfen-input", "version": 1, "level": "race", "seed": -3})",
                     1, "a seed is a whole number"},
        BadRecording{"malformed JSON",
                     HEADER R"({"frame": 1, "dt": 0.02})"
                            "\n"
                            R"({"frame": 2, "dt": )",
                     3, "malformed JSON"},
        BadRecording{"a skipped frame",
                     HEADER R"({"frame": 1, "dt": 0.02})"
                            "\n\n"
                            R"({"frame": 3, "dt": 0.02})",
                     4, "expected frame 2, got frame 3"},
        BadRecording{"a negative time step", HEADER R"({"frame": 1, "dt": -0.02})", 2,
                     "a time step is not negative"},
        BadRecording{"an unknown field", HEADER R"({"frame": 1, "dt": 0.02, "fps": 60})", 2,
                     "unknown field 'fps' of a frame"},
        BadRecording{"an unknown event",
                     HEADER
                     R"({"frame": 1, "dt": 0.02, "events": [{"type": "Tap", "position": [0, 0]}]})",
                     2, "event 0 has an unknown type \"Tap\""},
        BadRecording{"an unknown key",
                     HEADER
                     R"({"frame": 1, "dt": 0.02, "events": [{"type": "KeyDown", "key": "Hyper"}]})",
                     2, "names no key the engine knows"},
        BadRecording{
            "a position of one number",
            HEADER
            R"({"frame": 1, "dt": 0.02, "events": [{"type": "PointerDown", "position": [3]}]})",
            2, "a position is [x, y]"}),
    [](const auto& info) { return testing_support::NameFromText(info.param.name); });

// A file that cannot be opened raises the same error type as a malformed one, so callers can
// handle both in one place. No line was read, so the line is 0 and the message goes from the path
// straight to the reason.
TEST(InputRecordingFile, AMissingFileIsRefusedNamingIt) {
    try {
        engine::InputRecording::Load("/nonexistent/race.inputs");
        FAIL() << "loaded";
    } catch (const engine::InputRecordingError& error) {
        EXPECT_EQ(error.Line(), 0);
        EXPECT_NE(std::string(error.what()).find("/nonexistent/race.inputs: cannot be read"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
