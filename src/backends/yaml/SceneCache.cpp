#include "backends/yaml/SceneCache.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backends/yaml/SceneSections.h"
#include "platform/storage/Files.h"

namespace bd {
namespace {

// The format's version: bump when the layout below changes.
constexpr char kMagic[8] = {'B', 'D', 'S', 'C', 'E', 'N', 'E', '2'};

/// The largest cache read: far above the shipped scene's (~200 KB), far below what would hurt
/// (a link to /dev/zero or a 4 GiB file is refused before a byte is read).
constexpr long long kMaxCacheBytes = 16 << 20;

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) { return Fnv(s.data(), s.size(), h); }

#if defined(__linux__)
/// The linker's build id of the running program: a hash of its content, so a rebuilt or patched
/// program never takes an older one's cache (a size and a time can stay the same). Empty when the
/// program was linked without one.
std::string BuildId() {
  std::string id;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The first object listed is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const size_t nameSize = (note->n_namesz + 3) & ~size_t(3);
            const size_t descSize = (note->n_descsz + 3) & ~size_t(3);
            const char* name = p + sizeof(ElfW(Nhdr));
            if (name + nameSize + descSize > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              static_cast<std::string*>(out)->assign(name + nameSize, note->n_descsz);
              return 1;
            }
            p = name + nameSize + descSize;
          }
        }
        return 1;
      },
      &id);
  return id;
}
#else
std::string BuildId() { return {}; }
#endif

