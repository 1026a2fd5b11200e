#include "backends/gl/GlRenderDevice.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>

#include "backends/gl/GlShaders.h"
#include "backends/gl/SdfFont.h"
#include "backends/sdl/SdlVideo.h"
#include "platform/core/Log.h"
#include "platform/render/MeshData.h"
#include "platform/render/DrawList.h"

namespace bd {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
/// The outline reaches about 3 atlas pixels (of a 48-pixel glyph) beyond the face.
constexpr float kOutlineEdge = 0.502f - 3.0f * (128.0f / SdfFont::kSpread) / 255.0f;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

/// The mesh program's uniforms; the plain and the textured variant have the same ones.
struct MeshProgram {
  GLuint id = 0;
  GLint model = -1, viewProj = -1, normalMatrix = -1, uvTransform = -1, eye = -1, color = -1, texture = -1,
        toLight = -1, fog = -1, fogRange = -1;
};

struct UiVertex {
  float x, y, z;
  float u, v;
  uint8_t face[4];
  uint8_t outline[4];
};

void ToBytes(Rgba c, uint8_t out[4]) {
  const auto b = c.ToBytes();
  out[0] = b.r; out[1] = b.g; out[2] = b.b; out[3] = b.a;
}

float Determinant3(const Mat4& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
         m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
         m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

/// Inverse transpose of the upper 3 x 3, column-major, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
  const Mat4 inv = model.AffineInverse();
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
  }
}

GLuint MakeTexture(int w, int h, const std::vector<uint8_t>& rgba, bool repeat) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return t;
}

/// Textures made in code, 64 x 64, light on white so the material colour shows through:
/// "stripes" are bands across u (the conveyor's), "checker" 8 x 8 squares (the track's).
std::vector<uint8_t> PatternTexels(const std::string& name) {
  std::vector<uint8_t> px(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool dark = name == "stripes" ? (x / 8) % 2 == 1 : ((x / 8) + (y / 8)) % 2 == 1;
      const uint8_t v = dark ? 184 : 255;
      uint8_t* p = &px[size_t(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = v;
    }
  }
  return px;
}

}  // namespace

struct GlRenderDevice::Impl {
  SdlVideo& video;
  MeshProgram plain, textured;
  GLuint uiProgram = 0;
  struct {
    GLint projection, atlas, outlineEdge;
  } uu{};
  std::array<GpuMesh, kMeshCount> meshes{};
  GLuint stripes = 0, checker = 0, atlas = 0;
  std::unique_ptr<SdfFont> font;
  GLuint uiVao = 0, uiVbo = 0;
  std::vector<UiVertex> ui;
  std::vector<SdfFont::Quad> quads;

