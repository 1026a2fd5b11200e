#include "backends/bullet/ContactSolver.h"

#if defined(__SSE2__) && !defined(BD_SCALAR_ROWS)
#include <emmintrin.h>
#endif

namespace bd {

namespace {

// Every operation below is done in the order Bullet's own row does it, one rounding at a time
// (a dot product is (x + y) + z, the impulse is applied as ((n * invMass) * d) * linearFactor):
// the vector lanes only do side by side what it does one after the other, so the results are the
// same to the bit and a level plays exactly as it did. Without SSE2 (the browser's build), or
// with BD_SCALAR_ROWS defined, the rows are plain code in the same order, as exact.

#if defined(__SSE2__) && !defined(BD_SCALAR_ROWS)

inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

/// The change of impulse applied to one body (only bodies the solver moves; the fourth lane, not
/// part of the vector, is left as it was).
inline void Apply(btSolverBody& s, const btVector3& normal, const btVector3& angular, float delta) {
  if (!s.m_originalBody) return;
  const __m128 keep = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 d = _mm_set1_ps(delta);
  const __m128 lin = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(s.m_invMass)), d), Load(s.m_linearFactor));
  const __m128 ang = _mm_mul_ps(Load(angular), _mm_mul_ps(d, Load(s.m_angularFactor)));
  _mm_storeu_ps(s.m_deltaLinearVelocity.m_floats, _mm_add_ps(Load(s.m_deltaLinearVelocity), _mm_and_ps(lin, keep)));
  _mm_storeu_ps(s.m_deltaAngularVelocity.m_floats, _mm_add_ps(Load(s.m_deltaAngularVelocity), _mm_and_ps(ang, keep)));
}

/// The row's impulse change before clamping. How fast the row's two sides come together from the
/// velocity changes so far takes four dot products (each body's linear and angular part): their
/// products are turned on their side so that one pair of additions makes all four sums, each
/// still (x + y) + z.
inline float Unclamped(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& c) {
  const __m128 p0 = _mm_mul_ps(Load(c.m_contactNormal1), Load(a.m_deltaLinearVelocity));
  const __m128 p1 = _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
  const __m128 p2 = _mm_mul_ps(Load(c.m_contactNormal2), Load(b.m_deltaLinearVelocity));
  const __m128 p3 = _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
  const __m128 xy01 = _mm_unpacklo_ps(p0, p1), xy23 = _mm_unpacklo_ps(p2, p3);
  const __m128 zw01 = _mm_unpackhi_ps(p0, p1), zw23 = _mm_unpackhi_ps(p2, p3);
  const __m128 x = _mm_movelh_ps(xy01, xy23), y = _mm_movehl_ps(xy23, xy01), z = _mm_movelh_ps(zw01, zw23);
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);
  // Lane 0: body a's linear + angular part; lane 2: body b's.
  const __m128 sides = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(3, 3, 1, 1)));
  const float jac = c.m_jacDiagABInv;
  float delta = c.m_rhs - float(c.m_appliedImpulse) * c.m_cfm;
  delta -= _mm_cvtss_f32(sides) * jac;
  delta -= _mm_cvtss_f32(_mm_movehl_ps(sides, sides)) * jac;
  return delta;
}

#else

inline float Dot(const btVector3& p, const btVector3& q) {
  return p.m_floats[0] * q.m_floats[0] + p.m_floats[1] * q.m_floats[1] + p.m_floats[2] * q.m_floats[2];
}

inline void Apply(btSolverBody& s, const btVector3& normal, const btVector3& angular, float delta) {
  if (!s.m_originalBody) return;
  for (int i = 0; i < 3; ++i) {
    s.m_deltaLinearVelocity.m_floats[i] += normal.m_floats[i] * s.m_invMass.m_floats[i] * delta * s.m_linearFactor.m_floats[i];
    s.m_deltaAngularVelocity.m_floats[i] += angular.m_floats[i] * (delta * s.m_angularFactor.m_floats[i]);
  }
}

inline float Unclamped(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& c) {
  const float jac = c.m_jacDiagABInv;
  float delta = c.m_rhs - float(c.m_appliedImpulse) * c.m_cfm;
  delta -= (Dot(c.m_contactNormal1, a.m_deltaLinearVelocity) + Dot(c.m_relpos1CrossNormal, a.m_deltaAngularVelocity)) * jac;
  delta -= (Dot(c.m_contactNormal2, b.m_deltaLinearVelocity) + Dot(c.m_relpos2CrossNormal, b.m_deltaAngularVelocity)) * jac;
  return delta;
}

#endif

inline btScalar Finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, float delta) {
  Apply(a, c.m_contactNormal1, c.m_angularComponentA, delta);
  Apply(b, c.m_contactNormal2, c.m_angularComponentB, delta);
  // In double, as Bullet works it out: the early stop compares these.
  return btScalar(double(delta) * (1.0 / double(c.m_jacDiagABInv)));
}

inline btScalar RowWithLimits(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  float delta = Unclamped(a, b, c);
  const float applied = c.m_appliedImpulse;
  const float sum = applied + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - applied;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (sum > c.m_upperLimit) {
    delta = c.m_upperLimit - applied;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  return Finish(a, b, c, delta);
}

inline btScalar RowWithLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  float delta = Unclamped(a, b, c);
  const float applied = c.m_appliedImpulse;
  const float sum = applied + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - applied;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  return Finish(a, b, c, delta);
}

}  // namespace

ContactSolver::ContactSolver() { UseOwnRows(); }

btScalar ContactSolver::SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return RowWithLimits(a, b, c);
}

btScalar ContactSolver::SolveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return RowWithLowerLimit(a, b, c);
}

void ContactSolver::UseOwnRows() {
  setConstraintRowSolverGeneric(&SolveRow);
  setConstraintRowSolverLowerLimit(&SolveRowLowerLimit);
}

btScalar ContactSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  // Bullet puts its own rows back whenever the solver mode changes; ours replace them again.
  if (info.m_solverMode != m_cachedSolverMode) {
    m_cachedSolverMode = info.m_solverMode;
    UseOwnRows();
  }
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  // The sweep of a world of contacts alone (no joints, no rolling friction) in Bullet's default
  // order: every contact row, then every friction row bounded by its contact's impulse. Anything
  // else goes to Bullet's own sweep (which still calls our rows).
  const bool plain = !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) &&
                     numConstraints == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
                     m_tmpSolverContactRollingFrictionConstraintPool.size() == 0;
  if (!plain)
    return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds,
                                                                     numManifolds, constraints, numConstraints, info,
                                                                     debugDrawer);
  float residual = 0;
  if (iteration >= info.m_numIterations || m_tmpSolverBodyPool.size() == 0) return residual;
  btSolverBody* solverBodies = &m_tmpSolverBodyPool[0];
  const int contacts = m_tmpSolverContactConstraintPool.size();
  for (int j = 0; j < contacts; ++j) {
    const btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
    const float r = RowWithLowerLimit(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c);
    residual = btMax(residual, r * r);
  }
  const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
  for (int j = 0; j < frictions; ++j) {
    btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
    const float pressing = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
    if (!(pressing > 0)) continue;
    c.m_lowerLimit = -(c.m_friction * pressing);
    c.m_upperLimit = c.m_friction * pressing;
    const float r = RowWithLimits(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c);
    residual = btMax(residual, r * r);
  }
  return residual;
}

}  // namespace bd
