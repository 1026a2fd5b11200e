/*
 * Checks two lookups against small YAML scenes loaded into an engine: which material a renderer
 * reads, and which camera counts as the main one. Each test builds a RenderScene, which registers
 * the classes, loads the text and reports load errors, then queries the live scene through its
 * engine. No frames are run, so the results come from loading and direct calls alone.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include "backends/yaml/SceneLoader.h"
#include "platform/PlatformClasses.h"
#include "platform/analytics/Analytics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bd {
namespace {

struct RenderScene {
  // Classes are registered before the load so that component names in the YAML can be resolved. If
  // the result is not ok, LoadScene is skipped.
  explicit RenderScene(const std::string& yaml) {
    RegisterPlatformClasses(registry.classes);
    const SceneLoadResult r = SceneLoader(registry).LoadString(yaml, "render.yaml");
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
    if (r.ok()) engine.LoadScene(r.desc);
  }
  // Passing true lets inactive objects such as Spare be found. The path must name an object in the
  // scene, since the result is dereferenced.
  SceneObject& At(const char* path) { return *engine.scene().FindPath(path, true); }

  SceneRegistry registry;
  MemoryPrefs prefs;
  MemoryAnalytics analytics;
  // Declared after the services it holds pointers to, so they are built before it and destroyed
  // after it.
  Engine engine{{&prefs, &analytics, "/nonexistent"}};
};

TEST(RendererTest, AskingForTheMaterialGivesThatObjectItsOwnCopy) {
  RenderScene s(R"(
objects:
  - name: Spare
    active: false
    components:
      - Renderer: {mesh: sphere, color: [10, 20, 30, 255]}
templates:
  Ball:
    components:
      - Renderer: {mesh: sphere, color: [255, 0, 0, 255], texture: stripes, tiling: [2, 3]}
)");
  Scene& scene = s.engine.scene();
  Renderer& a = scene.Instantiate(scene.FindTemplate("Ball")).Get<Renderer>();
  Renderer& b = scene.Instantiate(scene.FindTemplate("Ball")).Get<Renderer>();
  EXPECT_FALSE(a.hasOwnMaterial());
  // The first material() call gives this renderer its own copy. From then on its sharedMaterial()
  // reads that copy too, while b still reads the template's values.
  a.material().SetColor("_Color", Rgba::White());
  a.material().SetTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_EQ(a.sharedMaterial().color(), Rgba::White());
  EXPECT_EQ(a.sharedMaterial().GetTextureOffset("_MainTex"), (Vec2{0.5f, 0}));
  // The other copy keeps the template's look.
  EXPECT_EQ(b.sharedMaterial().color().ToBytes(), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(b.sharedMaterial().GetTextureOffset("_MainTex"), (Vec2{0, 0}));
  EXPECT_EQ(b.sharedMaterial().texture, "stripes");
  EXPECT_EQ(b.sharedMaterial().tiling, (Vec2{2, 3}));
  // A renderer never made live still answers with its scene values.
  EXPECT_EQ(s.At("Spare").Get<Renderer>().sharedMaterial().color().ToBytes(), (Rgba8{10, 20, 30, 255}));
}

TEST(RendererTest, TheMainCameraIsTheFirstActiveOneTaggedSo) {
  RenderScene s(R"(
objects:
  - {name: Off, tag: MainCamera, active: false, components: [{Camera: {fieldOfView: 30}}]}
  - {name: Side, components: [{Camera: {fieldOfView: 40}}]}
  - {name: Main, tag: MainCamera, components: [{Camera: {fieldOfView: 50}}]}
)");
  // Off is tagged but inactive and Side is active but untagged, so Main with 50 is chosen.
  Camera* main = Camera::Main(s.engine.scene());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->fieldOfView, 50);
  // The untagged Side is no fallback: without an active tagged camera the result is null.
  s.At("Main").SetActive(false);
  EXPECT_EQ(Camera::Main(s.engine.scene()), nullptr);
}

}  // namespace
}  // namespace bd
