/*
 * Copies object trees from a loaded template and from live objects, then checks where the links,
 * values and poses of the copies end up. Links between parts of the copied tree must be redirected
 * into the copy, while links to outside objects and assets keep their target. The fixture opens
 * the test project and makes one scene, in which the copies are created. Probe components hold the
 * links and count the calls they get, so a test can also tell whether a copy has come to life.
 */
#include "engine/scene/instantiate.h"

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "engine/content/content_types.h"
#include "engine/content/registration.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/scene_manager.h"

namespace content_test {
namespace {

using engine::Vector3;

class InstantiateTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::Scene* scene = nullptr;
    InstantiateTest() {
        // The project comes first, since templates and assets are looked up in it by path.
        UseFixtureProject(engine);
        scene = &engine.Scenes().CreateScene("play");
    }
};

TEST_F(InstantiateTest, TemplateCopyLinksIntoItselfAndKeepsOutsideLinks) {
    engine::SceneObject& runnerTemplate = engine.Assets().LoadTemplate("runners/Runner");
    EXPECT_FALSE(runnerTemplate.GetComponent<ContentProbe>()->created) << "templates stay inert";
    EXPECT_EQ(&engine.Assets().LoadTemplate("runners/Runner"), &runnerTemplate)
        << "loaded once per path";

    engine::SceneObject& a =
        engine::Instantiate(runnerTemplate, Vector3{5, 0, 0}, engine::Quaternion::Identity());
    engine::SceneObject& b = engine::Instantiate(runnerTemplate);
    ContentProbe& rootA = *a.GetComponent<ContentProbe>();
    ContentProbe& bodyA = *a.GetTransform().GetChild(0).Owner().GetComponent<ContentProbe>();
    ContentProbe& rootB = *b.GetComponent<ContentProbe>();

    EXPECT_EQ(rootA.partner.Get(), &bodyA) << "a link inside the template points into the copy";
    EXPECT_EQ(bodyA.partner.Get(), &rootA);
    EXPECT_EQ(rootA.home.Get(), &bodyA.Owner());
    // Each copy has a body of its own, so the second root must not point at the first one's.
    EXPECT_NE(rootB.partner.Get(), &bodyA);
    EXPECT_EQ(rootA.shared.Get(), &engine.Assets().Load("variables/Speed")) << "assets stay shared";
    EXPECT_EQ(rootA.label, "template");
    EXPECT_EQ(a.GetTransform().Position(), (Vector3{5, 0, 0}));
    // The template's body sits one unit above its root, so a root at (5, 0, 0) puts it at (5, 1,
    // 0).
    EXPECT_EQ(bodyA.GetTransform().Position(), (Vector3{5, 1, 0}));
    EXPECT_EQ(rootA.created, 1);
    EXPECT_EQ(bodyA.enabled, 1);
    EXPECT_EQ(&a.GetScene(), scene);
}

TEST_F(InstantiateTest, LiveCopyKeepsLinksToObjectsOutsideTheCopiedSubtree) {
    // Not below the original, so the link to it must survive the copy unchanged; the child is, so
    // the link to it must move to the copied child.
    engine::SceneObject& outsider = scene->CreateObject("outsider");
    engine::SceneObject& original = scene->CreateObject("original");
    engine::SceneObject& child = scene->CreateObject("child", &original.GetTransform());
    auto& probe = original.AddComponent<ContentProbe>();
    probe.home = outsider;
    probe.partner = child.AddComponent<ContentProbe>();
    probe.laps = 7;
    probe.cheers = 99;  // run-time state, not authored: not copied
    original.GetTransform().SetPosition({1, 2, 3});

    engine::Transform& parent = scene->CreateObject("parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    // Given a component, the call copies its whole object with the children and returns the
    // matching component of the copy.
    ContentProbe& copy = engine::Instantiate(probe, &parent);
    EXPECT_EQ(copy.home.Get(), &outsider);
    EXPECT_EQ(&copy.partner->Owner(), &copy.Owner().GetTransform().GetChild(0).Owner());
    EXPECT_EQ(copy.laps, 7);
    EXPECT_EQ(copy.cheers, 0);
    EXPECT_EQ(copy.GetTransform().LocalPosition(), (Vector3{1, 2, 3}))
        << "local pose under the new parent";
    // The local (1, 2, 3) under a parent at (10, 0, 0) gives 10 + 1 = 11 on the x axis.
    EXPECT_EQ(copy.GetTransform().Position(), (Vector3{11, 2, 3}));

    // With true as the last argument the world pose is kept instead, so the parent's offset does
    // not show.
    engine::SceneObject& inWorld = engine::Instantiate(original, &parent, true);
    EXPECT_EQ(inWorld.GetTransform().Position(), (Vector3{1, 2, 3}));
}

TEST_F(InstantiateTest, InactiveOriginalGivesAnInactiveUncreatedCopy) {
    engine::SceneObject& original = scene->CreateObject("sleeper");
    original.AddComponent<ContentProbe>();
    original.SetActive(false);
    engine::SceneObject& copy = engine::Instantiate(original);
    // The inactive state is copied too, and creation waits for the first activation: the count
    // goes from 0 to 1 only after SetActive.
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(copy.GetComponent<ContentProbe>()->created, 0);
    copy.SetActive(true);
    EXPECT_EQ(copy.GetComponent<ContentProbe>()->created, 1);
}

}  // namespace
}  // namespace content_test
