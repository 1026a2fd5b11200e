#include "backends/gl/SdfFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace bd {

struct SdfFont::FontInfo {
  stbtt_fontinfo font;
};

SdfFont::~SdfFont() = default;

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = uint8_t(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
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
  if (f->fontData_.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
      !stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    error = path + ": not a TrueType font";
    return nullptr;
  }
  f->scale_ = stbtt_ScaleForPixelHeight(&font, kBakeHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  f->ascent_ = float(ascent) * f->scale_;
  f->descent_ = float(descent) * f->scale_;
  f->lineGap_ = float(gap) * f->scale_;

  // Printable ASCII and Latin-1, enough for the game's words in French and English.
  std::vector<uint32_t> codepoints;
  for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) codepoints.push_back(c);
  codepoints.push_back(0x2019);  // typographic apostrophe

  // Shelf packing, one row after another, into a 1024-wide atlas.
  constexpr int kWidth = 1024;
  struct Baked {
    uint32_t cp;
    unsigned char* bitmap;
    int w, h, x, y;
  };
  std::vector<Baked> baked;
  int penX = 9, penY = 0, rowH = 8;  // the first 8 x 8 texels stay solid (see solidU)
  for (uint32_t cp : codepoints) {
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, int(cp), &adv, &lsb);
    g.advance = float(adv) * f->scale_;
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* bmp = nullptr;
    if (stbtt_FindGlyphIndex(&font, int(cp)) == 0 && cp != ' ') continue;
    bmp = stbtt_GetCodepointSDF(&font, f->scale_, int(cp), kSpread, 128, 128.0f / kSpread, &w, &h, &xo, &yo);
    if (bmp) {
      if (penX + w + 1 > kWidth) {
        penX = 0;
        penY += rowH + 1;
        rowH = 0;
      }
      baked.push_back({cp, bmp, w, h, penX, penY});
      g.xoff = float(xo);
      g.yoff = float(yo);
      g.w = float(w);
      g.h = float(h);
      penX += w + 1;
      rowH = std::max(rowH, h);
    }
    f->glyphs_[cp] = g;
  }
  int height = 1;
  while (height < penY + rowH + 1) height *= 2;
  f->atlasWidth_ = kWidth;
  f->atlasHeight_ = height;
  f->atlas_.assign(size_t(kWidth) * size_t(height), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) f->atlas_[size_t(y) * kWidth + size_t(x)] = 255;
  }
  f->solidU_ = 4.0f / float(kWidth);
  f->solidV_ = 4.0f / float(height);
  for (const Baked& b : baked) {
    for (int y = 0; y < b.h; ++y) {
      std::copy_n(b.bitmap + size_t(y) * size_t(b.w), b.w,
                  f->atlas_.begin() + std::ptrdiff_t(size_t(b.y + y) * kWidth + size_t(b.x)));
    }
    Glyph& g = f->glyphs_[b.cp];
    g.u0 = float(b.x) / float(kWidth);
    g.v0 = float(b.y) / float(height);
    g.u1 = float(b.x + b.w) / float(kWidth);
    g.v1 = float(b.y + b.h) / float(height);
    stbtt_FreeSDF(b.bitmap, nullptr);
  }
  return f;
}

const SdfFont::Glyph* SdfFont::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find('?');
  return it == glyphs_.end() ? nullptr : &it->second;
}

float SdfFont::Kern(uint32_t a, uint32_t b) const {
  return float(stbtt_GetCodepointKernAdvance(&info_->font, int(a), int(b))) * scale_;
}

void SdfFont::Layout(std::string_view text, float size, std::string_view align, std::vector<Quad>& out) const {
  out.clear();
  const std::vector<uint32_t> cps = DecodeUtf8(text);
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) into cps
  size_t begin = 0;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      lines.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  const float k = size / kBakeHeight;
  const float lineHeight = ascent_ - descent_ + lineGap_;
  // The block's middle sits on y = 0: half the lines above, half below.
  const float blockHeight = lineHeight * float(lines.size()) - lineGap_;
  float baseline = blockHeight * 0.5f - ascent_;
  for (const auto& [b, e] : lines) {
    float width = 0;
    for (size_t i = b; i < e; ++i) {
      if (const Glyph* g = Find(cps[i])) width += g->advance + (i + 1 < e ? Kern(cps[i], cps[i + 1]) : 0);
    }
    float x = align == "left" ? 0 : align == "right" ? -width : -width * 0.5f;
    for (size_t i = b; i < e; ++i) {
      const Glyph* g = Find(cps[i]);
      if (!g) continue;
      if (g->w > 0) {
        const float top = baseline - g->yoff;
        out.push_back({(x + g->xoff) * k, (top - g->h) * k, (x + g->xoff + g->w) * k, top * k,
                       g->u0, g->v1, g->u1, g->v0});
      }
      x += g->advance + (i + 1 < e ? Kern(cps[i], cps[i + 1]) : 0);
    }
    baseline -= lineHeight;
  }
}

}  // namespace bd
