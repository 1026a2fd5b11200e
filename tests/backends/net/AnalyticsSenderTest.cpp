#include "backends/net/AnalyticsSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <nlohmann/json.hpp>
#include <sstream>
#include <zlib.h>

#include "backends/sqlite/SqliteAnalytics.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace bd {
namespace {

using namespace std::chrono_literals;

ProgressionEvent Event(int n) {
  ProgressionEvent e;
  e.status = n % 2 ? ProgressionStatus::Complete : ProgressionStatus::Start;
  e.progression = "Level " + std::to_string(100 + n);
  if (n % 2) e.score = 12345 + n;
  e.time = 1798761600.0 + n;
  e.session = RandomHex(8);
  e.build = "1.0.0";
  e.id = RandomHex(16);
  e.install = RandomHex(8);
  return e;
}

std::string Gunzip(const std::string& in) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  std::string out(in.size() * 20 + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST(AnalyticsSenderTest, AFullBatchIsJsonLinesAndFitsInSixteenKilobytesGzipped) {
  std::vector<ProgressionEvent> events;
  for (int i = 0; i < 100; ++i) events.push_back(Event(i));
  events[3].progression = "Level \"7\"\n\\";  // an edited outbox still makes valid JSON
  const std::string body = EncodeBatch(events, "desktop");
  const std::string z = Gzip(body);
  EXPECT_LT(z.size(), 16u * 1024) << "raw " << body.size() << " bytes";
  EXPECT_EQ(Gunzip(z), body);
  std::istringstream lines(body);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["event_id"], events[size_t(n)].id);
    EXPECT_EQ(j["install_id"], events[size_t(n)].install);
    EXPECT_EQ(j["level"], events[size_t(n)].progression);
    EXPECT_EQ(j["sent_at"], int64_t(events[size_t(n)].time));
    EXPECT_EQ(j["platform"], "desktop");
    if (n % 2) {
      EXPECT_EQ(j["status"], "Complete");
      EXPECT_EQ(j["score"], 12345 + n);
    } else {
      EXPECT_EQ(j["status"], "Start");
      EXPECT_TRUE(j["score"].is_null());
    }
    ++n;
  }
  EXPECT_EQ(n, 100);
}

TEST(AnalyticsSenderTest, ShownUrlsCarryNoSecrets) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://127.0.0.1:8123/", "http://127.0.0.1:8123/"},
      {"https://ingest:hunter2@events.example/in?token=abc", "https://events.example/in"},
      {"https://events.example/a@b", "https://events.example/a@b"},
      {"http://h/#frag", "http://h/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownUrl(c.url), c.shown) << c.url;
}

TEST(AnalyticsSenderTest, TheSettingsFileGivesTheEndpointOrSaysWhereItIsWrong) {
  const bdtest::TempDir dir{"bd-sender"};
  const struct {
    const char* text;  // nullptr: no file
    const char* url;
    const char* logged;  // the start of the one line told, or ""
  } cases[] = {
      {nullptr, "", ""},
      {R"({"url": "http://127.0.0.1:9/", "token": "t0k", "maxBatch": 20})", "http://127.0.0.1:9/", ""},
      {"{\n  \"url\": \"http://a/\",\n  \"tokn\": \"x\"\n}", "", "analytics: FILE:3: unknown setting \"tokn\""},
      {"{\n  \"url\": \"ftp://a/\"\n}", "", "analytics: FILE:2: \"url\" must start with http://"},
      {"{\"url\": \"http://a/\",\n\"maxBatch\": 500}", "", "analytics: FILE:2: \"maxBatch\" must be"},
      {"{\"url\": \n", "", "analytics: FILE:2: not JSON"},
      {"[1, 2]", "", "analytics: FILE:1: not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    const std::string path = dir.File("analytics.json");
    std::remove(path.c_str());
    if (c.text) std::ofstream(path) << c.text;
    LogCapture log;
    const AnalyticsEndpoint e = ReadAnalyticsSettings(path);
    EXPECT_EQ(e.url, c.url);
    if (*c.logged) {
      std::string want = c.logged;
      want.replace(want.find("FILE"), 4, path);
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_TRUE(log.lines()[0].starts_with(want)) << log.lines()[0];
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    if (std::string(c.url) == "http://127.0.0.1:9/") {
      EXPECT_EQ(e.token, "t0k");
      EXPECT_EQ(e.maxBatch, 20);
    }
  }
}

/// A server that answers every request the same wrong way, on a free 127.0.0.1 port.
class HostileServer {
 public:
  enum class Kind { Status500, Status413, Slow, Reset, Garbage };

  explicit HostileServer(Kind kind) : kind_(kind) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostileServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int c : held_) ::close(c);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int requests() const { return requests_; }
  /// How many requests are being held unanswered right now (Slow).
  int holding() const { return holding_; }
  /// Everything received, for looking for the token.
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      timeval tv{0, 200000};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char buf[65536];
      std::string got;
      // The headers and whatever of the body arrives in a moment: enough to answer.
      for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) got.append(buf, size_t(n));
      {
        std::lock_guard lock(mutex_);
        received_ += got;
      }
      ++requests_;
      auto say = [c](const std::string& s) { (void)!::send(c, s.data(), s.size(), MSG_NOSIGNAL); };
      switch (kind_) {
        case Kind::Status500:
          say("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 20\r\nConnection: close\r\n\r\nCode: 1000, e.what()");
          break;
        case Kind::Status413:
          say("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          break;
        case Kind::Slow:
          // Says nothing, and keeps the connection open until the test ends.
          held_.push_back(c);
          ++holding_;
          continue;
        case Kind::Reset: {
          linger l{1, 0};
          ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
          break;
        }
        case Kind::Garbage: {
          static constexpr char kGarbage[] = "\x16\x03\x01\xff\xfe not a reply \x00\x01\x02\r\n\r\n";
          say(std::string(kGarbage, sizeof kGarbage - 1));  // the NULs inside are part of it
          break;
        }
      }
      ::close(c);
    }
  }

  Kind kind_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0}, holding_{0};
  std::vector<int> held_;
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

