/*
 * Drives the running-score component by operation name, as a scene does, and checks its total, its
 * label, the completion event and the pulse animation. The total and the label are checked
 * separately because one operation rewrites the label alone. Most tests share one scene holding
 * the score, the end-screen label and the hub; the two about a missing reference write their own
 * scene with that piece left out and read the failure from the captured log.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/text/Label.h"
#include "progress/levelPlayer.h"
#include "score/ScoreAll.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The running-score label with its pulse, the end-screen label it points to, and the hub that
// receives the completion report.
const char* kScene = R"(
animations:
  ScorePulse:
    scoreAnime:
      scale: [[0, 1, 1, 1], [0.1, 1.4, 1.4, 1], [0.2, 1, 1, 1]]
objects:
  - name: GameStatus
    components:
      - GameStatus:
  - name: Score
    components:
      - Label: {text: "start"}
      - Animator: {controller: ScorePulse}
      - ScoreAll: {ScoreFinus: FinalScore}
  - name: FinalScore
    components:
      - Label: {text: "final"}
)";

// One operation sent to the score object by name, with its integer argument.
struct Op {
  const char* name;
  int arg;
};

// `total` is compared with the component's count and `label` with the text shown. They can differ:
// ScoreInc 7 followed by ScoreZero 0 leaves a total of 7 under a label of "0".
struct Case {
  const char* what;
  std::vector<Op> ops;
  int total;
  std::string label;
};

// The clamp applies to the stored total and not just to the text: 5 - 8 is held at 0, so a
// following +2 gives 2, where an unclamped count would give -1. At the other end INT_MAX + 1 stays
// at INT_MAX.
TEST(ScoreAllTest, CountsShowsAndClampsTheTotal) {
  const Case cases[] = {
      {"a first score shows", {{"ScoreInc", 5}}, 5, "5"},
      // The label is the score: a total that falls to 0 reads 0, never the last positive value.
      {"a negative total clamps to 0 and the label reads 0", {{"ScoreInc", 5}, {"ScoreInc", -8}}, 0, "0"},
      {"a total falling to exactly 0 reads 0", {{"ScoreInc", 5}, {"ScoreInc", -5}}, 0, "0"},
      {"a fresh counter going below 0 reads 0", {{"ScoreInc", -5}}, 0, "0"},
      {"adding 0 to a fresh counter shows its 0", {{"ScoreInc", 0}}, 0, "0"},
      {"clamped to 0, the count starts again from 0", {{"ScoreInc", 5}, {"ScoreInc", -8}, {"ScoreInc", 2}}, 2, "2"},
      {"ScoreZero rewrites only the label", {{"ScoreInc", 7}, {"ScoreZero", 0}}, 7, "0"},
      {"after ScoreZero the count goes on from the old total",
       {{"ScoreInc", 7}, {"ScoreZero", 0}, {"ScoreInc", 1}},
       8,
       "8"},
      {"ScoreZero shows a negative number with its sign", {{"ScoreZero", -3}}, 0, "-3"},
      {"a total past the int range stays at its maximum",
       {{"ScoreInc", INT_MAX}, {"ScoreInc", 1}},
       INT_MAX,
       std::to_string(INT_MAX)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new context for each row, so no total or label carries over from the row before.
    bdtest::SceneTestContext s(kScene);
    s.log.Clear();  // the bare hub complains of its missing shop labels at start
    for (const Op& op : c.ops) ASSERT_TRUE(s.Object("Score").Send(op.name, op.arg));
    EXPECT_EQ(s.Get<ScoreAll>("Score").i, c.total);
    EXPECT_EQ(s.Get<bd::Label>("Score").text, c.label);
    EXPECT_EQ(s.Get<bd::Label>("FinalScore").text, "final");
    EXPECT_FALSE(s.LoggedError());
  }
}

// The argument 99 differs from the total 12, so a report built from the wrong one would show in
// the event's score.
TEST(ScoreAllTest, ScoreMultReportsTheTotalNotItsArgument) {
  bdtest::SceneTestContext s(kScene);
  levelPlayer::thelevel = 3;  // after the context, which starts from a fresh process's level
  s.Object("Score").Send("ScoreInc", 12);
  // Drops whatever was sent before this point, so the count of one below belongs to ScoreMult
  // alone.
  s.analytics.events.clear();
  ASSERT_TRUE(s.Object("Score").Send("ScoreMult", 99));
  ASSERT_EQ(s.analytics.events.size(), 1u);
  EXPECT_EQ(s.analytics.events[0].status, bd::ProgressionStatus::Complete);
  EXPECT_EQ(s.analytics.events[0].progression, "Level 3");
  EXPECT_EQ(s.analytics.events[0].score, 12);
  EXPECT_EQ(s.Get<ScoreAll>("Score").i, 12);
  EXPECT_EQ(s.Get<bd::Label>("Score").text, "12");
}

// The end-screen label is present and linked here, which leaves the hub as the one missing
// reference. The failed call must leave the total at 4.
TEST(ScoreAllTest, ScoreMultWithoutAHubFailsAndSendsNothing) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Score
    components:
      - Label: {text: "0"}
      - ScoreAll: {ScoreFinus: FinalScore}
  - name: FinalScore
    components:
      - Label:
)");
  s.Object("Score").Send("ScoreInc", 4);
  s.Object("Score").Send("ScoreMult", 1);
  EXPECT_TRUE(s.log.ContainsPrefix("error in ScoreAll.ScoreMult: missing reference GameStatus"));
  EXPECT_TRUE(s.analytics.events.empty());
  EXPECT_EQ(s.Get<ScoreAll>("Score").i, 4);
}

TEST(ScoreAllTest, EveryAnimeAZAZPlaysThePulseFromItsStart) {
  bdtest::SceneTestContext s(kScene);
  s.log.Clear();
  bd::SceneObject& score = s.Object("Score");
  ASSERT_TRUE(score.Send("animeAZAZ"));
  s.Steps(5);  // 0.1 s: the top of the pulse
  EXPECT_NEAR(score.localScale().x, 1.4f, 1e-4);
  ASSERT_TRUE(score.Send("animeAZAZ"));
  const bd::Animator& anim = s.Get<bd::Animator>("Score");
  EXPECT_EQ(anim.playCount, 2);
  EXPECT_EQ(anim.state, "scoreAnime");
  // Read before another frame runs, so exactly 0 shows that the second call restarted the pulse
  // from its 0.1 s mark.
  EXPECT_EQ(anim.stateTime, 0);
  EXPECT_NEAR(score.localScale().x, 1, 1e-6);  // back at the first key at once
  // 20 steps are 0.4 s, twice the length of the 0.2 s pulse.
  s.Steps(20);
  EXPECT_NEAR(score.localScale().x, 1, 1e-6);  // and resting on the last when it ends
  EXPECT_FALSE(s.LoggedError());
}

// The score object does carry an Animator, yet animeAZAZ reports it missing: once Created has
// failed on ScoreFinus, the component is left without that reference. Counting and the label do
// not depend on it.
TEST(ScoreAllTest, WithoutScoreFinusOnlyThePulseIsLost) {
  bdtest::SceneTestContext s(R"(
animations:
  ScorePulse:
    scoreAnime:
      scale: [[0, 1, 1, 1], [0.1, 2, 2, 1]]
objects:
  - name: Score
    components:
      - Label: {text: "0"}
      - Animator: {controller: ScorePulse}
      - ScoreAll:
)");
  EXPECT_TRUE(s.log.ContainsPrefix("error in ScoreAll.Created: missing reference ScoreFinus"));
  // Removes the expected Created error, which would otherwise make the LoggedError check below
  // fail.
  s.log.Clear();
  s.Object("Score").Send("ScoreInc", 3);
  EXPECT_EQ(s.Get<bd::Label>("Score").text, "3");
  EXPECT_FALSE(s.LoggedError());
  s.Object("Score").Send("animeAZAZ");
  EXPECT_TRUE(s.log.ContainsPrefix("error in ScoreAll.animeAZAZ: missing reference Animator"));
  EXPECT_EQ(s.Get<bd::Animator>("Score").playCount, 0);
}

}  // namespace
}  // namespace game
