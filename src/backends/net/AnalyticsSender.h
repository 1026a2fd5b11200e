#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/net/AnalyticsBatch.h"
#include "platform/analytics/Analytics.h"

namespace bd {

/// Where and how the progression events are delivered. An empty url sends nothing.
struct AnalyticsEndpoint {
  std::string url;    ///< the analytics server's HTTP interface (or the ingest proxy before it)
  std::string token;  ///< sent as the `tokenHeader` header; never logged
  std::string tokenHeader = "X-Analytics-Token";
  std::string platform = "desktop";
  std::string table = "events";
  int maxBatch = 100;
  double backoffBase = 1;    ///< seconds before the first retry
  double backoffCap = 300;   ///< the longest wait between tries
  double idlePoll = 30;      ///< seconds between looks at an outbox nobody woke it for
  double requestTimeout = 20;
  double connectTimeout = 5;
  bool gzip = true;          ///< the server takes `Content-Encoding: gzip` bodies
};

/// Reads the endpoint from `path` (a JSON object: "url", "token", optional "tokenHeader" and
/// "maxBatch", 1 to 100);
/// a missing file is no endpoint. A file that is not such an object logs one line naming it and
/// sends nothing.
AnalyticsEndpoint ReadAnalyticsSettings(const std::string& path);

/// The URL as it may be shown: no user name, password or query (which could carry a secret).
std::string ShownUrl(const std::string& url);

/// gzip of `body` (the deflate stream with the gzip header and trailer).
std::string Gzip(const std::string& body);

/// Delivers the outbox at `outboxPath` to the endpoint on a thread of its own with libcurl: the
/// game's thread only ever wakes it. Batches of at most `maxBatch` of the oldest events; a batch
/// leaves the outbox only after a 2xx; errors (a status, no network, a slow or broken reply)
/// back off exponentially, capped, with jitter, and are logged once per kind. A 413 halves the
/// batch (down to one event) so that a proxy's size limit cannot wedge the outbox.
class AnalyticsSender {
 public:
  AnalyticsSender(OpenAnalyticsOutbox openOutbox, AnalyticsEndpoint endpoint);
  /// Stop(0): whatever is in flight is abandoned (it is sent again next time).
  ~AnalyticsSender();

  void Start();
  /// From the game's thread after an event is stored: costs a notify, never waits on the network.
  void Wake();
  /// The player's choice: off abandons a post in flight and sends nothing until on again.
  void SetSharing(bool on);
  /// Ends the thread. When the last try succeeded it first delivers what waits, for at most
  /// `drainSeconds` (a quit should not strand the last events); then whatever is in flight is cut.
  void Stop(double drainSeconds);

  struct Stats {
    int posts = 0;      ///< requests made
    int delivered = 0;  ///< events removed after a 2xx
    int failures = 0;   ///< requests that did not end in a 2xx
    int64_t bytes = 0;  ///< request bodies sent
  };
  Stats stats() const;

 private:
  enum class Outcome { Delivered, Failed, Aborted };
  void Run();
  Outcome PostOldest(double deadlineSeconds);
  void Failed(const std::string& kind, const std::string& detail, size_t count);
  static int Progress(void* self, long, long, long, long);

  OpenAnalyticsOutbox openOutbox_;
  AnalyticsEndpoint endpoint_;
  std::string insertUrl_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = true;  // a start looks at the outbox at once: events may wait from earlier runs
  bool stopping_ = false;
  double drainUntil_ = 0;  ///< steady seconds; 0 while not stopping
  std::atomic<bool> sharing_{true};
  std::atomic<bool> abort_{false};
  Stats stats_;
  std::set<std::string> logged_;  ///< failure kinds already told (thread only)
  int batch_ = 100;
  int failuresInARow_ = 0;
  std::unique_ptr<AnalyticsOutbox> outbox_;  ///< the thread's own connection
  std::thread thread_;
};

}  // namespace bd
