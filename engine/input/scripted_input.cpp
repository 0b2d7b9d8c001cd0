#include "engine/input/scripted_input.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {
namespace {
// Clocks sum frame times, with rounding: a cue this close to due counts as due.
constexpr double kDueTolerance = 1e-6;
}  // namespace

ScriptedInput& ScriptedInput::At(double seconds, InputEvent event) {
    const auto at = std::upper_bound(
        cues_.begin() + static_cast<std::ptrdiff_t>(next_), cues_.end(), seconds,
        [](double time, const std::pair<double, InputEvent>& cue) { return time < cue.first; });
    cues_.insert(at, {seconds, event});
    return *this;
}

void ScriptedInput::Collect(const Clock& clock, std::vector<InputEvent>& events) {
    events.insert(events.end(), queued_.begin(), queued_.end());
    queued_.clear();
    while (next_ < cues_.size() && cues_[next_].first <= clock.unscaledTime + kDueTolerance) {
        events.push_back(cues_[next_].second);
        ++next_;
    }
}

}  // namespace engine
