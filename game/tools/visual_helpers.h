#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/render/editor_drawing.h"
#include "framework/scriptable/references.h"

namespace engine {
class FeedbackPlayer;
class Material;
class Transform;
class VertexPath;
}  // namespace engine

// Shows the designer of a track whose water rises and falls where the player, running at
// `runningSpeed`, will be each time the tide turns, and how long the run to the finish line
// takes (`pathDuration`): cyan at the player, peach at the finish line, and a mark at each turn,
// green where high water ends and red where low water ends.
class SplinePredictionTool : public engine::Component, public engine::EditorDrawHandler {
public:
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> finishLine;
    Quillfen::References::FloatReference runningSpeed;
    float highTideDuration = 3;  // at least 0.1
    float lowTideDuration = 7;   // at least 0.1
    bool startWaterHigh = true;
    bool display = true;
    engine::Color pathColor = engine::Color::Green();
    float pathThickness = 3;
    // Outputs, read-only.
    float pathDuration = 0;
    float tPlayer = 0;
    float tFinishLine = 1;

    // The vertex path of the spline path on this object; fails with the null-reference error
    // without one.
    engine::VertexPath& Path() const;

    void OnDrawGizmos() override;
};

// Flickers a material's colour property between two colours, one cycle of `octaveCurve` every
// `octave` seconds, for `duration` seconds after Launch.
class MaterialFlicker : public engine::Component {
public:
    engine::Ref<engine::Material> material;
    std::string flickerProperty = "_FlickerColor";
    engine::Color fromColor = engine::Color::Black();
    engine::Color toColor = engine::Color::White();
    float duration = 5;
    float octave = 0.02f;
    engine::AnimationCurve octaveCurve;
    float test = 0;  // in [0, 1]
    // Run-time.
    bool isActive = false;
    float elapsedTime = 0;
    float currentOctave = 0;

    void OnCreate() override;
    void OnUpdate() override;
    void Launch();
    void Stop();
    // Shows the colour at `test` within a cycle, for the editor.
    void Test();

private:
    void SetColor(engine::Color color);
};

// Gives `color` to every vector shape on its object and its active descendants.
class ShapeColorChanger : public engine::Component {
public:
    engine::Color color = engine::Color::Blue();

    void UpdateColors();
};

// Holds its object's world rotation from creation on, whatever its parents do.
class FixedRotation : public engine::Component {
public:
    engine::Quaternion rotation = engine::Quaternion::Identity();

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnAfterUpdate() override;
};

// Binds every animation feedback of `feedbackAnimations` to the first animator on its own object
// or below it, before its first frame (none found leaves them unbound).
class BoundAnimatorSetter : public engine::Component {
public:
    std::vector<engine::Ref<engine::FeedbackPlayer>> feedbackAnimations;

    void OnStart() override;
};

// Gives the canvas on its object the scene's main camera each time it is enabled. Fails with the
// null-reference error when its object has no canvas (engine::CameraBinding).
class CanvasCameraSetter : public engine::Component {
public:
    void OnEnable() override;
};
