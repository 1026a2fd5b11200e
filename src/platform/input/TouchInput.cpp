#include "platform/input/TouchInput.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace bd {

const char* ToString(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "cancelled";
  }
  return "?";
}

TouchInput* TouchInput::Find(Engine& engine) { return engine.FindSystem<TouchInput>(); }

const TouchInput& TouchInput::Of(Engine& engine) {
  static const TouchInput none;
  const TouchInput* t = Find(engine);
  return t ? *t : none;
}

void TouchInput::Feed(const TouchEvent& event, int framesAhead) {
  const size_t slot = static_cast<size_t>(std::max(0, framesAhead));
  if (queued_.size() <= slot) queued_.resize(slot + 1);
  queued_[slot].push_back(event);
}

Touch* TouchInput::FindFinger(int fingerId) {
  for (Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

void TouchInput::BeginFrame(Engine& engine) {
  (void)engine;
  // Fingers lifted last frame are gone; the others rest until an event says otherwise.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  if (queued_.empty()) return;
  std::vector<TouchEvent> batch = std::move(queued_.front());
  queued_.pop_front();
  changedThisFrame_.clear();
  std::vector<TouchEvent> deferred;
  for (const TouchEvent& e : batch) Apply(e, deferred);
  if (!deferred.empty()) {
    if (queued_.empty()) queued_.emplace_back();
    queued_.front().insert(queued_.front().begin(), deferred.begin(), deferred.end());
  }
}

void TouchInput::Apply(const TouchEvent& e, std::vector<TouchEvent>& deferred) {
  // Once a finger came down or went up in this frame, its later events wait for the next frame,
  // so that every phase is seen for at least one frame.
  if (std::find(changedThisFrame_.begin(), changedThisFrame_.end(), e.fingerId) != changedThisFrame_.end()) {
    deferred.push_back(e);
    return;
  }
  for (TouchSink* l : listeners_) l->PushTouch(e);
  if (auto c = std::find(claimed_.begin(), claimed_.end(), e.fingerId); c != claimed_.end()) {
    // The UI's finger: only its lifting matters here, and it still takes a frame.
    if (e.kind == TouchEvent::Kind::Up || e.kind == TouchEvent::Kind::Cancel) {
      claimed_.erase(c);
      changedThisFrame_.push_back(e.fingerId);
    }
    return;
  }
  Touch* t = FindFinger(e.fingerId);
  switch (e.kind) {
    case TouchEvent::Kind::Down:
      if (t) {
        // A second Down for a held finger: treat it as a move there.
        t->deltaPosition = t->deltaPosition + (e.position - t->position);
        t->position = e.position;
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        return;
      }
      touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
      changedThisFrame_.push_back(e.fingerId);
      return;
    case TouchEvent::Kind::Move:
    case TouchEvent::Kind::Hold:
      if (!t) {
        // Movement of a finger we never saw come down: it comes down here.
        touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        changedThisFrame_.push_back(e.fingerId);
        return;
      }
      if (e.kind == TouchEvent::Kind::Hold) return;
      t->deltaPosition = t->deltaPosition + (e.position - t->position);
      t->position = e.position;
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      return;
    case TouchEvent::Kind::Up:
    case TouchEvent::Kind::Cancel:
      if (!t) return;  // nothing is down
      t->deltaPosition = t->deltaPosition + (e.position - t->position);
      t->position = e.position;
      t->phase = e.kind == TouchEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      changedThisFrame_.push_back(e.fingerId);
      return;
  }
}

void TouchInput::Claim(int fingerId) {
  if (claimed(fingerId)) return;
  const auto held = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  if (held == touches_.end()) return;  // not down (or already lifted and gone)
  if (held->phase == TouchPhase::Ended || held->phase == TouchPhase::Canceled) return;
  touches_.erase(held);
  claimed_.push_back(fingerId);
}

bool TouchInput::claimed(int fingerId) const {
  return std::find(claimed_.begin(), claimed_.end(), fingerId) != claimed_.end();
}

void TouchInput::Clear() {
  touches_.clear();
  queued_.clear();
  claimed_.clear();
}


}  // namespace bd
