#include "backends/bullet/BulletWorld.h"

#include "backends/bullet/ContactSolver.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"

namespace bd {

namespace {

constexpr float kGravity = -9.81f;
// Bullet misbehaves with zero-sized shapes (and divides by the old scale when rescaling): a
// collider scaled to nothing keeps this much size.
constexpr float kMinExtent = 1e-4f;
// Rays of "infinite" length stop here.
constexpr float kMaxRay = 1e5f;
// Contact manifolds a batch of islands may hold before the solver takes it (see BulletWorld()).
constexpr int kSolverBatchManifolds = 4;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class ShapeKind { Box, Sphere, Capsule };

/// A collider's shape in world units: what decides whether it must be rebuilt.
struct ShapeKey {
  ShapeKind kind = ShapeKind::Box;
  Vec3 extents;  // box: half extents; sphere: radius in x; capsule: radius in x, half height in y
  Vec3 center;   // scaled offset in the object's frame
  float margin = -1;  // below 0: automatic
  bool operator==(const ShapeKey&) const = default;
};

/// What a collider's shape is made from, as last seen: while it stays the same the shape does.
struct ShapeSource {
  std::string shape;
  Vec3 size, center, scale;
  float radius = 0, height = 0, margin = 0;

  bool Same(const Collider& c, Vec3 s) const {
    return s == scale && c.size == size && c.center == center && c.radius == radius && c.height == height &&
           c.margin == margin && c.shape == shape;
  }
  void Take(const Collider& c, Vec3 s) {
    shape = c.shape;
    size = c.size;
    center = c.center;
    scale = s;
    radius = c.radius;
    height = c.height;
    margin = c.margin;
  }
};

/// Every setting of a collider and its body that a sync looks at, bit for bit. Nearly always
/// nothing has changed since the last step: one comparison of these says so, and only a
/// difference has each setting looked at on its own.
struct Settings {
  Vec3 size, center;
  float radius = 0, height = 0, margin = 0, friction = 0, restitution = 0;
  int group = 0, mask = 0, flags = 0;
  float mass = 0, drag = 0, angularDrag = 0;
  int constraints = 0;

  static constexpr size_t kWords = 18;
  static_assert(sizeof(float) == sizeof(uint32_t) && sizeof(int) == sizeof(uint32_t) && sizeof(Vec3) == 12);

  void Take(const Collider& c, const RigidBody* b) {
    size = c.size;
    center = c.center;
    radius = c.radius;
    height = c.height;
    margin = c.margin;
    friction = c.friction;
    restitution = c.restitution;
    group = c.group;
    mask = c.mask;
    flags = int(c.isTrigger);
    if (b) {
      flags |= 2 | int(b->isKinematic) << 2 | int(b->useGravity) << 3 | int(b->canSleep) << 4;
      mass = b->mass;
      drag = b->drag;
      angularDrag = b->angularDrag;
      constraints = b->constraints;
    }
  }
  bool SameBits(const Settings& o) const {
    static_assert(sizeof(Settings) == kWords * sizeof(uint32_t));
#if defined(__SSE2__)
    static_assert(sizeof(Settings) == 4 * 16 + 8);
    const char* p = reinterpret_cast<const char*>(this);
    const char* q = reinterpret_cast<const char*>(&o);
    auto differ = [](const char* x, const char* y) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    };
    __m128i d = _mm_or_si128(differ(p, q), differ(p + 16, q + 16));
    d = _mm_or_si128(d, _mm_or_si128(differ(p + 32, q + 32), differ(p + 48, q + 48)));
    d = _mm_or_si128(d, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 64)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + 64))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(this, &o, sizeof o) == 0;
#endif
  }
};

