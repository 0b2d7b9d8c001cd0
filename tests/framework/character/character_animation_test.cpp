/*
 * Checks how a character's motion turns into animator parameters, and how skin selectors settle
 * which model is shown below a character. Controller() builds an animator on a child model and a
 * controller on the parent, which stays inactive until its fields are set. The tests move the
 * runner through a component, a physics body or direct calls, advance frames or physics steps and
 * read the parameters back. The selector tests build their own children, one of them with a
 * template from the temporary content folder that the fixture writes.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/scene/instantiate.h"
#include "framework/character/character_animation_controller.h"
#include "framework/character/skin_selector.h"
#include "support/physics_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::Vector3;
using Quillfen::Character::CharacterAnimationController;
using Quillfen::Character::LowpolySkinSelector;
using Quillfen::Character::SkinSelector;
using Quillfen::References::FloatReference;

// Moves its object at a steady velocity every frame.
class Mover : public engine::Component {
public:
    Vector3 velocity;
    // Scaling by the frame's time makes the velocity a number of units per second, whatever the
    // length of a frame, and leaves the object where it is while the time scale is 0.
    void OnUpdate() override { GetTransform().Translate(velocity * engine::Time::DeltaTime()); }
};

ENGINE_REGISTER_TYPE(Mover, "Mover") {}

// Idle is the state the layer starts in, and the Jump trigger leads to Jumping from any state but
// Jumping itself. Grounded starts as true, so a false value read later has to come from the
// controller.
constexpr const char* kGraph = R"({"type": "AnimatorController",
  "parameters": [{"name": "Normalized Speed", "type": "Float"}, {"name": "Vertical Velocity", "type": "Float"},
                 {"name": "Grounded", "type": "Bool", "defaultBool": true}, {"name": "Jump", "type": "Trigger"}],
  "layers": [{"states": [{"name": "Idle"}, {"name": "Jumping"}],
    "anyStateTransitions": [{"to": "Jumping", "canTransitionToSelf": false,
                             "conditions": [{"parameter": "Jump", "mode": "If"}]}]}]})";

class CharacterAnimationTest : public testing_support::PhysicsTest {
protected:
    testing_support::TempFolder content{"character-animation"};
    engine::SceneObject& runner = Create("Runner");
    engine::Animator* animator = nullptr;

    CharacterAnimationTest() {
        content.Write("assets/Runner.json", kGraph);
        content.Write("templates/Fox.json", R"({"objects": [
          {"id": "fox", "name": "Fox"}, {"id": "tail", "name": "Tail", "parent": "#fox"}]})");
        // The root is set once both files are written. The template's Tail names "#fox" as its
        // parent, so a full clone is a Fox with a Tail below it.
        engine.Assets().SetContentRoot(content.Path());
    }

    // On `on` (the runner by default), with a model below it that has an animator.
    CharacterAnimationController& Controller(CharacterAnimationController::VelocitySource source,
                                             float maxSpeed, bool canJump = true,
                                             engine::SceneObject* on = nullptr) {
        // The local name hides the fixture's member, hence this->runner: without an object passed
        // in, the fixture's own runner is used.
        engine::SceneObject& runner = on ? *on : this->runner;
        runner.SetActive(false);
        engine::SceneObject& model = scene.CreateObject("Model", &runner.GetTransform());
        // The member points to the animator made last. A test that calls Controller() twice must
        // keep the first pointer itself.
        animator = &model.AddComponent<engine::Animator>();
        // A cast to a reference throws std::bad_cast when the asset has another type, so a broken
        // graph stops the test here and not at some later reading.
        animator->controller =
            &dynamic_cast<engine::AnimatorController&>(engine.Assets().Load("Runner"));
        auto& controller = runner.AddComponent<CharacterAnimationController>();
        controller.velocitySource = source;
        controller.maxSpeed = FloatReference(maxSpeed);
        controller.canJump = canJump;
        runner.SetActive(true);
        return controller;
    }

    float Speed() { return animator->GetFloat("Normalized Speed"); }
};

TEST_F(CharacterAnimationTest, TheCalculatedSpeedOfARunnerThatStopsDeadFallsOffInFifths) {
    auto& mover = runner.AddComponent<Mover>();
    mover.velocity = {0, 0, 5};
    Controller(CharacterAnimationController::VelocitySource::Calculated, 1);
    // The run must last longer than five frames, so that samples from the start no longer weigh on
    // the speed when the runner stops.
    Simulate(0.2f);  // ten frames at a steady speed
    EXPECT_NEAR(Speed(), 5, 1e-3f);
    mover.velocity = Vector3::Zero();
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Tick();
        seen.push_back(Speed() / 5);
    }
    // These are the values of a mean over five samples. The first frame at rest leaves four
    // samples of 5 and one of 0, so 20 / 5 = 4, which is 0.8 of the full speed. Each further frame
    // takes away another fifth; the fifth frame reaches 0 and the sixth shows that it stays there.
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "sample " << i + 1;
}

TEST_F(CharacterAnimationTest, TheCalculatedSpeedStartsFromWhereTheRunnerStands) {
    // The position is set before the controller comes alive. If it measured its first step from
    // the origin, 100 units in one frame would show up as a huge speed.
    runner.GetTransform().SetPosition({100, 0, 0});
    Controller(CharacterAnimationController::VelocitySource::Calculated, 1);
    Tick();
    EXPECT_FLOAT_EQ(Speed(), 0) << "no leap from the origin";
}

TEST_F(CharacterAnimationTest, ThePausedGameSaysNothingOfTheSpeed) {
    auto& mover = runner.AddComponent<Mover>();
    mover.velocity = {0, 0, 5};
    Controller(CharacterAnimationController::VelocitySource::Calculated, 1);
    Simulate(0.2f);
    // Frames still run at a time scale of 0, but each lasts no time. Distance over time would then
    // be 0 / 0, which is not a number, so the controller has to keep its last speed of 5.
    engine.GetClock().timeScale = 0;
    Simulate(0.1f);
    EXPECT_NEAR(Speed(), 5, 1e-3f) << "no sample divides by a frame of no time";
}

TEST_F(CharacterAnimationTest, TheSpeedIsHorizontalOverMaxSpeedAndTheVerticalVelocityGoesApart) {
    auto& controller = Controller(CharacterAnimationController::VelocitySource::Script, 10);
    // The horizontal part of (6, 3, 8) is the root of 36 + 64, so 10, and over the maximum of 10
    // it gives 1; the 3 is passed on undivided. For (12, 0, 16) the length is 20, which gives 2.
    controller.UpdateVelocity({6, 3, 8});
    Tick();
    EXPECT_FLOAT_EQ(Speed(), 1);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical Velocity"), 3);
    controller.UpdateVelocity({12, 0, 16});
    Tick();
    EXPECT_FLOAT_EQ(Speed(), 2) << "not clamped";
}

TEST_F(CharacterAnimationTest, ThePhysicsBodySourceReadsTheBodysVelocity) {
    auto& body = runner.AddComponent<engine::Rigidbody>();
    // Without gravity the body keeps the velocity it is given, so 3 over the maximum of 2 gives
    // 1.5.
    body.SetUseGravity(false);
    runner.AddComponent<engine::SphereCollider>();
    Controller(CharacterAnimationController::VelocitySource::PhysicsBody, 2);
    body.SetVelocity({0, 0, 3});
    Steps(3);
    EXPECT_FLOAT_EQ(Speed(), 1.5f);
}

TEST_F(CharacterAnimationTest, AJumpSetsTheTriggerOnlyWhenTheRunnerCanJump) {
    auto& jumper = Controller(CharacterAnimationController::VelocitySource::Script, 1);
    engine::Animator& jumping = *animator;
    auto& grounded = Controller(CharacterAnimationController::VelocitySource::Script, 1, false,
                                &Create("Other"));
    Tick();
    jumper.Jump();
    grounded.Jump();
    // The animator acts on a trigger when it next updates, so the jump needs a frame before the
    // state can be checked. SetGrounded, further down, is read back without one, so it has to
    // write its parameter at once.
    Tick();
    EXPECT_TRUE(jumping.GetCurrentAnimatorStateInfo(0).IsName("Jumping"));
    // Makes sure that the two checks look at different animators: the second call of Controller()
    // must have moved the member on.
    ASSERT_NE(animator, &jumping);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "it cannot jump";
    jumper.SetGrounded(false);
    EXPECT_FALSE(jumping.GetBool("Grounded"));
}

// The controller finds its animator among the objects below it, and a selector replaces such
// objects. Running first, the controller could hold on to a model that is about to be removed.
TEST_F(CharacterAnimationTest, TheControllerRunsAfterTheSkinSelector) {
    const auto& registry = engine::TypeRegistry::Instance();
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(CharacterAnimationController)),
              registry.ExecutionOrderOf(typeid(SkinSelector)) + 10);
}

TEST_F(CharacterAnimationTest, ASkinSelectorReplacesItsChildrenWithACloneOfItsSkin) {
    engine::SceneObject& skins = scene.CreateObject("Skin", &runner.GetTransform());
    // Kept inactive so that the old children and the skin are in place before the selector comes
    // alive and swaps them.
    skins.SetActive(false);
    scene.CreateObject("Old", &skins.GetTransform());
    scene.CreateObject("Older", &skins.GetTransform());
    auto& selector = skins.AddComponent<SkinSelector>();
    selector.skin = engine.Assets().LoadTemplate("Fox");
    skins.SetActive(true);
    ASSERT_EQ(skins.ChildCount(), 1u);
    EXPECT_EQ(skins.ChildAt(0).Name(), "Fox");
    EXPECT_EQ(selector.instantiatedSkin.Get(), &skins.ChildAt(0));
    EXPECT_EQ(skins.ChildAt(0).ChildAt(0).Name(), "Tail") << "the whole model";

    // A copy of the runner starts from the copy of the clone, which it replaces.
    engine::SceneObject& copy = engine::Instantiate(runner);
    // The clone was copied along with the runner, so the copied selector must remove it before
    // adding its own, or there would be two children. Its reference must point into the copy and
    // not to the original's skin.
    engine::SceneObject& copiedSkins = copy.ChildAt(0);
    ASSERT_EQ(copiedSkins.ChildCount(), 1u);
    EXPECT_EQ(copiedSkins.GetComponent<SkinSelector>()->instantiatedSkin.Get(),
              &copiedSkins.ChildAt(0));
}

TEST_F(CharacterAnimationTest, ALowpolySelectorShowsOneOfItsCandidates) {
    // Builds an object with a "Models" child that holds the candidates, and returns that child so
    // that the caller can count what is shown. The flag is set before the object comes alive,
    // because the choice is made then.
    const auto selector = [&](const char* name, int candidates,
                              bool random) -> engine::SceneObject& {
        engine::SceneObject& skins = Create(name);
        skins.SetActive(false);
        engine::SceneObject& models = scene.CreateObject("Models", &skins.GetTransform());
        for (int i = 0; i < candidates; ++i)
            scene.CreateObject(("Model " + std::to_string(i)).c_str(), &models.GetTransform());
        skins.AddComponent<LowpolySkinSelector>().random = random;
        skins.SetActive(true);
        return models;
    };
    const auto shown = [](const engine::SceneObject& models) {
        int count = 0;
        for (std::size_t i = 0; i < models.ChildCount(); ++i)
            count += models.ChildAt(i).ActiveSelf();
        return count;
    };
    EXPECT_EQ(shown(selector("Three", 3, true)), 1);
    const engine::SceneObject& single = selector("One", 1, true);
    EXPECT_TRUE(single.ChildAt(0).ActiveSelf()) << "a single candidate is always the one";
    EXPECT_EQ(shown(selector("As authored", 3, false)), 3);

    // Without the random flag all three models stay shown, so the later count of 1 is the work of
    // SelectSkin() alone.
    engine::SceneObject& models = selector("Chosen", 3, false);
    auto& chooser = *models.Parent()->GetComponent<LowpolySkinSelector>();
    EXPECT_EQ(chooser.GetAllSkins().size(), 3u);
    chooser.skin = models.ChildAt(1);
    chooser.SelectSkin();
    EXPECT_TRUE(models.ChildAt(1).ActiveSelf());
    EXPECT_EQ(shown(models), 1);

    EXPECT_NO_THROW(Create("Empty").AddComponent<LowpolySkinSelector>().random = true);
}

}  // namespace
