#include "backends/net/LocalAnalyticsServer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bdtest {

namespace fs = std::filesystem;

namespace {

const char* kServer = "/usr/sbin/clickhouse-server";

size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

bool PortFree(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

std::string SchemaSql() {
  std::ifstream in(std::string(BURROWDASH_SOURCE_DIR) + "/analytics/schema.sql");
  std::string line, sql;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find("--"));
    sql += line + "\n";
  }
  return sql;
}

}  // namespace

int FreePortPair() {
  for (int tries = 0; tries < 50; ++tries) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    const int port = ntohs(a.sin_port);
    if (port < 65535 && PortFree(port) && PortFree(port + 1)) return port;
  }
  throw std::runtime_error("no free pair of ports on 127.0.0.1");
}

long HttpPost(const std::string& url, const std::string& body, std::string* reply) {
  CURL* curl = curl_easy_init();
  std::string out;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (reply) *reply = out;
  return status;
}

std::string LocalAnalyticsServer::Unavailable() {
  if (::access(kServer, X_OK) != 0) {
    return std::string(kServer) + " is not installed (scripts/setup.sh installs clickhouse-server)";
  }
  return {};
}

LocalAnalyticsServer::LocalAnalyticsServer() {
  // Under the build tree, beside the binaries, so that a failed run leaves its logs to read.
  const fs::path base = fs::path(BURROWDASH_BINARY).parent_path() / "test-analytics";
  fs::create_directories(base);
  std::string tmpl = (base / "server-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make " + tmpl);
  dir_ = tmpl;
  port_ = FreePortPair();
}

LocalAnalyticsServer::~LocalAnalyticsServer() {
  Stop(true);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string LocalAnalyticsServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

namespace {
// The last lines of a server's log, for a message that says why it stopped.
std::string LogTail(const std::string& file, size_t lines) {
  std::ifstream in(file);
  std::deque<std::string> tail;
  for (std::string line; std::getline(in, line);) {
    tail.push_back(line);
    if (tail.size() > lines) tail.pop_front();
  }
  std::string out;
  for (const std::string& line : tail) out += "\n  " + line;
  return out;
}
}  // namespace

bool LocalAnalyticsServer::Start() {
  if (pid_ > 0) return true;
  // While a server is down its port is free for anything on the machine: an outgoing connection
  // of another test may be given it as its own end. A server that stops at once for that is
  // started again on another pair of ports (the callers read url() after Start).
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) port_ = FreePortPair();
    if (StartOnce()) return true;
    if (pid_ > 0 || error_.find("exited at start") == std::string::npos) return false;
  }
  return false;
}

bool LocalAnalyticsServer::StartOnce() {
  const std::string script = std::string(BURROWDASH_SOURCE_DIR) + "/scripts/analytics.sh";
  const std::string port = std::to_string(port_);
  const std::string out = dir_ + "/stdout.log";
  pid_ = ::fork();
  if (pid_ == 0) {
    // Its own process group, so that a stop reaches nothing of the test's.
    ::setpgid(0, 0);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execl("/bin/bash", "bash", script.c_str(), "serve", dir_.c_str(), port.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string reply;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "the analytics server exited at start on port " + std::to_string(port_) + "; see " + dir_ +
               "/log/error.log:" + LogTail(dir_ + "/log/error.log", 8) + LogTail(out, 4);
      return false;
    }
    CURL* curl = curl_easy_init();
    reply.clear();
    curl_easy_setopt(curl, CURLOPT_URL, (url() + "ping").c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const bool up = curl_easy_perform(curl) == CURLE_OK && reply.starts_with("Ok");
    curl_easy_cleanup(curl);
    if (up) {
      Query(SchemaSql());
      return error_.empty();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error_ = "the analytics server did not answer within 30 s; see " + dir_ + "/log/";
  return false;
}

void LocalAnalyticsServer::Stop(bool hard) {
  if (pid_ <= 0) return;
  ::kill(pid_, hard ? SIGKILL : SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string LocalAnalyticsServer::Query(const std::string& sql) {
  std::string reply;
  const long status = HttpPost(url(), sql, &reply);
  if (status != 200) {
    error_ = "query failed (" + std::to_string(status) + "): " + reply;
    return {};
  }
  error_.clear();
  return reply;
}

}  // namespace bdtest
