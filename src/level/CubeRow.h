#pragma once

#include "platform/scene/ObjectRef.h"
#include "platform/scene/TemplateRef.h"

namespace bd {
class SceneObject;
}

// What the five cube-row spawners share: placing a cube on the row, the whole-number slot
// positions, the lane pick and the wake logic.
namespace game::cuberow {

/// Every placed cube sits this high on its row.
inline constexpr float kCubeY = 0.5f;

/// Instantiates `cube` as a child of `row` at local (x, 0.5, z), leaving out what would lie at or
/// past the finish line (the start of the object tagged "FinalSegment"): the runner stops at the
/// finish, so a cube there is never picked up and lies on the run-out among the kicked ones. A cube
/// whose slot is past the line is not placed (nullptr); of one that reaches over it (three in a
/// row along the track), the pickups past the line are left out. The draws that chose the slot are
/// made all the same, so the rest of the level is laid out as without the line.
bd::SceneObject* Place(bd::SceneObject& row, const bd::TemplateRef& cube, float x, float z);

/// Makes the row's own pieces (its template's props and strips, before any cube is placed) stop
/// at the finish line, as Place does for cubes: a piece that starts at or past the line goes, a
/// strip that crosses it is cut to end there with its texture as dense as before. Extents are
/// taken along the piece's own z, as the rows' unrotated strips and thin props have them.
void TrimAtFinish(bd::SceneObject& row);

/// A z drawn uniformly from [lo, hi] and truncated toward zero, so cubes sit on whole units.
float WholeZ(float lo, float hi);

/// A lane from 1 to 4 that differs from `last`; stores it in `last`.
int PickLane(int& last);

/// The pick of the picked rows (CubeRandomObstacl2 / 3): a draw from 1 to 3 unlike both `first`
/// and `last`. The build's first pick goes into `first` and is never drawn again; later picks
/// alternate between the other two values.
int PickDistinct(int& first, int& last);

/// The template a pick places: 1 -> entry 1, 2 -> entry 3, 3 -> entry 2 (entry 0 is never used).
int PickedTemplate(int pick);

/// The z of slot `number` on a picked row: 9..11, 31..33, 54..56, then 0.
float PickedSlotZ(int number);

/// One physics step of a waking row. While the runner is more than `distance` behind the row,
/// every direct child but those tagged "colorplane" is held inactive, whatever switched it on;
/// the first step within range switches all of them on and clears `waiting` for good.
void Wake(bd::SceneObject& row, const bd::ObjectRef& runner, bool& waiting, float distance);

}  // namespace game::cuberow
