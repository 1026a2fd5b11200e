#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

enum class ProgressionStatus { Start, Fail, Complete };

std::string_view ToString(ProgressionStatus status);

/// One progression event as the outbox keeps it.
struct ProgressionEvent {
  ProgressionStatus status = ProgressionStatus::Start;
  std::string progression;
  std::optional<int> score;
  double time = 0;        ///< seconds since the Unix epoch
  std::string session;    ///< random id of the process that sent it
  std::string build;      ///< the game's version
  std::string id;         ///< 32 lowercase hex digits drawn when it entered the outbox
  std::string install;    ///< the install's anonymous id (AnalyticsInstallId)
};

/// The outbox as a sender reads it: on a connection of its own, off the frame. A store backend
/// implements it; a sender is handed a way to open one, so it knows no store.
class AnalyticsOutbox {
 public:
  struct Entry {
    int64_t row = 0;
    ProgressionEvent event;
  };
  virtual ~AnalyticsOutbox() = default;
  /// Up to `limit` of the oldest events. Throws when the outbox cannot be read.
  virtual std::vector<Entry> Oldest(int limit) = 0;
  /// Removes every event up to and including `row` (a delivered batch; newer events stay).
  virtual void RemoveThrough(int64_t row) = 0;
  virtual int Count() = 0;
};
/// Opens the outbox afresh (a sender calls it on its own thread, again after a failure).
using OpenAnalyticsOutbox = std::function<std::unique_ptr<AnalyticsOutbox>()>;

/// The player's choice in the settings panel, kept in the preference store (absent: on, 0 off).
/// Off: nothing is recorded or sent and the outbox is emptied.
inline constexpr std::string_view kShareUsageDataKey = "ShareUsageData";

/// `bytes` bytes from the system's entropy as lowercase hex (never the game's seeded generator:
/// a seeded run must not repeat ids).
std::string RandomHex(int bytes);

/// The analytics client. Sending never fails the caller and never blocks a frame for long: events
/// go to a local outbox, from which `burrowdash events` exports them.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void Initialize() = 0;
  virtual void Progression(ProgressionStatus status, std::string_view progression,
                           std::optional<int> score = std::nullopt) = 0;
  /// The player's choice: off drops what is waiting and records nothing until it is on again.
  virtual void SetSharing(bool on) { sharing_ = on; }
  bool sharing() const { return sharing_; }

 protected:
  bool sharing_ = true;
};

/// Keeps events in memory, for tests and for runs without a data directory.
class MemoryAnalytics : public Analytics {
 public:
  void Initialize() override { ++initializeCount; }
  void Progression(ProgressionStatus status, std::string_view progression,
                   std::optional<int> score) override;
  void SetSharing(bool on) override;

  int initializeCount = 0;
  std::vector<ProgressionEvent> events;
};

}  // namespace bd
