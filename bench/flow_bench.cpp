// The game flow's costs: deriving the preferences' key (once a launch, with the game's
// interactive limits), one preference write on its own (sealing the value and handing the file's
// text over, which the frame pays, then the atomic write flushed to disk, which the store's
// writer pays off the frame), a frame in which nothing changed (which writes nothing), and
// the start of the game headless, without the logo, up to the first frame of the race.
// Each reports its time as a share of a 60 Hz frame.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "alloc_counter.h"
#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/player_prefs.h"
#include "framework/scene/life_cycle_manager.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_KeyDerivation(benchmark::State& state) {
    const auto limits = static_cast<engine::KeyDerivation>(state.range(0));
    engine::PlayerPrefs prefs{fs::path()};
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::EncryptedPlayerPrefs store(prefs, "Qf7rK2mW9xLp4#z", "Bench-Qf7rK2mW9xLp4#z",
                                           limits);
        total += Seconds(start);
        benchmark::DoNotOptimize(store.HashOf("current_level"));
    }
    state.counters["frames_at_60Hz"] = total / static_cast<double>(state.iterations()) / kFrame;
}
BENCHMARK(BM_KeyDerivation)
    ->Arg(static_cast<int>(engine::KeyDerivation::Interactive))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_PreferenceWrite(benchmark::State& state) {
    const testing_support::TempFolder folder("quillfen-bench");
    engine::PlayerPrefs prefs(folder.Path() / "prefs.json");
    engine::EncryptedPlayerPrefs store(prefs, "Qf7rK2mW9xLp4#z", "Bench-Qf7rK2mW9xLp4#z",
                                       engine::KeyDerivation::Minimum);
    // A store as the game fills it: the level, the review date, a setting and the reset version.
    store.SetString("last_review_request_date", "03/07/2024 14:05:09");
    store.SetInt("vibrations", 1);
    store.SetInt("reset_version", 0);
    int level = 0;
    double frame = 0;
    double disk = 0;
    for (auto _ : state) {
        // What the frame pays: the seal and the file's text, handed to the writer.
        auto start = std::chrono::steady_clock::now();
        store.SetInt("current_level", ++level);
        prefs.Save();
        frame += Seconds(start);
        // What the writer pays, off the frame: the atomic, flushed write.
        start = std::chrono::steady_clock::now();
        if (!prefs.Flush()) state.SkipWithError("the preferences could not be written");
        disk += Seconds(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frame / n * 1e6;
    state.counters["of_60Hz_frame"] = frame / n / kFrame;
    state.counters["write_to_disk_us"] = disk / n * 1e6;
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

// A frame of an engine whose preferences are open and unchanged: no file is written.
void BM_FrameWithUnchangedPreferences(benchmark::State& state) {
    const testing_support::TempFolder folder("quillfen-bench");
    engine::Engine engine;
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, folder.Path() / "prefs.json");
    prefs.Set("current_level", "1");
    engine.Tick(1.0f / 60.0f);
    prefs.Flush();
    struct stat before {};
    ::stat((folder.Path() / "prefs.json").c_str(), &before);
    const long long allocations = AllocationCount();
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    prefs.Flush();
    struct stat after {};
    ::stat((folder.Path() / "prefs.json").c_str(), &after);
    state.counters["files_written"] = before.st_ino == after.st_ino ? 0 : 1;
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - allocations) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithUnchangedPreferences);

// From nothing to the first frame in which the race runs, as `quillrun play --no-logo` starts:
// the project, the start-up scene (the store opens, its key derived with the interactive
// limits), the scene transition into the game and the level loading beside it.
void BM_StartupToFirstRaceFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const engine::ProjectSettings project = engine::LoadProject(QUILLFEN_CONTENT_DIR);
    double gameSeconds = 0;
    double frames = 0;
    for (auto _ : state) {
        const testing_support::TempFolder folder("quillfen-bench");
        engine::Engine engine;
        engine::DataFolder::Set(engine, folder.Path());
        engine::ApplyProject(engine, project);
        engine::PhysicsWorld::Install(engine);
        engine.Scenes().LoadScene(project.scenes.front().name);
        auto* lifeCycle = engine.Services().Get<Quillfen::SceneManager::LifeCycleManager>();
        if (!lifeCycle) {
            state.SkipWithError("the start-up scene has no life-cycle manager");
            break;
        }
        lifeCycle->launchLogo = false;
        bool racing = false;
        engine.Scenes().sceneLoaded.AddListener([&](engine::Scene* scene, engine::LoadSceneMode) {
            racing |= scene->Name() == "race";
        });
        int ticks = 0;
        while (!racing && ticks < 6000) {
            engine.Tick(1.0f / 60.0f);
            ++ticks;
        }
        engine.Tick(1.0f / 60.0f);  // the race's first frame
        gameSeconds = engine.GetClock().time;
        frames = ticks + 1;
    }
    state.counters["game_seconds"] = gameSeconds;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupToFirstRaceFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
