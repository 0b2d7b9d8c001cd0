#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::detail {

// A bounding-volume tree over the colliders for the world's queries. Its upper levels part
// the colliders by layer and its lower ones by place, and each node knows the layers below
// it, so a query for some layers never enters a subtree without them: a runner's ground ray
// goes straight to the ground instead of down through the crowd of runners, as a walk of the
// broadphase would.
//
// When only poses change the boxes are refitted; the tree is built again when refitting has
// let it grow loose, or when colliders come, go or change layer.
class QueryTree {
public:
    struct Leaf {
        btVector3 lo, hi;
        std::uint32_t layers = 0;  // bit per layer
        int item = 0;              // the caller's index
    };

    // Takes the leaves (reordered in place, and kept for refitting) and builds over them.
    void Build(std::vector<Leaf>& leaves);
    // After the caller has updated the boxes of the leaves it built with.
    void Refit();

    // The box around every leaf; false when there are none.
    bool Bounds(btVector3& lo, btVector3& hi) const;

    // Calls visit(item) for each leaf on one of `layers` whose box the ray (unit `direction`)
    // meets within `length`; visit returns how far the ray still needs to reach.
    template <class Visit>
    void Ray(const btVector3& origin, const btVector3& direction, float length,
             std::uint32_t layers, Visit&& visit) const;

    // Calls visit(item) for each leaf on one of `layers` whose box meets the box.
    template <class Visit>
    void Box(const btVector3& lo, const btVector3& hi, std::uint32_t layers, Visit&& visit) const;

    // A box that meets nothing, for a leaf that cannot be hit.
    static void MakeEmpty(Leaf& leaf);

private:
    struct Node {
        btVector3 lo, hi;
        std::uint32_t layers = 0;
        int first = 0;  // an inner node's first child (the second follows); a leaf's first item
        int count = 0;  // leaves under a leaf node; 0 for an inner node
    };
    static constexpr int kMaxDepth = 96;  // up to 32 levels of layers and 64 of places

    void BuildNode(int index, int begin, int end, int depth);
    float TotalArea() const;
    static bool Slab(const Node& node, const btVector3& origin, const btVector3& inverse,
                     float length, float& enter);

    std::vector<Leaf>* leaves_ = nullptr;
    std::vector<Node> nodes_;
    float builtArea_ = 0;
};

inline bool QueryTree::Slab(const Node& node, const btVector3& origin, const btVector3& inverse,
                            float length, float& enter) {
    float low = 0, high = length;
    for (int axis = 0; axis < 3; ++axis) {
        // The near face by the ray's sign, not by the smaller distance: an empty box, inside
        // out, then meets no ray.
        const bool back = inverse[axis] < 0;
        const float t0 = ((back ? node.hi : node.lo)[axis] - origin[axis]) * inverse[axis];
        const float t1 = ((back ? node.lo : node.hi)[axis] - origin[axis]) * inverse[axis];
        low = t0 > low ? t0 : low;
        high = t1 < high ? t1 : high;
    }
    enter = low;
    return low <= high;
}

template <class Visit>
void QueryTree::Ray(const btVector3& origin, const btVector3& direction, float length,
                    std::uint32_t layers, Visit&& visit) const {
    if (nodes_.empty() || !(nodes_[0].layers & layers)) return;
    btVector3 inverse;
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = direction[axis] == 0 ? BT_LARGE_FLOAT : 1 / direction[axis];
    float enter;
    if (!Slab(nodes_[0], origin, inverse, length, enter)) return;
    // Nodes go on the stack once their boxes have met the ray, with the distance they met it.
    struct Pending {
        int index;
        float entered;
    };
    Pending stack[kMaxDepth + 2];  // left uninitialised: a query pays only for what it pushes
    int depth = 0;
    stack[depth++] = {0, enter};
    while (depth > 0) {
        const auto [index, entered] = stack[--depth];
        if (entered > length) continue;  // a nearer hit has come since
        const Node& node = nodes_[index];
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Leaf& leaf = (*leaves_)[i];
                if (leaf.layers & layers) length = visit(leaf.item);
            }
            continue;
        }
        const int a = node.first, b = node.first + 1;
        float enterA = 0, enterB = 0;
        const bool hitA =
            (nodes_[a].layers & layers) && Slab(nodes_[a], origin, inverse, length, enterA);
        const bool hitB =
            (nodes_[b].layers & layers) && Slab(nodes_[b], origin, inverse, length, enterB);
        // The nearer child goes on top, so that its hits shorten the ray for the other.
        if (hitA && hitB && enterB < enterA) {
            stack[depth++] = {a, enterA};
            stack[depth++] = {b, enterB};
        } else {
            if (hitB) stack[depth++] = {b, enterB};
            if (hitA) stack[depth++] = {a, enterA};
        }
    }
}

template <class Visit>
void QueryTree::Box(const btVector3& lo, const btVector3& hi, std::uint32_t layers,
                    Visit&& visit) const {
    if (nodes_.empty()) return;
    int stack[kMaxDepth + 2];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[stack[--depth]];
        if (!(node.layers & layers)) continue;
        bool meets = true;
        for (int axis = 0; axis < 3; ++axis)
            meets = meets && node.lo[axis] <= hi[axis] && lo[axis] <= node.hi[axis];
        if (!meets) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Leaf& leaf = (*leaves_)[i];
                if (leaf.layers & layers) visit(leaf.item);
            }
            continue;
        }
        stack[depth++] = node.first + 1;
        stack[depth++] = node.first;
    }
}

}  // namespace engine::detail
