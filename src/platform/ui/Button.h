#pragma once

#include <string>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

/// A rectangle on the canvas that reacts to taps. A finger that comes down on it presses it; the
/// tap happens when that finger is lifted while still over it (sliding off and back on is fine,
/// lifting elsewhere or a cancelled touch is no tap). A tap invokes `operation` (with `argument`,
/// read as the operation's argument type) on `target`, and sends `event` to the state machine on
/// `target` through its "SendEvent" operation; either may be left empty. An unset target means
/// the button's own object.
///
/// The area that takes taps is the rectangle, widened where needed to the 48 dp minimum of a
/// touch target (kMinTarget canvas units). `shape` draws it as one of the canvas shapes
/// (platform/ui/UiShape.h); taps still take the whole rectangle.
class Button : public Component {
  BD_COMPONENT(Button)

 public:
  /// 48 dp on the reference canvas (1080 units across a 411 dp wide phone).
  static constexpr float kMinTarget = 126;

  void Created() override;

  /// Runs the tap's operation and event now, as a finger lifted on the button would.
  void Tap();
  bool pressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  /// The colour the button is drawn in now.
  Rgba currentColor() const { return pressed_ ? pressedColor : color; }

  Vec2 size{300, 120};  ///< canvas units
  Rgba color = Rgba::White();
  Rgba pressedColor = Rgba::FromBytes(200, 200, 200, 255);
  bool interactable = true;
  ObjectRef target;
  std::string operation;
  std::string argument;
  std::string event;
  std::string shape = "rect";
  /// Played at each tap (a name of the sound bank; empty: silent).
  std::string sound = "click";

 private:
  bool pressed_ = false;
};

}  // namespace bd
