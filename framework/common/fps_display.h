#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"

namespace Quillfen::CommonTools {

// A colour for frame rates from `minimumFps` up.
struct FpsColor {
    FpsColor() = default;
    FpsColor(engine::Color c, int minimum) : color(c), minimumFps(minimum) {}
    engine::Color color = engine::Color::White();
    int minimumFps = 0;
};

// Shows the frame-rate counter's highest, average and lowest rate in two digits each, coloured
// by the first entry of `coloring` whose minimum the rate reaches. Removes itself when there is
// no counter.
class FpsDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> highestFpsLabel;  // authored
    engine::Ref<engine::Text> averageFpsLabel;  // authored
    engine::Ref<engine::Text> lowestFpsLabel;   // authored
    std::vector<FpsColor> coloring;             // authored

    // "00" to "99", made once.
    static const std::array<std::string, 100>& StringsFrom00To99();

    void OnStart() override;
    void OnUpdate() override;

private:
    void Show(engine::Text& label, int value) const;
};

}  // namespace Quillfen::CommonTools
