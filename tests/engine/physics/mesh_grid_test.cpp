/*
 * Checks the triangle grid against brute force on two kinds of mesh. Each test builds a triangle
 * soup, hands its arrays to a grid and puts random rays or boxes to it; the answers are compared
 * with a pass over all the triangles. Rays must give the same nearest distance with far fewer
 * triangle tests, and boxes must report the triangles known to meet them, once and in rising
 * order. The seeds are fixed, so a failing ray or box comes up again in the next run.
 */
#include "engine/physics/internal/mesh_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/physics/internal/primitive_queries.h"

namespace {

using engine::Vector3;
using engine::detail::MeshGrid;

// Triangles as flat arrays, three floats to a vertex and three indices to a triangle. Corners are
// not shared, so n triangles hold 3n vertices.
struct Soup {
    std::vector<float> vertices;
    std::vector<int> indices;

    void Add(Vector3 a, Vector3 b, Vector3 c) {
        for (Vector3 v : {a, b, c}) {
            // Taken before the insert, while the vertex count is still the index of the corner
            // about to be added: 0, 1, 2 for the first triangle.
            indices.push_back(static_cast<int>(vertices.size() / 3));
            vertices.insert(vertices.end(), {v.x, v.y, v.z});
        }
    }
    Vector3 Corner(int triangle, int k) const {
        const float* v = &vertices[3 * static_cast<std::size_t>(indices[3 * triangle + k])];
        return {v[0], v[1], v[2]};
    }
    int Count() const { return static_cast<int>(indices.size() / 3); }
};

// The shapes the grid must serve: a long strip of thin triangles laid diagonally, as a track
// is, and a cloud of triangles of every size, from slivers to ones wider than the rest.
Soup DiagonalStrip() {
    Soup soup;
    const Vector3 along = Vector3{1, 0.1f, 1}.Normalized(), across{0.7071f, 0, -0.7071f};
    for (int i = 0; i < 300; ++i) {
        const Vector3 a = along * (0.8f * static_cast<float>(i)), b = a + along * 0.8f;
        soup.Add(a - across * 5, b - across * 5, a + across * 5);
        soup.Add(b - across * 5, b + across * 5, a + across * 5);
    }
    return soup;
}

Soup Cloud() {
    Soup soup;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-20, 20), size(-3, 3);
    for (int i = 0; i < 400; ++i) {
        const Vector3 a{place(random), place(random), place(random)};
        // Eight of the 400 triangles are ten times larger, with corners up to 30 from a on each
        // axis; the 0.01 below pulls every seventh triangle's c close to a, which gives the
        // slivers.
        const float scale = i % 50 == 0 ? 10.0f : 1.0f;
        // The last corner is drawn first, as the figures below were taken: the arguments of a
        // call are evaluated in whatever order the compiler likes.
        const Vector3 c =
            a + Vector3{size(random), size(random), size(random)} * scale * (i % 7 ? 1 : 0.01f);
        const Vector3 b = a + Vector3{size(random), size(random), size(random)} * scale;
        soup.Add(a, b, c);
    }
    return soup;
}

// Returns the distance to the nearest triangle, or infinity for a miss, and adds the number of
// triangles tested to visits. The scan and the grid run the same test, so they differ only in
// which triangles they reach and in what order.
float Nearest(const Soup& soup, Vector3 origin, Vector3 direction, float length, int& visits,
              const MeshGrid* grid) {
    float best = length;
    bool found = false;
    auto test = [&](int t) {
        ++visits;
        engine::detail::RayResult result;
        if (engine::detail::RayTriangle(origin, direction, soup.Corner(t, 0), soup.Corner(t, 1),
                                        soup.Corner(t, 2), best, result)) {
            best = result.distance;
            found = true;
        }
        // The walk through the grid gets the shortened reach back, so that it can stop once
        // nothing nearer is left; the full scan drops the value.
        return best;
    };
    if (grid) {
        MeshGrid::Marks marks(*grid);
        grid->ForEachAlong(marks, {origin.x, origin.y, origin.z}, {direction.x, direction.y, direction.z},
                           length, test);
    } else {
        for (int t = 0; t < soup.Count(); ++t) test(t);
    }
    return found ? best : std::numeric_limits<float>::infinity();
}

class MeshGridTest : public testing::TestWithParam<Soup (*)()> {};

