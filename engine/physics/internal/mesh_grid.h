#pragma once

#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::detail {

// The triangles of a mesh filed under the cubes of a hashed grid that their surfaces pass
// through. A bounding-volume tree files a triangle by its box, and the long thin triangles of a
// road laid diagonally have boxes many metres wide: a body on the road meets dozens of them.
// The grid hands a query only the triangles that come near the cells it covers.
//
// A built grid never changes, so that many worlds, on many threads, can share one. A query marks
// the triangles it has seen in the marks it is given: each world queries a grid with marks of its
// own, one query at a time.
class MeshGrid {
public:
    // What a query marks as it goes, with room for every triangle of the grid they were made for.
    class Marks {
    public:
        Marks() = default;
        explicit Marks(const MeshGrid& grid);

    private:
        friend class MeshGrid;
        void NewStamp();
        std::vector<std::uint32_t> seen_;  // per triangle, the stamp of the last query
        std::uint32_t stamp_ = 0;
        std::vector<int> found_;  // a box query's triangles, kept to spare the heap
    };

    // `vertices` holds x, y, z per vertex and `indices` three per triangle, all valid.
    void Build(const std::vector<float>& vertices, const std::vector<int>& indices);

    bool Empty() const { return cells_ == 0; }
    std::size_t TriangleCount() const { return triangles_; }

    // Calls visit(triangle) once for each triangle filed in a cell that meets the box, in the
    // mesh's own triangle order: what a query finds then does not hang on the cell size.
    template <class Visit>
    void ForEachNear(Marks& marks, const btVector3& lo, const btVector3& hi, Visit&& visit) const;

    // Walks the cells along a ray (unit `direction`) up to `length`, calling visit(triangle) once
    // for each triangle filed in them; visit returns the nearest hit distance found so far. The
    // walk stops once that distance falls within the cells already walked.
    template <class Visit>
    void ForEachAlong(Marks& marks, const btVector3& origin, const btVector3& direction,
                      float length, Visit&& visit) const;

private:
    struct Slot {
        std::uint64_t key = kEmpty;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };
    static constexpr std::uint64_t kEmpty = std::numeric_limits<std::uint64_t>::max();
    static constexpr float kMostCellsAlongAnAxis = 4096;

    struct CellRange {
        int low[3];
        int high[3];
    };

    bool File(const std::vector<float>& vertices, const std::vector<int>& indices);
    bool RangeOf(const btVector3& lo, const btVector3& hi, CellRange& range) const;
    int CoordinateOf(float value, int axis) const;
    std::uint64_t KeyOf(int x, int y, int z) const {
        return (static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(dims_[1]) +
                static_cast<std::uint64_t>(y)) *
                   static_cast<std::uint64_t>(dims_[2]) +
               static_cast<std::uint64_t>(z);
    }
    const Slot* Find(std::uint64_t key) const;
    template <class Visit>
    void VisitCell(const Slot& slot, Marks& marks, Visit& visit) const;

    float cell_ = 1;
    btVector3 origin_{0, 0, 0};  // the low corner of cell (0, 0, 0)
    int dims_[3] = {0, 0, 0};
    std::size_t cells_ = 0;      // cells holding at least one triangle
    std::size_t triangles_ = 0;  // filed or not
    std::vector<Slot> slots_;    // open addressing, a power of two long
    std::vector<int> entries_;   // triangle indices, cell after cell
};

template <class Visit>
void MeshGrid::VisitCell(const Slot& slot, Marks& marks, Visit& visit) const {
    for (std::uint32_t i = slot.begin; i < slot.end; ++i) {
        const int triangle = entries_[i];
        if (marks.seen_[triangle] == marks.stamp_) continue;
        marks.seen_[triangle] = marks.stamp_;
        visit(triangle);
    }
}

