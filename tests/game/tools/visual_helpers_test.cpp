/*
 * Exercises small presentation components by setting up a few objects, letting frames pass and
 * reading what the components wrote. The prediction tool runs in an engine in edit mode, and its
 * result is the list of spheres it draws and the duration it stores. The other components run in
 * an ordinary engine and act at different moments: on being enabled, on the first frame, on each
 * frame, or when called. That moment decides whether a test has to tick before it checks.
 */
#include "game/tools/visual_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/camera_binding.h"
#include "engine/render/editor_drawing.h"
#include "engine/render/material.h"
#include "engine/render/shape_renderer.h"
#include "engine/services/feedback_player.h"
#include "engine/spline/path_creator.h"
#include "engine/ui/canvas.h"
#include "framework/scriptable/variables.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Vector3;

class PredictionTest : public ::testing::Test {
protected:
    // Static, because it is called to initialise the engine member, and edit mode has to be set
    // before the engine is constructed.
    static engine::EngineSettings Editing() {
        engine::EngineSettings settings;
        settings.editMode = true;
        return settings;
    }
    // The scene and the drawing below are taken from this engine, so it must stay declared ahead
    // of them.
    engine::Engine engine{Editing()};
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    engine::EditorDrawing& drawing = engine::EditorDrawing::Of(engine);
    SplinePredictionTool* tool = nullptr;

    // A straight path 1,000 long along +z, the player at its start, the finish line at 950.
    void SetUp() override {
        engine::SceneObject& track = scene.CreateObject("Track");
        track.AddComponent<engine::PathCreator>().SetBezierPath(
            engine::BezierPath::ThroughAnchors(std::vector<Vector3>{{0, 0, 0}, {0, 0, 1000}}));
        tool = &track.AddComponent<SplinePredictionTool>();
        engine::SceneObject& player = scene.CreateObject("Player");
        engine::SceneObject& finish = scene.CreateObject("Finish");
        // The finish line stands 3 to the side of the path, while its distance along the path is
        // 950.
        finish.GetTransform().SetPosition({3, 0, 950});
        tool->player = &player.GetTransform();
        tool->finishLine = &finish.GetTransform();
    }
};

TEST_F(PredictionTest, MarksEachTurnOfTheTideUpToTheFinishLineAndPredictsTheRunsDuration) {
    auto& speed = engine.Assets().Create<Quillfen::Variables::FloatVariable>("Speed");
    speed.value = 10;
    tool->runningSpeed = Quillfen::References::FloatReference(&speed);
    engine.Tick(0.02f);
    const std::vector<engine::GizmoSphere>& spheres = drawing.Spheres();
    // The player and the finish line come first, then the turns: nine full pairs up to t = 0.90
    // and a single one at 0.93, which makes 19.
    ASSERT_EQ(spheres.size(), 2u + 19u);
    EXPECT_EQ(spheres[0].color, Color::Cyan());
    EXPECT_EQ(spheres[0].radius, 7);
    EXPECT_EQ(spheres[0].center, (Vector3{0, 0, 0}));
    EXPECT_EQ(spheres[1].color, (Color{1, 0.8f, 0.6f, 1}));
    EXPECT_NEAR(spheres[1].center.z, 950, 0.01f);
    // t 0.03 green, 0.10 red, 0.13 green, 0.20 red, ... 0.90 red, 0.93 green; 1.0 is past the line.
    for (std::size_t i = 2; i < spheres.size(); ++i) {
        const std::size_t k = i - 2;
        // Pairs repeat every 0.1 of the path. For k = 0 this is 0.03, for k = 1 it is 0.1, and for
        // the last, k = 18, it is 0.9 + 0.03 = 0.93, or z = 930.
        const float t = 0.1f * static_cast<float>(k / 2) + (k % 2 == 0 ? 0.03f : 0.1f);
        EXPECT_NEAR(spheres[i].center.z, 1000 * t, 0.05f) << k;
        EXPECT_EQ(spheres[i].radius, 5);
        EXPECT_EQ(spheres[i].color, k % 2 == 0 ? Color::Green() : Color::Red()) << k;
    }
    // From the player at 0 to the finish line at 950, at a speed of 10, takes 95.
    EXPECT_NEAR(tool->pathDuration, 95, 1e-3f);
}

