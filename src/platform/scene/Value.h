#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ObjectPath.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/TemplateRef.h"

namespace bd {

/// The kinds of value that fields, operation arguments and machine variables hold.
enum class ValueType {
  None, Int, Float, Bool, Text, Vec2, Vec3, Colour, Colour8, Object, Template,
  IntList, FloatList, ColourList, ObjectList, TemplateList,
};

const char* ToString(ValueType type);

using Value = std::variant<std::monostate, int, float, bool, std::string, Vec2, Vec3, Rgba, Rgba8,
                           ObjectRef, TemplateRef, std::vector<int>, std::vector<float>,
                           std::vector<Rgba>, std::vector<ObjectRef>, std::vector<TemplateRef>,
                           // Only in scene descriptions, before instantiation resolves them (an
                           // object reference as written in the file: "Runner/BOX"):
                           ObjectPath, std::vector<ObjectPath>>;

/// Maps a C++ field type to its ValueType.
template <typename T> constexpr ValueType ValueTypeOf();
template <> constexpr ValueType ValueTypeOf<int>() { return ValueType::Int; }
template <> constexpr ValueType ValueTypeOf<float>() { return ValueType::Float; }
template <> constexpr ValueType ValueTypeOf<bool>() { return ValueType::Bool; }
template <> constexpr ValueType ValueTypeOf<std::string>() { return ValueType::Text; }
template <> constexpr ValueType ValueTypeOf<Vec2>() { return ValueType::Vec2; }
template <> constexpr ValueType ValueTypeOf<Vec3>() { return ValueType::Vec3; }
template <> constexpr ValueType ValueTypeOf<Rgba>() { return ValueType::Colour; }
template <> constexpr ValueType ValueTypeOf<Rgba8>() { return ValueType::Colour8; }
template <> constexpr ValueType ValueTypeOf<ObjectRef>() { return ValueType::Object; }
template <> constexpr ValueType ValueTypeOf<TemplateRef>() { return ValueType::Template; }
template <> constexpr ValueType ValueTypeOf<std::vector<int>>() { return ValueType::IntList; }
template <> constexpr ValueType ValueTypeOf<std::vector<float>>() { return ValueType::FloatList; }
template <> constexpr ValueType ValueTypeOf<std::vector<Rgba>>() { return ValueType::ColourList; }
template <> constexpr ValueType ValueTypeOf<std::vector<ObjectRef>>() { return ValueType::ObjectList; }
template <> constexpr ValueType ValueTypeOf<std::vector<TemplateRef>>() { return ValueType::TemplateList; }

/// Text for the driver's queries: ints in decimal, floats in their shortest exact form, bools as
/// true / false, vectors and colours space-separated, objects by path, "none" when unset.
std::string FormatValue(const Value& value);

/// Parses driver or machine text into a value of `type` (scalars only); false when it does not
/// parse as that type.
bool ParseScalar(const std::string& text, ValueType type, Value& out);

}  // namespace bd
