#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

// Buttons write distinct values into the bar, so the bar tells which button a tap reached.
constexpr const char* kScene = R"(
objects:
  - name: Canvas
    children:
      - name: Bar
        components:
          - Slider: {value: 0}
      - name: Top
        position: [0, 400, 0]
        components:
          - Button: {size: [300, 120], target: Bar, operation: SetValue, argument: "0.25"}
      - name: Bottom
        position: [0, -400, 0]
        components:
          - Button: {size: [300, 120], target: Bar, operation: SetValue, argument: "0.75"}
      - name: Small
        position: [-300, 0, 0]
        components:
          - Button: {size: [40, 40], target: Bar, operation: SetValue, argument: "0.5"}
      - name: UnderPanel
        position: [300, 0, 0]
        components:
          - Button: {size: [200, 200], target: Bar, operation: SetValue, argument: "0.1"}
      - name: Panel
        position: [300, 0, 0]
        components:
          - Image: {size: [300, 300]}
      - name: Disabled
        position: [0, 200, 0]
        components:
          - Button: {size: [200, 100], interactable: false, target: Bar, operation: SetValue, argument: "0.9"}
      - name: Gone
        position: [0, -200, 0]
        active: false
        components:
          - Button: {size: [200, 100], target: Bar, operation: SetValue, argument: "0.9"}
      - name: Scaled
        position: [400, -700, 0]
        scale: [2, 2, 1]
        components:
          - Button: {size: [100, 100], target: Bar, operation: SetValue, argument: "0.6"}
      - name: NoSuchOp
        position: [-400, 700, 0]
        components:
          - Button: {target: Bar, operation: Explode}
      - name: BadArgument
        position: [0, 700, 0]
        components:
          - Button: {target: Bar, operation: SetValue, argument: "lots"}
      - name: WithIcon
        position: [-400, 400, 0]
        components:
          - Button: {size: [150, 150], target: Bar, operation: SetValue, argument: "0.3"}
        children:
          - name: Icon
            components:
              - Image: {size: [80, 80], shape: gear}
)";

class UiTapTest : public testing::Test {
 protected:
  UiTapTest() : scene_(bdtest::EngineOnly()) {
    auto ui = std::make_unique<UiSystem>();
    ui_ = ui.get();
    scene_.engine().AddSystem(std::move(ui));
    scene_.Load(kScene);
  }

  float BarValue() { return scene_.Object("Canvas/Bar").Get<Slider>().value; }
  Vec2 ScreenPoint(Vec2 canvas) { return CanvasMap(scene_.engine().screen()).ToScreen(canvas); }
  void Push(TouchEvent::Kind kind, Vec2 canvas, int finger = 0) {
    ui_->PushTouch({kind, finger, ScreenPoint(canvas)});
  }
  void TapAt(Vec2 canvas) {
    Push(TouchEvent::Kind::Down, canvas);
    Push(TouchEvent::Kind::Up, canvas);
    scene_.engine().RunFrames(1);
  }

  bdtest::SceneTestContext scene_;
  UiSystem* ui_ = nullptr;
};

TEST_F(UiTapTest, SameCanvasPointHitsSameButtonOnEveryScreen) {
  const Screen screens[] = {{1080, 1920}, {540, 960}, {720, 1280}, {1000, 1000}, {1920, 1080}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    scene_.engine().screen() = s;
    TapAt({0, 400 - 55});  // just inside the top edge's lower half
    EXPECT_FLOAT_EQ(BarValue(), 0.25f);
    TapAt({140, -400});  // near the bottom button's right edge
    EXPECT_FLOAT_EQ(BarValue(), 0.75f);
  }
}

