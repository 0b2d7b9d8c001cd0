/*
 * Gathers the gizmo lines and spheres that enabled components draw, anew in each Render phase. Run
 * calls Collect, which walks the scenes supplied by scenes_ and calls their handlers; these draw
 * through the static Gizmos functions, which lead back to the current engine's EditorDrawing.
 * Gizmos calls take effect just while collecting_ is set, so one made at another time draws
 * nothing.
 */
#include "engine/render/editor_drawing.h"

#include "engine/core/engine_core.h"
#include "engine/core/handlers.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

EditorDrawing& EditorDrawing::Of(EngineCore& engine) {
    if (auto* drawing = engine.FindModule<EditorDrawing>()) return *drawing;
    return engine.AddModule<EditorDrawing>();
}

EditorDrawing* EditorDrawing::Find(EngineCore& engine) {
    return engine.FindModule<EditorDrawing>();
}

void EditorDrawing::Select(const SceneObject& object) {
    selected_.insert(object.Id());
}

void EditorDrawing::ClearSelection() {
    selected_.clear();
    selectAll_ = false;
}

bool EditorDrawing::IsSelected(const SceneObject& object) const {
    return selectAll_ || selected_.contains(object.Id());
}

void EditorDrawing::AddLine(Vector3 from, Vector3 to, Color color) {
    // The 0 is no expiry time here: a line stays until the next Collect clears the list.
    lines_.push_back(DebugLine{from, to, color, 0, true});
}

void EditorDrawing::Collect() {
    // Cleared before the test of scenes_, so the last drawing also goes when there is no source of
    // scenes.
    spheres_.clear();
    lines_.clear();
    if (!scenes_) return;
    sceneList_.clear();
    scenes_(sceneList_);
    collecting_ = true;
    for (Scene* scene : sceneList_) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) CollectFrom(scene->RootAt(i));
    }
    collecting_ = false;
}

void EditorDrawing::CollectFrom(SceneObject& object) {
    // An inactive object ends the walk here, so its children are skipped too, while a disabled
    // component skips just itself.
    if (!object.ActiveInHierarchy()) return;
    const bool selected = IsSelected(object);
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (!component.Enabled()) continue;
        auto* handler = HandlerOf<EditorDrawHandler>(component);
        if (!handler) continue;
        SafeCall(&component, [&] { handler->OnDrawGizmos(); });
        // Comes on top of OnDrawGizmos, so a selected object gets both calls.
        if (selected) SafeCall(&component, [&] { handler->OnDrawGizmosSelected(); });
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectFrom(object.ChildAt(i));
}

std::vector<PhaseSlot> EditorDrawing::Phases() const {
    // Before the renderer's own slot, so the frame draws this frame's drawing.
    return {{FramePhase::Render, -100}};
}

void EditorDrawing::Run(FramePhase, EngineCore&) {
    Collect();
}

namespace {
EditorDrawing* Collecting() {
    EngineCore* engine = EngineCore::TryCurrent();
    // Find, not Of: a gizmo call must not add the module to an engine that has none.
    EditorDrawing* drawing = engine ? EditorDrawing::Find(*engine) : nullptr;
    return drawing && drawing->Collecting() ? drawing : nullptr;
}
}  // namespace

void Gizmos::DrawSphere(Vector3 center, float radius, Color color) {
    if (EditorDrawing* drawing = Collecting()) drawing->AddSphere({center, radius, color, false});
}

void Gizmos::DrawWireSphere(Vector3 center, float radius, Color color) {
    if (EditorDrawing* drawing = Collecting()) drawing->AddSphere({center, radius, color, true});
}

void Gizmos::DrawLine(Vector3 from, Vector3 to, Color color) {
    if (EditorDrawing* drawing = Collecting()) drawing->AddLine(from, to, color);
}

}  // namespace engine
