/*
 * Draws a scene with OpenGL: first the meshes and world labels as the main camera sees them, then
 * the canvas on top. DrawWorld collects what may be visible into an opaque and a transparent list,
 * sorts both and hands them to DrawMeshes. Labels, panels and shapes are instead appended as
 * triangles to one shared vertex list, which FlushUi uploads, draws with the projection it is
 * given and empties. StepPhysics records poses after a step, and drawing asks that history for
 * poses at the engine's step fraction. Creation, drawing and destruction call GL, so its context
 * must be current for them.
 */
#include "backends/gl/GlRenderSystem.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "backends/gl/GlShaders.h"
#include "backends/gl/MeshData.h"
#include "backends/gl/SdfFont.h"
#include "backends/sdl/SdlVideo.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiShape.h"

namespace bd {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
/// The outline reaches about 3 atlas pixels (of a 48-pixel glyph) beyond the face.
constexpr float kOutlineEdge = 0.502f - 3.0f * (128.0f / SdfFont::kSpread) / 255.0f;
/// World labels: one canvas unit of label size is this many world units.
constexpr float kWorldLabelUnit = 0.01f;

// Plain GL names without ownership: copying a GpuMesh does not copy the buffers, and the names are
// deleted once, in ~Impl.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  float radius = 0;  ///< of the bounding sphere about the local origin
};

/// The mesh program's uniforms; the plain and the textured variant have the same ones.
struct MeshProgram {
  // A uniform that a variant does not use has location -1. GL ignores writes to -1, so both
  // variants can be fed by the same code.
  GLuint id = 0;
  GLint model = -1, viewProj = -1, normalMatrix = -1, uvTransform = -1, eye = -1, color = -1, texture = -1,
        toLight = -1, fog = -1, fogRange = -1;
};

/// A plane of the view volume: points p with dot(n, p) + d >= 0 are on its inner side.
struct Plane {
  Vec3 n;
  float d;
};

// Create describes this layout to GL through offsetof, so a changed field needs a matching
// attribute there. Positions are in world units or canvas units, depending on the projection the
// batch is flushed with.
struct UiVertex {
  float x, y, z;
  float u, v;
  uint8_t face[4];
  uint8_t outline[4];
};

// One mesh to draw this frame, with its values already resolved so that the lists can be sorted
// freely. The distance runs from the eye to the mesh's origin.
struct MeshDraw {
  const GpuMesh* mesh;
  Mat4 model;
  Rgba color;
  Vec2 tiling, offset;
  GLuint texture;  ///< 0: untextured, drawn with the plain program
  float distance;
};

