#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ClassInfo.h"
#include "platform/scene/Value.h"

namespace bd {

/// Where a piece of content came from, for messages: "level.yaml:120:7".
struct SourceLoc {
  std::string file;
  int line = 0;    ///< 1-based; 0 when unknown
  int column = 0;  ///< 1-based
  std::string Format() const;
};

struct FieldDesc {
  const FieldInfo* field = nullptr;
  Value value;  ///< already of the field's type; object references as ObjectPath
  SourceLoc loc;
};

struct ComponentDesc {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
  SourceLoc loc;
};

/// A stored object tree: a scene's root objects and its templates have this shape.
struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position;
  Vec3 rotation;  ///< Euler degrees
  Vec3 scale = Vec3::One();
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  SourceLoc loc;
};

/// Scene-wide settings of the level scene.
struct SceneSettings {
  Rgba fogColor = Rgba::FromBytes(128, 128, 128, 255);
  bool fog = true;
  float fogStart = 40;
  float fogEnd = 160;
};

/// A scene file as loaded and checked: its objects, templates and settings. Immutable once
/// loaded; every load (and reload) of the scene instantiates it afresh.
struct SceneDesc {
  std::string file;
  SceneSettings settings;
  std::vector<ObjectDesc> objects;
  /// By name; map nodes never move, so TemplateRefs into it stay valid.
  std::map<std::string, ObjectDesc, std::less<>> templates;
  /// Anything a system keeps of the file (state machines, for one); keyed by the top-level key.
  std::map<std::string, std::shared_ptr<const void>> extensions;
};

}  // namespace bd
