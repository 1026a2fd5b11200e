#pragma once

#include <string>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace bd {
class Renderer;
}

namespace game {

/// Keeps the hole in sight however tall the stack grows. Seen from behind and above, a tower of
/// cubes stands between the eye and the ground just ahead of the runner, where the hole rides;
/// no camera height short of looking straight down clears it. So, every rendered frame, the
/// stacked cubes that stand between this object (the camera) and the hole, or the first `ahead`
/// units of track past it, fade to `opacity` within `fadeTime`, and come back once they no longer
/// do. The same window shows the "+10" the hole raises over an eaten ball for the first half of
/// its rise. Only cubes riding the stack fade (tagged `tag`, with a kinematic body or none): once the
/// kick or a fall turns them loose they are drawn as they are.
class SeeThroughStack : public bd::Behaviour {
  BD_COMPONENT(SeeThroughStack)

 public:
  void Frame() override;
  /// Every cube faded so far gets its own opacity back.
  void Disabled() override;

  bd::ObjectRef hole;           ///< the hole whose sightlines are kept clear
  std::string tag = "Respawn";  ///< what a stacked cube is tagged
  float ahead = 4;              ///< units of track past the hole's far edge kept in sight
  float opacity = 0.1f;         ///< how much of a cube still shows while it covers the hole
  float fadeTime = 0.15f;       ///< seconds a cube takes to fade out or back

  /// Whether the segment from `eye` to `target` passes through the unit box of an object drawn
  /// with `toWorld` (a mesh one unit across, centred on its object).
  static bool Crosses(const bd::Mat4& toWorld, bd::Vec3 eye, bd::Vec3 target);

 private:
  struct Faded {
    bd::ObjectRef object;  ///< the object whose renderer is faded
    bd::SceneObject* drawn;  ///< the same, as found at the start of this frame
    float fullAlpha;       ///< its colour's alpha before the fade
    float shown;           ///< 1 (as drawn normally) down to `opacity`
  };
  /// A half-space, inside where Dot(normal, p - at) >= 0.
  struct Side {
    bd::Vec3 at, normal;
  };
  /// What the camera must see, seen from `eye`: the points on the track the sightlines end at
  /// (the hole's disc and the stretch ahead of it), and the sides of the wedge they fill.
  struct Sight {
    bd::Vec3 eye;
    std::vector<bd::Vec3> targets;
    std::vector<bd::Vec3> along;  ///< from the eye to each target
    /// The same by their parts: the targets lie in rows across the track (three to a row, the
    /// hole's two edges and its centre) on one level, so `along` is `columns[j]` in x, `down`
    /// in y and `rows[i]` in z for target 3i + j.
    std::vector<float> columns, rows;
    float down = 0;
    std::vector<Side> sides;
  };
  /// Fills `sight` (its lists keep their room from frame to frame).
  void Sightlines(bd::Vec3 eye, Sight& sight) const;
  static bool Covers(bd::SceneObject& drawn, const Sight& sight);
  void Fade(bd::SceneObject& drawn, bd::Renderer& renderer, bool covers, float dt);
  static void SetAlpha(bd::Renderer& r, float alpha);

  std::vector<Faded> faded_;
  struct Seen {
    bd::SceneObject* drawn;
    bd::Renderer* renderer;
  };
  std::vector<Seen> seen_;  ///< this frame's stacked cube meshes
  Sight sight_;             ///< this frame's sightlines
};

}  // namespace game
