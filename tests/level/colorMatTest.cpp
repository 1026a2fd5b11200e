/*
 * Checks how the colour scheme picks its colours, paints labels and tagged objects, and how the
 * colour switches change the result. The scenes have no track builder, so a test that needs
 * colours asks for the draw itself. test() takes the sky colour out of EcolorList, draws the role
 * colours and the label colour from the rest, and then paints the sky and the labels. ApplyColor
 * hands the drawn colours to objects by tag, so it has to come after test(). A switch later
 * repaints from the same drawn fields and may rename tags.
 */
#include "level/colorMat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "level/LevelScene.h"
#include "level/MultColor.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "progress/levelPlayer.h"

namespace game {
namespace {

using testing::LevelScene;

// What a draw from the default list may yield. The sky colour (57, 171, 255, 100) is not among
// them, so drawing it would fail the check. Five entries less the three role colours also explain
// the two that must remain in EcolorList.
const bd::Rgba kDefaultPalette[] = {
    bd::Rgba::FromBytes(110, 68, 243, 100), bd::Rgba::FromBytes(243, 68, 150, 100),
    bd::Rgba::FromBytes(231, 69, 41, 100),  bd::Rgba::FromBytes(253, 156, 16, 100),
    bd::Rgba::FromBytes(61, 188, 85, 100),
};

// The scheme alone on a level object; the test calls test() itself.
const char* kScheme = R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - colorMat: {Mult: Mult, LevelP: LevelP}
)";

bool InDefaultPalette(bd::Rgba c) {
  return std::find(std::begin(kDefaultPalette), std::end(kDefaultPalette), c) != std::end(kDefaultPalette);
}

// Whatever the seed, the draw has to give four different colours. The label colour can't repeat a
// role colour because it is picked after those three have left the list, but it stays in the list
// itself.
TEST(colorMatTest, DrawsFourDistinctPaletteColoursAndPaintsSkyAndLabels) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    bd::Random::Seed(seed);
    auto s = LevelScene(kScheme);
    colorMat& scheme = s.Get<colorMat>("Level");
    scheme.test();

    const std::vector<bd::Rgba> drawn = {scheme.color, scheme.badbille, scheme.badbille1, scheme.dead};
    for (bd::Rgba c : drawn) EXPECT_TRUE(InDefaultPalette(c));
    // The channels are copied into a vector because std::set needs an ordering, which vectors of
    // floats already have.
    std::set<std::vector<float>> distinct;
    for (bd::Rgba c : drawn) distinct.insert({c.r, c.g, c.b, c.a});
    EXPECT_EQ(distinct.size(), 4u);
    // The three role colours leave the list; the label colour is one of the two left in it.
    ASSERT_EQ(scheme.EcolorList.size(), 2u);
    EXPECT_TRUE(std::count(scheme.EcolorList.begin(), scheme.EcolorList.end(), scheme.dead) == 1);

    EXPECT_EQ(scheme.batcolor1, bd::Rgba::FromBytes(57, 171, 255, 100));
    EXPECT_EQ(s.scene().settings().fogColor, scheme.batcolor1);
    EXPECT_EQ(bd::Camera::Main(s.scene())->backgroundColor, scheme.batcolor1);
    EXPECT_FALSE(s.Object("Mult").activeSelf());
    EXPECT_FALSE(s.Object("LevelP").activeSelf());
    // The level label takes `dead`, the multiplier label `color`; both opaque.
    const auto& level = s.Get<bd::Label>("EndLevel2");
    const auto& mult = s.Get<bd::Label>("Mult");
    // std::lround takes halves away from zero, while the labels round them to the even byte. For
    // the default palette both agree: the halfway channels are 110, which gives 153.5 and so 154,
    // and 150, which gives 181.5 and so 182.
    auto face = [](float c) { return uint8_t(std::lround(255.0 * (0.7 * c + 0.3))); };
    auto outline = [](float c) { return uint8_t(std::lround(255.0 * 0.4 * c)); };
    const bd::Rgba m = scheme.color, d = scheme.dead;
    EXPECT_EQ(mult.faceColor, (bd::Rgba8{face(m.r), face(m.g), face(m.b), 255}));
    EXPECT_EQ(mult.outlineColor, (bd::Rgba8{outline(m.r), outline(m.g), outline(m.b), 255}));
    EXPECT_EQ(level.faceColor, (bd::Rgba8{face(d.r), face(d.g), face(d.b), 255}));
    EXPECT_EQ(level.outlineColor, (bd::Rgba8{outline(d.r), outline(d.g), outline(d.b), 255}));
  }
}

