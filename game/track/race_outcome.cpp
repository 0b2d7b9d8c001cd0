/*
 * Works as a two-step latch: an armed object first waits for a progression below 1, then takes the
 * next one at 1 or more as the finish and disarms.
 */
#include "game/track/race_outcome.h"

#include "engine/content/registration.h"

void RaceOutcome::Arm() {
    _armed = true;
    _sawStart = false;
}

void RaceOutcome::OnUpdate() {
    if (!_armed) return;
    if (progression.Value() < 1.0f) {
        _sawStart = true;
        return;
    }
    if (!_sawStart) return;
    // Disarmed before the events go out, so a handler that calls Arm() starts a fresh wait that is
    // not undone here.
    _armed = false;
    const int rank = playerRank.Value();
    if (Quillfen::Variables::IntVariable* finish = finishRank.Get()) finish->value = rank;
    if (rank <= maxWinningRank.Value()) {
        Won.Invoke();
    } else {
        Lost.Invoke();
    }
}

ENGINE_REGISTER_TYPE(RaceOutcome, "RaceOutcome") {
    type.Field("progression", &RaceOutcome::progression)
        .Field("playerRank", &RaceOutcome::playerRank)
        .Field("maxWinningRank", &RaceOutcome::maxWinningRank)
        .Field("finishRank", &RaceOutcome::finishRank)
        .Field("Won", &RaceOutcome::Won)
        .Field("Lost", &RaceOutcome::Lost)
        .Method("Arm", &RaceOutcome::Arm);
}
