#include "framework/common/fps_counter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/content/registration.h"
#include "engine/core/time.h"

namespace Quillfen::CommonTools {
namespace {

// The whole frames a second of a frame time. A frame of no measurable time (or a rate beyond
// what an int holds) counts as the largest rate rather than overflow the conversion.
int RateOf(float seconds) {
    const float rate = 1.0f / seconds;
    constexpr float kMost = static_cast<float>(std::numeric_limits<int>::max());
    if (!(rate < kMost)) return rate >= kMost ? std::numeric_limits<int>::max() : 0;
    return rate > 0.0f ? static_cast<int>(rate) : 0;
}

}  // namespace

void FpsCounter::OnCreate() {
    Claim(*this);
}

void FpsCounter::OnDestroy() {
    Release(*this);
}

void FpsCounter::OnUpdate() {
    if (_fpsBuffer.empty() || _fpsBuffer.size() != static_cast<std::size_t>(frameRange)) {
        if (frameRange <= 0) frameRange = 1;
        _fpsBuffer.assign(static_cast<std::size_t>(frameRange), 0);
        _fpsBufferIndex = 0;
    }
    _fpsBuffer[static_cast<std::size_t>(_fpsBufferIndex)] =
        RateOf(engine::Time::UnscaledDeltaTime());
    if (++_fpsBufferIndex >= frameRange) _fpsBufferIndex = 0;

    int highest = 0;
    int lowest = std::numeric_limits<int>::max();
    std::int64_t sum = 0;  // sixty rates of up to 2^31 each overflow an int
    for (const int rate : _fpsBuffer) {
        highest = std::max(highest, rate);
        lowest = std::min(lowest, rate);
        sum += rate;
    }
    _highestFps = highest;
    _lowestFps = lowest;
    _averageFps = static_cast<int>(sum / frameRange);
}

ENGINE_REGISTER_TYPE(FpsCounter, "FpsCounter") {
    type.Field("frameRange", &FpsCounter::frameRange);
}

}  // namespace Quillfen::CommonTools