// The sky is removed by exact match, and one copy at most. Five entries with the sky among them
// shrink to four, and three role draws leave one, which is then the label colour. Four entries
// without an exact match lose nothing before the draws and also end at one.
TEST(colorMatTest, TheSkyLeavesThePaletteOnlyWhenItMatchesExactly) {
  struct Case {
    const char* palette;
    bd::Rgba probe;  // the palette's first entry
    size_t leftAfterDraws;
    bool probeEverDrawn;
  };
  const Case cases[] = {
      // The sky twice among three others: only the first copy goes, the second is a colour.
      {"[[57, 171, 255, 100], [110, 68, 243, 100], [57, 171, 255, 100], [243, 68, 150, 100], [231, 69, 41, 100]]",
       colorMat::kSky, 1, true},
      {"[[57, 171, 255, 100], [110, 68, 243, 100], [243, 68, 150, 100], [231, 69, 41, 100], [253, 156, 16, 100]]",
       colorMat::kSky, 1, false},
      // One step off in blue, then in alpha: a colour like any other, and with four entries
      // every one of them is drawn.
      {"[[57, 171, 254, 100], [110, 68, 243, 100], [243, 68, 150, 100], [231, 69, 41, 100]]",
       bd::Rgba::FromBytes(57, 171, 254, 100), 1, true},
      {"[[57, 171, 255, 101], [110, 68, 243, 100], [243, 68, 150, 100], [231, 69, 41, 100]]",
       bd::Rgba::FromBytes(57, 171, 255, 101), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette);
    // Gathered over all 40 seeds. Where the sky should be gone, a single draw of it on any seed
    // turns this true and fails the case.
    bool probeDrawn = false;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      bd::Random::Seed(seed);
      auto s = LevelScene(std::string(R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - colorMat: {Mult: Mult, LevelP: LevelP, EcolorList: )") + c.palette + "}\n");
      colorMat& scheme = s.Get<colorMat>("Level");
      // Created after the scene has started, so it holds what test() logs and nothing from
      // loading.
      bd::LogCapture log;
      scheme.test();
      // The streamed part is evaluated only when the assertion fails, so lines()[0] is not read
      // while the log is empty.
      ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
      EXPECT_EQ(scheme.EcolorList.size(), c.leftAfterDraws);
      for (bd::Rgba d : {scheme.color, scheme.badbille, scheme.badbille1, scheme.dead}) {
        probeDrawn = probeDrawn || d == c.probe;
      }
    }
    EXPECT_EQ(probeDrawn, c.probeEverDrawn);
  }
}

// Draws made before the failure keep their results and the steps after it are skipped: color and
// badbille are set, badbille1 keeps its default, and the fog and the multiplier label stay as
// loaded.
TEST(colorMatTest, APaletteTooShortStopsTheSchemeBeforeTheSkyIsPainted) {
  bd::Random::Seed(5);
  // Three colours, one of them the sky: two draws succeed, the third finds the list empty.
  auto s = LevelScene(R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - colorMat:
          Mult: Mult
          LevelP: LevelP
          EcolorList: [[57, 171, 255, 100], [110, 68, 243, 100], [243, 68, 150, 100]]
)");
  // Read before the draw, since a scheme that ran to its end would overwrite the fog colour.
  const bd::Rgba fileFog = s.scene().settings().fogColor;
  bd::LogCapture log;
  // The flow may ask for the main colour by name; the answer has nowhere to go and nothing fails.
  EXPECT_TRUE(s.Object("Level").Send("ColorCube"));
  // Send returns true although the method stops with an error, so its result says nothing about
  // success; the log line does.
  EXPECT_TRUE(s.Object("Level").Send("test"));
  EXPECT_TRUE(log.Contains("error in colorMat.test: index out of range EcolorList[0] of 0"));
  const colorMat& scheme = s.Get<colorMat>("Level");
  EXPECT_NE(scheme.color, bd::Rgba{});
  EXPECT_NE(scheme.badbille, bd::Rgba{});
  EXPECT_EQ(scheme.badbille1, bd::Rgba{});
  EXPECT_EQ(s.scene().settings().fogColor, fileFog);
  EXPECT_TRUE(s.Object("Mult").activeSelf());
}

