#pragma once

// The scene files' YAML as a tree the loader and the section readers walk: maps, lists, scalars
// and nulls, each with its place in the file. Read with libyaml's parser straight into one block
// of nodes per file (a start reads some 200 KB of scene text, and a tree of shared, counted
// nodes cost more than the reading itself). Only the first document of a file is read; an alias
// is the very node of its anchor (so a file is a graph: `&a [*a]` contains itself, which the
// loader's shape check refuses); a key may appear twice in a map (lookup finds the first); `<<`
// is an ordinary key.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bd::yaml {

/// A place in a file, counted from 0; line -1: no place (a node that is not there).
struct Mark {
  int line = -1;
  int column = -1;
};

enum class Kind : uint8_t { Null, Scalar, Sequence, Map };

struct NodeData;

/// A node of a Document, or none (a map's missing key, an index past a list's end). A small
/// handle: copies are free, and it is valid while its Document lives.
class Node {
 public:
  Node() = default;
  explicit Node(const NodeData* d) : d_(d) {}

  /// Whether the node is there at all.
  explicit operator bool() const { return d_ != nullptr; }
  bool IsNull() const;
  bool IsScalar() const;
  bool IsSequence() const;
  bool IsMap() const;
  /// A scalar's text, quotes and escapes undone; "" for anything else.
  const std::string& Scalar() const;
  /// A scalar's tag: "?" when plain and untagged, "!" when quoted and untagged, else the tag
  /// written ("!!str" as "tag:yaml.org,2002:str"); "" for a null or no node.
  const std::string& Tag() const;
  yaml::Mark Mark() const;
  /// Entries of a map or a list; 0 for anything else.
  size_t size() const;
  /// The value of the first entry whose key is the scalar `key`; no node when there is none or
  /// this is not a map.
  Node operator[](std::string_view key) const;
  /// The list's entry `i`; no node past the end or when this is not a list.
  Node operator[](size_t i) const;
  Node operator[](int i) const { return (*this)[static_cast<size_t>(i)]; }

  /// What iterating gives: for a list, the entry itself (and no first/second); for a map, `first`
  /// the key and `second` the value (and no node itself).
  struct Entry;
  class iterator;
  iterator begin() const;
  iterator end() const;

  const NodeData* data() const { return d_; }

 private:
  const NodeData* d_ = nullptr;
};

struct NodeData {
  Kind kind = Kind::Null;
  Mark mark;
  /// Points at one of the Document's tags (or a shared empty/"?"/"!").
  const std::string* tag = nullptr;
  std::string scalar;
  /// A list's entries, or a map's keys and values in turn (key, value, key, value ...).
  const NodeData* const* items = nullptr;
  uint32_t count = 0;
};

struct Node::Entry : Node {
  Node first;
  Node second;
};

class Node::iterator {
 public:
  iterator() = default;
  iterator(const NodeData* const* at, bool map) : at_(at), map_(map) {}
  Entry operator*() const {
    Entry e;
    if (map_) {
      e.first = Node(at_[0]);
      e.second = Node(at_[1]);
    } else {
      static_cast<Node&>(e) = Node(at_[0]);
    }
    return e;
  }
  /// For `it->first`: the entry lives in the iterator until it moves.
  const Entry* operator->() const {
    held_ = **this;
    return &held_;
  }
  iterator& operator++() {
    at_ += map_ ? 2 : 1;
    return *this;
  }
  bool operator==(const iterator& o) const { return at_ == o.at_; }
  bool operator!=(const iterator& o) const { return at_ != o.at_; }

 private:
  const NodeData* const* at_ = nullptr;
  bool map_ = false;
  mutable Entry held_;
};

/// One file's tree. Not copied or moved (nodes point into it): held by pointer.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  /// The first document's root: a null node (with no place) for a file of no document.
  Node root() const { return Node(root_); }

  // For the reader that builds it.
  NodeData& NewNode();
  const NodeData* const* Items(const std::vector<const NodeData*>& from, size_t begin, size_t count);
  const std::string* Tag(std::string_view tag);
  void SetRoot(const NodeData* root) { root_ = root; }

 private:
  std::deque<NodeData> nodes_;
  std::vector<std::unique_ptr<const NodeData*[]>> itemBlocks_;
  const NodeData** free_ = nullptr;
  size_t freeLeft_ = 0;
  std::deque<std::string> tags_;
  const NodeData* root_ = nullptr;
};

/// Why a text is not a YAML document: libyaml's problem (with what it was reading, when it says)
/// at its place, or an alias to an anchor not yet defined, or lists and maps nested past the
/// reader's limit.
struct ParseError {
  Mark mark;
  std::string message;
  /// The nesting limit was passed at `mark` (the message is the caller's to write).
  bool tooDeep = false;
};

/// Reads the first document of `text`. Nesting deeper than `maxDepth` lists and maps is refused
/// while reading (the tree is never built that deep). False with `error` set when the text is
/// not YAML.
bool Parse(std::string_view text, Document& doc, ParseError& error, int maxDepth);

}  // namespace bd::yaml
