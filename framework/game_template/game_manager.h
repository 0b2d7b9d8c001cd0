#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/variables.h"

namespace Quillfen::GameTemplate {

// Carries the player's progress from one launch to the next: before its first frame it loads the
// highest unlocked level from the preferences store into shared variables (and records the start
// of the game), it opens the game scene through a transition, and it raises and saves the
// unlocked level when a level is won. Level numbers count from 0; only forcedLevel counts from 1.
class GameManager : public engine::Component {
public:
    // The highest unlocked level (not the level being played).
    static constexpr const char* kCurrentLevelKey = "current_level";

    std::string gameSceneName = "game";
    References::BoolReference isLevelBased;
    References::BoolReference isInfinite;
    References::IntReference maxLevel;
    engine::Ref<Variables::IntVariable> currentLevel;
    engine::Ref<Variables::IntVariable> maxUnlockedLevel;
    bool bypassSavedLevel = false;
    int forcedLevel = 0;

    void OnStart() override { Init(); }

    void LoadLevel();
    void LoadLevel(int level);
    void UnlockNextLevel();

private:
    void Init();
};

// Counts the reports of whatever must be ready before play can begin, and fires AllMetaLoaded
// once as many have reported as metaToWait lists (and at every report after that).
class MetaLoader : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> metaToWait;
    engine::BindableEvent<> AllMetaLoaded;

    // The registered loader of the engine whose frame runs, or null.
    static MetaLoader* Instance();

    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;
    // One loader reports; the count is the registered instance's.
    void MetaLoaded();

private:
    int _metaLoadedCount = 0;
};

// Asks for the store's rating prompt once the player has reached a level.
class StoreReviewListener : public engine::Component {
public:
    References::IntReference currentLevel;
    References::IntReference minLevelToRequestReview;

    void CheckStoreReviewRequest();
};

}  // namespace Quillfen::GameTemplate
