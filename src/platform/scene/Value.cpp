/*
 * Names value types in words, formats a value as text and parses scalar text back into a value.
 * FormatValue dispatches on the alternative the variant holds, so it needs no type argument; lists
 * pass through Join, which applies a per-item formatter. ParseScalar goes the other way, but is
 * told the type, because text such as "1" would fit an integer, a number or plain text.
 */
#include "platform/scene/Value.h"

#include <fmt/format.h>

#include <cstdlib>

#include "platform/core/ParseNumber.h"
#include "platform/scene/SceneObject.h"

namespace bd {

const char* ToString(ValueType type) {
  switch (type) {
    case ValueType::None: return "nothing";
    case ValueType::Int: return "an integer";
    case ValueType::Float: return "a number";
    case ValueType::Bool: return "true or false";
    case ValueType::Text: return "text";
    case ValueType::Vec2: return "a list of 2 numbers";
    case ValueType::Vec3: return "a list of 3 numbers";
    case ValueType::Colour: return "a colour [r, g, b, a] of bytes 0..255";
    case ValueType::Colour8: return "a colour [r, g, b, a] of bytes 0..255";
    case ValueType::Object: return "an object path";
    case ValueType::Template: return "a template name";
    case ValueType::IntList: return "a list of integers";
    case ValueType::FloatList: return "a list of numbers";
    case ValueType::ColourList: return "a list of colours";
    case ValueType::ObjectList: return "a list of object paths";
    case ValueType::TemplateList: return "a list of template names";
  }
  // Every enumerator returns above, so only a number cast to ValueType from outside the list gets
  // here.
  return "a value";
}

namespace {

std::string FormatObject(const ObjectRef& ref) {
  SceneObject* o = ref.Get();
  return o ? o->Path() : "none";
}

// Puts one space between items: {1, 2, 3} gives "1 2 3". An empty list gives empty text, not
// "none".
template <typename T, typename F>
std::string Join(const std::vector<T>& items, F&& format) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ' ';
    out += format(item);
  }
  return out;
}

}  // namespace

std::string FormatValue(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(Vec2 v) const { return fmt::format("{} {}", v.x, v.y); }
    std::string operator()(Vec3 v) const { return fmt::format("{} {} {}", v.x, v.y, v.z); }
    std::string operator()(Rgba c) const { return fmt::format("{} {} {} {}", c.r, c.g, c.b, c.a); }
    std::string operator()(Rgba8 c) const { return fmt::format("{} {} {} {}", c.r, c.g, c.b, c.a); }
    std::string operator()(const ObjectRef& r) const { return FormatObject(r); }
    // The test is on the template's description, not its name, so a reference that has a name but
    // no description still prints "none".
    std::string operator()(const TemplateRef& t) const { return t.IsSet() ? t.name : "none"; }
    std::string operator()(const std::vector<int>& v) const {
      return Join(v, [](int i) { return std::to_string(i); });
    }
    std::string operator()(const std::vector<float>& v) const {
      return Join(v, [](float f) { return fmt::format("{}", f); });
    }
    std::string operator()(const std::vector<Rgba>& v) const {
      // Reuses the single-colour overload, and nothing marks where one colour ends: two colours
      // come out as eight numbers in a row.
      return Join(v, [this](Rgba c) { return (*this)(c); });
    }
    std::string operator()(const std::vector<ObjectRef>& v) const { return Join(v, FormatObject); }
    std::string operator()(const std::vector<TemplateRef>& v) const {
      return Join(v, [](const TemplateRef& t) { return t.IsSet() ? t.name : "none"; });
    }
    std::string operator()(const ObjectPath& p) const { return p.text(); }
    std::string operator()(const std::vector<ObjectPath>& v) const {
      return Join(v, [](const ObjectPath& p) { return p.text(); });
    }
  };
  return std::visit(Visitor{}, value);
}

// On failure `out` keeps its old value, since numbers are parsed into a local first; the exception
// is None, which clears `out` even when non-empty text makes it return false. Text accepts
// anything, including an empty string. Lists, vectors, colours and references are refused by the
// default case.
bool ParseScalar(const std::string& text, ValueType type, Value& out) {
  switch (type) {
    case ValueType::None:
      out = std::monostate{};
      return text.empty();
    case ValueType::Int: {
      int v = 0;
      if (!ParseNumber(text, v)) return false;
      out = v;
      return true;
    }
    case ValueType::Float: {
      float v = 0;
      if (!ParseNumber(text, v)) return false;
      out = v;
      return true;
    }
    case ValueType::Bool:
      // Only these exact spellings pass; "True" and "1" are refused.
      if (text == "true" || text == "false") {
        out = text == "true";
        return true;
      }
      return false;
    case ValueType::Text:
      out = text;
      return true;
    default:
      return false;
  }
}

}  // namespace bd
