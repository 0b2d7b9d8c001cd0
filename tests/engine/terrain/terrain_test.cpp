/*
 * Checks a terrain's height grid from its saved bytes to the physics queries that hit it. Ramp
 * supplies heights that change along z alone, so an expected height follows from one coordinate.
 * The file cases spoil an encoded grid, write it to a temporary content folder and look for the
 * reason in the load error. The collider cases build a ground whose two terrain components share
 * one data asset, then drop a ball on it or send rays and spheres at it.
 */
#include "engine/terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/core/scene_object.h"
#include "engine/terrain/terrain_data.h"
#include "support/physics_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::TerrainData;
using engine::Vector3;

// A ridge along x: the heights rise from 0 at row 0 to 1 at the last row.
std::vector<float> Ramp(int resolution) {
    std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
    for (int r = 0; r < resolution; ++r) {
        // The divisor is resolution - 1, so the resolution must be at least 2; with 3, the rows
        // hold 0, 0.5 and 1.
        for (int c = 0; c < resolution; ++c)
            heights[static_cast<std::size_t>(r) * resolution + c] =
                static_cast<float>(r) / static_cast<float>(resolution - 1);
    }
    return heights;
}

TEST(TerrainData, ItsFileKeepsTheGridToA65535thOfTheHeightRange) {
    TerrainData data(33, {64, 10, 32});
    std::vector<float> heights = Ramp(33);
    // 0.123456 x 65535 is about 8090.69: rounding to 8091 stays within the half step allowed
    // below, while cutting down to 8090 would not.
    heights[5] = 0.123456f;
    ASSERT_TRUE(data.SetHeights(heights));
    TerrainData copy;
    ASSERT_EQ(copy.Decode(data.Encode()), "");
    EXPECT_EQ(copy.HeightmapResolution(), 33);
    EXPECT_EQ(copy.Size(), (Vector3{64, 10, 32}));
    for (std::size_t i = 0; i < heights.size(); ++i)
        ASSERT_NEAR(copy.Heights()[i], heights[i], 0.5f / 65535.0f) << i;
    // The grid must match the resolution; values beyond the range are held at its ends.
    EXPECT_FALSE(data.SetHeights(std::vector<float>(10, 0.5f)));
    ASSERT_TRUE(data.SetHeights(std::vector<float>(33 * 33, 2.0f)));
    // GetHeight gives the stored fraction, not world units: the full height here would be 10.
    EXPECT_EQ(data.GetHeight(3, 3), 1.0f);
}

TEST(TerrainData, InterpolatesBetweenSamplesInWorldUnits) {
    TerrainData data(3, {20, 10, 20});
    ASSERT_TRUE(data.SetHeights(Ramp(3)));
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(7, 0), 0);
    // Three samples over 20 units lie 10 apart, so z = 5 is halfway between 0 and 0.5: 0.25 x 10 =
    // 2.5.
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(7, 5), 2.5f);
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(3, 20), 10);
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(3, 99), 10);  // held at the edge
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;
};

class TerrainFileRefused : public ::testing::TestWithParam<BadFile> {};

TEST_P(TerrainFileRefused, WithTheFileAndTheReason) {
    testing_support::TempFolder content;
    content.Write("assets/terrain/bad.terrain", GetParam().bytes);
    engine::Engine engine;
    engine.Assets().SetContentRoot(content.Path());
    try {
        engine.Assets().Load("terrain/bad.terrain");
        // FAIL leaves the test at once, so a load that succeeds does not go on to the lookup at
        // the end.
        FAIL() << "loaded";
    } catch (const engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("terrain/bad.terrain"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos)
            << error.what();
    }
    // A refused file must not stay behind as an asset that a later lookup could find.
    EXPECT_EQ(engine.Assets().Find("terrain/bad.terrain"), nullptr);
}

