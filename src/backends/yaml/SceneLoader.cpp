/*
 * Turns scene text into a finished SceneDesc or a list of one-line errors, never both. Load parses
 * the text with a Reader, which gathers the file and its includes, registers template names, then
 * reads settings, templates, objects and the subsystems' sections in that order. References to
 * objects are only noted while reading and are looked up once every object is known. Nearly all
 * problems go into one ParseErrors and reading carries on, so one run can report many. That object
 * remembers a current file, which has to be set before nodes of another file are read.
 */
#include "backends/yaml/SceneLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "backends/yaml/SceneSections.h"
#include "backends/yaml/YamlTree.h"
#include "platform/core/ParseNumber.h"

namespace bd {

// Errors and sections ----------------------------------------------------------------------------

void ParseErrors::Add(const yaml::Mark& at, const std::string& message) {
  std::string place = file_;
  if (at.line >= 0) place += ":" + std::to_string(at.line + 1) + ":" + std::to_string(at.column + 1);
  errors_.push_back(place + ": " + message);
}

void ParseErrors::Add(const yaml::Node& at, const std::string& message) { Add(at.Mark(), message); }

// Gives the same one-based place as the messages, with 0 for line and column when the mark has
// none.
SourceLoc ParseErrors::Loc(const yaml::Node& at) const {
  const yaml::Mark m = at.Mark();
  return {file_, m.line >= 0 ? m.line + 1 : 0, m.line >= 0 ? m.column + 1 : 0};
}

namespace {

/// A description in its tree, for matching paths: the parent is the caller's frame, so a
/// search copies no names.
struct InTree {
  // Both fields only refer to things owned by the callers, so an InTree is good only while the
  // search that made it is running.
  const ObjectDesc& desc;
  const InTree* parent;
};

// Searches depth first, the object before its children. Each level links its own InTree to the
// caller's, so the path can be compared upwards from any object without building full names.
bool AnyEndsAt(const ObjectDesc& d, const InTree* parent, const ObjectPath& path) {
  const InTree here{d, parent};
  // The two callbacks are all the path gets to see of the tree: the name at a level and the way
  // up, which is null at the root.
  if (path.EndsAt(
          &here, [](const InTree& t) -> const std::string& { return t.desc.name; },
          [](const InTree& t) { return t.parent; })) {
    return true;
  }
  for (const ObjectDesc& c : d.children) {
    if (AnyEndsAt(c, &here, path)) return true;
  }
  return false;
}

// Each root is searched with no parent, so a match cannot run from one root's tree into another's.
bool AnyEndsAt(const std::vector<ObjectDesc>& roots, const ObjectPath& path) {
  for (const ObjectDesc& r : roots) {
    if (AnyEndsAt(r, nullptr, path)) return true;
  }
  return false;
}

// Input limits ----------------------------------------------------------------------------------
// Kept apart from the reading itself: what a file may ask of the loader before anything of it
// is read, and the one line every message is written on.

/// Reads the scene file at `path` into `text`: only a regular file of at most kMaxFileBytes (a
/// directory, a device such as /dev/zero or a FIFO never is). "" on success, else the problem.
std::string ReadSceneFile(const std::string& path, std::string& text) {
  // Opened first and checked on the open file: a FIFO put in the file's place between a look and
  // the open can neither hang the start (O_NONBLOCK) nor be read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot open \"" + path + "\": " + std::strerror(errno);
  // Closes the descriptor on every return below. It is made only after the open succeeded, so it
  // never holds -1.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "cannot open \"" + path + "\": " + std::strerror(errno);
  // Tested ahead of the general case only so that a directory gets a clearer message.
  if (S_ISDIR(st.st_mode)) return "\"" + path + "\" is a directory, not a scene file";
  if (!S_ISREG(st.st_mode)) return "\"" + path + "\" is not a regular file";
  // Refused before the buffer is sized, so a huge file costs no memory.
  if (st.st_size > SceneLoader::kMaxFileBytes) {
    return "\"" + path + "\" is " + std::to_string(st.st_size) + " bytes; a scene file is at most " +
           std::to_string(SceneLoader::kMaxFileBytes);
  }
  // Read to its end, never past one byte more than the limit (a file that grew since fstat).
  const size_t limit = size_t(SceneLoader::kMaxFileBytes) + 1;
  // The spare byte lets an unchanged file finish without growing the buffer: 10 bytes get a buffer
  // of 11, the first full read gives 10 and the next gives 0. It also keeps the size above zero
  // for an empty file, so the doubling below always grows.
  std::string bytes(size_t(st.st_size) + 1, '\0');
  size_t got = 0;
  while (true) {
    // A full buffer means the file may hold more than fstat said. It doubles up to the limit,
    // which is one byte above what is allowed; filling even that ends the loop and is refused
    // below.
    if (got == bytes.size()) {
      if (got >= limit) break;
      bytes.resize(std::min(limit, got * 2));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal has taken nothing and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read \"" + path + "\": " + std::strerror(errno);
    // There is always room in the buffer here, so 0 can only mean the end of the file.
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > size_t(SceneLoader::kMaxFileBytes)) {
    return "\"" + path + "\" is more than " + std::to_string(SceneLoader::kMaxFileBytes) +
           " bytes; a scene file is at most that";
  }
  bytes.resize(got);
  // Set only on success; after a problem the caller's text is as it was.
  text = std::move(bytes);
  return "";
}

// Shared by the parser's depth limit and by CheckShape, so both report the same thing in the same
// words.
std::string TooDeep() {
  return "the scene nests more than " + std::to_string(SceneLoader::kMaxDepth) +
         " levels deep (an alias inside its own anchor?)";
}

/// Walks a document as the readers will, aliases followed: refuses one that nests deeper than
/// kMaxDepth (an alias inside its own anchor nests forever) or expands past the node budget
/// shared by all files of the scene (aliases of aliases multiply). One message, at the place.
bool CheckShape(const yaml::Node& node, int depth, size_t& budget, ParseErrors& errors) {
  // The budget was used up earlier and that was reported then, so this stops without a second
  // message.
  if (budget == 0) return false;
  // Every node costs one, keys included: {a: [1, 2]} costs five, for the map, the key, the list
  // and its two numbers. The count is the caller's and is not given back, so nodes reached again
  // through an alias are paid for again.
  --budget;
  if (budget == 0) {
    errors.Add(node, "the scene expands to more than " + std::to_string(SceneLoader::kMaxNodes) +
                         " values (aliases that repeat each other?)");
    return false;
  }
  // A leaf adds no nesting, so it may sit exactly at the depth limit where a map or list may not.
  if (!node.IsMap() && !node.IsSequence()) return true;
  if (depth >= SceneLoader::kMaxDepth) {
    errors.Add(node, TooDeep());
    return false;
  }
  for (const auto& entry : node) {
    // Keys are walked as well as values, because a YAML key may itself be a list or a map.
    if (node.IsMap()) {
      if (!CheckShape(entry.first, depth + 1, budget, errors)) return false;
      if (!CheckShape(entry.second, depth + 1, budget, errors)) return false;
    } else if (!CheckShape(entry, depth + 1, budget, errors)) {
      return false;
    }
  }
  return true;
}

/// Messages quote the file's own text, which may hold line breaks: written as \n, so that every
/// message stays on its one line.
std::string OneLine(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  for (const char c : message) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += ' ';
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

// Goes by the field's name, such as "numberOfCoins". The type is part of the test because callers
// take the value out as an int once this is true.
bool IsCountField(const FieldInfo& field) {
  return field.type == ValueType::Int && field.name.starts_with("numberOf");
}

// ReadObject refuses any key not listed here, so a new one has to be added both here and to the
// reading there.
constexpr std::string_view kObjectKeys[] = {"name", "tag", "layer", "active", "position",
                                            "rotation", "scale", "components", "children"};

/// Reads one file. Paths and template names are checked once everything is read.
class Reader {
 public:
  // Keeps a reference to the registry, which must outlive the reader. One reader serves one scene,
  // since its documents, pending paths and node budget build up and are not reset.
  Reader(const SceneRegistry& registry, const std::string& file) : registry_(registry), errors_(file) {}

  /// Reads `root` (from `file`) and every file it includes, as one scene.
  SceneLoadResult Read(const std::string& file, const yaml::Node& root, std::string text = {}) {
    auto desc = std::make_shared<SceneDesc>();
    desc->file = file;
    // ResolveTemplate looks names up through this pointer, so it has to be set before any value is
    // read.
    desc_ = desc.get();
    CollectDocs(file, root, 0, std::move(text));
    // Template names of every file first, so templates may refer to each other in any order.
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      for (const auto& kv : doc.root) {
        const std::string key = kv.first.Scalar();
        if (key == "objects" || key == "templates" || key == "settings" || key == "include" ||
            registry_.sections.HasSection(key)) {
          continue;
        }
        errors_.Add(kv.first, "unknown section \"" + key + "\"");
      }
      const yaml::Node templates = doc.root["templates"];
      if (!templates) continue;
      if (!templates.IsMap()) {
        errors_.Add(templates, "templates is a map from template name to object");
        continue;
      }
      for (const auto& kv : templates) {
        const std::string& name = kv.first.Scalar();
        if (!kv.first.IsScalar() || name.empty() || name.find('/') != std::string::npos) {
          // Template names are looked up whole, while a '/' reads as a path: refused here rather
          // than failing when the level spawns it.
          errors_.Add(kv.first, "a template name is a plain name, without '/': \"" + name + "\"");
          continue;
        }
        // Adds an empty entry to be filled by the next loop. References to templates point at
        // these entries, and the reader adds none after this loop, so a template can refer to one
        // whose body has not been read yet.
        if (!desc->templates.emplace(kv.first.Scalar(), ObjectDesc{}).second) {
          errors_.Add(kv.first, "a second template named \"" + kv.first.Scalar() + "\"");
        }
      }
    }
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      // All files write into the same settings in the order of docs_, so a later one wins: with
      // fogEnd 50 in the main file and 80 in an included one, the result is 80.
      if (const yaml::Node settings = doc.root["settings"]) ReadSettings(settings, desc->settings);
      const yaml::Node templates = doc.root["templates"];
      if (!templates || !templates.IsMap()) continue;
      for (const auto& kv : templates) {
        const auto found = desc->templates.find(kv.first.Scalar());
        if (found == desc->templates.end()) continue;  // a bad name, already reported
        ObjectDesc& t = found->second;
        // ReadObject fills loc before anything else, which makes it the mark of an entry already
        // read. The first of two equal names is the one kept.
        if (!t.loc.file.empty()) continue;  // a duplicate, already reported
        // The key serves as the object's name unless the body gives its own. References still use
        // the key.
        ReadObject(kv.second, t, kv.first.Scalar());
        // Keeps this template's references apart from the others, since they are looked up in its
        // own tree first. The list is cleared because a moved-from vector has no promised content,
        // and the objects read later use it too.
        pendingTemplatePaths_.emplace_back(&t, std::move(pendingPaths_));
        pendingPaths_.clear();
      }
    }
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      const yaml::Node objects = doc.root["objects"];
      if (!objects) continue;
      if (!objects.IsSequence()) {
        errors_.Add(objects, "objects is a list of objects");
        continue;
      }
      for (const auto& o : objects) {
        desc->objects.emplace_back();
        ReadObject(o, desc->objects.back(), "");
      }
    }
    // Has to wait for the objects of all files, as a path may name one that comes later or sits in
    // another file.
    CheckPaths(*desc);
    // Sections come last so that their readers are handed a description whose templates and
    // objects are already filled in.
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      registry_.sections.ReadSections(doc.root, *desc, errors_);
    }
    // Runs once, after the sections of every file are in, so a check can compare things from
    // different files.
    registry_.sections.RunChecks(*desc, errors_);
    return Finish(desc);
  }

