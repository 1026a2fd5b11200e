#include "backends/gl/GlRenderDevice.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>

#include "backends/gl/CompilerPages.h"
#include "backends/gl/GlShaders.h"
#include "backends/gl/SdfFont.h"
#include "backends/sdl/SdlVideo.h"
#include "platform/core/Log.h"
#include "platform/render/MeshData.h"
#include "platform/render/DrawList.h"
#include "platform/render/Silhouette.h"

namespace bd {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
/// The outline reaches about 3 atlas pixels (of a 48-pixel glyph) beyond the face.
constexpr float kOutlineEdge = 0.502f - 3.0f * (128.0f / SdfFont::kSpread) / 255.0f;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 low, high;  ///< the box around the mesh's vertices
};

/// The mesh program's uniforms (what one frame's world shares); every variant has the same ones.
struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, eye = -1, texture = -1, toLight = -1, fog = -1, fogRange = -1;
};

/// What differs between two drawn objects, one per instance: the world matrix and the normal
/// matrix by columns, the colour, the texture's tiling and offset.
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float uvTransform[4];
};
constexpr GLuint kFirstInstanceAttribute = 3;
/// Objects whose bounding sphere is less than this many pixels across in radius get no fringe.
constexpr float kFringeMinPixels = 6.0f;

/// Draws of one mesh in one state (program, texture, winding), drawn as one instanced call:
/// instances [first, first + count) of the pass's instance buffer.
struct Batch {
  MeshId mesh;
  int detail;  ///< index into kRoundSegments
  GLuint texture;
  GLenum front;
  bool fogged;
  uint32_t first = 0, count = 0;
};

/// The mesh program's variants: textured or not, and fogged or not. A mesh whose every vertex is
/// nearer than where the fog starts gets none of it at any pixel, so it is drawn without: one value less
/// carried across each of its pixels and no blend with the fog colour (most of the screen, the
/// track near the eye, is such).
enum MeshVariant : size_t { kPlain = 0, kTextured = 1, kFogged = 2, kMeshVariants = 4 };
constexpr const char* kVariantDefines[kMeshVariants] = {"", "#define TEXTURED\n", "#define FOGGED\n",
                                                        "#define TEXTURED\n#define FOGGED\n"};

/// How far from `eye` the farthest corner of the box [low, high] lies once placed by `model`: no
/// vertex inside the box lies farther (the distance from a point grows towards the box's corners).
float FarthestCorner(const Mat4& model, Vec3 low, Vec3 high, Vec3 eye) {
  float far = 0;
  for (int c = 0; c < 8; ++c) {
    const Vec3 p{c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z};
    far = std::max(far, Vec3::Distance(model.TransformPoint(p), eye));
  }
  return far;
}

/// Pixels per unit of size at unit distance: the projection's vertical scale (the length of the
/// view-projection's second row, the view being a rotation) times half the screen.
float PixelsAtOne(const DrawList& l) {
  const Vec3 row{l.viewProj.m[0][1], l.viewProj.m[1][1], l.viewProj.m[2][1]};
  return row.Length() * 0.5f * float(l.screen.height);
}