ShapeKey KeyOf(const Collider& c, Vec3 scale) {
  const Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  auto atLeast = [](float v) { return std::max(v, kMinExtent); };
  ShapeKey k;
  k.center = c.center.Scaled(scale);
  k.margin = c.margin < 0 ? -1 : c.margin;
  if (c.shape == "sphere") {
    k.kind = ShapeKind::Sphere;
    k.extents = {atLeast(std::fabs(c.radius) * std::max({s.x, s.y, s.z})), 0, 0};
  } else if (c.shape == "capsule") {
    k.kind = ShapeKind::Capsule;
    const float r = atLeast(std::fabs(c.radius) * std::max(s.x, s.z));
    const float half = std::max(std::fabs(c.height) * s.y * 0.5f, r);
    k.extents = {r, half - r, 0};  // Bullet's capsule height leaves the caps out
  } else {
    k.kind = ShapeKind::Box;
    const Vec3 e = c.size.Scaled(s) * 0.5f;
    k.extents = {atLeast(std::fabs(e.x)), atLeast(std::fabs(e.y)), atLeast(std::fabs(e.z))};
  }
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
  std::unique_ptr<btConvexInternalShape> s;
  switch (k.kind) {
    case ShapeKind::Box: s = std::make_unique<btBoxShape>(ToBt(k.extents)); break;
    case ShapeKind::Sphere: s = std::make_unique<btSphereShape>(k.extents.x); break;
    case ShapeKind::Capsule: s = std::make_unique<btCapsuleShape>(k.extents.x, 2 * k.extents.y); break;
  }
  if (k.margin >= 0) {
    // A sphere's margin is its radius: only boxes and capsules take one.
    if (k.kind != ShapeKind::Sphere) s->setMargin(k.margin);
  } else if (k.kind == ShapeKind::Box) {
    // The default margin (0.04) would swell small shapes: keep it below a tenth of the smallest size.
    const float smallest = std::min({k.extents.x, k.extents.y, k.extents.z});
    s->setMargin(std::min(0.04f, smallest * 0.1f));
  }
  return s;
}

/// Everything the world keeps for one live collider.
struct Entry {
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
  ShapeKey key;
  ShapeSource source;
  Settings settings;  // as at the end of the last sync
  std::unique_ptr<btCollisionShape> convex;
  std::unique_ptr<btCompoundShape> compound;  // only when the shape is off-centre
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody when there is a body
  bool inWorld = false;
  // A body came or went on the object: look it up again at the next sync.
  bool bodyChanged = false;
  // Settings as last given to Bullet.
  bool trigger = false, kinematic = false, gravity = true, canSleep = true;
  float mass = 1, drag = 0, angularDrag = 0, friction = 0.6f, restitution = 0;
  int constraints = 0, group = 1, mask = -1;
  // The scene's pose at the last sync or write-back; a difference means code moved the object.
  Vec3 pos;
  Quat rot;
  uint32_t poseVersion = 0;  // the object's, when pos and rot were read
  int depth = 0;
  bool awake = true;  // a dynamic body that was simulated in the last step
  // A kinematic trigger: moved by the sync of this step; left out of Bullet's per-step work
  // while it stands still.
  bool movedThisStep = false, resting = false;
  // The last orientation read back from Bullet, as its matrix and as the rotation made of it:
  // a body that did not turn in a step has the same matrix, and needs no new conversion.
  btMatrix3x3 basis{0, 0, 0, 0, 0, 0, 0, 0, 0};  // no rotation's matrix: the first read converts
  Quat basisRotation;

  btRigidBody* rigid() const { return body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  bool dynamic() const { return body && !kinematic; }
  bool staticOrKinematic() const { return !body || kinematic; }
  bool kinematicTrigger() const { return body && kinematic && trigger; }
};

Entry* EntryOf(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }

/// Which pairs the broadphase keeps: never two static colliders, and two colliders that cannot
/// move each other (static or kinematic) only when one is a trigger.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Entry* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Entry* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (!a->body && !b->body) return false;
    if (!(a->group & b->mask) || !(b->group & a->mask)) return false;
    if (a->staticOrKinematic() && b->staticOrKinematic()) return a->trigger || b->trigger;
    return true;
  }
};