TEST_P(MeshGridTest, RaysFindTheNearestTriangleAsAFullScanDoes) {
    const Soup soup = GetParam()();
    MeshGrid grid;
    grid.Build(soup.vertices, soup.indices);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-30, 250), unit(-1, 1), length(0, 400);
    int gridVisits = 0, scanVisits = 0, hits = 0;
    for (int i = 0; i < 3000; ++i) {
        // Odd rays start anywhere along the long strip, even ones between -4.5 and 37.5 in x and
        // z, where the much smaller cloud can be hit.
        const Vector3 origin{place(random) * (i % 2 ? 1.0f : 0.15f), place(random) * 0.2f,
                             place(random) * (i % 2 ? 1.0f : 0.15f)};
        Vector3 direction{unit(random), unit(random), unit(random)};
        if (i % 3 == 0) direction = {0, -1, 0};  // ground rays, straight down
        if (i % 5 == 0) direction.x = 0;         // along the grid's planes
        if (direction.SqrMagnitude() < 1e-4f) continue;
        direction = direction.Normalized();
        const float reach = length(random);
        const float expected = Nearest(soup, origin, direction, reach, scanVisits, nullptr);
        const float actual = Nearest(soup, origin, direction, reach, gridVisits, &grid);
        // Exact equality, which infinity meets as well when both miss.
        ASSERT_EQ(actual, expected) << "ray " << i;
        hits += std::isfinite(expected);
    }
    // Guards against a run in which nearly all rays miss and the comparison proves little.
    EXPECT_GT(hits, 100);
    EXPECT_LT(gridVisits * 5, scanVisits) << "the grid spares most of the tests";
}

TEST_P(MeshGridTest, BoxesFindEveryTriangleTheyMeetOnceInTriangleOrder) {
    const Soup soup = GetParam()();
    MeshGrid grid;
    grid.Build(soup.vertices, soup.indices);
    // One set of marks serves all the queries below, so marks left by one box must not hide
    // triangles from the next.
    MeshGrid::Marks marks(grid);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-30, 250), size(0, 4);
    for (int i = 0; i < 200; ++i) {
        const btVector3 centre(place(random) * 0.15f, place(random) * 0.2f, place(random) * 0.15f);
        const btVector3 half(size(random), size(random), size(random));
        std::vector<int> found;
        grid.ForEachNear(marks, centre - half, centre + half, [&](int t) { found.push_back(t); });
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        ASSERT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "once each";
        // Works one way only: a triangle with a lattice point in the box has to be found, while
        // one that merely comes close may be reported too.
        for (int t = 0; t < soup.Count(); ++t) {
            // A triangle with a point inside the box meets it: try a lattice of its points.
            bool inside = false;
            constexpr int kSteps = 8;
            for (int u = 0; u <= kSteps && !inside; ++u) {
                for (int v = 0; u + v <= kSteps && !inside; ++v) {
                    const float fu = static_cast<float>(u) / kSteps,
                                fv = static_cast<float>(v) / kSteps;
                    const Vector3 p = soup.Corner(t, 0) * (1 - fu - fv) + soup.Corner(t, 1) * fu +
                                      soup.Corner(t, 2) * fv;
                    inside = std::abs(p.x - centre.x()) <= half.x() &&
                             std::abs(p.y - centre.y()) <= half.y() &&
                             std::abs(p.z - centre.z()) <= half.z();
                }
            }
            if (inside) {
                ASSERT_TRUE(std::binary_search(found.begin(), found.end(), t))
                    << "box " << i << " misses triangle " << t;
            }
        }
    }
    // A box over everything, and boxes that are empty or not boxes at all.
    int all = 0;
    grid.ForEachNear(marks, btVector3(-1e6f, -1e6f, -1e6f), btVector3(1e6f, 1e6f, 1e6f),
                     [&](int) { ++all; });
    EXPECT_EQ(all, soup.Count());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int none = 0;
    // Out of reach, not a number, and least above greatest: none may call back.
    grid.ForEachNear(marks, btVector3(1e6f, 0, 0), btVector3(2e6f, 1, 1), [&](int) { ++none; });
    grid.ForEachNear(marks, btVector3(nan, 0, 0), btVector3(1, 1, 1), [&](int) { ++none; });
    grid.ForEachNear(marks, btVector3(1, 1, 1), btVector3(0, 0, 0), [&](int) { ++none; });
    EXPECT_EQ(none, 0);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshGridTest, testing::Values(&DiagonalStrip, &Cloud),
                         [](const auto& info) {
                             // A third mesh would also be named Cloud here and clash, so extend
                             // this along with the list above.
                             return std::string(info.param == &DiagonalStrip ? "DiagonalStrip"
                                                                             : "Cloud");
                         });

}  // namespace
