/*
 * Takes a level from loading to its outcome. LoadLevel picks a scene name and either waits for
 * that scene or goes straight on; both ways meet in PostLevelLoaded, which opens the start menu or
 * calls StartLevel at once. When the menu opens, StartLevel has to be called from outside, through
 * a binding. LevelComplete and GameOver then compete for the outcome, and isOver lets just the
 * first one through. Dates of review requests are kept as text in the preferences store.
 */
#include "framework/game_template/level_manager.h"

#include <fmt/core.h>

#include <cstdio>
#include <ctime>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/store_review.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/common/execution_markers.h"
#include "framework/game_template/preferences_store.h"

namespace Quillfen::GameTemplate {
namespace {

using Analytics::AnalyticsManager;
using Clock = std::chrono::system_clock;

// Stands in for a date that is absent or unreadable. It must stay in a form ParseDate accepts,
// because RequestReview uses the parsed result without a further check.
constexpr const char* kDefaultReviewDate = "01/01/2000";

engine::SceneManager& Scenes(engine::Component& component) {
    return engine::Engine::Of(component.GetEngine()).Scenes();
}

}  // namespace

// The text holds local time, which ParseDate reads back as local time. A four-digit year gives 19
// characters, well within the buffer.
std::string LevelManager::FormatDate(Clock::time_point localTime) {
    const std::time_t seconds = Clock::to_time_t(localTime);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

std::optional<Clock::time_point> LevelManager::ParseDate(const std::string& text) {
    std::tm local{};
    int consumed = 0;
    // %n stores how many characters were read, and comparing that with the length rejects trailing
    // text. For "03/07/2024 14:05:09" this first pattern matches three numbers but stops at 10 of
    // 19 characters, so the longer pattern gets its turn.
    const bool dateOnly = std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &local.tm_mon, &local.tm_mday,
                                      &local.tm_year, &consumed) == 3 &&
                          static_cast<std::size_t>(consumed) == text.size();
    const bool dateAndTime =
        !dateOnly &&
        std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &local.tm_mon, &local.tm_mday,
                    &local.tm_year, &local.tm_hour, &local.tm_min, &local.tm_sec, &consumed) == 6 &&
        static_cast<std::size_t>(consumed) == text.size();
    if (!dateOnly && !dateAndTime) return std::nullopt;
    // The tm structure counts months from 0 and years from 1900, so 03/2024 becomes 2 and 124. A
    // negative tm_isdst leaves it to mktime to work out daylight saving. mktime also carries over
    // days that are out of range: 02/30/2024 is accepted and becomes March 1.
    local.tm_mon -= 1;
    local.tm_year -= 1900;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return Clock::from_time_t(seconds);
}

void LevelManager::OnCreate() {
    // The variable is shared and may still hold true from earlier play, which would suppress a
    // menu meant to appear once per session.
    menuShown.Reference->value = false;
}

void LevelManager::OnDestroy() {
    // A listener is held only while a scene load is pending, so there is often nothing to remove.
    if (_levelLoadedListener) Scenes(*this).sceneLoaded.RemoveListener(*_levelLoadedListener);
}