/// The six planes of the view volume of `viewProj`, normalised (rows of the matrix added and
/// subtracted: the volume is -w <= x, y, z <= w in clip space).
void FrustumPlanes(const Mat4& vp, Plane out[6]) {
  // Mat4 is indexed column first, so a row takes one element from each of the four columns.
  auto row = [&](int r) { return std::array<float, 4>{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  const auto w = row(3);
  int k = 0;
  for (int r = 0; r < 3; ++r) {
    const auto a = row(r);
    for (float sign : {1.0f, -1.0f}) {
      // For r = 0 and sign = 1 this is w + x >= 0, the left plane; with sign = -1 it is w - x >=
      // 0, the right one.
      const Vec3 n{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
      // The floor avoids a division by zero. Dividing both n and d by the length turns dot(n, p) +
      // d into a true distance, which DrawWorld compares with a radius.
      const float len = std::max(n.Length(), 1e-12f);
      out[k++] = {n * (1.0f / len), (w[3] + sign * a[3]) / len};
    }
  }
}

/// The largest factor by which `m` stretches any direction bounds by its longest column.
float MaxScale(const Mat4& m) {
  float s = 0;
  // Only the three axis columns count; the fourth is the translation. A pure scale of (2, 1, 3)
  // gives 3.
  for (int c = 0; c < 3; ++c) {
    s = std::max(s, Vec3{m.m[c][0], m.m[c][1], m.m[c][2]}.Length());
  }
  return s;
}

/// Farthest distance of a mesh vertex from the mesh's origin.
float BoundingRadius(const MeshData& data) {
  // Squared lengths are compared and the root is taken once at the end.
  float r2 = 0;
  for (const MeshData::Vertex& v : data.vertices) {
    const float* p = v.position;
    r2 = std::max(r2, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  }
  return std::sqrt(r2);
}

void ToBytes(Rgba c, uint8_t out[4]) {
  const auto b = c.ToBytes();
  out[0] = b.r; out[1] = b.g; out[2] = b.b; out[3] = b.a;
}

// Multiplies alpha as well as colour, so fading a label's overall colour fades its face and its
// outline together.
Rgba Tint(Rgba8 c, Rgba tint) {
  return {c.r / 255.0f * tint.r, c.g / 255.0f * tint.g, c.b / 255.0f * tint.b, c.a / 255.0f * tint.a};
}

// Negative when the matrix mirrors: a scale of (-1, 1, 1) gives -1. DrawMeshes uses only the sign.
float Determinant3(const Mat4& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
         m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
         m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

/// Inverse transpose of the upper 3 x 3, column-major, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
  const Mat4 inv = model.AffineInverse();
  for (int c = 0; c < 3; ++c) {
    // Swapping the indices does the transposing. A scale of 2 along x gives 0.5 there, which keeps
    // normals perpendicular to the stretched surface.
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
  }
}

// Expects w * h * 4 bytes in rgba. The new texture stays bound on return, and the caller has to
// delete it.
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
  // Starts as opaque white; the loop writes only the three colour bytes, so alpha stays 255.
  std::vector<uint8_t> px(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Any name but "stripes" gives the checker. At x = 8, y = 0 the sum is 1 and the texel dark;
      // at x = 8, y = 8 it is 2 and light again.
      bool dark = name == "stripes" ? (x / 8) % 2 == 1 : ((x / 8) + (y / 8)) % 2 == 1;
      const uint8_t v = dark ? 184 : 255;
      uint8_t* p = &px[size_t(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = v;
    }
  }
  return px;
}

}  // namespace

// Holds the GL objects and the lists reused from frame to frame. It keeps only a reference to the
// video, which therefore has to outlive it.
struct GlRenderSystem::Impl {
  SdlVideo& video;
  MeshProgram plain, textured;
  GLuint uiProgram = 0;
  struct {
    GLint projection, atlas, outlineEdge;
  } uu{};
  // Mesh returns pointers into this map and MeshDraw keeps them for the frame. A std::map does not
  // move its elements when others are added; a container that does would leave those pointers
  // dangling.
  std::map<std::string, GpuMesh, std::less<>> meshes;
  std::set<std::string, std::less<>> unknownMeshes;
  GLuint stripes = 0, checker = 0, atlas = 0;
  std::unique_ptr<SdfFont> font;
  GLuint uiVao = 0, uiVbo = 0;
  // The batch shared by world labels and canvas. It has to be flushed before vertices in other
  // units are added, since one projection applies to the whole batch.
  std::vector<UiVertex> ui;
  std::vector<SdfFont::Quad> quads;
  std::vector<Vec2> shapeTriangles;
  std::vector<MeshDraw> opaque, transparent;

  explicit Impl(SdlVideo& v) : video(v) {}
  // GL ignores the name 0 in these calls, so an Impl that Create gave up on halfway can be
  // destroyed too.
  ~Impl() {
    for (auto& [name, m] : meshes) {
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

  const GpuMesh* Mesh(const std::string& name);
  // Returns 0 for an empty or unknown name, which makes DrawMeshes take the plain program.
  GLuint Texture(const std::string& name) const {
    if (name == "stripes") return stripes;
    if (name == "checker") return checker;
    return 0;
  }
  void Draw(Engine& engine, const PoseHistory& poses);
  void DrawWorld(Engine& engine, const Camera& camera, const PoseHistory& poses, float alpha, Screen screen);
  void DrawMeshes(const std::vector<MeshDraw>& draws);
  void SetFrameUniforms(const MeshProgram& p, const Mat4& viewProj, Vec3 eye, const SceneSettings& s);
  void AddQuad(float x0, float y0, float x1, float y1, float z, Rgba color);
  void AddShape(const std::string& shape, const UiRect& r, Rgba color);
  void AddLabel(const Label& label, const Mat4& place);
  void FlushUi(const Mat4& projection);
};

GlRenderSystem::GlRenderSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderSystem::~GlRenderSystem() = default;

// Returns null if a shader program cannot be built; what was made until then is freed with impl. A
// missing font is only logged and does not fail the creation.
std::unique_ptr<GlRenderSystem> GlRenderSystem::Create(SdlVideo& video, std::string& error) {
  auto impl = std::make_unique<Impl>(video);
  // Both variants come from the same two shader sources; only the define put into the second one
  // differs.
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
  // The atlas has no mipmaps. GL's default minifying filter needs them, and the texture would
  // count as incomplete without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Stands in until FlushUi uploads a font's atlas. Without a font it stays, and the 0.5, 0.5 used
  // by AddQuad and AddShape hits its centre.
  const uint8_t solid = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &solid);

  glGenVertexArrays(1, &impl->uiVao);
  glGenBuffers(1, &impl->uiVbo);
  glBindVertexArray(impl->uiVao);
  // The buffer must be bound before the pointers below are set, as each pointer remembers the
  // buffer bound at that moment. FlushUi later replaces the contents but keeps the buffer, so this
  // setup holds.
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes 0 to 255 onto 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, face)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, outline)));
  glBindVertexArray(0);
  return std::unique_ptr<GlRenderSystem>(new GlRenderSystem(std::move(impl)));
}