  ParseErrors& errors() { return errors_; }

  /// Parses one file's text into a tree the reader keeps; a text that is not YAML is reported at
  /// its place (in the file errors() names) and gives no node.
  yaml::Node Parse(std::string_view text) {
    // Held by pointer, so the documents stay where they are when trees_ grows.
    auto doc = std::make_unique<yaml::Document>();
    yaml::ParseError e;
    if (!yaml::Parse(text, *doc, e, SceneLoader::kMaxDepth)) {
      errors_.Add(e.mark, e.tooDeep ? TooDeep() : e.message);
      return {};
    }
    trees_.push_back(std::move(doc));
    return trees_.back()->root();
  }
  /// Where to keep the text of every file read, in the order of `files` (for the scene cache,
  /// which must key its copy on exactly what was read).
  void KeepTexts(std::vector<std::string>* texts) { texts_ = texts; }

 private:
  // The text is filled only when the caller asked for the texts; otherwise it stays empty.
  struct Doc {
    std::string file;
    yaml::Node root;
    std::string text;
  };

  /// The file itself, then its includes in order (each once), depth first.
  void CollectDocs(const std::string& file, const yaml::Node& root, int depth, std::string text) {
    errors_.SetFile(file);
    if (!root.IsMap()) {
      // An empty document is passed over without an error.
      if (!root.IsNull()) errors_.Add(root, "a scene file is a map with objects, templates and settings");
      return;
    }
    // Must come before anything else reads the tree: ReadObject recurses without a depth test of
    // its own. The parser's limit alone is not enough, because following aliases can nest deeper
    // than the text does.
    if (!CheckShape(root, 0, budget_, errors_)) return;
    // Added before its includes are followed, which puts the including file ahead of them in docs_
    // and in the result's list of files.
    docs_.push_back({file, root, texts_ ? std::move(text) : std::string()});
    const yaml::Node include = root["include"];
    if (!include) return;
    if (!include.IsSequence()) {
      errors_.Add(include, "include is a list of scene files, relative to this one");
      return;
    }
    // Keeps the trailing slash: "levels/a.yaml" gives "levels/", and "a.yaml" gives "", so the
    // entry's name can be appended directly.
    const std::string dir = file.find('/') == std::string::npos ? "" : file.substr(0, file.rfind('/') + 1);
    for (const auto& entry : include) {
      // Set again for each entry, because following the previous one left the included file as the
      // current one.
      errors_.SetFile(file);
      if (!entry.IsScalar()) {
        errors_.Add(entry, "include entries are file names");
        continue;
      }
      const std::string path = entry.Scalar().starts_with('/') ? entry.Scalar() : dir + entry.Scalar();
      // A path seen before, compared as spelled, is skipped without a message. A ring of includes
      // ends here or at the depth test below.
      if (!included_.insert(path).second) continue;
      // The main file has depth 0. A file at depth 8 may still include one, which is read at depth
      // 9, and that one's own includes are refused.
      if (depth > 8) {
        errors_.Add(entry, "includes nest too deep");
        continue;
      }
      std::string text;
      // Reported at the include entry, in the file that holds it. Only after the read succeeds
      // does the current file change, so that parse errors point into the included file.
      if (const std::string problem = ReadSceneFile(path, text); !problem.empty()) {
        errors_.Add(entry, "cannot include: " + problem);
        continue;
      }
      errors_.SetFile(path);
      if (const yaml::Node included = Parse(text)) CollectDocs(path, included, depth + 1, std::move(text));
    }
  }

