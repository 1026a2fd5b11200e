#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bd {

/// A signed-distance-field atlas of one TrueType font: 128 in the atlas is the glyph's edge,
/// higher inside, falling to 0 kSpread pixels outside. The shader draws the face above the edge
/// and the outline in a band below it, at any size. Glyphs are baked the first time text uses
/// them (a bake costs about a millisecond, the whole of Latin-1 a fifth of a second).
class SdfFont {
 public:
  static constexpr float kBakeHeight = 48;  ///< pixels from descent to ascent in the atlas
  static constexpr int kSpread = 8;         ///< pixels of distance kept around each glyph
  /// Bake pixels each glyph's quad leaves out of the distance kept around it: the outline fades
  /// out 3 pixels beyond the edge and its smoothing up to 2 more on the smallest labels, so the
  /// outermost 2 of the 8 draw nothing and would only cost the rasteriser their pixels (a sixth
  /// of a glyph's).
  static constexpr int kQuadInset = 2;

  /// One glyph quad of laid-out text, in label units (y up, the label's anchor at 0, 0) with its
  /// atlas coordinates (0..1, v down).
  struct Quad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
  };

  static constexpr int kAtlasSize = 1024;

  /// Loads the font; nullptr with `error` set when the file cannot be read or is no font.
  static std::unique_ptr<SdfFont> Load(const std::string& path, std::string& error);
  ~SdfFont();

  /// Lays out UTF-8 `text` with glyphs `size` units from descent to ascent, lines stacked
  /// downwards, each line aligned "left", "center" or "right" at x = 0, the block centred on y = 0.
  /// Characters the font lacks (or that no longer fit in the atlas) are drawn as '?'.
  void Layout(std::string_view text, float size, std::string_view align, std::vector<Quad>& out);

  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  /// One byte per texel, row by row from the top.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  /// Whether glyphs were baked since the last ClearDirty() (the texture needs uploading).
  bool dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }
  /// Atlas coordinates of a texel block that reads as deep inside a glyph: solid face colour,
  /// for panels drawn with the same shader.
  float solidU() const { return solidU_; }
  float solidV() const { return solidV_; }

 private:
  struct Glyph {
    float advance = 0;
    float xoff = 0, yoff = 0, w = 0, h = 0;  // bake pixels; yoff from the baseline, y down
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  SdfFont() = default;
  const Glyph* Find(uint32_t codepoint);
  /// Bakes one glyph into the atlas; false when the font lacks it or the atlas is full.
  bool Bake(uint32_t codepoint);
  float Kern(uint32_t a, uint32_t b) const;

  struct FontInfo;
  std::unique_ptr<FontInfo> info_;
  std::vector<uint8_t> fontData_;
  float scale_ = 1;  // font units to bake pixels
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake pixels
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_set<uint32_t> missing_;  // not in the font, or no room left
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  float solidU_ = 0, solidV_ = 0;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // shelf packing, row after row
  bool dirty_ = true;
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace bd
