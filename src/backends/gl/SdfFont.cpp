/*
 * Turns UTF-8 text into textured quads over one shared distance-field atlas. Load reads the font,
 * derives its metrics in bake pixels and prepares the atlas; Layout then decodes the text,
 * measures each line and places its glyphs. Layout gets glyphs through Find, which has Bake draw a
 * glyph into the atlas at its first use and remembers the code points that failed. Layout can
 * therefore change the atlas and set dirty_, so the texture has to be uploaded after laying out
 * and before drawing.
 */
#include "backends/gl/SdfFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace bd {

// stbtt_fontinfo points into fontData_ instead of copying it, so those bytes must stay in place
// for as long as the font is used.
struct SdfFont::FontInfo {
  stbtt_fontinfo font;
};

// Defined here because unique_ptr can delete FontInfo only where the type is complete.
SdfFont::~SdfFont() = default;

// The lead byte gives the length and the top bits, and each further byte adds six: E2 82 AC starts
// with 2 and ends as U+20AC.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = uint8_t(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A stray continuation byte, an invalid lead byte or a sequence cut off by the end of the text
    // costs one byte.
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto b = uint8_t(s[i + size_t(k)]);
      if ((b >> 6) != 2) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a broken sequence only the lead byte is skipped, so the rest is read again: C3 41
    // gives U+FFFD and then 'A'.
    i += ok ? size_t(len) : 1;
  }
  return out;
}

std::unique_ptr<SdfFont> SdfFont::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the font";
    return nullptr;
  }
  std::unique_ptr<SdfFont> f(new SdfFont());
  f->fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f->info_ = std::make_unique<FontInfo>();
  stbtt_fontinfo& font = f->info_->font;
  const unsigned char* data = f->fontData_.data();
  // The size test comes first so that the header is not read from a shorter buffer.
  if (f->fontData_.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
      !stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    error = path + ": not a TrueType font";
    return nullptr;
  }
  // Maps ascent minus descent to 48 pixels: an ascent of 1500 and a descent of -500 units give
  // 0.024, hence 36 and -12 bake pixels.
  f->scale_ = stbtt_ScaleForPixelHeight(&font, kBakeHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  f->ascent_ = float(ascent) * f->scale_;
  f->descent_ = float(descent) * f->scale_;
  f->lineGap_ = float(gap) * f->scale_;

  f->atlasWidth_ = f->atlasHeight_ = kAtlasSize;
  f->atlas_.assign(size_t(kAtlasSize) * kAtlasSize, 0);
  // The first 8 x 8 texels read as deep inside a glyph: panels sample them.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) f->atlas_[size_t(y) * kAtlasSize + size_t(x)] = 255;
  }
  // The middle of the block, so that linear filtering blends nothing but 255s.
  f->solidU_ = f->solidV_ = 4.0f / float(kAtlasSize);
  // One empty column after the block; the row height of 8 keeps the next shelf below it.
  f->penX_ = 9;
  f->rowHeight_ = 8;
  // Baked while there is surely room, since Find falls back on it. A font without '?' still loads.
  f->Bake('?');
  return f;
}