// Builds and uploads a mesh the first time its name is asked for. A name that yields no indices is
// remembered as well, so it is logged once and not rebuilt every frame; the caller gets null and
// skips the object.
const GpuMesh* GlRenderSystem::Impl::Mesh(const std::string& name) {
  if (auto it = meshes.find(name); it != meshes.end()) return &it->second;
  if (unknownMeshes.contains(name)) return nullptr;
  const MeshData data = BuildMesh(name);
  if (data.indices.empty()) {
    unknownMeshes.insert(name);
    Log::Write("renderer: no mesh \"" + name + "\" (box, sphere, cylinder, capsule or plane); not drawn");
    return nullptr;
  }
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshData::Vertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  // The index buffer binding is stored in the vertex array, so that must be bound here. DrawMeshes
  // then needs to bind only the vertex array.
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
  m.radius = BoundingRadius(data);
  return &meshes.emplace(name, m).first->second;
}

void GlRenderSystem::Impl::AddQuad(float x0, float y0, float x1, float y1, float z, Rgba color) {
  if (color.a <= 0) return;  // faded out: blending it would change nothing
  UiVertex v{};
  v.z = z;
  // All six vertices share one texture coordinate, so the quad samples a single solid texel and
  // shows its plain colour.
  v.u = font ? font->solidU() : 0.5f;
  v.v = font ? font->solidV() : 0.5f;
  ToBytes(color, v.face);
  ToBytes(color, v.outline);
  // Two triangles along the diagonal from (x0, y0) to (x1, y1). Culling is off when the batch is
  // drawn, so their winding does not matter.
  const float xs[6] = {x0, x1, x1, x0, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
  for (int i = 0; i < 6; ++i) {
    v.x = xs[i];
    v.y = ys[i];
    ui.push_back(v);
  }
}

// An empty or unknown shape name is drawn as the full rectangle. For other shapes each three
// points from ShapeTriangles form one triangle, and z stays 0.
void GlRenderSystem::Impl::AddShape(const std::string& shape, const UiRect& r, Rgba color) {
  if (shape == "rect" || shape.empty()) {
    AddQuad(r.centre.x - r.half.x, r.centre.y - r.half.y, r.centre.x + r.half.x, r.centre.y + r.half.y, 0, color);
    return;
  }
  if (color.a <= 0) return;
  shapeTriangles.clear();
  if (!ShapeTriangles(shape, r, shapeTriangles)) {
    AddQuad(r.centre.x - r.half.x, r.centre.y - r.half.y, r.centre.x + r.half.x, r.centre.y + r.half.y, 0, color);
    return;
  }
  UiVertex v{};
  v.u = font ? font->solidU() : 0.5f;
  v.v = font ? font->solidV() : 0.5f;
  ToBytes(color, v.face);
  ToBytes(color, v.outline);
  for (const Vec2 p : shapeTriangles) {
    v.x = p.x;
    v.y = p.y;
    ui.push_back(v);
  }
}

// Lays the text out in the label's own units and moves each corner by `place` on the CPU. Labels
// with different transforms can thus share one draw call.
void GlRenderSystem::Impl::AddLabel(const Label& label, const Mat4& place) {
  if (!font || label.text.empty()) return;
  UiVertex v{};
  ToBytes(Tint(label.faceColor, label.color), v.face);
  ToBytes(Tint(label.outlineColor, label.color), v.outline);
  // Tested on the bytes, so an alpha too small to reach the first of 255 steps is skipped too.
  if (v.face[3] == 0 && v.outline[3] == 0) return;  // faded out
  font->Layout(label.text, label.size, label.align, quads);
  for (const SdfFont::Quad& q : quads) {
    const float xs[6] = {q.x0, q.x1, q.x1, q.x0, q.x1, q.x0}, ys[6] = {q.y0, q.y0, q.y1, q.y0, q.y1, q.y1};
    const float us[6] = {q.u0, q.u1, q.u1, q.u0, q.u1, q.u0}, vs[6] = {q.v0, q.v0, q.v1, q.v0, q.v1, q.v1};
    for (int i = 0; i < 6; ++i) {
      const Vec3 p = place.TransformPoint({xs[i], ys[i], 0});
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.u = us[i];
      v.v = vs[i];
      ui.push_back(v);
    }
  }
}

// Draws the batch with the blend, depth and culling state the caller has set, then empties it.
void GlRenderSystem::Impl::FlushUi(const Mat4& projection) {
  if (ui.empty()) return;
  if (font && font->dirty()) {
    // New glyphs were baked for this batch.
    glBindTexture(GL_TEXTURE_2D, atlas);
    // The atlas has one byte per pixel. With GL's default alignment of 4, rows of a width not
    // divisible by 4 would be read skewed.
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
  // Gives the buffer new storage on each flush, so the canvas batch need not wait until the world
  // labels from the same buffer are drawn.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.size() * sizeof(UiVertex)), ui.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(ui.size()));
  glBindVertexArray(0);
  ui.clear();
}

// Sets what stays the same for all meshes of a frame and leaves `p` in use. The light vector
// points from the surface towards the light, and the fourth fog component switches the fog on or
// off.
void GlRenderSystem::Impl::SetFrameUniforms(const MeshProgram& p, const Mat4& viewProj, Vec3 eye,
                                             const SceneSettings& s) {
  const Vec3 toLight = Vec3{-0.35f, 1.0f, -0.55f}.Normalized();
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform3f(p.eye, eye.x, eye.y, eye.z);
  glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
  glUniform4f(p.fog, s.fogColor.r, s.fogColor.g, s.fogColor.b, s.fog ? 1.0f : 0.0f);
  glUniform2f(p.fogRange, s.fogStart, s.fogEnd);
  if (p.texture >= 0) glUniform1i(p.texture, 0);
}

void GlRenderSystem::Impl::DrawMeshes(const std::vector<MeshDraw>& draws) {
  // Only what changes from one draw to the next is sent.
  const MeshProgram* program = nullptr;
  // Zero matches no mesh's vertex array, no texture in use and neither winding, so the first draw
  // sets whatever it needs regardless of what was bound before.
  GLuint vao = 0, texture = 0;
  GLenum front = 0;
  for (const MeshDraw& d : draws) {
    const MeshProgram* want = d.texture ? &textured : &plain;
    if (want != program) {
      program = want;
      glUseProgram(program->id);
    }
    float normal[9];
    NormalMatrix(d.model, normal);
    glUniformMatrix4fv(program->model, 1, GL_FALSE, &d.model.m[0][0]);
    glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, normal);
    glUniform4f(program->color, d.color.r, d.color.g, d.color.b, d.color.a);
    if (d.texture) {
      glUniform4f(program->uvTransform, d.tiling.x, d.tiling.y, d.offset.x, d.offset.y);
      if (d.texture != texture) {
        texture = d.texture;
        glBindTexture(GL_TEXTURE_2D, texture);
      }
    }
    // The view mirrors (the world is left-handed), so outward faces wind clockwise on screen;
    // a mirroring scale flips them back.
    const GLenum f = Determinant3(d.model) >= 0 ? GL_CW : GL_CCW;
    // The front face has to follow the sign because culling is on for meshes: with the wrong
    // winding a mirrored object would show its inside.
    if (f != front) {
      front = f;
      glFrontFace(front);
    }
    if (d.mesh->vao != vao) {
      vao = d.mesh->vao;
      glBindVertexArray(vao);
    }
    glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

// Takes the camera and the objects at the same alpha, so both belong to the same moment between
// two steps. Leaves depth writes on, but blending on and culling off.
void GlRenderSystem::Impl::DrawWorld(Engine& engine, const Camera& camera, const PoseHistory& poses, float alpha,
                                     Screen screen) {
  Scene& scene = engine.scene();
  const PoseHistory::Pose eye = poses.DrawPose(camera.object(), alpha);
  const float aspect = float(screen.width) / float(std::max(screen.height, 1));
  const Mat4 viewProj = camera.Projection(aspect) * Camera::ViewMatrix(eye.position, eye.rotation);

  const SceneSettings& s = scene.settings();
  Plane frustum[6];
  FrustumPlanes(viewProj, frustum);
  // Past the fog's end everything is drawn in the fog colour; where that is the sky's colour too,
  // what lies wholly beyond it cannot be seen and is left out.
  const Rgba bg = camera.backgroundColor;
  // Colours count as equal when each channel differs by less than half a byte step, about 0.002:
  // 0.500 and 0.501 match, 0.500 and 0.503 do not.
  const bool fogHides = s.fog && s.fogEnd > s.fogStart && std::abs(s.fogColor.r - bg.r) < 0.5f / 255 &&
                        std::abs(s.fogColor.g - bg.g) < 0.5f / 255 && std::abs(s.fogColor.b - bg.b) < 0.5f / 255;

  opaque.clear();
  transparent.clear();
  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    const Renderer* r = o.TryGet<Renderer>();
    if (!r || !r->IsLive()) return;
    const GpuMesh* mesh = Mesh(r->mesh);
    if (!mesh) return;
    const Mat4 model = poses.WorldMatrix(o, alpha);
    // The radius was measured from the mesh's local origin, so the bounding sphere is centred on
    // the model's translation.
    const Vec3 centre = model.Translation();
    const float radius = mesh->radius * MaxScale(model);
    const float distance = Vec3::Distance(centre, eye.position);
    // Compares the nearest point of the sphere. With the fog ending at 100 and a radius of 5, an
    // object at 110 is dropped (105) and one at 103 is kept (98).
    if (fogHides && distance - radius > s.fogEnd) return;
    for (const Plane& p : frustum) {
      // Dropped only when the whole sphere lies behind one plane. A sphere near a corner of the
      // view may pass although it is unseen, which costs a draw but loses nothing.
      if (p.n.Dot(centre) + p.d < -radius) return;
    }
    const Material& m = r->sharedMaterial();
    // The colour's alpha picks the list: 0.9995 still counts as opaque and writes depth, while
    // 0.99 is blended.
    MeshDraw d{mesh, model, m.color(), m.tiling, m.GetTextureOffset("_MainTex"), Texture(m.texture), distance};
    (d.color.a < 0.999f ? transparent : opaque).push_back(d);
  });
  // Opaque near to far, so the depth test rejects hidden fragments before they are shaded (the
  // software rasteriser gains most); transparent far to near, so blending composes.
  std::sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
  std::sort(transparent.begin(), transparent.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });

  // Uniform values belong to a program, so each of the two needs them; DrawMeshes switches between
  // both.
  SetFrameUniforms(textured, viewProj, eye.position, s);
  SetFrameUniforms(plain, viewProj, eye.position, s);
  glActiveTexture(GL_TEXTURE0);

  // Set in full each frame, as the canvas pass of the previous one left depth testing and culling
  // off and blending on.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  DrawMeshes(opaque);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent meshes are still hidden by opaque ones, but without depth writes they do not cut
  // holes into each other or into the labels drawn after them.
  glDepthMask(GL_FALSE);
  DrawMeshes(transparent);

  // World labels: in the object's x-y plane, readable from its -z side, depth-tested.
  glDisable(GL_CULL_FACE);
  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    const Label* l = o.TryGet<Label>();
    if (!l || !l->world || !l->IsLive()) return;
    // The unit scale applies first, in the object's own frame: a corner at 50 label units lands
    // 0.5 from the object's origin before the object's own scale.
    const Mat4 place = poses.WorldMatrix(o, alpha) * Mat4::Trs({}, Quat::Identity(), Vec3::One() * kWorldLabelUnit);
    AddLabel(*l, place);
  });
  // World labels have to go out here, with the camera's projection, before the canvas fills the
  // same list.
  FlushUi(viewProj);
  glDepthMask(GL_TRUE);
}

