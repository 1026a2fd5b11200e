#pragma once

// Steps shared by the feedback effects (praise word, world labels, diamond fly-in).

#include "platform/math/Rgba.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace bd {
class SceneObject;
}

namespace game {

/// Turns `o` to look where the main camera looks, with the camera's up: text then lies
/// parallel to the screen. Raises the missing-reference error when the scene has no main camera.
void FaceMainCamera(bd::SceneObject& o);

/// One fade step of a text effect: the delay runs down by `dt` and, once it is below 0, the
/// colour's alpha drops by `rate` × `dt` and the colour goes to the label. The alpha is not
/// clamped: at or below 0 the label is simply invisible.
void FadeStep(bd::Label& text, bd::Rgba& textColor, float& disappearTimer, float rate, float dt);

}  // namespace game