  explicit Impl(SdlVideo& v) : video(v) {}
  ~Impl() {
    for (GpuMesh& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint textures[] = {stripes, checker, atlas};
    glDeleteTextures(3, textures);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteProgram(plain.id);
    glDeleteProgram(textured.id);
    glDeleteProgram(uiProgram);
  }

  const GpuMesh& Mesh(MeshId id);
  GLuint Texture(TextureId id) const {
    switch (id) {
      case TextureId::Stripes: return stripes;
      case TextureId::Checker: return checker;
      case TextureId::None: break;
    }
    return 0;
  }
  void Draw(const DrawList& list);
  void DrawWorld(const DrawList& list);
  void DrawMeshes(const std::vector<MeshDraw>& draws);
  void SetFrameUniforms(const MeshProgram& p, const DrawList& list);
  void AddTriangles(const Vec2* points, uint32_t count, Rgba color);
  void AddText(const TextDraw& text);
  void FlushUi(const Mat4& projection);
};

GlRenderDevice::GlRenderDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderDevice::~GlRenderDevice() = default;

std::unique_ptr<GlRenderDevice> GlRenderDevice::Create(SdlVideo& video, std::string& error) {
  auto impl = std::make_unique<Impl>(video);
  for (auto [program, defines] : {std::pair{&impl->plain, ""}, {&impl->textured, "#define TEXTURED\n"}}) {
    const GLuint p = BuildProgram(kMeshVertexShader, kMeshFragmentShader, video.gles(), error, defines);
    if (!p) return nullptr;
    *program = {p,
                glGetUniformLocation(p, "uModel"),
                glGetUniformLocation(p, "uViewProj"),
                glGetUniformLocation(p, "uNormalMatrix"),
                glGetUniformLocation(p, "uUvTransform"),
                glGetUniformLocation(p, "uEye"),
                glGetUniformLocation(p, "uColor"),
                glGetUniformLocation(p, "uTexture"),
                glGetUniformLocation(p, "uToLight"),
                glGetUniformLocation(p, "uFog"),
                glGetUniformLocation(p, "uFogRange")};
  }
  impl->uiProgram = BuildProgram(kUiVertexShader, kUiFragmentShader, video.gles(), error);
  if (!impl->uiProgram) return nullptr;
  const GLuint up = impl->uiProgram;
  impl->uu = {glGetUniformLocation(up, "uProjection"), glGetUniformLocation(up, "uAtlas"),
              glGetUniformLocation(up, "uOutlineEdge")};

  impl->stripes = MakeTexture(64, 64, PatternTexels("stripes"), true);
  impl->checker = MakeTexture(64, 64, PatternTexels("checker"), true);

  std::string fontError;
  impl->font = SdfFont::Load(kFontPath, fontError);
  // Panels still draw without the font (from a solid texel); labels are left out.
  if (!impl->font) Log::Write("renderer: " + fontError + "; labels are not drawn");
  glGenTextures(1, &impl->atlas);
  glBindTexture(GL_TEXTURE_2D, impl->atlas);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const uint8_t solid = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &solid);

  glGenVertexArrays(1, &impl->uiVao);
  glGenBuffers(1, &impl->uiVbo);
  glBindVertexArray(impl->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, face)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, outline)));
  glBindVertexArray(0);
  return std::unique_ptr<GlRenderDevice>(new GlRenderDevice(std::move(impl)));
}

const GpuMesh& GlRenderDevice::Impl::Mesh(MeshId id) {
  GpuMesh& m = meshes[size_t(id)];
  if (m.vao) return m;
  const MeshData data = BuildMesh(MeshName(id));
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshData::Vertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  using V = MeshData::Vertex;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
  glBindVertexArray(0);
  m.count = GLsizei(data.indices.size());
  return m;
}

void GlRenderDevice::Impl::AddTriangles(const Vec2* points, uint32_t count, Rgba color) {
  UiVertex v{};
  v.u = font ? font->solidU() : 0.5f;
  v.v = font ? font->solidV() : 0.5f;
  ToBytes(color, v.face);
  ToBytes(color, v.outline);
  for (uint32_t i = 0; i < count; ++i) {
    v.x = points[i].x;
    v.y = points[i].y;
    ui.push_back(v);
  }
}

void GlRenderDevice::Impl::AddText(const TextDraw& text) {
  if (!font) return;
  UiVertex v{};
  ToBytes(text.face, v.face);
  ToBytes(text.outline, v.outline);
  font->Layout(text.text, text.size, text.align, quads);
  for (const SdfFont::Quad& q : quads) {
    const float xs[6] = {q.x0, q.x1, q.x1, q.x0, q.x1, q.x0}, ys[6] = {q.y0, q.y0, q.y1, q.y0, q.y1, q.y1};
    const float us[6] = {q.u0, q.u1, q.u1, q.u0, q.u1, q.u0}, vs[6] = {q.v0, q.v0, q.v1, q.v0, q.v1, q.v1};
    for (int i = 0; i < 6; ++i) {
      const Vec3 p = text.place.TransformPoint({xs[i], ys[i], 0});
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.u = us[i];
      v.v = vs[i];
      ui.push_back(v);
    }
  }
}

void GlRenderDevice::Impl::FlushUi(const Mat4& projection) {
  if (ui.empty()) return;
  if (font && font->dirty()) {
    // New glyphs were baked for this batch.
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->atlasWidth(), font->atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font->atlas().data());
    font->ClearDirty();
  }
  glUseProgram(uiProgram);
  glUniformMatrix4fv(uu.projection, 1, GL_FALSE, &projection.m[0][0]);
  glUniform1i(uu.atlas, 0);
  glUniform1f(uu.outlineEdge, kOutlineEdge);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.size() * sizeof(UiVertex)), ui.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(ui.size()));
  glBindVertexArray(0);
  ui.clear();
}

