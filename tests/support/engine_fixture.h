#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace testing_support {

// An engine with one open scene, ticked with chosen frame times.
class EngineTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Test");

    void Tick(float seconds = 0.02f) { engine.Tick(seconds); }
    // Whole frames of `frame` seconds until `seconds` have passed.
    void Simulate(float seconds, float frame = 0.02f) {
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(frame);
    }
    engine::SceneObject& Create(const char* name = "Object") { return scene.CreateObject(name); }
    // Frames of no time at all until `done` holds, for work that finishes in real time (a web
    // request, a program started): the engine's clocks stand still meanwhile. False when it
    // took longer than `limit`.
    bool TickUntil(const std::function<bool()>& done,
                   std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Tick(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

}  // namespace testing_support
