#include "app/web/WebAnalytics.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/net/AnalyticsBatch.h"
#include "backends/sqlite/SqliteAnalytics.h"

namespace bd {

namespace {

// What the page posts as the rows' platform: the table tells the two clients apart by it.
constexpr const char* kPlatform = "web";
// However many events wait, one call reads at most this many: a beacon carries at most a few
// batches, and a call must cost the page only a moment.
constexpr int kMostPerCall = 1000;

struct PageOutbox {
  SqliteAnalytics* analytics = nullptr;
  std::unique_ptr<AnalyticsOutbox> reader;
  std::string reply;
};

PageOutbox& Outbox() {
  static PageOutbox outbox;
  return outbox;
}

void TellPage(bool sharing) {
  // Inside a frame: the page only notes it, and posts after the frame (a timer of its own).
  EM_ASM({ if (Module.analyticsChanged) Module.analyticsChanged(!!$0); }, sharing ? 1 : 0);
}

const char* Reply(const nlohmann::json& j) {
  PageOutbox& o = Outbox();
  o.reply = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return o.reply.c_str();
}

}  // namespace

void ServeOutboxToPage(SqliteAnalytics& outbox) {
  PageOutbox& o = Outbox();
  o.analytics = &outbox;
  o.reader = outbox.OutboxOnThisConnection();
  outbox.OnChange(TellPage);
  // A start posts what waits from earlier visits.
  TellPage(outbox.sharing());
}

}  // namespace bd

/// The oldest `most` waiting events (at most 1000) as batches of at most `perBatch` rows, each
/// ready to post: {"sharing": B, "waiting": N, "batches": [{"through": ROW, "count": N, "rows":
/// "JSON lines"}]} (removing through ROW is what a 2xx for that batch allows; N waiting in all).
/// While the player does not share, or with no outbox (a tab that plays on a copy), no batches; a
/// store that cannot be read is {"error": "..."}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bd_web_outbox_batches(int most, int perBatch) {
  bd::PageOutbox& o = bd::Outbox();
  nlohmann::json j = {{"sharing", o.analytics && o.analytics->sharing()}, {"waiting", 0},
                      {"batches", nlohmann::json::array()}};
  if (!o.analytics) return bd::Reply(j);
  perBatch = std::clamp(perBatch, 1, 100);
  std::vector<bd::AnalyticsOutbox::Entry> entries;
  try {
    j["waiting"] = o.reader->Count();
    if (!o.analytics->sharing()) return bd::Reply(j);
    entries = o.reader->Oldest(std::clamp(most, 0, bd::kMostPerCall));
  } catch (const std::exception& e) {
    return bd::Reply({{"error", e.what()}});
  }
  for (size_t at = 0; at < entries.size(); at += size_t(perBatch)) {
    const size_t end = std::min(entries.size(), at + size_t(perBatch));
    std::vector<bd::ProgressionEvent> events;
    for (size_t i = at; i < end; ++i) events.push_back(entries[i].event);
    j["batches"].push_back({{"through", entries[end - 1].row},
                            {"count", end - at},
                            {"rows", bd::EncodeBatch(events, bd::kPlatform)}});
  }
  return bd::Reply(j);
}

/// Removes the events through `row` (a batch the server took with a 2xx; newer ones stay) and
/// returns how many wait still, or -1 when the store refused (the batch is then posted again,
/// and the table counts it once).
extern "C" EMSCRIPTEN_KEEPALIVE int bd_web_outbox_remove(double row) {
  bd::PageOutbox& o = bd::Outbox();
  if (!o.reader) return -1;
  try {
    o.reader->RemoveThrough(static_cast<int64_t>(row));
    return o.reader->Count();
  } catch (const std::exception&) {
    return -1;
  }
}
