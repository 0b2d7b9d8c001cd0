#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/engine_core.h"
#include "engine/core/handlers.h"
#include "engine/core/safe_call.h"
#include "engine/input/input_system.h"
#include "engine/render/draw_2d.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {

// Calls `fn` on every enabled component of the object that implements the handler; true when
// there was one.
template <class Handler, class Fn>
bool Send(SceneObject& object, Fn&& fn) {
    bool any = false;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        Handler* handler = HandlerOf<Handler>(component);
        if (!handler || !component.IsActiveAndEnabled()) continue;
        any = true;
        SafeCall(&component, [&] { fn(*handler); });
    }
    return any;
}

template <class Handler>
bool Handles(const SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (HandlerOf<Handler>(component) && component.IsActiveAndEnabled()) return true;
    }
    return false;
}

// The hit object or the nearest of its parents with a handler of the kind.
template <class Handler>
SceneObject* HandlerAbove(SceneObject* hit) {
    for (SceneObject* node = hit; node; node = node->Parent()) {
        if (Handles<Handler>(*node)) return node;
    }
    return nullptr;
}

// The component as a T (a component class), asking the class's registration whether it is one
// before any cast: the layout asks this of every component it walks, every frame.
template <class T>
T* As(Component& component) {
    static_assert(std::is_base_of_v<Component, T>);
    return detail::ComponentAs<T>(component);
}

bool Takes(const Graphic& graphic, Vector2 point) {
    if (!graphic.raycastTarget || !graphic.Enabled()) return false;
    const RectTransform* rect = graphic.GetRectTransform();
    return rect && rect->WorldRect().Contains(point);
}

// The last graphic drawn under the point in the subtree, which is the one on top.
Graphic* TopHit(SceneObject& object, Vector2 point) {
    if (!object.ActiveSelf()) return nullptr;
    Graphic* hit = nullptr;
    if (auto* graphic = object.GetComponent<Graphic>(); graphic && Takes(*graphic, point))
        hit = graphic;
    // What a mask cuts away takes no pointer either.
    if (const auto* mask = object.GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        const auto* rect = dynamic_cast<const RectTransform*>(&object.GetTransform());
        if (rect && !rect->WorldRect().Contains(point)) return hit;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (Graphic* above = TopHit(object.ChildAt(i), point)) hit = above;
    }
    return hit;
}

}  // namespace

UiSystem::UiSystem(EngineCore& engine) : engine_(engine), input_(InputSystem::Install(engine)) {
    input_.SetOverlay(this);
}

UiSystem::~UiSystem() {
    if (input_.Overlay() == this) input_.SetOverlay(nullptr);
}

Vector2 UiSystem::ScreenSize() const {
    const engine::ScreenSize screen = Screen::Of(engine_);
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

void UiSystem::SetScreenSize(Vector2 size) {
    Screen::SetSize(engine_, static_cast<int>(size.x), static_cast<int>(size.y));
}

UiSystem& UiSystem::Install(EngineCore& engine) {
    if (auto* system = engine.FindModule<UiSystem>()) return *system;
    return engine.AddModule<UiSystem>();
}

std::vector<PhaseSlot> UiSystem::Phases() const {
    // Pointer events come from the input module, one at a time, as it applies them.
    return {{FramePhase::Layout, 0}};
}

void UiSystem::Run(FramePhase, EngineCore&) {
    LayoutAll();
}

void UiSystem::SceneLoaded() {
    SortedRoots();
    const Vector2 screen = ScreenSize();
    UiPainter& painter = Painter();
    for (Canvas* canvas : roots_) {
        // Fitted first: the canvas's scale sets the pixel size its text is drawn at.
        canvas->FitScreen(screen);
        painter.SetCanvasScale(canvas->ScaleFactor());
        Prepare(canvas->Owner(), painter);
    }
}

void UiSystem::Prepare(SceneObject& object, const UiPainter& painter) {
    for (std::size_t i = 1; i < object.ComponentCount(); ++i) {
        if (Graphic* graphic = As<Graphic>(object.ComponentAt(i))) graphic->Prepare(painter);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Prepare(object.ChildAt(i), painter);
}

UiPainter& UiSystem::Painter() {
    if (!painter_) painter_ = std::make_unique<UiPainter>(Draw2D::Of(engine_));
    return *painter_;
}

void UiSystem::SortedRoots() {
    roots_.clear();
    canvases_.ForEach([&](Canvas& canvas) {
        if (canvas.IsRootCanvas()) roots_.push_back(&canvas);
    });
    // An insertion sort: stable, so equal orders draw in the order the canvases came, and it
    // needs no room of its own (a frame allocates nothing) for the few canvases there are.
    for (std::size_t i = 1; i < roots_.size(); ++i) {
        Canvas* canvas = roots_[i];
        std::size_t j = i;
        for (; j > 0 && roots_[j - 1]->sortingOrder > canvas->sortingOrder; --j)
            roots_[j] = roots_[j - 1];
        roots_[j] = canvas;
    }
}

void UiSystem::LayoutAll() {
    laidOut_ = 0;
    SortedRoots();
    if (roots_.empty()) return;
    UiPainter& painter = Painter();
    const Vector2 screen = ScreenSize();
    for (Canvas* canvas : roots_) {
        canvas->FitScreen(screen);
        painter.SetCanvasScale(canvas->ScaleFactor());
        Visit(canvas->Owner(), painter);
    }
}

void UiSystem::Visit(SceneObject& object, UiPainter& painter) {
    if (!object.ActiveSelf()) return;
    // One look at the object's components; most classes are known not to be any of these, so
    // the walk costs no casts for them.
    RectTransform* rect = AsRectTransform(object.GetTransform());
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* group = nullptr;
    Graphic* graphic = nullptr;
    const RectMask2D* mask = nullptr;
    for (std::size_t i = 1; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (!component.Enabled()) continue;
        if (!graphic && (graphic = As<Graphic>(component))) continue;
        if (!group && (group = As<LayoutGroup>(component))) continue;
        if (!fitter && (fitter = As<ContentSizeFitter>(component))) continue;
        if (!mask) mask = As<RectMask2D>(component);
    }
    if (rect) {
        // Sized and placed before its children are: theirs stand on its rectangle.
        if (fitter) fitter->Fit(*rect);
        rect->Place();
        ++laidOut_;
        if (graphic) graphic->Draw(painter, *rect);
    }
    if (group) group->SetLayout();
    const bool masking = rect && mask;
    if (masking) painter.PushClip(rect->WorldRect());
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.ChildAt(i), painter);
    if (masking) painter.PopClip();
}

Graphic* UiSystem::Raycast(Vector2 point) {
    SortedRoots();
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        if (Graphic* hit = TopHit((*it)->Owner(), point)) return hit;
    }
    return nullptr;
}

