/*
 * Presses keys through a scripted input source and checks the engine's time scale together with
 * the order of the pause and resume events. The fixture installs the input system before it
 * creates the tool, then runs one frame so that the tool is listening when a test begins. Whether
 * a press pauses or resumes depends on the time scale at that moment.
 */
#include "framework/common/pause_tool.h"

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "support/engine_fixture.h"

namespace {

using engine::InputEvent;
using engine::Key;
using Quillfen::CommonTools::Utils::PauseTool;

class PauseToolTest : public testing_support::EngineTest {
protected:
    engine::ScriptedInput& keys =
        engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();
    PauseTool& tool = Create("pause").AddComponent<PauseTool>();
    std::vector<std::string> heard;

    PauseToolTest() {
        tool.OnPause.AddListener([this] { heard.push_back("pause"); });
        tool.OnResume.AddListener([this] { heard.push_back("resume"); });
        Tick();
    }
    // The key goes down and up again in the next frame.
    void Press(Key key) {
        // Down and up get a frame each. Without the release, the next KeyDown for the same key
        // would not be a new press.
        keys.Queue(InputEvent::KeyDown(key));
        Tick();
        keys.Queue(InputEvent::KeyUp(key));
        Tick();
    }
};

TEST_F(PauseToolTest, APressPausesTheNextResumesAtTheScaleItHad) {
    engine::Time::SetTimeScale(0.5f);
    Press(Key::P);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Press(Key::Space);
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "only the pause key";
    Press(Key::P);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(PauseToolTest, AFirstPressWhilePausedResumesAtZero) {
    // Zero is set from outside, so the tool has no earlier scale to go back to and resuming leaves
    // the scale at 0.
    engine::Time::SetTimeScale(0);
    Press(Key::P);
    EXPECT_EQ(heard, (std::vector<std::string>{"resume"}));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
}

TEST_F(PauseToolTest, HoldingTheKeyTogglesOnce) {
    // One KeyDown and no KeyUp: the key stays held through all five frames, and only the first of
    // them toggles.
    keys.Queue(InputEvent::KeyDown(Key::P));
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(heard, (std::vector<std::string>{"pause"}));
}

}  // namespace