TEST_F(PredictionTest, AConstantSpeedGivesOnlyThePlayerAndTheFinishLine) {
    tool->runningSpeed = Quillfen::References::FloatReference(10.0f);
    // A value the prediction would not give, so finding it again shows that the duration was not
    // written for a constant speed.
    tool->pathDuration = 42;
    engine.Tick(0.02f);
    EXPECT_EQ(drawing.Spheres().size(), 2u);
    EXPECT_EQ(tool->pathDuration, 42);
    // The two spheres of the frame before must be gone too, so the drawing does not carry them
    // over.
    tool->display = false;
    engine.Tick(0.02f);
    EXPECT_TRUE(drawing.Spheres().empty());
}

class VisualHelpersTest : public testing_support::EngineTest {};

TEST_F(VisualHelpersTest, AFlickerEndsOnTheFirstFrameAfterItsDurationAtItsRestColour) {
    auto& material = engine.Assets().Create<engine::Material>("Lava");
    engine::SceneObject& object = Create("Lava");
    // Kept inactive until the colours and curve are set, because enabling already writes the
    // starting colour to the material.
    object.SetActive(false);
    auto& flicker = object.AddComponent<MaterialFlicker>();
    flicker.material = &material;
    flicker.fromColor = Color::Black();
    flicker.toColor = Color::White();
    flicker.octave = 1;
    flicker.octaveCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    object.SetActive(true);
    EXPECT_EQ(material.GetColor("_FlickerColor"), Color::Black());
    flicker.Launch();
    // Frames of a quarter second: 20 of them make exactly 5 s, which is not yet after it.
    for (int frame = 1; frame <= 19; ++frame) Tick(0.25f);
    EXPECT_EQ(material.GetColor("_FlickerColor"),
              Color::Lerp(Color::Black(), Color::White(), 0.75f));
    Tick(0.25f);
    // At exactly 5 s the flicker still runs; the end needs a time beyond it, which the next frame,
    // at 5.25 s, brings.
    EXPECT_TRUE(flicker.isActive);
    Tick(0.25f);
    EXPECT_FALSE(flicker.isActive);
    EXPECT_EQ(material.GetColor("_FlickerColor"), Color::Black());
    flicker.test = 0.5f;
    // Works with no flicker running, and shows the colour for the given blend: halfway from black
    // to white, with alpha 1 as in both.
    flicker.Test();
    EXPECT_EQ(material.GetColor("_FlickerColor"), (Color{0.5f, 0.5f, 0.5f, 1}));
}

// Turns its object a little every frame.
class Spin : public engine::Component {
public:
    void OnUpdate() override { GetTransform().Rotate({0, 37, 11}); }
};

