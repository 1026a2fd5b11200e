#include "platform/scene/ClassRegistry.h"

#include <cassert>

#include "platform/anim/Animator.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepMover.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace bd {

void ClassRegistry::Add(const ClassInfo& cls) {
  [[maybe_unused]] const bool added = classes_.emplace(cls.name, &cls).second;
  assert(added && "two component classes share a name: rename one");
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, cls] : classes_) names.push_back(name);
  return names;
}

void RegisterPlatformClasses(ClassRegistry& registry) {
  registry.Add(Label::Info());
  registry.Add(Renderer::Info());
  registry.Add(Camera::Info());
  registry.Add(Slider::Info());
  registry.Add(Animator::Info());
  registry.Add(RigidBody::Info());
  registry.Add(Collider::Info());
  registry.Add(StepMover::Info());
  registry.Add(Machine::Info());
  registry.Add(Image::Info());
  registry.Add(Button::Info());
}

}  // namespace bd
