#pragma once

#include <vector>

#include "engine/core/module.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class EngineCore;

// A line drawn for debugging or editing. It lasts until the engine's unscaled time reaches
// `until`; a line drawn for no duration lasts to the end of the frame it was drawn in.
struct DebugLine {
    Vector3 from;
    Vector3 to;
    Color color;
    double until = 0;
    bool depthTest = true;
};

// The lines game code and tools draw to show what they compute (a booster's trajectory, a
// predicted position): kept for their duration and drawn by the renderer when there is one;
// headless, tests and tools read them. Each engine has its own.
class DebugDrawing : public EngineModule {
public:
    explicit DebugDrawing(EngineCore& engine) : engine_(engine) {}

    // The engine's drawing, added on first use.
    static DebugDrawing& Of(EngineCore& engine);

    void AddLine(Vector3 from, Vector3 to, Color color, float duration, bool depthTest);
    // The lines that stand now, oldest first.
    const std::vector<DebugLine>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

    std::vector<PhaseSlot> Phases() const override;
    // At the end of the frame, after rendering: lines whose time is up go.
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    EngineCore& engine_;
    std::vector<DebugLine> lines_;
};

// Drawing into the running engine's DebugDrawing (EngineCore::Current), as static calls.
class Debug {
public:
    static void DrawLine(Vector3 from, Vector3 to, Color color = Color::White(), float duration = 0,
                         bool depthTest = true);
    static void DrawRay(Vector3 from, Vector3 direction, Color color = Color::White(),
                        float duration = 0, bool depthTest = true);
};

}  // namespace engine
