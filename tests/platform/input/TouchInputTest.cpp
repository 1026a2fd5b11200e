#include "platform/input/TouchInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace {

using bd::TouchEvent;
using bd::TouchInput;
using Kind = TouchEvent::Kind;

/// The touch list as "finger:phase:dx" words.
std::string Describe(const TouchInput& in) {
  std::string s;
  for (const bd::Touch& t : in.touches()) {
    if (!s.empty()) s += ' ';
    s += std::to_string(t.fingerId) + ':' + bd::ToString(t.phase) + ':' + std::to_string(int(t.deltaPosition.x));
  }
  return s;
}

struct Frame {
  std::vector<TouchEvent> events;  // fed before the frame
  std::string expected;            // the list after its BeginFrame
};

void Play(const std::vector<Frame>& frames) {
  // The touch input alone, fed and stepped by hand: no scene, so no test context; the engine is
  // only the argument BeginFrame takes.
  TouchInput in;
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::Engine engine({&prefs, &analytics, ""});
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(n++));
    for (const TouchEvent& e : f.events) in.Feed(e);
    in.BeginFrame(engine);
    EXPECT_EQ(Describe(in), f.expected);
  }
}

TEST(TouchInputTest, PhasesFollowTheFingersFrameByFrame) {
  Play({
      {{{Kind::Down, 0, {100, 500}}}, "0:began:0"},
      {{}, "0:stationary:0"},
      {{{Kind::Move, 0, {130, 500}}, {Kind::Move, 0, {160, 520}}}, "0:moved:60"},  // moves add up
      {{{Kind::Down, 1, {900, 500}}, {Kind::Move, 1, {880, 500}}}, "0:stationary:0 1:began:0"},
      {{{Kind::Move, 1, {850, 500}}}, "0:stationary:0 1:moved:-50"},  // with the Move held back from the began frame
      {{{Kind::Up, 0, {160, 520}}, {Kind::Move, 1, {860, 500}}}, "0:ended:0 1:moved:10"},
      {{}, "1:stationary:0"},  // an ended finger is gone the frame after
      {{{Kind::Cancel, 1, {860, 500}}}, "1:cancelled:0"},
      {{}, ""},
  });
}

TEST(TouchInputTest, EveryPhaseOfAQuickTapIsSeenForAFrame) {
  Play({
      {{{Kind::Down, 0, {10, 10}}, {Kind::Up, 0, {10, 10}}, {Kind::Down, 0, {20, 10}}}, "0:began:0"},
      {{}, "0:ended:0"},
      {{}, "0:began:0"},  // the second tap of the same finger, one frame later again
      {{}, "0:stationary:0"},
  });
}

TEST(TouchInputTest, StrayEventsOfUnknownFingers) {
  Play({
      {{{Kind::Up, 3, {1, 1}}}, ""},                        // nothing was down
      {{{Kind::Move, 2, {5, 5}}}, "2:began:0"},             // first seen moving: it comes down
      {{{Kind::Hold, 2, {9, 9}}}, "2:stationary:0"},        // resting keeps its place
  });
}

}  // namespace
