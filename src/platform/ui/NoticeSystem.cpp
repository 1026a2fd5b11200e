#include "platform/ui/NoticeSystem.h"

#include "platform/core/Notice.h"
#include "platform/scene/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Image.h"

namespace bd {

namespace {
constexpr const char* kObjectName = "Notice";
}

void NoticeSystem::BeginFrame(Engine& engine) {
  if (!engine.HasScene()) return;
  const double now = engine.time().gameTime();
  if (std::string next = Notice::Take(); !next.empty()) {
    text_ = std::move(next);
    until_ = now + kSeconds;
    placed_ = false;
  }
  if (text_.empty()) return;
  SceneObject* shown = engine.scene().FindPath(kObjectName, false);
  if (now >= until_) {
    if (shown) shown->SetActive(false);
    text_.clear();
    return;
  }
  if (!placed_ || !shown) Show(engine.scene());
}

void NoticeSystem::SceneLoaded(Scene& scene) {
  placed_ = false;
  if (!text_.empty()) Show(scene);
}

void NoticeSystem::Show(Scene& scene) {
  SceneObject* o = scene.FindPath(kObjectName, false);
  if (!o) o = &scene.CreateObject(kObjectName);
  // Near the top of the canvas, clear of the level caption and the counters.
  o->SetPosition({0, 560, 0});
  o->SetActive(true);
  // A dark band behind the text, so that it reads over the sky and the track alike; taps go
  // through it to whatever lies below.
  Image* band = o->TryGet<Image>();
  if (!band) band = static_cast<Image*>(&o->AddComponent(Image::Info()));
  band->size = {1080, 84};
  band->color = Rgba::FromBytes(20, 20, 30, 190);
  band->blocksTaps = false;
  Label* label = o->TryGet<Label>();
  if (!label) label = static_cast<Label*>(&o->AddComponent(Label::Info()));
  label->text = text_;
  label->size = 38;
  label->faceColor = {255, 236, 160, 255};
  label->outlineColor = {40, 20, 0, 255};
  placed_ = true;
}

}  // namespace bd
