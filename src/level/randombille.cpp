/*
 * Fills a level with balls and obstacles at its start, walking numbered slots along the track. The
 * slot number fixes the z, or the band it is drawn from, and the group object the piece is
 * attached to; random draws choose the template, the lane and the kind of obstacle. Two separate
 * histories, lastNumber1 for ball lanes and lastNumber for obstacle kinds, prevent immediate
 * repeats. The level is read again before the obstacle choices that depend on it.
 */
#include "level/randombille.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

namespace {

// The stretch of track, in world z, within which one ball slot is drawn.
struct BallSlot {
  float zMin, zMax;
};

// Five bands per group, in track order.
constexpr BallSlot kBallSlots[randombille::kBallSlots] = {
    {15, 20},   {45, 50},   {73, 76},   {94, 97},   {120, 125},  // bille1
    {205, 210}, {235, 240}, {265, 270}, {290, 295}, {320, 325},  // bille2
    {410, 415}, {440, 445}, {465, 470}, {490, 495}, {525, 530},  // bille3
    {610, 615}, {640, 645}, {665, 670}, {690, 695}, {725, 730},  // bille4
};

// The z of every obstacle slot; the -50 slots are the ones that always stay empty.
constexpr float kObstacleZ[randombille::kObstacleSlots] = {
    35,  65,  110, -50,                  // bille1
    225, 260, 285, 310, -50,             // bille2
    435, 460, 485, 510, -50,             // bille3
    635, 660, 685, 710, -50,             // bille4
};

// Names the same slots that hold -50 in kObstacleZ, the last of each group; a change to either
// needs the matching change in the other.
bool AlwaysEmpty(int slot) { return slot == 3 || slot == 8 || slot == 13 || slot == 18; }

constexpr float kBallY = -0.05f;
constexpr float kObstacleY = 0.64f;
constexpr float kSideX = 1.7f;

}  // namespace

int randombille::thelevel2 = 0;

const bd::ClassInfo& randombille::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<randombille>("randombille")
                                        .Field("SpawnObjects", &randombille::SpawnObjects)
                                        .Field("obstacleObjects", &randombille::obstacleObjects)
                                        .Field("RandomOption", &randombille::RandomOption)
                                        .Field("bille1", &randombille::bille1)
                                        .Field("bille2", &randombille::bille2)
                                        .Field("bille3", &randombille::bille3)
                                        .Field("bille4", &randombille::bille4)
                                        .Field("obstacle", &randombille::obstacle)
                                        .Field("obstacleFull", &randombille::obstacleFull)
                                        .Field("lastNumber", &randombille::lastNumber)
                                        .Field("lastNumber1", &randombille::lastNumber1)
                                        .Field("numberOfBilles", &randombille::numberOfBilles)
                                        .Field("numberOfobstacles", &randombille::numberOfobstacles)
                                        .Field("rand", &randombille::rand)
                                        .StaticField("thelevel2", &randombille::thelevel2)
                                        .Field("a", &randombille::a)
                                        .Op("DestroyThisShit", &randombille::DestroyThisShit)
                                        .Build();
  return info;
}

void randombille::Started() {
  GenerateObjects();
  thelevel2 = levelPlayer::thelevel;
}

// Clears by tag across the whole scene, so it also takes objects this spawner did not create.
void randombille::DestroyThisShit() {
  for (bd::SceneObject* o : scene().FindAllWithTag("BonusColor")) scene().Destroy(*o);
}

void randombille::GenerateObjects() { GenerateObject(numberOfBilles, numberOfobstacles); }

void randombille::GenerateObject(int amount, int amountobstacle) {
  LogLevel();
  bd::Scene& s = scene();
  // A count above kBallSlots still makes balls, but the extra ones land at z 0 and belong to no
  // group.
  for (int slot = 0; slot < amount; ++slot) {
    RandomOption = bd::Random::Range(0, int(SpawnObjects.size()));
    bd::SceneObject& ball = s.Instantiate(bd::At(SpawnObjects, RandomOption, "SpawnObjects"));
    const int lane = GetRandom();
    ball.SetPosition(GetRandomPoint(slot, lane));
    if (bd::SceneObject* group = BallGroup(slot)) ball.SetParent(group, true);
  }
  for (int slot = 0; slot < amountobstacle; ++slot) {
    // Drawn before the check for empty slots, so a skipped slot still moves the history on and
    // affects which kind the next slot can get.
    const int kind = GetRandomobstacle();
    if (AlwaysEmpty(slot)) continue;
    const bd::TemplateRef* t = nullptr;
    int lane = 0;
    if (kind == 3) {
      t = &obstacleFull;
      lane = 3;
    } else if (kind == 2) {
      // Kinds 1 and 2 place the same obstacle on a random side; kind 2 only adds the condition
      // that the level has reached kAllObstaclesLevel. Below it the slot stays empty, yet the kind
      // still counts as the last one drawn.
      if (thelevel2 < kAllObstaclesLevel) continue;
      t = &obstacle;
      lane = 2;
    } else if (kind == 1) {
      t = &obstacle;
      lane = 1;
    } else {
      // Kind 4 is the deliberate gap.
      continue;
    }
    bd::SceneObject& o = s.Instantiate(*t);
    o.SetPosition(GetRandomPointObstacle(slot, lane));
    if (bd::SceneObject* group = ObstacleGroup(slot)) o.SetParent(group, true);
  }
}

