/*
 * Paints a terrain along a path, smooths height grids, and turns height maps into textures and PNG
 * files, checking heights against worked numbers. The first fixture sets a terrain whose columns
 * match world x beside a straight path; its tests adjust the modifier, call Paint and read the
 * result from the terrain data, the preview or a ball dropped on the surface. Blur is also tried
 * alone on five by five grids. The material tests build on the same terrain but replace its
 * heights with a single raised sample, which shows at once if rows and columns are swapped.
 */
#include "game/tools/terrain_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"
#include "engine/services/data_folder.h"
#include "engine/spline/path_creator.h"
#include "engine/terrain/terrain.h"
#include "support/physics_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::Vector3;

class TerrainToolsTest : public testing_support::PhysicsTest {
protected:
    // As a member it is listening before SetUp runs, so an error count of 0 covers the set-up as
    // well.
    engine::CapturedLog log;
    engine::TerrainData* data = nullptr;
    engine::SceneObject* ground = nullptr;
    TerrainHeightMapModifier* modifier = nullptr;

    // A 64 x 64 terrain of 64 samples a side, so that column c samples x = c, 10 below the world's
    // origin with a range of 20; the path runs along z at x = 0, at the tool's height 0.
    void SetUp() override {
        data = &engine.Assets().Create<engine::TerrainData>("Ground", 64, Vector3{64, 20, 64});
        ground = &Create("Ground");
        ground->GetTransform().SetPosition({0, -10, -32});
        ground->AddComponent<engine::Terrain>().terrainData = data;
        ground->AddComponent<engine::TerrainCollider>().terrainData = data;
        engine::SceneObject& track = Create("Track");
        // The path runs well past both ends of the 64 long terrain, so its ends have no effect on
        // the rows under test.
        track.AddComponent<engine::PathCreator>().SetBezierPath(
            engine::BezierPath::ThroughAnchors(std::vector<Vector3>{{0, 0, -100}, {0, 0, 100}}));
        modifier = &track.AddComponent<TerrainHeightMapModifier>();
        modifier->terrain = ground->GetComponent<engine::Terrain>();
        // A curve that rises from 0.2 to 1: its two ends differ, so the tests can tell which end
        // belongs to the band's edge.
        modifier->fallOff = engine::AnimationCurve::Linear(0, 0.2f, 1, 1);
    }
    float WorldHeight(int column, int row = 32) const {
        // Stored heights are fractions of the range of 20 and the ground stands at -10, so 0.525
        // is world height 0.5. The -10 has to match the position given in SetUp.
        return -10 + 20 * data->GetHeight(column, row);
    }
};

TEST_F(TerrainToolsTest, PaintRaisesTheBandFallsOffByTheCurveAndLowersTheRest) {
    modifier->blurIterations = 0;  // the painted grid as it is
    modifier->Paint();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // Heights run between 0.5 on the band and -5 away from it, a difference of 5.5 that the
    // curve's value scales.
    EXPECT_NEAR(WorldHeight(9), 0.5f, 1e-4f);
    EXPECT_NEAR(WorldHeight(10), -5 + 0.2f * 5.5f, 1e-4f);  // the band's edge: fallOff(0)
    EXPECT_NEAR(WorldHeight(26), -5, 1e-4f);
    // The curve gives 0.2 + 0.8 * 0.6 = 0.68, so the height is -5 + 3.74 = -1.26. As this curve
    // rises, the ground here is higher than the -3.9 at the band's edge.
    EXPECT_NEAR(WorldHeight(13), -5 + 0.68f * 5.5f, 1e-4f);  // 3/5 of the way out
    // The preview is grey by the same blend, alpha included, and point-filtered.
    engine::Texture2D* preview = modifier->previewHeightMap.Get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->filterMode, engine::Texture2D::FilterMode::Point);
    // The preview holds the blend itself: 1 on the band, the curve's value beside it, 0 beyond.
    // The tolerance is one step of an eight-bit channel.
    EXPECT_NEAR(preview->GetPixel(9, 32).a, 1, 1.0f / 255);
    EXPECT_NEAR(preview->GetPixel(10, 32).r, 0.2f, 1.0f / 255);
    EXPECT_NEAR(preview->GetPixel(26, 32).g, 0, 1.0f / 255);
}

