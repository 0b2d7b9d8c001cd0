/*
 * Feeds small project documents, held here as JSON text, through ParseJson and ParseProject and
 * checks that each is refused with one exact message.
 */
#include "engine/content/project.h"

#include <gtest/gtest.h>

#include "engine/content/json_file.h"
#include "engine/runtime/engine.h"

namespace {

TEST(ProjectSettings, TimeStepsOutOfRangeAndUndeclaredSectionsAreRefused) {
    engine::Engine engine;
    struct Case {
        const char* json;
        const char* message;
    };
    // Zero is the lower bound for the first message, 0.001 for the second: -0.02 is told to be
    // positive, while 0.0001 is positive already and gets the range.
    const Case cases[] = {
        {R"({"fixedTimeStep": -0.02})",
         "project.json: /fixedTimeStep: the fixed time step must be greater than zero"},
        {R"({"fixedTimeStep": 0.0001})",
         "project.json: /fixedTimeStep: the fixed time step must be from 0.001 to 0.1 seconds, "
         "not 0.0001"},
        {R"({"fixedTimeStep": 5})",
         "project.json: /fixedTimeStep: the fixed time step must be from 0.001 to 0.1 seconds, "
         "not 5"},
        {R"({"productName": "x", "prefs": {}})",
         "project.json: /prefs: unknown section 'prefs' of the project; it may have "
         "collisionMatrix, fixedTimeStep, layers, preferences, productName, scenes"},
    };
    for (const Case& c : cases) {
        try {
            engine::ParseProject(engine::ParseJson(c.json, "project.json"), "/content");
            // Records the failure and carries on, so one accepted document does not hide the cases
            // after it.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const engine::ContentError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