/// Where the world is drawn when it is multisampled, at the screen's size: colour and depth of
/// `samples` each, resolved into `resolved` (a colour texture) and from there onto the screen.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  GLuint resolveFbo = 0, resolved = 0;
  int samples = 0;
  Screen size;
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
  std::array<MeshProgram, kMeshVariants> programs{};
  bool fog = false;     // this frame's world is fogged
  float fogStart = 0;
  Vec3 eye;
  GLuint uiProgram = 0;
  struct {
    GLint projection, atlas, outlineEdge;
  } uu{};
  GLuint uiSolidProgram = 0;
  GLint uiSolidProjection = -1;
  /// What the gathered canvas vertices are: glyphs (the distance shader, blended), shapes of one
  /// colour that are see-through (the plain shader, blended) or solid (the plain shader, no blend:
  /// no pixel of the screen needs reading back).
  enum class UiKind { Text, Shape, SolidShape };
  UiKind uiKind = UiKind::Text;
  std::array<std::array<GpuMesh, kRoundDetails>, kMeshCount> meshes{};  // by mesh and detail
  float pixelsAtOne = 0;  // this frame's pixels per unit of size at unit distance
  GLuint stripes = 0, checker = 0, atlas = 0;
  std::unique_ptr<SdfFont> font;
  GLuint uiVao = 0, uiVbo = 0;
  std::vector<UiVertex> ui;
  std::vector<SdfFont::Quad> quads;
  GLuint instanceVbo = 0;
  std::vector<Instance> instances;
  std::vector<Batch> batches;
  std::vector<uint32_t> nextInBatch, batchHead, batchTail;  // linked lists of draws, reused
  bool edgeSmoothing = false;
  int samples = 0;
  Target target;
  struct {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint viewProj = -1, eye = -1, fogRange = -1, fog = -1, halfScreen = -1, nearW = -1;
  } fringe;
  std::vector<SilhouetteEdge> outline;
  std::vector<float> fringeData;
  CompilerPages compilerPages;

  explicit Impl(SdlVideo& v) : video(v) {}
  ~Impl() {
    for (auto& details : meshes) {
      for (GpuMesh& m : details) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
      }
    }
    GLuint textures[] = {stripes, checker, atlas};
    glDeleteTextures(3, textures);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &fringe.vao);
    glDeleteBuffers(1, &fringe.vbo);
    glDeleteProgram(fringe.program);
    DropTarget();
    for (const MeshProgram& p : programs) glDeleteProgram(p.id);
    glDeleteProgram(uiProgram);
    glDeleteProgram(uiSolidProgram);
  }

  const GpuMesh& Mesh(MeshId id, int detail = 0);
  int DetailFor(const MeshDraw& d) const;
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
  void DrawMeshes(const std::vector<MeshDraw>& draws, bool regroup);
  void PointInstances(uint32_t first);
  bool UseTarget(Screen size);
  GLuint MakeColorTexture(Screen size);
  void DropTarget();
  void DrawFringes(const DrawList& list);
  void Resolve();
  void SetFrameUniforms(const MeshProgram& p, const DrawList& list);
  void AddTriangles(const Vec2* points, uint32_t count, Rgba color);
  void AddText(const TextDraw& text);
  void FlushUi(const Mat4& projection);
  /// Flushes what is gathered when `kind` draws differently, so the canvas keeps its order.
  void Gather(UiKind kind, const Mat4& projection);
};

GlRenderDevice::GlRenderDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderDevice::~GlRenderDevice() = default;

std::unique_ptr<GlRenderDevice> GlRenderDevice::Create(SdlVideo& video, std::string& error) {
  auto impl = std::make_unique<Impl>(video);
  for (size_t v = 0; v < kMeshVariants; ++v) {
    MeshProgram* program = &impl->programs[v];
    const char* defines = kVariantDefines[v];
    const GLuint p = BuildProgram(kMeshVertexShader, kMeshFragmentShader, video.gles(), error, defines);
    if (!p) return nullptr;
    *program = {p,
                glGetUniformLocation(p, "uViewProj"),
                glGetUniformLocation(p, "uEye"),
                glGetUniformLocation(p, "uTexture"),
                glGetUniformLocation(p, "uToLight"),
                glGetUniformLocation(p, "uFog"),
                glGetUniformLocation(p, "uFogRange")};
  }
  impl->uiProgram = BuildProgram(kUiVertexShader, kUiFragmentShader, video.gles(), error);
  if (!impl->uiProgram) return nullptr;
  impl->uiSolidProgram = BuildProgram(kUiSolidVertexShader, kUiSolidFragmentShader, video.gles(), error);
  if (!impl->uiSolidProgram) return nullptr;
  impl->uiSolidProjection = glGetUniformLocation(impl->uiSolidProgram, "uProjection");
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
  glGenBuffers(1, &impl->instanceVbo);

  impl->edgeSmoothing = video.edgeSmoothing();
  impl->samples = video.samples();
  if (impl->edgeSmoothing) {
    auto& f = impl->fringe;
    f.program = BuildProgram(kFringeVertexShader, kFringeFragmentShader, video.gles(), error);
    if (!f.program) return nullptr;
    f.viewProj = glGetUniformLocation(f.program, "uViewProj");
    f.eye = glGetUniformLocation(f.program, "uEye");
    f.fogRange = glGetUniformLocation(f.program, "uFogRange");
    f.fog = glGetUniformLocation(f.program, "uFog");
    f.halfScreen = glGetUniformLocation(f.program, "uHalfScreen");
    f.nearW = glGetUniformLocation(f.program, "uNear");
    // One instance per outline edge: its ends, the outward direction, the lit colour; the strip's
    // six corners come from gl_VertexID.
    glGenVertexArrays(1, &f.vao);
    glGenBuffers(1, &f.vbo);
    glBindVertexArray(f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, f.vbo);
    for (GLuint a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(a * 3 * sizeof(float)));
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
  }
  impl->compilerPages.FindInProcess();
  return std::unique_ptr<GlRenderDevice>(new GlRenderDevice(std::move(impl)));
}