TEST(colorMatTest, LabelTintsAreOpaqueWhateverTheInputAlpha) {
  struct Case {
    bd::Rgba in;
    // In the last case a channel of 0.5 gives a face of 255 * 0.65 = 165.75, so 166, and an
    // outline of 51; 0.3 gives 130.05, so 130, and 30.6, so 31. The black case pins the rounding:
    // 76.5 has to become 76, where rounding halves up would give 77.
    bd::Rgba8 face, outline;
  };
  // face = 0.7 c + 0.3, outline = 0.4 c, per channel, in bytes; alpha always 255.
  const Case cases[] = {
      // 153.5 and 76.5 fall halfway and go to the even byte.
      {bd::Rgba::FromBytes(110, 68, 243, 100), {154, 124, 247, 255}, {44, 27, 97, 255}},
      {{0, 0, 0, 0}, {76, 76, 76, 255}, {0, 0, 0, 255}},
      {{1, 1, 1, 1}, {255, 255, 255, 255}, {102, 102, 102, 255}},
      {{0.5f, 0.3f, 1, 0.01f}, {166, 130, 255, 255}, {51, 31, 102, 255}},
  };
  // One scene serves all cases because each paint overwrites both colours of its label. The inputs
  // go straight to the paint methods, so no draw is needed.
  auto s = LevelScene(kScheme);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.in.r, c.in.g, c.in.b, c.in.a}));
    s.Get<levelPlayer>("Level").PaintLevel(c.in);
    s.Get<MultColor>("Mult").PaintMult(c.in);
    for (const char* path : {"EndLevel2", "Mult"}) {
      const auto& label = s.Get<bd::Label>(path);
      EXPECT_EQ(label.faceColor, c.face) << path;
      EXPECT_EQ(label.outlineColor, c.outline) << path;
    }
  }
}

// The runner's body and a roller before and after each switch; two ball groups to retag.
const char* kSwitchScene = R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - colorMat: {Mult: Mult, LevelP: LevelP}
      - colorChange1: {enabled: false}
      - colorChange2: {enabled: false}
      - colorChange3: {enabled: false}
  - {name: Body, tag: stickcolor, components: [{Renderer: }]}
  - {name: Roller, tag: rouleaucolor, components: [{Renderer: }]}
  - {name: Good, tag: bille, components: [{Renderer: }]}
  - {name: Bad, tag: badbille, components: [{Renderer: }]}
  - {name: Bad1, tag: badbille1, components: [{Renderer: }]}
  - {name: Hidden, tag: bille, active: false, components: [{Renderer: {color: [9, 9, 9, 255]}}]}
)";

bd::Rgba ColorOf(bdtest::SceneTestContext& s, const std::string& path) {
  return s.Get<bd::Renderer>(path).sharedMaterial().color();
}