TEST_F(UiTapTest, HitTestFindsTheTopmostTarget) {
  struct Case {
    Vec2 point;
    const char* expected;  // nullptr: no button
  };
  const Case cases[] = {
      {{0, 400}, "Top"},
      {{0, 470}, nullptr},         // above the top button
      {{300, 0}, nullptr},         // the panel covers the button drawn before it
      {{-300 + 60, 0}, "Small"},   // a 40-unit button still takes taps 63 units out (48 dp)
      {{-300 + 70, 0}, nullptr},
      {{0, 200}, nullptr},         // not interactable
      {{0, -200}, nullptr},        // inactive
      {{490, -700}, "Scaled"},     // 100 units scaled by 2 reach 100 out
      {{510, -700}, nullptr},
      {{-400, 400}, "WithIcon"},   // its own icon is part of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    Button* b = UiHitTest(scene_.engine().scene(), c.point);
    if (c.expected) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->object().name(), c.expected);
    } else {
      EXPECT_EQ(b, nullptr) << b->object().name();
    }
  }
}

TEST_F(UiTapTest, PressShowsWhileTheFingerStaysAndTapsOnlyWhereItWasPressed) {
  const Button& top = scene_.Object("Canvas/Top").Get<Button>();
  Push(TouchEvent::Kind::Down, {0, 400});
  scene_.engine().RunFrames(1);
  EXPECT_TRUE(top.pressed());
  EXPECT_EQ(top.currentColor(), top.pressedColor);
  Push(TouchEvent::Kind::Move, {0, 0});
  scene_.engine().RunFrames(1);
  EXPECT_FALSE(top.pressed());
  Push(TouchEvent::Kind::Up, {0, 0});
  scene_.engine().RunFrames(1);
  EXPECT_FLOAT_EQ(BarValue(), 0) << "lifted away from the button";

  // Slid off and back on: still a tap.
  Push(TouchEvent::Kind::Down, {0, 400});
  Push(TouchEvent::Kind::Move, {0, 0});
  Push(TouchEvent::Kind::Move, {10, 410});
  Push(TouchEvent::Kind::Up, {10, 410});
  scene_.engine().RunFrames(1);
  EXPECT_FLOAT_EQ(BarValue(), 0.25f);
  EXPECT_FALSE(top.pressed());

  // Pressed on one button, lifted on another: neither fires.
  Push(TouchEvent::Kind::Down, {0, -400});
  Push(TouchEvent::Kind::Up, {0, 400});
  // A cancelled touch is no tap either.
  Push(TouchEvent::Kind::Down, {0, -400}, 3);
  Push(TouchEvent::Kind::Cancel, {0, -400}, 3);
  scene_.engine().RunFrames(1);
  EXPECT_FLOAT_EQ(BarValue(), 0.25f);
}

TEST_F(UiTapTest, BadButtonContentIsLoggedAndPlayGoesOn) {
  LogCapture log;
  TapAt({-400, 700});
  TapAt({0, 700});
  EXPECT_TRUE(log.ContainsPrefix("error in Button.Tap: Canvas/NoSuchOp: Canvas/Bar has no operation \"Explode\""));
  EXPECT_TRUE(log.ContainsPrefix("error in Button.Tap: Canvas/BadArgument: SetValue takes"));
  TapAt({0, 400});
  EXPECT_FLOAT_EQ(BarValue(), 0.25f);
}

