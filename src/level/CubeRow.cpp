#include "level/CubeRow.h"

#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace game::cuberow {

bd::SceneObject& Place(bd::SceneObject& row, const bd::TemplateRef& cube, float x, float z) {
  bd::SceneObject& o = row.scene().Instantiate(cube, &row);
  o.SetLocalPosition({x, kCubeY, z});
  return o;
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