TEST_F(VisualHelpersTest, AFixedRotationKeepsItsWorldRotationUnderASpinningParent) {
    engine::SceneObject& parent = Create("Parent");
    parent.AddComponent<Spin>();
    engine::SceneObject& child = Create("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    // Set while the parent is still unturned and before the component is added, so this is the
    // rotation it has to keep.
    child.GetTransform().SetRotation(engine::Quaternion::Euler(10, 20, 30));
    const engine::Quaternion initial = child.GetTransform().Rotation();
    child.AddComponent<FixedRotation>();
    for (int frame = 0; frame < 10; ++frame) {
        Tick(0.05f);
        // Without the component the child would be carried along by the parent's 37 and 11 degrees
        // a frame, so its rotation has to be restored after the parent has turned.
        EXPECT_EQ(child.GetTransform().Rotation(), initial) << frame;
    }
    // Makes sure the parent did turn; under a still parent the checks above would prove nothing.
    EXPECT_NE(parent.GetTransform().Rotation(), engine::Quaternion::Identity());
}

TEST_F(VisualHelpersTest, ShapeColoursReachTheObjectAndItsActiveDescendantsOnly) {
    engine::SceneObject& root = Create("Root");
    auto& disc = root.AddComponent<engine::DiscShape>();
    engine::SceneObject& shown = Create("Shown");
    shown.GetTransform().SetParent(&root.GetTransform());
    auto& rectangle = shown.AddComponent<engine::RectangleShape>();
    engine::SceneObject& hidden = Create("Hidden");
    hidden.GetTransform().SetParent(&root.GetTransform());
    auto& hiddenDisc = hidden.AddComponent<engine::DiscShape>();
    // The shape stays attached and below the root, so its inactive object is the sole reason for
    // it to be passed over.
    hidden.SetActive(false);
    auto& changer = root.AddComponent<ShapeColorChanger>();
    EXPECT_EQ(changer.color, Color::Blue());
    changer.UpdateColors();
    EXPECT_EQ(disc.GetColor(), Color::Blue());
    EXPECT_EQ(rectangle.GetColor(), Color::Blue());
    // Still white, the colour it had without being given one.
    EXPECT_EQ(hiddenDisc.GetColor(), Color::White());
}

TEST_F(VisualHelpersTest, TheBoundAnimatorIsTheFirstOnTheObjectOrBelowItBeforeTheFirstFrame) {
    engine::SceneObject& button = Create("Button");
    engine::SceneObject& model = Create("Model");
    model.GetTransform().SetParent(&button.GetTransform());
    auto& animator = model.AddComponent<engine::Animator>();
    auto& press = Create("Press").AddComponent<engine::FeedbackPlayer>();
    // Two entries, to show that the animator reaches all of a player's feedbacks and not just the
    // first.
    press.feedbacks.resize(2);
    auto& setter = button.AddComponent<BoundAnimatorSetter>();
    // The null entry has to be skipped. The list is filled in after the component is added, which
    // works because the binding waits for the first frame.
    setter.feedbackAnimations = {&press, nullptr};
    EXPECT_EQ(press.feedbacks[0].animator.Get(), nullptr);
    Tick();
    // The player sits on an object of its own, so the animator comes from below the setter's
    // object and not from the player's.
    EXPECT_EQ(press.feedbacks[0].animator.Get(), &animator);
    EXPECT_EQ(press.feedbacks[1].animator.Get(), &animator);

    auto& lone = Create("Lone").AddComponent<engine::FeedbackPlayer>();
    lone.feedbacks.resize(1);
    // With no animator on the object or below it, the feedback is left unbound.
    Create("Bare").AddComponent<BoundAnimatorSetter>().feedbackAnimations = {&lone};
    Tick();
    EXPECT_EQ(lone.feedbacks[0].animator.Get(), nullptr);
}

TEST_F(VisualHelpersTest, ACanvasTakesTheMainCameraEachTimeItIsEnabled) {
    auto& main = Create("Main Camera").AddComponent<engine::Camera>();
    engine::SceneObject& hud = Create("HUD");
    auto& canvas = hud.AddComponent<engine::Canvas>();
    auto& setter = hud.AddComponent<CanvasCameraSetter>();
    // No frame has passed: adding the component to an active object enables it, and it looks up
    // the camera then. The camera and the canvas therefore have to exist first.
    EXPECT_EQ(canvas.worldCamera.Get(), &main);
    // Cleared by hand, so that the camera found after switching the component off and on must have
    // been assigned anew.
    canvas.worldCamera = nullptr;
    setter.SetEnabled(false);
    setter.SetEnabled(true);
    EXPECT_EQ(canvas.worldCamera.Get(), &main);

    engine::CapturedLog log;
    // This object has no canvas, and the error is due as soon as the component is added, again
    // without a frame.
    Create("Bare").AddComponent<CanvasCameraSetter>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CanvasCameraSetter needs a canvas"));
}

}  // namespace
