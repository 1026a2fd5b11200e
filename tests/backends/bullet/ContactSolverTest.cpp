// Our contact solver must move every body exactly as Bullet's own solver does: a level must play
// the same with either. Each case builds the same little world twice, steps both and compares
// every pose and velocity to the bit.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "backends/bullet/ContactSolver.h"

namespace {

struct World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* pusher = nullptr;

  World(bool ours, int solverMode) {
    solver = ours ? std::make_unique<bd::ContactSolver>() : std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
    world->setGravity({0, -9.81f, 0});
    world->getSolverInfo().m_solverMode = solverMode;
    auto add = [&](btCollisionShape* shape, float mass, btVector3 at, btQuaternion rot = btQuaternion::getIdentity()) {
      shapes.emplace_back(shape);
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform = btTransform(rot, at);
      info.m_friction = 1;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      btRigidBody* b = bodies.back().get();
      b->setActivationState(DISABLE_DEACTIVATION);
      world->addRigidBody(b);
      return b;
    };
    add(new btBoxShape({20, 0.25f, 20}), 0, {0, -0.25f, 0});  // the ground
    // A leaning stack of cubes: resting contacts, friction within its cone.
    for (int i = 0; i < 6; ++i) add(new btBoxShape({0.5f, 0.125f, 0.5f}), 1, {0.03f * i, 0.125f + 0.25f * i, 0});
    // A ball thrown along the ground: it slides and starts to roll (friction at its limit).
    add(new btSphereShape(0.3f), 1, {3, 0.3f, 0})->setLinearVelocity({0, 0, 6});
    // A tipped box sliding fast: friction at its limit, turning.
    btRigidBody* slider = add(new btBoxShape({0.4f, 0.2f, 0.3f}), 2, {-3, 0.5f, 0}, btQuaternion({1, 0, 1}, 0.3f));
    slider->setLinearVelocity({0, 0, 8});
    // A cube that may neither turn nor move sideways, as a kicked cube.
    btRigidBody* locked = add(new btBoxShape({0.5f, 0.125f, 0.5f}), 1, {0, 2.5f, 4});
    locked->setAngularFactor({0, 0, 0});
    locked->setLinearFactor({0, 1, 1});
    locked->setLinearVelocity({0, 0, 3});
    // A kinematic box moved by hand into the stack.
    pusher = add(new btBoxShape({0.3f, 0.9f, 0.3f}), 0, {0, 0.9f, -3});
    pusher->setCollisionFlags(pusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }

  void Step(int n) {
    const btVector3 at(0.1f * std::sin(0.05f * float(n)), 0.9f, -3 + 0.02f * float(n));
    pusher->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world->stepSimulation(0.02f, 0);
  }

  std::vector<float> State() const {
    std::vector<float> s;
    for (const auto& b : bodies) {
      const btTransform& t = b->getWorldTransform();
      for (int i = 0; i < 3; ++i) s.push_back(t.getOrigin()[i]);
      const btQuaternion q = t.getRotation();
      for (int i = 0; i < 4; ++i) s.push_back(q[i]);
      for (int i = 0; i < 3; ++i) s.push_back(b->getLinearVelocity()[i]);
      for (int i = 0; i < 3; ++i) s.push_back(b->getAngularVelocity()[i]);
    }
    return s;
  }
};

TEST(ContactSolver, MovesEveryBodyExactlyAsBulletsSolver) {
  struct Case {
    const char* name;
    int mode;
  };
  const Case cases[] = {
      {"default", SOLVER_USE_WARMSTARTING | SOLVER_SIMD},
      {"two friction directions", SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS},
      {"interleaved (Bullet's own sweep, our rows)",
       SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS},
      {"random order", SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_RANDMIZE_ORDER},
      {"no warm start", SOLVER_SIMD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World stock(false, c.mode), ours(true, c.mode);
    bool moved = false;
    for (int n = 1; n <= 300; ++n) {
      stock.Step(n);
      ours.Step(n);
      const std::vector<float> a = stock.State(), b = ours.State();
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "bodies differ after step " << n;
      if (n == 300) moved = a != World(false, c.mode).State();
    }
    EXPECT_TRUE(moved);  // the bodies did move: the comparison was not of two still worlds
  }
}

// Changing the solver mode between steps makes Bullet put its own rows back: ours must stay.
TEST(ContactSolver, KeepsItsRowsWhenTheModeChanges) {
  World ours(true, SOLVER_USE_WARMSTARTING | SOLVER_SIMD);
  ours.Step(1);
  ours.world->getSolverInfo().m_solverMode = SOLVER_USE_WARMSTARTING;
  ours.Step(2);
  EXPECT_EQ(&bd::ContactSolver::SolveRow, ours.solver->getActiveConstraintRowSolverGeneric());
  EXPECT_EQ(&bd::ContactSolver::SolveRowLowerLimit, ours.solver->getActiveConstraintRowSolverLowerLimit());
}

}  // namespace
