/*
 * Turns YAML text into a tree of nodes that a Document owns, driven by libyaml's events. Parse
 * makes a node for each scalar, list and map as it starts, gathers children on one shared stack,
 * and copies them into the Document's blocks when their parent closes. An alias becomes another
 * pointer to the anchored node, so nodes can be shared and a list can even contain itself: code
 * that walks the tree needs its own limit. Node only points into this storage, so the Document
 * must outlive it.
 */
#include "backends/yaml/YamlTree.h"

#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace bd::yaml {

namespace {

const std::string kEmpty;
// Tags for nodes the file gives none: "?" for plain scalars, lists and maps, "!" for quoted or
// block scalars, which lets readers tell 12 from "12".
const std::string kPlainTag = "?";
const std::string kQuotedTag = "!";

// Parse asks this only for plain, untagged scalars, so a quoted "null" stays text.
bool IsNullText(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

Mark MarkOf(const yaml_mark_t& m) { return {static_cast<int>(m.line), static_cast<int>(m.column)}; }

std::string_view Text(const yaml_char_t* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

/// Where a text stops being readable at all (a control character, broken UTF-8): libyaml tells
/// the byte, not the line and column.
Mark MarkAtByte(std::string_view text, size_t offset) {
  Mark m{0, 0};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++m.line;
      m.column = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++m.column;  // columns count characters, as the parser's do
    }
  }
  return m;
}

/// libyaml's own words for a text it cannot read, with what it was reading and from where.
std::string ProblemOf(const yaml_parser_t& p) {
  std::string message = p.problem ? p.problem : "the file is not YAML";
  if (p.error == YAML_READER_ERROR && p.problem_value >= 0) {
    char value[16];
    std::snprintf(value, sizeof value, " (0x%X)", static_cast<unsigned>(p.problem_value));
    message += value;
  }
  if (p.context) {
    message += std::string(" (") + p.context + " from " + std::to_string(p.context_mark.line + 1) + ":" +
               std::to_string(p.context_mark.column + 1) + ")";
  }
  return message;
}

// Frees libyaml's buffers on every return from Parse; a copy would free them twice.
struct Parser {
  yaml_parser_t p;
  Parser() { yaml_parser_initialize(&p); }
  ~Parser() { yaml_parser_delete(&p); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

// `held` is set only after a successful parse call, so Clear frees each event once. Clearing also
// frees the event's strings, so nodes must copy what they keep.
struct Event {
  yaml_event_t e;
  bool held = false;
  ~Event() { Clear(); }
  void Clear() {
    if (held) yaml_event_delete(&e);
    held = false;
  }
};

}  // namespace

bool Node::IsNull() const { return d_ && d_->kind == Kind::Null; }
bool Node::IsScalar() const { return d_ && d_->kind == Kind::Scalar; }
bool Node::IsSequence() const { return d_ && d_->kind == Kind::Sequence; }
bool Node::IsMap() const { return d_ && d_->kind == Kind::Map; }
const std::string& Node::Scalar() const { return d_ && d_->kind == Kind::Scalar ? d_->scalar : kEmpty; }
const std::string& Node::Tag() const { return d_ && d_->tag ? *d_->tag : kEmpty; }
yaml::Mark Node::Mark() const { return d_ ? d_->mark : yaml::Mark{}; }

size_t Node::size() const {
  if (!d_) return 0;
  // A map's items alternate key and value: 3 pairs are 6 items.
  if (d_->kind == Kind::Map) return d_->count / 2;
  if (d_->kind == Kind::Sequence) return d_->count;
  return 0;
}

Node Node::operator[](std::string_view key) const {
  if (!IsMap()) return {};
  for (uint32_t i = 0; i < d_->count; i += 2) {
    const NodeData* k = d_->items[i];
    // The first of duplicate keys wins. A plain `null` key is of kind Null, so it is never found
    // by name.
    if (k->kind == Kind::Scalar && k->scalar == key) return Node(d_->items[i + 1]);
  }
  return {};
}

Node Node::operator[](size_t i) const {
  if (!IsSequence() || i >= d_->count) return {};
  return Node(d_->items[i]);
}

Node::iterator Node::begin() const {
  if (!d_ || (d_->kind != Kind::Map && d_->kind != Kind::Sequence)) return {};
  return iterator(d_->items, d_->kind == Kind::Map);
}

Node::iterator Node::end() const {
  if (!d_ || (d_->kind != Kind::Map && d_->kind != Kind::Sequence)) return {};
  return iterator(d_->items + d_->count, d_->kind == Kind::Map);
}

// Parse holds node addresses while adding more, so nodes_ must not move its elements as it grows.
NodeData& Document::NewNode() { return nodes_.emplace_back(); }

const NodeData* const* Document::Items(const std::vector<const NodeData*>& from, size_t begin, size_t count) {
  if (count == 0) return nullptr;
  // With 100 entries left, a request for 150 starts a new block of 4096 and leaves 3946 free; the
  // old block's rest stays unused.
  if (count > freeLeft_) {
    // Blocks of at least 4096 entries: a file's lists and maps share a few allocations.
    const size_t size = std::max<size_t>(count, 4096);
    itemBlocks_.push_back(std::make_unique<const NodeData*[]>(size));
    free_ = itemBlocks_.back().get();
    freeLeft_ = size;
  }
  const NodeData** at = free_;
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(begin), count, at);
  free_ += count;
  freeLeft_ -= count;
  return at;
}

const std::string* Document::Tag(std::string_view tag) {
  for (const std::string& t : tags_) {
    if (t == tag) return &t;
  }
  return &tags_.emplace_back(tag);
}

bool Parse(std::string_view text, Document& doc, ParseError& error, int maxDepth) {
  Parser parser;
  yaml_parser_set_input_string(&parser.p, reinterpret_cast<const unsigned char*>(text.data()), text.size());

  // The open lists and maps, and the entries each has so far (on one shared stack).
  struct Open {
    NodeData* node;
    // Index in `entries` of this node's first child. For `a: [1, 2]` the map opens at 0, then the
    // key and the list are pushed, so the list opens at 2. Its end copies entries 2 and 3 and cuts
    // the stack back to 2, leaving the map its one pair.
    size_t first;
  };
  std::vector<Open> open;
  std::vector<const NodeData*> entries;
  entries.reserve(256);
  std::map<std::string, const NodeData*, std::less<>> anchors;
  const NodeData* root = nullptr;

  const auto place = [&](const NodeData* n) {
    if (open.empty()) {
      root = n;
    } else {
      entries.push_back(n);
    }
  };
  const auto anchor = [&](const yaml_char_t* name, const NodeData* n) {
    // A reused anchor name replaces the earlier one for later aliases; those already placed keep
    // their node.
    if (name) anchors.insert_or_assign(std::string(Text(name)), n);
  };

  Event ev;
  while (true) {
    ev.Clear();
    if (!yaml_parser_parse(&parser.p, &ev.e)) {
      error.mark = parser.p.error == YAML_READER_ERROR ? MarkAtByte(text, parser.p.problem_offset)
                                                       : MarkOf(parser.p.problem_mark);
      error.message = ProblemOf(parser.p);
      return false;
    }
    ev.held = true;
    const yaml_event_t& e = ev.e;
    switch (e.type) {
      case YAML_SCALAR_EVENT: {
        NodeData& n = doc.NewNode();
        n.mark = MarkOf(e.start_mark);
        const std::string_view value(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
        const bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        if (e.data.scalar.tag) {
          // An explicit tag keeps even an empty or `null` value a scalar.
          n.kind = Kind::Scalar;
          n.tag = doc.Tag(Text(e.data.scalar.tag));
        } else if (plain && IsNullText(value)) {
          n.kind = Kind::Null;
        } else {
          n.kind = Kind::Scalar;
          n.tag = plain ? &kPlainTag : &kQuotedTag;
        }
        if (n.kind == Kind::Scalar) n.scalar.assign(value);
        anchor(e.data.scalar.anchor, &n);
        place(&n);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        const bool map = e.type == YAML_MAPPING_START_EVENT;
        NodeData& n = doc.NewNode();
        n.kind = map ? Kind::Map : Kind::Sequence;
        n.mark = MarkOf(e.start_mark);
        const yaml_char_t* tag = map ? e.data.mapping_start.tag : e.data.sequence_start.tag;
        n.tag = tag ? doc.Tag(Text(tag)) : &kPlainTag;
        // Counts only nesting written in the text; aliases add no depth here. The message is left
        // to the caller, told by `tooDeep`.
        if (static_cast<int>(open.size()) >= maxDepth) {
          error.mark = n.mark;
          error.tooDeep = true;
          return false;
        }
        // Known from its start, as an alias inside it may name it.
        anchor(map ? e.data.mapping_start.anchor : e.data.sequence_start.anchor, &n);
        // Must come before the push to `open`, or the node would become its own child.
        place(&n);
        open.push_back({&n, entries.size()});
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        const Open o = open.back();
        open.pop_back();
        const size_t count = entries.size() - o.first;
        o.node->items = doc.Items(entries, o.first, count);
        o.node->count = static_cast<uint32_t>(count);
        entries.resize(o.first);
        break;
      }
      case YAML_ALIAS_EVENT: {
        const auto found = anchors.find(Text(e.data.alias.anchor));
        if (found == anchors.end()) {
          error.mark = MarkOf(e.start_mark);
          error.message = "the referenced anchor is not defined";
          return false;
        }
        // Shares the node rather than copying it, so its mark stays where the anchored value is
        // written.
        place(found->second);
        break;
      }
      case YAML_DOCUMENT_END_EVENT:
      case YAML_STREAM_END_EVENT:
        // Only the first document counts: what follows it is not read.
        if (root) {
          doc.SetRoot(root);
        } else {
          // A text without a value still gets a root node, so success always sets one.
          NodeData& n = doc.NewNode();
          doc.SetRoot(&n);
        }
        return true;
      case YAML_NO_EVENT:
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_START_EVENT:
        break;
    }
  }
}

}  // namespace bd::yaml