// Draws a whole frame into the back buffer without showing it; Render, Capture and DrawAndFinish
// build on it. With no main camera the background is black and the canvas is still drawn.
void GlRenderSystem::Impl::Draw(Engine& engine, const PoseHistory& poses) {
  const Screen screen = video.drawableSize();
  glViewport(0, 0, screen.width, screen.height);
  Scene& scene = engine.scene();
  const Camera* camera = Camera::Main(scene);
  const Rgba bg = camera ? camera->backgroundColor : Rgba{0, 0, 0, 1};
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  // glClear obeys the depth mask: with writes off the old depth values would survive and hide the
  // new frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (camera) DrawWorld(engine, *camera, poses, engine.stepFraction(), screen);

  // The canvas, in scene order: later objects over earlier ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    // Within one object the order is image, button, slider, label, so a caption lies over the
    // panel on the same object.
    if (const Image* img = o.TryGet<Image>(); img && img->IsLive()) AddShape(img->shape, UiRectOf(o, img->size), img->color);
    if (const Button* b = o.TryGet<Button>(); b && b->IsLive()) {
      AddShape(b->shape, UiRectOf(o, b->size), b->currentColor());
    }
    if (const Slider* sl = o.TryGet<Slider>(); sl && sl->IsLive()) {
      const UiRect r = UiRectOf(o, sl->size);
      const float x0 = r.centre.x - r.half.x, y0 = r.centre.y - r.half.y, y1 = r.centre.y + r.half.y;
      AddQuad(x0, y0, r.centre.x + r.half.x, y1, 0, sl->backgroundColor);
      // Clamped so the bar cannot leave its background. With a centre of 0, a half width of 100
      // and a value of 0.25, it runs from -100 to -50.
      const float fill = std::clamp(sl->normalizedValue(), 0.0f, 1.0f);
      if (fill > 0) AddQuad(x0, y0, x0 + 2 * r.half.x * fill, y1, 0, sl->fillColor);
    }
    if (const Label* l = o.TryGet<Label>(); l && !l->world && l->IsLive()) {
      const Vec3 p = o.position();
      const Vec3 s = o.lossyScale();
      // Canvas labels take position and scale but no rotation, and are flattened to z = 0.
      AddLabel(*l, Mat4::Trs({p.x, p.y, 0}, Quat::Identity(), {s.x, s.y, 1}));
    }
  });
  // Canvas units to clip space: the canvas is scaled to fit and centred.
  const CanvasMap canvas(screen);
  Mat4 ortho;
  // Maps canvas units to the -1 to 1 of clip space. At a width of 1920 and a scale of 1.5 the
  // factor is 0.0015625, so x = 640 lands on the right edge.
  ortho.m[0][0] = 2.0f * canvas.scale() / float(std::max(screen.width, 1));
  ortho.m[1][1] = 2.0f * canvas.scale() / float(std::max(screen.height, 1));
  ortho.m[2][2] = -1;
  FlushUi(ortho);
}

