/*
 * Restores saved progress into shared level variables, opens the game scene, and writes progress
 * back after a win. Init fills the variables that LoadLevel and UnlockNextLevel then work on, so
 * it has to run before them. Beside it, a loader registered as an engine service counts readiness
 * reports until its list is covered, and a listener asks for a store review from a given level on.
 */
#include "framework/game_template/game_manager.h"

#include <fmt/core.h>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/services/store_review.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/common/execution_markers.h"
#include "framework/game_template/player_settings.h"
#include "framework/game_template/preferences_store.h"
#include "framework/scene/scene_transition_manager.h"

namespace Quillfen::GameTemplate {

using Analytics::AnalyticsManager;

void GameManager::Init() {
    Variables::IntVariable& unlocked = *maxUnlockedLevel;
    Variables::IntVariable& current = *currentLevel;
    unlocked.value = PreferencesStore::GetInt(GetEngine(), kCurrentLevelKey, 0);
    // A saved level above the maximum is lowered to it, but only in memory: the store keeps its
    // number until the next save. Infinite games and games without levels have no upper bound
    // here.
    if (isLevelBased.Value() && !isInfinite.Value() && unlocked.value > maxLevel.Value())
        unlocked.value = maxLevel.Value();
    current.value = unlocked.value;
    // Converts from counting at 1 to counting at 0, so a forced level of 3 plays level 2. The
    // unlocked level keeps its saved value.
    if (bypassSavedLevel) current.value = forcedLevel - 1;
    AnalyticsManager::RecordEvent(AnalyticsManager::EventType::GameStart);
}

void GameManager::LoadLevel() {
    if (gameSceneName == "None") {
        engine::Log::Error(
            "gameSceneName property has not been properly set. It still has its default value.",
            this);
        return;
    }
    engine::Log::Info("Loading level " + std::to_string(currentLevel->value), this);
    SceneManager::SceneTransitionManager::Required().LaunchTransitionTo(gameSceneName);
}

void GameManager::LoadLevel(int level) {
    currentLevel->value = level;
    LoadLevel();
}

void GameManager::UnlockNextLevel() {
    Variables::IntVariable& unlocked = *maxUnlockedLevel;
    if (isLevelBased.Value()) {
        // With a maximum of 9, an unlocked level of 9 becomes 10 and is put back to 9. The current
        // level then follows the unlocked one, even when the level just won was an earlier one.
        ++unlocked;
        if (!isInfinite.Value() && unlocked.value > maxLevel.Value())
            unlocked.value = maxLevel.Value();
        currentLevel->value = unlocked.value;
    }
    PreferencesStore::SetInt(GetEngine(), kCurrentLevelKey, unlocked.value);
}

MetaLoader* MetaLoader::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<MetaLoader>() : nullptr;
}

void MetaLoader::OnCreate() {
    MetaLoader* registered = GetEngine().Services().Get<MetaLoader>();
    // A second loader destroys its owner and leaves the first one registered, together with the
    // count it has gathered.
    if (registered && registered != this) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<MetaLoader>(*this);
}

void MetaLoader::OnDestroy() {
    GetEngine().Services().Remove<MetaLoader>(*this);
}

void MetaLoader::OnStart() {
    // With an empty list no report is needed, so the start itself has to fire the event.
    if (_metaLoadedCount >= static_cast<int>(metaToWait.size())) AllMetaLoaded.Invoke();
}

void MetaLoader::MetaLoaded() {
    MetaLoader* registered = GetEngine().Services().Get<MetaLoader>();
    // The count lives in the registered loader, so a report cannot be counted without one and
    // fails loudly.
    if (!registered) throw engine::NullReferenceError("no MetaLoader is registered");
    ++registered->_metaLoadedCount;
    if (registered->_metaLoadedCount >= static_cast<int>(registered->metaToWait.size()))
        registered->AllMetaLoaded.Invoke();
}

void StoreReviewListener::CheckStoreReviewRequest() {
    if (currentLevel.Value() >= minLevelToRequestReview.Value())
        engine::StoreReview::Of(GetEngine()).RequestReview();
}

ENGINE_REGISTER_TYPE(GameManager, "GameManager") {
    using CommonTools::ExecuteAfterAttribute;
    using CommonTools::SceneSelectorAttribute;
    // Init reads the saved level, so a preferences reset has to come first; otherwise the old
    // progress would be loaded just before it is wiped. LoadLevel is overloaded, and the cast
    // below picks the form without an argument for bindings.
    type.With(ExecuteAfterAttribute(typeid(Settings::PlayerPrefsReseter)))
        .Field("gameSceneName", &GameManager::gameSceneName)
        .With(SceneSelectorAttribute(""))
        .Field("isLevelBased", &GameManager::isLevelBased)
        .Field("isInfinite", &GameManager::isInfinite)
        .Field("maxLevel", &GameManager::maxLevel)
        .Field("currentLevel", &GameManager::currentLevel)
        .Field("maxUnlockedLevel", &GameManager::maxUnlockedLevel)
        .Field("bypassSavedLevel", &GameManager::bypassSavedLevel)
        .Field("forcedLevel", &GameManager::forcedLevel)
        .Method("LoadLevel", static_cast<void (GameManager::*)()>(&GameManager::LoadLevel))
        .Method("UnlockNextLevel", &GameManager::UnlockNextLevel);
}

ENGINE_REGISTER_TYPE(MetaLoader, "MetaLoader") {
    type.Field("metaToWait", &MetaLoader::metaToWait)
        .Field("AllMetaLoaded", &MetaLoader::AllMetaLoaded)
        .Method("MetaLoaded", &MetaLoader::MetaLoaded);
}

ENGINE_REGISTER_TYPE(StoreReviewListener, "StoreReviewListener") {
    type.Field("currentLevel", &StoreReviewListener::currentLevel)
        .Field("minLevelToRequestReview", &StoreReviewListener::minLevelToRequestReview)
        .Method("CheckStoreReviewRequest", &StoreReviewListener::CheckStoreReviewRequest);
}

}  // namespace Quillfen::GameTemplate