bool SdfFont::Bake(uint32_t cp) {
  stbtt_fontinfo& font = info_->font;
  // Index 0 is the font's missing glyph. A space is let through, as its advance is enough.
  if (cp != ' ' && stbtt_FindGlyphIndex(&font, int(cp)) == 0) return false;
  Glyph g;
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&font, int(cp), &adv, &lsb);
  g.advance = float(adv) * scale_;
  int w = 0, h = 0, xo = 0, yo = 0;
  // The value drops by 128 / 8 = 16 per pixel outwards: 2 pixels outside the edge it is 96.
  unsigned char* bmp = stbtt_GetCodepointSDF(&font, scale_, int(cp), kSpread, 128, 128.0f / kSpread, &w, &h, &xo, &yo);
  // A glyph without an outline has no bitmap; it keeps w = 0 and still advances the pen.
  if (bmp) {
    if (penX_ + w + 1 > atlasWidth_) {
      penX_ = 0;
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    if (penY_ + h > atlasHeight_) {
      stbtt_FreeSDF(bmp, nullptr);
      return false;
    }
    for (int y = 0; y < h; ++y) {
      std::copy_n(bmp + size_t(y) * size_t(w), w,
                  atlas_.begin() + std::ptrdiff_t(size_t(penY_ + y) * size_t(atlasWidth_) + size_t(penX_)));
    }
    stbtt_FreeSDF(bmp, nullptr);
    g.xoff = float(xo);
    g.yoff = float(yo);
    g.w = float(w);
    g.h = float(h);
    g.u0 = float(penX_) / float(atlasWidth_);
    g.v0 = float(penY_) / float(atlasHeight_);
    g.u1 = float(penX_ + w) / float(atlasWidth_);
    g.v1 = float(penY_ + h) / float(atlasHeight_);
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    dirty_ = true;
  }
  glyphs_[cp] = g;
  return true;
}

// Returns the glyph, else '?', else nullptr. The pointer survives later bakes because
// unordered_map does not move its elements.
const SdfFont::Glyph* SdfFont::Find(uint32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;
  if (!missing_.contains(codepoint)) {
    if (Bake(codepoint)) return &glyphs_[codepoint];
    // Remembered so that a failed bake, which may have computed a whole bitmap, is not repeated
    // for every use.
    missing_.insert(codepoint);
  }
  it = glyphs_.find('?');
  return it == glyphs_.end() ? nullptr : &it->second;
}

float SdfFont::Kern(uint32_t a, uint32_t b) const {
  return float(stbtt_GetCodepointKernAdvance(&info_->font, int(a), int(b))) * scale_;
}

void SdfFont::Layout(std::string_view text, float size, std::string_view align, std::vector<Quad>& out) {
  out.clear();
  const std::vector<uint32_t> cps = DecodeUtf8(text);
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) into cps
  size_t begin = 0;
  for (size_t i = 0; i <= cps.size(); ++i) {
    // The extra turn at the end closes the last line, so "a\n" gives two lines and empty text one
    // empty line.
    if (i == cps.size() || cps[i] == '\n') {
      lines.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  const float k = size / kBakeHeight;
  const float lineHeight = ascent_ - descent_ + lineGap_;
  // The block's middle sits on y = 0: half the lines above, half below.
  const float blockHeight = lineHeight * float(lines.size()) - lineGap_;
  // With ascent 36, descent -12 and no gap, one line gets the baseline 24 - 36 = -12 and spans 24
  // to -24.
  float baseline = blockHeight * 0.5f - ascent_;
  for (const auto& [b, e] : lines) {
    float width = 0;
    for (size_t i = b; i < e; ++i) {
      // Must add up the same advances and kerning as the placing loop below, or the alignment
      // drifts.
      if (const Glyph* g = Find(cps[i])) width += g->advance + (i + 1 < e ? Kern(cps[i], cps[i + 1]) : 0);
    }
    float x = align == "left" ? 0 : align == "right" ? -width : -width * 0.5f;
    for (size_t i = b; i < e; ++i) {
      const Glyph* g = Find(cps[i]);
      if (!g) continue;
      if (g->w > 0) {
        // yoff counts downwards from the baseline while y here points up, hence the minus.
        const float top = baseline - g->yoff;
        const float in = float(kQuadInset), du = in / float(atlasWidth_), dv = in / float(atlasHeight_);
        // Position and texture coordinates shrink by the same 2 texels, so the glyph keeps its
        // scale. The lower edge y0 pairs with v1 because v runs down.
        out.push_back({(x + g->xoff + in) * k, (top - g->h + in) * k, (x + g->xoff + g->w - in) * k, (top - in) * k,
                       g->u0 + du, g->v1 - dv, g->u1 - du, g->v0 + dv});
      }
      x += g->advance + (i + 1 < e ? Kern(cps[i], cps[i + 1]) : 0);
    }
    baseline -= lineHeight;
  }
}

}  // namespace bd
