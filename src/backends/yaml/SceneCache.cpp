#include "backends/yaml/SceneCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "backends/yaml/SceneSections.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/Errors.h"
#include "platform/machine/ActionClass.h"
#include "platform/machine/MachineDef.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/Files.h"

namespace bd {
namespace {

// The format's version: bump when the layout below changes, and when the loader or a section's
// reader comes to read the same text differently (a default, a rule): a copy is trusted for as
// long as its files' content and this version are unchanged, whichever build wrote it.
constexpr char kMagic[8] = {'B', 'D', 'S', 'C', 'E', 'N', 'E', '4'};

/// The largest cache read: far above the shipped scene's (~200 KB), far below what would hurt
/// (a link to /dev/zero or a 4 GiB file is refused before a byte is read).
constexpr long long kMaxCacheBytes = 16 << 20;

// Mixes in one byte at a time, xor first and then multiply, with unsigned wraparound. Passing an
// earlier result as `h` continues that hash, so hashing "ab" and then "c" gives the same as "abc".
uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) { return Fnv(s.data(), s.size(), h); }

/// What the cache depends on besides the files: the format, every class, its fields and their
/// types, every machine action and its parameters, and the sections the scene format has. Not
/// the program: a rebuild that reads scenes as before keeps its copies.
uint64_t Fingerprint(const SceneRegistry& registry) {
  uint64_t h = Fnv(kMagic, sizeof kMagic);
  std::string line;
  for (const std::string& name : registry.classes.Names()) {
    h = Fnv(name + "\n", h);
    for (const FieldInfo& f : registry.classes.Find(name)->fields) {
      line = f.name + ":" + std::to_string(int(f.type)) + (f.readOnly ? "r" : "") + "\n";
      h = Fnv(line, h);
    }
  }
  for (const ActionClass* a : registry.actions.All()) {
    h = Fnv("action " + a->name + "\n", h);
    for (const ActionParamInfo& p : a->params) h = Fnv(p.name + ":" + std::to_string(int(p.kind)) + "\n", h);
  }
  for (const std::string& key : registry.sections.Keys()) h = Fnv("section " + key + "\n", h);
  return h;
}

/// Reads the cache file into `out`: a regular file only (a FIFO, a device or a symbolic link is
/// never opened for reading, let alone read), of at most kMaxCacheBytes.
bool ReadCacheFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCacheBytes) return false;
  std::string bytes(size_t(st.st_size) + 1, '\0');  // one more: a file that grew since is refused
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  if (got != size_t(st.st_size)) return false;
  bytes.resize(got);
  out = std::move(bytes);
  return true;
}

