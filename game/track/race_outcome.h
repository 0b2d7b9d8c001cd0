#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "framework/scriptable/references.h"

// Decides a race level from the standings: once the player crosses the finish line
// (progression reaches 1), a finish at maxWinningRank or better wins and any other loses. It
// decides once each time it is armed (by the level's start), and only after it has seen the
// player short of the line, so that a progression left from an earlier race decides nothing.
class RaceOutcome : public engine::Component {
public:
    Quillfen::References::FloatReference progression;
    Quillfen::References::IntReference playerRank;
    Quillfen::References::IntReference maxWinningRank{1};

    engine::BindableEvent<> Won;
    engine::BindableEvent<> Lost;

    void Arm();
    void OnUpdate() override;

    bool IsArmed() const { return _armed; }

private:
    bool _armed = false;
    bool _sawStart = false;
};
