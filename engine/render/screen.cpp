/*
 * Keeps each engine's drawable size among that engine's services; with none stored, readers get
 * the default 1280 × 720.
 */
#include "engine/render/screen.h"

#include <algorithm>

#include "engine/core/engine_core.h"

namespace engine {

int Screen::Width() {
    return Of(EngineCore::Current()).width;
}

int Screen::Height() {
    return Of(EngineCore::Current()).height;
}

ScreenSize Screen::Of(EngineCore& engine) {
    const ScreenSize* size = engine.Services().Get<ScreenSize>();
    return size ? *size : ScreenSize{};
}

void Screen::SetSize(EngineCore& engine, int width, int height) {
    ScreenSize& size = engine.Services().Emplace<ScreenSize>();
    // At least 1, since Renderer::GatherView divides width by height.
    size.width = std::max(1, width);
    size.height = std::max(1, height);
}

}  // namespace engine
