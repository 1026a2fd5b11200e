/*
 * Checks path text against the naming rules; Parse builds a path only from text in which Problem
 * finds no fault.
 */
#include "platform/scene/ObjectPath.h"

namespace bd {

const char* ObjectPath::Problem(std::string_view text) {
  // Comes first because front() and back() are undefined on an empty view.
  if (text.empty()) return "it is empty";
  if (text.front() == '/') return "it starts with '/'";
  if (text.back() == '/') return "it ends with '/'";
  if (text.find("//") != std::string_view::npos) return "it has an empty name between two '/'";
  return nullptr;
}

std::optional<ObjectPath> ObjectPath::Parse(std::string_view text) {
  if (Problem(text)) return std::nullopt;
  return ObjectPath(text);
}

}  // namespace bd