TEST_F(TerrainToolsTest, ABallDroppedOnThePaintedTerrainRestsAtThePaintedHeight) {
    // Only x changes, so the path now has ground on both sides and the ball cannot drop off the
    // terrain's edge beside it.
    ground->GetTransform().SetPosition({-32, -10, -32});  // the path down the terrain's middle
    modifier->Paint();  // smoothed: the band's middle keeps nearly all its height
    const float painted = ground->GetComponent<engine::Terrain>()->SampleHeight({0, 0, 0});
    EXPECT_NEAR(painted, 0.5f, 0.05f);
    engine::Rigidbody& ball = Ball("Ball", {0, 5, 0}, 0.5f);
    // The steps follow Paint with nothing in between, so the collider must have taken over the new
    // heights by itself.
    Steps(150);
    const Vector3 at = ball.GetTransform().Position();
    // Sampled where the ball came to rest, as it may have rolled. Its centre lies one radius, 0.5,
    // above the surface.
    EXPECT_NEAR(at.y, ground->GetComponent<engine::Terrain>()->SampleHeight(at) + 0.5f, 0.02f);
    EXPECT_NEAR(at.y, painted + 0.5f, 0.05f);
}

TEST_F(TerrainToolsTest, ABlurSizeBelowOneWithIterationsIsRefusedAndNothingIsWritten) {
    // A height that painting would change, so that finding 0.25 again proves nothing was written.
    data->SetHeights(std::vector<float>(64 * 64, 0.25f));
    modifier->blurSize = 0;
    modifier->Paint();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "blurSize of 0"));
    EXPECT_EQ(data->GetHeight(0, 0), 0.25f);
    EXPECT_EQ(modifier->previewHeightMap.Get(), nullptr);
    // With nothing to smooth, a blurSize of 0 does no harm.
    modifier->blurIterations = 0;
    modifier->Paint();
    // Column 0 lies right under the path and rises from -10 + 20 * 0.25 = -5 to the band's 0.5.
    EXPECT_NEAR(WorldHeight(0), 0.5f, 1e-4f);
}

TEST_F(TerrainToolsTest, WithoutATerrainNothingIsPainted) {
    // The scene still has a terrain, so the error shows that Paint goes by this field and does not
    // search for one.
    modifier->terrain = nullptr;
    modifier->Paint();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "needs a terrain"));
}

// Both lists need five entries, since the test reads positions 0 to 4 of each.
struct BlurCase {
    int blurSize;
    std::vector<float> line;
    std::vector<float> expected;
};

class TerrainBlur : public ::testing::TestWithParam<BlurCase> {};

// The line stands in column 2 (a horizontal pass runs along it) and in row 2 (a vertical one
// does); the other lines are zero and stay so.
TEST_P(TerrainBlur, SmoothsEachLineWithItsForwardAndBackwardRuns) {
    const BlurCase& c = GetParam();
    for (const bool horizontal : {true, false}) {
        std::vector<float> grid(25, 0.0f);
        // Cells are stored row by row, so the index is row * 5 + column: position 3 lands at 17
        // for the horizontal pass and at 13 for the vertical one.
        for (int p = 0; p < 5; ++p) grid[horizontal ? p * 5 + 2 : 2 * 5 + p] = c.line[p];
        const std::vector<float> out =
            TerrainHeightMapModifier::Blur(grid, 5, c.blurSize, horizontal);
        for (int p = 0; p < 5; ++p) {
            EXPECT_FLOAT_EQ(out[horizontal ? p * 5 + 2 : 2 * 5 + p], c.expected[p])
                << "position " << p << (horizontal ? " along a column" : " along a row");
            EXPECT_EQ(out[horizontal ? p * 5 + 1 : 1 * 5 + p], 0.0f);
        }
    }
}