  // A reference to an object whose lookup waits for CheckPaths. It keeps its own place, as the
  // current file will have changed by then, and the name of the field for the message.
  struct PendingPath {
    ObjectPath path;
    SourceLoc loc;
    std::string what;
  };

  SceneLoadResult Finish(std::shared_ptr<SceneDesc> desc) {
    SceneLoadResult r;
    // Files and texts are both taken from docs_ in order, so entry i of one belongs to entry i of
    // the other.
    for (const Doc& doc : docs_) r.files.push_back(doc.file);
    if (texts_) {
      texts_->clear();
      for (Doc& doc : docs_) texts_->push_back(std::move(doc.text));
    }
    r.errors = std::move(errors_.list());
    // A single error withholds the whole description, which is why the reading code may store
    // partial or refused values after reporting them.
    if (r.errors.empty()) r.desc = std::move(desc);
    return r;
  }

  // A setting that is absent, or whose value does not fit, keeps the value it had.
  void ReadSettings(const yaml::Node& node, SceneSettings& s) {
    if (!node.IsMap()) {
      errors_.Add(node, "settings is a map");
      return;
    }
    for (const auto& kv : node) {
      const std::string key = kv.first.Scalar();
      Value v;
      if (key == "fogColor") {
        // Once ReadValue returns true, v holds the kind that was asked for. The std::get depends
        // on that and would throw on another kind.
        if (ReadValue(kv.second, ValueType::Colour, v, key)) s.fogColor = std::get<Rgba>(v);
      } else if (key == "fog") {
        if (ReadValue(kv.second, ValueType::Bool, v, key)) s.fog = std::get<bool>(v);
      } else if (key == "fogStart") {
        if (ReadValue(kv.second, ValueType::Float, v, key)) s.fogStart = std::get<float>(v);
      } else if (key == "fogEnd") {
        if (ReadValue(kv.second, ValueType::Float, v, key)) s.fogEnd = std::get<float>(v);
      } else {
        errors_.Add(kv.first, "unknown setting \"" + key + "\"");
      }
    }
  }

