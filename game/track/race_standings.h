#pragma once

// The race standings: markers that measure where the start and finish lines are on the main
// track path, and the managers that turn the runners' path parameters into the player's
// progression (0 at the start line, 1 at the finish line) and rank (1 for the leader), written
// to shared variables for the displays.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/spline/path_creator.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/variables.h"
#include "game/track/path_sets.h"

// Placed at the start or the finish line: measures its own parameter on `path` once, before its
// first frame; moving it later changes nothing.
class TSetter : public engine::Component {
public:
    engine::Ref<engine::PathCreator> path;
    engine::Ref<Quillfen::Variables::FloatVariable> t;

    void OnStart() override;
};

class ProgressionManager : public engine::Component {
public:
    PathFollowerReference playerPathFollower;
    Quillfen::References::FloatReference playerStartT;
    Quillfen::References::FloatReference finishLineT;
    engine::Ref<Quillfen::Variables::FloatVariable> progression;

    void OnStart() override;
    // Not clamped: negative behind the start line, above 1 past the finish. Frozen while the
    // player is off the track path.
    void OnUpdate() override;
};

class RankingManager : public engine::Component {
public:
    engine::Ref<PathFollowerRuntimeSet> pathFollowers;
    PathFollowerReference playerPathFollower;
    engine::Ref<Quillfen::Variables::IntVariable> playerRank;

    void OnStart() override { UpdateRank(); }
    void OnUpdate() override { UpdateRank(); }

private:
    // 1 + the living runners strictly ahead; a tie does not count against the player.
    void UpdateRank();
};