const GpuMesh& GlRenderDevice::Impl::Mesh(MeshId id, int detail) {
  GpuMesh& m = meshes[size_t(id)][size_t(detail)];
  if (m.vao) return m;
  const MeshData data = BuildMesh(MeshName(id), kRoundSegments[detail]);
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
  for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + 9; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  m.count = GLsizei(data.indices.size());
  for (size_t i = 0; i < data.vertices.size(); ++i) {
    const float* p = data.vertices[i].position;
    const Vec3 v{p[0], p[1], p[2]};
    m.low = i == 0 ? v : Vec3{std::min(m.low.x, v.x), std::min(m.low.y, v.y), std::min(m.low.z, v.z)};
    m.high = i == 0 ? v : Vec3{std::max(m.high.x, v.x), std::max(m.high.y, v.y), std::max(m.high.z, v.z)};
  }
  return m;
}

int GlRenderDevice::Impl::DetailFor(const MeshDraw& d) const {
  if (d.mesh != MeshId::Sphere && d.mesh != MeshId::Cylinder && d.mesh != MeshId::Capsule) return 0;
  // The radius on the screen, taken large: the bounding sphere's, at its nearest point.
  float scale = 0;
  for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{d.model.m[c][0], d.model.m[c][1], d.model.m[c][2]}.Length());
  const float radius = MeshRadius(d.mesh) * scale;
  const float nearest = d.distance - radius;
  if (nearest <= 1e-3f) return 0;
  return RoundDetail(radius * pixelsAtOne / nearest);
}

void GlRenderDevice::Impl::PointInstances(uint32_t first) {
  // The bound mesh's instance attributes read from instance `first` of the pass's buffer.
  const size_t base = size_t(first) * sizeof(Instance);
  auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const GLsizei stride = sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, model) + c * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(kFirstInstanceAttribute + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
  }
  glVertexAttribPointer(kFirstInstanceAttribute + 7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(kFirstInstanceAttribute + 8, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(Instance, uvTransform)));
}

GLuint GlRenderDevice::Impl::MakeColorTexture(Screen size) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

bool GlRenderDevice::Impl::UseTarget(Screen size) {
  if (target.fbo && target.size.width == size.width && target.size.height == size.height) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    return true;
  }
  DropTarget();
  target.size = size;
  target.samples = samples;
  bool complete = true;
  {
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, GL_RGBA8, size.width, size.height);
    target.resolved = MakeColorTexture(size);
    glGenFramebuffers(1, &target.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.resolved, 0);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glGenRenderbuffers(1, &target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, GL_DEPTH_COMPONENT24, size.width, size.height);
  glGenFramebuffers(1, &target.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  if (!complete || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Write("renderer: no multisampled target; edges are drawn unsmoothed");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DropTarget();
    samples = 0;
    return false;
  }
  return true;
}

void GlRenderDevice::Impl::DropTarget() {
  glDeleteFramebuffers(1, &target.fbo);
  glDeleteFramebuffers(1, &target.resolveFbo);
  glDeleteRenderbuffers(1, &target.color);
  glDeleteTextures(1, &target.resolved);
  glDeleteRenderbuffers(1, &target.depth);
  target = {};
}

