/*
 * Loads the content project into a real engine, opens the scene named "yard" and ticks it through
 * 3600 frames of 1/60 s, one minute of game time. In each frame the test reads the current state
 * of three guards and gathers the names in one set per guard. At the end each set must equal the
 * four states of that guard's round, with nothing logged as an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "framework/ai/agent_ai_controller.h"

namespace {

std::filesystem::path ContentDir() {
    // A variable that is set but empty counts as unset. The fallback climbs four levels from this
    // source file, to ai, framework, tests and then the root that holds both tests and content.
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "content";
}

// The demo yard as it ships: its baked mesh is its own, and every guard patrols, resting at each
// end of its round.
TEST(YardDemoTest, GuardsPatrolTheYardOnItsBakedMesh) {
    engine::CapturedLog log;
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::Scene& scene = *engine.Scenes().LoadScene("yard");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "the baked mesh is not stale";
    EXPECT_TRUE(
        scene.FindObject("Navigation")->GetComponent<engine::NavMeshSurface>()->UsesBakedMesh());

    // Sets drop repeats, so a state held for many frames counts once, and a state outside the
    // round fails the comparison just as a missing one does.
    std::map<std::string, std::set<std::string>> statesOf;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        engine.Tick(1.0f / 60);
        for (const char* guard : {"Guard 1", "Guard 2", "Guard 3"}) {
            const auto* controller =
                scene.FindObject(guard)->GetComponent<Quillfen::PluggableAI::AgentAIController>();
            statesOf[guard].insert(controller->currentState->Name());
        }
    }
    EXPECT_EQ(statesOf["Guard 1"], (std::set<std::string>{"ToA", "ToB", "RestAtA", "RestAtB"}));
    EXPECT_EQ(statesOf["Guard 2"], (std::set<std::string>{"ToA", "ToB", "RestAtA", "RestAtB"}));
    EXPECT_EQ(statesOf["Guard 3"], (std::set<std::string>{"ToC", "ToD", "RestAtC", "RestAtD"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