// Appends values as they lie in memory, with this machine's byte order and type sizes, so the
// bytes suit only a program built with the same layout.
class Out {
 public:
  template <typename T>
  void Raw(const T& v) {
    // Turns away types such as std::string, whose raw bytes would hold pointers that mean nothing
    // in the next run.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void U32(uint32_t v) { Raw(v); }
  // The length goes first, so text may hold any byte: "abc" takes 4 + 3 = 7 bytes.
  void Str(const std::string& s) {
    U32(uint32_t(s.size()));
    bytes_ += s;
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads back what Out wrote. A read that would pass the end returns false and does not advance. It
// keeps a reference to the bytes, so the string must outlive it.
class In {
 public:
  explicit In(const std::string& b) : b_(b) {}
  template <typename T>
  bool Raw(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    // pos_ does not pass the size, so the subtraction cannot wrap, whereas adding to pos_ would
    // need a check for overflow.
    if (b_.size() - pos_ < sizeof v) return false;
    std::memcpy(&v, b_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  bool U32(uint32_t& v) { return Raw(v); }
  /// A count of things each at least `least` bytes long: refuses counts the rest cannot hold.
  bool Count(uint32_t& n, size_t least = 1) { return U32(n) && n <= (b_.size() - pos_) / least; }
  bool Str(std::string& s) {
    uint32_t n;
    if (!Count(n)) return false;
    s.assign(b_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == b_.size(); }

 private:
  const std::string& b_;
  size_t pos_ = 0;
};

// Writing ---------------------------------------------------------------------------------------

struct Writer {
  Out out;
  // Turns false when a value cannot be stored. Writing carries on regardless, so callers must test
  // it before they use the bytes.
  bool ok = true;

  void Loc(const SourceLoc& l) {
    out.Str(l.file);
    out.Raw(int32_t(l.line));
    out.Raw(int32_t(l.column));
  }
  void Template(const TemplateRef& t) {
    out.Raw(uint8_t(t.IsSet()));
    out.Str(t.name);
  }
  void Val(const Value& v) {
    out.Raw(uint8_t(v.index()));
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
          } else if constexpr (std::is_same_v<T, std::string>) {
            out.Str(x);
          } else if constexpr (std::is_same_v<T, ObjectPath>) {
            out.Str(x.text());
          } else if constexpr (std::is_same_v<T, TemplateRef>) {
            Template(x);
          } else if constexpr (std::is_same_v<T, ObjectRef> || std::is_same_v<T, std::vector<ObjectRef>>) {
            ok = false;  // live references never stand in a description
          } else if constexpr (std::is_same_v<T, std::vector<ObjectPath>>) {
            out.U32(uint32_t(x.size()));
            for (const ObjectPath& p : x) out.Str(p.text());
          } else if constexpr (std::is_same_v<T, std::vector<TemplateRef>>) {
            out.U32(uint32_t(x.size()));
            for (const TemplateRef& t : x) Template(t);
          } else if constexpr (std::is_same_v<T, std::vector<int>> || std::is_same_v<T, std::vector<float>> ||
                               std::is_same_v<T, std::vector<Rgba>>) {
            out.U32(uint32_t(x.size()));
            for (const auto& e : x) out.Raw(e);
          } else {
            out.Raw(x);  // int, float, bool, Vec2, Vec3, Rgba, Rgba8
          }
        },
        v);
  }
  void Object(const ObjectDesc& o) {
    out.Str(o.name);
    out.Str(o.tag);
    out.Raw(int32_t(o.layer));
    out.Raw(uint8_t(o.active));
    out.Raw(o.position);
    out.Raw(o.rotation);
    out.Raw(o.scale);
    Loc(o.loc);
    out.U32(uint32_t(o.components.size()));
    for (const ComponentDesc& c : o.components) {
      out.Str(c.cls->name);
      out.Raw(uint8_t(c.enabled));
      Loc(c.loc);
      out.U32(uint32_t(c.fields.size()));
      for (const FieldDesc& f : c.fields) {
        out.Str(f.field->name);
        Val(f.value);
        Loc(f.loc);
      }
    }
    out.U32(uint32_t(o.children.size()));
    for (const ObjectDesc& c : o.children) Object(c);
  }
  /// A machine's literal or a variable's first value: one of the few kinds they hold.
  void Loose(const Value& v) {
    out.Raw(uint8_t(v.index()));
    if (const auto* i = std::get_if<int>(&v)) {
      out.Raw(*i);
    } else if (const auto* f = std::get_if<float>(&v)) {
      out.Raw(*f);
    } else if (const auto* b = std::get_if<bool>(&v)) {
      out.Raw(uint8_t(*b));
    } else if (const auto* t = std::get_if<std::string>(&v)) {
      out.Str(*t);
    } else if (const auto* p = std::get_if<Vec3>(&v)) {
      out.Raw(*p);
    } else if (const auto* path = std::get_if<ObjectPath>(&v)) {
      out.Str(path->text());
    } else if (const auto* r = std::get_if<ObjectRef>(&v)) {
      ok = ok && !r->WasSet();  // only "no object"; a live one never stands in a description
    } else if (!std::holds_alternative<std::monostate>(v)) {
      ok = false;
    }
  }
  void Machines(const MachineDefs& defs) {
    out.U32(uint32_t(defs.machines.size()));
    for (const auto& [name, m] : defs.machines) {
      out.Str(name);
      Loc(m.loc);
      out.Raw(int32_t(m.start));
      out.U32(uint32_t(m.variables.size()));
      for (const VariableDef& v : m.variables) {
        out.Str(v.name);
        out.Raw(uint8_t(v.type));
        Loose(v.initial);
      }
      out.U32(uint32_t(m.states.size()));
      for (const StateDef& st : m.states) {
        out.Str(st.name);
        out.U32(uint32_t(st.actions.size()));
        for (const ActionDef& a : st.actions) {
          out.Str(a.cls->name);
          Loc(a.loc);
          out.U32(uint32_t(a.params.size()));
          for (const ParamDesc& p : a.params) {
            out.Str(p.param->name);
            out.Raw(uint8_t(p.mode));
            Loose(p.literal);
            out.Raw(int32_t(p.variable));
            out.Str(p.path);
            Loc(p.loc);
          }
        }
        out.U32(uint32_t(st.transitions.size()));
        for (const auto& [event, to] : st.transitions) {
          out.Str(event);
          out.Raw(int32_t(to));
        }
      }
    }
  }
  void Animations(const AnimationLibrary& library) {
    out.U32(uint32_t(library.controllers.size()));
    for (const auto& [name, controller] : library.controllers) {
      out.Str(name);
      out.U32(uint32_t(controller.states.size()));
      for (const auto& [state, clip] : controller.states) {
        out.Str(state);
        out.Raw(uint8_t(clip.loop));
        out.U32(uint32_t(clip.tracks.size()));
        for (const AnimationTrack& t : clip.tracks) {
          out.Raw(uint8_t(t.property));
          out.U32(uint32_t(t.keys.size()));
          for (const AnimationKey& k : t.keys) {
            out.Raw(k.time);
            out.Raw(k.value);
          }
        }
      }
    }
  }
  /// What the subsystems read of the files, by section: the copy holds them all, so a start
  /// from it parses no text at all. A section the copy does not know is never written.
  void Extensions(const SceneDesc& d) {
    out.U32(uint32_t(d.extensions.size()));
    for (const auto& [key, ext] : d.extensions) {
      out.Str(key);
      if (key == MachineDefs::kSection && ext) {
        Machines(*static_cast<const MachineDefs*>(ext.get()));
      } else if (key == AnimationLibrary::kSection && ext) {
        Animations(*static_cast<const AnimationLibrary*>(ext.get()));
      } else {
        ok = false;
      }
    }
  }
  void Desc(const SceneDesc& d) {
    out.Str(d.file);
    out.Raw(d.settings.fogColor);
    out.Raw(uint8_t(d.settings.fog));
    out.Raw(d.settings.fogStart);
    out.Raw(d.settings.fogEnd);
    out.U32(uint32_t(d.templates.size()));
    for (const auto& [name, t] : d.templates) out.Str(name);
    for (const auto& [name, t] : d.templates) Object(t);
    out.U32(uint32_t(d.objects.size()));
    for (const ObjectDesc& o : d.objects) Object(o);
    Extensions(d);
  }
};

// Reading ---------------------------------------------------------------------------------------

/// The scene's objects by name, for checking references: a look-up compares a path with the few
/// objects of its last name rather than walking the whole scene for each of thousands.
class SceneIndex {
 public:
  void Build(const SceneDesc& desc) {
    size_t count = 0;
    for (const ObjectDesc& o : desc.objects) count += Count(o);
    nodes_.reserve(count);  // never grows after: parents stay where they are
    for (const ObjectDesc& o : desc.objects) Add(o, nullptr);
    built_ = true;
  }
  bool built() const { return built_; }
  /// Whether `path` names an object of the scene, as SceneHasObjectPath tells.
  bool Has(const ObjectPath& path) const {
    const auto it = byName_.find(ObjectPath::LastName(path.text()));
    if (it == byName_.end()) return false;
    for (const Node* n : it->second) {
      if (path.EndsAt(
              n, [](const Node& x) -> const std::string& { return x.desc->name; },
              [](const Node& x) { return x.parent; })) {
        return true;
      }
    }
    return false;
  }

 private:
  struct Node {
    const ObjectDesc* desc;
    const Node* parent;
  };
  static size_t Count(const ObjectDesc& o) {
    size_t n = 1;
    for (const ObjectDesc& c : o.children) n += Count(c);
    return n;
  }
  void Add(const ObjectDesc& o, const Node* parent) {
    nodes_.push_back({&o, parent});
    const Node* here = &nodes_.back();
    byName_[o.name].push_back(here);
    for (const ObjectDesc& c : o.children) Add(c, here);
  }

  std::vector<Node> nodes_;
  std::unordered_map<std::string_view, std::vector<const Node*>> byName_;
  bool built_ = false;
};

/// Reads a description back as the loader would have made it, or not at all: a cache is a file
/// anyone may have written, checksum and all, so every count is bounded by the loader's limits,
/// every value must have its field's type, and every name obeys the file format's rules. What
/// the loader refuses in a scene file is refused here too.
struct Reader {
  In& in;
  const ClassRegistry& registry;
  const ActionRegistry& actions;
  SceneDesc& desc;
  /// Objects, components, fields and list entries still allowed: the loader's budget of values.
  size_t budget = SceneLoader::kMaxNodes;
  /// Object references to check once everything is read, with the template they stand in.
  std::vector<std::pair<const ObjectDesc*, ObjectPath>> paths;
  const ObjectDesc* inTemplate = nullptr;
  /// The scene's objects by name, once they are all read.
  SceneIndex index{};

  bool SceneHas(const ObjectPath& path) {
    if (!index.built()) index.Build(desc);
    return index.Has(path);
  }

  bool Spend(size_t n) {
    if (n > budget) return false;
    budget -= n;
    return true;
  }
  bool Loc(SourceLoc& l) {
    int32_t line, column;
    if (!in.Str(l.file) || !in.Raw(line) || !in.Raw(column)) return false;
    l.line = line;
    l.column = column;
    return true;
  }
  bool Template(TemplateRef& t) {
    uint8_t set;
    if (!in.Raw(set) || !in.Str(t.name)) return false;
    t.desc = nullptr;
    if (!set) return true;
    auto it = desc.templates.find(t.name);
    if (it == desc.templates.end()) return false;
    t.desc = &it->second;
    return true;
  }
  /// An object path, read by the same rules as the file's: a damaged copy never hands the scene
  /// one the loader would have refused.
  bool Path(ObjectPath& p) {
    std::string text;
    if (!in.Str(text)) return false;
    std::optional<ObjectPath> parsed = ObjectPath::Parse(text);
    if (!parsed) return false;
    p = std::move(*parsed);
    paths.emplace_back(inTemplate, p);
    return true;
  }
  template <typename T>
  bool List(std::vector<T>& list) {
    uint32_t n;
    if (!in.Count(n, sizeof(T)) || !Spend(n)) return false;
    list.resize(n);
    for (T& e : list) {
      if (!in.Raw(e) || !Finite(e)) return false;
    }
    return true;
  }
  /// The variant's alternative each field type is read into by the loader (a null object
  /// reference never reaches a cache).
  static int IndexFor(ValueType type) {
    switch (type) {
      case ValueType::Int: return 1;
      case ValueType::Float: return 2;
      case ValueType::Bool: return 3;
      case ValueType::Text: return 4;
      case ValueType::Vec2: return 5;
      case ValueType::Vec3: return 6;
      case ValueType::Colour: return 7;
      case ValueType::Colour8: return 8;
      case ValueType::Template: return 10;
      case ValueType::IntList: return 11;
      case ValueType::FloatList: return 12;
      case ValueType::ColourList: return 13;
      case ValueType::TemplateList: return 15;
      case ValueType::Object: return 16;
      case ValueType::ObjectList: return 17;
      case ValueType::None: break;
    }
    return -1;
  }
  /// A value of the field's own type, or false.
  bool Val(Value& v, ValueType type) {
    uint8_t index;
    if (!in.Raw(index) || int(index) != IndexFor(type)) return false;
    switch (index) {
      case 1: return ReadAs<int>(v);
      case 2: return ReadAs<float>(v);
      case 3: {
        uint8_t b;
        if (!in.Raw(b) || b > 1) return false;  // a bool is one byte, 0 or 1
        v = b == 1;
        return true;
      }
      case 4: { std::string s; if (!in.Str(s)) return false; v = std::move(s); return true; }
      case 5: return ReadAs<Vec2>(v);
      case 6: return ReadAs<Vec3>(v);
      case 7: return ReadAs<Rgba>(v);
      case 8: return ReadAs<Rgba8>(v);
      case 10: { TemplateRef t; if (!Template(t)) return false; v = std::move(t); return true; }
      case 11: { std::vector<int> l; if (!List(l)) return false; v = std::move(l); return true; }
      case 12: { std::vector<float> l; if (!List(l)) return false; v = std::move(l); return true; }
      case 13: { std::vector<Rgba> l; if (!List(l)) return false; v = std::move(l); return true; }
      case 15: {
        uint32_t n;
        if (!in.Count(n, 5) || !Spend(n)) return false;
        std::vector<TemplateRef> l(n);
        for (TemplateRef& t : l) {
          if (!Template(t) || !t.IsSet()) return false;
        }
        v = std::move(l);
        return true;
      }
      case 16: {
        ObjectPath p;
        if (!Path(p)) return false;
        v = std::move(p);
        return true;
      }
      case 17: {
        uint32_t n;
        if (!in.Count(n, 4) || !Spend(n)) return false;
        std::vector<ObjectPath> l(n);
        for (ObjectPath& p : l) {
          if (!Path(p)) return false;
        }
        v = std::move(l);
        return true;
      }
      default: return false;
    }
  }
  /// Numbers as the loader reads them: never infinite or NaN, which no value of the game means.
  static bool Finite(float f) { return std::isfinite(f); }
  static bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
  static bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
  template <typename T>
  static bool Finite(const T&) {
    return true;
  }
  template <typename T>
  bool ReadAs(Value& v) {
    T x;
    if (!in.Raw(x) || !Finite(x)) return false;
    v = x;
    return true;
  }
  template <typename T>
  bool Number(T& x) {
    return in.Raw(x) && Finite(x);
  }
  static bool PlainName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }
  bool Field(const ClassInfo& cls, FieldDesc& f) {
    std::string name;
    if (!in.Str(name) || !(f.field = cls.FindField(name)) || f.field->readOnly || !f.field->set ||
        !Val(f.value, f.field->type) || !Loc(f.loc))
      return false;
    // A spawner's count past the loader's limit would stall the start, as in a scene file.
    if (IsSpawnCountField(*f.field) && std::get<int>(f.value) > SceneLoader::kMaxCount) return false;
    return true;
  }
  bool Object(ObjectDesc& o, int depth) {
    if (depth >= SceneLoader::kMaxDepth || !Spend(1)) return false;
    uint8_t active;
    int32_t layer;
    uint32_t n;
    if (!in.Str(o.name) || !in.Str(o.tag) || !in.Raw(layer) || !in.Raw(active) || !Number(o.position) ||
        !Number(o.rotation) || !Number(o.scale) || !Loc(o.loc) || !in.Count(n, 9) || !Spend(n))
      return false;
    if (!PlainName(o.name) || layer < 0 || layer > 31 || active > 1) return false;
    o.layer = layer;
    o.active = active != 0;
    o.components.resize(n);
    for (ComponentDesc& c : o.components) {
      std::string cls;
      uint8_t enabled;
      uint32_t fields;
      if (!in.Str(cls) || !(c.cls = registry.Find(cls)) || !in.Raw(enabled) || enabled > 1 || !Loc(c.loc) ||
          !in.Count(fields, 5) || !Spend(fields))
        return false;
      c.enabled = enabled != 0;
      c.fields.resize(fields);
      for (FieldDesc& f : c.fields) {
        if (!Field(*c.cls, f)) return false;
      }
    }
    if (!in.Count(n, 8)) return false;
    o.children.resize(n);
    for (ObjectDesc& c : o.children) {
      if (!Object(c, depth + 1)) return false;
    }
    return true;
  }
  bool Desc() {
    uint8_t fog;
    uint32_t n;
    if (!in.Str(desc.file) || !in.Raw(desc.settings.fogColor) || !in.Raw(fog) || fog > 1 ||
        !Number(desc.settings.fogStart) || !Number(desc.settings.fogEnd) || !in.Count(n, 4) || !Spend(n))
      return false;
    desc.settings.fog = fog != 0;
    std::vector<ObjectDesc*> templates;
    for (uint32_t i = 0; i < n; ++i) {
      std::string name;
      if (!in.Str(name) || !PlainName(name) || (!desc.templates.empty() && !(desc.templates.rbegin()->first < name)))
        return false;
      auto [it, added] = desc.templates.emplace(name, ObjectDesc{});
      if (!added) return false;
      templates.push_back(&it->second);
    }
    for (ObjectDesc* t : templates) {
      inTemplate = t;
      if (!Object(*t, 0)) return false;
    }
    inTemplate = nullptr;
    if (!in.Count(n, 8)) return false;
    desc.objects.resize(n);
    for (ObjectDesc& o : desc.objects) {
      if (!Object(o, 0)) return false;
    }
    return PathsResolve() && Extensions();
  }

  // The subsystems' sections. Each is held to what its reader in the loader gives: a machine's
  // parameter has its kind's value, every index points inside its table, every name and path
  // it names exists, and no value reaches a machine or an animator in a shape it never gets
  // from a file.

  /// A literal of one of the kinds in `allowed` (variant indices: 9 is "no object", 16 an
  /// object's path).
  bool Loose(Value& v, std::initializer_list<int> allowed) {
    uint8_t index;
    if (!in.Raw(index) || std::find(allowed.begin(), allowed.end(), int(index)) == allowed.end()) return false;
    switch (index) {
      case 0: v = std::monostate{}; return true;
      case 1: return ReadAs<int>(v);
      case 2: return ReadAs<float>(v);
      case 3: {
        uint8_t b;
        if (!in.Raw(b) || b > 1) return false;
        v = b == 1;
        return true;
      }
      case 4: { std::string t; if (!in.Str(t)) return false; v = std::move(t); return true; }
      case 6: return ReadAs<Vec3>(v);
      case 9: v = ObjectRef(); return true;
      case 16: {
        std::string text;
        if (!in.Str(text)) return false;
        std::optional<ObjectPath> path = ObjectPath::Parse(text);
        // A variable's object is looked for among the scene's objects, as the loader checks.
        if (!path || !SceneHas(*path)) return false;
        v = std::move(*path);
        return true;
      }
      default: return false;
    }
  }
  static bool IsVariableOf(ParamKind kind, VarType type) {
    switch (kind) {
      case ParamKind::Float: return type == VarType::Float;
      case ParamKind::Int: return type == VarType::Int;
      case ParamKind::Bool: return type == VarType::Bool;
      case ParamKind::Vector: return type == VarType::Vector;
      case ParamKind::Object:
      case ParamKind::OwnerOrObject: return type == VarType::Object;
      case ParamKind::Variable:
      case ParamKind::AnyValue: return true;
      case ParamKind::Event:
      case ParamKind::Text:
      case ParamKind::Template:
      case ParamKind::Operation:
      case ParamKind::Component:
      case ParamKind::Field:
      case ParamKind::Word:
      case ParamKind::MachineFloat: return false;
    }
    return false;
  }
  bool Param(const ActionClass& cls, const MachineDef& m, ParamDesc& p) {
    std::string name;
    uint8_t mode;
    int32_t variable;
    if (!in.Str(name) || !(p.param = cls.FindParam(name)) || !in.Raw(mode) || mode > 3) return false;
    p.mode = ParamDesc::Mode(mode);
    const ParamKind kind = p.param->kind;
    using Mode = ParamDesc::Mode;
    // The literal's kinds for this parameter and mode: "none" wherever the loader leaves none.
    bool read = false;
    if (p.mode != Mode::Literal) {
      read = Loose(p.literal, {0});
    } else {
      switch (kind) {
        case ParamKind::Float: read = Loose(p.literal, {2}); break;
        case ParamKind::Int: read = Loose(p.literal, {1}); break;
        case ParamKind::Bool: read = Loose(p.literal, {3}); break;
        case ParamKind::Vector: read = Loose(p.literal, {6}); break;
        case ParamKind::Object:
        case ParamKind::OwnerOrObject: read = Loose(p.literal, {0}); break;
        case ParamKind::Event:
        case ParamKind::Text:
        case ParamKind::Template:
        case ParamKind::Operation:
        case ParamKind::Component:
        case ParamKind::Field:
        case ParamKind::MachineFloat: read = Loose(p.literal, {4}); break;
        case ParamKind::Word:
          // One of the action's own words, as the file reader allows no other.
          read = Loose(p.literal, {4}) &&
                 std::find(p.param->words.begin(), p.param->words.end(), std::get<std::string>(p.literal)) !=
                     p.param->words.end();
          break;
        case ParamKind::AnyValue: read = Loose(p.literal, {0, 1, 2, 3, 4, 6}); break;
        case ParamKind::Variable: read = false; break;  // always a variable of the machine
      }
    }
    if (!read || !in.Raw(variable) || !in.Str(p.path) || !Loc(p.loc)) return false;
    p.variable = variable;
    if (p.mode != Mode::Variable && variable != -1) return false;
    if (p.mode != Mode::Path && !p.path.empty()) return false;
    switch (p.mode) {
      case Mode::Literal:
        return kind != ParamKind::Template ||
               desc.templates.count(std::get<std::string>(p.literal)) != 0;
      case Mode::Variable:
        return variable >= 0 && size_t(variable) < m.variables.size() &&
               IsVariableOf(kind, m.variables[size_t(variable)].type);
      case Mode::Owner: return kind == ParamKind::OwnerOrObject;
      case Mode::Path: {
        if (kind != ParamKind::Object && kind != ParamKind::OwnerOrObject) return false;
        std::optional<ObjectPath> path = ObjectPath::Parse(p.path);
        return path && SceneHas(*path);
      }
    }
    return false;
  }
  bool Machine(MachineDef& m) {
    int32_t start;
    uint32_t n;
    if (!Loc(m.loc) || !in.Raw(start) || !in.Count(n, 6) || !Spend(n)) return false;
    m.variables.resize(n);
    for (size_t i = 0; i < m.variables.size(); ++i) {
      VariableDef& v = m.variables[i];
      uint8_t type;
      if (!in.Str(v.name) || m.FindVariable(v.name) != int(i) || !in.Raw(type) || type > 4) return false;
      v.type = VarType(type);
      bool read = false;
      switch (v.type) {
        case VarType::Float: read = Loose(v.initial, {2}); break;
        case VarType::Int: read = Loose(v.initial, {1}); break;
        case VarType::Bool: read = Loose(v.initial, {3}); break;
        case VarType::Vector: read = Loose(v.initial, {6}); break;
        case VarType::Object: read = Loose(v.initial, {9, 16}); break;
      }
      if (!read) return false;
    }
    // A machine has at least one state, and each state's name is its own.
    if (!in.Count(n, 8) || n == 0 || !Spend(n)) return false;
    m.states.resize(n);
    for (size_t i = 0; i < m.states.size(); ++i) {
      StateDef& st = m.states[i];
      if (!in.Str(st.name)) return false;
      for (size_t j = 0; j < i; ++j) {
        if (m.states[j].name == st.name) return false;
      }
      if (!in.Count(n, 13) || !Spend(n)) return false;
      st.actions.resize(n);
      for (ActionDef& a : st.actions) {
        std::string cls;
        if (!in.Str(cls) || !(a.cls = actions.Find(cls)) || !Loc(a.loc) || !in.Count(n, 22) || !Spend(n)) return false;
        a.params.resize(n);
        for (ParamDesc& p : a.params) {
          if (!Param(*a.cls, m, p)) return false;
        }
      }
      if (!in.Count(n, 8) || !Spend(n)) return false;
      for (uint32_t t = 0; t < n; ++t) {
        std::string event;
        int32_t to;
        if (!in.Str(event) || (!st.transitions.empty() && !(st.transitions.rbegin()->first < event)) ||
            !in.Raw(to) || to < 0 || uint32_t(to) >= m.states.size() ||
            !st.transitions.emplace(std::move(event), to).second)
          return false;
      }
    }
    if (start < 0 || uint32_t(start) >= m.states.size()) return false;
    m.start = start;
    return true;
  }
  bool Machines(MachineDefs& defs) {
    uint32_t n;
    if (!in.Count(n, 28) || !Spend(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      std::string name;
      // In the order of their names, as the writer gives them: one form for one description.
      if (!in.Str(name) || (!defs.machines.empty() && !(defs.machines.rbegin()->first < name))) return false;
      auto [it, added] = defs.machines.try_emplace(name);
      if (!added) return false;
      it->second.name = name;
      if (!Machine(it->second)) return false;
    }
    return true;
  }
  bool Animations(AnimationLibrary& library) {
    uint32_t n;
    if (!in.Count(n, 8) || !Spend(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      std::string name;
      uint32_t states;
      if (!in.Str(name) || (!library.controllers.empty() && !(library.controllers.rbegin()->first < name)) ||
          !in.Count(states, 9) || states == 0 || !Spend(states))
        return false;
      AnimationController& controller = library.controllers[name];
      for (uint32_t s = 0; s < states; ++s) {
        std::string state;
        uint8_t loop;
        uint32_t tracks;
        if (!in.Str(state) || (!controller.states.empty() && !(controller.states.rbegin()->first < state)) ||
            !in.Raw(loop) || loop > 1 || !in.Count(tracks, 5) ||
            !Spend(tracks))
          return false;
        AnimationClip& clip = controller.states[state];
        clip.loop = loop != 0;
        clip.tracks.resize(tracks);
        for (AnimationTrack& t : clip.tracks) {
          uint8_t property;
          uint32_t keys;
          if (!in.Raw(property) || property > uint8_t(AnimatedProperty::Alpha) || !in.Count(keys, 16) || keys == 0 ||
              !Spend(keys))
            return false;
          t.property = AnimatedProperty(property);
          t.keys.resize(keys);
          for (size_t k = 0; k < t.keys.size(); ++k) {
            AnimationKey& key = t.keys[k];
            // Times from 0 on that increase; an alpha key is one number, as in the file.
            if (!Number(key.time) || !Number(key.value) || key.time < 0 || (k > 0 && key.time <= t.keys[k - 1].time) ||
                (t.property == AnimatedProperty::Alpha && (key.value.y != 0 || key.value.z != 0)))
              return false;
          }
        }
      }
    }
    return true;
  }
  bool Extensions() {
    uint32_t n;
    if (!in.Count(n, 4) || n > 2) return false;
    for (uint32_t i = 0; i < n; ++i) {
      std::string key;
      if (!in.Str(key) || (!desc.extensions.empty() && !(desc.extensions.rbegin()->first < key))) return false;
      if (key == MachineDefs::kSection) {
        auto defs = std::make_shared<MachineDefs>();
        if (!Machines(*defs)) return false;
        desc.extensions[key] = std::move(defs);
      } else if (key == AnimationLibrary::kSection) {
        auto library = std::make_shared<AnimationLibrary>();
        if (!Animations(*library)) return false;
        desc.extensions[key] = std::move(library);
      } else {
        return false;
      }
    }
    return true;
  }
  /// Every reference names an object, as the loader checks: in its own template's parts first,
  /// then among the scene's objects.
  bool PathsResolve() {
    for (const auto& [t, p] : paths) {
      if (!(t && TreeHasObjectPath(*t, p)) && !SceneHas(p)) return false;
    }
    return true;
  }
};

// The scene's files ------------------------------------------------------------------------------

/// Most files one cache may name (the shipped scene has ten).
constexpr uint32_t kMaxFiles = 256;

/// The description from a cache whose files all still hash the same, or nullptr. Whatever the
/// cache holds, this ends: every count is bounded and every file read is a regular one of the
/// loader's size.
std::shared_ptr<const SceneDesc> FromCache(const SceneRegistry& registry, const std::string& path,
                                           const std::string& stored, std::vector<std::string>& read) {
  // The last 8 bytes hash the rest: a damaged byte anywhere, even inside a name, refuses the cache.
  if (stored.size() < 8) return nullptr;
  uint64_t sum;
  std::memcpy(&sum, stored.data() + stored.size() - 8, 8);
  if (Fnv(stored.data(), stored.size() - 8) != sum) return nullptr;
  const std::string bytes = stored.substr(0, stored.size() - 8);
  In in(bytes);
  char magic[sizeof kMagic];
  uint64_t fingerprint;
  uint32_t files;
  if (!in.Raw(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.Raw(fingerprint) ||
      fingerprint != Fingerprint(registry) || !in.Count(files, 12) || files == 0 || files > kMaxFiles)
    return nullptr;
  std::set<std::string> seen;
  std::string text;
  for (uint32_t i = 0; i < files; ++i) {
    std::string file;
    uint64_t hash;
    if (!in.Str(file) || !in.Raw(hash)) return nullptr;
    if ((i == 0 && file != path) || !seen.insert(file).second) return nullptr;
    // The content as it is now: an edit since the cache was written refuses it.
    if (!ReadSceneText(file, text).empty() || Fnv(text) != hash) return nullptr;
    read.push_back(std::move(file));
  }
  auto desc = std::make_shared<SceneDesc>();
  Reader reader{in, registry.classes, registry.actions, *desc, SceneLoader::kMaxNodes, {}, nullptr, {}};
  if (!reader.Desc() || !reader.in.AtEnd()) return nullptr;
  // The checks a load runs on the whole scene (a file name outside the data folder, a sound that
  // does not exist, a machine no Machine names, ...): a cache never starts a scene the files
  // would not.
  ParseErrors errors(path);
  registry.sections.RunChecks(*desc, errors);
  if (!errors.list().empty()) return nullptr;
  return desc;
}

/// The header of a cache for `files` whose texts are `texts`.
void Header(Out& out, const SceneRegistry& registry, const std::vector<std::string>& files,
            const std::vector<std::string>& texts) {
  out.Raw(kMagic);
  out.Raw(Fingerprint(registry));
  out.U32(uint32_t(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    out.Str(files[i]);
    out.Raw(Fnv(texts[i]));
  }
}

/// Writes the cache of `desc`, loaded from `files` whose texts were `texts`: keyed on exactly
/// what the loader read, so an edit made while it read leaves a cache that the next start
/// finds stale, never one that stays wrong.
void WriteCache(const SceneRegistry& registry, const SceneDesc& desc, const std::vector<std::string>& files,
                const std::vector<std::string>& texts, const std::string& cacheFile) {
  if (files.empty() || files.size() != texts.size() || files.size() > kMaxFiles) return;
  Writer w;
  Header(w.out, registry, files, texts);
  w.Desc(desc);
  if (!w.ok || w.out.bytes().size() + 8 > size_t(kMaxCacheBytes)) return;
  w.out.Raw(Fnv(w.out.bytes().data(), w.out.bytes().size()));
  // The cache folder is made on the first write (0700, like the data folder); one that cannot be
  // made only costs the next start its speed.
  if (const size_t slash = cacheFile.rfind('/'); slash != std::string::npos && slash > 0) {
    try {
      EnsureDirectory(cacheFile.substr(0, slash));
    } catch (const StorageError&) {
      return;
    }
  }
  // A killed start's temporary is removed by a later one (named like the save file's).
  RemoveStaleTemporaries(cacheFile);
  // Whole or not at all: a reader never sees half a cache, even with several games starting.
  // The temporary is a new file of this process (O_EXCL), never a link planted in its place.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = cacheFile + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return;
  }
  if (fd < 0) return;
  const std::string& out = w.out.bytes();
  size_t done = 0;
  bool ok = true;
  while (ok && done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), cacheFile.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

std::string SceneCachePath(const std::string& scenePath, const std::string& cacheDir) {
  if (cacheDir.empty() || scenePath.empty()) return {};
  // One copy per scene file, named by where the file is (an edit then replaces its copy rather
  // than leaving the old one behind); what it holds is trusted by the files' content.
  std::error_code error;
  std::string where = std::filesystem::absolute(scenePath, error).lexically_normal().string();
  if (error) where = scenePath;
  char name[32];
  std::snprintf(name, sizeof name, "scene-%016llx.bdcache", static_cast<unsigned long long>(Fnv(where)));
  return cacheDir + "/" + name;
}

std::string SceneCachePath(const std::string& scenePath) { return SceneCachePath(scenePath, ResolveCacheDir()); }

std::string CompileSceneDesc(const SceneDesc& desc) {
  // Gives the bare description, without the magic, fingerprint, file list and checksum that
  // FromCache demands. Empty text means it holds a value that cannot be stored; a real result is
  // not empty, as its counts alone take space.
  Writer w;
  w.Desc(desc);
  return w.ok ? w.out.bytes() : std::string();
}

std::shared_ptr<const SceneDesc> ReadSceneCache(const SceneRegistry& registry, const std::string& path,
                                                const std::string& bytes) {
  try {
    std::vector<std::string> files;
    return FromCache(registry, path, bytes, files);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string SealSceneCache(const SceneRegistry& registry, const std::vector<std::string>& files,
                           const std::string& body) {
  std::vector<std::string> texts(files.size());
  for (size_t i = 0; i < files.size(); ++i) ReadSceneText(files[i], texts[i]);
  Out out;
  Header(out, registry, files, texts);
  out.bytes() += body;
  out.Raw(Fnv(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

std::string ChecksumSceneCache(const SceneRegistry& registry, std::string bytes) {
  if (bytes.size() >= 16) {
    const uint64_t fingerprint = Fingerprint(registry);
    std::memcpy(bytes.data() + 8, &fingerprint, 8);
  }
  const uint64_t sum = Fnv(bytes.data(), bytes.size());
  bytes.append(reinterpret_cast<const char*>(&sum), 8);
  return bytes;
}

SceneLoadResult LoadSceneCached(const SceneRegistry& registry, const std::string& path, const std::string& cacheFile,
                                bool* fromCache) {
  if (fromCache) *fromCache = false;
  if (cacheFile.empty()) return SceneLoader(registry).LoadFile(path);  // nowhere to keep a copy
  // A cache is only ever a shortcut: whatever is wrong with it, the start goes on from the files.
  try {
    std::string bytes;
    std::vector<std::string> files;  // the loader's list of files, for a recording's scene hash
    if (ReadCacheFile(cacheFile, bytes)) {
      if (auto desc = FromCache(registry, path, bytes, files)) {
        if (fromCache) *fromCache = true;
        SceneLoadResult r;
        r.desc = std::move(desc);
        r.files = std::move(files);
        return r;
      }
    }
  } catch (const std::exception&) {
  }
  std::vector<std::string> texts;
  SceneLoadResult r = SceneLoader(registry).LoadFile(path, &texts);
  if (r.ok()) {
    try {
      WriteCache(registry, *r.desc, r.files, texts, cacheFile);
    } catch (const std::exception&) {
      // Not written: the next start reads the files again.
    }
  }
  return r;
}

}  // namespace bd
