/*
 * Follows a shared TransformVariable while a TransformRegisterer publishes its object's transform
 * into it. Publishing happens once, when the component is created on first activation; later
 * enabling, disabling or destruction does not write to the variable.
 */
#include "framework/scriptable/registerers.h"

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "engine/core/log.h"
#include "framework/scriptable/variables.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::Registerers::TransformRegisterer;
using Quillfen::Variables::TransformVariable;

class TransformRegistererTest : public testing_support::EngineTest {
protected:
    TransformVariable& variable = engine.Assets().Create<TransformVariable>("Player");
};

TEST_F(TransformRegistererTest, PublishesItsTransformAtCreationAndNeverClearsIt) {
    auto& player = Create("player");
    // Creation reads the link, so the object stays inactive until transformVariable is set.
    player.SetActive(false);
    auto& registerer = player.AddComponent<TransformRegisterer>();
    registerer.transformVariable = variable;
    EXPECT_EQ(variable.value, nullptr) << "an inactive object's components are not created yet";

    player.SetActive(true);
    EXPECT_EQ(variable.value, &player.GetTransform());

    // Cleared by hand, so that a second publication on reactivation would be noticed.
    variable.value = nullptr;
    player.SetActive(false);
    player.SetActive(true);
    EXPECT_EQ(variable.value, nullptr) << "enabling again does not publish again";

    variable.value = player.GetTransform();
    registerer.SetEnabled(false);
    EXPECT_EQ(variable.value, &player.GetTransform()) << "disabling leaves it published";
    engine::DestroyImmediate(player);
    EXPECT_EQ(variable.value, nullptr) << "the weak link reads as none once the object is gone";
}

TEST_F(TransformRegistererTest, WithoutAVariableCreationFailsWithTheNullReferenceError) {
    engine::CapturedLog log;
    // Added to an active object, the component is created at once, with its link still unset.
    Create("player").AddComponent<TransformRegisterer>();
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(variable.value, nullptr);
}

}  // namespace
