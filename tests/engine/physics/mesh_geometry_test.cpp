#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/physics/internal/mesh_data.h"

namespace {

using engine::detail::MeshGeometry;
using engine::detail::SharedMeshGeometry;

struct Triangles {
    std::vector<float> vertices;
    std::vector<int> indices;
};

// A strip of two triangles per step along x, `offset` high: a different offset, other triangles.
Triangles Strip(float offset, int steps = 8) {
    Triangles strip;
    for (int i = 0; i <= steps; ++i) {
        const auto x = static_cast<float>(i);
        strip.vertices.insert(strip.vertices.end(), {x, offset, 0, x, offset, 1});
    }
    for (int i = 0; i < steps; ++i) {
        const int a = 2 * i;
        strip.indices.insert(strip.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    return strip;
}

std::shared_ptr<const MeshGeometry> Geometry(const Triangles& triangles) {
    return SharedMeshGeometry(triangles.vertices, triangles.indices);
}

TEST(SharedMeshGeometryTest, TheSameTrianglesByteForByteShareOneBuiltGeometry) {
    const Triangles strip = Strip(101.5f);
    const auto first = Geometry(strip);
    const auto again = Geometry(strip);
    EXPECT_EQ(first, again);
    ASSERT_EQ(first->TriangleCount(), 16);
    EXPECT_FALSE(first->Grid().Empty());
    EXPECT_NEAR(first->Frame(0).face.length(), 1.0f, 1e-6f) << "built before it is handed out";
    // Each world's shape is its own, on the one tree.
    const auto shape = first->MakeShape();
    const auto other = again->MakeShape();
    EXPECT_NE(shape, other);
    EXPECT_EQ(shape->getOptimizedBvh(), other->getOptimizedBvh());
    EXPECT_EQ(shape->getTriangleInfoMap(), other->getTriangleInfoMap());

    // Equal numbers with other bits, a corner moved the least there is, a triangle turned over.
    Triangles zero = Strip(0.0f), negativeZero = Strip(-0.0f);
    EXPECT_NE(Geometry(zero), Geometry(negativeZero));
    Triangles nudged = strip;
    nudged.vertices[4] = std::nextafter(nudged.vertices[4], 2.0f);
    EXPECT_NE(Geometry(nudged), first);
    Triangles turned = strip;
    std::swap(turned.indices[1], turned.indices[2]);
    EXPECT_NE(Geometry(turned), first);
}

TEST(SharedMeshGeometryTest, TheLastAskedForStayBuiltWhileTheyFitTheRestGoWithTheirHolders) {
    engine::detail::MeshGeometryCache cache(40);  // triangles: two strips of 16 fit, three not
    auto get = [&](const Triangles& t) { return cache.Get(t.vertices, t.indices); };
    std::weak_ptr<const MeshGeometry> first = get(Strip(1));
    EXPECT_FALSE(first.expired()) << "no collider holds it, but it stays for the next one";
    (void)get(Strip(2));
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(get(Strip(1)), first.lock()) << "found again, and now the most recent";
    (void)get(Strip(3));
    EXPECT_FALSE(first.expired());
    (void)get(Strip(4));
    EXPECT_TRUE(first.expired()) << "two newer ones pushed it out";

    const auto held = get(Strip(5));
    (void)get(Strip(6));
    (void)get(Strip(7));
    const auto rebuilt = get(Strip(5));
    EXPECT_NE(rebuilt, held) << "pushed out while held: found no more, built again";
    EXPECT_EQ(rebuilt->TriangleCount(), held->TriangleCount());

    // One larger than all the room stays while it is the last asked for.
    std::weak_ptr<const MeshGeometry> large = get(Strip(8, 30));
    EXPECT_FALSE(large.expired());
    (void)get(Strip(9));
    EXPECT_TRUE(large.expired());
}

TEST(SharedMeshGeometryTest, ThreadsAskingAtOnceWaitForOneBuild) {
    const Triangles big = Strip(303.5f, 4000);
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<const MeshGeometry>> got(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { got[i] = Geometry(big); });
    for (std::thread& thread : threads) thread.join();
    for (const auto& geometry : got) {
        EXPECT_EQ(geometry, got[0]);
        // Each saw it whole: the grid hands back every triangle near the strip's start.
        engine::detail::MeshGrid::Marks marks(geometry->Grid());
        int near = 0;
        geometry->Grid().ForEachNear(marks, btVector3(-0.5f, 303, -0.5f), btVector3(0.5f, 304, 1.5f),
                                     [&](int) { ++near; });
        EXPECT_GE(near, 1);
    }
}

}  // namespace
