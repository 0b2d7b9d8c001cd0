#pragma once

#include <gtest/gtest.h>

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
};

}  // namespace testing_support
