/*
 * Small helper components for the editor and for visuals, each working on its own object and its
 * links. The largest draws the tide prediction: it places the player and the finish line on the
 * spline as fractions of its length, then steps between them one tide phase at a time. The flicker
 * runs on two timers that Launch resets and OnUpdate advances, and every colour it shows goes
 * through SetColor. The others push a colour, a rotation, an animator or a camera onto
 * neighbouring components. The registrations at the end give the content system the names of
 * fields and callable methods.
 */
#include "game/tools/visual_helpers.h"

#include "engine/animation/animator.h"
#include "engine/content/field_range.h"
#include "engine/content/read_only.h"
#include "engine/content/registration.h"
#include "engine/core/handlers.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/camera_binding.h"
#include "engine/render/material.h"
#include "engine/render/shape_renderer.h"
#include "engine/services/feedback_player.h"
#include "engine/spline/path_creator.h"

using engine::EndOfPathInstruction;

// Looks the spline path up on each call, so nothing is kept that could go stale when the component
// is replaced in the editor.
engine::VertexPath& SplinePredictionTool::Path() const {
    auto* creator = GetComponent<engine::PathCreator>();
    if (!creator)
        throw engine::NullReferenceError("SplinePredictionTool needs a PathCreator on its object");
    return creator->Path();
}

void SplinePredictionTool::OnDrawGizmos() {
    if (!display) return;
    engine::VertexPath& path = Path();
    const float length = path.Length();
    // While playing they are measured once, then kept.
    if (!GetEngine().IsPlaying() || tPlayer == 0 || tFinishLine == 1) {
        // Both places are fractions of the path length, 0 at the start and 1 at the end. A missing
        // player counts as standing at the start and a missing finish line as the end, which are
        // also the values the fields begin with. The condition above takes those values to mean
        // "not measured yet", so during play a player measured at exactly 0 is measured again at
        // the next draw.
        tPlayer = player ? path.GetClosestTimeOnPath(player->Position()) : 0;
        tFinishLine = finishLine ? path.GetClosestTimeOnPath(finishLine->Position()) : 1;
    }
    engine::Gizmos::DrawSphere(path.GetPointAtTime(tPlayer, EndOfPathInstruction::Loop), 7,
                               engine::Color::Cyan());
    engine::Gizmos::DrawSphere(path.GetPointAtTime(tFinishLine, EndOfPathInstruction::Stop), 7,
                               engine::Color{1, 0.8f, 0.6f, 1});
    if (!runningSpeed.Reference.Get()) return;  // a constant alone gives no prediction
    const float speed = runningSpeed.Value();
    // At speed 0 both steps below would be 0 and the loop would never reach its end.
    if (speed == 0) return;
    // Seconds of tide become fractions of the path. With speed 10, a length of 200 and the default
    // durations, low water covers 7 * 10 / 200 = 0.35 and high water 3 * 10 / 200 = 0.15.
    const float low = lowTideDuration * speed / length;
    const float high = highTideDuration * speed / length;
    bool highWater = startWaterHigh;
    float t = tPlayer;
    while (true) {
        // Each pass runs to the end of the current phase. With those steps, a player at 0, a
        // finish line at 0.9 and high water first, the turns fall at 0.15, 0.5 and 0.65; the next,
        // near 1, lies past the finish line and ends the loop undrawn.
        t += highWater ? high : low;
        if (t > 1 || t >= tFinishLine) break;
        engine::Gizmos::DrawSphere(path.GetPointAtTime(t, EndOfPathInstruction::Stop), 5,
                                   highWater ? engine::Color::Green() : engine::Color::Red());
        // Flipped only after drawing, because the mark's colour tells which water has just ended.
        highWater = !highWater;
    }
    // The number of whole and part tide cycles in the run, times the seconds of one cycle. In the
    // example 0.9 / 0.5 * 10 = 18 seconds, the same as 180 units at speed 10. Which tide comes
    // first makes no difference.
    pathDuration = (tFinishLine - tPlayer) / (low + high) * (lowTideDuration + highTideDuration);
}

void MaterialFlicker::SetColor(engine::Color color) {
    material->SetColor(flickerProperty, color);
}

// Puts the material at its resting colour, so whatever the property held before does not show
// until the first Launch.
void MaterialFlicker::OnCreate() {
    SetColor(fromColor);
}

void MaterialFlicker::OnUpdate() {
    if (!isActive) return;
    const float dt = engine::Time::DeltaTime();
    // Two clocks run side by side: elapsedTime measures the whole flicker, currentOctave the place
    // within one cycle.
    elapsedTime += dt;
    currentOctave += dt;
    // The cycle starts again on the frame that reaches it, at phase 0.
    if (currentOctave >= octave) currentOctave = 0;
    // The reset above keeps the phase below 1, and `octave` must be above 0 because it is the
    // divisor. The time left over at a reset is dropped: with an octave of 0.02 and frames of
    // 0.008 s the phases run 0.4, 0.8, 0, so a real cycle lasts a whole number of frames.
    SetColor(engine::Color::Lerp(fromColor, toColor, octaveCurve.Evaluate(currentOctave / octave)));
    // Comes after the flicker colour is set, so on the last frame fromColor overwrites it and the
    // material is left at rest.
    if (elapsedTime > duration) {
        isActive = false;
        SetColor(fromColor);
    }
}

// Calling it during a flicker starts the full duration again. The colour itself first changes in
// the next OnUpdate.
void MaterialFlicker::Launch() {
    elapsedTime = 0;
    currentOctave = 0;
    isActive = true;
}

// The clocks keep their values, which does no harm since Launch clears both.
void MaterialFlicker::Stop() {
    isActive = false;
    SetColor(fromColor);
}