void LevelManager::LoadLevel() {
    // Clearing levelLoaded makes PostLevelLoaded announce this load; clearing the other two lets
    // the new run have its own outcome.
    isOver = false;
    levelLoaded = false;
    levelCompleted = false;

    int level = currentLevel.Value();
    const int count = static_cast<int>(availableLevels.size());
    // Past the end of the list, every load draws a level afresh.
    if (level >= count) level = GetEngine().GetRandom().Range(0, count);
    std::string name;
    if (debug) {
        name = debugLevel;
    } else if (count > 0) {
        name = availableLevels[static_cast<std::size_t>(level)];
    }
    // Without a level scene to load, the start flow still runs, on whatever scenes are open.
    if (name == "None" || name.empty()) {
        PostLevelLoaded();
        return;
    }
    engine::SceneManager& scenes = Scenes(*this);
    // A level that is open already is not loaded again: the start flow runs on it as it is.
    if (scenes.IsLoaded(name)) {
        PostLevelLoaded();
        return;
    }
    // The subscription comes before the load request so that its completion cannot be missed, and
    // a second request during a pending load reuses it. The listener holds a Ref and tests it, so
    // it does nothing once the manager is gone.
    if (!_levelLoadedListener) {
        _levelLoadedListener = scenes.sceneLoaded.AddListener(
            [self = engine::Ref<LevelManager>(this)](engine::Scene*, engine::LoadSceneMode) {
                if (LevelManager* manager = self.Get()) manager->OnLevelLoaded();
            });
    }
    scenes.LoadSceneAsync(name, engine::LoadSceneMode::Additive);
}

void LevelManager::OnLevelLoaded() {
    // The listener goes first because PostLevelLoaded may load the menu scene, whose own loaded
    // event would otherwise run this flow again.
    Scenes(*this).sceneLoaded.RemoveListener(*_levelLoadedListener);
    _levelLoadedListener.reset();
    PostLevelLoaded();
}

void LevelManager::PostLevelLoaded() {
    if (!levelLoaded) LevelLoaded.Invoke();
    // The decision reads menuShown, so the flag may be set only afterwards.
    if (HasToShowMainMenu()) {
        menuShown.Reference->value = true;
        Scenes(*this).LoadSceneAsync(startSceneName, engine::LoadSceneMode::Additive);
    } else {
        // Level 0 started without a menu counts as a menu already shown. Under the
        // once-per-session rule, later levels then start directly too.
        if (currentLevel.Value() == 0) menuShown.Reference->value = true;
        StartLevel();
    }
    levelLoaded = true;
    isRestarting = false;
}

// The first matching rule decides. A restart skips the menu, and so does an earlier showing under
// the once-per-session rule. Past those, a game without levels shows it, as does a level above 0;
// level 0 follows showMenuOnFirstLaunch.
bool LevelManager::HasToShowMainMenu() const {
    if (isRestarting) return false;
    if (showMenuOncePerSession.Value() && menuShown.Value()) return false;
    if (!isLevelBased.Value()) return true;
    if (currentLevel.Value() != 0) return true;
    return showMenuOnFirstLaunch.Value();
}

void LevelManager::CloseUIScenes() {
    // A menu that is not open has nothing to close; asking would only log an error.
    engine::SceneManager& scenes = Scenes(*this);
    // Unloading is asynchronous, so these scenes may still be open when LevelStarted fires.
    for (const std::string* name : {&startSceneName, &gameOverSceneName}) {
        if (scenes.IsLoaded(*name)) scenes.UnloadSceneAsync(*name);
    }
}

void LevelManager::StartLevel() {
    levelCompleted = false;
    isOver = false;
    CloseUIScenes();
    LevelStarted.Invoke(currentLevel.Value());
    AnalyticsManager::RecordEvent(AnalyticsManager::EventType::LevelStart,
                                  std::to_string(currentLevel.Value()));
}

void LevelManager::LevelComplete() {
    // A repeated win, or a win after a loss, is ignored, so the events, the analytics record and
    // the result screen come once per run. StartLevel and LoadLevel lift this guard.
    if (isOver) return;
    isOver = true;
    levelCompleted = true;
    LevelOver.Invoke();
    LevelCompleted.Invoke();
    AnalyticsManager::RecordEvent(AnalyticsManager::EventType::LevelComplete,
                                  std::to_string(currentLevel.Value()));
    Scenes(*this).LoadSceneAsync(levelCompletedSceneName, engine::LoadSceneMode::Additive);
    RequestReview();
    // Fired last, so that a listener which raises the current level does so after the analytics
    // record and the review check have used the level just won.
    NewLevelUnlocked.Invoke();
}