// The game keeps playing whatever the server does: every event the frames record while the
// server fails (or holds a request unanswered) is recorded at once and stays in the outbox, and
// each kind of failure is one line in the log, without the token.
TEST(AnalyticsSenderTest, AHostileServerLeavesTheEventsInTheOutboxAndTheFramesGoingOn) {
  const struct {
    HostileServer::Kind kind;
    const char* what;
    const char* told;  // part of the one line told
  } cases[] = {
      {HostileServer::Kind::Status500, "500", "the server answered 500 (Code: 1000, e.what())"},
      {HostileServer::Kind::Status413, "413", "the server answered 413, sending smaller batches"},
      {HostileServer::Kind::Slow, "slow", "no answer within"},
      {HostileServer::Kind::Reset, "reset", "the connection broke before an answer"},
      {HostileServer::Kind::Garbage, "garbage", "the answer is not HTTP"},
  };
  const std::string token = "s3cret-ingest-token-do-not-log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bdtest::TempDir dir{"bd-sender"};
    HostileServer server(c.kind);
    LogCapture log;
    auto outbox = SqliteAnalytics::Open(dir.File("analytics.db"), "1.0.0");
    outbox->SetInstall("0123456789abcdef");
    for (int i = 0; i < 30; ++i) outbox->Progression(ProgressionStatus::Start, "Level " + std::to_string(i));

    AnalyticsEndpoint endpoint;
    endpoint.url = server.url();
    endpoint.token = token;
    endpoint.backoffBase = 0.02;
    endpoint.backoffCap = 0.08;
    endpoint.requestTimeout = 0.4;
    AnalyticsSender sender(SqliteOutbox::At(dir.File("analytics.db")), endpoint);
    outbox->OnChange([&](bool sharing) { sender.SetSharing(sharing); });
    sender.Start();

    // Frames: one event each, until the server has been tried a few times. While the slow
    // server holds a request, frames are counted: they go on without its answer.
    int frames = 0, framesWhileHeld = 0;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (server.requests() < 4 && std::chrono::steady_clock::now() < until) {
      outbox->Progression(ProgressionStatus::Fail, "Level 1", 10);
      ++frames;
      if (server.holding() > 0 && sender.stats().failures == 0) ++framesWhileHeld;
      std::this_thread::sleep_for(5ms);
    }
    sender.Stop(0);
    EXPECT_GE(server.requests(), 4);
    if (c.kind == HostileServer::Kind::Slow) {
      EXPECT_GT(framesWhileHeld, 0);
    }

    EXPECT_EQ(SqliteOutbox(dir.File("analytics.db")).Count(), 30 + frames) << "nothing removed";
    EXPECT_EQ(sender.stats().delivered, 0);
    int told = 0;
    for (const std::string& l : log.lines()) {
      EXPECT_EQ(l.find(token), std::string::npos) << l;
      if (l.starts_with("analytics: cannot deliver")) {
        ++told;
        EXPECT_NE(l.find(c.told), std::string::npos) << l;
      }
    }
    EXPECT_EQ(told, 1) << "once per kind of failure, however many tries";
    if (c.kind == HostileServer::Kind::Status500) {
      EXPECT_NE(server.received().find(token), std::string::npos) << "the token goes in its header";
    }
  }
}

TEST(AnalyticsSenderTest, TurningSharingOffEmptiesTheOutboxAndRecordsNothing) {
  const bdtest::TempDir dir{"bd-sender"};
  auto outbox = SqliteAnalytics::Open(dir.File("analytics.db"), "1.0.0");
  bool told = true;
  outbox->OnChange([&](bool sharing) { told = sharing; });
  outbox->Progression(ProgressionStatus::Start, "Level 1");
  outbox->Progression(ProgressionStatus::Fail, "Level 1", 3);
  outbox->SetSharing(false);
  EXPECT_FALSE(told) << "the sender hears of it";
  outbox->Progression(ProgressionStatus::Start, "Level 2");
  EXPECT_TRUE(SqliteAnalytics::ReadAll(dir.File("analytics.db")).empty());
  outbox->SetSharing(true);
  outbox->Progression(ProgressionStatus::Start, "Level 3");
  const auto events = SqliteAnalytics::ReadAll(dir.File("analytics.db"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].progression, "Level 3");
}

}  // namespace
}  // namespace bd
