#pragma once

#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/walk_list.h"
#include "engine/input/pointer_overlay.h"
#include "engine/math/vector2.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {

class Canvas;
class UiPainter;
class EngineCore;
class Graphic;
class InputSystem;
class RectTransform;

// The engine's user-interface module. It is the input module's pointer overlay: it hands each
// pointer event, as the input module applies it, to the objects under the pointer (enter, exit,
// down, up, click), and keeps from the player's actions every press that begins on a graphic
// that takes the pointer. In the layout phase, once everything has moved, it fits every root
// canvas to the screen, lays out the rectangles top-down (layout groups first, then the places
// of their children) and draws the canvases' graphics in their sort order. When a scene has
// loaded it has every graphic build what its first draw would (text's glyph atlases).
class UiSystem : public EngineModule, public PointerOverlay, public SceneLoadHandler {
public:
    explicit UiSystem(EngineCore& engine);
    ~UiSystem() override;
    // The engine's module, added on first use.
    static UiSystem& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;
    bool OnPointerEvent(const InputEvent& event) override;
    void SceneLoaded() override;

    void Add(Canvas& canvas) { canvases_.Add(canvas); }
    void Remove(Canvas& canvas) { canvases_.Remove(canvas); }

    // The engine's screen in pixels (Screen: the window's drawable, which the window keeps up
    // to date; headless, the size a window would have).
    Vector2 ScreenSize() const;
    void SetScreenSize(Vector2 size);

    // Lays out and draws every canvas now (the layout phase does it every frame).
    void LayoutAll();
    // The top-most graphic that takes the pointer at a screen point, or null.
    Graphic* Raycast(Vector2 screenPoint);

    // Rectangles laid out in the last layout, for benchmarks.
    std::size_t LastLayoutCount() const { return laidOut_; }

private:
    void SortedRoots();
    // Lays the object out, draws it, then its children.
    void Visit(SceneObject& object, UiPainter& painter);
    // Prepares the object's graphics, then its children's, shown or not yet: a panel shown
    // later in the level draws without building its atlas then either.
    void Prepare(SceneObject& object, const UiPainter& painter);
    UiPainter& Painter();
    void Hover(SceneObject* hit, const PointerEventData& data);

    EngineCore& engine_;
    InputSystem& input_;  // installed before this, so it outlives it
    WalkList<Canvas> canvases_;
    std::vector<Canvas*> roots_;
    std::vector<Ref<SceneObject>> hovered_;
    std::vector<SceneObject*> chain_;
    Ref<SceneObject> pressed_;  // took the press's down and up
    Ref<SceneObject> clicked_;  // will take the click if the release lands on it
    PointerEventData pointer_;
    std::size_t laidOut_ = 0;
    std::unique_ptr<UiPainter> painter_;  // keeps its room for masks from frame to frame
};

}  // namespace engine