  void ReadObject(const yaml::Node& node, ObjectDesc& d, const std::string& defaultName) {
    // Comes before the map test so that a malformed template also counts as read.
    d.loc = errors_.Loc(node);
    d.name = defaultName;
    if (!node.IsMap()) {
      errors_.Add(node, "an object is a map with name, tag, components, children, ...");
      return;
    }
    for (const auto& kv : node) {
      if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), kv.first.Scalar()) == std::end(kObjectKeys)) {
        errors_.Add(kv.first, "objects have no key \"" + kv.first.Scalar() + "\"");
      }
    }
    Value v;
    if (node["name"] && ReadValue(node["name"], ValueType::Text, v, "name")) d.name = std::get<std::string>(v);
    // Only templates arrive with a default name, so this catches objects and children without one,
    // and an explicit empty name anywhere.
    if (d.name.empty()) errors_.Add(node, "an object needs a name");
    // The slash separates names in an object path, so such an object could not be referred to.
    if (d.name.find('/') != std::string::npos) errors_.Add(node["name"], "object names cannot hold '/'");
    if (node["tag"] && ReadValue(node["tag"], ValueType::Text, v, "tag")) d.tag = std::get<std::string>(v);
    if (node["layer"] && ReadValue(node["layer"], ValueType::Int, v, "layer")) {
      d.layer = std::get<int>(v);
      if (d.layer < 0 || d.layer > 31) errors_.Add(node["layer"], "layer must be 0..31");
    }
    if (node["active"] && ReadValue(node["active"], ValueType::Bool, v, "active")) d.active = std::get<bool>(v);
    if (node["position"] && ReadValue(node["position"], ValueType::Vec3, v, "position")) d.position = std::get<Vec3>(v);
    if (node["rotation"] && ReadValue(node["rotation"], ValueType::Vec3, v, "rotation")) d.rotation = std::get<Vec3>(v);
    if (node["scale"] && ReadValue(node["scale"], ValueType::Vec3, v, "scale")) d.scale = std::get<Vec3>(v);
    if (const yaml::Node comps = node["components"]) {
      if (!comps.IsSequence()) {
        errors_.Add(comps, "components is a list of entries like \"- Label: {text: Hi}\"");
      } else {
        for (const auto& c : comps) ReadComponent(c, d);
      }
    }
    if (const yaml::Node children = node["children"]) {
      if (!children.IsSequence()) {
        errors_.Add(children, "children is a list of objects");
      } else {
        for (const auto& c : children) {
          // The child is filled in place. The reference stays good because ReadObject grows only
          // the child's own lists, not this one.
          d.children.emplace_back();
          ReadObject(c, d.children.back(), "");
        }
      }
    }
  }

  void ReadComponent(const yaml::Node& node, ObjectDesc& d) {
    if (!node.IsMap() || node.size() != 1) {
      errors_.Add(node, "a component is a map with one key, its class: \"- Label: {text: Hi}\"");
      return;
    }
    const auto kv = *node.begin();
    const std::string className = kv.first.Scalar();
    const ClassInfo* cls = registry_.classes.Find(className);
    if (!cls) {
      errors_.Add(kv.first, "unknown behaviour \"" + className + "\"");
      return;
    }
    ComponentDesc cd;
    // The description keeps pointers to the registry's class and field entries, so the registry
    // has to live as long as the description does.
    cd.cls = cls;
    cd.loc = errors_.Loc(kv.first);
    const yaml::Node fields = kv.second;
    // "- Label:" with nothing after it is a valid component that sets no fields.
    if (fields && !fields.IsNull()) {
      if (!fields.IsMap()) {
        errors_.Add(fields, className + " takes a map of field values");
      } else {
        for (const auto& f : fields) ReadField(*cls, f.first, f.second, cd);
      }
    }
    d.components.push_back(std::move(cd));
  }

  void ReadField(const ClassInfo& cls, const yaml::Node& key, const yaml::Node& value, ComponentDesc& cd) {
    const std::string name = key.Scalar();
    // Handled before the class is asked, so "enabled" is accepted for every class and a class's
    // own field of that name would not be reached.
    if (name == "enabled") {
      Value v;
      if (ReadValue(value, ValueType::Bool, v, cls.name + ".enabled")) cd.enabled = std::get<bool>(v);
      return;
    }
    const FieldInfo* field = cls.FindField(name);
    if (!field) {
      errors_.Add(key, cls.name + " has no field \"" + name + "\"");
      return;
    }
    if (field->readOnly) {
      errors_.Add(key, cls.name + "." + name + " is kept by the behaviour and cannot be set in a scene");
      return;
    }
    FieldDesc fd;
    fd.field = field;
    fd.loc = errors_.Loc(value);
    if (!ReadValue(value, field->type, fd.value, cls.name + "." + name)) return;
    // The value is known to be an int because IsCountField tests the type first. Exactly kMaxCount
    // is accepted and one more is refused.
    if (IsCountField(*field) && std::get<int>(fd.value) > SceneLoader::kMaxCount) {
      errors_.Add(value, cls.name + "." + name + ": " + std::to_string(std::get<int>(fd.value)) +
                             " is more than " + std::to_string(SceneLoader::kMaxCount) +
                             ", the most objects one spawner may make (more would stall the level's start)");
      return;
    }
    cd.fields.push_back(std::move(fd));
  }

  /// Converts `node` to `type`; reports and returns false when it does not fit.
  bool ReadValue(const yaml::Node& node, ValueType type, Value& out, const std::string& what = "value") {
    // Reports at the node being read, so a list checked as a whole is blamed at the list and not
    // at the bad element.
    auto fail = [&](const std::string& detail = "") {
      errors_.Add(node, what + " must be " + ToString(type) + detail);
      return false;
    };
    // Null for a list or map, so each case tests it before using the text.
    auto scalar = [&]() -> const std::string* { return node.IsScalar() ? &node.Scalar() : nullptr; };
    // May leave some numbers in vals when it fails; the callers drop the vector then.
    auto numbers = [&](size_t minCount, size_t maxCount, std::vector<float>& vals) {
      if (!node.IsSequence() || node.size() < minCount || node.size() > maxCount) return false;
      for (const auto& n : node) {
        float f;
        if (!n.IsScalar() || !ParseNumber(n.Scalar(), f)) return false;
        vals.push_back(f);
      }
      return true;
    };
    switch (type) {
      case ValueType::Int: {
        int i;
        if (!scalar() || !ParseNumber(*scalar(), i)) return fail();
        out = i;
        return true;
      }
      case ValueType::Float: {
        float f;
        if (!scalar() || !ParseNumber(*scalar(), f)) return fail();
        out = f;
        return true;
      }
      case ValueType::Bool:
        // Only these two spellings count. Other YAML habits such as "yes" or "True" are refused.
        if (!scalar() || (*scalar() != "true" && *scalar() != "false")) return fail();
        out = *scalar() == "true";
        return true;
      case ValueType::Text:
        if (!scalar()) return fail();
        // Takes the scalar's text as it stands, so an unquoted number is accepted as text.
        out = *scalar();
        return true;
      case ValueType::Vec2: {
        std::vector<float> v;
        if (!numbers(2, 2, v)) return fail();
        out = Vec2{v[0], v[1]};
        return true;
      }
      case ValueType::Vec3: {
        std::vector<float> v;
        if (!numbers(3, 3, v)) return fail();
        out = Vec3{v[0], v[1], v[2]};
        return true;
      }
      case ValueType::Colour:
      case ValueType::Colour8: {
        std::vector<float> v;
        if (!numbers(3, 4, v)) return fail();
        // Alpha may be left out and is then opaque: [10, 20, 30] reads as [10, 20, 30, 255].
        if (v.size() == 3) v.push_back(255);
        for (float c : v) {
          // The range is tested before the conversion, since turning a float that does not fit
          // into an int is undefined. 127.5 becomes 127 and no longer compares equal, so it is
          // refused.
          if (c < 0 || c > 255 || c != float(int(c))) return fail(" (each a whole number 0..255)");
        }
        const auto b = [&](int i) { return static_cast<uint8_t>(v[i]); };
        // The same four bytes go into one of two colour types, and the field's type decides which.
        if (type == ValueType::Colour) {
          out = Rgba::FromBytes(b(0), b(1), b(2), b(3));
        } else {
          out = Rgba8{b(0), b(1), b(2), b(3)};
        }
        return true;
      }
      case ValueType::Object:
        // An explicit null means no object, and nothing is left to look up later.
        if (node.IsNull()) {
          out = ObjectRef();
          return true;
        }
        if (!scalar()) return fail();
        {
          ObjectPath path;
          if (!ReadObjectPath(node, what, errors_, path)) return false;
          // The path is copied here and moved on the next line; swapping the two would record an
          // emptied path.
          pendingPaths_.push_back({path, errors_.Loc(node), what});
          out = std::move(path);
        }
        return true;
      case ValueType::Template: {
        if (node.IsNull()) {
          out = TemplateRef{};
          return true;
        }
        if (!scalar()) return fail();
        TemplateRef t;
        // Can be resolved at once, unlike an object path, because all template names were
        // registered before any value is read.
        if (!ResolveTemplate(node, t)) return false;
        out = t;
        return true;
      }
      case ValueType::TemplateList: {
        if (!node.IsSequence()) return fail();
        std::vector<TemplateRef> list;
        // A bad entry does not end the loop, so each one gets its own message. The list is handed
        // over only when all entries were good.
        bool ok = true;
        for (const auto& n : node) {
          TemplateRef t;
          if (!n.IsScalar()) {
            errors_.Add(n, what + " entries must be template names");
            ok = false;
          } else if (ResolveTemplate(n, t)) {
            list.push_back(t);
          } else {
            ok = false;
          }
        }
        if (ok) out = std::move(list);
        return ok;
      }
      case ValueType::ObjectList: {
        if (!node.IsSequence()) return fail();
        std::vector<ObjectPath> list;
        bool ok = true;
        for (const auto& n : node) {
          // An entry that is not a scalar fails the whole list at once, while a badly written path
          // only marks it as failed and lets the rest be read.
          if (!n.IsScalar()) return fail();
          ObjectPath path;
          if (!ReadObjectPath(n, what, errors_, path)) {
            ok = false;
            continue;
          }
          pendingPaths_.push_back({path, errors_.Loc(n), what});
          list.push_back(std::move(path));
        }
        if (ok) out = std::move(list);
        return ok;
      }
      case ValueType::IntList: {
        if (!node.IsSequence()) return fail();
        std::vector<int> list;
        for (const auto& n : node) {
          int i;
          if (!n.IsScalar() || !ParseNumber(n.Scalar(), i)) return fail();
          list.push_back(i);
        }
        out = std::move(list);
        return true;
      }
      case ValueType::FloatList: {
        if (!node.IsSequence()) return fail();
        std::vector<float> list;
        for (const auto& n : node) {
          float f;
          if (!n.IsScalar() || !ParseNumber(n.Scalar(), f)) return fail();
          list.push_back(f);
        }
        out = std::move(list);
        return true;
      }
      case ValueType::ColourList: {
        if (!node.IsSequence()) return fail();
        std::vector<Rgba> list;
        for (const auto& n : node) {
          Value c;
          // Reuses the single colour case, so the message points at the bad entry itself.
          if (!ReadValue(n, ValueType::Colour, c, what + " entry")) return false;
          list.push_back(std::get<Rgba>(c));
        }
        out = std::move(list);
        return true;
      }
      case ValueType::None:
        return fail();
    }
    return fail();
  }

  bool ResolveTemplate(const yaml::Node& node, TemplateRef& out) {
    const auto it = desc_->templates.find(node.Scalar());
    if (it == desc_->templates.end()) {
      errors_.Add(node, "unknown template \"" + node.Scalar() + "\"");
      return false;
    }
    // Gives the address of the entry in the description together with its key, not a copy of the
    // template.
    out = {&it->second, it->first};
    return true;
  }

  /// Object references resolve in their own tree first (a template's own parts), then among
  /// the scene's objects; one that resolves nowhere is an error.
  void CheckPaths(const SceneDesc& desc) {
    // References from scene objects are looked up among the scene's objects only, so a part that
    // exists only inside a template does not satisfy them.
    for (const PendingPath& p : pendingPaths_) {
      if (!AnyEndsAt(desc.objects, p.path)) Report(p);
    }
    for (const auto& [t, paths] : pendingTemplatePaths_) {
      for (const PendingPath& p : paths) {
        if (!AnyEndsAt(*t, nullptr, p.path) && !AnyEndsAt(desc.objects, p.path)) Report(p);
      }
    }
  }

  void Report(const PendingPath& p) {
    // Goes straight to the list because the recorded place names its own file; the current file is
    // by now some other one.
    errors_.list().push_back(p.loc.Format() + ": " + p.what + ": no object \"" + p.path.text() + "\"");
  }

  const SceneRegistry& registry_;
  ParseErrors errors_;
  SceneDesc* desc_ = nullptr;
  std::vector<Doc> docs_;
  std::vector<std::unique_ptr<yaml::Document>> trees_;
  // Belongs to the caller, and null means the texts are not wanted.
  std::vector<std::string>* texts_ = nullptr;
  std::set<std::string> included_;
  // Shared by the main file and all includes, so splitting a scene into files does not raise its
  // limit.
  size_t budget_ = SceneLoader::kMaxNodes;
  std::vector<PendingPath> pendingPaths_;
  std::vector<std::pair<const ObjectDesc*, std::vector<PendingPath>>> pendingTemplatePaths_;
};

}  // namespace

