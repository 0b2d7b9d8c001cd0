#pragma once

#include "engine/core/asset.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

// Told when an animator's state is entered and left. Behaviours are shared assets listed on the
// states of a graph; every animator plays its own copy of each (AssetDatabase::Clone), so one may
// keep state of its own per animator. Enter comes when a transition into the state starts, exit
// when the transition out of it has ended.
class StateMachineBehaviour : public Asset {
public:
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                              int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                             int /*layerIndex*/) {}
};

}  // namespace engine