void GlRenderDevice::Impl::SetFrameUniforms(const MeshProgram& p, const DrawList& l) {
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &l.viewProj.m[0][0]);
  glUniform3f(p.eye, l.eye.x, l.eye.y, l.eye.z);
  glUniform3f(p.toLight, l.toLight.x, l.toLight.y, l.toLight.z);
  glUniform4f(p.fog, l.fogColor.r, l.fogColor.g, l.fogColor.b, l.fog ? 1.0f : 0.0f);
  glUniform2f(p.fogRange, l.fogStart, l.fogEnd);
  if (p.texture >= 0) glUniform1i(p.texture, 0);
}

void GlRenderDevice::Impl::DrawMeshes(const std::vector<MeshDraw>& draws) {
  // Only what changes from one draw to the next is sent.
  const MeshProgram* program = nullptr;
  GLuint vao = 0, texture = 0;
  GLenum front = 0;
  for (const MeshDraw& d : draws) {
    const GLuint tex = Texture(d.texture);
    const MeshProgram* want = tex ? &textured : &plain;
    if (want != program) {
      program = want;
      glUseProgram(program->id);
    }
    float normal[9];
    NormalMatrix(d.model, normal);
    glUniformMatrix4fv(program->model, 1, GL_FALSE, &d.model.m[0][0]);
    glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, normal);
    glUniform4f(program->color, d.color.r, d.color.g, d.color.b, d.color.a);
    if (tex) {
      glUniform4f(program->uvTransform, d.tiling.x, d.tiling.y, d.offset.x, d.offset.y);
      if (tex != texture) {
        texture = tex;
        glBindTexture(GL_TEXTURE_2D, texture);
      }
    }
    // The view mirrors (the world is left-handed), so outward faces wind clockwise on screen;
    // a mirroring scale flips them back.
    const GLenum f = Determinant3(d.model) >= 0 ? GL_CW : GL_CCW;
    if (f != front) {
      front = f;
      glFrontFace(front);
    }
    const GpuMesh& mesh = Mesh(d.mesh);
    if (mesh.vao != vao) {
      vao = mesh.vao;
      glBindVertexArray(vao);
    }
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

void GlRenderDevice::Impl::DrawWorld(const DrawList& l) {
  SetFrameUniforms(textured, l);
  SetFrameUniforms(plain, l);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  DrawMeshes(l.opaque);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(l.transparent);

  // World labels: in the object's x-y plane, readable from its -z side, depth-tested.
  glDisable(GL_CULL_FACE);
  for (const TextDraw& t : l.worldTexts) AddText(t);
  FlushUi(l.viewProj);
  glDepthMask(GL_TRUE);
}

void GlRenderDevice::Impl::Draw(const DrawList& list) {
  const Screen screen = list.screen;
  glViewport(0, 0, screen.width, screen.height);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (list.hasCamera) DrawWorld(list);

  // The canvas: later elements over earlier ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const CanvasDraw& c : list.canvas) {
    if (c.text >= 0) {
      AddText(list.canvasTexts[size_t(c.text)]);
    } else {
      AddTriangles(&list.canvasPoints[c.first], c.count, c.color);
    }
  }
  FlushUi(list.canvasProjection);
}

Screen GlRenderDevice::size() const { return impl_->video.drawableSize(); }

void GlRenderDevice::Draw(const DrawList& list) { impl_->Draw(list); }

void GlRenderDevice::Finish() { glFinish(); }

Pixels GlRenderDevice::Capture() {
  const Screen s = impl_->video.drawableSize();
  Pixels px;
  px.width = s.width;
  px.height = s.height;
  px.rgba.resize(size_t(s.width) * size_t(s.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
  // GL reads bottom-up; screen points run top-down.
  const size_t row = size_t(s.width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < s.height / 2; ++y) {
    uint8_t* a = &px.rgba[size_t(y) * row];
    uint8_t* b = &px.rgba[size_t(s.height - 1 - y) * row];
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  for (size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
  return px;
}

bool WritePng(const std::string& path, const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  return stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) != 0;
}

}  // namespace bd
