#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/services/analytics_services.h"
#include "engine/services/data_folder.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/haptics.h"
#include "engine/services/player_prefs.h"
#include "engine/services/store_review.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace testing_support {

// An engine on a small flow project (tests/fixtures/flow, or another folder), with its data
// folder in a temporary folder and every service replaced by its double: analytics kept in
// memory and ready at once, store reviews and haptics recorded.
class GameFlowTest : public EngineTest {
protected:
    TempFolder data;
    engine::RecordedStoreReview reviews;
    engine::RecordedHaptics haptics;
    engine::MemorySink& engineCalls = Install<engine::EngineAnalyticsService>();
    engine::MemorySink& sdkCalls = Install<engine::PublisherSdk>();

    explicit GameFlowTest(const std::string& project = QUILLFEN_TEST_FIXTURES "/flow") {
        engine::ApplyProject(engine, engine::LoadProject(project));
        engine::DataFolder::Set(engine, data.Path());
        engine::StoreReview::Install(engine, reviews);
        engine::Haptics::Install(engine, haptics);
    }

    // The preferences reach the data folder before the folder goes.
    ~GameFlowTest() override {
        if (auto* prefs = engine::PlayerPrefs::Find(engine)) prefs->Flush();
        engine.Scenes().UnloadEverything();
        if (auto* prefs = engine::PlayerPrefs::Find(engine)) prefs->Flush();
    }

    // The encrypted store over <data>/prefs.json, opened as the life-cycle manager does.
    engine::EncryptedPlayerPrefs& OpenStore() {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, data / "prefs.json");
        return engine::EncryptedPlayerPrefs::Open(engine, prefs, "fl0wFixture#pwd",
                                                  "Flow Fixture-fl0wFixture#pwd",
                                                  engine::KeyDerivation::Minimum);
    }

    template <class V>
    V& Variable(const char* name, typename V::ValueType value = {}) {
        V& variable = engine.Assets().Create<V>(name);
        variable.value = value;
        return variable;
    }

    // Components added to an inactive object come alive together, as a loaded scene's do.
    template <class C>
    C& Inactive(engine::SceneObject& object) {
        object.SetActive(false);
        return object.AddComponent<C>();
    }

    bool IsOpen(const char* scene) { return engine.Scenes().IsLoaded(scene); }

    static std::vector<std::string> Calls(const engine::MemorySink& sink) {
        std::vector<std::string> calls;
        for (const auto& call : sink.delivered) calls.push_back(call.dump());
        return calls;
    }

private:
    template <class Service>
    engine::MemorySink& Install() {
        auto sink = std::make_unique<engine::MemorySink>();
        engine::MemorySink& memory = *sink;
        Service::Install(engine, std::move(sink)).MakeReady();
        return memory;
    }
};

}  // namespace testing_support
