/*
 * Collects a frame's 2D quads in one list and groups them into batches by texture. DrawQuad and
 * DrawText note the list's size, add their quads and let Append cover the new ones. Run empties
 * both lists together, since batches index into the quads.
 */
#include "engine/render/draw_2d.h"

#include "engine/core/engine_core.h"
#include "engine/render/font.h"

namespace engine {

Draw2D& Draw2D::Of(EngineCore& engine) {
    if (auto* drawing = engine.FindModule<Draw2D>()) return *drawing;
    return engine.AddModule<Draw2D>();
}

void Draw2D::DrawQuad(const Rect& rect, Color color, const Texture2D* texture, const Rect& uv) {
    const std::size_t from = quads_.size();
    quads_.push_back(Quad2D{rect, uv, color});
    Append(texture, from);
}

void Draw2D::DrawText(std::string_view text, const Rect& rect, Color color, int fontSize,
                      Font* font) {
    if (!font) font = Font::Default(engine_);
    const FontAtlas* atlas = font ? font->Atlas(fontSize) : nullptr;
    if (!atlas) return;
    const std::size_t from = quads_.size();
    atlas->Layout(text, rect, color, quads_);
    Append(&atlas->Texture(), from);
}

// The new quads begin at from. Merging with the last batch alone keeps the drawing order: textures
// A, A, B, A give the batches (A, 0, 2), (B, 2, 1) and (A, 3, 1).
void Draw2D::Append(const Texture2D* texture, std::size_t from) {
    const auto count = static_cast<std::uint32_t>(quads_.size() - from);
    if (count == 0) return;
    // Consecutive quads of one texture make one draw.
    if (!batches_.empty() && batches_.back().texture == texture) {
        batches_.back().quadCount += count;
        return;
    }
    batches_.push_back(QuadBatch{texture, static_cast<std::uint32_t>(from), count});
}

std::vector<PhaseSlot> Draw2D::Phases() const {
    return {{FramePhase::EndOfFrame, 0}};
}

void Draw2D::Run(FramePhase, EngineCore&) {
    quads_.clear();
    batches_.clear();
}

}  // namespace engine
