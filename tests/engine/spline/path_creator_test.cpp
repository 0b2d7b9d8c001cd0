/*
 * Checks how a component samples its Bezier path into a world-space vertex path, and when it
 * replaces that sample. A change goes through a setter or through a direct field write followed by
 * NotifyPathModified; the test then reads Path() and the count of PathUpdated events kept by the
 * fixture. Weak links to earlier samples show when the old ones are destroyed. Reading from
 * content and first use on an inactive object are covered as well.
 */
#include "engine/spline/path_creator.h"

#include <nlohmann/json.hpp>

#include "engine/content/content_io.h"
#include "engine/runtime/engine.h"
#include "support/engine_fixture.h"
#include "test_paths.h"

namespace {

using engine::PathCreator;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using engine::VertexPath;

class PathCreatorTest : public testing_support::EngineTest {
protected:
    // Declaration order matters: creator is initialised from object, so object must come first.
    engine::SceneObject& object = Create("track");
    PathCreator& creator = object.AddComponent<PathCreator>();
    int updates = 0;

    void SetUp() override {
        // Listening starts after the component exists, so the count covers just the changes a test
        // makes.
        creator.PathUpdated.AddListener([this] { ++updates; });
    }
};

TEST_F(PathCreatorTest, SamplesInTheWorldWhereTheObjectStandsWhenBuilt) {
    object.GetTransform().SetPosition({5, 0, 0});
    object.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    object.GetTransform().SetLocalScale({2, 2, 2});
    creator.SetBezierPath(spline_test::StraightPath({0, 0, 0}, {0, 0, 10}));
    EXPECT_EQ(creator.Path().GetPointAtTime(0), (Vector3{5, 0, 0}));
    // The local end (0, 0, 10) is scaled to (0, 0, 20), turned by 90 degrees about y to (20, 0, 0)
    // and moved to (25, 0, 0). The length doubles with the scale.
    EXPECT_EQ(creator.Path().GetPointAtTime(1), (Vector3{25, 0, 0}));
    EXPECT_FLOAT_EQ(creator.Path().Length(), 20.0f);
    EXPECT_EQ(creator.Path().GetDirection(0.5f), Vector3::Right());

    // Moving the object later leaves the sampled path where it was until it is rebuilt.
    object.GetTransform().SetPosition({0, 3, 0});
    EXPECT_EQ(creator.Path().GetPointAtTime(0), (Vector3{5, 0, 0}));
    creator.NotifyPathModified();
    EXPECT_EQ(creator.Path().GetPointAtTime(0), (Vector3{0, 3, 0}));
}

TEST_F(PathCreatorTest, EveryChangeMakesANewVertexPathAndTheOldLinkReadsNone) {
    Ref<VertexPath> first = creator.Path();
    EXPECT_EQ(&creator.Path(), first.Get()) << "the same path until something changes";

    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and the list could not be deduced.
    const auto changes = {
        +[](PathCreator& c) { c.SetBezierPath(spline_test::CirclePath(10)); },
        +[](PathCreator& c) {
            c.SetSettings({5.0f, 0.5f});
        },
        +[](PathCreator& c) {
            // A direct write to the field needs the notification after it to have the path sampled
            // again.
            c.bezierPath = spline_test::SquareLoop();
            c.NotifyPathModified();
        },
    };
    int expectedUpdates = 0;
    Ref<VertexPath> previous = first;
    for (auto change : changes) {
        change(creator);
        EXPECT_EQ(updates, ++expectedUpdates);
        EXPECT_FALSE(previous) << "the replaced path is destroyed";
        ASSERT_TRUE(Ref<VertexPath>(creator.Path()));
        EXPECT_NE(Ref<VertexPath>(creator.Path()), previous);
        // Follow the new path, so that the next round checks that this one is destroyed in turn.
        previous = creator.Path();
    }
    // The square loop is the last change in the list, with four sides of 10.
    EXPECT_EQ(creator.Path().Length(), 40.0f) << "the square loop";

    // This ends the life of object and creator, so only the weak link may be read afterwards.
    engine::DestroyImmediate(object);
    EXPECT_FALSE(previous) << "the path goes with its component";
}

TEST_F(PathCreatorTest, ReadsItsPathFromContent) {
    const engine::TypeInfo& type = *engine::TypeRegistry::Instance().Find<PathCreator>();
    engine::ContentReader reader(engine, "level.json");
    reader.ReadFields(type, creator, engine::Json::parse(R"({
        "bezierPath": {"points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3],[1,0,4],[2,0,5],[3,0,5]]},
        "maxAngleError": 2, "minVertexSpacing": 0.1})"));
    // ReadFields fills in the fields; the notification makes the next Path() reflect them.
    creator.NotifyPathModified();
    EXPECT_EQ(creator.bezierPath.NumSegments(), 2);
    EXPECT_EQ(creator.maxAngleError, 2.0f);
    EXPECT_EQ(creator.Path().GetPointAtTime(1), (Vector3{3, 0, 5}));

    try {
        reader.ReadFields(type, creator,
                          engine::Json::parse(R"({"bezierPath": {"points": [[0,0,0]]}})"));
        ADD_FAILURE() << "accepted";
    } catch (const engine::ContentError& error) {
        // The codec's own "/points" is prefixed with the field that holds the path, so the error
        // leads from the root of the document.
        EXPECT_EQ(error.JsonPath(), "/bezierPath/points");
    }
}

TEST(PathCreatorLazyTest, AnInactiveObjectsPathIsSampledOnFirstUse) {
    engine::Engine engine;
    engine::SceneObject& object = engine.Scenes().CreateScene("Test").CreateObject("track");
    // Deactivated before the component is added, so the component is never on an active object and
    // Path() has to produce the sample on demand.
    object.SetActive(false);
    PathCreator& creator = object.AddComponent<PathCreator>();
    EXPECT_FLOAT_EQ(creator.Path().Length(), 10.0f) << "the default straight path";
}

}  // namespace
