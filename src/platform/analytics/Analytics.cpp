/*
 * Names the progression statuses and appends reported events to a list in call order.
 */
#include "platform/analytics/Analytics.h"

namespace bd {

std::string_view ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Fail: return "Fail";
    case ProgressionStatus::Complete: return "Complete";
  }
  // Reached only by a value outside the three enumerators.
  return "Start";
}

void MemoryAnalytics::Progression(ProgressionStatus status, std::string_view progression,
                                  std::optional<int> score) {
  // The time, session and build fields keep their defaults here.
  ProgressionEvent e;
  e.status = status;
  e.progression = std::string(progression);
  e.score = score;
  events.push_back(std::move(e));
}

}  // namespace bd
