/*
 * Builds the whole track in one pass when the object starts. The level is copied and the colour
 * scheme drawn first; a single loop then steps Space along z, attaching a segment to AllLevel and
 * a row to that segment on each turn. The colours are applied from inside the loop, when the final
 * segment is created. Space and the row history live in fields, so they carry over between calls.
 */
#include "level/RandomPlat.h"

#include <string>

#include "level/CubeRandomFullObs.h"
#include "level/colorMat.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

int RandomPlat::thelevel2 = 0;

const bd::ClassInfo& RandomPlat::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<RandomPlat>("RandomPlat")
                                        .Field("SpawnObjects", &RandomPlat::SpawnObjects)
                                        .Field("CubeEmp", &RandomPlat::CubeEmp)
                                        .Field("tmpCube", &RandomPlat::tmpCube)
                                        .Field("RandomOption", &RandomPlat::RandomOption)
                                        .Field("numberOfPlat", &RandomPlat::numberOfPlat)
                                        .StaticField("thelevel2", &RandomPlat::thelevel2)
                                        .Field("thelevel3", &RandomPlat::thelevel3)
                                        .Field("AllLevel", &RandomPlat::AllLevel)
                                        .Field("lastNumber1", &RandomPlat::lastNumber1)
                                        .Field("lastNumber2", &RandomPlat::lastNumber2)
                                        .Field("lastNumber0", &RandomPlat::lastNumber0)
                                        .Field("lastNumber3", &RandomPlat::lastNumber3)
                                        .Field("Space", &RandomPlat::Space)
                                        .Field("tmp", &RandomPlat::tmp)
                                        .Field("posTmp", &RandomPlat::posTmp)
                                        .Field("lol", &RandomPlat::lol)
                                        .Build();
  return info;
}

void RandomPlat::Started() {
  thelevel3 = levelPlayer::thelevel;
  thelevel2 = levelPlayer::thelevel;
  Space = kSegmentLength;
  sn = &object().Get<colorMat>();
  // Must run before the build, because the ApplyColor call inside it paints with the colours drawn
  // here.
  sn->test();
  GenerateObjects();
}

void RandomPlat::GenerateObjects() { GenerateObject(0); }

void RandomPlat::GenerateObject(int amountobstacle) {
  (void)amountobstacle;
  thelevel2 = levelPlayer::thelevel;
  bd::Log::Write("LE LEVEL EST : " + std::to_string(thelevel2));
  // Below level 1 nothing is built and AllLevel is not moved.
  if (thelevel2 < 1) return;
  // Comes before the loop because moving the parent later would carry the attached segments along.
  AllLevel->SetPosition({0, 0, -45});
  // The loop tests its condition only at the end, so without this check a call after a finished
  // build, with Space at 420, would add another segment.
  if (Space >= kTrackEnd) return;

  // Fewer than three row templates would make the pick below loop for ever: build the track
  // without rows rather than hang the level's start.
  const bool rows = CubeEmp.size() >= 3;
  if (!rows) {
    bd::Log::Write("RandomPlat on " + object().Path() + ": CubeEmp holds " + std::to_string(CubeEmp.size()) +
                   " cube-row template(s) and a row pick needs at least 3; building the track without cube rows");
  }

  bd::Scene& s = scene();
  int i = 0;
  do {
    // Starting at 21 in steps of 21, ordinary segments stand at 21 to 378. This first holds at
    // 399, and the step after it takes Space to 420 and ends the loop.
    if (Space > kFinalSegmentFrom) {
      bd::SceneObject& last = s.Instantiate(bd::At(SpawnObjects, 1, "SpawnObjects"));
      tmp = &last;
      // The final segment's spawner must never fill or hide anything; disabled now, it never starts.
      last.Get<CubeRandomFullObs>().SetEnabled(false);
      // Every segment and row exists by now, but no row spawner has started: their cubes come
      // later and keep their own colours.
      object().Get<colorMat>().ApplyColor();
    } else {
      tmp = &s.Instantiate(bd::At(SpawnObjects, 0, "SpawnObjects"));
    }
    lol = i;
    posTmp = Space;
    Space += kSegmentLength;
    tmp->SetPosition({0, 0, posTmp});
    tmp->SetParent(&*AllLevel, true);
    // Space has already moved on to the next segment: the one at 378 sees 399 and gets a row,
    // while the final one at 399 sees 420 and gets none.
    if (Space < kTrackEnd && rows) {
      const int pick = GetRandom();
      tmpCube = &s.Instantiate(bd::At(CubeEmp, pick, "CubeEmp"));
      tmpCube->SetParent(&*tmp, true);
      // Set after parenting, as position and scale are relative to the segment.
      tmpCube->SetLocalPosition({0, 0.5f, 13});
      tmpCube->SetLocalScale(bd::Vec3::One());
    }
    ++i;
  } while (Space < kTrackEnd);
}

// Shifts the history before drawing, so lastNumber3 holds the pick before the latest one. From the
// default fields the first call excludes 1 and 0. With exactly three templates each pick is then
// forced and the rows cycle 2, 0, 1. With fewer than three the loop may find no allowed value,
// which is why the caller checks the count first.
int RandomPlat::GetRandom() {
  lastNumber3 = lastNumber0;
  lastNumber0 = lastNumber1;
  int pick;
  do {
    pick = bd::Random::Range(0, int(CubeEmp.size()));
    RandomOption = pick;
  } while (pick == lastNumber1 || pick == lastNumber3);
  lastNumber1 = pick;
  return pick;
}

}  // namespace game