void UiSystem::Hover(SceneObject* hit, const PointerEventData& data) {
    chain_.clear();
    for (SceneObject* node = hit; node; node = node->Parent()) chain_.push_back(node);
    const auto inChain = [&](SceneObject* object) {
        return std::find(chain_.begin(), chain_.end(), object) != chain_.end();
    };
    // Left: the objects hovered before that are not under the pointer now, innermost first.
    for (const Ref<SceneObject>& was : hovered_) {
        SceneObject* object = was.Get();
        if (object && !inChain(object))
            Send<PointerExitHandler>(*object, [&](auto& h) { h.OnPointerExit(data); });
    }
    const auto wasHovered = [&](SceneObject* object) {
        return std::any_of(hovered_.begin(), hovered_.end(),
                           [&](const Ref<SceneObject>& r) { return r.Get() == object; });
    };
    // Entered: outermost first, as the pointer crosses the parent's edge before the child's.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
        if (!wasHovered(*it))
            Send<PointerEnterHandler>(**it, [&](auto& h) { h.OnPointerEnter(data); });
    }
    hovered_.assign(chain_.begin(), chain_.end());
}

bool UiSystem::OnPointerEvent(const InputEvent& event) {
    if (canvases_.Count() == 0) return false;
    pointer_.position = event.position;
    if (event.type == InputEvent::Type::PointerDown) pointer_.pressPosition = event.position;
    Graphic* graphic = Raycast(event.position);
    SceneObject* hit = graphic ? &graphic->Owner() : nullptr;
    Hover(hit, pointer_);
    switch (event.type) {
        case InputEvent::Type::PointerDown: {
            SceneObject* down = HandlerAbove<PointerDownHandler>(hit);
            if (down) Send<PointerDownHandler>(*down, [&](auto& h) { h.OnPointerDown(pointer_); });
            SceneObject* click = HandlerAbove<PointerClickHandler>(hit);
            pressed_ = down ? down : HandlerAbove<PointerUpHandler>(hit);
            clicked_ = click;
            // Whatever takes the pointer takes the press, handler or not: a press on a panel
            // is no press on the game behind it.
            return hit != nullptr;
        }
        case InputEvent::Type::PointerUp: {
            const PointerEventData data = pointer_;
            if (SceneObject* pressed = pressed_.Get())
                Send<PointerUpHandler>(*pressed, [&](auto& h) { h.OnPointerUp(data); });
            SceneObject* click = clicked_.Get();
            pressed_ = nullptr;
            clicked_ = nullptr;
            if (click && HandlerAbove<PointerClickHandler>(hit) == click)
                Send<PointerClickHandler>(*click, [&](auto& h) { h.OnPointerClick(data); });
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace engine
