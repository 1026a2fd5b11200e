#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bd {

/// A path of object names as scene files, the flow and the driver write it: the object's own name,
/// optionally after the names of its parents, joined by '/' ("BOX", "Runner/BOX",
/// "Canvas/Menu/Play"). It names the object whose name is the last one, whose parent's name is the
/// one before, and so on; the first name need not be a root's.
///
/// The rules, the same for the loader and the scene: at least one name; no name is empty, so a
/// path neither starts nor ends with '/' and holds no "//". Names are taken as they stand (spaces
/// and '.' are ordinary characters, and nothing is trimmed).
///
/// Read once where the text comes in (the loader, a driver command); matching then compares
/// names in place and allocates nothing.
class ObjectPath {
 public:
  /// The empty path: names no object (a reference left unset).
  ObjectPath() = default;

  /// The path written as `text`, or nullopt when `text` breaks the rules.
  static std::optional<ObjectPath> Parse(std::string_view text);
  /// Why `text` is not a path ("it ends with '/'"), or nullptr when it is one. Allocates nothing.
  static const char* Problem(std::string_view text);

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

  /// The last name of a path's text: the name of the object it names.
  static std::string_view LastName(std::string_view text) {
    const size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
  }

  /// Whether the path ends at `leaf`: `nameOf(n)` is a node's name, `parentOf(n)` its parent (a
  /// pointer, null at a root). Node is whatever tree is searched: live objects, descriptions.
  template <typename Node, typename NameOf, typename ParentOf>
  bool EndsAt(const Node* leaf, NameOf nameOf, ParentOf parentOf) const {
    return EndsAt(std::string_view(text_), std::string_view(text_).substr(lastBegin_), leaf, nameOf, parentOf);
  }
  /// The same for `text` already known to be a path (Problem(text) is null) whose last name is
  /// `last` (LastName(text), found once for a whole search), without a copy. Most nodes differ
  /// in their own name, so a search costs one comparison a node.
  template <typename Node, typename NameOf, typename ParentOf>
  static bool EndsAt(std::string_view text, std::string_view last, const Node* leaf, NameOf nameOf,
                     ParentOf parentOf) {
    if (text.empty() || !leaf || std::string_view(nameOf(*leaf)) != last) return false;
    const Node* at = leaf;
    size_t end = text.size() - last.size();
    while (end > 0) {
      end -= 1;  // the '/' before the name just matched
      const size_t slash = text.rfind('/', end - 1);
      const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
      at = parentOf(*at);
      if (!at || std::string_view(nameOf(*at)) != text.substr(begin, end - begin)) return false;
      end = begin;
    }
    return true;
  }

  bool operator==(const ObjectPath&) const = default;

 private:
  explicit ObjectPath(std::string_view text) : text_(text), lastBegin_(text.size() - LastName(text).size()) {}
  std::string text_;
  size_t lastBegin_ = 0;  ///< where the last name starts in text_
};

}  // namespace bd
