/*
 * Works out where cubes go on a row, what is cut at the finish line and when a row wakes. The pick
 * functions keep their history in the caller's variables, so each spawner carries its own;
 * PickDistinct's result goes through PickedTemplate to choose a template, and PickedSlotZ or
 * WholeZ supplies the z for Place. Place and TrimAtFinish share one measure, the distance from the
 * row to the final segment.
 */
#include "level/CubeRow.h"

#include <algorithm>
#include <limits>

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ObjectDesc.h"
#include "platform/scene/Scene.h"

namespace game::cuberow {

namespace {

// How far along the row (in its local z) the finish line lies: the start of the final segment.
// Rows lie flat at unit scale on their segment, so a local z is a world z less the row's.
float FinishRoom(const bd::SceneObject& row) {
  // Without a final segment the room is infinite, so every comparison against it keeps the cube or
  // piece whole.
  const bd::SceneObject* finish = row.scene().FindWithTag("FinalSegment");
  return finish ? finish->position().z - row.position().z : std::numeric_limits<float>::infinity();
}

}  // namespace

bd::SceneObject* Place(bd::SceneObject& row, const bd::TemplateRef& cube, float x, float z) {
  if (!cube.desc) return &row.scene().Instantiate(cube, &row);  // raises the missing-reference error
  const float room = FinishRoom(row) - z;
  if (room <= 0) return nullptr;
  const bd::ObjectDesc* desc = cube.desc;
  bd::ObjectDesc trimmed;
  // Child positions count from the cube's own origin, so room is taken from the slot: with the
  // finish at 50 and the slot at 49, pickups at z 1 or more go and one at 0 stays.
  const auto past = [room](const bd::ObjectDesc& c) { return c.tag == "PickUp" && c.position.z >= room; };
  if (std::any_of(desc->children.begin(), desc->children.end(), past)) {
    // The filter works on a copy, since the template's description also serves later cubes;
    // `trimmed` is declared outside this block because `desc` still points at it during
    // Instantiate.
    trimmed = *desc;
    std::erase_if(trimmed.children, past);
    desc = &trimmed;
  }
  bd::SceneObject& o = row.scene().Instantiate(*desc, &row);
  o.SetLocalPosition({x, kCubeY, z});
  return &o;
}

void TrimAtFinish(bd::SceneObject& row) {
  const float room = FinishRoom(row);
  for (size_t i = 0; i < row.children().size(); ++i) {
    bd::SceneObject& piece = *row.children()[i];
    const bd::Vec3 p = piece.localPosition();
    const bd::Vec3 scale = piece.localScale();
    const float from = p.z - scale.z / 2;
    const float to = p.z + scale.z / 2;
    if (to <= room) continue;
    if (from >= room) {
      row.scene().Destroy(piece);
      continue;
    }
    // A piece centred at 10 with length 20 spans 0 to 20; with room 15 it keeps 15, its centre
    // moves to 7.5 and its tiling is multiplied by 0.75.
    const float kept = room - from;
    piece.SetLocalScale({scale.x, scale.y, kept});
    piece.SetLocalPosition({p.x, p.y, from + kept / 2});
    if (bd::Renderer* r = piece.TryGet<bd::Renderer>()) r->material().tiling.y *= kept / (to - from);
  }
}

float WholeZ(float lo, float hi) { return float(int(bd::Random::Range(lo, hi))); }

int PickLane(int& last) {
  int lane;
  do {
    lane = bd::Random::Range(1, 5);
  } while (lane == last);
  last = lane;
  return lane;
}

// Both variables must start at 0, which no draw yields. If the first pick is 2, the next is 1 or
// 3; after a 3 only 1 is left, then 3 again.
int PickDistinct(int& first, int& last) {
  int pick;
  do {
    pick = bd::Random::Range(1, 4);
  } while (pick == first || pick == last);
  if (first == 0) first = pick;
  last = pick;
  return pick;
}

int PickedTemplate(int pick) {
  switch (pick) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

float PickedSlotZ(int number) {
  switch (number) {
    case 0: return WholeZ(9, 11);
    case 1: return WholeZ(31, 33);
    case 2: return WholeZ(54, 56);
    default: return 0;
  }
}

void Wake(bd::SceneObject& row, const bd::ObjectRef& runner, bool& waiting, float distance) {
  // With the row at 100 and a distance of 30, the row wakes once the runner reaches z 70.
  const float a = runner->position().z;
  const float b = row.position().z - distance;
  if (a >= b && waiting) {
    // By index: activation runs hooks, which may re-parent objects under the row.
    for (size_t i = 0; i < row.children().size(); ++i) row.children()[i]->SetActive(true);
    waiting = false;
  }
  if (a < b && waiting) {
    for (size_t i = 0; i < row.children().size(); ++i) {
      bd::SceneObject* c = row.children()[i];
      if (!c->CompareTag("colorplane")) c->SetActive(false);
    }
  }
}

}  // namespace game::cuberow
