// What delivering the progression events costs. Goals: the sender costs the main thread under
// 0.2 ms a frame while it posts (the frame only records the event and wakes the sender's thread);
// a batch of 100 events is under 16 KB on the wire. The load bench (bench/analytics-load.sh)
// posts 1 M events of 10,000 installs to a local analytics server and times the funnel query.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/net/AnalyticsSender.h"
#include "backends/sqlite/SqliteAnalytics.h"
#include "platform/core/Log.h"

namespace bd {
namespace {

/// Answers every request with 200 after `delayMs`, like a server taking a batch.
class OkServer {
 public:
  // The port is left at 0, so the kernel picks a free one and getsockname reads it back. The
  // socket is already listening before the thread starts, so url() works as soon as the
  // constructor returns. Connections are taken one after another: a second client waits in the
  // backlog while the first is answered.
  explicit OkServer(int delayMs) : delayMs_(delayMs) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 16);
    thread_ = std::thread([this] {
      // Runs until accept fails, which is how the destructor ends the thread.
      for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        // A client silent for 50 ms makes recv return -1, which ends the read loop; the answer is
        // then sent anyway, so a stalled request cannot hold the thread for good.
        timeval tv{0, 50000};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Reads the request whole (headers, then Content-Length bytes) before answering.
        char buf[65536];
        std::string got;
        for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) {
          got.append(buf, size_t(n));
          const size_t end = got.find("\r\n\r\n");
          if (end == std::string::npos) continue;
          // The match is case-sensitive, and a request without the header counts as having no
          // body. 16 is the length of the searched text, so the number starts right after it.
          const size_t at = got.find("Content-Length: ");
          const size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
          // With the blank line at offset 120 and a length of 300, the request is whole at 120 + 4
          // + 300 = 424 bytes.
          if (got.size() >= end + 4 + length) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(c, ok, sizeof ok - 1, MSG_NOSIGNAL);
        ::close(c);
        ++posts;
      }
    });
  }
  // On Linux closing a socket does not wake a thread blocked in accept, so shutdown comes first.
  // The join must follow, because the thread uses this object's fields and destroying a joinable
  // std::thread terminates the process.
  ~OkServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Raised on the server's thread after each answer and read from the benchmark's, hence atomic.
  std::atomic<int> posts{0};

 private:
  int delayMs_;
  int fd_ = -1, port_ = 0;
  std::thread thread_;
};

