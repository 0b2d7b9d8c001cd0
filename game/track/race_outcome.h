#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/variables.h"

// Decides a race level from the standings: once the player crosses the finish line
// (progression reaches 1), a finish at maxWinningRank or better wins and any other loses. It
// decides once each time it is armed (by the level's start), and only after it has seen the
// player short of the line, so that a progression left from an earlier race decides nothing.
class RaceOutcome : public engine::Component {
public:
    Quillfen::References::FloatReference progression;
    Quillfen::References::IntReference playerRank;
    Quillfen::References::IntReference maxWinningRank{1};
    // The rank the race was decided on, written before Won or Lost: the live rank goes on
    // changing as the others cross the line behind or pass a player who has stopped, and the
    // result screens must show the finish. Optional.
    engine::Ref<Quillfen::Variables::IntVariable> finishRank;

    engine::BindableEvent<> Won;
    engine::BindableEvent<> Lost;

    void Arm();
    void OnUpdate() override;

    bool IsArmed() const { return _armed; }

private:
    bool _armed = false;
    bool _sawStart = false;
};
