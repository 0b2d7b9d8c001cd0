#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "framework/scriptable/references.h"

namespace Quillfen::GameTemplate {

// Runs one level from its load to its outcome: loads the level's scene beside the game scene,
// opens the start menu when its rule says so, starts the level, and on a win or a loss opens the
// matching screen, records the event and, after a win, may ask for a store review. Scene data
// drives it through bound events; level numbers count from 0.
class LevelManager : public engine::Component {
public:
    using LevelEvent = engine::BindableEvent<int>;

    // The key of the last review request's date in the preferences store.
    static constexpr const char* kLastReviewRequestDateKey = "last_review_request_date";

    std::string startSceneName = "ui_level_start";
    std::string levelCompletedSceneName = "ui_level_complete";
    std::string gameOverSceneName = "ui_game_over";
    References::BoolReference isLevelBased;
    References::BoolReference showMenuOnFirstLaunch;
    References::BoolReference showMenuOncePerSession;
    std::vector<std::string> availableLevels;
    bool debug = false;
    std::string debugLevel;
    References::IntReference currentLevel;
    // Must link to a shared variable: the manager writes it directly.
    References::BoolReference menuShown;
    References::IntReference minLevelBeforeAskingForReview;
    References::IntReference minTimeBetweenReviewRequest;

    engine::BindableEvent<> LevelLoaded;
    LevelEvent LevelStarted;
    engine::BindableEvent<> LevelOver;
    engine::BindableEvent<> LevelCompleted;
    engine::BindableEvent<> NewLevelUnlocked;
    engine::BindableEvent<> LevelFailed;

    void LoadLevel();
    void StartLevel();
    void LevelComplete();
    void GameOver();
    void RestartLevel() { LoadLevel(); }
    void RestartGame() { isRestarting = true; }

    void OnCreate() override;
    void OnDestroy() override;

    bool levelLoaded = false;
    bool levelCompleted = false;
    bool isRestarting = false;
    bool isOver = false;

    // The invariant text of a date and time: "03/07/2024 14:05:09", month first, 24-hour clock.
    static std::string FormatDate(std::chrono::system_clock::time_point localTime);
    // Reads that text back, or a date alone ("01/01/2000", midnight); none when it is neither.
    static std::optional<std::chrono::system_clock::time_point> ParseDate(const std::string& text);

private:
    void PostLevelLoaded();
    bool HasToShowMainMenu() const;
    void CloseUIScenes();
    void RequestReview();
    void OnLevelLoaded();

    std::optional<engine::ListenerId> _levelLoadedListener;
};

}  // namespace Quillfen::GameTemplate
