#include "engine/physics/internal/query_tree.h"

#include <algorithm>
#include <bit>

namespace engine::detail {
namespace {

float Area(const btVector3& lo, const btVector3& hi) {
    const btVector3 size = hi - lo;
    if (size.x() < 0 || size.y() < 0 || size.z() < 0) return 0;  // empty
    return size.x() * size.y() + size.y() * size.z() + size.z() * size.x();
}

// A refitted tree is built again once its boxes have grown by this much in all.
constexpr float kLoosest = 2.0f;

}  // namespace

void QueryTree::MakeEmpty(Leaf& leaf) {
    leaf.lo.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    leaf.hi = -leaf.lo;
}

void QueryTree::Build(std::vector<Leaf>& leaves) {
    leaves_ = &leaves;
    nodes_.clear();
    builtArea_ = 0;
    if (leaves.empty()) return;
    nodes_.reserve(2 * leaves.size());
    nodes_.emplace_back();
    BuildNode(0, 0, static_cast<int>(leaves.size()), 0);
    builtArea_ = TotalArea();
}

// Leaves of several layers are parted by layer first, the lowest layer from the rest; leaves
// of one layer at the median along the widest spread of their centres, so that this part of
// the tree stays balanced whatever the boxes are.
void QueryTree::BuildNode(int index, int begin, int end, int depth) {
    std::vector<Leaf>& leaves = *leaves_;
    Node node;
    node.lo = leaves[begin].lo;
    node.hi = leaves[begin].hi;
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (int i = begin; i < end; ++i) {
        node.lo.setMin(leaves[i].lo);
        node.hi.setMax(leaves[i].hi);
        node.layers |= leaves[i].layers;
        const btVector3 centre = (leaves[i].lo + leaves[i].hi) * 0.5f;
        low.setMin(centre);
        high.setMax(centre);
    }
    if (end - begin == 1 || depth >= kMaxDepth) {
        node.first = begin;
        node.count = end - begin;
        nodes_[index] = node;
        return;
    }
    int middle;
    if (std::popcount(node.layers) > 1) {
        const std::uint32_t lowest = node.layers & (~node.layers + 1);
        middle = static_cast<int>(
            std::partition(leaves.begin() + begin, leaves.begin() + end,
                           [lowest](const Leaf& leaf) { return (leaf.layers & lowest) != 0; }) -
            leaves.begin());
    } else {
        const int axis = (high - low).maxAxis();
        middle = begin + (end - begin) / 2;
        std::nth_element(leaves.begin() + begin, leaves.begin() + middle, leaves.begin() + end,
                         [axis](const Leaf& a, const Leaf& b) {
                             // Sums stand for centres; ties go by item, so builds repeat.
                             const float ca = a.lo[axis] + a.hi[axis];
                             const float cb = b.lo[axis] + b.hi[axis];
                             return ca != cb ? ca < cb : a.item < b.item;
                         });
    }
    // The two children sit side by side, after their parent, so one index finds both.
    node.first = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[index] = node;
    BuildNode(node.first, begin, middle, depth + 1);
    BuildNode(node.first + 1, middle, end, depth + 1);
}

void QueryTree::Refit() {
    if (!leaves_ || nodes_.empty()) return;
    const std::vector<Leaf>& leaves = *leaves_;
    // Children come after their parents, so walking back meets every child first.
    for (int index = static_cast<int>(nodes_.size()) - 1; index >= 0; --index) {
        Node& node = nodes_[index];
        if (node.count > 0) {
            node.lo = leaves[node.first].lo;
            node.hi = leaves[node.first].hi;
            for (int i = node.first + 1; i < node.first + node.count; ++i) {
                node.lo.setMin(leaves[i].lo);
                node.hi.setMax(leaves[i].hi);
            }
        } else {
            const Node &a = nodes_[node.first], &b = nodes_[node.first + 1];
            node.lo = a.lo;
            node.lo.setMin(b.lo);
            node.hi = a.hi;
            node.hi.setMax(b.hi);
        }
    }
    if (TotalArea() > kLoosest * builtArea_) Build(*leaves_);
}

float QueryTree::TotalArea() const {
    float total = 0;
    for (const Node& node : nodes_) total += Area(node.lo, node.hi);
    return total;
}

bool QueryTree::Bounds(btVector3& lo, btVector3& hi) const {
    if (nodes_.empty()) return false;
    lo = nodes_[0].lo;
    hi = nodes_[0].hi;
    return true;
}

}  // namespace engine::detail
