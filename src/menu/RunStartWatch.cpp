/*
 * Compares the runner's z with its starting value every frame; passing the mark triggers the
 * one-time work and sets done_, which ends all further checks.
 */
#include "menu/RunStartWatch.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"

namespace game {

const bd::ClassInfo& RunStartWatch::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<RunStartWatch>("RunStartWatch")
                                        .Field("runner", &RunStartWatch::runner)
                                        .Field("hide", &RunStartWatch::hide)
                                        .Field("key", &RunStartWatch::key)
                                        .Field("cover", &RunStartWatch::cover)
                                        .Field("underCover", &RunStartWatch::underCover)
                                        .Build();
  return info;
}

void RunStartWatch::Started() {
  // Without a runner startZ_ stays 0 and Frame never sees a run begin.
  if (bd::SceneObject* r = runner.Get()) startZ_ = r->position().z;
}

void RunStartWatch::Frame() {
  if (done_) return;
  bd::SceneObject* r = runner.Get();
  // Half a unit forward counts as started: from z = 2 the run begins at 2.5.
  if (r && r->position().z >= startZ_ + 0.5f) {
    done_ = true;
    // Writes only while the stored value is 0, so later runs leave the preference store alone.
    if (!key.empty() && engine().prefs().GetInt(key) == 0) engine().prefs().SetInt(key, 1);
    for (const bd::ObjectRef& h : hide) {
      if (bd::SceneObject* o = h.Get()) o->SetActive(false);
    }
    return;
  }
  const bd::SceneObject* c = cover.Get();
  // A cover hidden through its parent counts as down, and so does a missing one.
  const bool covered = c && c->ActiveInHierarchy();
  for (const bd::ObjectRef& u : underCover) {
    bd::SceneObject* o = u.Get();
    // Equal flags mean the object is in the wrong state, so SetActive is called only on a change.
    if (o && o->activeSelf() == covered) o->SetActive(!covered);
  }
}

}  // namespace game
