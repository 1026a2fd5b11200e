#include "platform/ui/DrawListBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiShape.h"

namespace bd {

namespace {

/// World labels: one canvas unit of label size is this many world units.
constexpr float kWorldLabelUnit = 0.01f;

/// A plane of the view volume: points p with dot(n, p) + d >= 0 are on its inner side.
struct Plane {
  Vec3 n;
  float d;
};

/// What the frame's world pass needs to cull with.
struct View {
  std::array<Plane, 6> frustum;
  Vec3 eye;
  bool fogHides = false;
  float fogEnd = 0;
};

/// The six planes of the view volume of `viewProj`, normalised (rows of the matrix added and
/// subtracted: the volume is -w <= x, y, z <= w in clip space).
std::array<Plane, 6> FrustumPlanes(const Mat4& vp) {
  auto row = [&](int r) { return std::array<float, 4>{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  const auto w = row(3);
  std::array<Plane, 6> out;
  int k = 0;
  for (int r = 0; r < 3; ++r) {
    const auto a = row(r);
    for (float sign : {1.0f, -1.0f}) {
      const Vec3 n{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
      const float len = std::max(n.Length(), 1e-12f);
      out[k++] = {n * (1.0f / len), (w[3] + sign * a[3]) / len};
    }
  }
  return out;
}

/// The largest factor by which `m` stretches any direction bounds by its longest column.
float MaxScale(const Mat4& m) {
  float s = 0;
  for (int c = 0; c < 3; ++c) {
    s = std::max(s, Vec3{m.m[c][0], m.m[c][1], m.m[c][2]}.Length());
  }
  return s;
}

Rgba Tint(Rgba8 c, Rgba tint) {
  return {c.r / 255.0f * tint.r, c.g / 255.0f * tint.g, c.b / 255.0f * tint.b, c.a / 255.0f * tint.a};
}

/// The label as drawn at `place`; false when there is nothing to see (no text, faded out).
bool MakeText(const SceneObject& o, const Label& label, const Mat4& place, TextDraw& out) {
  if (label.text.empty()) return false;
  const Rgba face = Tint(label.faceColor, label.color), outline = Tint(label.outlineColor, label.color);
  if (face.ToBytes().a == 0 && outline.ToBytes().a == 0) return false;
  out = {&o, label.text, label.size, label.align, face, outline, place};
  return true;
}

/// Appends the renderer's mesh drawn with `model` unless it lies wholly out of sight.
void AddMesh(const SceneObject& o, const Renderer& r, MeshId mesh, const Mat4& model, const View& view,
             DrawList& out) {
  const Vec3 centre = model.Translation();
  const float radius = MeshRadius(mesh) * MaxScale(model);
  const float distance = Vec3::Distance(centre, view.eye);
  if (view.fogHides && distance - radius > view.fogEnd) return;
  for (const Plane& p : view.frustum) {
    if (p.n.Dot(centre) + p.d < -radius) return;
  }
  const Material& m = r.sharedMaterial();
  const MeshDraw d{&o, mesh, FindTexture(m.texture), m.color(), m.tiling, m.GetTextureOffset("_MainTex"), model,
                   distance};
  (d.color.a < 0.999f ? out.transparent : out.opaque).push_back(d);
}

/// Appends a rectangle of the canvas as two triangles.
void AddRect(const SceneObject& o, float x0, float y0, float x1, float y1, Rgba color, DrawList& out) {
  if (color.a <= 0) return;  // faded out: blending it would change nothing
  const auto first = uint32_t(out.canvasPoints.size());
  const float xs[6] = {x0, x1, x1, x0, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
  for (int i = 0; i < 6; ++i) out.canvasPoints.push_back({xs[i], ys[i]});
  out.canvas.push_back({&o, color, first, 6, -1});
}

void AddShape(const SceneObject& o, const std::string& shape, const UiRect& r, Rgba color, DrawList& out) {
  const float x0 = r.centre.x - r.half.x, y0 = r.centre.y - r.half.y;
  const float x1 = r.centre.x + r.half.x, y1 = r.centre.y + r.half.y;
  if (shape == "rect" || shape.empty()) return AddRect(o, x0, y0, x1, y1, color, out);
  if (color.a <= 0) return;
  const auto first = uint32_t(out.canvasPoints.size());
  if (!ShapeTriangles(shape, r, out.canvasPoints)) return AddRect(o, x0, y0, x1, y1, color, out);
  out.canvas.push_back({&o, color, first, uint32_t(out.canvasPoints.size()) - first, -1});
}

void AddCanvas(const SceneObject& o, DrawList& out) {
  if (const Image* img = o.TryGet<Image>(); img && img->IsLive()) {
    AddShape(o, img->shape, UiRectOf(o, img->size), img->color, out);
  }
  if (const Button* b = o.TryGet<Button>(); b && b->IsLive()) {
    AddShape(o, b->shape, UiRectOf(o, b->size), b->currentColor(), out);
  }
  if (const Slider* sl = o.TryGet<Slider>(); sl && sl->IsLive()) {
    const UiRect r = UiRectOf(o, sl->size);
    const float x0 = r.centre.x - r.half.x, y0 = r.centre.y - r.half.y, y1 = r.centre.y + r.half.y;
    AddRect(o, x0, y0, r.centre.x + r.half.x, y1, sl->backgroundColor, out);
    const float fill = std::clamp(sl->normalizedValue(), 0.0f, 1.0f);
    if (fill > 0) AddRect(o, x0, y0, x0 + 2 * r.half.x * fill, y1, sl->fillColor, out);
  }
  if (const Label* l = o.TryGet<Label>(); l && !l->world && l->IsLive()) {
    const Vec3 p = o.position();
    const Vec3 s = o.lossyScale();
    TextDraw t;
    if (MakeText(o, *l, Mat4::Trs({p.x, p.y, 0}, Quat::Identity(), {s.x, s.y, 1}), t)) {
      out.canvas.push_back({&o, {}, 0, 0, int(out.canvasTexts.size())});
      out.canvasTexts.push_back(std::move(t));
    }
  }
}

}  // namespace

bool DrawListBuilder::FindMeshOf(const std::string& name, MeshId& mesh) {
  if (FindMesh(name, mesh)) return true;
  if (unknownMeshes_.insert(name).second) {
    Log::Write("renderer: no mesh \"" + name + "\" (box, sphere, cylinder, capsule or plane); not drawn");
  }
  return false;
}

void DrawListBuilder::Build(Scene& scene, const PoseHistory& poses, float alpha, Screen screen, DrawList& out) {
  out.Clear();
  out.screen = screen;
  const Camera* camera = Camera::Main(scene);
  out.clearColor = camera ? camera->backgroundColor : Rgba{0, 0, 0, 1};

  View view;
  if (camera) {
    const PoseHistory::Pose eye = poses.DrawPose(camera->object(), alpha);
    const float aspect = float(screen.width) / float(std::max(screen.height, 1));
    const SceneSettings& s = scene.settings();
    out.hasCamera = true;
    out.viewProj = camera->Projection(aspect) * Camera::ViewMatrix(eye.position, eye.rotation);
    out.eye = eye.position;
    out.toLight = Vec3{-0.35f, 1.0f, -0.55f}.Normalized();
    out.fog = s.fog;
    out.fogColor = s.fogColor;
    out.fogStart = s.fogStart;
    out.fogEnd = s.fogEnd;
    view.frustum = FrustumPlanes(out.viewProj);
    view.eye = eye.position;
    // Past the fog's end everything is drawn in the fog colour; where that is the sky's colour
    // too, what lies wholly beyond it cannot be seen and is left out.
    const Rgba bg = camera->backgroundColor;
    view.fogHides = s.fog && s.fogEnd > s.fogStart && std::abs(s.fogColor.r - bg.r) < 0.5f / 255 &&
                    std::abs(s.fogColor.g - bg.g) < 0.5f / 255 && std::abs(s.fogColor.b - bg.b) < 0.5f / 255;
    view.fogEnd = s.fogEnd;
  }

  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    if (camera) {
      MeshId mesh;
      if (const Renderer* r = o.TryGet<Renderer>(); r && r->IsLive() && FindMeshOf(r->mesh, mesh)) {
        AddMesh(o, *r, mesh, poses.WorldMatrix(o, alpha), view, out);
      }
      if (const Label* l = o.TryGet<Label>(); l && l->world && l->IsLive()) {
        const Mat4 place =
            poses.WorldMatrix(o, alpha) * Mat4::Trs({}, Quat::Identity(), Vec3::One() * kWorldLabelUnit);
        TextDraw t;
        if (MakeText(o, *l, place, t)) out.worldTexts.push_back(std::move(t));
      }
    }
    AddCanvas(o, out);
  });

  // Opaque near to far, so the depth test rejects hidden fragments before they are shaded (the
  // software rasteriser gains most); transparent far to near, so blending composes.
  std::sort(out.opaque.begin(), out.opaque.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
  std::sort(out.transparent.begin(), out.transparent.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });

  const CanvasMap canvas(screen);
  out.canvasProjection = Mat4();
  out.canvasProjection.m[0][0] = 2.0f * canvas.scale() / float(std::max(screen.width, 1));
  out.canvasProjection.m[1][1] = 2.0f * canvas.scale() / float(std::max(screen.height, 1));
  out.canvasProjection.m[2][2] = -1;
}

bool HasDrawnPose(const SceneObject& o) {
  if (const Renderer* r = o.TryGet<Renderer>(); r && r->IsLive()) return true;
  if (const Label* l = o.TryGet<Label>(); l && l->world && l->IsLive()) return true;
  const Camera* c = o.TryGet<Camera>();
  return c && c->IsLive();
}

}  // namespace bd
