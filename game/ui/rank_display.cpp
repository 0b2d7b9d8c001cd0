/*
 * Uses previousRank as a gate: OnUpdate goes no further until the shared rank differs from it,
 * then sets the label, plays the animation and raises RankUpdated, in that order.
 */
#include "game/ui/rank_display.h"

#include <fmt/format.h>

#include <cstdlib>
#include <iterator>

#include "engine/content/registration.h"
#include "engine/core/log.h"

const char* OrdinalSuffix(int number) {
    // The last two digits decide: 111 leaves 11 and takes "th", 121 leaves 21 and takes "st". The
    // remainder is taken before abs, so even the lowest int cannot overflow.
    const int n = std::abs(number % 100);
    if (n >= 11 && n <= 13) return "th";
    switch (n % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

void RankDisplay::OnCreate() {
    if (!textMesh) textMesh = GetComponent<engine::Text>();
    if (!animation) animation = GetComponent<engine::Animation>();
}

void RankDisplay::OnUpdate() {
    if (rank.IsMissing()) {
        engine::Log::Error("RankDisplay: its shared rank is missing", this);
        return;
    }
    const int value = rank.Value();
    if (value == previousRank) return;
    engine::Text* label = textMesh.Get();
    if (!label) {
        engine::Log::Error("RankDisplay: no text label to show the rank in", this);
        return;
    }
    _text.clear();
    fmt::format_to(std::back_inserter(_text), "{}{}", value, OrdinalSuffix(value));
    label->SetText(_text);
    // Recorded once the label is set: a missing label is tried again next frame, while a missing
    // animation is reported once a change.
    previousRank = value;
    engine::Animation* player = animation.Get();
    if (!player) {
        engine::Log::Error("RankDisplay: no animation player to play on a change", this);
        return;
    }
    player->Play();
    RankUpdated.Invoke();
}

ENGINE_REGISTER_TYPE(RankDisplay, "RankDisplay") {
    type.Field("rank", &RankDisplay::rank).Field("RankUpdated", &RankDisplay::RankUpdated);
}
