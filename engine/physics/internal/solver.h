#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace engine::detail {

// Bullet's sequential impulse solver, with room made ahead in its working arrays for the bodies
// of the world and the contacts they may make. Bullet sizes them in the step that first needs
// them: the first step after a load, and the step in which a crowd bunches tighter than ever
// before, would each go to the heap (and the first large request after a load makes the heap
// sweep up everything the load freed). Room changes nothing the solver computes.
class Solver : public btSequentialImpulseConstraintSolver {
public:
    // Room for `bodies` bodies and their contacts; never shrinks.
    void Reserve(int bodies);

private:
    // A runner rolls on the ground and leans on a few others; four points a touch.
    static constexpr int kContactsPerBody = 16;
    int reservedBodies_ = 0;
};

}  // namespace engine::detail
