#include "engine/render/debug_draw.h"

#include <algorithm>

#include "engine/core/engine_core.h"

namespace engine {

DebugDrawing& DebugDrawing::Of(EngineCore& engine) {
    if (auto* drawing = engine.FindModule<DebugDrawing>()) return *drawing;
    return engine.AddModule<DebugDrawing>();
}

void DebugDrawing::AddLine(Vector3 from, Vector3 to, Color color, float duration, bool depthTest) {
    // Unscaled: a paused game keeps its lines for as long as they were meant to stand.
    const double now = engine_.GetClock().unscaledTime;
    lines_.push_back(DebugLine{from, to, color, now + std::max(0.0f, duration), depthTest});
}

std::vector<PhaseSlot> DebugDrawing::Phases() const {
    return {{FramePhase::EndOfFrame, 0}};
}

void DebugDrawing::Run(FramePhase, EngineCore& engine) {
    const double now = engine.GetClock().unscaledTime;
    // A line drawn this frame for no duration has until == now: it was drawn once, it goes.
    std::erase_if(lines_, [now](const DebugLine& line) { return line.until <= now; });
}

void Debug::DrawLine(Vector3 from, Vector3 to, Color color, float duration, bool depthTest) {
    DebugDrawing::Of(EngineCore::Current()).AddLine(from, to, color, duration, depthTest);
}

void Debug::DrawRay(Vector3 from, Vector3 direction, Color color, float duration, bool depthTest) {
    DrawLine(from, from + direction, color, duration, depthTest);
}

}  // namespace engine
