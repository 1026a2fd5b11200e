#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Value.h"

namespace bd {

class Component;

/// A field that scene files set and the driver reads, by name.
struct FieldInfo {
  std::string name;
  ValueType type = ValueType::None;
  bool isStatic = false;  ///< process-wide: one value per class, shared by every instance
  bool readOnly = false;  ///< kept by the behaviour: readable (driver, tests), never set by a scene
  std::function<Value(const Component&)> get;
  /// Sets the field; the value already has the field's type. Empty for read-only fields.
  std::function<void(Component&, const Value&)> set;
};

/// An operation that machines, buttons and the driver invoke by name, with at most one argument.
struct OperationInfo {
  std::string name;
  ValueType argType = ValueType::None;
  std::function<void(Component&, const Value&)> invoke;
};

/// Everything the engine knows of a component class: its name, its execution order, how to make
/// one, its fields and operations, and which per-tick hooks it overrides.
struct ClassInfo {
  std::string name;
  /// Lower runs first: creation, start and every tick go by (order, creation sequence).
  int order = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  bool hasFrame = false;
  bool hasPhysicsStep = false;

  const FieldInfo* FindField(std::string_view field) const;
  const OperationInfo* FindOperation(std::string_view operation) const;
};

/// The execution order of a class that states none. Classes whose fields others copy at their
/// start run earlier (the game keeps its chain of them in game/StartOrder.h).
namespace ExecOrder {
inline constexpr int kDefault = 0;
}  // namespace ExecOrder

}  // namespace bd