void ParseErrors::Add(const SourceLoc& at, const std::string& message) {
  errors_.push_back(at.Format() + ": " + message);
}

// Looks at the scene's objects only; an object that exists just in a template is not found.
bool SceneHasObjectPath(const SceneDesc& desc, const ObjectPath& path) { return AnyEndsAt(desc.objects, path); }

bool TreeHasObjectPath(const ObjectDesc& root, const ObjectPath& path) { return AnyEndsAt(root, nullptr, path); }

std::string ReadSceneText(const std::string& path, std::string& text) { return ReadSceneFile(path, text); }

bool IsSpawnCountField(const FieldInfo& field) { return IsCountField(field); }

// The caller owns the budget and can pass the same one for several roots, so that they share a
// single limit.
bool SceneShapeFits(const yaml::Node& root, size_t& budget, ParseErrors& errors) {
  return CheckShape(root, 0, budget, errors);
}

// Checks only how the path is written, not whether such an object exists. On failure it has
// reported the problem and leaves `out` untouched.
bool ReadObjectPath(const yaml::Node& node, const std::string& what, ParseErrors& errors, ObjectPath& out) {
  const std::string& text = node.Scalar();
  std::optional<ObjectPath> path = ObjectPath::Parse(text);
  if (!path) {
    errors.Add(node, what + ": \"" + text + "\" is not an object path (" + ObjectPath::Problem(text) + ")");
    return false;
  }
  out = std::move(*path);
  return true;
}