/// What the cache depends on besides the files: the format, the program that wrote it (a new
/// build may check scenes differently), every class, its fields and their types.
uint64_t Fingerprint(const ClassRegistry& registry) {
  static const std::string buildId = BuildId();
  uint64_t h = Fnv(kMagic, sizeof kMagic);
  h = Fnv(buildId, h);
  for (const std::string& name : registry.Names()) {
    h = Fnv(name + "\n", h);
    for (const FieldInfo& f : registry.Find(name)->fields) {
      h = Fnv(f.name + ":" + std::to_string(int(f.type)) + (f.readOnly ? "r" : "") + "\n", h);
    }
  }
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

class Out {
 public:
  template <typename T>
  void Raw(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void U32(uint32_t v) { Raw(v); }
  void Str(const std::string& s) {
    U32(uint32_t(s.size()));
    bytes_ += s;
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class In {
 public:
  explicit In(const std::string& b) : b_(b) {}
  template <typename T>
  bool Raw(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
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
  }
};

// Reading ---------------------------------------------------------------------------------------

/// Reads a description back as the loader would have made it, or not at all: a cache is a file
/// anyone may have written, checksum and all, so every count is bounded by the loader's limits,
/// every value must have its field's type, and every name obeys the file format's rules. What
/// the loader refuses in a scene file is refused here too.
struct Reader {
  In& in;
  const ClassRegistry& registry;
  SceneDesc& desc;
  /// Objects, components, fields and list entries still allowed: the loader's budget of values.
  size_t budget = SceneLoader::kMaxNodes;
  /// Object references to check once everything is read, with the template they stand in.
  std::vector<std::pair<const ObjectDesc*, ObjectPath>> paths;
  const ObjectDesc* inTemplate = nullptr;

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
      if (!in.Raw(e)) return false;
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
  template <typename T>
  bool ReadAs(Value& v) {
    T x;
    if (!in.Raw(x)) return false;
    v = x;
    return true;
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
    if (!in.Str(o.name) || !in.Str(o.tag) || !in.Raw(layer) || !in.Raw(active) || !in.Raw(o.position) ||
        !in.Raw(o.rotation) || !in.Raw(o.scale) || !Loc(o.loc) || !in.Count(n, 9) || !Spend(n))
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
        !in.Raw(desc.settings.fogStart) || !in.Raw(desc.settings.fogEnd) || !in.Count(n, 4) || !Spend(n))
      return false;
    desc.settings.fog = fog != 0;
    std::vector<ObjectDesc*> templates;
    for (uint32_t i = 0; i < n; ++i) {
      std::string name;
      if (!in.Str(name) || !PlainName(name)) return false;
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
    return PathsResolve();
  }
  /// Every reference names an object, as the loader checks: in its own template's parts first,
  /// then among the scene's objects.
  bool PathsResolve() const {
    for (const auto& [t, p] : paths) {
      if (!(t && TreeHasObjectPath(*t, p)) && !SceneHasObjectPath(desc, p)) return false;
    }
    return true;
  }
};

// The scene's files ------------------------------------------------------------------------------

bool IsLoaderKey(std::string_view key) {
  return key == "objects" || key == "templates" || key == "settings" || key == "include";
}

struct SourceFile {
  std::string path;
  std::string text;
  bool hasSections = false;  // top-level keys beyond objects, templates, settings and include
};

/// Most files one cache may name (the shipped scene has ten).
constexpr uint32_t kMaxFiles = 256;

/// Whether the file's top level has keys beyond the loader's own (the subsystems' sections).
bool HasSections(const std::string& text) {
  const YAML::Node root = YAML::Load(text);
  if (!root.IsMap()) return false;
  for (const auto& kv : root) {
    if (!IsLoaderKey(kv.first.Scalar())) return true;
  }
  return false;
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
    if (!line.empty() && line[0] != ' ' && line[0] != '#' && line[0] != '\r') {
      size_t k = 0;
      while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_')) ++k;
      if (k == 0 || k >= line.size() || line[k] != ':') return text;
      keep = !IsLoaderKey(line.substr(0, k));
    }
    if (keep) out.append(line);
    out += '\n';
    start = end + 1;
  }
  return out;
}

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
      fingerprint != Fingerprint(registry.classes) || !in.Count(files, 13) || files == 0 || files > kMaxFiles)
    return nullptr;
  std::vector<SourceFile> sources(files);
  std::set<std::string> seen;
  for (uint32_t i = 0; i < files; ++i) {
    uint64_t hash;
    uint8_t sections;
    SourceFile& f = sources[i];
    if (!in.Str(f.path) || !in.Raw(hash) || !in.Raw(sections) || sections > 1) return nullptr;
    if ((i == 0 && f.path != path) || !seen.insert(f.path).second) return nullptr;
    // The content as it is now: an edit since the cache was written refuses it.
    if (!ReadSceneText(f.path, f.text).empty() || Fnv(f.text) != hash) return nullptr;
    f.hasSections = sections != 0;
    read.push_back(f.path);
  }
  auto desc = std::make_shared<SceneDesc>();
  Reader reader{in, registry.classes, *desc, SceneLoader::kMaxNodes, {}, nullptr};
  if (!reader.Desc() || !reader.in.AtEnd()) return nullptr;
  // The subsystems' own sections, from their files, as the loader reads them.
  ParseErrors errors(path);
  size_t budget = SceneLoader::kMaxNodes;
  for (const SourceFile& f : sources) {
    if (!f.hasSections) continue;
    errors.SetFile(f.path);
    const YAML::Node root = YAML::Load(SectionsOnly(f.text));
    if (!SceneShapeFits(root, budget, errors)) return nullptr;  // the loader's limits, as for the files
    registry.sections.ReadSections(root, *desc, errors);
    if (!errors.list().empty()) return nullptr;
  }
  // The checks a load runs on the whole scene (a file name outside the data folder, a sound that
  // does not exist, ...): a cache never starts a scene the files would not.
  registry.sections.RunChecks(*desc, errors);
  if (!errors.list().empty()) return nullptr;
  return desc;
}

/// The header of a cache for `files` whose texts are `texts`.
void Header(Out& out, const ClassRegistry& classes, const std::vector<std::string>& files,
            const std::vector<std::string>& texts) {
  out.Raw(kMagic);
  out.Raw(Fingerprint(classes));
  out.U32(uint32_t(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    out.Str(files[i]);
    out.Raw(Fnv(texts[i]));
    out.Raw(uint8_t(HasSections(texts[i])));
  }
}

/// Writes the cache of `desc`, loaded from `files` whose texts were `texts`: keyed on exactly
/// what the loader read, so an edit made while it read leaves a cache that the next start
/// finds stale, never one that stays wrong.
void WriteCache(const SceneRegistry& registry, const SceneDesc& desc, const std::vector<std::string>& files,
                const std::vector<std::string>& texts, const std::string& cacheFile) {
  if (files.empty() || files.size() != texts.size() || files.size() > kMaxFiles) return;
  Writer w;
  Header(w.out, registry.classes, files, texts);
  w.Desc(desc);
  if (!w.ok || w.out.bytes().size() + 8 > size_t(kMaxCacheBytes)) return;
  w.out.Raw(Fnv(w.out.bytes().data(), w.out.bytes().size()));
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

std::string SceneCachePath(const std::string& scenePath) {
  const size_t slash = scenePath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : scenePath.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
  return dir + "." + base + ".bdcache";
}

std::string CompileSceneDesc(const SceneDesc& desc) {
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
  Header(out, registry.classes, files, texts);
  out.bytes() += body;
  out.Raw(Fnv(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

std::string ChecksumSceneCache(const SceneRegistry& registry, std::string bytes) {
  if (bytes.size() >= 16) {
    const uint64_t fingerprint = Fingerprint(registry.classes);
    std::memcpy(bytes.data() + 8, &fingerprint, 8);
  }
  const uint64_t sum = Fnv(bytes.data(), bytes.size());
  bytes.append(reinterpret_cast<const char*>(&sum), 8);
  return bytes;
}

SceneLoadResult LoadSceneCached(const SceneRegistry& registry, const std::string& path, const std::string& cacheFile,
                                bool* fromCache) {
  if (fromCache) *fromCache = false;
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
