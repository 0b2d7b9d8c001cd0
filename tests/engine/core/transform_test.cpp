/*
 * Checks how positions, rotations and scales pass through a hierarchy of transforms, and how the
 * hierarchy itself is changed and searched. The fixture builds a parent that is moved, turned and
 * scaled, so a world value comes out right only if all three are applied in the proper order. Some
 * tests change an ancestor after reading a descendant, which exposes world poses that were cached
 * and not refreshed.
 */
#include <cmath>

#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using testing_support::EngineTest;

class TransformTest : public EngineTest {
protected:
    Transform& parent = Create("parent").GetTransform();
    Transform& child = scene.CreateObject("child", &parent).GetTransform();

    void SetUp() override {
        parent.SetPosition({10, 0, 0});
        parent.SetRotation(Quaternion::Euler(0, 90, 0));
        parent.SetLocalScale({2, 2, 2});
        child.SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformTest, WorldPoseComposesThroughTheParent) {
    // Parent turned 90 degrees to the right and doubled: the child's local forward is world +x.
    EXPECT_EQ(child.Position(), (Vector3{12, 0, 0}));
    EXPECT_EQ(child.Forward(), Vector3::Right());
    EXPECT_EQ(child.LossyScale(), (Vector3{2, 2, 2}));

    // The child is now 4 above the parent. The turn about y leaves that offset alone and the scale
    // of 2 halves it, giving a local height of 2.
    child.SetPosition({10, 4, 0});
    EXPECT_EQ(child.LocalPosition(), (Vector3{0, 2, 0}));
    child.SetRotation(Quaternion::Identity());
    // To face world forward the child must undo the parent's 90 degrees.
    EXPECT_EQ(child.LocalRotation(), Quaternion::Euler(0, -90, 0));
}

TEST_F(TransformTest, CachedWorldPosesFollowEveryChangeAboveThem) {
    Transform& grandchild = scene.CreateObject("grandchild", &child).GetTransform();
    grandchild.SetLocalPosition({0, 0, 1});
    // The child sits at x = 10 + 2, and the grandchild's own local unit is doubled as well, adding
    // another 2.
    EXPECT_EQ(grandchild.Position(), (Vector3{14, 0, 0}));  // read once: now cached

    parent.SetLocalScale({1, 1, 1});
    // With the scale gone, both local units count once: 10 + 1 + 1. Without the turn, below, the
    // same two units lie along z.
    EXPECT_EQ(grandchild.Position(), (Vector3{12, 0, 0}));
    parent.SetRotation(Quaternion::Identity());
    EXPECT_EQ(grandchild.Position(), (Vector3{10, 0, 2}));
    EXPECT_EQ(grandchild.Rotation(), Quaternion::Identity());
    child.SetLocalPosition({0, 5, 0});
    EXPECT_EQ(grandchild.Position(), (Vector3{10, 5, 1}));

    // Reading the parent alone leaves the descendants to refresh on their own first read.
    parent.SetPosition({0, 0, 0});
    EXPECT_EQ(parent.Position(), Vector3::Zero());
    EXPECT_EQ(grandchild.Position(), (Vector3{0, 5, 1}));

    Transform& other = Create("other").GetTransform();
    other.SetPosition({0, 100, 0});
    // Passing false keeps the local pose, so the grandchild lands one unit in front of its new
    // parent and loses the old one's influence.
    grandchild.SetParent(&other, false);
    EXPECT_EQ(grandchild.Position(), (Vector3{0, 100, 1}));
    EXPECT_EQ(grandchild.LossyScale(), Vector3::One());
}

TEST_F(TransformTest, PointsDirectionsAndVectorsBothWays) {
    struct Case {
        Vector3 local;
        Vector3 point, direction, vector;
    };
    // A point is scaled, turned and moved, a direction is only turned, and a vector is turned and
    // scaled but not moved. So (0, 3, 0) becomes height 6 as a point, 3 as a direction and 6 as a
    // vector.
    const Case cases[] = {
        {{0, 0, 1}, {12, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {{1, 0, 0}, {10, 0, -2}, {0, 0, -1}, {0, 0, -2}},
        {{0, 3, 0}, {10, 6, 0}, {0, 3, 0}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parent.TransformPoint(c.local), c.point);
        EXPECT_EQ(parent.InverseTransformPoint(c.point), c.local);
        EXPECT_EQ(parent.TransformDirection(c.local), c.direction);
        EXPECT_EQ(parent.InverseTransformDirection(c.direction), c.local);
        EXPECT_EQ(parent.TransformVector(c.local), c.vector);
        EXPECT_EQ(parent.InverseTransformVector(c.vector), c.local);
    }
}

TEST_F(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
    Transform& other = Create("other").GetTransform();
    other.SetPosition({0, 5, 0});

    child.SetParent(&other);  // keeps the world pose
    EXPECT_EQ(child.Position(), (Vector3{12, 0, 0}));
    // The new parent is 5 up and neither turned nor scaled, so the local position is the world
    // position less that 5.
    EXPECT_EQ(child.LocalPosition(), (Vector3{12, -5, 0}));
    EXPECT_EQ(child.Forward(), Vector3::Right());
    EXPECT_EQ(child.LossyScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(parent.ChildCount(), 0);
    EXPECT_EQ(&other.GetChild(0), &child);

    child.SetParent(&parent, false);  // keeps the local pose
    // The local numbers stay as they were under the other parent, so the world position is what
    // changes this time.
    EXPECT_EQ(child.LocalPosition(), (Vector3{12, -5, 0}));
    EXPECT_EQ(child.Parent(), &parent);

    child.SetParent(nullptr);
    EXPECT_EQ(child.Parent(), nullptr);
    // The detached child becomes a root of the scene beside the two parents.
    EXPECT_EQ(scene.RootCount(), 3u);
}

TEST_F(TransformTest, CyclesAreRefused) {
    engine::CapturedLog log;
    // The child already hangs below the parent, so this would close a loop. The call must log one
    // error and leave the parent a root.
    parent.SetParent(&child);
    EXPECT_EQ(parent.Parent(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(TransformTest, ChildrenEnumerateInOrderAndFindByPath) {
    Transform& second = scene.CreateObject("second", &parent).GetTransform();
    Transform& grandchild = scene.CreateObject("leaf", &second).GetTransform();
    ASSERT_EQ(parent.ChildCount(), 2);
    EXPECT_EQ(&parent.GetChild(0), &child);
    EXPECT_EQ(&parent.GetChild(1), &second);
    EXPECT_EQ(second.SiblingIndex(), 1);
    EXPECT_EQ(parent.Find("second/leaf"), &grandchild);
    EXPECT_EQ(parent.Find("second/none"), nullptr);
    EXPECT_THROW(parent.GetChild(2), std::out_of_range);
    // Moving the second child to index 0 pushes the first one back.
    second.SetSiblingIndex(0);
    EXPECT_EQ(&parent.GetChild(0), &second);
}

TEST_F(TransformTest, LookAtAndAxes) {
    Transform& t = Create("looker").GetTransform();
    t.LookAt({0, 0, -5});
    EXPECT_EQ(t.Forward(), Vector3::Back());
    EXPECT_EQ(t.Up(), Vector3::Up());
    // Facing backwards with up unchanged is a half turn about y, which also swaps right and left.
    EXPECT_EQ(t.Right(), Vector3::Left());
}

}  // namespace