SceneLoadResult SceneLoader::LoadString(const std::string& yaml, const std::string& name) const {
  return Load(yaml, name, nullptr);
}

SceneLoadResult SceneLoader::Load(const std::string& yaml, const std::string& name,
                                  std::vector<std::string>* texts) const {
  Reader reader(registry_, name);
  reader.KeepTexts(texts);
  SceneLoadResult r;
  try {
    if (const yaml::Node root = reader.Parse(yaml)) {
      // The text is copied only when the caller wants it back.
      r = reader.Read(name, root, texts ? yaml : std::string());
    } else {
      r.errors = std::move(reader.errors().list());
    }
  } catch (const std::exception& e) {
    // Whatever the file does, the game says so and refuses it rather than aborting.
    r.desc.reset();
    // Errors the reader had gathered before the exception are not carried over. With no node at
    // hand, the message points at the start of the main file.
    r.errors.push_back(name + ":1:1: cannot read the scene: " + e.what());
  }
  // Done once at the end, so the code that builds messages may quote the file's text as it is.
  for (std::string& e : r.errors) e = OneLine(e);
  return r;
}

// When the file cannot be read, the result holds one error and `texts` is left as it was.
SceneLoadResult SceneLoader::LoadFile(const std::string& path, std::vector<std::string>* texts) const {
  std::string text;
  if (const std::string problem = ReadSceneFile(path, text); !problem.empty()) {
    SceneLoadResult r;
    r.errors.push_back(OneLine(path + ":1:1: " + problem));
    return r;
  }
  // Messages name the file as given, so they point where the user looks.
  return Load(text, path, texts);
}

}  // namespace bd