// A file's header with the resolution and width given, and no heights.
std::string Header(std::uint32_t resolution, float width = 10) {
    // The 24 bytes come from a real encoding, so the fields not overwritten below stay valid. The
    // resolution goes in at byte 8 and the width at byte 12, low byte first.
    std::string bytes = TerrainData(2, {10, 1, 10}).Encode().substr(0, 24);
    std::uint32_t bits;
    std::memcpy(&bits, &width, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        bytes[8 + i] = static_cast<char>((resolution >> (8 * i)) & 0xff);
        bytes[12 + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    return bytes;
}

// A sample takes two bytes: 24 + 9 x 9 x 2 = 186. The size case adds the 8 bytes of a 2 x 2 grid,
// so its length is right and the negative width is what gets refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerrainFileRefused,
    ::testing::Values(BadFile{"not_one", "PNG....", "it is not a terrain data file"},
                      BadFile{"cut_short", TerrainData(9, {1, 1, 1}).Encode().substr(0, 100),
                              "it holds 100 bytes where a resolution of 9 takes 186"},
                      BadFile{"resolution", Header(1), "its resolution 1 is outside 2..4097"},
                      BadFile{"size", Header(2, -1) + std::string(8, '\0'), "its size must be"}),
    [](const auto& info) { return std::string(info.param.name); });

class TerrainColliderTest : public testing_support::PhysicsTest {
protected:
    // A 40 x 40 terrain whose height climbs from 0 to 8 along z, raised 1 above the world's origin.
    engine::SceneObject& Ground() {
        auto& data = engine.Assets().Create<TerrainData>("Ground", 65, Vector3{40, 8, 40});
        // EXPECT, because ASSERT returns nothing and cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(data.SetHeights(Ramp(65)));
        engine::SceneObject& ground = Create("Ground");
        ground.GetTransform().SetPosition({0, 1, 0});
        ground.AddComponent<engine::Terrain>().terrainData = &data;
        ground.AddComponent<engine::TerrainCollider>().terrainData = &data;
        return ground;
    }
};

TEST_F(TerrainColliderTest, ABallDroppedOnItRestsOnThePaintedHeight) {
    engine::SceneObject& ground = Ground();
    // Flatten it at 5 units high: a ball on a slope would roll away.
    auto* data = ground.GetComponent<engine::Terrain>()->terrainData.Get();
    // The collider already exists and shares this data, so the ball also shows that it follows
    // heights changed later.
    ASSERT_TRUE(data->SetHeights(std::vector<float>(65 * 65, 5.0f / 8.0f)));
    engine::Rigidbody& ball = Ball("Ball", {20, 12, 20}, 0.5f);
    Steps(150);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1 + 5 + 0.5f, 0.02f);
    EXPECT_NEAR(ball.Velocity().Magnitude(), 0, 0.05f);
}

TEST_F(TerrainColliderTest, RaysAndSpheresFindTheSurfaceWhereTheHeightsPutIt) {
    engine::SceneObject& ground = Ground();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({10, 50, 30}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 1 + 6, 1e-3f);  // three quarters of the way up, 8 high
    EXPECT_EQ(hit.collider.Get(), ground.GetComponent<engine::TerrainCollider>());
    // The ground rises 8 over 40, a slope of 0.2, so the unit normal is about (0, 0.98, -0.2).
    EXPECT_GT(hit.normal.y, 0.9f);
    EXPECT_LT(hit.normal.z, -0.1f);  // facing back down the slope
    EXPECT_NEAR(ground.GetComponent<engine::Terrain>()->SampleHeight({10, 0, 30}), 7, 1e-4f);
    EXPECT_FALSE(engine::Physics::Raycast({50, 50, 30}, Vector3::Down(), hit)) << "beyond its edge";
    // The surface is at 7 here. A centre 0.4 above it is within the radius of 0.5; the next one, 1
    // above, is not.
    EXPECT_EQ(engine::Physics::OverlapSphere({10, 7.4f, 30}, 0.5f).size(), 1u);
    EXPECT_EQ(engine::Physics::OverlapSphere({10, 8, 30}, 0.5f).size(), 0u);
}

// A track laid over the ground: a ray down meets the track first, wherever the query's walk
// takes it to the terrain, and the ground wherever no track is over it.
TEST_F(TerrainColliderTest, ARayMeetsWhatLiesOverTheGroundFirst) {
    engine::SceneObject& ground = Ground();
    engine::SceneObject& deck = StaticBox("Deck", {10, 9, 30}, {4, 0.5f, 4});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({10, 50, 30}, Vector3::Down(), hit));
    EXPECT_EQ(hit.collider.Get(), deck.GetComponent<engine::BoxCollider>());
    EXPECT_NEAR(hit.point.y, 9.25f, 1e-3f);
    // The deck spans y 8.75 to 9.25, so this ray starts just below its underside.
    ASSERT_TRUE(engine::Physics::Raycast({10, 8.5f, 30}, Vector3::Down(), hit)) << "under the deck";
    EXPECT_EQ(hit.collider.Get(), ground.GetComponent<engine::TerrainCollider>());
    EXPECT_NEAR(hit.point.y, 7, 1e-3f);
    // 40.5 down from 50 ends at 9.5, a quarter unit above the deck's top.
    EXPECT_FALSE(engine::Physics::Raycast({10, 50, 30}, Vector3::Down(), hit, 40.5f))
        << "stopping short of the deck";
}

}  // namespace