// Moves nothing itself: it records poses once a step is done. The filter covers what DrawWorld
// looks up in the history (live renderers, world labels and cameras), so a new kind of object
// drawn that way belongs here too.
void GlRenderSystem::StepPhysics(Engine& engine, float) {
  poses_.AfterStep(engine.scene(), [](const SceneObject& o) {
    if (const Renderer* r = o.TryGet<Renderer>(); r && r->IsLive()) return true;
    if (const Label* l = o.TryGet<Label>(); l && l->world && l->IsLive()) return true;
    const Camera* c = o.TryGet<Camera>();
    return c && c->IsLive();
  });
}

void GlRenderSystem::Render(Engine& engine) {
  // When off, neither drawing nor swapping happens here; Capture and DrawAndFinish still draw on
  // request.
  if (!presentEveryFrame_) return;
  impl_->Draw(engine, poses_);
  impl_->video.SwapBuffers();
}

// Drops the recorded poses so that none of the old scene's carry over into the next.
void GlRenderSystem::SceneUnloading(Scene&) { poses_.Clear(); }

// Draws a fresh frame and reads it back before any buffer swap, because the back buffer's contents
// are undefined after one.
Pixels GlRenderSystem::Capture(Engine& engine) {
  impl_->Draw(engine, poses_);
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
  // Swaps rows from the outside in. At a height of 5, rows 0 and 4 and rows 1 and 3 change places
  // and row 2 stays.
  for (int y = 0; y < s.height / 2; ++y) {
    uint8_t* a = &px.rgba[size_t(y) * row];
    uint8_t* b = &px.rgba[size_t(s.height - 1 - y) * row];
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  // Blending alters the stored alpha too: 0.5 over 1 leaves 0.75. Without this the saved image
  // would be partly see-through.
  for (size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
  return px;
}

bool GlRenderSystem::Screenshot(Engine& engine, const std::string& path, std::string& error) {
  const Pixels px = Capture(engine);
  if (!WritePng(path, px)) {
    error = path + ": cannot write the screenshot";
    return false;
  }
  return true;
}

// Blocks until GL has completed the frame and does not present it.
void GlRenderSystem::DrawAndFinish(Engine& engine) {
  impl_->Draw(engine, poses_);
  glFinish();
}

// Expects tightly packed RGBA rows, top row first, as Capture returns them. Returns false for an
// empty image or when the file cannot be written.
bool WritePng(const std::string& path, const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  return stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) != 0;
}

}  // namespace bd
