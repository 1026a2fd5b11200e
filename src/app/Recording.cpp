#include "app/Recording.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/Display.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/ParseNumber.h"
#include "platform/core/Screen.h"
#include "platform/core/Random.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "progress/levelPlayer.h"

namespace bd {

namespace {

constexpr const char* kMagic = "burrowdash-recording 1";
constexpr const char* kSaveFile = "/Burrowdash.dat";
constexpr size_t kSaveBytes = 4096;
/// The largest recording replayed: hours of play (a frame is a few bytes, a touch some twenty),
/// far below what would hurt (/dev/zero or a huge file is refused before it is read).
constexpr size_t kMaxRecordingBytes = size_t(64) << 20;
/// The longest line: the save line (4 KiB in hex) with room to spare.
constexpr size_t kMaxLineBytes = 16384;
/// Messages quote at most this much of a line, however long the line is.
constexpr size_t kMaxQuoted = 80;
/// The replays' data directories: "<temp>/bd-replay-<pid>-XXXXXX", removed by a later replay
/// when the process that made one is gone (killed before it could remove it itself).
constexpr const char* kReplayDirPrefix = "bd-replay-";

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Text(const std::string& s) {
    Bytes(s.data(), s.size());
    Bytes("", 1);  // a separator, so "ab"+"c" and "a"+"bc" differ
  }
  template <typename T>
  void Value(const T& v) {
    // Hashes the value's own bytes, so its type and width count, and 0.0 and -0.0 differ. Use it
    // only for types without padding, whose bytes would be arbitrary.
    Bytes(&v, sizeof v);
  }
  std::string Hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }
};

const char* KindName(TouchEvent::Kind k) {
  switch (k) {
    case TouchEvent::Kind::Down: return "down";
    case TouchEvent::Kind::Move: return "move";
    case TouchEvent::Kind::Hold: return "hold";
    case TouchEvent::Kind::Up: return "up";
    case TouchEvent::Kind::Cancel: return "cancel";
  }
  return "?";
}

bool KindFrom(const std::string& s, TouchEvent::Kind& k) {
  for (auto kind : {TouchEvent::Kind::Down, TouchEvent::Kind::Move, TouchEvent::Kind::Hold, TouchEvent::Kind::Up,
                    TouchEvent::Kind::Cancel}) {
    if (s == KindName(kind)) {
      k = kind;
      return true;
    }
  }
  return false;
}

void HashTree(Fnv& f, const SceneObject& o) {
  f.Text(o.name());
  f.Value(o.activeSelf());
  const Vec3 p = o.localPosition();
  const Quat q = o.localRotation();
  const Vec3 s = o.localScale();
  for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) f.Value(v);
  for (const SceneObject* c : o.children()) HashTree(f, *c);
}

struct Recording {
  uint64_t seed = 0;
  std::string scene;
  std::map<std::string, int> prefs;
  std::vector<uint8_t> save;
  bool hasSave = false;
  long long stepTicks = 0;  ///< 0: the default 0.02 s
  std::optional<Screen> screen;  ///< the screen the run started on (absent in old recordings)
  struct Frame {
    std::vector<TouchEvent> events;
    std::optional<Screen> screen;  ///< the window was resized before this frame
    long long ticks = 0;
  };
  std::vector<Frame> frames;
  std::string state;
};

/// `text` cut to kMaxQuoted characters, for a message.
std::string Quoted(std::string_view text) {
  if (text.size() <= kMaxQuoted) return std::string(text);
  return std::string(text.substr(0, kMaxQuoted)) + "...";
}

/// Splits `text` into lines, each without its line end ("\n" or "\r\n": a copy made on another
/// system replays too); false at the first line longer than kMaxLineBytes.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  /// The next line into `line`; false at the end.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

/// The words of one line with the column each starts at (1-based), for messages that point at
/// the word that is wrong.
struct Word {
  std::string_view text;
  size_t column = 1;
};

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back({line.substr(start, i - start), start + 1});
  }
  return words;
}

