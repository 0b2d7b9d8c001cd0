#include "engine/physics/internal/mesh_data.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

namespace engine::detail {
namespace {

// Neighbours folded by less than this count as lying in one plane.
constexpr float kFlatEdgeAngle = 0.01f;

TriangleFrame FrameOf(const btVector3 (&corners)[3]) {
    TriangleFrame frame;
    const btVector3 cross = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    const btScalar area2 = cross.length2();
    if (area2 <= SIMD_EPSILON * SIMD_EPSILON) return frame;  // a sliver has no face
    frame.face = cross / btSqrt(area2);
    frame.faceOffset = frame.face.dot(corners[0]);
    for (int k = 0; k < 3; ++k) {
        const btVector3 outward = (corners[(k + 1) % 3] - corners[k]).cross(frame.face);
        frame.outward[k] = outward.normalized();
        frame.edgeOffset[k] = frame.outward[k].dot(corners[k]);
    }
    return frame;
}

}  // namespace

MeshGeometry::MeshGeometry(std::size_t hash, std::vector<float> corners, std::vector<int> triangles)
    : key(hash), vertices(std::move(corners)), indices(std::move(triangles)) {}

void MeshGeometry::Build() {
    std::call_once(built_, [this] {
        // Bullet only reads the triangles through these pointers.
        triangles_ = std::make_unique<btTriangleIndexVertexArray>(
            TriangleCount(), const_cast<int*>(indices.data()), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(vertices.size() / 3), const_cast<float*>(vertices.data()),
            static_cast<int>(3 * sizeof(float)));
        tree_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true, true);
        // The worlds' shapes take the box the tree was built in rather than working it out
        // again from every triangle.
        triangles_->setPremadeAabb(tree_->getLocalAabbMin(), tree_->getLocalAabbMax());
        edges_ = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(tree_.get(), edges_.get());
        Prepare();
    });
}

std::unique_ptr<btBvhTriangleMeshShape> MeshGeometry::MakeShape() const {
    auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true, false);
    // Bullet reads the tree and the edge map of a shape and never changes them.
    shape->setOptimizedBvh(tree_->getOptimizedBvh());
    shape->setTriangleInfoMap(edges_.get());
    return shape;
}

void MeshGeometry::Prepare() {
    const int count = TriangleCount();
    flatEdges_.assign(static_cast<std::size_t>(count), 0);
    frames_.resize(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        btVector3 corners[3];
        Corners(t, corners);
        frames_[static_cast<std::size_t>(t)] = FrameOf(corners);
        // Bullet files a single-part mesh's triangles under their own index.
        const btTriangleInfo* info = edges_->find(btHashInt(t));
        if (!info) continue;
        const float angles[3] = {info->m_edgeV0V1Angle, info->m_edgeV1V2Angle,
                                 info->m_edgeV2V0Angle};
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(angles[k]) < kFlatEdgeAngle) flatEdges_[t] |= 1u << k;
        }
    }
    grid_.Build(vertices, indices);
}

namespace {

template <class T>
std::string_view BytesOf(const std::vector<T>& values) {
    return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)};
}

bool SameTriangles(const MeshGeometry& geometry, const std::vector<float>& vertices,
                   const std::vector<int>& indices) {
    return BytesOf(geometry.vertices) == BytesOf(vertices) &&
           BytesOf(geometry.indices) == BytesOf(indices);
}

}  // namespace

std::shared_ptr<const MeshGeometry> MeshGeometryCache::Get(std::vector<float> vertices,
                                                           std::vector<int> indices) {
    const std::hash<std::string_view> hash;
    const std::size_t key = hash(BytesOf(vertices)) * 31 + hash(BytesOf(indices));
    const std::shared_ptr<MeshGeometry> geometry = kept_.Get(
        [&](const MeshGeometry& kept) {
            return kept.key == key && SameTriangles(kept, vertices, indices);
        },
        [&] { return std::make_shared<MeshGeometry>(key, std::move(vertices), std::move(indices)); },
        [](const MeshGeometry& kept) { return static_cast<std::size_t>(kept.TriangleCount()); });
    // Outside the lock: other meshes are found or built meanwhile, and the worlds asking for
    // this one wait for the first to build it.
    geometry->Build();
    return geometry;
}

std::shared_ptr<const MeshGeometry> SharedMeshGeometry(std::vector<float> vertices,
                                                       std::vector<int> indices) {
    // Some 40 MiB built at most; a level's track holds a few thousand triangles.
    static MeshGeometryCache process(std::size_t{1} << 18);
    return process.Get(std::move(vertices), std::move(indices));
}

}  // namespace engine::detail
