#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"

namespace game {

/// The level's colour scheme, drawn anew at every start of the scene: a main colour and two rival
/// colours for the colour tags, a fourth for the level label, and a fixed sky blue for fog and
/// camera background. Sits on the level object with the track builder, which calls test() at its
/// start and ApplyColor() once every segment and row is in place.
class colorMat : public bd::Behaviour {
  BD_COMPONENT(colorMat)

 public:
  /// Draws the scheme without repeats, paints sky and labels, hides Mult and LevelP.
  void test();
  /// Paints every active object of the tags "bille", "badbille", "badbille1" and "stickcolor".
  void ApplyColor();
  /// The main colour.
  bd::Rgba ColorCube() const { return color; }

  /// The sky: fog and main camera background.
  static constexpr bd::Rgba kSky = bd::Rgba::FromBytes(57, 171, 255, 100);
  /// How far the runner's body ("stickcolor") is darkened from the main colour.
  static constexpr float kStickDarken = 0.1f;

  bd::ComponentRef<bd::Renderer> rendd;
  float currentColor = 0;
  bd::ComponentRef<bd::Camera> cam;
  bd::Rgba color;
  bd::Rgba badbille;
  bd::Rgba badbille1;
  bd::Rgba batcolor1;
  bd::Rgba dead;
  bd::ObjectRef billeplat1, billeplat2, billeplat3, billeplat4;
  bd::ObjectRef batfond;
  /// Carries the multiplier label and its MultColor.
  bd::ObjectRef Mult;
  bd::ObjectRef LevelP;
  /// The palette test() draws from; the draws remove what they take.
  std::vector<bd::Rgba> EcolorList = {
      bd::Rgba::FromBytes(110, 68, 243, 100),  // violet
      bd::Rgba::FromBytes(243, 68, 150, 100),  // pink
      bd::Rgba::FromBytes(231, 69, 41, 100),   // red
      bd::Rgba::FromBytes(253, 156, 16, 100),  // orange
      bd::Rgba::FromBytes(61, 188, 85, 100),   // green
  };
  std::vector<bd::Rgba> EcolorList2 = {
      bd::Rgba::FromBytes(128, 0, 255, 100),
      bd::Rgba::FromBytes(0, 146, 255, 100),
  };

 private:
  /// Draws one entry of the palette; `take` removes it so later draws cannot repeat it.
  bd::Rgba Draw(bool take);
};

/// Sets "_Color" on the own material of every active object with `tag`, in tag order. An object
/// without a renderer raises the missing-reference error; those before it stay painted.
void PaintTag(bd::Scene& scene, std::string_view tag, bd::Rgba color);

/// Gives every active object tagged `from` the tag `to`, in tag order.
void RetagAll(bd::Scene& scene, std::string_view from, std::string_view to);

/// What a colour switch paints once it has retagged: the runner's body ("stickcolor") 10% and
/// the rollers ("rouleaucolor") 5% toward white from the switch colour `c`.
void PaintSwitched(bd::Scene& scene, bd::Rgba c);

}  // namespace game
