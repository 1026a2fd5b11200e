// The frame's draw list worked out from the scene without any GL context: what the world pass
// keeps and in which order, and how the canvas is laid out.
#include "platform/ui/DrawListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

// The draws refer to objects of the scene in s, so s has to outlive the returned list.
DrawList Build(bdtest::SceneTestContext& s, Screen screen = {}) {
  DrawListBuilder builder;
  PoseHistory poses;  // nothing recorded: everything is drawn where it is
  DrawList list;
  builder.Build(s.engine().scene(), poses, 0, screen, list);
  return list;
}

// Keeps the order of the draws, so one comparison of names checks both what was culled and how the
// rest was sorted.
std::vector<std::string> Names(const std::vector<MeshDraw>& draws) {
  std::vector<std::string> out;
  for (const MeshDraw& d : draws) out.push_back(d.object->name());
  return out;
}

// Camera at the origin looking along +z over a sky of (57, 171, 255); fog from 20 to 40 units.
std::string WorldScene(const std::string& fogColor) {
  // Writes one object as a scene line; extra goes inside the Renderer's braces, and an empty one
  // leaves the component its defaults. snprintf cuts off what exceeds the buffer, so names and
  // extras have to stay short.
  auto box = [](const char* name, float x, float z, const char* extra = "") {
    char line[256];
    std::snprintf(line, sizeof line, "  - {name: %s, position: [%g, 0, %g], components: [{Renderer: {%s}}]}\n", name,
                  x, z, extra);
    return std::string(line);
  };
  return "settings: {fogColor: " + fogColor + ", fogStart: 20, fogEnd: 40}\n" +
         "objects:\n"
         "  - {name: Eye, tag: MainCamera, components: [{Camera: {backgroundColor: [57, 171, 255, 255]}}]}\n" +
         box("Mid", 0, 10) + box("Far", 1, 30) + box("Near", -1, 3) +
         box("GlassFar", 0, 12, "color: [255, 255, 255, 128]") + box("GlassNear", 0, 5, "color: [255, 255, 255, 128]") +
         box("Behind", 0, -3) + box("OffToTheLeft", -30, 10) +
         // A box reaches 0.87 from its centre: this one pokes out of the fog's end, the next does not.
         box("AtFogEnd", 0, 40.5f) + box("PastFogEnd", 0, 41) + box("Disabled", 0, 6, "enabled: false") +
         box("Ball", 0.5f, 8, "mesh: sphere") + box("Nothing", 0, 7, "mesh: teapot") +
         "  - {name: Asleep, active: false, position: [0, 0, 9], components: [{Renderer: {}}]}\n";
}

