/*
 * Checks the tree's box and ray queries against a plain scan of the same leaves, on a seeded
 * random scatter. One test queries after the build and again after two rounds of moved leaves and
 * refits; the other builds the tree from no leaves, then from empty ones. Both sides of a
 * comparison are sorted lists of item numbers, so the order of visits is free, but a missing,
 * extra or doubled item fails.
 */
#include "engine/physics/internal/query_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using engine::detail::QueryTree;
using Leaves = std::vector<QueryTree::Leaf>;

// Boxes of every size on a few layers, one of them holding a single wide box as a track's
// layer does.
Leaves Scatter(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> place(-100, 100), size(0.1f, 4);
    Leaves leaves;
    for (int i = 0; i < count; ++i) {
        QueryTree::Leaf leaf;
        const btVector3 centre(place(random), place(random) * 0.1f, place(random));
        const btVector3 half(size(random), size(random), size(random));
        leaf.lo = centre - half;
        leaf.hi = centre + half;
        // Multiples of 3 go to layer 8, the remaining multiples of 7 to layer 0 and the rest to
        // layer 31: item 21 lands on 8, item 7 on 0, item 1 on 31. The lowest and highest bits of
        // the mask are thus both in use.
        leaf.layers = 1u << (i % 3 == 0 ? 8 : i % 7 == 0 ? 0 : 31);
        leaf.item = i;
        leaves.push_back(leaf);
    }
    QueryTree::Leaf ground;
    ground.lo = btVector3(-150, -1, -150);
    ground.hi = btVector3(150, 0, 150);
    ground.layers = 1u << 9;
    ground.item = count;
    leaves.push_back(ground);
    return leaves;
}

// Two boxes miss each other as soon as one axis separates them. The comparisons are strict, so
// boxes that just touch do meet.
bool Meets(const QueryTree::Leaf& leaf, const btVector3& lo, const btVector3& hi) {
    for (int axis = 0; axis < 3; ++axis) {
        if (leaf.lo[axis] > hi[axis] || lo[axis] > leaf.hi[axis]) return false;
    }
    return true;
}

// The items a ray or a box must find, by testing every leaf.
std::vector<int> ScanBox(const Leaves& leaves, const btVector3& lo, const btVector3& hi,
                         std::uint32_t layers) {
    std::vector<int> found;
    for (const auto& leaf : leaves) {
        if ((leaf.layers & layers) && Meets(leaf, lo, hi)) found.push_back(leaf.item);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Clips the stretch from 0 to length against the box's two planes on each axis; the box is met if
// something is left. Straight down from y = 5, the ground's planes at 0 and -1 give 5 and 6, so a
// length of 5 or more meets it.
bool RayMeets(const QueryTree::Leaf& leaf, const btVector3& origin, const btVector3& direction,
              float length) {
    float low = 0, high = length;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to the planes has no crossing to compute, and dividing by zero could give
        // 0/0. It passes this axis only if it starts between them.
        if (direction[axis] == 0) {
            if (origin[axis] < leaf.lo[axis] || origin[axis] > leaf.hi[axis]) return false;
            continue;
        }
        float t0 = (leaf.lo[axis] - origin[axis]) / direction[axis];
        float t1 = (leaf.hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    return low <= high;
}

// A failed ASSERT leaves this helper only, not the test that called it.
void ExpectTheTreeFindsWhatAScanFinds(const QueryTree& tree, const Leaves& leaves,
                                      std::mt19937& random) {
    std::uniform_real_distribution<float> place(-120, 120), unit(-1, 1), size(0, 10);
    // No leaf sits on layer 5, so the last mask must find nothing. The masks repeat every 5 rounds
    // and the straight-down rays every 4, so each mask gets such rays too.
    const std::uint32_t masks[] = {1u << 8, 1u << 9, (1u << 0) | (1u << 31), ~0u, 1u << 5};
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t mask = masks[i % 5];
        const btVector3 centre(place(random), place(random) * 0.1f, place(random));
        const btVector3 half(size(random), size(random), size(random));
        std::vector<int> found;
        tree.Box(centre - half, centre + half, mask, [&](int item) { found.push_back(item); });
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, ScanBox(leaves, centre - half, centre + half, mask)) << "box " << i;

        btVector3 direction(unit(random), unit(random), unit(random));
        if (i % 4 == 0) direction.setValue(0, -1, 0);
        // Too short to normalize dependably; the box query of this round has already been checked.
        if (direction.length2() < 1e-4f) continue;
        direction.normalize();
        const float length = size(random) * 20;
        std::vector<int> met;
        tree.Ray(centre, direction, length, mask, [&](int item) {
            met.push_back(item);
            return length;  // no hit shortens the ray: every box on the way is met
        });
        std::sort(met.begin(), met.end());
        std::vector<int> expected;
        for (const auto& leaf : leaves) {
            if ((leaf.layers & mask) && RayMeets(leaf, centre, direction, length))
                expected.push_back(leaf.item);
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(met, expected) << "ray " << i;
    }
}

TEST(QueryTreeTest, FindsWhatAScanFindsBuiltAndAfterRefits) {
    std::mt19937 random(3);
    Leaves leaves = Scatter(random, 500);
    QueryTree tree;
    tree.Build(leaves);
    ExpectTheTreeFindsWhatAScanFinds(tree, leaves, random);

    // Everything moves, a little and then a lot: refits, and the rebuild they lead to.
    for (float drift : {0.5f, 40.0f}) {
        std::uniform_real_distribution<float> move(-drift, drift);
        for (auto& leaf : leaves) {
            const btVector3 by(move(random), 0, move(random));
            leaf.lo += by;
            leaf.hi += by;
        }
        // Refit takes no leaves, so the tree has to see the moves through the vector given to
        // Build.
        tree.Refit();
        ExpectTheTreeFindsWhatAScanFinds(tree, leaves, random);
    }
}

TEST(QueryTreeTest, EmptyLeavesAndAnEmptyTreeMeetNothing) {
    QueryTree tree;
    Leaves none;
    tree.Build(none);
    btVector3 lo, hi;
    EXPECT_FALSE(tree.Bounds(lo, hi));
    int visits = 0;
    tree.Ray(btVector3(0, 0, 0), btVector3(0, -1, 0), 10, ~0u,
             [&](int) { return ++visits, 10.0f; });
    tree.Box(btVector3(-1, -1, -1), btVector3(1, 1, 1), ~0u, [&](int) { ++visits; });

    Leaves leaves(3);
    for (int i = 0; i < 3; ++i) {
        QueryTree::MakeEmpty(leaves[i]);
        // The layer matches the mask used below, so only the leaf's emptiness can keep it from
        // being visited.
        leaves[i].layers = 1;
        leaves[i].item = i;
    }
    tree.Build(leaves);
    tree.Ray(btVector3(0, 0, 0), btVector3(0, -1, 0), 10, ~0u,
             [&](int) { return ++visits, 10.0f; });
    tree.Box(btVector3(-1e9f, -1e9f, -1e9f), btVector3(1e9f, 1e9f, 1e9f), ~0u,
             [&](int) { ++visits; });
    EXPECT_EQ(visits, 0);
}

}  // namespace
