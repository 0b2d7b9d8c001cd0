#include "engine/physics/internal/solver.h"

namespace engine::detail {

void Solver::Reserve(int bodies) {
    if (bodies <= reservedBodies_) return;
    reservedBodies_ = bodies;
    const int contacts = bodies * kContactsPerBody;
    // A contact has a friction row along one direction or two, and a rolling one when the
    // bodies roll with friction.
    m_tmpSolverBodyPool.reserve(bodies + 1);  // and the fixed body that stands for the statics
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(2 * contacts);
}

}  // namespace engine::detail
