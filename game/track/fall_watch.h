#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/track/path_sets.h"

// Ends the race of a runner that fell off the track onto ground it cannot climb back from: one
// standing on the ground, off the track path and more than `fallDepth` below the track where
// it left it, is killed, as lava would kill it. A runner that leaves the track at its own
// height (onto the grass beside a track laid on the ground) races on.
class FallWatch : public engine::Component {
public:
    engine::Ref<PathFollowerRuntimeSet> pathFollowers;
    float fallDepth = 3;

    void OnUpdate() override;
};
