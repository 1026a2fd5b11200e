#pragma once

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
};

/// The analytics client. Sending never fails the caller and never blocks a frame for long: events
/// go to a local outbox, from which `burrowdash events` exports them.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void Initialize() = 0;
  virtual void Progression(ProgressionStatus status, std::string_view progression,
                           std::optional<int> score = std::nullopt) = 0;
};

/// Keeps events in memory, for tests and for runs without a data directory.
class MemoryAnalytics : public Analytics {
 public:
  void Initialize() override { ++initializeCount; }
  void Progression(ProgressionStatus status, std::string_view progression,
                   std::optional<int> score) override;

  int initializeCount = 0;
  std::vector<ProgressionEvent> events;
};

}  // namespace bd
