#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace bd {

PhysicsSystem::PhysicsSystem(std::unique_ptr<PhysicsWorld> world) : world_(std::move(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::Of(Engine& engine) { return engine.FindSystem<PhysicsSystem>(); }

void PhysicsSystem::ColliderLive(Collider& c) {
  // The id is drawn anew on every join and set before the backend sees the collider.
  c.worldId_ = nextWorldId_++;
  world_->Add(c);
}

void PhysicsSystem::ColliderDead(Collider& c) {
  world_->Remove(c);
  c.worldId_ = 0;
}

void PhysicsSystem::BodyChanged(SceneObject& object) {
  for (const auto& comp : object.components()) {
    // A collider with no backend data has nothing in the world to update, so it is passed over.
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->backendData) world_->BodyChanged(*c);
  }
}

void PhysicsSystem::SceneUnloading(Scene& scene) {
  (void)scene;
  touching_.clear();
  // The next scene gives its own settings, or has the defaults.
  world_->SetSleepAfter(PhysicsWorld::kDefaultSleepAfter);
  world_->SetPushApartDepth(PhysicsWorld::kDefaultPushApartDepth);
  world_->SetSolverTolerance(PhysicsWorld::kDefaultSolverTolerance);
  world_->SetRestSpeed(PhysicsWorld::kDefaultRestSpeed, PhysicsWorld::kDefaultRestTurn);
  listeners_.clear();
}

bool PhysicsSystem::Raycast(const Ray& ray, float length, uint32_t mask, RaycastHit& hit) {
  // Brings transforms moved since the last step into the world before the query.
  world_->Sync();
  return world_->Raycast(ray, length, mask, hit);
}

void PhysicsSystem::StepPhysics(Engine& engine, float dt) {
  (void)engine;
  world_->Sync();
  world_->Step(dt);

  overlaps_.clear();
  world_->TriggerOverlaps(overlaps_);
  std::set<std::pair<uint64_t, uint64_t>> now;
  std::vector<std::pair<Collider*, Collider*>> began;
  for (const auto& [a, b] : overlaps_) {
    const auto key = std::make_pair(a->worldId(), b->worldId());
    // A pair the backend lists twice in one step is handled once.
    if (!now.insert(key).second) continue;
    // If pair (3, 5) overlaps in two steps running, only the first reports it; after a step apart
    // it is absent from touching_ and reports again.
    if (!touching_.count(key)) began.emplace_back(a, b);
  }
  // Done before any handler runs, so the stored contacts are already those of this step.
  touching_.swap(now);
  // The backend's pair order is its own; contacts go out in the order the colliders joined.
  std::sort(began.begin(), began.end(), [](const auto& x, const auto& y) {
    return std::make_pair(x.first->worldId(), x.second->worldId()) <
           std::make_pair(y.first->worldId(), y.second->worldId());
  });
  // Handlers may disable colliders or deactivate objects, but destruction waits for the end of
  // the frame, so every collider of the list outlives this loop.
  for (const auto& [a, b] : began) {
    Dispatch(*a, *b);
    Dispatch(*b, *a);
  }
}

void PhysicsSystem::Dispatch(Collider& own, Collider& other) {
  SceneObject& o = own.object();
  // Checked per call: if the first side's handlers destroy the other object, its own dispatch is
  // skipped.
  if (o.destroyPending()) return;
  // A snapshot: a handler may add components.
  std::vector<Component*> comps;
  for (const auto& c : o.components()) comps.push_back(c.get());
  for (Component* c : comps) {
    // Tested just before each call, since an earlier handler may have disabled this component.
    if (!c->IsLive() || !c->started()) continue;
    Scene::Guard(*c, "TriggerEntered", [&] { c->TriggerEntered(other); });
  }
  if (listeners_.empty()) return;
  // Iterates over a copy, because a listener may add or remove listeners and so invalidate
  // iterators into listeners_.
  const std::vector<Listener> listeners = listeners_;
  for (const Listener& l : listeners) {
    if (l.watched.Get() != &o) continue;
    // Still registered? An earlier listener may have removed it.
    if (std::none_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; })) continue;
    // An exception from one listener is logged, and the remaining ones still run.
    try {
      l.call(own, other);
    } catch (const std::exception& e) {
      Log::Write(std::string("error in a trigger listener of ") + o.name() + ": " + e.what());
    }
  }
}

int PhysicsSystem::AddTriggerListener(SceneObject& watched, TriggerListener listener) {
  const int id = nextListener_++;
  listeners_.push_back({id, ObjectRef(&watched), std::move(listener)});
  return id;
}

// An unknown or already removed id changes nothing.
void PhysicsSystem::RemoveTriggerListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                   listeners_.end());
}

}  // namespace bd