// One frame's analytics work on the main thread while the sender is busy posting: the event is
// stored in the outbox and the sender woken. The sender's share is the wake-up alone.
void BM_FrameEventWhileSenderPosts(benchmark::State& state) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // literal.
  char tmpl[] = "/tmp/bd-bench-analytics-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // Declared outside the block below, so it outlives the sender that posts to it.
  OkServer server(5);
  Log::SetQuiet(true);
  {
    auto outbox = SqliteAnalytics::Open(dir + "/analytics.db", "bench");
    outbox->SetInstall("0123456789abcdef");
    AnalyticsEndpoint endpoint;
    endpoint.url = server.url();
    AnalyticsSender sender(SqliteOutbox::At(dir + "/analytics.db"), endpoint);
    // Argument 0 records events with the sender running, 1 only wakes the sender, 2 records with
    // the sender built but never started. Comparing 0 with 2 shows what the sender adds to a
    // recorded event.
    const bool wakeOnly = state.range(0) == 1;
    const bool withSender = state.range(0) != 2;
    if (!wakeOnly && withSender) outbox->OnChange([&](bool on) { sender.SetSharing(on); });
    if (withSender) sender.Start();
    int n = 0;
    for (auto _ : state) {
      if (wakeOnly) {
        sender.Wake();
      } else {
        outbox->Progression(n % 2 ? ProgressionStatus::Complete : ProgressionStatus::Start, "Level 7",
                            n % 2 ? std::optional<int>(1400) : std::nullopt);
      }
      ++n;
    }
    sender.Stop(0);
    state.counters["posts"] = double(server.posts.load());
  }
  Log::SetQuiet(false);
  std::system(("rm -rf " + dir).c_str());
  // Indexed by the benchmark's argument, so the order must match the modes 0, 1 and 2.
  const char* labels[] = {"record + wake, while posting", "the sender's wake-up alone", "record, no sender"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_FrameEventWhileSenderPosts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Makes n events of one install, alternating a start with a finish. Each finish draws its own
// level, so it need not match the start before it.
std::vector<ProgressionEvent> Batch(std::mt19937_64& rng, const std::string& install, int n) {
  std::vector<ProgressionEvent> events;
  for (int i = 0; i < n; ++i) {
    ProgressionEvent e;
    const int level = 1 + int(rng() % 60);
    // Even indexes are starts; of the odd ones about four in five complete and the rest fail.
    e.status = i % 2 == 0 ? ProgressionStatus::Start : (rng() % 5 ? ProgressionStatus::Complete : ProgressionStatus::Fail);
    e.progression = "Level " + std::to_string(level);
    if (e.status != ProgressionStatus::Start) e.score = int(800 + rng() % 9000);
    e.time = 1798761600.0 + double(rng() % 86400);
    // Takes nothing from rng, so the caller's seed does not fix the session ids.
    e.session = RandomHex(8);
    e.build = "1.0.0";
    // Two 64-bit values of 16 hex digits each, plus the terminating zero.
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx", (unsigned long long)rng(), (unsigned long long)rng());
    e.id = id;
    e.install = install;
    events.push_back(std::move(e));
  }
  return events;
}

// A batch of 100 as it goes on the wire.
void BM_EncodeBatchOf100(benchmark::State& state) {
  std::mt19937_64 rng(1);
  const auto events = Batch(rng, "0123456789abcdef", 100);
  size_t raw = 0, zipped = 0;
  for (auto _ : state) {
    const std::string body = EncodeBatch(events, "desktop");
    const std::string z = Gzip(body);
    raw = body.size();
    zipped = z.size();
    benchmark::DoNotOptimize(z.data());
  }
  state.counters["raw_bytes"] = double(raw);
  state.counters["gzip_bytes"] = double(zipped);
}
BENCHMARK(BM_EncodeBatchOf100)->Unit(benchmark::kMicrosecond);

// libcurl takes a returned count other than the one it passed as a write error; with no callback
// at all it would print the reply to stdout.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Returns the HTTP status, or 0 when the transfer itself failed. Each call makes its own handle,
// so no connection is reused between posts.
long Post(const std::string& url, const std::string& body, bool gzip) {
  CURL* curl = curl_easy_init();
  // An empty Expect header stops libcurl from asking for a "100 Continue" before larger bodies,
  // which could add a wait to the timing.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  if (gzip) headers = curl_slist_append(headers, "Content-Encoding: gzip");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only the pointer, so body must live until the transfer ends. The size is given
  // explicitly because gzipped data can contain zero bytes.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return status;
}

// 1 M events of 10,000 installs, in batches of 100 from 8 connections at once, into the server at
// $BURROWDASH_ANALYTICS_URL (bench/analytics-load.sh starts one); then the designer's funnel.
void BM_LoadMillionEvents(benchmark::State& state) {
  const char* env = std::getenv("BURROWDASH_ANALYTICS_URL");
  if (!env || !*env) {
    state.SkipWithError("set BURROWDASH_ANALYTICS_URL (bench/analytics-load.sh does)");
    return;
  }
  const std::string url = env;
  const std::string insert = url + "?query=INSERT%20INTO%20events%20FORMAT%20JSONEachRow";
  // range(0): events per post. 100 is what a phone sends; 10,000 is what an ingest proxy that
  // gathers posts for a second would hand the server.
  constexpr int kInstalls = 10000, kPerInstall = 100, kThreads = 8;
  // Argument 100 gives 1 install a post and 10,000 posts; 10,000 gives 100 installs a post and 100
  // posts. Both divide evenly, so every install is sent.
  const int installsPerPost = std::max(1, int(state.range(0)) / kPerInstall);
  const int postCount = kInstalls / installsPerPost;
  for (auto _ : state) {
    std::atomic<int> next{0}, failed{0};
    std::atomic<int64_t> bytes{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        std::mt19937_64 rng(uint64_t(t) * 7919 + 1);
        // The shared counter hands each post number to exactly one thread; with 100 installs a
        // post, number 3 covers installs 300 to 399.
        for (int p; (p = next++) < postCount;) {
          std::string json;
          for (int k = 0; k < installsPerPost; ++k) {
            const int i = p * installsPerPost + k;
            char install[17];
            std::snprintf(install, sizeof install, "%016llx", (unsigned long long)(0x1000000 + i));
            json += EncodeBatch(Batch(rng, install, kPerInstall), i % 7 ? "desktop" : "web");
          }
          const std::string body = Gzip(json);
          bytes += int64_t(body.size());
          if (Post(insert, body, true) != 200) ++failed;
        }
      });
    }
    for (auto& t : threads) t.join();
    // Covers generating, encoding and compressing the events as well as the server's work, so
    // rows_per_s is an end-to-end figure.
    const double ingest = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // FORMAT Null has the server compute the result without sending rows back, and greatest(s, 1)
    // avoids dividing by zero for a level with no starts.
    const std::string funnel =
        "SELECT level, countIf(status = 'Start') AS s, countIf(status = 'Complete') AS c, "
        "countIf(status = 'Fail') AS f, c / greatest(s, 1), medianIf(score, status = 'Complete') "
        "FROM events FINAL GROUP BY level ORDER BY level FORMAT Null";
    const auto q0 = std::chrono::steady_clock::now();
    const long qs = Post(url, funnel, false);
    const double query = std::chrono::duration<double>(std::chrono::steady_clock::now() - q0).count();
    state.counters["rows_per_s"] = double(kInstalls * kPerInstall) / ingest;
    state.counters["ingest_s"] = ingest;
    state.counters["wire_MB"] = double(bytes) / 1e6;
    state.counters["funnel_query_ms"] = query * 1000;
    state.counters["failed_posts"] = double(failed.load());
    // Post throws the reply away, so the count is fetched with a handle of its own. An empty
    // reply, as after a failed request, reads as 0 rows.
    state.counters["rows"] = std::atof(
        [&] {
          std::string out;
          CURL* c = curl_easy_init();
          const std::string q = "SELECT count() FROM events FINAL";
          curl_easy_setopt(c, CURLOPT_URL, url.c_str());
          curl_easy_setopt(c, CURLOPT_POSTFIELDS, q.c_str());
          // The plus turns the lambda into a plain function pointer, which the variadic
          // curl_easy_setopt needs.
          curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t a, size_t b, void* o) {
            static_cast<std::string*>(o)->append(d, a * b);
            return a * b;
          });
          curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
          curl_easy_perform(c);
          curl_easy_cleanup(c);
          return out;
        }().c_str());
    // The next run starts from an empty table.
    Post(url, "TRUNCATE TABLE events", false);
    if (qs != 200) state.SkipWithError("the funnel query failed");
  }
}
BENCHMARK(BM_LoadMillionEvents)->Arg(100)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace bd
