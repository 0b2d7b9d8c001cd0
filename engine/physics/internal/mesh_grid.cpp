#include "engine/physics/internal/mesh_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/internal/triangle_box.h"

namespace engine::detail {
namespace {

btVector3 Corner(const std::vector<float>& vertices, int index) {
    const float* v = &vertices[3 * static_cast<std::size_t>(index)];
    return {v[0], v[1], v[2]};
}

// Filing a triangle in more cells than this, on average, means the cells are too small for it.
constexpr std::size_t kMostCellsPerTriangle = 24;

// Sorts by key a byte at a time, keeping the order of equal keys: the triangles of a cell stay
// in mesh order. A big track files some hundreds of thousands of entries, which a comparison
// sort takes several times longer over.
void SortByKey(std::vector<std::pair<std::uint64_t, int>>& items) {
    std::uint64_t largest = 0;
    for (const auto& item : items) largest = std::max(largest, item.first);
    std::vector<std::pair<std::uint64_t, int>> sorted(items.size());
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += 8) {
        std::size_t starts[257] = {};
        for (const auto& item : items) ++starts[((item.first >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
        for (const auto& item : items) sorted[starts[(item.first >> shift) & 0xFF]++] = item;
        items.swap(sorted);
    }
}

}  // namespace

void MeshGrid::Build(const std::vector<float>& vertices, const std::vector<int>& indices) {
    *this = MeshGrid{};
    const std::size_t triangles = indices.size() / 3;
    if (triangles == 0) return;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    double area = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        const btVector3 a = Corner(vertices, indices[3 * t]);
        const btVector3 b = Corner(vertices, indices[3 * t + 1]);
        const btVector3 c = Corner(vertices, indices[3 * t + 2]);
        for (const btVector3* v : {&a, &b, &c}) {
            lo.setMin(*v);
            hi.setMax(*v);
        }
        area += 0.5 * (b - a).cross(c - a).length();
    }
    // Cells three fifths as wide as a typical triangle: about 1.3 m on the levels' tracks, whose
    // triangles span their width, so a runner's contact query reads a few cells holding a few
    // triangles each. Wider cells hand it more triangles to reject, narrower ones more cells to
    // look up and to file: at a third of a triangle a track's triangles lay in more than
    // kMostCellsPerTriangle cells each, and the grid was built twice, the loop below doubling
    // the cells to these after filing the whole track once in vain.
    const btVector3 size = hi - lo;
    const float largest = std::max({size.x(), size.y(), size.z(), 1e-3f});
    cell_ =
        std::max({static_cast<float>(0.6 * std::sqrt(2 * area / static_cast<double>(triangles))),
                  largest / kMostCellsAlongAnAxis, 1e-3f});
    triangles_ = triangles;
    // A padding of a tenth of a cell keeps triangles lying on the grid's faces inside it.
    origin_ = lo - btVector3(cell_, cell_, cell_) * 0.1f;
    for (;;) {
        for (int axis = 0; axis < 3; ++axis) {
            dims_[axis] = static_cast<int>(std::floor((hi[axis] - origin_[axis]) / cell_)) + 1;
        }
        if (File(vertices, indices)) break;
        cell_ *= 2;
    }
}

bool MeshGrid::File(const std::vector<float>& vertices, const std::vector<int>& indices) {
    const std::size_t triangles = indices.size() / 3;
    // The largest coordinate of a corner or a cell's centre, which the rounding scales with.
    float extent = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float end = origin_[axis] + static_cast<float>(dims_[axis]) * cell_;
        extent = std::max({extent, std::fabs(origin_[axis]), std::fabs(end)});
    }
    // Cells are tested a little larger than they are, so that a point on a face between two
    // cells finds its triangle from either side.
    const btVector3 half = btVector3(cell_, cell_, cell_) * 0.5f * 1.001f;
    std::vector<std::pair<std::uint64_t, int>> filed;
    for (std::size_t t = 0; t < triangles; ++t) {
        btVector3 corners[3];
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
        for (int k = 0; k < 3; ++k) {
            corners[k] = Corner(vertices, indices[3 * t + static_cast<std::size_t>(k)]);
            low.setMin(corners[k]);
            high.setMax(corners[k]);
        }
        // Most cells of a long triangle's box lie clear of it: the screen turns them away at
        // the cost of a few dot products, and the exact test decides the others.
        const TriangleBoxScreen screen(corners, half, extent);
        const int x0 = CoordinateOf(low.x(), 0), x1 = CoordinateOf(high.x(), 0);
        const int y0 = CoordinateOf(low.y(), 1), y1 = CoordinateOf(high.y(), 1);
        const int z0 = CoordinateOf(low.z(), 2), z1 = CoordinateOf(high.z(), 2);
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                for (int z = z0; z <= z1; ++z) {
                    const btVector3 centre = origin_ + btVector3(static_cast<float>(x) + 0.5f,
                                                                 static_cast<float>(y) + 0.5f,
                                                                 static_cast<float>(z) + 0.5f) *
                                                           cell_;
                    if (!screen.MayMeet(centre)) continue;
                    const btVector3 local[3] = {corners[0] - centre, corners[1] - centre,
                                                corners[2] - centre};
                    if (TriangleMeetsBox(local, half))
                        filed.emplace_back(KeyOf(x, y, z), static_cast<int>(t));
                }
            }
            if (filed.size() > kMostCellsPerTriangle * triangles) return false;
        }
    }
    SortByKey(filed);
    entries_.resize(filed.size());
    cells_ = 0;
    for (std::size_t i = 0; i < filed.size(); ++i) {
        entries_[i] = filed[i].second;
        if (i == 0 || filed[i].first != filed[i - 1].first) ++cells_;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * cells_) capacity *= 2;
    slots_.assign(capacity, Slot{});
    for (std::size_t begin = 0; begin < filed.size();) {
        std::size_t end = begin;
        while (end < filed.size() && filed[end].first == filed[begin].first) ++end;
        const std::uint64_t key = filed[begin].first;
        std::size_t index = (key * 0x9E3779B97F4A7C15ull) >> 32 & (capacity - 1);
        while (slots_[index].key != kEmpty) index = (index + 1) & (capacity - 1);
        slots_[index] = {key, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
        begin = end;
    }
    return true;
}

const MeshGrid::Slot* MeshGrid::Find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;
    for (;;) {
        const Slot& slot = slots_[index];
        if (slot.key == key) return &slot;
        if (slot.key == kEmpty) return nullptr;
        index = (index + 1) & mask;
    }
}

int MeshGrid::CoordinateOf(float value, int axis) const {
    const float cell = std::floor((value - origin_[axis]) / cell_);
    return static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(dims_[axis] - 1)));
}

bool MeshGrid::RangeOf(const btVector3& lo, const btVector3& hi, CellRange& range) const {
    if (Empty()) return false;
    for (int axis = 0; axis < 3; ++axis) {
        const float end = origin_[axis] + static_cast<float>(dims_[axis]) * cell_;
        // Also refuses a box with a NaN side.
        if (!(hi[axis] >= origin_[axis] && lo[axis] <= end && lo[axis] <= hi[axis])) return false;
        range.low[axis] = CoordinateOf(lo[axis], axis);
        range.high[axis] = CoordinateOf(hi[axis], axis);
    }
    return true;
}

MeshGrid::Marks::Marks(const MeshGrid& grid) : seen_(grid.triangles_, 0) {
    // A box query hands over each triangle once at most: room for them all spares the heap in
    // every query to come.
    found_.reserve(grid.triangles_);
}

void MeshGrid::Marks::NewStamp() {
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
}

}  // namespace engine::detail