// Each case draws, paints once and then fires one switch. It needs a fresh scene because renamed
// tags would carry over into the next case.
TEST(colorMatTest, ApplyColorDarkensTheBodyAndTheSwitchesLightenIt) {
  struct Case {
    const char* sw;
    // A pointer to the colorMat field whose colour the switch brings in. The value itself differs
    // with the draw, so it is read from the scheme through this pointer once test() has run.
    bd::Rgba colorMat::*role;
    // Tags expected after the switch on the objects loaded as bille, badbille and badbille1. For
    // colorChange2 the order of the renames shows in Bad1: had it become bille first, the other
    // rename would have turned it into badbille together with Good.
    const char *goodTag, *badTag, *bad1Tag;
  };
  const Case cases[] = {
      {"colorChange1", &colorMat::badbille, "badbille2", "bille1", "badbille1"},
      // The main-colour balls become rivals before the second rivals take the main tag.
      {"colorChange2", &colorMat::badbille1, "badbille", "badbille", "bille"},
      {"colorChange3", &colorMat::color, "bille", "badbille", "badbille1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sw);
    bd::Random::Seed(9);
    auto s = LevelScene(kSwitchScene);
    colorMat& scheme = s.Get<colorMat>("Level");
    scheme.test();
    scheme.ApplyColor();
    EXPECT_EQ(ColorOf(s, "Body"), bd::Rgba::Lerp(scheme.color, bd::Rgba::Black(), 0.1f));
    EXPECT_EQ(ColorOf(s, "Good"), scheme.color);
    EXPECT_EQ(ColorOf(s, "Bad"), scheme.badbille);
    EXPECT_EQ(ColorOf(s, "Bad1"), scheme.badbille1);
    EXPECT_EQ(ColorOf(s, "Roller"), bd::Rgba::White());  // ApplyColor leaves rollers alone

    // The switches are loaded disabled so that they can't act before the first paint has been
    // checked. Enabling one and running a single frame is enough to set it off.
    s.Object("Level").FindComponent(c.sw)->SetEnabled(true);
    s.engine().RunFrames(1);
    const bd::Rgba switched = scheme.*c.role;
    // The mix starts from the role colour itself, not from the darkened body. Even colorChange3,
    // which goes back to the main colour, therefore leaves the body lighter than ApplyColor did: a
    // channel of 0.5 was 0.45 and is now 0.55.
    EXPECT_EQ(ColorOf(s, "Body"), bd::Rgba::Lerp(switched, bd::Rgba::White(), 0.1f));
    EXPECT_EQ(ColorOf(s, "Roller"), bd::Rgba::Lerp(switched, bd::Rgba::White(), 0.05f));
    EXPECT_EQ(s.Object("Good").tag(), c.goodTag);
    EXPECT_EQ(s.Object("Bad").tag(), c.badTag);
    EXPECT_EQ(s.Object("Bad1").tag(), c.bad1Tag);
    // An object switched off at the time keeps its tag and colour.
    EXPECT_EQ(s.Object("Hidden").tag(), "bille");
    EXPECT_EQ(ColorOf(s, "Hidden").ToBytes(), (bd::Rgba8{9, 9, 9, 255}));
  }
}

// Both templates load with the same colour, (255, 214, 64). If a Tinted cube's paint reached
// beyond its own material, it would show on the Plain cubes, which have to keep that colour.
TEST(colorMatTest, ASelfColouringPickupPaintsOnlyItsOwnMaterial) {
  auto s = LevelScene(R"(
  - name: Spawner
    components:
      - CubeRandomObstacl3: {numberOfCube: 2, CubeEmp: [Plain, Tinted, Tinted, Plain]}
)",
               R"(
  Plain:
    tag: PickUp
    components:
      - Renderer: {color: [255, 214, 64, 255]}
  Tinted:
    tag: PickUp
    components:
      - Renderer: {color: [255, 214, 64, 255]}
      - PickUpStackColor: {pickUpColor: [61, 188, 85, 100]}
)");
  int tinted = 0;
  for (bd::SceneObject* cube : s.Object("Spawner").children()) {
    const bd::Rgba8 c = cube->Get<bd::Renderer>().sharedMaterial().color().ToBytes();
    if (cube->name() == "Tinted") {
      ++tinted;
      EXPECT_EQ(c, (bd::Rgba8{61, 188, 85, 100}));
    } else {
      EXPECT_EQ(c, (bd::Rgba8{255, 214, 64, 255}));
    }
  }
  // Without a Tinted cube among those placed, the loop would pass without having checked any
  // self-colouring.
  EXPECT_GT(tinted, 0);
}

// Tagged objects are painted in scene order, and the first one without a renderer ends the paint.
// First already has its colour by then and keeps it.
TEST(colorMatTest, AColourTagWithoutARendererStopsThePaintThere) {
  bd::Random::Seed(2);
  auto s = LevelScene(R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - colorMat: {Mult: Mult, LevelP: LevelP}
  - {name: First, tag: bille, components: [{Renderer: }]}
  - {name: Bare, tag: bille}
  - {name: Later, tag: bille, components: [{Renderer: }]}
)");
  colorMat& scheme = s.Get<colorMat>("Level");
  scheme.test();
  bd::LogCapture log;
  s.Object("Level").Send("ApplyColor");
  EXPECT_TRUE(log.Contains("error in colorMat.ApplyColor: missing reference Renderer on Bare"));
  EXPECT_EQ(ColorOf(s, "First"), scheme.color);
  // White is the renderer's colour before any paint. Seeing it here shows that the paint stopped
  // at Bare instead of skipping it and going on.
  EXPECT_EQ(ColorOf(s, "Later"), bd::Rgba::White());
}

}  // namespace
}  // namespace game
