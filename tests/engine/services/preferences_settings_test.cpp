/*
 * Checks how preference settings are put together from defaults, a project's JSON section and an
 * environment variable that outranks the section's password. Each test builds a small project
 * document in memory, parses it and asks for its settings. Sections that cannot be taken must
 * raise an error that begins with the JSON path of the offending member.
 */
#include "engine/services/preferences_settings.h"

#include <gtest/gtest.h>

#include "engine/content/content_error.h"
#include "engine/content/project.h"
#include "support/temp_folder.h"

namespace {

using testing_support::ScopedEnvironment;

// A null section leaves the member out altogether, which is how the defaults are reached.
engine::ProjectSettings ProjectWith(const char* section) {
    engine::Json document = engine::Json::parse(R"({"productName": "Game"})");
    if (section) document["preferences"] = engine::Json::parse(section);
    return engine::ParseProject(document, "content");
}

TEST(PreferencesSettingsTest, TakesTheSectionAndTheEnvironmentsPasswordOverIt) {
    // Keeps a password set on the machine running the tests out of the checks that expect the
    // default and the project's own.
    ScopedEnvironment none(engine::PreferencesSettings::kPasswordVariable.data(), nullptr);
    const auto defaults = engine::PreferencesSettings::Of(ProjectWith(nullptr));
    EXPECT_EQ(defaults.password, "");
    EXPECT_EQ(defaults.store, "preferences");
    EXPECT_EQ(defaults.keyDerivation, engine::KeyDerivation::Interactive);

    const auto project = ProjectWith(
        R"({"password": "fromProject1#ab", "store": "saves", "keyDerivation": "minimum"})");
    const auto authored = engine::PreferencesSettings::Of(project);
    EXPECT_EQ(authored.password, "fromProject1#ab");
    EXPECT_EQ(authored.store, "saves");
    EXPECT_EQ(authored.keyDerivation, engine::KeyDerivation::Minimum);

    // The project is the same as before, so only the variable can explain the new password.
    // Declared later, this is undone before the outer one.
    ScopedEnvironment chosen(engine::PreferencesSettings::kPasswordVariable.data(),
                             "fromEnvironment");
    EXPECT_EQ(engine::PreferencesSettings::Of(project).password, "fromEnvironment");
}

TEST(PreferencesSettingsTest, RefusesASectionItCannotTakeWithItsJsonPath) {
    // Each message is only the beginning of the expected text, so the wording after it may vary.
    const std::pair<const char*, const char*> cases[] = {
        {R"("password")", "project.json: /preferences: expected an object"},
        {R"({"password": 7})", "project.json: /preferences/password: expected a text"},
        {R"({"store": "../elsewhere"})", "project.json: /preferences/store: expected a file name"},
        {R"({"store": "a/b"})", "project.json: /preferences/store: expected a file name"},
        {R"({"keyDerivation": "fast"})",
         "project.json: /preferences/keyDerivation: 'fast' is neither"},
        {R"({"salt": "x"})", "project.json: /preferences/salt: unknown setting 'salt'"},
    };
    for (const auto& [section, message] : cases) {
        SCOPED_TRACE(section);
        try {
            engine::PreferencesSettings::Of(ProjectWith(section));
            // Reached only if the section was accepted. It records a failure without throwing, so
            // the handler below does not swallow it.
            ADD_FAILURE() << "taken";
        } catch (const engine::ContentError& error) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
}

}  // namespace