bool Parse(std::string_view text, const std::string& name, Recording& r, std::string& error) {
  Lines lines(text);
  std::string_view view;
  int n = 0;
  size_t column = 1;
  auto fail = [&](const std::string& why) {
    error = name + ":" + std::to_string(n) + ":" + std::to_string(column) + ": " + why;
    return false;
  };
  const std::string notOne = "not a recording (the first line is \"" + std::string(kMagic) + "\")";
  n = 1;
  if (!lines.Next(view) || view != kMagic) return fail(notOne);
  Recording::Frame frame;
  while (lines.Next(view)) {
    ++n;
    column = 1;
    if (view.size() > kMaxLineBytes) {
      return fail("a line of " + std::to_string(view.size()) + " characters (at most " +
                  std::to_string(kMaxLineBytes) + "): \"" + Quoted(view) + "\"");
    }
    const std::vector<Word> words = SplitWords(view);
    if (words.empty()) continue;
    const std::string_view what = words[0].text;
    // Every item has exactly its words; `usage` says what they are when one is missing, extra,
    // or not a number.
    auto expect = [&](size_t count, const std::string& usage) {
      if (words.size() == count) return true;
      column = words.size() < count ? view.size() + 1 : words[count].column;
      fail((words.size() < count ? "missing a word: " : "more than ") + usage);
      return false;
    };
    auto number = [&](size_t i, auto& out, const std::string& usage) {
      if (ParseNumber(words[i].text, out)) return true;
      column = words[i].column;
      fail("\"" + Quoted(words[i].text) + "\" is not a number: " + usage);
      return false;
    };
    if (what == "seed") {
      const std::string usage = "a seed is \"seed N\"";
      if (!expect(2, usage) || !number(1, r.seed, usage)) return false;
    } else if (what == "scene") {
      if (!expect(2, "the scene is \"scene HASH\"")) return false;
      r.scene = words[1].text;
    } else if (what == "pref") {
      const std::string usage = "a preference is \"pref KEY VALUE\"";
      if (!expect(3, usage) || !number(2, r.prefs[std::string(words[1].text)], usage)) return false;
    } else if (what == "save") {
      if (!expect(2, "the save file is \"save HEX\"")) return false;
      const std::string_view hex = words[1].text;
      column = words[1].column;
      if (hex.size() % 2 || hex.size() > 2 * kSaveBytes) return fail("save needs whole bytes in hex, at most 4 KiB");
      for (size_t i = 0; i < hex.size(); i += 2) {
        uint8_t byte = 0;
        if (!ParseNumber(hex.substr(i, 2), byte, 16)) {
          column = words[1].column + i;
          return fail("save needs whole bytes in hex, at most 4 KiB");
        }
        r.save.push_back(byte);
      }
      r.hasSave = true;
    } else if (what == "step") {
      const std::string usage = "a step is \"step TICKS\", 1 to 750";
      if (!expect(2, usage) || !number(1, r.stepTicks, usage)) return false;
      if (r.stepTicks < 1 || r.stepTicks > 750) return fail(usage);
    } else if (what == "screen") {
      const std::string usage = "a screen is \"screen WIDTH HEIGHT\" in pixels, 16 to 8192";
      Screen screen;
      if (!expect(3, usage) || !number(1, screen.width, usage) || !number(2, screen.height, usage)) return false;
      if (screen.width < 16 || screen.width > 8192 || screen.height < 16 || screen.height > 8192) {
        column = words[1].column;
        return fail(usage);
      }
      // Before the first frame: the screen the run started on; later: a window resized.
      if (r.frames.empty() && frame.events.empty() && !frame.screen) {
        r.screen = screen;
      } else {
        frame.screen = screen;
      }
    } else if (what == "t") {
      const std::string usage = "a touch is \"t KIND FINGER X Y\"";
      TouchEvent e;
      if (!expect(5, usage)) return false;
      if (!KindFrom(std::string(words[1].text), e.kind)) {
        column = words[1].column;
        return fail("\"" + Quoted(words[1].text) + "\" is not a touch (down, move, hold, up, cancel): " + usage);
      }
      if (!number(2, e.fingerId, usage) || !number(3, e.position.x, usage) || !number(4, e.position.y, usage)) {
        return false;
      }
      frame.events.push_back(e);
    } else if (what == "f") {
      const std::string usage = "a frame is \"f TICKS\"";
      if (!expect(2, usage) || !number(1, frame.ticks, usage)) return false;
      if (frame.ticks < 0) {
        column = words[1].column;
        return fail(usage);
      }
      r.frames.push_back(std::move(frame));
      frame = {};
    } else if (what == "state") {
      if (!expect(2, "the end state is \"state HASH\"")) return false;
      r.state = words[1].text;
    } else {
      return fail("unknown line \"" + Quoted(what) + "\"");
    }
  }
  return true;
}

}  // namespace