// Draws lane 1, 2 or 3, as the integer range leaves out its upper bound, and repeats until it
// differs from the previous ball's lane.
int randombille::GetRandom() {
  int lane;
  do {
    lane = bd::Random::Range(1, 4);
  } while (lane == lastNumber1);
  lastNumber1 = lane;
  return lane;
}

bd::Vec3 randombille::GetRandomPoint(int number, int lmr) {
  float x = 0;
  if (lmr == 1) {
    x = bd::Random::Range(-1.5f, 1.5f);
  } else if (lmr == 2) {
    x = bd::Random::Range(-0.5f, 0.5f);
  } else if (lmr == 3) {
    x = bd::Random::Range(1.0f, 1.5f);
  }
  float z = 0;
  if (number >= 0 && number < kBallSlots) {
    const BallSlot& b = game::kBallSlots[number];
    // Truncation puts balls on whole units: slot 7 draws from 265 to 270 and gives 265 to 269, or
    // 270 only if the draw lands exactly on the upper bound.
    z = float(int(bd::Random::Range(b.zMin, b.zMax)));
  }
  return {x, kBallY, z};
}

// Returns 1 to 4 and never the same kind twice running. At level 5 with a last kind of 2, the
// first draw gives 1 to 3; only if it is 2 again does the redraw include 4, so gaps are rarer
// there than below level 3.
int randombille::GetRandomobstacle() {
  LogLevel();
  const int level = thelevel2;
  // Below level 3 a quarter of first draws leave the slot empty (kind 4); a redraw may give an
  // empty slot up to level 9, never from level 10.
  int kind = level >= 3 ? bd::Random::Range(1, 4) : bd::Random::Range(1, 5);
  while (kind == lastNumber) {
    kind = level <= 9 ? bd::Random::Range(1, 5) : bd::Random::Range(1, 4);
  }
  // Stored even when the caller then leaves the slot empty.
  lastNumber = kind;
  return kind;
}

bd::Vec3 randombille::GetRandomPointObstacle(int number, int lmr) {
  // Drawn for lane 3 as well, where x is 0 regardless, so every placement uses one draw and the
  // random sequence does not depend on the lane.
  const int side = bd::Random::Range(1, 3);
  const float x = lmr == 3 ? 0.0f : (side == 1 ? -kSideX : kSideX);
  // A slot number outside the table falls back to z 0.
  const float z = number >= 0 && number < kObstacleSlots ? kObstacleZ[number] : 0.0f;
  return {x, kObstacleY, z};
}

bd::SceneObject* randombille::BallGroup(int slot) const {
  if (slot < 0 || slot >= kBallSlots) return nullptr;
  const bd::ObjectRef* groups[4] = {&bille1, &bille2, &bille3, &bille4};
  // Five slots per group, so slot 7 gives index 1, bille2. The array holds pointers to the fields,
  // hence one dereference for the pointer and one for the reference.
  return &**groups[slot / 5];
}

bd::SceneObject* randombille::ObstacleGroup(int slot) const {
  if (slot < 0 || slot >= kObstacleSlots) return nullptr;
  // Slots 0-3 lie on bille1, 4-8 on bille2, 9-13 on bille3, 14-18 on bille4.
  const bd::ObjectRef* groups[4] = {&bille1, &bille2, &bille3, &bille4};
  // The first group has four slots and the others five, so the number is shifted by one before
  // dividing: slot 4 gives 5 / 5 = 1, slot 8 gives 9 / 5 = 1 and slot 9 gives 10 / 5 = 2.
  return &**groups[slot < 4 ? 0 : (slot + 1) / 5];
}

// Also refreshes thelevel2, which the obstacle draw and the kind 2 check rely on; dropping the
// call as mere logging would leave them with an outdated level.
void randombille::LogLevel() {
  thelevel2 = levelPlayer::thelevel;
  bd::Log::Write("LE LEVEL EST : " + std::to_string(thelevel2));
}

}  // namespace game
