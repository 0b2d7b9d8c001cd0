#pragma once

#include <functional>
#include <unordered_set>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/debug_draw.h"

namespace engine {

class EngineCore;
class Scene;
class SceneObject;

// What a component draws for the designer in the editor's view of a level: always
// (OnDrawGizmos), or while its object is selected (OnDrawGizmosSelected). It draws through
// Gizmos, and only while the editor collects the drawing.
class EditorDrawHandler {
public:
    virtual ~EditorDrawHandler() = default;
    virtual void OnDrawGizmos() {}
    virtual void OnDrawGizmosSelected() {}
};

struct GizmoSphere {
    Vector3 center;
    float radius = 0;
    Color color;
    bool wire = false;
};

// The editor's drawing of the open scenes, made anew each frame before rendering: every
// component that draws for the editor is asked, in scene and hierarchy order. The renderer
// draws what it holds; headless, tests and tools read it. An engine has it only once something
// (the edit view, a test) adds it, so a game that plays pays nothing for it.
class EditorDrawing : public EngineModule {
public:
    explicit EditorDrawing(EngineCore& engine) : engine_(engine) {}

    // The engine's drawing, added on first use; null when nothing added it.
    static EditorDrawing& Of(EngineCore& engine);
    static EditorDrawing* Find(EngineCore& engine);

    // The open scenes to draw, given by whoever knows them (the runtime, when it is added).
    using SceneSource = std::function<void(std::vector<Scene*>&)>;
    void SetSceneSource(SceneSource source) { scenes_ = std::move(source); }

    // Objects whose selected drawing is asked for: some, or all of them.
    void Select(const SceneObject& object);
    void SelectAll(bool all = true) { selectAll_ = all; }
    void ClearSelection();
    bool IsSelected(const SceneObject& object) const;

    // Asks every component of the open scenes for its drawing, replacing the last frame's.
    void Collect();
    bool Collecting() const { return collecting_; }

    const std::vector<GizmoSphere>& Spheres() const { return spheres_; }
    const std::vector<DebugLine>& Lines() const { return lines_; }
    void AddSphere(const GizmoSphere& sphere) { spheres_.push_back(sphere); }
    void AddLine(Vector3 from, Vector3 to, Color color);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    void CollectFrom(SceneObject& object);

    EngineCore& engine_;
    SceneSource scenes_;
    std::unordered_set<ObjectId, ObjectIdHash> selected_;
    bool selectAll_ = false;
    bool collecting_ = false;
    std::vector<GizmoSphere> spheres_;
    std::vector<DebugLine> lines_;
    std::vector<Scene*> sceneList_;
};

// Drawing for the editor from inside OnDrawGizmos and OnDrawGizmosSelected, into the running
// engine's EditorDrawing; outside its collection it draws nothing.
class Gizmos {
public:
    static void DrawSphere(Vector3 center, float radius, Color color);
    static void DrawWireSphere(Vector3 center, float radius, Color color);
    static void DrawLine(Vector3 from, Vector3 to, Color color);
};

}  // namespace engine
