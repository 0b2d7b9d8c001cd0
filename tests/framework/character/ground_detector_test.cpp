/*
 * Checks a component that casts a ray downwards to find the ground, measures the height above it
 * and notifies listeners when ground is gained or lost. The fixture builds a floor and a detector,
 * and its listeners write down what they are told. Each test places the detector at a height, runs
 * a physics step, since readings change only then, and looks at the results.
 */
#include "framework/character/ground_detector.h"

#include <string>
#include <vector>

#include "support/physics_fixture.h"

namespace {

using engine::Vector3;
using Quillfen::Character::GroundDetector;

constexpr int kGround = 9;

class GroundDetectorTest : public testing_support::PhysicsTest {
protected:
    GroundDetector* detector = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0 and the detector's own
        // y is the height to expect.
        StaticBox("floor", {0, -0.5f, 0}, {100, 1, 100}, kGround);
        StaticBox("wall", {0, 5, 20}, {10, 10, 1}, 0);  // not ground: never hit
        engine::SceneObject& runner = Create("runner");
        detector = &runner.AddComponent<GroundDetector>();
        // kGround is a layer's index while the detector takes a mask, hence the shift. The wall on
        // layer 0 stays outside it.
        detector->groundLayer = 1 << kGround;
        // Each listener notes what IsOnGround reads while it runs.
        detector->GroundHit.AddListener([this] { events.push_back(Note("hit")); });
        detector->GroundLeft.AddListener([this] { events.push_back(Note("left")); });
        // Components take their physics steps from the frame after their first one.
        PlaceAt(30);
        // A height of 30 is beyond the ray, so no event has been noted when a test begins.
        Steps(1);
    }

    std::string Note(const char* what) const {
        return std::string(what) +
               (detector->IsOnGround() ? " while on ground" : " while off ground");
    }
    void PlaceAt(float height) { detector->GetTransform().SetPosition({0, height, 0}); }
};

TEST_F(GroundDetectorTest, OnTheGroundExactlyUpToTheThreshold) {
    PlaceAt(3);
    Steps(1);
    ASSERT_TRUE(detector->AboveGround());
    // The ray may measure a hair more or less than 3, so the exact limit is tested with the
    // measured value and not with the number 3.
    const float measured = detector->Height();
    EXPECT_NEAR(measured, 3, 1e-4);
    EXPECT_FALSE(detector->IsOnGround());

    // A threshold equal to the measured height counts; a hair below it does not.
    detector->onGroundDistance = measured - 0.001f;
    Steps(1);
    EXPECT_FALSE(detector->IsOnGround());
    detector->onGroundDistance = measured;
    Steps(1);
    EXPECT_TRUE(detector->IsOnGround());
    EXPECT_EQ(detector->GroundNormal(), Vector3::Up());
    EXPECT_NEAR(detector->GroundPoint().y, 0, 1e-4);
}

// At y = 2 the turned offset lifts the ray's start to 3, and the bias of 0.5 makes the height 3.5.
// As a world offset it lowers the start to 1, which gives 1.5.
TEST_F(GroundDetectorTest, BiasOffsetAndModesShapeTheRay) {
    detector->distanceBias = 0.5f;
    detector->raycastOriginOffset = {0, -1, 0};
    detector->GetTransform().SetEulerAngles({0, 0, 180});  // upside down: a local offset flips
    PlaceAt(2);
    Steps(1);
    EXPECT_NEAR(detector->Height(), 3.5f, 1e-4)
        << "local offset (0,-1,0) turned over starts 1 higher";
    detector->offsetMode = GroundDetector::OffsetMode::world;
    Steps(1);
    EXPECT_NEAR(detector->Height(), 1.5f, 1e-4);
    EXPECT_NEAR(detector->debug_distance, detector->Height(), 0);
}

// Listeners can see the flag before it changes: a hit is notified while it is still false, and
// leaving by height while it is still true. Only a lost ray clears it first. The four events are
// hit, left, hit, left.
TEST_F(GroundDetectorTest, LeavingByHeightAndLosingTheRayNotifyInTheirOwnOrder) {
    PlaceAt(0.5f);
    Steps(1);
    EXPECT_EQ(events, std::vector<std::string>{"hit while off ground"});

    PlaceAt(2);  // still seen, but too high
    Steps(1);
    EXPECT_EQ(events.back(), "left while on ground") << "leaving by height notifies first";
    EXPECT_FALSE(detector->IsOnGround());

    PlaceAt(0.5f);
    Steps(1);
    PlaceAt(50);  // beyond the ray
    Steps(1);
    EXPECT_EQ(events.back(), "left while off ground") << "losing the ray clears the flag first";
    EXPECT_FALSE(detector->AboveGround());
    EXPECT_NEAR(detector->Height(), 0.5f, 1e-4) << "the last height is kept";
    EXPECT_EQ(events.size(), 4u);
}

}  // namespace
