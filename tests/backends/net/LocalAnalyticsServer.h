#pragma once

#include <sys/types.h>

#include <string>

namespace bdtest {

/// A real analytics server of the test's own, started with `scripts/analytics.sh serve` on a free
/// 127.0.0.1 port with its data in a folder under the build tree (removed when this goes), the
/// events table loaded from analytics/schema.sql. Stop and Start again keep the data.
class LocalAnalyticsServer {
 public:
  LocalAnalyticsServer();
  ~LocalAnalyticsServer();
  LocalAnalyticsServer(const LocalAnalyticsServer&) = delete;
  LocalAnalyticsServer& operator=(const LocalAnalyticsServer&) = delete;

  /// Why the server cannot run here ("" when it can): for GTEST_SKIP.
  static std::string Unavailable();

  /// Starts it and waits until it answers; false (with `error()`) when it does not within 30 s.
  bool Start();
  /// SIGTERM and wait; `hard`: SIGKILL, as a crash would.
  void Stop(bool hard = false);
  bool running() const { return pid_ > 0; }

  std::string url() const;  ///< "http://127.0.0.1:PORT/"
  /// Runs `sql` over HTTP and returns the answer's body; "" and `error()` set on failure.
  std::string Query(const std::string& sql);
  const std::string& error() const { return error_; }

 private:
  bool StartOnce();

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

/// Posts `body` to `url` with libcurl and returns the HTTP status (0 when no answer), the answer
/// in `reply`.
long HttpPost(const std::string& url, const std::string& body, std::string* reply = nullptr);

/// A free TCP port on 127.0.0.1 whose next port is free too (the server takes two).
int FreePortPair();

}  // namespace bdtest
