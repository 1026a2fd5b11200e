// The render seam without GL: the platform's RenderSystem records the poses, works out the list and
// hands a device only a finished DrawList; the device never sees the scene.
#include "platform/ui/RenderSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

/// Remembers what each Draw() was handed, copied (the list is reused by the next frame).
struct FakeDevice final : RenderDevice {
  Screen screen{90, 160};
  std::vector<DrawList> drawn;
  int captures = 0;
  Screen size() const override { return screen; }
  void Draw(const DrawList& list) override { drawn.push_back(list); }
  Pixels Capture() override {
    ++captures;
    Pixels px;
    px.width = screen.width;
    px.height = screen.height;
    px.rgba.assign(size_t(screen.width) * size_t(screen.height) * 4, 7);
    return px;
  }
};

const char* kScene = R"(
objects:
  - {name: Eye, tag: MainCamera, position: [0, 0, -5], components: [{Camera: {}}]}
  - {name: Mover, position: [0, 0, 0], components: [{Renderer: {}}]}
)";

struct Rig {
  bdtest::SceneTestContext s{kScene, bdtest::EngineOnly()};
  FakeDevice* device = nullptr;
  RenderSystem* render = nullptr;
  int presents = 0;

  Rig() {
    auto d = std::make_unique<FakeDevice>();
    device = d.get();
    auto r = std::make_unique<RenderSystem>(std::move(d), [this] { ++presents; });
    render = r.get();
    s.engine().AddSystem(std::move(r));
  }
};

TEST(RenderSystemTest, EachFrameHandsTheDeviceTheSceneAsAListAtItsSizeThenPresents) {
  Rig rig;
  rig.s.Frames(3);
  ASSERT_EQ(rig.device->drawn.size(), 3u);
  EXPECT_EQ(rig.presents, 3);
  const DrawList& last = rig.device->drawn.back();
  EXPECT_EQ(last.screen.width, 90);
  EXPECT_EQ(last.screen.height, 160);
  EXPECT_TRUE(last.hasCamera);
  ASSERT_EQ(last.opaque.size(), 1u);
  EXPECT_EQ(last.opaque[0].object->name(), "Mover");
  EXPECT_FLOAT_EQ(last.opaque[0].distance, 5.0f);
}

TEST(RenderSystemTest, WithoutPresentingEveryFrameOnlyACaptureDrawsAndReadsBack) {
  Rig rig;
  rig.render->SetPresentEveryFrame(false);
  rig.s.Frames(3);
  EXPECT_TRUE(rig.device->drawn.empty());
  const Pixels px = rig.render->Capture(rig.s.engine());
  EXPECT_EQ(rig.device->drawn.size(), 1u);
  EXPECT_EQ(rig.device->captures, 1);
  EXPECT_EQ(rig.presents, 0);
  EXPECT_EQ(px.width, 90);
}

TEST(RenderSystemTest, ObjectsMovedByPhysicsStepsAreDrawnBetweenTheirLastTwoPoses) {
  Rig rig;
  rig.render->SetPresentEveryFrame(false);
  SceneObject* mover = &rig.s.Object("Mover");
  // Two steps recorded: at x = 0, then at x = 2 (moved the way a body's step moves it).
  rig.render->StepPhysics(rig.s.engine(), 0.02f);
  mover->SetPosition({2, 0, 0});
  rig.render->StepPhysics(rig.s.engine(), 0.02f);
  rig.render->Draw(rig.s.engine());
  const float alpha = rig.s.engine().stepFraction();
  ASSERT_EQ(rig.device->drawn.back().opaque.size(), 1u);
  EXPECT_NEAR(rig.device->drawn.back().opaque[0].model.Translation().x, 2.0f * alpha, 1e-4f);
  // A new scene forgets the old poses: nothing is blended from a pose of the last one.
  rig.render->SceneUnloading(rig.s.engine().scene());
  rig.render->Draw(rig.s.engine());
  EXPECT_NEAR(rig.device->drawn.back().opaque[0].model.Translation().x, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace bd
