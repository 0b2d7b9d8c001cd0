#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/module.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/render_frame.h"

namespace engine {

class EngineCore;
class Font;
class Texture2D;

// The 2D layer drawn over the scene, for the user interface: quads of colour or of a texture,
// and text, in screen pixels from the bottom-left corner, drawn in the order they were asked
// for. What is drawn lasts the frame it was drawn in, as a debug line of no duration does.
class Draw2D : public EngineModule {
public:
    explicit Draw2D(EngineCore& engine) : engine_(engine) {}
    // The engine's 2D layer, added on first use.
    static Draw2D& Of(EngineCore& engine);

    // A rectangle of colour, or of a region of a texture (texture coordinates, (0, 0) the
    // bottom-left corner) tinted by the colour.
    void DrawQuad(const Rect& rect, Color color, const Texture2D* texture = nullptr,
                  const Rect& uv = {0, 0, 1, 1});
    // Text laid out in a rectangle from its top-left corner (FontAtlas::Layout), at a pixel
    // size, in a font (the engine's default one when null).
    void DrawText(std::string_view text, const Rect& rect, Color color, int fontSize = 24,
                  Font* font = nullptr);

    std::span<const Quad2D> Quads() const { return quads_; }
    std::span<const QuadBatch> Batches() const { return batches_; }

    std::vector<PhaseSlot> Phases() const override;
    // At the end of the frame, after rendering: the frame's drawing goes.
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    void Append(const Texture2D* texture, std::size_t from);

    EngineCore& engine_;
    std::vector<Quad2D> quads_;
    std::vector<QuadBatch> batches_;
};

}  // namespace engine
