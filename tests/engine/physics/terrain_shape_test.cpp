#include "engine/physics/internal/terrain_shape.h"

#include "engine/physics/internal/primitive_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

using engine::detail::TerrainShape;

// Every triangle a query hands over, by its index and its corners.
class Recorder : public btTriangleCallback {
public:
    using Seen =
        std::tuple<int, int, float, float, float, float, float, float, float, float, float>;
    void processTriangle(btVector3* t, int part, int index) override {
        seen.emplace_back(part, index, t[0].x(), t[0].y(), t[0].z(), t[1].x(), t[1].y(), t[1].z(),
                          t[2].x(), t[2].y(), t[2].z());
    }
    std::vector<Seen> seen;
};

// A 33 x 33 terrain over 16 m, rolling between 0 and 6 m with a spike in one corner, so that some
// blocks stand high and others low.
struct Terrain {
    static constexpr int kSize = 33;
    std::vector<float> heights;
    Terrain() {
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x)
                heights.push_back(2.0f + 2.0f * std::sin(0.3f * x) * std::cos(0.2f * z));
        heights[3 * kSize + 30] = 6.0f;
    }
};

struct BoxCase {
    const char* name;
    btVector3 lo, hi;  // in the shape's frame
};

// Ours and Bullet's own over the same heights, scaled to 16 m.
struct Shapes {
    Terrain terrain;
    TerrainShape ours{Terrain::kSize, terrain.heights.data(), 6.0f};
    btHeightfieldTerrainShape theirs{Terrain::kSize, Terrain::kSize, terrain.heights.data(), 1.0f,
                                     0.0f,           6.0f,           1, PHY_FLOAT, false};
    Shapes() {
        for (btHeightfieldTerrainShape* shape :
             {static_cast<btHeightfieldTerrainShape*>(&ours), &theirs})
            shape->setLocalScaling(btVector3(0.5f, 1.0f, 0.5f));
    }
};

class TerrainShapeTest : public testing::TestWithParam<BoxCase> {};

TEST_P(TerrainShapeTest, HandsOverExactlyTheTrianglesBulletsOwnHeightFieldDoes) {
    Shapes shapes;
    TerrainShape& ours = shapes.ours;
    btHeightfieldTerrainShape& theirs = shapes.theirs;
    Recorder a, b;
    ours.processAllTriangles(&a, GetParam().lo, GetParam().hi);
    theirs.processAllTriangles(&b, GetParam().lo, GetParam().hi);
    EXPECT_EQ(a.seen, b.seen);
}

// The shape's frame is centred: x and z from -8 to 8, heights from -3 to 3.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TerrainShapeTest,
    testing::Values(BoxCase{"AboveEverything", {-1, 3.5f, -1}, {1, 4.5f, 1}},
                    BoxCase{"AboveTheLowGroundBesideTheSpike", {6, 1.6f, -7}, {6.5f, 2.5f, -6.5f}},
                    BoxCase{"OnTheSpike", {6.5f, 2.9f, -7}, {7.5f, 4, -6}},
                    BoxCase{"InTheGround", {-2, -1, -2}, {2, 0.5f, 2}},
                    BoxCase{"GrazingTheHighestPoint", {-8, 3, -8}, {8, 3.5f, 8}},
                    BoxCase{"AtAnEdge", {7.6f, -3, 7.6f}, {9, 3, 9}},
                    BoxCase{"OutsideTheTerrain", {20, -3, 20}, {21, 3, 21}},
                    BoxCase{"EverythingAtOnce", {-9, -4, -9}, {9, 4, 9}}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

struct RayCase {
    const char* name;
    btVector3 from, to;  // in the shape's frame
    bool passesOver;     // above every block it crosses
};

class TerrainRayTest : public testing::TestWithParam<RayCase> {};

bool SegmentMeets(const Recorder::Seen& t, const btVector3& from, const btVector3& to) {
    const engine::Vector3 a{std::get<2>(t), std::get<3>(t), std::get<4>(t)};
    const engine::Vector3 b{std::get<5>(t), std::get<6>(t), std::get<7>(t)};
    const engine::Vector3 c{std::get<8>(t), std::get<9>(t), std::get<10>(t)};
    const btVector3 along = to - from;
    const float length = along.length();
    const btVector3 unit = along / length;
    const engine::Vector3 origin{from.x(), from.y(), from.z()};
    const engine::Vector3 direction{unit.x(), unit.y(), unit.z()};
    engine::detail::RayResult hit;
    return engine::detail::RayTriangle(origin, direction, a, b, c, length, hit) ||
           engine::detail::RayTriangle(origin, direction, a, c, b, length, hit);
}

// A ray is handed the triangles Bullet's own walk hands it, or none when it passes over all of
// them: then not one of Bullet's triangles lies in its way.
TEST_P(TerrainRayTest, PassesOverOnlyWhatItCouldNotMeet) {
    Shapes shapes;
    Recorder ours, theirs;
    shapes.ours.Raycast(&ours, GetParam().from, GetParam().to);
    shapes.theirs.performRaycast(&theirs, GetParam().from, GetParam().to);
    EXPECT_EQ(ours.seen.empty(), GetParam().passesOver);
    if (!ours.seen.empty()) {
        EXPECT_EQ(ours.seen, theirs.seen);
        return;
    }
    for (const Recorder::Seen& triangle : theirs.seen)
        EXPECT_FALSE(SegmentMeets(triangle, GetParam().from, GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(
    Rays, TerrainRayTest,
    testing::Values(RayCase{"DownIntoTheGround", {1, 5, 1}, {1, -5, 1}, false},
                    RayCase{"DownStoppingAboveIt", {1, 5, 1}, {1, 3.2f, 1}, true},
                    RayCase{"SlantingHighOverIt", {-7, 4, -7}, {7, 3.5f, 7}, true},
                    RayCase{"DownOntoTheSpike", {7, 5, -6.5f}, {7, 2.5f, -6.5f}, false},
                    RayCase{"UpFromUnderTheGround", {0, -3, 0}, {0, 5, 0}, false},
                    RayCase{"SlantingIntoTheGround", {-7, 3.5f, 0}, {7, -2, 0}, false}),
    [](const testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

}  // namespace
