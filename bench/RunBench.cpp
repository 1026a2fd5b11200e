// Game logic + physics per frame with the full level, the physics step alone, and the same bodies
// stepped in bare Bullet (the difference is our layer's overhead).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/GameClasses.h"
#include "app/App.h"
#include "app/Autoplay.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneCache.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The level scene with its run started; with `extraCubes`, 60 cubes on the stack and 60 kicked
/// cubes in the air as well.
struct Level {
  bd::SceneRegistry registry;
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  std::unique_ptr<bd::Engine> engine;

  explicit Level(bool extraCubes = true) {
    bd::Log::SetQuiet(true);
    game::ResetProcessCounters();
    bd::Random::Seed(3);
    bd::RegisterAllClasses(registry);
    // As the game starts: through a compiled copy (the bench's own, as it depends on the program).
    auto scene = bd::LoadSceneCached(registry, bd::DefaultScenePath(), "/tmp/bd-bench-level.bdcache");
    if (!scene.ok()) std::abort();
    engine = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, "/nonexistent"});
    bd::AddGameSystems(*engine);
    engine->LoadScene(scene.desc);
    bd::TouchInput& input = *bd::TouchInput::Find(*engine);
    input.Feed({bd::TouchEvent::Kind::Down, 0, {540, 1500}});
    engine->RunFrames(2);
    if (!extraCubes) {
      bd::Log::SetQuiet(false);
      return;
    }
    bd::Scene& s = engine->scene();
    const bd::TemplateRef cube = s.FindTemplate("PickUpCube");
    const bd::Vec3 runner = s.FindPath("Runner", false)->position();
    for (int i = 0; i < 60; ++i) s.Instantiate(cube).SetPosition(runner + bd::Vec3{0, 0.5f, 0});
    engine->RunFrames(2);  // picked up
    for (int i = 0; i < 60; ++i) {
      bd::SceneObject& c = s.Instantiate(cube);
      c.SetTag("Respawn");
      c.SetPosition({float(i % 5) - 2, 1.0f + float(i / 5) * 0.3f, runner.z + 10});
      auto& body = c.Get<bd::RigidBody>();
      body.constraints = 114;
      body.AddForce({0, 0, 30}, bd::ForceMode::Impulse);
    }
    bd::Log::SetQuiet(false);
  }
};

void Percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
}

// One headless frame (1/60 s) of everything but rendering: input, behaviours, physics, machines.
void BM_LevelFrame(benchmark::State& state) {
  Level level;
  std::vector<double> us;
  int x = 540;
  for (auto _ : state) {
    x += (us.size() / 60) % 2 ? -12 : 12;  // keep steering
    bd::TouchInput::Find(*level.engine)->Feed({bd::TouchEvent::Kind::Move, 0, {float(x), 1500}});
    const auto t0 = Clock::now();
    level.engine->RunFrame(bd::Engine::kHeadlessFrame);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Percentiles(state, us);
}
BENCHMARK(BM_LevelFrame)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// The physics phase alone: sync, one 0.02 s step, write-back, trigger dispatch.
void BM_PhysicsStep(benchmark::State& state) {
  Level level;
  bd::PhysicsSystem& physics = *bd::PhysicsSystem::Of(*level.engine);
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    physics.StepPhysics(*level.engine, 0.02f);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Percentiles(state, us);
  state.counters["colliders"] = double(physics.world().size());
}
BENCHMARK(BM_PhysicsStep)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// The same bodies, shapes and settings built straight in Bullet and stepped the same way.
void BM_BareBulletStep(benchmark::State& state) {
  Level level;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<bd::SceneObject*> all;
  std::function<void(bd::SceneObject*)> collect = [&](bd::SceneObject* o) {
    all.push_back(o);
    for (bd::SceneObject* c : o->children()) collect(c);
  };
  for (bd::SceneObject* r : level.engine->scene().roots()) collect(r);
  for (bd::SceneObject* o : all) {
    const bd::Collider* c = o->TryGet<bd::Collider>();
    if (!c || !c->IsLive()) continue;
    const bd::Vec3 s = o->lossyScale();
    const bd::Vec3 e = c->size.Scaled(s) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(btVector3(std::max(e.x, 1e-4f), std::max(e.y, 1e-4f), std::max(e.z, 1e-4f)));
    const bd::Vec3 p = o->position();
    const bd::Quat q = o->rotation();
    const btTransform t(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    const bd::RigidBody* b = o->TryGet<bd::RigidBody>();
    int flags = c->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (b) {
      const float mass = b->isKinematic ? 0 : b->mass;
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
      info.m_startWorldTransform = t;
      auto rb = std::make_unique<btRigidBody>(info);
      if (b->isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb->setActivationState(DISABLE_DEACTIVATION);
      }
      rb->setCollisionFlags(rb->getCollisionFlags() | flags);
      world.addRigidBody(rb.get());
      if (!b->useGravity) rb->setGravity({0, 0, 0});
      if (b->constraints == 114) {
        rb->setLinearFactor({0, 1, 1});
        rb->setAngularFactor({0, 0, 0});
        rb->applyCentralImpulse({0, 0, 30});
      }
      objects.push_back(std::move(rb));
    } else {
      auto co = std::make_unique<btCollisionObject>();
      co->setCollisionShape(shape.get());
      co->setWorldTransform(t);
      co->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      co->setActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(co.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(co));
    }
    shapes.push_back(std::move(shape));
  }
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.stepSimulation(0.02f, 0);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Percentiles(state, us);
  state.counters["colliders"] = double(objects.size());
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletStep)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// A whole level headless, played by the autoplay bot (skill 1, a fixed seed): from reading the
// scene through the menu, the run, the kick and the cubes coming to rest, to the end screen, as
// game time over real time. `won` counts the repetitions that reached the end screen's NEXT.
void BM_WholeLevel(benchmark::State& state) {
  double simulated = 0, real = 0, play = 0;
  int won = 0;
  bd::Log::SetQuiet(true);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bd::SceneRegistry registry;
    bd::RegisterAllClasses(registry);
    // As the game starts: through a compiled copy (the bench's own, as it depends on the program).
    auto scene = bd::LoadSceneCached(registry, bd::DefaultScenePath(), "/tmp/bd-bench-level.bdcache");
    if (!scene.ok()) std::abort();
    game::ResetProcessCounters();
    bd::Random::Seed(3);
    bd::MemoryPrefs prefs;
    bd::MemoryAnalytics analytics;
    bd::Engine engine({&prefs, &analytics, "/nonexistent"});
    bd::AddGameSystems(engine);
    engine.LoadScene(scene.desc);
    const auto t1 = Clock::now();
    bd::Autoplay bot(engine, {1, 1, 3});
    std::optional<bd::LevelReport> report;
    while (!report && engine.time().gameTime() < 600) {
      report = bot.BeforeFrame();
      if (!report) engine.RunFrame(bd::Engine::kHeadlessFrame);
    }
    if (!report) state.SkipWithError("the level got stuck");
    won += report && report->won;
    real += std::chrono::duration<double>(Clock::now() - t0).count();
    play += std::chrono::duration<double>(Clock::now() - t1).count();
    simulated += engine.time().gameTime();
  }
  bd::Log::SetQuiet(false);
  state.counters["x_realtime"] = simulated / real;         // with reading the scene file
  state.counters["x_realtime_play"] = simulated / play;    // from the menu on
  state.counters["won"] = won;
}
BENCHMARK(BM_WholeLevel)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
