/*
 * Evaluates a colour ramp by sampling the colour keys and the alpha keys separately and joining
 * the results. SetKeys sorts both lists, and Sample relies on that order for its binary search.
 * One mode governs both lists.
 */
#include "engine/math/gradient.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// The two Mix overloads let the single Sample template blend both floats and colours.
float Mix(float a, float b, float t) {
    return Mathf::LerpUnclamped(a, b, t);
}
Color Mix(Color a, Color b, float t) {
    return Color::LerpUnclamped(a, b, t);
}

template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // The stable sort keeps keys with equal times in the order given, so two keys at one time can
    // author a hard jump.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Samples a non-empty, time-sorted key list; valueOf reads the channel a key carries.
template <class Key, class ValueOf>
auto Sample(const std::vector<Key>& keys, float time, GradientMode mode, ValueOf valueOf) {
    // The first key at or after time. A NaN time compares false and lands on the first key.
    const auto next = std::lower_bound(keys.begin(), keys.end(), time,
                                       [](const Key& k, float t) { return k.time < t; });
    // Past the last key there is no next key to read, so the last value holds.
    if (next == keys.end()) return valueOf(keys.back());
    if (mode == GradientMode::Fixed || next == keys.begin()) return valueOf(*next);
    const auto previous = next - 1;
    // The search guarantees previous->time < time <= next->time, so the span is above zero even
    // when keys share a time. With keys at 0.2 and 0.6, time 0.3 gives a weight of 0.25.
    const float span = next->time - previous->time;
    return Mix(valueOf(*previous), valueOf(*next), (time - previous->time) / span);
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::White(), 0.0f}, {Color::White(), 1.0f}},
      alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    SortByTime(colorKeys_);
    SortByTime(alphaKeys_);
}

Color Gradient::Evaluate(float time) const {
    Color result = Color::White();
    if (!colorKeys_.empty()) {
        result = Sample(colorKeys_, time, mode_, [](const GradientColorKey& k) { return k.color; });
    }
    // Overwrites whatever alpha the colour keys produced, so this must come after the colour is
    // sampled.
    result.a = alphaKeys_.empty() ? 1.0f
                                  : Sample(alphaKeys_, time, mode_,
                                           [](const GradientAlphaKey& k) { return k.alpha; });
    return result;
}

}  // namespace engine