/// The nearest hit on a layer of the mask, triggers included.
struct LayerRay : btCollisionWorld::ClosestRayResultCallback {
  LayerRay(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask_(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Entry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return e && (mask_ & LayerMask(e->collider->object().layer())) != 0;
  }
  uint32_t mask_;
};

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

/// Bullet's discrete world without the search for continuous-collision contacts: it runs the
/// motion of every awake body ahead once more each step to find them, and finds none, as no body
/// here asks for continuous collision (none has a motion threshold).
class DiscreteWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    (void)timeStep;
    releasePredictiveContacts();
  }

 public:
  /// A resting kinematic trigger leaves the list of bodies Bullet goes through several times a
  /// step (gravity, forces, motion, sleep) with nothing to do for it, and comes back when woken.
  /// The order of that list changes no result: each body's work there is its own.
  void Park(btRigidBody* body) { m_nonStaticRigidBodies.remove(body); }
  void Unpark(btRigidBody* body) { m_nonStaticRigidBodies.push_back(body); }

 protected:

  /// Each body's free motion over the step, as Bullet predicts it, without damping a body that
  /// has none: Bullet scales its velocities by (1 - 0)^dt = 1 with two powers each step. (Our
  /// bodies never take Bullet's "additional damping", the only other part of that work.)
  ///
  /// Nor for a body asleep: Bullet stopped it when it fell asleep, so there is no velocity to damp,
  /// and the predicted pose is read only by the bounds update and the motion, which leave sleeping
  /// bodies out; a body woken later in the step is predicted again in the next before either reads
  /// it (code that wakes one, a push or a move, does so before the step).
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
      if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) {
        // Bullet's damping, (1 - damping)^dt on each velocity, with the power worked out once for
        // each damping and step length rather than twice for every body in every step: the
        // kicked cubes, dozens of them, all have the same drag.
        body->setLinearVelocity(body->getLinearVelocity() * damping_.Factor(body->getLinearDamping(), timeStep));
        body->setAngularVelocity(body->getAngularVelocity() * damping_.Factor(body->getAngularDamping(), timeStep));
      }
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }

 private:
  /// The last few (damping, step) powers asked for, exactly as Bullet works each one out.
  struct DampingPowers {
    struct Power {
      btScalar damping = -1, step = -1, factor = 1;
    };
    Power seen[4];
    int next = 0;
    btScalar Factor(btScalar damping, btScalar step) {
      for (const Power& p : seen)
        if (p.damping == damping && p.step == step) return p.factor;
      Power& p = seen[next];
      next = (next + 1) % 4;
      p = {damping, step, btPow(btScalar(1) - damping, step)};
      return p.factor;
    }
  };
  DampingPowers damping_;
};

