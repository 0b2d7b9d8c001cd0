/*
 * Copies the frame-rate counter's three rates into text labels on every update, using ready-made
 * strings so that no number is formatted per frame. The counter is found through its shared
 * instance, and its absence is handled both at the start and in each update.
 */
#include "framework/common/fps_display.h"

#include <algorithm>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "framework/common/fps_counter.h"

namespace Quillfen::CommonTools {

const std::array<std::string, 100>& FpsDisplay::StringsFrom00To99() {
    // Built on the first call, which C++ guarantees happens once even with several threads. 7
    // becomes "07".
    static const std::array<std::string, 100> strings = [] {
        std::array<std::string, 100> made;
        for (int i = 0; i < 100; ++i)
            made[static_cast<std::size_t>(i)] = {static_cast<char>('0' + i / 10),
                                                 static_cast<char>('0' + i % 10)};
        return made;
    }();
    return strings;
}

void FpsDisplay::OnStart() {
    if (!FpsCounter::Instance()) engine::Destroy(Owner());
}

void FpsDisplay::OnUpdate() {
    const FpsCounter* counter = FpsCounter::Instance();
    if (!counter) return;
    Show(*highestFpsLabel, counter->HighestFps());
    Show(*averageFpsLabel, counter->AverageFps());
    Show(*lowestFpsLabel, counter->LowestFps());
}

void FpsDisplay::Show(engine::Text& label, int value) const {
    // Only the text is clamped: a rate of 144 shows as "99", but its colour is still chosen by
    // 144.
    label.SetText(StringsFrom00To99()[static_cast<std::size_t>(std::clamp(value, 0, 99))]);
    // The first match wins, so higher minimums must come first: with 30 listed before 60, a rate
    // of 75 takes the colour for 30. Without a match the label keeps its colour.
    for (const FpsColor& entry : coloring) {
        if (entry.minimumFps <= value) {
            label.color = entry.color;
            return;
        }
    }
}

ENGINE_REGISTER_TYPE(FpsColor, "FpsColor") {
    type.Field("color", &FpsColor::color).Field("minimumFps", &FpsColor::minimumFps);
}

ENGINE_REGISTER_TYPE(FpsDisplay, "FpsDisplay") {
    type.Field("highestFpsLabel", &FpsDisplay::highestFpsLabel)
        .Field("averageFpsLabel", &FpsDisplay::averageFpsLabel)
        .Field("lowestFpsLabel", &FpsDisplay::lowestFpsLabel)
        .Field("coloring", &FpsDisplay::coloring);
}

}  // namespace Quillfen::CommonTools
