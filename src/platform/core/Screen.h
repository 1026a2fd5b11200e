#pragma once

namespace bd {

/// The drawing surface in pixels. Screen points have their origin at the top-left corner, x to
/// the right and y down, as in a screenshot. Headless runs play on a screen of the reference
/// canvas size; a window or an offscreen surface sets its own size every frame (drawable pixels,
/// so a high-DPI window reports its real resolution).
struct Screen {
  static constexpr int kHeadlessWidth = 1080;
  static constexpr int kHeadlessHeight = 1920;

  int width = kHeadlessWidth;
  int height = kHeadlessHeight;
};

}  // namespace bd
