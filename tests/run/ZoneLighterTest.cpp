/*
 * Drives a ZoneLighter through a small YAML scene and checks what it does to the zones, their
 * labels, the multiplier text, the pop animation and the sounds. The tests play the part of the
 * flight by writing kickZ on the flow's machine, then stepping the scene so that the component can
 * read it. Short step counts catch a zone in mid-flash, longer ones its settled colour. The same
 * YAML with one piece of text swapped covers a wrong setup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Sounds.h"
#include "platform/machine/Machine.h"
#include "platform/render/Renderer.h"
#include "run/ZoneLighter.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// A run-out of three zones 2.5 long from z 426 (the segment at 399, zones from its local 27), the
// flow's variable that says how far the front cube got, and the multiplier label that lights them.
const char* const kRunOut = R"(
machines:
  Flow:
    variables: {kickZ: {float: 0}}
    states: {Idle: }
animations:
  Pop:
    pop: {scale: [[0, 1, 1, 1], [0.1, 1.3, 1.3, 1]]}
objects:
  - name: RunFlow
    components: [{Machine: {machine: Flow}}]
  - name: Segment
    tag: FinalSegment
    position: [0, 0, 399]
    children:
      - {name: Zone1, components: [{Renderer: {mesh: plane, color: [200, 100, 40]}}]}
      - {name: ZoneLabel1, components: [{Label: {text: "x1", world: true}}]}
      - {name: Zone2, components: [{Renderer: {mesh: plane, color: [40, 200, 100]}}]}
      - {name: ZoneLabel2, components: [{Label: {text: "x2", world: true}}]}
      - {name: Zone3, components: [{Renderer: {mesh: plane, color: [100, 40, 200]}}]}
      - {name: ZoneLabel3, components: [{Label: {text: "x3", world: true}}]}
  - name: Mult
    components:
      - Label: {text: ""}
      - Animator: {controller: Pop}
      - ZoneLighter: {flow: RunFlow, count: 3, dim: 0.5}
)";

bd::Rgba ColourOf(bdtest::SceneTestContext& s, const std::string& zone) {
  return s.Object(zone).Get<bd::Renderer>().sharedMaterial().color();
}

TEST(ZoneLighterTest, TheZonesTheFrontCubeReachedLightUpAndTheMultiplierFollowsLive) {
  bdtest::SceneTestContext s;
  auto sounds = std::make_unique<bd::AudioSystem>(std::make_shared<const bd::SoundBank>(bd::SoundBank::Build()),
                                                  nullptr, nullptr, nullptr);
  // Taken before the move below, which leaves the pointer empty; the engine then owns the system
  // and this reference still reads its count.
  const bd::AudioSystem& audio = *sounds;
  s.engine().AddSystem(std::move(sounds));
  s.Load(kRunOut);
  bd::Machine& flow = s.Object("RunFlow").Get<bd::Machine>();
  const ZoneLighter& lighter = s.Get<ZoneLighter>("Mult");
  const bd::Animator& pop = s.Get<bd::Animator>("Mult");
  const bd::Rgba zone1 = bd::Rgba::FromBytes(200, 100, 40, 255);
  struct Case {
    float kickZ;
    int lit;
    const char* text;
    int pops;  // plays of the pop so far: one for each zone reached further
  };
  // In flight order: the front cube on the finish line, across the zones, beyond the last one
  // (the last zone takes everything past it), and back a little when it bounces off the wall.
  const Case cases[] = {{405, 0, "x1", 0}, {425.9f, 0, "x1", 0}, {426, 1, "x1", 1}, {428.6f, 2, "x2", 2},
                        {431.1f, 3, "x3", 3}, {460, 3, "x3", 3}, {430, 2, "x2", 3}};
  // The cases share one scene, so their order matters and pops add up. At 428.6 the cube is 2.6
  // into the zones, 2.6 / 2.5 = 1.04, so it is in the second; 460 would be the fourteenth and is
  // held at 3.
  for (const Case& c : cases) {
    flow.SetFloat("kickZ", c.kickZ);
    s.Steps(20);  // the flash of a zone just reached has faded
    EXPECT_EQ(lighter.lit, c.lit) << "at z " << c.kickZ;
    EXPECT_EQ(s.Text("Mult"), c.text) << "at z " << c.kickZ;
    EXPECT_EQ(pop.playCount, c.pops) << "at z " << c.kickZ;
    const bd::Rgba first = ColourOf(s, "Segment/Zone1");
    // Zone 1 stays at full colour while a further zone is reached. Before that it shows half, the
    // scene's dim: red 200 / 255 = 0.784 is drawn as 0.392.
    const float k = c.lit >= 1 ? 1 : 0.5f;
    EXPECT_NEAR(first.r, zone1.r * k, 1e-3) << "zone 1 at z " << c.kickZ;
    EXPECT_NEAR(first.b, zone1.b * k, 1e-3) << "zone 1 at z " << c.kickZ;
  }
  EXPECT_EQ(audio.soundsPlayed(), 3) << "a note for each zone reached further, none on the way back";
  s.Call("Mult", "HideLabels");
  s.Steps(1);
  for (const char* label : {"ZoneLabel1", "ZoneLabel2", "ZoneLabel3"}) EXPECT_FALSE(s.Active(label)) << label;
  EXPECT_FALSE(s.LoggedError());
}

TEST(ZoneLighterTest, AZoneJustReachedFlashesAndItsLabelSwellsThenSettles) {
  bdtest::SceneTestContext s(kRunOut);
  s.Object("RunFlow").Get<bd::Machine>().SetFloat("kickZ", 427);
  s.Steps(1);
  const bd::Rgba base = bd::Rgba::FromBytes(200, 100, 40, 255);
  // Blue is zone 1's weakest channel, 40 / 255 = 0.157, so white shows there most; red at 0.784
  // has little more than 0.2 left to rise.
  EXPECT_GT(ColourOf(s, "Segment/Zone1").b, base.b + 0.2f) << "white mixed in at the moment it is reached";
  EXPECT_GT(s.Object("Segment/ZoneLabel1").localScale().x, 1.2f);
  s.Steps(20);
  EXPECT_NEAR(ColourOf(s, "Segment/Zone1").b, base.b, 1e-3);
  EXPECT_NEAR(s.Object("Segment/ZoneLabel1").localScale().x, 1, 1e-4);
}

TEST(ZoneLighterTest, AMisnamedVariableOrNoRunOutIsToldOnceAndTheLabelStaysIdle) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* message;
  };
  const Case cases[] = {
      {"variable", "ZoneLighter: {flow: RunFlow,", "ZoneLighter: {flow: RunFlow, variable: kikZ,", "float variable \"kikZ\""},
      {"run-out", "tag: FinalSegment", "tag: Segment", "object tagged FinalSegment"},
  };
  for (const Case& c : cases) {
    std::string yaml = kRunOut;
    // The searched text must occur in the scene word for word: if it did not, find would give npos
    // and replace would throw.
    yaml.replace(yaml.find(c.from), c.from.size(), c.to);
    bdtest::SceneTestContext s(yaml);
    // 430 lies in the second zone, so a working setup would light 2; the 0 expected below
    // therefore comes from the broken setup.
    s.Object("RunFlow").Get<bd::Machine>().SetFloat("kickZ", 430);
    s.Steps(30);
    int told = 0;
    for (const std::string& line : s.log.lines()) {
      // Each matching line adds 1, so an error repeated on every one of the 30 steps would fail
      // the count.
      told += line.starts_with("error in ZoneLighter") && line.find(c.message) != std::string::npos;
    }
    EXPECT_EQ(told, 1) << c.what;
    EXPECT_EQ(s.Get<ZoneLighter>("Mult").lit, 0) << c.what;
  }
}

}  // namespace
}  // namespace game