// The touch input and the UI together, as the game runs them: a finger that comes down on a
// button or a panel is the UI's and leaves the touch list (so it starts and steers nothing in the
// world) until it is lifted; any other finger stays in the list.
TEST(UiClaimTest, FingersOnTheUiLeaveTheTouchList) {
  bdtest::SceneTestContext scene(bdtest::EngineOnly());
  auto input = std::make_unique<TouchInput>();
  auto ui = std::make_unique<UiSystem>();
  TouchInput& in = *input;
  in.AddListener(*ui);
  scene.engine().AddSystem(std::move(input));
  scene.engine().AddSystem(std::move(ui));
  scene.Load(kScene);
  const CanvasMap canvas(scene.engine().screen());
  auto feed = [&](TouchEvent::Kind kind, int finger, Vec2 at) { in.Feed({kind, finger, canvas.ToScreen(at)}); };
  auto fingers = [&] {
    std::string s;
    for (const Touch& t : in.touches()) s += std::to_string(t.fingerId) + ToString(t.phase) + " ";
    return s;
  };

  feed(TouchEvent::Kind::Down, 0, {0, 400});    // a button
  feed(TouchEvent::Kind::Down, 1, {300, 100});  // the panel, no button under it
  feed(TouchEvent::Kind::Down, 2, {0, 0});      // the world
  feed(TouchEvent::Kind::Down, 3, {0, 200});    // a button that takes no taps: the world's
  scene.engine().RunFrames(1);
  EXPECT_EQ(fingers(), "2began 3began ");
  EXPECT_TRUE(in.claimed(0));
  EXPECT_TRUE(in.claimed(1));
  feed(TouchEvent::Kind::Move, 0, {0, 0});      // sliding off the button keeps it the UI's
  feed(TouchEvent::Kind::Move, 1, {0, 0});
  scene.engine().RunFrames(1);
  EXPECT_EQ(fingers(), "2stationary 3stationary ");
  feed(TouchEvent::Kind::Up, 0, {0, 400});
  feed(TouchEvent::Kind::Cancel, 1, {0, 0});
  scene.engine().RunFrames(1);
  EXPECT_FLOAT_EQ(scene.Object("Canvas/Bar").Get<Slider>().value, 0.25f) << "the button still got its tap";
  EXPECT_FALSE(in.claimed(0));
  EXPECT_FALSE(in.claimed(1));
  // Lifted, the same finger is the world's again where no UI lies.
  feed(TouchEvent::Kind::Down, 0, {0, -100});
  scene.engine().RunFrames(1);
  EXPECT_EQ(fingers(), "2stationary 3stationary 0began ");
}

/// Stands in for a state machine: it takes events through the same operation.
class EventRecorder : public Component {
  BD_COMPONENT(EventRecorder)

 public:
  void SendEvent(std::string e) { events.push_back(std::move(e)); }
  std::vector<std::string> events;
};

const ClassInfo& EventRecorder::Info() {
  static const ClassInfo info =
      ClassBuilder<EventRecorder>("EventRecorder").Op("SendEvent", &EventRecorder::SendEvent).Build();
  return info;
}

TEST(ButtonTest, TapSendsTheEventToTheTargetsMachineAndDefaultsToItsOwnObject) {
  bdtest::SceneTestContext scene(bdtest::EngineOnly());
  scene.Load(R"(
objects:
  - name: Flow
  - name: Play
    components:
      - Button: {target: Flow, event: START}
  - name: Self
    components:
      - Button: {event: SELF}
)");
  EventRecorder& flow = static_cast<EventRecorder&>(scene.Object("Flow").AddComponent(EventRecorder::Info()));
  EventRecorder& self = static_cast<EventRecorder&>(scene.Object("Self").AddComponent(EventRecorder::Info()));
  scene.Object("Play").Get<Button>().Tap();
  scene.Object("Self").Get<Button>().Tap();
  EXPECT_EQ(flow.events, std::vector<std::string>{"START"});
  EXPECT_EQ(self.events, std::vector<std::string>{"SELF"});
}

TEST(SliderTest, ValueStaysInsideTheRange) {
  struct Case {
    float min, max, set, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 1, 0.5f, 0.5f}, {0, 1, -1, 0},     {0, 1, 2, 1},   {10, 20, 15, 15},
      {10, 20, 0, 10},    {1, 0, 0.3f, 0.3f}, {1, 0, 5, 1},   {2, 2, 5, 2},
      {0, 1, nan, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] set " << c.set);
    Slider s;
    s.SetRange(c.min, c.max);
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value, c.expected);
  }
  Slider s;
  s.SetValue(0.8f);
  s.SetRange(0, 0.5f);
  EXPECT_FLOAT_EQ(s.value, 0.5f) << "a narrowed range pulls the value in";
  s.SetRange(0, 2);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0.25f);
}

TEST(SliderTest, SceneValueOutsideTheRangeIsClampedOnLoad) {
  bdtest::SceneTestContext scene(bdtest::EngineOnly());
  scene.Load(R"(
objects:
  - name: Bar
    components:
      - Slider: {minValue: 0, maxValue: 1, value: 7}
)");
  EXPECT_FLOAT_EQ(scene.Object("Bar").Get<Slider>().value, 1);
}

}  // namespace
}  // namespace bd