void GlRenderDevice::Impl::Resolve() {
  const GLint w = target.size.width, h = target.size.height;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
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

void GlRenderDevice::Impl::Gather(UiKind kind, const Mat4& projection) {
  if (kind == uiKind) return;
  FlushUi(projection);
  uiKind = kind;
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
  if (uiKind == UiKind::Text) {
    glUseProgram(uiProgram);
    glUniformMatrix4fv(uu.projection, 1, GL_FALSE, &projection.m[0][0]);
    glUniform1i(uu.atlas, 0);
    glUniform1f(uu.outlineEdge, kOutlineEdge);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
  } else {
    glUseProgram(uiSolidProgram);
    glUniformMatrix4fv(uiSolidProjection, 1, GL_FALSE, &projection.m[0][0]);
  }
  if (uiKind == UiKind::SolidShape) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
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

void GlRenderDevice::Impl::DrawFringes(const DrawList& l) {
  // Only opaque objects: a blended one's outline is soft already, and its fringe would need its
  // far-to-near place among the others.
  outline.clear();
  fringeData.clear();
  for (const MeshDraw& d : l.opaque) {
    // An object a few pixels across shows no stair-steps worth its outline's strips.
    float scale = 0;
    for (int c = 0; c < 3; ++c) {
      scale = std::max(scale, Vec3{d.model.m[c][0], d.model.m[c][1], d.model.m[c][2]}.Length());
    }
    if (MeshRadius(d.mesh) * scale * pixelsAtOne < kFringeMinPixels * std::max(d.distance, 1e-3f)) continue;
    const size_t first = outline.size();
    AppendSilhouette(d.mesh, d.model, l.eye, outline);
    // The pattern textures average to this much of white.
    const float shade = d.texture == TextureId::None ? 1.0f : (184.0f + 255.0f) / (2.0f * 255.0f);
    for (size_t i = first; i < outline.size(); ++i) {
      const SilhouetteEdge& e = outline[i];
      const float light = (0.62f + 0.38f * std::max(e.normal.Dot(l.toLight), 0.0f)) * shade;
      const float v[12] = {e.a.x, e.a.y, e.a.z, e.b.x, e.b.y, e.b.z, e.outward.x, e.outward.y, e.outward.z,
                           d.color.r * light, d.color.g * light, d.color.b * light};
      fringeData.insert(fringeData.end(), v, v + 12);
    }
  }
  if (outline.empty()) return;
  glUseProgram(fringe.program);
  glUniformMatrix4fv(fringe.viewProj, 1, GL_FALSE, &l.viewProj.m[0][0]);
  glUniform3f(fringe.eye, l.eye.x, l.eye.y, l.eye.z);
  glUniform2f(fringe.fogRange, l.fogStart, l.fogEnd);
  glUniform4f(fringe.fog, l.fogColor.r, l.fogColor.g, l.fogColor.b, l.fog ? 1.0f : 0.0f);
  glUniform2f(fringe.halfScreen, 0.5f * float(l.screen.width), 0.5f * float(l.screen.height));
  glUniform1f(fringe.nearW, 0.05f);
  glBindVertexArray(fringe.vao);
  glBindBuffer(GL_ARRAY_BUFFER, fringe.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fringeData.size() * sizeof(float)), fringeData.data(), GL_STREAM_DRAW);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(outline.size()));
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void GlRenderDevice::Impl::DrawMeshes(const std::vector<MeshDraw>& draws, bool regroup) {
  // Draws of one mesh in one state go in one instanced call. Opaque ones may be regrouped (the
  // depth test makes their order free): each group keeps its members near to far and is drawn
  // where its nearest member came, so the near ones still hide most of what lies behind.
  // Blended ones keep their far-to-near order: only neighbours join.
  if (draws.empty()) return;
  batches.clear();
  std::vector<uint32_t>& next = nextInBatch;  // per draw: the next draw of its batch
  std::vector<uint32_t>& head = batchHead;    // per batch: its first draw
  std::vector<uint32_t>& last = batchTail;    // per batch: its latest draw so far
  next.assign(draws.size(), UINT32_MAX);
  head.clear();
  last.clear();
  for (uint32_t i = 0; i < draws.size(); ++i) {
    const MeshDraw& d = draws[i];
    // The view mirrors (the world is left-handed), so outward faces wind clockwise on screen;
    // a mirroring scale flips them back.
    const GLenum front = Determinant3(d.model) >= 0 ? GL_CW : GL_CCW;
    const GLuint tex = Texture(d.texture);
    // The fog is worked out per vertex: a mesh whose every vertex is nearer than its start gets none.
    const GpuMesh& mesh = Mesh(d.mesh);
    const bool fogged = fog && FarthestCorner(d.model, mesh.low, mesh.high, eye) >= fogStart;
    const int detail = DetailFor(d);
    auto same = [&](const Batch& k) {
      return k.mesh == d.mesh && k.detail == detail && k.texture == tex && k.front == front && k.fogged == fogged;
    };
    size_t b = batches.size();
    if (regroup) {
      for (size_t k = 0; k < batches.size(); ++k) {
        if (same(batches[k])) {
          b = k;
          break;
        }
      }
    } else if (!batches.empty() && same(batches.back())) {
      b = batches.size() - 1;
    }
    if (b == batches.size()) {
      batches.push_back({d.mesh, detail, tex, front, fogged, 0, 0});
      head.push_back(i);
      last.push_back(i);
    } else {
      next[last[b]] = i;
      last[b] = i;
    }
    ++batches[b].count;
  }
  instances.resize(draws.size());
  uint32_t filled = 0;
  for (size_t k = 0; k < batches.size(); ++k) {
    batches[k].first = filled;
    for (uint32_t i = head[k]; i != UINT32_MAX; i = next[i]) {
      const MeshDraw& d = draws[i];
      Instance& in = instances[filled++];
      std::copy_n(&d.model.m[0][0], 16, in.model);
      NormalMatrix(d.model, in.normal);
      in.color[0] = d.color.r;
      in.color[1] = d.color.g;
      in.color[2] = d.color.b;
      in.color[3] = d.color.a;
      in.uvTransform[0] = d.tiling.x;
      in.uvTransform[1] = d.tiling.y;
      in.uvTransform[2] = d.offset.x;
      in.uvTransform[3] = d.offset.y;
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);

  // Only what changes from one batch to the next is sent.
  const MeshProgram* program = nullptr;
  GLuint texture = 0;
  GLenum front = 0;
  for (const Batch& b : batches) {
    const MeshProgram* want = &programs[(b.texture ? kTextured : kPlain) | (b.fogged ? kFogged : kPlain)];
    if (want != program) {
      program = want;
      glUseProgram(program->id);
    }
    if (b.texture && b.texture != texture) {
      texture = b.texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    if (b.front != front) {
      front = b.front;
      glFrontFace(front);
    }
    const GpuMesh& mesh = Mesh(b.mesh, b.detail);
    glBindVertexArray(mesh.vao);
    PointInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
  }
  glBindVertexArray(0);
}

void GlRenderDevice::Impl::DrawWorld(const DrawList& l) {
  for (const MeshProgram& p : programs) SetFrameUniforms(p, l);
  fog = l.fog;
  fogStart = l.fogStart;
  eye = l.eye;
  pixelsAtOne = PixelsAtOne(l);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  DrawMeshes(l.opaque, true);
  if (edgeSmoothing) DrawFringes(l);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(l.transparent, false);

  // World labels: in the object's x-y plane, readable from its -z side, depth-tested.
  glDisable(GL_CULL_FACE);
  uiKind = UiKind::Text;
  for (const TextDraw& t : l.worldTexts) AddText(t);
  FlushUi(l.viewProj);
  glDepthMask(GL_TRUE);
}

void GlRenderDevice::Impl::Draw(const DrawList& list) {
  const Screen screen = list.screen;
  // Multisampled, the world goes into the target first; the canvas is drawn after the resolve,
  // straight onto the screen (its text is smoothed already).
  const bool smooth = samples > 0 && list.hasCamera && UseTarget(screen);
  glViewport(0, 0, screen.width, screen.height);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (list.hasCamera) DrawWorld(list);
  if (smooth) Resolve();

  // The canvas: later elements over earlier ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Runs of one kind go in one draw; a change of kind flushes, so later elements still lie over
  // earlier ones.
  for (const CanvasDraw& c : list.canvas) {
    if (c.text >= 0) {
      Gather(UiKind::Text, list.canvasProjection);
      AddText(list.canvasTexts[size_t(c.text)]);
    } else {
      Gather(c.color.ToBytes().a == 255 ? UiKind::SolidShape : UiKind::Shape, list.canvasProjection);
      AddTriangles(&list.canvasPoints[c.first], c.count, c.color);
    }
  }
  FlushUi(list.canvasProjection);
  // The frame's new shader states are compiled by now (the draw calls did it); the compiler's
  // code is not needed again until a state the game has not drawn yet.
  compilerPages.AfterFrame();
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