std::string HashSceneFiles(const std::vector<std::string>& files) {
  Fnv f;
  for (const std::string& file : files) {
    // Only the last part of the path is hashed, so the same files in another directory give the
    // same hash; their order still matters.
    f.Text(std::filesystem::path(file).filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    f.Text(bytes);
  }
  return f.Hex();
}

std::string StateHash(Engine& engine) {
  Fnv f;
  f.Value(engine.time().frameCount());
  f.Value(engine.time().gameTime());
  f.Value(game::levelPlayer::thelevel);
  for (const auto& [k, v] : engine.prefs().All()) {
    f.Text(k);
    f.Value(v);
  }
  // Without a scene the hash covers just the clock, the level and the preferences.
  if (engine.HasScene()) {
    for (const SceneObject* o : engine.scene().roots()) HashTree(f, *o);
  }
  return f.Hex();
}

bool Recorder::Open(const std::string& path, uint64_t seed, const std::string& sceneHash, Prefs& prefs,
                    const std::string& dataDir, double physicsStep, const Screen& screen, std::string& error) {
  out_.open(path, std::ios::trunc);
  if (!out_) {
    error = path + ": cannot write the recording";
    return false;
  }
  out_ << kMagic << "\nseed " << seed << "\nscene " << sceneHash << '\n';
  screen_ = screen;
  out_ << "screen " << screen.width << ' ' << screen.height << '\n';
  if (const long long step = std::llround(physicsStep * 3000.0); step != 60) out_ << "step " << step << '\n';
  for (const auto& [k, v] : prefs.All()) out_ << "pref " << k << ' ' << v << '\n';
  const ReadResult save = ReadFileHead(dataDir + kSaveFile, kSaveBytes);
  if (save.status == ReadStatus::Ok) {
    out_ << "save ";
    char hex[3];
    for (uint8_t b : save.bytes) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      out_ << hex;
    }
    out_ << '\n';
  }
  out_.flush();
  return true;
}

void Recorder::PushTouch(const TouchEvent& event) { pending_.push_back(event); }

void Recorder::BeginFrame(Engine& engine) {
  // A window that changed size (a phone turned, a desktop window dragged) steers and lays out
  // the canvas differently from here on, so the replay must change size at the same frame.
  if (engine.screen().width != screen_.width || engine.screen().height != screen_.height) {
    screen_ = engine.screen();
    out_ << "screen " << screen_.width << ' ' << screen_.height << '\n';
  }
  // Nine significant digits give back every float bit for bit: a finger between pixels (the
  // bot's, a window's scaled coordinates) replays exactly where it was.
  char line[96];
  for (const TouchEvent& e : pending_) {
    std::snprintf(line, sizeof line, "t %s %d %.9g %.9g\n", KindName(e.kind), e.fingerId, double(e.position.x),
                  double(e.position.y));
    out_ << line;
  }
  pending_.clear();
  out_ << "f " << std::llround(double(engine.time().frameTime()) * 3000.0) << '\n';
}

void Recorder::Finish(Engine& engine) {
  // A second call, or one without an open file, does nothing, so one state line is written at
  // most.
  if (finished_ || !out_.is_open()) return;
  finished_ = true;
  out_ << "state " << StateHash(engine) << '\n';
  out_.close();
}

namespace {

/// Swallows the window's touches: a replay plays only what was recorded.
class NoTouches : public TouchSink {
 public:
  void PushTouch(const TouchEvent&) override {}
};

/// Removes the replay directories of processes that are gone: a replay killed mid-way cannot
/// remove its own. Only directories of this user, never followed through a link.
void RemoveStaleReplayDirs(const std::filesystem::path& temp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kReplayDirPrefix)) continue;
    const std::string_view rest = std::string_view(name).substr(std::strlen(kReplayDirPrefix));
    long pid = 0;
    const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (err != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-' || pid <= 0) {
      continue;
    }
    if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;  // still replaying
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::error_code removeError;
    std::filesystem::remove_all(entry.path(), removeError);
  }
}