// Opaque draws run from near to far, transparent ones from far to near so that each blends over
// what lies behind it: Near at about 3.2 units precedes Ball at 8, but GlassFar at 12 precedes
// GlassNear at 5. Objects behind the eye, outside its view, disabled, inactive or without a known
// mesh are in neither list.
TEST(DrawListBuilderTest, TheWorldIsCulledAndSortedAsTheEyeSeesIt) {
  struct Case {
    const char* what;
    std::string fogColor;
    std::vector<std::string> opaque, transparent;
  };
  // PastFogEnd comes no nearer than 41 - 0.87 = 40.13, beyond fogEnd at 40, so in sky-coloured fog
  // it could not be told from the background and is dropped. AtFogEnd reaches in to 40.5 - 0.87 =
  // 39.63 and stays. Against fog of another colour even a fully fogged box shows as a silhouette,
  // so both are kept.
  const Case cases[] = {
      {"fog in the sky's colour hides what lies wholly past its end", "[57, 171, 255, 255]",
       {"Near", "Ball", "Mid", "Far", "AtFogEnd"},
       {"GlassFar", "GlassNear"}},
      {"fog of another colour hides nothing", "[200, 120, 40, 255]",
       {"Near", "Ball", "Mid", "Far", "AtFogEnd", "PastFogEnd"},
       {"GlassFar", "GlassNear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to exist before the scene does, so that the teapot message is caught whether loading or
    // building logs it.
    LogCapture log;
    bdtest::SceneTestContext s(WorldScene(c.fogColor), bdtest::EngineOnly());
    const DrawList list = Build(s);
    ASSERT_TRUE(list.hasCamera);
    EXPECT_EQ(Names(list.opaque), c.opaque);
    EXPECT_EQ(Names(list.transparent), c.transparent);
    // Counted, not just searched for: a message repeated during the load and the one build fails
    // the test.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.find("no mesh \"teapot\"") != std::string::npos; }),
              1);
  }
}

TEST(DrawListBuilderTest, AMeshDrawCarriesItsMaterialTransformAndTheFramesSettings) {
  bdtest::SceneTestContext s(R"(
settings: {fog: false, fogStart: 5, fogEnd: 50}
objects:
  - {name: Eye, tag: MainCamera, position: [0, 2, 0], components: [{Camera: {backgroundColor: [10, 20, 30, 255]}}]}
  - name: Belt
    position: [1, 0, 6]
    scale: [2, 1, 4]
    components: [{Renderer: {mesh: plane, color: [255, 0, 0, 255], texture: stripes, tiling: [1, 10]}}]
  - {name: Odd, position: [0, 0, 8], components: [{Renderer: {texture: marble}}]}
)", bdtest::EngineOnly());
  // Changes the material after loading; the offset checked below shows that Build reads the
  // material's current state and not just the scene text.
  s.Object("Belt").Get<Renderer>().material().SetTextureOffset("_MainTex", {0, 0.25f});
  DrawListBuilder builder;
  PoseHistory poses;
  DrawList list;
  builder.Build(s.engine().scene(), poses, 0, {}, list);

  // Scene colours run from 0 to 255 and draw colours from 0 to 1, so blue 30 becomes about 0.118.
  EXPECT_NEAR(list.clearColor.b, 30 / 255.0f, 1e-6f);
  EXPECT_FALSE(list.fog);
  EXPECT_EQ(list.fogEnd, 50);
  EXPECT_EQ(list.eye, (Vec3{0, 2, 0}));
  // Near to far again: Belt is about 6.4 units from the eye and Odd about 8.2. It is an ASSERT
  // because the checks below index both entries.
  ASSERT_EQ(Names(list.opaque), (std::vector<std::string>{"Belt", "Odd"}));
  const MeshDraw& belt = list.opaque[0];
  EXPECT_EQ(belt.mesh, MeshId::Plane);
  EXPECT_EQ(belt.texture, TextureId::Stripes);
  EXPECT_EQ(belt.color.g, 0);
  EXPECT_EQ(belt.tiling, (Vec2{1, 10}));
  EXPECT_EQ(belt.offset, (Vec2{0, 0.25f}));
  EXPECT_EQ(belt.model.Translation(), (Vec3{1, 0, 6}));
  // The straight line from the eye to the object's position, sqrt(1 + 4 + 36) = 6.40, not the
  // depth of 6 along the view.
  EXPECT_NEAR(belt.distance, Vec3::Distance({1, 0, 6}, {0, 2, 0}), 1e-5f);
  EXPECT_EQ(list.opaque[1].texture, TextureId::None) << "a texture that is none draws plain";
}

// One line per canvas element: its object, then its points' bounds and colour, or its text.
std::string Describe(const DrawList& list, const CanvasDraw& c) {
  char line[200];
  // A text index of 0 or more marks a label; a negative one means the element is the run of count
  // points starting at first in the shared canvasPoints.
  if (c.text >= 0) {
    const TextDraw& t = list.canvasTexts[size_t(c.text)];
    const Vec3 at = t.place.Translation();
    std::snprintf(line, sizeof line, "%s: \"%s\" %g %s at %g %g, alpha %.2f", c.object->name().c_str(),
                  t.text.c_str(), t.size, t.align.c_str(), at.x, at.y, t.face.a);
    return line;
  }
  // The bounds start inside out, so the first point replaces all four.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (uint32_t i = c.first; i < c.first + c.count; ++i) {
    const Vec2 p = list.canvasPoints[i];
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const Rgba8 b = c.color.ToBytes();
  // Six points are taken as the two triangles of a rectangle. A count that is no multiple of 3
  // prints "broken", which no case expects, so it fails the comparison.
  std::snprintf(line, sizeof line, "%s: %s %g..%g x %g..%g in %d %d %d %d", c.object->name().c_str(),
                c.count == 6 ? "rect" : c.count % 3 == 0 ? "triangles" : "broken", x0, x1, y0, y1, b.r, b.g, b.b,
                b.a);
  return line;
}

TEST(DrawListBuilderTest, TheCanvasIsLaidOutInSceneOrder) {
  struct Case {
    const char* what;
    const char* objects;
    std::vector<std::string> expected;
  };
  // Panel: 100 * 2 = 200 wide about x = 10 gives -90..110, and 50 high about y = 20 gives -5..45;
  // its z plays no part. Bar: the default slider is 600 x 40, so a value of 0.25 fills 150 units
  // from the left edge, -300..-150.
  const Case cases[] = {
      {"an image is its size times its object's scale, about the object's x and y",
       "- {name: Panel, position: [10, 20, 5], scale: [2, 1, 1], components: [{Image: {size: [100, 50], color: "
       "[255, 0, 0, 255]}}]}",
       {"Panel: rect -90..110 x -5..45 in 255 0 0 255"}},
      {"a shape is triangles inside the same rectangle",
       "- {name: Dot, components: [{Image: {size: [80, 40], shape: circle}}]}",
       {"Dot: triangles -40..40 x -20..20 in 255 255 255 255"}},
      {"a slider is its background, then its fill from the left",
       "- {name: Bar, position: [0, 100, 0], components: [{Slider: {value: 0.25}}]}",
       {"Bar: rect -300..300 x 80..120 in 0 0 0 96", "Bar: rect -300..-150 x 80..120 in 255 255 255 255"}},
      {"an empty slider has no fill", "- {name: Bar, components: [{Slider: {value: 0}}]}",
       {"Bar: rect -300..300 x -20..20 in 0 0 0 96"}},
      {"a button, then the label on it",
       "- {name: Kick, position: [-250, -700, 0], components: [{Button: {color: [0, 0, 255, 255]}}, {Label: "
       "{text: \"LVL 1\", size: 50, align: left}}]}",
       {"Kick: rect -400..-100 x -760..-640 in 0 0 255 255", "Kick: \"LVL 1\" 50 left at -250 -700, alpha 1.00"}},
      {"later objects over earlier ones; children after their parent",
       "- {name: Back, components: [{Image: {}}]}\n"
       "- name: Group\n  children:\n  - {name: Front, components: [{Label: {text: \"12345\"}}]}\n"
       "- {name: Top, components: [{Image: {size: [10, 10]}}]}",
       {"Back: rect -50..50 x -50..50 in 255 255 255 255", "Front: \"12345\" 72 center at 0 0, alpha 1.00",
        "Top: rect -5..5 x -5..5 in 255 255 255 255"}},
      {"faded, hidden, empty and world ones are not on the canvas",
       "- {name: Faded, components: [{Image: {color: [255, 255, 255, 0]}}]}\n"
       "- {name: FadedText, components: [{Label: {text: \"x\", color: [255, 255, 255, 0]}}]}\n"
       "- {name: Off, components: [{Image: {enabled: false}}]}\n"
       "- {name: Asleep, active: false, components: [{Slider: {}}]}\n"
       "- {name: Empty, components: [{Label: {text: \"\"}}]}\n"
       "- {name: InTheWorld, components: [{Label: {text: \"Parfait!\", world: true}}]}\n"
       "- {name: HalfText, components: [{Label: {text: \"y\", color: [255, 255, 255, 128]}}]}",
       {"HalfText: \"y\" 72 center at 0 0, alpha 0.50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string yaml = "objects:\n";
    for (const char* p = c.objects; *p; ++p) {
      // Indents each line of the case by two spaces to nest it under "objects:". The test for the
      // first character comes first, so p[-1] is never read before the start of the string.
      if (p == c.objects || p[-1] == '\n') yaml += "  ";
      yaml += *p;
    }
    bdtest::SceneTestContext s(yaml + "\n", bdtest::EngineOnly());
    const DrawList list = Build(s);
    // No case has a camera, yet the canvas is still laid out: only the world pass depends on one.
    EXPECT_FALSE(list.hasCamera);
    std::vector<std::string> seen;
    for (const CanvasDraw& d : list.canvas) seen.push_back(Describe(list, d));
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(DrawListBuilderTest, TheCanvasFitsTheScreenAndWorldLabelsNeedACamera) {
  // The reference canvas fills a 9:16 screen edge to edge; on a wider one its sides fall inside.
  struct Case {
    Screen screen;
    float clipX, clipY;  // where the canvas's corner (540, 960) lands
  };
  // Clip space spans -1 to 1. At 1920 x 1920 the height sets the scale to 1, so the corner lies
  // 540 pixels from the middle of a half-width of 960: 540 / 960 = 0.5625.
  for (const Case& c : {Case{{540, 960}, 1, 1}, Case{{1080, 1920}, 1, 1}, Case{{1920, 1920}, 0.5625f, 1}}) {
    bdtest::SceneTestContext s("objects:\n  - {name: W, components: [{Label: {text: \"Parfait!\", world: true}}]}\n", bdtest::EngineOnly());
    const DrawList list = Build(s, c.screen);
    const Vec3 corner = list.canvasProjection.TransformPoint({540, 960, 0});
    EXPECT_NEAR(corner.x, c.clipX, 1e-5f) << c.screen.width;
    EXPECT_NEAR(corner.y, c.clipY, 1e-5f) << c.screen.width;
    EXPECT_TRUE(list.worldTexts.empty()) << "no camera, no world";
  }
  bdtest::SceneTestContext s(
      "objects:\n  - {name: Eye, tag: MainCamera, components: [{Camera: {}}]}\n"
      "  - {name: W, position: [0, 2, 10], scale: [2, 2, 2], components: [{Label: {text: \"Parfait!\", world: "
      "true}}]}\n", bdtest::EngineOnly());
  const DrawList list = Build(s);
  ASSERT_EQ(list.worldTexts.size(), 1u);
  EXPECT_TRUE(list.canvas.empty());
  // One unit of label size is a hundredth of a world unit, times the object's scale.
  const Vec3 right = list.worldTexts[0].place.TransformPoint({100, 0, 0});
  // x is 100 label units * 0.01 * scale 2 = 2 from the object's x of 0; y is simply the object's
  // own height of 2.
  EXPECT_NEAR(right.x, 2, 1e-5f);
  EXPECT_NEAR(right.y, 2, 1e-5f);
}

}  // namespace
}  // namespace bd