void LevelManager::GameOver() {
    if (isOver || levelCompleted) return;
    isOver = true;
    // LevelOver precedes the specific outcome here as it does on a win, so shared cleanup can rely
    // on running before LevelFailed listeners.
    LevelOver.Invoke();
    LevelFailed.Invoke();
    AnalyticsManager::RecordEvent(AnalyticsManager::EventType::GameOver,
                                  std::to_string(currentLevel.Value()));
    Scenes(*this).LoadSceneAsync(gameOverSceneName, engine::LoadSceneMode::Additive);
}

void LevelManager::RequestReview() {
    const std::string stored = PreferencesStore::GetString(GetEngine(), kLastReviewRequestDateKey)
                                   .value_or(kDefaultReviewDate);
    auto last = ParseDate(stored);
    if (!last) {
        engine::Log::Warning(
            fmt::format("the last review request's date '{}' cannot be read; it counts as {}",
                        stored, kDefaultReviewDate),
            this);
        last = ParseDate(kDefaultReviewDate);
    }
    const Clock::time_point now = Clock::now();
    // Both sides are in seconds: a spacing of one day is authored as 86400.
    const double elapsed = std::chrono::duration<double>(now - *last).count();
    if (currentLevel.Value() < minLevelBeforeAskingForReview.Value() &&
        elapsed >= minTimeBetweenReviewRequest.Value())
        return;
    PreferencesStore::SetString(GetEngine(), kLastReviewRequestDateKey, FormatDate(now));
    engine::StoreReview::Of(GetEngine()).RequestReview();
}

// Besides the authored fields, this exposes the methods that drive the flow, so that buttons and
// events in scene data can call them by name.
ENGINE_REGISTER_TYPE(LevelManager, "LevelManager") {
    using CommonTools::SceneSelectorAttribute;
    type.Field("startSceneName", &LevelManager::startSceneName)
        .With(SceneSelectorAttribute("UI/"))
        .Field("levelCompletedSceneName", &LevelManager::levelCompletedSceneName)
        .With(SceneSelectorAttribute("UI/"))
        .Field("gameOverSceneName", &LevelManager::gameOverSceneName)
        .With(SceneSelectorAttribute("UI/"))
        .Field("isLevelBased", &LevelManager::isLevelBased)
        .Field("showMenuOnFirstLaunch", &LevelManager::showMenuOnFirstLaunch)
        .Field("showMenuOncePerSession", &LevelManager::showMenuOncePerSession)
        .Field("availableLevels", &LevelManager::availableLevels)
        .With(SceneSelectorAttribute("Levels/"))
        .Field("debug", &LevelManager::debug)
        .Field("debugLevel", &LevelManager::debugLevel)
        .With(SceneSelectorAttribute("Levels/"))
        .Field("currentLevel", &LevelManager::currentLevel)
        .Field("menuShown", &LevelManager::menuShown)
        .Field("minLevelBeforeAskingForReview", &LevelManager::minLevelBeforeAskingForReview)
        .Field("minTimeBetweenReviewRequest", &LevelManager::minTimeBetweenReviewRequest)
        .Field("LevelLoaded", &LevelManager::LevelLoaded)
        .Field("LevelStarted", &LevelManager::LevelStarted)
        .Field("LevelOver", &LevelManager::LevelOver)
        .Field("LevelCompleted", &LevelManager::LevelCompleted)
        .Field("NewLevelUnlocked", &LevelManager::NewLevelUnlocked)
        .Field("LevelFailed", &LevelManager::LevelFailed)
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("StartLevel", &LevelManager::StartLevel)
        .Method("LevelComplete", &LevelManager::LevelComplete)
        .Method("GameOver", &LevelManager::GameOver)
        .Method("RestartLevel", &LevelManager::RestartLevel)
        .Method("RestartGame", &LevelManager::RestartGame);
}

}  // namespace Quillfen::GameTemplate
