#include "backends/net/AnalyticsBatch.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace bd {

std::string EncodeBatch(const std::vector<ProgressionEvent>& events, const std::string& platform) {
  std::string body;
  body.reserve(events.size() * 260);
  for (const ProgressionEvent& e : events) {
    nlohmann::json j;
    j["install_id"] = e.install;
    j["session_id"] = e.session;
    j["event_id"] = e.id;
    j["status"] = ToString(e.status);
    j["level"] = e.progression;
    if (e.score) {
      j["score"] = *e.score;
    } else {
      j["score"] = nullptr;
    }
    j["build"] = e.build;
    j["platform"] = platform;
    // Whole seconds: the column is a DateTime, and a number is read as a Unix time.
    j["sent_at"] = static_cast<int64_t>(std::floor(e.time));
    body += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body += '\n';
  }
  return body;
}

}  // namespace bd