// Uses the same curve and blend as OnUpdate, with `test` as the phase. It touches neither the
// clocks nor isActive, so the colour stays until something sets it again.
void MaterialFlicker::Test() {
    SetColor(engine::Color::Lerp(fromColor, toColor, octaveCurve.Evaluate(test)));
}

namespace {
// Colours the object itself without asking whether it is active, then goes down the tree. An
// inactive child is skipped with its whole subtree, so an active object below it keeps its colour.
void ColorShapes(engine::SceneObject& object, engine::Color color) {
    std::vector<engine::ShapeRenderer*> shapes;
    object.GetComponents(shapes);
    for (engine::ShapeRenderer* shape : shapes) shape->SetColor(color);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        engine::SceneObject& child = object.ChildAt(i);
        if (child.ActiveSelf()) ColorShapes(child, color);
    }
}
}  // namespace

// A new `color` reaches the shapes only when this runs; shapes added or activated later need
// another call.
void ShapeColorChanger::UpdateColors() {
    ColorShapes(Owner(), color);
}

// Replaces any value loaded into `rotation` with the rotation the object has at creation.
void FixedRotation::OnCreate() {
    rotation = GetTransform().Rotation();
}

// The rotation is written back here and again in OnAfterUpdate, so a parent turned in either phase
// does not carry the object with it.
void FixedRotation::OnPhysicsStep() {
    GetTransform().SetRotation(rotation);
}

void FixedRotation::OnAfterUpdate() {
    GetTransform().SetRotation(rotation);
}

void BoundAnimatorSetter::OnStart() {
    engine::Animator* animator = Owner().GetComponentInChildren<engine::Animator>();
    if (!animator) return;
    for (const engine::Ref<engine::FeedbackPlayer>& link : feedbackAnimations) {
        if (engine::FeedbackPlayer* player = link.Get()) {
            // Taken by reference, so the player's own entries change and not copies. An animator
            // already set on a feedback is replaced, and feedbacks added after the start are not
            // bound.
            for (engine::AnimationFeedback& feedback : player->feedbacks)
                feedback.animator = animator;
        }
    }
}

void CanvasCameraSetter::OnEnable() {
    for (std::size_t i = 0; i < Owner().ComponentCount(); ++i) {
        // Searches by the interface, not by a concrete canvas type. The first component that
        // offers it gets the camera and the search ends there.
        if (auto* canvas = engine::HandlerOf<engine::CameraBinding>(Owner().ComponentAt(i))) {
            canvas->SetCamera(engine::Camera::MainOf(GetEngine()));
            return;
        }
    }
    throw engine::NullReferenceError("CanvasCameraSetter needs a canvas on its object");
}

// With qualifies the field named just before it, so the two must stay together. The lower bound of
// 0.1 on both tide durations keeps either phase from shrinking to a zero step.
ENGINE_REGISTER_TYPE(SplinePredictionTool, "SplinePredictionTool") {
    type.Field("player", &SplinePredictionTool::player)
        .Field("finishLine", &SplinePredictionTool::finishLine)
        .Field("runningSpeed", &SplinePredictionTool::runningSpeed)
        .Field("highTideDuration", &SplinePredictionTool::highTideDuration)
        .With(engine::Range::From(0.1))
        .Field("lowTideDuration", &SplinePredictionTool::lowTideDuration)
        .With(engine::Range::From(0.1))
        .Field("startWaterHigh", &SplinePredictionTool::startWaterHigh)
        .Field("display", &SplinePredictionTool::display)
        .Field("pathColor", &SplinePredictionTool::pathColor)
        .Field("pathThickness", &SplinePredictionTool::pathThickness)
        .Field("pathDuration", &SplinePredictionTool::pathDuration)
        .With(engine::ReadOnlyAttribute{})
        .Field("tPlayer", &SplinePredictionTool::tPlayer)
        .With(engine::ReadOnlyAttribute{})
        .Field("tFinishLine", &SplinePredictionTool::tFinishLine)
        .With(engine::ReadOnlyAttribute{});
}

// The clocks and isActive are not registered, being run-time state that Launch sets up.
ENGINE_REGISTER_TYPE(MaterialFlicker, "MaterialFlicker") {
    type.Field("material", &MaterialFlicker::material)
        .Field("flickerProperty", &MaterialFlicker::flickerProperty)
        .Field("fromColor", &MaterialFlicker::fromColor)
        .Field("toColor", &MaterialFlicker::toColor)
        .Field("duration", &MaterialFlicker::duration)
        .Field("octave", &MaterialFlicker::octave)
        .With(engine::Range::Above(0))
        .Field("octaveCurve", &MaterialFlicker::octaveCurve)
        .Field("test", &MaterialFlicker::test)
        .With(engine::Range::From(0, 1))
        .Method("Launch", &MaterialFlicker::Launch)
        .Method("Stop", &MaterialFlicker::Stop)
        .Operation("Test", &MaterialFlicker::Test);
}

ENGINE_REGISTER_TYPE(ShapeColorChanger, "ShapeColorChanger") {
    type.Field("color", &ShapeColorChanger::color)
        .Operation("UpdateColors", &ShapeColorChanger::UpdateColors);
}

ENGINE_REGISTER_TYPE(FixedRotation, "FixedRotation") {
    type.Field("rotation", &FixedRotation::rotation);
}

ENGINE_REGISTER_TYPE(BoundAnimatorSetter, "BoundAnimatorSetter") {
    type.Field("feedbackAnimations", &BoundAnimatorSetter::feedbackAnimations);
}

ENGINE_REGISTER_TYPE(CanvasCameraSetter, "CanvasCameraSetter") {}