// A size of 1 gives the line back unchanged. With a size of 2 the peak of 4 spreads unevenly, 4/3
// before it and 1 after it, and the total becomes 13/3, so a pass neither mirrors nor keeps the
// sum.
INSTANTIATE_TEST_SUITE_P(Cases, TerrainBlur,
                         ::testing::Values(BlurCase{1, {3, 1, 4, 1, 5}, {3, 1, 4, 1, 5}},
                                           BlurCase{2, {0, 0, 4, 0, 0}, {0, 4.0f / 3, 2, 1, 0}}));

class TerrainToMaterialTest : public TerrainToolsTest {
protected:
    testing_support::TempFolder dataFolder{"quillfen-heightmap"};
    TerrainHeightMapToMaterial* copier = nullptr;
    engine::Material* material = nullptr;

    void SetUp() override {
        // The base set-up comes first, because the lines below use the data and ground it creates.
        TerrainToolsTest::SetUp();
        engine::DataFolder::Set(engine, dataFolder.Path());
        std::vector<float> heights(64 * 64, 0.0f);
        // Off the diagonal on purpose of the check: swapped axes would read (3, 5), which is 0.
        // The value 0.6 is exactly 153 of 255.
        heights[3 * 64 + 5] = 0.6f;  // column 5, row 3
        data->SetHeights(heights);
        material = &engine.Assets().Create<engine::Material>("Ground");
        engine::SceneObject& object = Create("Copier");
        // Inactive before the component is added, so it is not enabled until a test activates the
        // object, by when its terrain and material are set.
        object.SetActive(false);
        copier = &object.AddComponent<TerrainHeightMapToMaterial>();
        copier->terrain = ground->GetComponent<engine::Terrain>();
        copier->material = material;
    }
};

TEST_F(TerrainToMaterialTest, EachEnableHandsTheMaterialTheHeightMapInGrey) {
    copier->Owner().SetActive(true);
    engine::Texture2D* map = material->GetTexture("_Map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width(), 64);
    const engine::Color pixel = map->GetPixel(5, 3);
    EXPECT_NEAR(pixel.r, 0.6f, 1.0f / 255);
    EXPECT_EQ(pixel.g, pixel.r);
    EXPECT_EQ(pixel.a, pixel.r);
    // The texture straight from the height map keeps the height in red alone.
    engine::Texture2D* raw = copier->GetTextureFromHeightMap();
    EXPECT_NEAR(raw->GetPixel(5, 3).r, 0.6f, 1.0f / 255);
    EXPECT_EQ(raw->GetPixel(5, 3).g, 0);
}

TEST_F(TerrainToMaterialTest, SaveWritesAPngInsideTheDataFolderAndRefusesAPathLeavingIt) {
    for (const char* path : {"/heightmap.png", "/maps/race.png", "nested.png"}) {
        // The object is still inactive here, so Save has to work without the component ever having
        // been enabled.
        copier->Save(path);
        // The leading slash is dropped first; joining an absolute path would replace the data
        // folder instead of extending it.
        const std::filesystem::path file =
            dataFolder.Path() / std::filesystem::path(path).relative_path();
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        engine::Texture2D decoded;
        ASSERT_TRUE(decoded.LoadImage(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        EXPECT_NEAR(decoded.GetPixel(5, 3).r, 0.6f, 1.0f / 255);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // Comes after the check for no errors, since this call logs one. Resolved against the data
    // folder, the path would land in its parent, where the last line looks.
    copier->Save("/../escaped.png");
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "does not name a file inside the data folder"));
    EXPECT_FALSE(std::filesystem::exists(dataFolder.Path().parent_path() / "escaped.png"));
}

}  // namespace
