#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

class btCollisionDispatcher;
class btPersistentManifold;

namespace engine::detail {

// A capsule against a triangle mesh, each nearby triangle tested in closed form: the closest
// points of the capsule's axis segment and the triangle. Bullet's general path builds an
// algorithm per triangle and runs an iterative convex search in it; a runner on a finely built
// track is near dozens of triangles every step, most of them long and thin across the track.
class CapsuleMeshAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                         const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool swapped);
    ~CapsuleMeshAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

    // Makes the dispatcher use this test for capsule-mesh pairs, in both orders.
    static void Register(btCollisionDispatcher& dispatcher);

private:
    btPersistentManifold* manifold_ = nullptr;
    bool swapped_;
};

}  // namespace engine::detail
