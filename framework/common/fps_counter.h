#pragma once

#include <vector>

#include "engine/core/component.h"
#include "framework/common/single_instance.h"

namespace Quillfen::CommonTools {

// Measures the frame rate over a sliding window of the last `frameRange` frames, in real time
// (pausing or slowing the game does not change it), and keeps the window's highest, average and
// lowest rate. Until the window has filled, the frames not yet seen count as 0.
class FpsCounter : public engine::Component, public SingleInstance<FpsCounter> {
public:
    int frameRange = 60;  // authored: frames in the window; changing it starts a new window

    int AverageFps() const { return _averageFps; }
    int HighestFps() const { return _highestFps; }
    int LowestFps() const { return _lowestFps; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    std::vector<int> _fpsBuffer;
    int _fpsBufferIndex = 0;
    int _averageFps = 0;
    int _highestFps = 0;
    int _lowestFps = 0;
};

}  // namespace Quillfen::CommonTools
