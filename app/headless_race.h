#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/project.h"
#include "engine/input/input_recording.h"

namespace engine {
class Engine;
}

// One race with no window, each in an engine of its own, for the race command, ghosts and the
// balance report.
namespace quillrun {

// Shows a race as it runs (a window): opened on the race's engine once the race is in place, it
// paces the frames and may end the race before its end.
class RaceView {
public:
    virtual ~RaceView() = default;
    // Whether the view's own devices (the mouse) play the player's runner, rather than the
    // headless finger, when the bot does not.
    virtual bool PlayerPlays() const = 0;
    virtual void Open(engine::Engine& race) = 0;
    // Before each frame: how far it advances the race (`fixed`, or the real time since the
    // last); none ends the race.
    virtual std::optional<float> BeginFrame(float fixed) = 0;
    // After each frame: false ends the race.
    virtual bool EndFrame(double raceSeconds) = 0;
    // Once the race is over, before its engine goes.
    virtual void Close() = 0;
};

struct RaceSetup {
    engine::ProjectSettings project;
    std::string scene;  // the level's scene
    int level = -1;     // its number in the level manager's list; -1 when raced by name
    std::uint64_t seed = 0;
    bool bot = false;  // else the headless finger plays the player's runner
    float frameRate = 60;
    float maxSeconds = 120;  // a race whose runners are not all home by then ends there
    const engine::InputRecording* ghost = nullptr;  // a runner that replays this
    engine::InputRecorder* recorder = nullptr;      // keeps the race's input
    // 0: the level's own runners. More: copies of its first computer runner, added in rows
    // past the start line until there are this many, for crowded races in soaks and benchmarks.
    int runners = 0;
    // Called around every frame of the race, when set: to measure it, or to watch it.
    std::function<void()> beforeFrame;
    std::function<void(double raceSeconds)> afterFrame;
    RaceView* view = nullptr;  // none: headless
};

struct RunnerResult {
    std::string name;
    bool player = false;
    int place = 0;               // from 1: finishers by time, then the rest by progression
    std::optional<double> time;  // seconds to the finish line; none when not home
    double progression = 0;      // 0 at the start line, 1 at the finish
    bool killed = false;         // by lava
    bool fell = false;           // off the track, below it
    int boosts = 0, dashes = 0, jumps = 0, stuns = 0;
};

struct ProgressSample {
    double time = 0;
    double progression = 0;
    int rank = 0;
};

struct RaceResult {
    std::string scene;
    int level = -1;
    std::uint64_t seed = 0;
    bool bot = false;
    double seconds = 0;  // game time raced
    int frames = 0;
    std::vector<RunnerResult> runners;  // in finishing order
    int playerPlace = 0;
    std::vector<ProgressSample> progress;  // the player's, each second and at the end
    int boosts = 0, dashes = 0, stuns = 0, kills = 0;
    struct Ghost {
        std::optional<double> time;
        double progression = 0;
    };
    std::optional<Ghost> ghost;

    const RunnerResult& Player() const;
};

// The scene of level `level` (from 0) in the list of the project's level manager; throws
// std::runtime_error saying what is wrong (no level manager, no such level).
std::string LevelScene(const engine::ProjectSettings& project, int level);
// Every level in that list.
std::vector<std::string> LevelScenes(const engine::ProjectSettings& project);

// The worst place that still wins a level, as the game's race outcome has it (1 without one).
int WinningPlace(const engine::ProjectSettings& project);

// Runs the race; content errors throw as the loader throws them.
RaceResult RunRace(const RaceSetup& setup);

// One JSON document (docs/race-json.md) and the text the race command prints.
std::string ToJson(const RaceResult& result);
std::string ToText(const RaceResult& result);

}  // namespace quillrun
