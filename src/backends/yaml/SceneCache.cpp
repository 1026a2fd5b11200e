/*
 * Keeps a binary copy of a loaded scene so that a later start can skip most of the YAML parsing.
 * LoadSceneCached first tries FromCache, which accepts the copy only if its checksum, its
 * fingerprint and the hash of each source file match; otherwise the scene is loaded from its files
 * and WriteCache stores it anew. Writer and Reader are mirror images: a change to the order, type
 * or size of what one handles must be made in the other, along with kMagic. Subsystem sections are
 * not in the copy; their text is parsed again and handed to their readers.
 */
#include "backends/yaml/SceneCache.h"

#if defined(__linux__)
#include <sys/auxv.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backends/yaml/SceneSections.h"

namespace bd {
namespace {

// Bump when the layout below changes.
constexpr char kMagic[8] = {'B', 'D', 'S', 'C', 'E', 'N', 'E', '1'};

// Mixes in one byte at a time, xor first and then multiply, with unsigned wraparound. Passing an
// earlier result as `h` continues that hash, so hashing "ab" and then "c" gives the same as "abc".
uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) { return Fnv(s.data(), s.size(), h); }

/// What the cache depends on besides the files: the program that wrote it (a new build may check
/// scenes differently), every class, its fields and their types.
uint64_t Fingerprint(const ClassRegistry& registry) {
  uint64_t h = Fnv(kMagic, sizeof kMagic);
#if defined(__linux__)
  // The file the process was started from (under valgrind too, where /proc/self/exe is the tool).
  const auto* exe = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  struct stat self {};
  // getauxval gives 0 when the entry is absent, hence the fallback. If stat fails, the fingerprint
  // rests on the magic and the classes alone.
  if (::stat(exe ? exe : "/proc/self/exe", &self) == 0) {
    // Size and modification time stand in for the program's contents, which saves reading the
    // whole binary at each start.
    h = Fnv(&self.st_size, sizeof self.st_size, h);
    h = Fnv(&self.st_mtim, sizeof self.st_mtim, h);
  }
#endif
  for (const std::string& name : registry.Names()) {
    // The separators keep names apart: without them the classes "ab", "c" and "a", "bc" would hash
    // alike. The order of names and fields counts too, so it has to be the same from run to run.
    h = Fnv(name + "\n", h);
    for (const FieldInfo& f : registry.Find(name)->fields) h = Fnv(f.name + ":" + std::to_string(int(f.type)) + "\n", h);
  }
  return h;
}

// Reads in binary mode so the hashes cover the exact bytes. An empty file succeeds with empty
// text; if the file cannot be opened, `out` is left alone.
bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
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
  // The pointer to the template means nothing in another run, so only its name and whether it was
  // set are kept; the Reader finds the template again by name.
  void Template(const TemplateRef& t) {
    out.Raw(uint8_t(t.IsSet()));
    out.Str(t.name);
  }
  void Val(const Value& v) {
    // The position of the type within Value is the tag. Reader::Val switches on the same numbers,
    // so reordering the types of Value means changing its cases and kMagic.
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
      // Classes and fields go by name, as their pointers hold only for this process; the Reader
      // looks them up in the registry.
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
  // The extensions are left out, so data from subsystem sections has to be read again by whoever
  // restores the description.
  void Desc(const SceneDesc& d) {
    out.Str(d.file);
    out.Raw(d.settings.fogColor);
    out.Raw(uint8_t(d.settings.fog));
    out.Raw(d.settings.fogStart);
    out.Raw(d.settings.fogEnd);
    out.U32(uint32_t(d.templates.size()));
    // All names go before the first body, so that a body can refer to a template whose own body
    // comes later.
    for (const auto& [name, t] : d.templates) out.Str(name);
    for (const auto& [name, t] : d.templates) Object(t);
    out.U32(uint32_t(d.objects.size()));
    for (const ObjectDesc& o : d.objects) Object(o);
  }
};

// Reading ---------------------------------------------------------------------------------------

struct Reader {
  // Fills `desc` in place. After a false result it is half filled and must be thrown away.
  In& in;
  const ClassRegistry& registry;
  SceneDesc& desc;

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
    // A reference that was not set keeps its name but gets no template, and the name need not
    // exist.
    if (!set) return true;
    auto it = desc.templates.find(t.name);
    if (it == desc.templates.end()) return false;
    // Points into the description's own table, so the reference is good only as long as this
    // SceneDesc and its entry live.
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
    return true;
  }
  template <typename T>
  bool List(std::vector<T>& list) {
    uint32_t n;
    // Checked before the resize, so a damaged count cannot ask for a huge allocation: with 12
    // bytes left, a list of 4 floats is refused because 12 / 4 = 3.
    if (!in.Count(n, sizeof(T))) return false;
    list.resize(n);
    for (T& e : list) {
      if (!in.Raw(e)) return false;
    }
    return true;
  }
  bool Val(Value& v) {
    uint8_t index;
    if (!in.Raw(index)) return false;
    // The numbers are positions within Value, as Writer::Val wrote them. A number without a case,
    // such as those of live references, refuses the cache.
    switch (index) {
      case 0: v = std::monostate{}; return true;
      case 1: return ReadAs<int>(v);
      case 2: return ReadAs<float>(v);
      case 3: return ReadAs<bool>(v);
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
        // A template reference takes at least 5 bytes: one for the flag and four for the length of
        // its name.
        if (!in.Count(n, 5)) return false;
        std::vector<TemplateRef> l(n);
        for (TemplateRef& t : l) {
          if (!Template(t)) return false;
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
        // Each path takes at least the 4 bytes of its length.
        if (!in.Count(n, 4)) return false;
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
  template <typename T>
  bool ReadAs(Value& v) {
    T x;
    if (!in.Raw(x)) return false;
    v = x;
    return true;
  }
  bool Object(ObjectDesc& o, int depth) {
    // Bounds the recursion. Top-level objects have depth 0, so 65 levels fit; a scene nested
    // deeper is loaded from its files each time.
    if (depth > 64) return false;
    uint8_t active;
    int32_t layer;
    uint32_t n;
    // The operands of || run from left to right, so this line is the read order and must follow
    // Writer::Object. The sizes given to Count are only lower bounds: a component takes at least 4
    // + 1 + 12 + 4 = 21 bytes, so 9 refuses no valid count.
    if (!in.Str(o.name) || !in.Str(o.tag) || !in.Raw(layer) || !in.Raw(active) || !in.Raw(o.position) ||
        !in.Raw(o.rotation) || !in.Raw(o.scale) || !Loc(o.loc) || !in.Count(n, 9))
      return false;
    o.layer = layer;
    o.active = active != 0;
    o.components.resize(n);
    for (ComponentDesc& c : o.components) {
      std::string cls;
      uint8_t enabled;
      uint32_t fields;
      // A class that the registry does not know refuses the cache. c.cls must be set here, because
      // the fields below are looked up in it.
      if (!in.Str(cls) || !(c.cls = registry.Find(cls)) || !in.Raw(enabled) || !Loc(c.loc) || !in.Count(fields, 5))
        return false;
      c.enabled = enabled != 0;
      c.fields.resize(fields);
      for (FieldDesc& f : c.fields) {
        std::string name;
        if (!in.Str(name) || !(f.field = c.cls->FindField(name)) || !Val(f.value) || !Loc(f.loc)) return false;
      }
    }
    if (!in.Count(n, 8)) return false;
    o.children.resize(n);
    for (ObjectDesc& c : o.children) {
      if (!Object(c, depth + 1)) return false;
    }
    return true;
  }
  // Expects an empty description, since a template name that is already present counts as damage.
  bool Desc() {
    uint8_t fog;
    uint32_t n;
    if (!in.Str(desc.file) || !in.Raw(desc.settings.fogColor) || !in.Raw(fog) || !in.Raw(desc.settings.fogStart) ||
        !in.Raw(desc.settings.fogEnd) || !in.Count(n, 4))
      return false;
    desc.settings.fog = fog != 0;
    std::vector<ObjectDesc*> templates;
    for (uint32_t i = 0; i < n; ++i) {
      std::string name;
      if (!in.Str(name)) return false;
      // The entries are made empty first, so that Template can find and point to those not read
      // yet.
      auto [it, added] = desc.templates.emplace(name, ObjectDesc{});
      if (!added) return false;
      // These pointers are kept while further entries are added, so the table must be a map that
      // does not move its entries. The list holds the order in which the bodies were written,
      // whatever the order of the map.
      templates.push_back(&it->second);
    }
    for (ObjectDesc* t : templates) {
      if (!Object(*t, 0)) return false;
    }
    if (!in.Count(n, 8)) return false;
    desc.objects.resize(n);
    for (ObjectDesc& o : desc.objects) {
      if (!Object(o, 0)) return false;
    }
    return true;
  }
};

// The scene's files ------------------------------------------------------------------------------

bool IsLoaderKey(std::string_view key) {
  // The content of these keys is covered by the cached description or, for `include`, by the list
  // of files. Other top-level keys count as subsystem sections.
  return key == "objects" || key == "templates" || key == "settings" || key == "include";
}

struct SourceFile {
  std::string path;
  std::string text;
  bool hasSections = false;  // top-level keys beyond objects, templates, settings and include
};

/// The files the loader reads for `path`, in its order: the file, then its includes depth first,
/// each once, relative to the including file.
bool CollectFiles(const std::string& file, std::string text, int depth, std::set<std::string>& seen,
                  std::vector<SourceFile>& out) {
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception&) {
    // A false result at any depth means that no cache is written; it is not reported as an error.
    return false;
  }
  if (!root.IsMap()) return false;
  SourceFile f{file, std::move(text)};
  for (const auto& kv : root) {
    const std::string key = kv.first.Scalar();
    if (!IsLoaderKey(key)) f.hasSections = true;
  }
  // Added before its includes are followed, so the scene itself is the first entry, which
  // FromCache relies on.
  out.push_back(std::move(f));
  const YAML::Node include = root["include"];
  if (!include) return true;
  if (!include.IsSequence()) return false;
  // Includes in "levels/a.yaml" are looked up under "levels/", those in "a.yaml" in the working
  // directory. An entry starting with '/' is taken as it is.
  const std::string dir = file.find('/') == std::string::npos ? "" : file.substr(0, file.rfind('/') + 1);
  for (const auto& entry : include) {
    if (!entry.IsScalar()) return false;
    const std::string path = entry.Scalar().starts_with('/') ? entry.Scalar() : dir + entry.Scalar();
    // A path gathered before is skipped, which also ends a circle of includes.
    if (!seen.insert(path).second) continue;
    std::string t;
    // The scene has depth 0, so a chain of includes can reach nine files below it before the
    // collection gives up.
    if (depth > 8 || !ReadWhole(path, t) || !CollectFiles(path, std::move(t), depth + 1, seen, out)) return false;
  }
  return true;
}


/// The file's text with every line outside the subsystems' sections blanked, so that only those
/// are parsed and every line keeps its number. Files whose top level is not plain `key:` lines at
/// the left margin come back whole.
std::string SectionsOnly(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool keep = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // Only a line starting at the left margin can open a new key. Indented, blank and comment
    // lines follow the key above them, so `keep` holds until the next one.
    if (!line.empty() && line[0] != ' ' && line[0] != '#' && line[0] != '\r') {
      size_t k = 0;
      while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_')) ++k;
      // A quoted key, a list item or "---" at the left margin does not fit the simple pattern, and
      // then blanking lines could cut through a value.
      if (k == 0 || k >= line.size() || line[k] != ':') return text;
      keep = !IsLoaderKey(line.substr(0, k));
    }
    if (keep) out.append(line);
    out += '\n';
    start = end + 1;
  }
  return out;
}

/// The description from a cache whose files all still hash the same, or nullptr.
std::shared_ptr<const SceneDesc> FromCache(const SceneRegistry& registry, const std::string& path,
                                           const std::string& stored, std::vector<std::string>& read) {
  // The last 8 bytes hash the rest: a damaged byte anywhere, even inside a name, refuses the cache.
  if (stored.size() < 8) return nullptr;
  uint64_t sum;
  std::memcpy(&sum, stored.data() + stored.size() - 8, 8);
  if (Fnv(stored.data(), stored.size() - 8) != sum) return nullptr;
  // The checksum is cut off so that the description ends exactly where the bytes do, as the AtEnd
  // test below requires.
  const std::string bytes = stored.substr(0, stored.size() - 8);
  In in(bytes);
  char magic[sizeof kMagic];
  uint64_t fingerprint;
  uint32_t files;
  // A file record takes at least 13 bytes: 4 for the length of the path, 8 for the hash and 1 for
  // the flag. The list cannot be empty, as it holds at least the scene.
  if (!in.Raw(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.Raw(fingerprint) ||
      fingerprint != Fingerprint(registry.classes) || !in.Count(files, 13) || files == 0)
    return nullptr;
  std::vector<SourceFile> sources(files);
  for (uint32_t i = 0; i < files; ++i) {
    uint64_t hash;
    uint8_t sections;
    SourceFile& f = sources[i];
    if (!in.Str(f.path) || !in.Raw(hash) || !in.Raw(sections)) return nullptr;
    // The path is compared as text, so a cache written for the same scene under another spelling
    // is refused; the stored description carries the old spelling too.
    if (i == 0 && f.path != path) return nullptr;
    // The text is kept after hashing, because the sections below are parsed from it without a
    // second read of the file.
    if (!ReadWhole(f.path, f.text) || Fnv(f.text) != hash) return nullptr;
    f.hasSections = sections != 0;
    // Filled even if the cache is refused further on, so the caller may use the list only along
    // with a description.
    read.push_back(f.path);
  }
  auto desc = std::make_shared<SceneDesc>();
  Reader reader{in, registry.classes, *desc};
  // Bytes left over mean that the reader and the writer disagree about the layout, so the result
  // is not used.
  if (!reader.Desc() || !reader.in.AtEnd()) return nullptr;
  // The subsystems' own sections, from their files, as the loader reads them.
  for (const SourceFile& f : sources) {
    if (!f.hasSections) continue;
    ParseErrors errors(f.path);
    try {
      // Must come after the description is restored, because section readers look things up in it,
      // as the machine reader does with object paths and templates. The files go in the loader's
      // order.
      registry.sections.ReadSections(YAML::Load(SectionsOnly(f.text)), *desc, errors);
    } catch (const YAML::Exception&) {
      return nullptr;
    }
    // The errors are dropped here on purpose: the caller then loads the scene in full, and that
    // load does the reporting.
    if (!errors.list().empty()) return nullptr;
  }
  return desc;
}

// Gives up silently at each failure, since the scene is loaded already and a missing cache only
// means parsing again next time.
void WriteCache(const SceneRegistry& registry, const std::string& path, const SceneDesc& desc,
                const std::string& cacheFile) {
  std::string text;
  if (!ReadWhole(path, text)) return;
  std::vector<SourceFile> sources;
  std::set<std::string> seen;
  if (!CollectFiles(path, std::move(text), 0, seen, sources)) return;
  Writer w;
  w.out.Raw(kMagic);
  w.out.Raw(Fingerprint(registry.classes));
  w.out.U32(uint32_t(sources.size()));
  // The fields of each record and their order must match the loop at the start of FromCache.
  for (const SourceFile& f : sources) {
    w.out.Str(f.path);
    w.out.Raw(Fnv(f.text));
    w.out.Raw(uint8_t(f.hasSections));
  }
  w.Desc(desc);
  if (!w.ok) return;
  // Has to be written last, as it covers all bytes before it, the magic and the fingerprint
  // included.
  w.out.Raw(Fnv(w.out.bytes().data(), w.out.bytes().size()));
  // Whole or not at all: a reader never sees half a cache, even with several games starting.
  const std::string tmp = cacheFile + ".tmp" + std::to_string(::getpid());
  {
    // The process id in the name keeps games that start together from writing into one temporary
    // file. It lies beside the cache file, so the rename stays within one file system and replaces
    // the old cache in one step.
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    if (!o) return;
    o.write(w.out.bytes().data(), std::streamsize(w.out.bytes().size()));
    if (!o) {
      std::remove(tmp.c_str());
      return;
    }
  }
  // The stream was closed at the end of the block above, so its buffer is written out before the
  // file takes its final name.
  if (std::rename(tmp.c_str(), cacheFile.c_str()) != 0) std::remove(tmp.c_str());
}

}  // namespace

std::string SceneCachePath(const std::string& scenePath) {
  // "levels/a.yaml" gives "levels/.a.yaml.bdcache", and "a.yaml" gives ".a.yaml.bdcache".
  const size_t slash = scenePath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : scenePath.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
  return dir + "." + base + ".bdcache";
}

std::string CompileSceneDesc(const SceneDesc& desc) {
  // Gives the bare description, without the magic, fingerprint, file list and checksum that
  // FromCache demands. Empty text means it holds a value that cannot be stored; a real result is
  // not empty, as its counts alone take space.
  Writer w;
  w.Desc(desc);
  return w.ok ? w.out.bytes() : std::string();
}

SceneLoadResult LoadSceneCached(const SceneRegistry& registry, const std::string& path, const std::string& cacheFile,
                                bool* fromCache) {
  // Set before anything else so that the flag is right on both ways out; callers who don't need it
  // pass null.
  if (fromCache) *fromCache = false;
  std::string bytes;
  if (ReadWhole(cacheFile, bytes)) {
    std::vector<std::string> files;  // the loader's list of files, for a recording's scene hash
    if (auto desc = FromCache(registry, path, bytes, files)) {
      if (fromCache) *fromCache = true;
      SceneLoadResult r;
      r.desc = std::move(desc);
      r.files = std::move(files);
      return r;
    }
  }
  SceneLoadResult r = SceneLoader(registry).LoadFile(path);
  // Only a successful load is stored, so a scene with errors is read in full, and its errors
  // reported, on the next try as well.
  if (r.ok()) WriteCache(registry, path, *r.desc, cacheFile);
  return r;
}

}  // namespace bd
