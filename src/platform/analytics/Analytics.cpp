/*
 * Names progression states, draws random hex ids and keeps events in memory while sharing is on.
 */
#include "platform/analytics/Analytics.h"

#include <cstdio>
#include <algorithm>
#include <random>


namespace bd {

std::string_view ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Fail: return "Fail";
    case ProgressionStatus::Complete: return "Complete";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "Start";
}

std::string RandomHex(int bytes) {
  std::random_device rd;
  std::string out;
  out.reserve(size_t(bytes) * 2);
  char buf[9];
  for (int i = 0; i < bytes; i += 4) {
    std::snprintf(buf, sizeof buf, "%08x", unsigned(rd()));
    // Each draw yields 4 bytes as 8 digits, and the last is cut to fit: 6 bytes give 8 + 4 digits.
    out.append(buf, size_t(std::min(4, bytes - i)) * 2);
  }
  return out;
}

void MemoryAnalytics::SetSharing(bool on) {
  sharing_ = on;
  if (!on) events.clear();
}

void MemoryAnalytics::Progression(ProgressionStatus status, std::string_view progression,
                                  std::optional<int> score) {
  if (!sharing_) return;
  // Time, session, build and install keep their defaults here.
  ProgressionEvent e;
  e.id = RandomHex(16);
  e.status = status;
  e.progression = std::string(progression);
  e.score = score;
  events.push_back(std::move(e));
}

}  // namespace bd