class BulletWorld final : public PhysicsWorld {
 public:
  BulletWorld()
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    // Bullet's default configuration meets spheres and boxes with the general convex test (GJK);
    // its sphere-box test finds the same contact in a fraction of the work.
    boxSphere_.m_swapped = true;
    dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
    dispatcher_.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
    world_.setGravity({0, kGravity, 0});
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // Static colliders get their bounds updated when they move; only moving bodies need it per step.
    world_.setForceUpdateAllAabbs(false);
    // The solver takes the islands of touching bodies in small batches (a batch is solved once
    // it holds more than four contact manifolds), not all of them at once. The rows of two
    // islands share no body, so each island's sweeps give what they gave in one big batch; but
    // a batch stops sweeping once none of its rows changes any more, so a settled island (the
    // kicked stack, whose cubes all fly at one speed) is no longer swept ten times over because
    // a ball somewhere else still rolls. Smaller batches cost more in Bullet's set-up per batch
    // than they save (one per resting ball).
    world_.getSolverInfo().m_minimumSolverBatchSize = kSolverBatchManifolds;
    SetPushApartDepth(kDefaultPushApartDepth);
  }

  ~BulletWorld() override {
    for (auto& e : entries_) Unplug(*e);
  }

  void Add(Collider& c) override {
    if (c.backendData) return;
    auto e = std::make_unique<Entry>();
    e->collider = &c;
    c.backendData = e.get();
    Build(*e);
    entries_.push_back(std::move(e));
  }

  void BodyChanged(Collider& c) override {
    if (Entry* e = static_cast<Entry*>(c.backendData)) e->bodyChanged = true;
  }

  void Remove(Collider& c) override {
    Entry* e = static_cast<Entry*>(c.backendData);
    if (!e) return;
    Unplug(*e);
    c.backendData = nullptr;
    entries_.erase(std::find_if(entries_.begin(), entries_.end(), [e](const auto& p) { return p.get() == e; }));
  }

  void Sync() override {
    for (auto& e : entries_) SyncEntry(*e);
  }

  void Step(float dt) override {
    // Bullet keeps the resting time before sleep in one process-wide value; every world steps on
    // the one thread, so each world sets its own for its step and puts the old one back.
    if (wakeResting_) WakeResting();
    const btScalar before = gDeactivationTime;
    gDeactivationTime = sleepAfter_;
    world_.stepSimulation(dt, 0);
    gDeactivationTime = before;
    WriteBack();
  }

  void SetSleepAfter(float seconds) override { sleepAfter_ = std::max(0.0f, seconds); }
  float sleepAfter() const override { return sleepAfter_; }

  // Bullet's split impulse: a contact sunk deeper than this is moved apart without the
  // velocities, so nothing bounces out of it; shallower ones are solved with them.
  void SetPushApartDepth(float metres) override {
    world_.getSolverInfo().m_splitImpulsePenetrationThreshold = -std::max(0.0f, metres);
  }
  float pushApartDepth() const override { return -world_.getSolverInfo().m_splitImpulsePenetrationThreshold; }

  // Bullet stops its sweeps once the largest squared change of a row's velocity in one falls to
  // this (its split-impulse sweeps alike).
  void SetSolverTolerance(float speed) override {
    solverTolerance_ = std::max(0.0f, speed);
    world_.getSolverInfo().m_leastSquaresResidualThreshold = solverTolerance_ * solverTolerance_;
  }
  float solverTolerance() const override { return solverTolerance_; }

  void SetRestSpeed(float speed, float turn) override {
    restSpeed_ = std::max(0.0f, speed);
    restTurn_ = std::max(0.0f, turn);
    for (auto& e : entries_)
      if (e->body) e->rigid()->setSleepingThresholds(restSpeed_, restTurn_);
  }
  float restSpeed() const override { return restSpeed_; }

  void TriggerOverlaps(std::vector<std::pair<Collider*, Collider*>>& out) override {
    const int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const Entry* a = EntryOf(m->getBody0());
      const Entry* b = EntryOf(m->getBody1());
      if (!a || !b || !(a->trigger || b->trigger)) continue;
      bool touching = false;
      for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0;
      if (!touching) continue;
      Collider* ca = a->collider;
      Collider* cb = b->collider;
      if (cb->worldId() < ca->worldId()) std::swap(ca, cb);
      out.emplace_back(ca, cb);
    }
  }

  bool Raycast(const Ray& ray, float length, uint32_t mask, RaycastHit& hit) override {
    if (!(length > 0)) return false;
    const float len = std::min(length, kMaxRay);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + ray.direction.Normalized() * len);
    LayerRay cb(from, to, mask);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const Entry* e = EntryOf(cb.m_collisionObject);
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * len;
    hit.collider = e->collider;
    hit.object = &e->collider->bodyObject();
    return true;
  }

  size_t size() const override { return entries_.size(); }

 private:
  /// Makes the Bullet object for the collider's current settings and adds it.
  void Build(Entry& e) {
    Collider& c = *e.collider;
    SceneObject& o = c.object();
    e.body = c.attachedRigidBody();
    e.bodyChanged = false;
    e.pos = o.position();
    e.rot = o.rotation();
    e.poseVersion = o.poseVersion();
    e.depth = Depth(o);
    const Vec3 scale = o.lossyScale();
    e.source.Take(c, scale);
    e.key = KeyOf(c, scale);
    e.trigger = c.isTrigger;
    e.group = c.group;
    e.mask = c.mask;
    e.friction = c.friction;
    e.restitution = c.restitution;
    MakeShapes(e);
    const btTransform pose(ToBt(e.rot), ToBt(e.pos));
    if (e.body) {
      RigidBody& b = *e.body;
      e.kinematic = b.isKinematic;
      e.mass = b.mass;
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape(e));
      info.m_startWorldTransform = pose;
      info.m_friction = e.friction;
      info.m_restitution = e.restitution;
      info.m_linearSleepingThreshold = restSpeed_;
      info.m_angularSleepingThreshold = restTurn_;
      auto rb = std::make_unique<btRigidBody>(info);
      rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      e.object = std::move(rb);
      ApplyMass(e);
      ApplyBodySettings(e, /*force=*/true);
      e.rigid()->setLinearVelocity(ToBt(b.velocity()));
      e.rigid()->setAngularVelocity(ToBt(b.angularVelocity()));
    } else {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(shape(e));
      e.object->setWorldTransform(pose);
      e.object->setFriction(e.friction);
      e.object->setRestitution(e.restitution);
    }
    e.object->setUserPointer(&e);
    ApplyFlags(e);
    Plug(e);
  }

  btCollisionShape* shape(Entry& e) { return e.compound ? static_cast<btCollisionShape*>(e.compound.get()) : e.convex.get(); }

  void MakeShapes(Entry& e) {
    e.convex = MakeShape(e.key);
    e.compound.reset();
    if (e.key.center != Vec3{}) {
      e.compound = std::make_unique<btCompoundShape>(false, 1);
      e.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(e.key.center)), e.convex.get());
    }
  }

  void ApplyFlags(Entry& e) {
    btCollisionObject& o = *e.object;
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!e.body) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (e.body && e.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    if (!e.body) {
      // Static colliders never wake anything by themselves; pairs with them are tested while the
      // other side is awake.
      o.setActivationState(ISLAND_SLEEPING);
    } else if (e.kinematic) {
      if (e.resting) Wake(e);
      o.forceActivationState(DISABLE_DEACTIVATION);
    } else if (!e.canSleep) {
      o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      o.forceActivationState(ACTIVE_TAG);
      o.activate(true);
    }
  }

  void ApplyMass(Entry& e) {
    btRigidBody& rb = *e.rigid();
    if (e.kinematic || e.mass <= 0) {
      rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(0, 0, 0);
      shape(e)->calculateLocalInertia(e.mass, inertia);
      rb.setMassProps(e.mass, inertia);
    }
    rb.updateInertiaTensor();
    ApplyGyroscopic(e);
  }

  /// Bullet works out the gyroscopic torque of every body in every step; it is zero for a body
  /// whose inertia is the same about every axis (a sphere, a cube) or that may not turn at all,
  /// so those bodies go without the work.
  void ApplyGyroscopic(Entry& e) {
    btRigidBody& rb = *e.rigid();
    const btVector3 i = rb.getLocalInertia();
    const bool even = i.x() == i.y() && i.y() == i.z();
    const bool fixed = rb.getAngularFactor().isZero();
    const int flags = rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    rb.setFlags(even || fixed ? flags : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  }

  /// Gravity, constraints, damping and sleeping; `force` applies them even when unchanged.
  void ApplyBodySettings(Entry& e, bool force) {
    RigidBody& b = *e.body;
    btRigidBody& rb = *e.rigid();
    if (force || b.canSleep != e.canSleep) {
      e.canSleep = b.canSleep;
      if (!force) ApplyFlags(e);
    }
    if (force || b.useGravity != e.gravity) {
      e.gravity = b.useGravity;
      rb.setGravity({0, e.gravity ? kGravity : 0, 0});
    }
    if (force || b.constraints != e.constraints) {
      e.constraints = b.constraints;
      const int m = e.constraints;
      auto free = [m](int bit) { return (m & bit) ? 0.0f : 1.0f; };
      rb.setLinearFactor({free(RigidBody::kFreezePositionX), free(RigidBody::kFreezePositionY),
                          free(RigidBody::kFreezePositionZ)});
      rb.setAngularFactor({free(RigidBody::kFreezeRotationX), free(RigidBody::kFreezeRotationY),
                           free(RigidBody::kFreezeRotationZ)});
      ApplyGyroscopic(e);
    }
    if (force || b.drag != e.drag || b.angularDrag != e.angularDrag) {
      e.drag = b.drag;
      e.angularDrag = b.angularDrag;
      rb.setDamping(std::clamp(e.drag, 0.0f, 1.0f), std::clamp(e.angularDrag, 0.0f, 1.0f));
    }
  }

  void Plug(Entry& e) {
    if (e.inWorld) return;
    if (e.body) {
      world_.addRigidBody(e.rigid(), e.group, e.mask);
      // addRigidBody resets per-body gravity.
      e.rigid()->setGravity({0, e.gravity ? kGravity : 0, 0});
    } else {
      world_.addCollisionObject(e.object.get(), e.group, e.mask);
    }
    e.inWorld = true;
  }

  void Unplug(Entry& e) {
    if (!e.inWorld) return;
    e.resting = false;  // Bullet forgets the body whether or not it is in the list of moving ones
    if (e.body) {
      world_.removeRigidBody(e.rigid());
    } else {
      world_.removeCollisionObject(e.object.get());
    }
    e.inWorld = false;
  }

  void SyncEntry(Entry& e) {
    Collider& c = *e.collider;
    SceneObject& o = c.object();
    if (!e.bodyChanged && o.poseVersion() == e.poseVersion) {
      // Not moved: unless a setting changed, only a body's queued pushes are left to hand on.
      Settings now;
      now.Take(c, e.body);
      if (now.SameBits(e.settings) && c.shape == e.source.shape) {
        if (e.body) ApplyPending(e);
        return;
      }
    }
    SyncChanged(e);
    e.settings.Take(c, e.body);
  }

  void SyncChanged(Entry& e) {
    Collider& c = *e.collider;
    SceneObject& o = c.object();
    if (e.bodyChanged) {
      e.bodyChanged = false;
      if (c.attachedRigidBody() != e.body) {
        // A body came or went: start over with what the object has now.
        Unplug(e);
        e.object.reset();
        Build(e);
      }
    }
    // Only what moved since the last read is read again.
    const bool moved = o.poseVersion() != e.poseVersion;
    const Vec3 scale = moved ? o.lossyScale() : e.source.scale;
    bool reshape = false;
    if (!e.source.Same(c, scale)) {
      e.source.Take(c, scale);
      const ShapeKey key = KeyOf(c, scale);
      reshape = !(key == e.key);
      if (reshape) e.key = key;
    }
    const bool kinematic = e.body && e.body->isKinematic;
    // Pairs already in the broadphase were filtered with the old flags: re-adding refilters them.
    const bool reflag = c.isTrigger != e.trigger || kinematic != e.kinematic || c.group != e.group || c.mask != e.mask;
    if (reshape || reflag) {
      Unplug(e);
      if (reshape) {
        MakeShapes(e);
        e.object->setCollisionShape(shape(e));
      }
      e.trigger = c.isTrigger;
      e.kinematic = kinematic;
      e.group = c.group;
      e.mask = c.mask;
      if (e.body) ApplyMass(e);
      ApplyFlags(e);
      Plug(e);
    }
    if (c.friction != e.friction || c.restitution != e.restitution) {
      e.friction = c.friction;
      e.restitution = c.restitution;
      e.object->setFriction(e.friction);
      e.object->setRestitution(e.restitution);
    }
    if (e.body) {
      if (e.body->mass != e.mass) {
        e.mass = e.body->mass;
        ApplyMass(e);
      }
      ApplyBodySettings(e, false);
    }

    if (moved) {
      // A root's world pose is its local one, bit for bit: reading it needs no world matrix.
      const bool root = !o.parent();
      const Vec3 pos = root ? o.localPosition() : o.position();
      const Quat rot = root ? o.localRotation() : o.rotation();
      e.poseVersion = o.poseVersion();
      if (pos != e.pos || rot != e.rot) Teleport(e, pos, rot);
    }

    if (e.body) ApplyPending(e);
  }

  void Teleport(Entry& e, Vec3 pos, Quat rot) {
    e.pos = pos;
    e.rot = rot;
    const btTransform t(ToBt(rot), ToBt(pos));
    btCollisionObject& o = *e.object;
    o.setWorldTransform(t);
    if (e.dynamic()) {
      // Keep the velocity; the interpolated pose follows so nothing is extrapolated from the old place.
      o.setInterpolationWorldTransform(t);
      o.activate(true);
    }
    if (!e.body && e.inWorld) {
      world_.updateSingleAabb(&o);
      // What it now touches or left is found only if one side is awake.
      wakeResting_ = true;
    }
    if (e.kinematicTrigger()) {
      e.movedThisStep = true;
      if (e.resting) Wake(e);
    }
  }

  // A kinematic trigger that stands still (a pickup waiting on the track) would cost a step's
  // work like a moving one: Bullet works out its velocity from its last two poses, its bounds
  // and the tests against the static colliders it lies on, all giving what they gave the step
  // before. After a step in which it did not move (Bullet has then taken its velocity for
  // standing still) it is put to rest as static colliders are; what moves is still tested
  // against it, and anything that moves it, or a static collider moved by code, wakes it for
  // the next step. Only triggers: they push nothing and wake nothing, so resting changes no
  // body's motion.
  void Rest(Entry& e) {
    e.object->forceActivationState(ISLAND_SLEEPING);
    world_.Park(e.rigid());
    e.resting = true;
  }
  void Wake(Entry& e) {
    e.object->forceActivationState(DISABLE_DEACTIVATION);
    if (e.inWorld) world_.Unpark(e.rigid());
    e.resting = false;
  }
  void WakeResting() {
    wakeResting_ = false;
    for (auto& e : entries_)
      if (e->resting) Wake(*e);
  }

  void ApplyPending(Entry& e) {
    RigidBody::Pending& p = e.body->pending();
    btRigidBody& rb = *e.rigid();
    if (!e.dynamic()) {
      p = {};
      return;
    }
    if (!p.Any()) return;
    rb.activate(true);
    // A set velocity obeys the constraints as pushes do.
    if (p.velocitySet) rb.setLinearVelocity(ToBt(e.body->velocity()) * rb.getLinearFactor());
    if (p.angularVelocitySet) rb.setAngularVelocity(ToBt(e.body->angularVelocity()) * rb.getAngularFactor());
    // Queued changes land now, just before the step, on top of a velocity set since the last one.
    const Vec3 impulse = p.impulse + p.velocityChange * e.mass;
    if (impulse != Vec3{}) rb.applyCentralImpulse(ToBt(impulse));
    const Vec3 force = p.force + p.acceleration * e.mass;
    if (force != Vec3{}) rb.applyCentralForce(ToBt(force));
    p = {};
  }

  static Quat RotationOf(Entry& e, const btMatrix3x3& m) {
    if (std::memcmp(&m, &e.basis, sizeof m) != 0) {
      e.basis = m;
      btQuaternion q;
      m.getRotation(q);
      e.basisRotation = FromBt(q);
    }
    return e.basisRotation;
  }

  void WriteBack() {
    moved_.clear();
    for (auto& e : entries_) {
      if (e->kinematicTrigger()) {
        // With no resting time at all Bullet wakes every body each step: leave them be.
        if (!e->movedThisStep && !e->resting && e->inWorld && sleepAfter_ > 0) Rest(*e);
        e->movedThisStep = false;
      }
      if (!e->dynamic()) continue;
      if (e->object->isActive()) {
        e->awake = true;
        e->depth = Depth(e->collider->object());
        moved_.push_back(e.get());
      } else if (e->awake) {
        // Fell asleep in this step: Bullet stopped it where it lies, so it reads as still (its
        // pose did not change, a rest check must not see the crawl it had just before).
        e->awake = false;
        e->body->SetStateFromWorld({}, {});
      }
    }
    // Parents first, so a child's local pose is computed against its parent's new pose.
    std::stable_sort(moved_.begin(), moved_.end(), [](const Entry* a, const Entry* b) { return a->depth < b->depth; });
    for (Entry* e : moved_) {
      SceneObject& o = e->collider->object();
      const btTransform& t = e->object->getWorldTransform();
      o.SetPosition(FromBt(t.getOrigin()));
      o.SetRotation(RotationOf(*e, t.getBasis()));
      const btRigidBody& rb = *e->rigid();
      e->body->SetStateFromWorld(FromBt(rb.getLinearVelocity()), FromBt(rb.getAngularVelocity()));
    }
    // Recorded as the scene now computes them, so the next sync sees no change (a root keeps
    // exactly what it was given).
    for (Entry* e : moved_) {
      SceneObject& o = e->collider->object();
      const bool root = !o.parent();
      e->pos = root ? o.localPosition() : o.position();
      e->rot = root ? o.localRotation() : o.rotation();
      e->poseVersion = o.poseVersion();
    }
  }

  btDefaultCollisionConfiguration config_;
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  ContactSolver solver_;
  DiscreteWorld world_;
  PairFilter filter_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<Entry*> moved_;
  float sleepAfter_ = kDefaultSleepAfter;
  float solverTolerance_ = kDefaultSolverTolerance;
  float restSpeed_ = kDefaultRestSpeed, restTurn_ = kDefaultRestTurn;
  bool wakeResting_ = false;
};

}  // namespace

std::unique_ptr<PhysicsWorld> MakeBulletWorld() { return std::make_unique<BulletWorld>(); }

}  // namespace bd