template <class Visit>
void MeshGrid::ForEachNear(Marks& marks, const btVector3& lo, const btVector3& hi,
                           Visit&& visit) const {
    CellRange range;
    if (!RangeOf(lo, hi, range)) return;
    marks.NewStamp();
    marks.found_.clear();
    auto collect = [&marks](int triangle) { marks.found_.push_back(triangle); };
    std::uint64_t span = 1;
    for (int axis = 0; axis < 3; ++axis)
        span *= static_cast<std::uint64_t>(range.high[axis] - range.low[axis] + 1);
    if (span > cells_) {
        // A box wider than the mesh's filled cells: read them all instead of probing emptiness.
        const auto dy = static_cast<std::uint64_t>(dims_[1]);
        const auto dz = static_cast<std::uint64_t>(dims_[2]);
        for (const Slot& slot : slots_) {
            if (slot.key == kEmpty) continue;
            const int c[3] = {static_cast<int>(slot.key / dz / dy),
                              static_cast<int>(slot.key / dz % dy),
                              static_cast<int>(slot.key % dz)};
            bool inside = true;
            for (int axis = 0; axis < 3; ++axis)
                inside = inside && c[axis] >= range.low[axis] && c[axis] <= range.high[axis];
            if (inside) VisitCell(slot, marks, collect);
        }
    } else {
        for (int x = range.low[0]; x <= range.high[0]; ++x) {
            for (int y = range.low[1]; y <= range.high[1]; ++y) {
                for (int z = range.low[2]; z <= range.high[2]; ++z) {
                    if (const Slot* slot = Find(KeyOf(x, y, z))) VisitCell(*slot, marks, collect);
                }
            }
        }
    }
    std::sort(marks.found_.begin(), marks.found_.end());
    for (int triangle : marks.found_) visit(triangle);
}

template <class Visit>
void MeshGrid::ForEachAlong(Marks& marks, const btVector3& origin, const btVector3& direction,
                            float length, Visit&& visit) const {
    if (Empty() || !(length >= 0)) return;
    // Clip the ray to the grid's box, so that the walk starts and ends inside it.
    float enter = 0, leave = length;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = origin_[axis];
        const float high = origin_[axis] + static_cast<float>(dims_[axis]) * cell_;
        if (direction[axis] == 0) {
            if (origin[axis] < low || origin[axis] > high) return;
            continue;
        }
        float t0 = (low - origin[axis]) / direction[axis];
        float t1 = (high - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (enter > leave) return;
    marks.NewStamp();

    const btVector3 start = origin + direction * enter;
    int cell[3], step[3];
    float next[3], delta[3];
    for (int axis = 0; axis < 3; ++axis) {
        cell[axis] = CoordinateOf(start[axis], axis);
        const float d = direction[axis];
        if (d > 0) {
            step[axis] = 1;
            next[axis] =
                (origin_[axis] + static_cast<float>(cell[axis] + 1) * cell_ - origin[axis]) / d;
            delta[axis] = cell_ / d;
        } else if (d < 0) {
            step[axis] = -1;
            next[axis] =
                (origin_[axis] + static_cast<float>(cell[axis]) * cell_ - origin[axis]) / d;
            delta[axis] = -cell_ / d;
        } else {
            step[axis] = 0;
            next[axis] = std::numeric_limits<float>::infinity();
            delta[axis] = 0;
        }
    }
    float nearest = std::numeric_limits<float>::infinity();
    auto visitNearest = [&](int triangle) { nearest = visit(triangle); };
    for (;;) {
        if (const Slot* slot = Find(KeyOf(cell[0], cell[1], cell[2]))) {
            VisitCell(*slot, marks, visitNearest);
        }
        int axis = next[0] < next[1] ? 0 : 1;
        if (next[2] < next[axis]) axis = 2;
        const float exit = next[axis];
        if (nearest <= exit || exit > leave) return;
        cell[axis] += step[axis];
        if (cell[axis] < 0 || cell[axis] >= dims_[axis]) return;
        next[axis] += delta[axis];
    }
}

}  // namespace engine::detail
