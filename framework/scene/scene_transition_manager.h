#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/scene_manager.h"
#include "framework/scene/transition.h"

namespace Quillfen::SceneManager {

class SceneInitializer;

// Every change of scene goes through here: a clone of a transition template covers the screen,
// the scene loads under the cover once its animator reports "Loop", the scene's initializer runs
// its steps, and the cover's "SceneLoaded" trigger then lifts it until it reports "Exit". It sits
// on an object that persists across scene changes, since it finishes each change after the new
// scene has come. The single instance of its engine.
class SceneTransitionManager : public engine::Component {
public:
    engine::Ref<Transitions::Transition> defaultTransition;

    // The engine's registered manager, or null; Required throws engine::NullReferenceError
    // when there is none.
    static SceneTransitionManager* Instance();
    static SceneTransitionManager& Required();

    void LaunchTransitionTo(const std::string& sceneName);
    void LaunchTransitionAdditiveTo(const std::string& sceneName);
    // With the default transition when `transition` is null; with neither, throws
    // engine::NullReferenceError "No transition object" and changes nothing. A request while a
    // transition runs starts after one length of the state its cover plays.
    void LaunchTransitionTo(const std::string& sceneName, Transitions::Transition* transition);
    void SetDefaultTransition(Transitions::Transition* transition) {
        defaultTransition = transition;
    }

    // The cover's animator entered "Loop": the screen is covered and loading begins. Each cover
    // loads the scene it was started for.
    void OnEnterTransitionEnded(Transitions::Transition& cover);
    // It entered "Exit": the cover is gone.
    void OnExitTransitionEnded(Transitions::Transition& cover);
    // As above, for the transition started last.
    void OnEnterTransitionEnded();
    void OnExitTransitionEnded();

    bool IsInTransition() const { return _isInTransition; }
    const std::string& LoadingSceneName() const { return _loadingSceneName; }
    Transitions::Transition* CurrentTransition() const { return _currentTransition.Get(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    // One cover on the screen and the scene it leads to.
    struct Running {
        engine::Ref<Transitions::Transition> cover;
        std::string sceneName;
        bool loading = false;  // the load was asked for
        engine::Ref<SceneInitializer> initializer;
        std::optional<engine::ListenerId> release;
    };

    void TransitionTo(const std::string& sceneName, Transitions::Transition& transition);
    engine::Routine TransitionAfter(float seconds, std::string sceneName,
                                    engine::Ref<Transitions::Transition> transition);
    void OnSceneLoaded(engine::Scene* scene);
    void TriggerSceneLoaded(Transitions::Transition& cover);
    Running* Find(const Transitions::Transition& cover);
    SceneInitializer* FindSceneInitializer() const;

    engine::Ref<Transitions::Transition> _currentTransition;
    std::string _loadingSceneName;
    bool _isInTransition = false;
    bool _nextSceneIsAdditive = false;
    std::vector<Running> _running;
    std::optional<engine::ListenerId> _sceneLoadedListener;
};

}  // namespace Quillfen::SceneManager
