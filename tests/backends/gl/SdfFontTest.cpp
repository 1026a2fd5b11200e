#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/gl/SdfFont.h"

namespace bd {
namespace {

// Each glyph's quad leaves out the outer band of the distance baked around it, but never any
// texel that shows: along every quad's border the distance is at least 5 pixels outside the
// glyph's edge (where the 3-pixel outline and its smoothing have faded to nothing), and inside it
// the glyph's face is whole.
TEST(SdfFontTest, GlyphQuadsAreCutTightWithoutCuttingWhatShows) {
  std::string error;
  auto font = SdfFont::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
  ASSERT_TRUE(font) << error;
  std::vector<SdfFont::Quad> quads;
  const std::string text = "Wg0x10!LEVEL PASSED";
  font->Layout(text, SdfFont::kBakeHeight, "left", quads);
  ASSERT_FALSE(quads.empty());
  const int w = font->atlasWidth(), h = font->atlasHeight();
  const auto& atlas = font->atlas();
  // 128 at the edge, falling 128 / kSpread a pixel outward.
  const int fiveOut = 128 - 5 * 128 / SdfFont::kSpread;
  for (const SdfFont::Quad& q : quads) {
    const int x0 = int(std::lround(q.u0 * w)), x1 = int(std::lround(q.u1 * w)) - 1;
    const int y0 = int(std::lround(q.v1 * h)), y1 = int(std::lround(q.v0 * h)) - 1;  // v runs down
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    // Laid out at the bake's own height, a quad is as many label units wide as texels.
    EXPECT_NEAR(q.x1 - q.x0, float(x1 - x0 + 1), 0.01f);
    int border = 0, inside = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const int d = atlas[size_t(y) * size_t(w) + size_t(x)];
        if (x == x0 || x == x1 || y == y0 || y == y1) {
          border = std::max(border, d);
        } else {
          inside = std::max(inside, d);
        }
      }
    }
    EXPECT_LE(border, fiveOut + 1) << "a glyph's outline reaches its quad's border";
    EXPECT_GT(inside, 128) << "the face is inside";
  }
}

}  // namespace
}  // namespace bd
