#pragma once

// Bullet's sequential-impulse solver with the inner loop of its iterations made cheaper: the same
// projected Gauss-Seidel sweep over the same rows in the same order with the same arithmetic, so
// every body ends each step exactly where the stock solver puts it, in about half the
// instructions. The installed Bullet is built without its vector code, and most of a step's time
// is these few lines run ten times over every contact.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace bd {

class ContactSolver final : public btSequentialImpulseConstraintSolver {
 public:
  ContactSolver();

  /// One row of the sweep, as the solver's row callbacks take it: the impulse change that brings
  /// the row's relative velocity to its target, clamped to the row's limits (friction rows) or to
  /// its lower limit only (contact rows), applied to both bodies. Returns the change scaled by the
  /// row's effective mass, as Bullet's own rows do (it only ever decides an early stop).
  static btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);
  static btScalar SolveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);

 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                int numConstraints, const btContactSolverInfo& info,
                                btIDebugDraw* debugDrawer) override;

 private:
  void UseOwnRows();
};

}  // namespace bd