/// Reads the recording: a regular file of at most kMaxRecordingBytes (a device, a FIFO or a
/// directory is refused before a byte is read). "" on success, else the problem.
std::string ReadRecording(const std::string& path, std::string& text) {
  const ReadResult file = ReadFileCapped(path, kMaxRecordingBytes);
  switch (file.status) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return "no such file";
    case ReadStatus::TooLarge:
      return "more than " + std::to_string(kMaxRecordingBytes >> 20) + " MiB; not a recording";
    case ReadStatus::Failed: return "cannot read the recording (not a regular file, or not readable)";
  }
  text.assign(file.bytes.begin(), file.bytes.end());
  return "";
}

}  // namespace

int ReplayGame(const AppOptions& options) {
  std::string text;
  if (const std::string problem = ReadRecording(options.replay, text); !problem.empty()) {
    std::cerr << options.replay << ": " << problem << '\n';
    return 2;
  }
  Recording rec;
  std::string error;
  if (!Parse(text, options.replay, rec, error)) {
    std::cerr << error << '\n';
    return 2;
  }
  SceneRegistry registry;
  RegisterAllClasses(registry);
  const std::string scenePath = options.scene.empty() ? DefaultScenePath() : options.scene;
  const SceneLoadResult scene = SceneLoader(registry).LoadFile(scenePath);
  if (!scene.ok()) {
    for (const std::string& e : scene.errors) std::cerr << e << '\n';
    return 2;
  }
  if (const std::string hash = HashSceneFiles(scene.files); hash != rec.scene) {
    std::cerr << options.replay << ": recorded with another scene (" << rec.scene << ", this one is " << hash
              << ")\n";
    return 2;
  }

  // The recorded progress, in a store and a data directory of the replay's own.
  MemoryPrefs prefs;
  for (const auto& [k, v] : rec.prefs) prefs.SetInt(k, v);
  MemoryAnalytics analytics;
  std::error_code tempError;
  std::filesystem::path temp = std::filesystem::temp_directory_path(tempError);
  if (tempError) temp = "/tmp";
  RemoveStaleReplayDirs(temp);
  std::string tmpl = (temp / (kReplayDirPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) {
    std::cerr << "burrowdash: cannot make a directory for the replay\n";
    return 1;
  }
  const std::string dataDir = tmpl;
  if (rec.hasSave) WriteFileAtomic(dataDir + kSaveFile, rec.save);
  Random::Seed(rec.seed);

  int status = 0;
  {
    std::unique_ptr<Display> display;
    if (!options.headless) {
      display = Display::Open({options.width, options.height, false}, error);
      if (!display) std::cerr << "burrowdash: no display (" << error << "); replaying headless\n";
    }
    Engine engine({&prefs, &analytics, dataDir});
    // Headless, the run's own screen unless --screen asks for another (to see what the same
    // touches do on another phone); a window's drawable size sets it in a windowed replay.
    const bool recordedScreen = rec.screen && !options.screenGiven;
    if (!display) engine.screen() = recordedScreen ? *rec.screen : Screen{options.screenWidth, options.screenHeight};
    if (rec.stepTicks > 0) engine.SetPhysicsStep(double(rec.stepTicks) / 3000.0);
    NoTouches ignored;
    TouchInput* input = nullptr;
    AddGameSystems(engine, [&](TouchSink& touches) {
      input = dynamic_cast<TouchInput*>(&touches);
      if (display) display->AddInputSystem(engine, ignored);
    });
    if (display) display->AddRenderSystem(engine);
    engine.LoadScene(scene.desc);
    const auto started = std::chrono::steady_clock::now();
    long long ticks = 0;
    for (const Recording::Frame& frame : rec.frames) {
      if (frame.screen && recordedScreen && !display) engine.screen() = *frame.screen;
      for (const TouchEvent& e : frame.events) input->Feed(e);
      engine.RunFrame(double(frame.ticks) / 3000.0);
      ticks += frame.ticks;
      if (display && display->visible()) {
        if (engine.quitRequested()) break;
        std::this_thread::sleep_until(started + std::chrono::microseconds(ticks * 1000 / 3));
      }
    }
    const std::string state = StateHash(engine);
    std::cout << "state " << state << '\n';
    if (rec.state.empty()) {
      std::cout << "replayed " << rec.frames.size() << " frames; the recording holds no state to compare\n";
    } else if (rec.state == state) {
      std::cout << "replayed " << rec.frames.size() << " frames: the same state as recorded\n";
    } else {
      std::cout << "replayed " << rec.frames.size() << " frames: the state differs from the recorded " << rec.state
                << '\n';
      status = 1;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return status;
}

}  // namespace bd
