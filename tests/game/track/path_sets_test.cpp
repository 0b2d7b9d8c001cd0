/*
 * Checks that paths and runners enter the shared sets when enabled and leave them when disabled.
 * Creators and vertex paths sit in two parallel sets, so an entry has to go from both at the same
 * index for the rest to stay paired. The other tests follow a runner published through a variable
 * and a path listed in an extra set.
 */
#include "game/track_fixture.h"

namespace {

using engine::Ref;

class PathSetsTest : public testing_support::TrackTest {};

TEST_F(PathSetsTest, DisablingAPathKeepsTheOthersPairedAndInOrder) {
    engine::PathCreator& a = StraightPath("a", 0);
    engine::PathCreator& b = StraightPath("b", 20);
    engine::PathCreator& c = StraightPath("c", 40);
    ASSERT_EQ(pathCreators.Items.size(), 3u);
    // Removing the first entry is the telling case: b and c both have to move down one place, in
    // both sets.
    a.Owner().SetActive(false);
    ASSERT_EQ(pathCreators.Items.size(), 2u);
    ASSERT_EQ(vertexPaths.Items.size(), 2u);
    EXPECT_EQ(pathCreators.Items[0].Get(), &b);
    EXPECT_EQ(pathCreators.Items[1].Get(), &c);
    EXPECT_EQ(vertexPaths.Items[0].Get(), &b.Path());
    EXPECT_EQ(vertexPaths.Items[1].Get(), &c.Path());
    a.Owner().SetActive(true);
    EXPECT_EQ(pathCreators.Items[2].Get(), &a) << "re-enabling appends";
    EXPECT_EQ(vertexPaths.Items[2].Get(), &a.Path());
}

TEST_F(PathSetsTest, RunnersListThemselvesWhileEnabledAndPublishThroughAVariable) {
    PathFollower& first = AddFollower("first", {});
    PathFollower& second = AddFollower("second", {});
    ASSERT_EQ(runners.Items.size(), 2u);
    second.Owner().SetActive(false);
    ASSERT_EQ(runners.Items.size(), 1u);
    EXPECT_EQ(runners.Items[0].Get(), &first);

    auto& player = engine.Assets().Create<PathFollowerVariable>("Player");
    engine::SceneObject& object = first.Owner();
    // Switched off while the component is added, so that its link is set before it is enabled and
    // publishes the runner.
    object.SetActive(false);
    object.AddComponent<PathFollowerRegisterer>().pathFollowerVariable = player;
    object.SetActive(true);
    EXPECT_EQ(player.value.Get(), &first);
    PathFollowerReference reference{Ref<PathFollowerVariable>(player)};
    EXPECT_EQ(reference.Value().Get(), &first);

    engine::DestroyImmediate(object);
    EXPECT_FALSE(player.value) << "the link reads none once the runner is gone";
    EXPECT_TRUE(runners.Items.empty());
}

TEST_F(PathSetsTest, AVertexPathRegistererLooksThePathUpEachTime) {
    engine::PathCreator& path = StraightPath("a");
    auto& extra = engine.Assets().Create<VertexPathRuntimeSet>("Extra");
    engine::SceneObject& object = path.Owner();
    object.SetActive(false);
    object.AddComponent<VertexPathRuntimeSetRegisterer>().vertexPathRuntimeSet = extra;
    object.SetActive(true);
    ASSERT_EQ(extra.Items.size(), 1u);
    EXPECT_EQ(extra.Items[0].Get(), &path.Path());
    // Leaving the set depends on finding the same path that was added on enabling.
    object.SetActive(false);
    EXPECT_TRUE(extra.Items.empty());
}

}  // namespace
