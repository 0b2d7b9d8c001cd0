/*
 * Checks that a trigger volume reports the object that enters it once per entry, and again after
 * it has left and come back. A ball is moved in and out, with physics steps after each move so
 * that the overlap is noticed.
 */
#include "framework/physics/trigger_enter_event.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "support/physics_fixture.h"

namespace {

using Quillfen::Physics::TriggerEnterEvent;

class TriggerEnterEventTest : public testing_support::PhysicsTest {};

TEST_F(TriggerEnterEventTest, HandsOverTheEnteringObjectOncePerEntry) {
    engine::SceneObject& volume = StaticBox("volume", {0, 0, 0}, {2, 2, 2});
    volume.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto& event = volume.AddComponent<TriggerEnterEvent>();
    std::vector<engine::SceneObject*> entered;
    event.OnEntered.AddListener([&](engine::SceneObject* object) { entered.push_back(object); });
    engine::Rigidbody& ball = Ball("ball", {0, 5, 0});
    // Without gravity the ball stays where it is moved, so it cannot fall out and upset the count.
    ball.SetUseGravity(false);

    ball.MovePosition({0, 0, 0});
    Steps(5);
    ASSERT_EQ(entered.size(), 1u) << "staying inside is one entry";
    EXPECT_EQ(entered[0], &ball.Owner());

    ball.MovePosition({0, 5, 0});
    Steps(2);
    ball.MovePosition({0, 0.5f, 0});
    Steps(2);
    EXPECT_EQ(entered.size(), 2u) << "out and in again";
}

}  // namespace
