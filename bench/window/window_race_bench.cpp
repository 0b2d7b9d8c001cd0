// The built-in race's frame with the renderer drawing it and without: the game logic's cost a
// frame (the frame without its render phase) with the null back end (headless) beside its cost
// with the OpenGL one (a hidden window drawn by Mesa's software renderer); apart, the renderer's
// gathering of the frame and the back end's drawing, and the draw calls and state changes a
// frame of the race takes. The only benchmark that links the window.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>

#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/window/window.h"
#include "game/runner/headless_touch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr double kRaceSeconds = 30;  // a race is started again after this long

// A back end that times the one it stands before.
class TimedBackend : public engine::RenderBackend {
public:
    explicit TimedBackend(engine::RenderBackend& inner) : inner_(inner) {}
    void Draw(const engine::RenderFrame& frame, engine::RenderStats& stats) override {
        const auto start = Clock::now();
        inner_.Draw(frame, stats);
        // The software renderer draws on threads of its own: done here, so that it does not
        // run on into the next frame's game logic.
        glFinish();
        drawn += Clock::now() - start;
    }
    Clock::duration drawn{};

private:
    engine::RenderBackend& inner_;
};

// The built-in race as quillrun plays it headless: the player's scripted finger, the computer
// runners' AI.
std::unique_ptr<engine::Engine> Race() {
    auto engine = std::make_unique<engine::Engine>();
    engine::ApplyProject(*engine, engine::LoadProject(QUILLFEN_CONTENT_DIR));
    engine::PhysicsWorld::Install(*engine);
    auto& finger = engine::InputSystem::Install(*engine).AddSource<engine::ScriptedInput>();
    ScriptHeadlessTouch(finger, kRaceSeconds);
    engine->Scenes().LoadScene("race");
    return engine;
}

// Notes the time as the render phase begins (Which 0) or ends (1): the renderer is its only
// module, so what lies between is the renderer's frame, gathering and drawing.
template <int Which>
class RenderPhaseMark : public engine::EngineModule {
public:
    explicit RenderPhaseMark(Clock::time_point& at) : at_(at) {}
    std::vector<engine::PhaseSlot> Phases() const override {
        return {{engine::FramePhase::Render, Which == 0 ? -(1 << 20) : 1 << 20}};
    }
    void Run(engine::FramePhase, engine::EngineCore&) override { at_ = Clock::now(); }

private:
    Clock::time_point& at_;
};

// A back end that draws nothing: the renderer gathers its frames all the same.
class Discarding : public engine::RenderBackend {
public:
    void Draw(const engine::RenderFrame&, engine::RenderStats&) override {}
};

enum class Drawing { None, GatherOnly, Gl };

void RaceFrame(benchmark::State& state, Drawing drawing) {
    const bool drawn = drawing == Drawing::Gl;
    Discarding discarding;
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    std::unique_ptr<engine::Window> window;
    if (drawn) {
        engine::WindowSettings settings;
        settings.hidden = true;
        settings.vsync = false;
        settings.driver = "offscreen";
        settings.height = static_cast<int>(state.range(0));
        settings.width = settings.height * 16 / 9;
        std::string error;
        window = engine::Window::Open(settings, error);
        if (!window) {
            state.SkipWithError(("no OpenGL context: " + error).c_str());
            return;
        }
    }
    Clock::time_point renderBegan, renderEnded;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<TimedBackend> timed;
    const auto start = [&] {
        engine.reset();
        timed.reset();
        engine = Race();
        engine->AddModule<RenderPhaseMark<0>>(renderBegan);
        engine->AddModule<RenderPhaseMark<1>>(renderEnded);
        if (drawing == Drawing::GatherOnly) engine::Renderer::Of(*engine).SetBackend(&discarding);
        if (!window) return;
        window->Attach(*engine);
        timed = std::make_unique<TimedBackend>(window->Backend());
        engine::Renderer::Of(*engine).SetBackend(timed.get());
    };
    start();
    double gatherSeconds = 0, drawSeconds = 0, drawCalls = 0, stateChanges = 0, frames = 0;
    for (auto _ : state) {
        if (engine->GetClock().time > kRaceSeconds) {
            if (window) window->Detach(*engine);
            start();
        }
        const Clock::duration drawnBefore = timed ? timed->drawn : Clock::duration{};
        const auto begin = Clock::now();
        engine->Tick(kFrame);
        const auto took = Clock::now() - begin;
        const Clock::duration draw = timed ? timed->drawn - drawnBefore : Clock::duration{};
        const Clock::duration rendering = renderEnded - renderBegan;
        // The game logic's time: the frame without the renderer's.
        state.SetIterationTime(std::chrono::duration<double>(took - rendering).count());
        gatherSeconds += std::chrono::duration<double>(rendering - draw).count();
        drawSeconds += std::chrono::duration<double>(draw).count();
        if (window) {
            const engine::RenderStats& stats = engine::Renderer::Of(*engine).Stats();
            drawCalls += stats.drawCalls;
            stateChanges += stats.stateChanges;
        }
        ++frames;
    }
    if (window) window->Detach(*engine);
    state.counters["gather_us"] = 1e6 * gatherSeconds / frames;
    state.counters["draw_ms"] = 1000 * drawSeconds / frames;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["state_changes"] = stateChanges / frames;
}

void BM_RaceFrameNullBackend(benchmark::State& state) {
    RaceFrame(state, Drawing::None);
}
// The renderer's own work in the frame (poses kept, frames gathered) without any drawing.
void BM_RaceFrameGatheredNotDrawn(benchmark::State& state) {
    RaceFrame(state, Drawing::GatherOnly);
}
void BM_RaceFrameGlBackend(benchmark::State& state) {
    RaceFrame(state, Drawing::Gl);
}

}  // namespace

// Two races of 30 s at 60 frames a second each: drawing by software takes far longer than the
// logic, so a count of frames rather than a minimum time.
BENCHMARK(BM_RaceFrameNullBackend)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
BENCHMARK(BM_RaceFrameGatheredNotDrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
// At the window's default size and at a quarter of it a side: drawing on the CPU takes the
// caches from the game logic that follows, the more the larger the picture.
BENCHMARK(BM_RaceFrameGlBackend)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600)
    ->Arg(720)
    ->Arg(180);

BENCHMARK_MAIN();
