#pragma once

#include <string>
#include <string_view>

namespace bd {

/// Short messages for the player about their data ("Your progress was restored from ..."). Any
/// layer may post one (the storage backends do, without knowing the engine); the engine's
/// NoticeSystem shows the newest on the screen for a few seconds. Each distinct text is shown at
/// most once per process, so a failure repeated at every save point is told once. Every notice
/// is also written to the debug log as "notice: TEXT".
class Notice {
 public:
  /// Queues `text` unless the same text was posted before in this process.
  static void Post(std::string_view text);
  /// The newest notice not yet taken (and forgets it), or "" when there is none.
  static std::string Take();
  /// Forgets every notice and every text already told (a fresh process, for tests).
  static void Reset();
};

}  // namespace bd
