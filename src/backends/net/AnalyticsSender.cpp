/*
 * Posts stored events to an HTTP server from a background thread. Run sleeps on wake_, then calls
 * PostOldest until the outbox is empty or a try fails; PostOldest reads the oldest events, encodes
 * and compresses them, posts them and removes them after a 2xx. mutex_ guards woken_, stopping_,
 * drainUntil_ and stats_, while the atomics sharing_ and abort_ let Progress cut a running
 * transfer. Once the thread runs, outbox_, batch_, logged_ and failuresInARow_ belong to it alone
 * and need no lock.
 */
#include "backends/net/AnalyticsSender.h"

#include "backends/net/CurlLibrary.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace bd {

namespace {

// A steady clock, so that setting the system time does not move a drain deadline. Every deadline
// here must come from this same clock.
double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

size_t KeepReply(char* data, size_t size, size_t count, void* out) {
  auto* reply = static_cast<std::string*>(out);
  // Enough of the answer to tell what went wrong; a hostile server's flood is not kept.
  const size_t n = size * count;
  // The size test also keeps 300 - size() from wrapping around.
  if (reply->size() < 300) reply->append(data, std::min(n, 300 - reply->size()));
  // The full count is returned even when bytes were dropped: libcurl takes any other number as a
  // write error and fails the transfer.
  return n;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > 120) text = text.substr(0, 120) + "...";
  return text;
}

}  // namespace

// Every failure returns a default endpoint, whose empty url keeps Start from creating the thread.
// One bad setting thus drops the whole file, including values already read.
AnalyticsEndpoint ReadAnalyticsSettings(const std::string& path) {
  AnalyticsEndpoint endpoint;
  std::ifstream in(path);
  if (!in) return endpoint;
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  // The line a message points at: where `at` first appears (the whole file's first line if not).
  auto lineOf = [&](size_t offset) { return 1 + std::count(all.begin(), all.begin() + std::min(offset, all.size()), '\n'); };
  size_t line = 1;
  auto bad = [&](const std::string& why) {
    Log::Write("analytics: " + path + ":" + std::to_string(line) + ": " + why + "; no events are sent");
    return AnalyticsEndpoint{};
  };
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(all);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts bytes from 1, while lineOf takes an offset from 0.
    line = lineOf(e.byte > 0 ? e.byte - 1 : 0);
    return bad("not JSON (" + std::string(e.what()) + ")");
  }
  if (!j.is_object()) return bad("not a JSON object like {\"url\": \"http://...\"}");
  for (const auto& [key, value] : j.items()) {
    const size_t at = all.find("\"" + key + "\"");
    line = at == std::string::npos ? 1 : lineOf(at);
    if (key == "maxBatch") {
      // The type is tested first because get<int64_t>() throws on a string; 2.5 and "50" are both
      // refused.
      if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 100) {
        return bad("\"maxBatch\" must be a whole number from 1 to 100");
      }
      endpoint.maxBatch = value.get<int>();
      continue;
    }
    if (key != "url" && key != "token" && key != "tokenHeader") {
      return bad("unknown setting \"" + key + "\" (known: url, token, tokenHeader, maxBatch)");
    }
    // This check lets the value() calls below run without a try: they throw when a key is present
    // with another type.
    if (!value.is_string()) return bad("\"" + key + "\" must be a string");
  }
  endpoint.url = j.value("url", "");
  endpoint.token = j.value("token", "");
  // Without the key the header name stays the struct's default.
  endpoint.tokenHeader = j.value("tokenHeader", endpoint.tokenHeader);
  line = lineOf(all.find("\"url\""));
  if (!endpoint.url.empty() && !endpoint.url.starts_with("http://") && !endpoint.url.starts_with("https://")) {
    // Shown through ShownUrl so that a mistyped URL does not put its password in the log.
    return bad("\"url\" must start with http:// or https://, not \"" + ShownUrl(endpoint.url) + "\"");
  }
  return endpoint;
}

// Cuts the query and fragment first, then the user part: "u:p@host/db?x=1" becomes "host/db".
std::string ShownUrl(const std::string& url) {
  std::string u = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = u.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t at = u.find('@', hostStart);
  const size_t slash = u.find('/', hostStart);
  // An '@' after the first slash is part of the path and stays.
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) u.erase(hostStart, at + 1 - hostStart);
  return u;
}

// Returns an empty string when zlib fails, which PostOldest answers by sending the plain body.
std::string Gzip(const std::string& body) {
  z_stream z{};
  // 15 window bits + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // Sized by zlib's upper bound so that a single deflate call with Z_FINISH can complete the
  // stream; there is no loop to supply more room.
  std::string out(deflateBound(&z, uLong(body.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = uInt(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Anything but Z_STREAM_END means an unfinished stream, which must not be sent.
  return rc == Z_STREAM_END ? out : std::string();
}

// The statement travels in the URL's query and the rows in the body. A url that already has a '?'
// gets "&query=..." appended, another one "?query=...".
AnalyticsSender::AnalyticsSender(OpenAnalyticsOutbox openOutbox, AnalyticsEndpoint endpoint)
    : openOutbox_(std::move(openOutbox)), endpoint_(std::move(endpoint)) {
  const std::string& url = endpoint_.url;
  insertUrl_ = url + (url.find('?') == std::string::npos ? "?" : "&") + "query=INSERT%20INTO%20" +
               endpoint_.table + "%20FORMAT%20JSONEachRow";
  // Repeats the limit of the settings file for endpoints filled in by code; 0 would ask the outbox
  // for no events.
  batch_ = std::clamp(endpoint_.maxBatch, 1, 100);
}

// The join inside Stop is needed: destroying a std::thread that is still joinable ends the
// process. After an earlier Stop there is nothing left to join.
AnalyticsSender::~AnalyticsSender() { Stop(0); }

// Does nothing while a thread exists or without a url. stopping_ is never cleared, so a sender
// that was stopped does not go back to its normal loop when started again.
void AnalyticsSender::Start() {
  if (thread_.joinable() || endpoint_.url.empty()) return;
  thread_ = std::thread([this] { Run(); });
}

void AnalyticsSender::Wake() {
  {
    // Set under the lock, or a wake that falls between the thread's check of woken_ and its sleep
    // would be lost. Several wakes before the thread looks count as one.
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

// Turning it off lets Progress cut the post in flight; turning it on wakes the loop, though a
// running backoff is still waited out.
void AnalyticsSender::SetSharing(bool on) {
  sharing_ = on;
  Wake();
}

void AnalyticsSender::Stop(double drainSeconds) {
  {
    std::lock_guard lock(mutex_);
    // The first call fixes the deadline, so a later one cannot extend it: Stop(2) at 100 s on the
    // steady clock drains until 102.
    if (!stopping_) {
      stopping_ = true;
      drainUntil_ = SteadyNow() + std::max(0.0, drainSeconds);
    }
    // abort_ ends a transfer through Progress and makes Run skip the drain.
    if (drainSeconds <= 0) abort_ = true;
  }
  wake_.notify_one();
  // Blocks the caller until the thread has finished. mutex_ is released by now, since the thread
  // needs it to get out.
  if (thread_.joinable()) thread_.join();
}

AnalyticsSender::Stats AnalyticsSender::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// libcurl calls this on the sender's thread during easy_perform, and a nonzero result aborts the
// transfer. It locks mutex_, so PostOldest must not hold that lock while performing.
int AnalyticsSender::Progress(void* self, long, long, long, long) {
  auto* s = static_cast<AnalyticsSender*>(self);
  if (s->abort_ || !s->sharing_) return 1;
  std::lock_guard lock(s->mutex_);
  // A post already running when Stop comes may still finish within the drain time.
  return s->stopping_ && SteadyNow() >= s->drainUntil_ ? 1 : 0;
}

// Counts a failed try and logs its kind once. A count of 0 means the outbox itself could not be
// read, so there is no number of events to tell.
void AnalyticsSender::Failed(const std::string& kind, const std::string& detail, size_t count) {
  {
    std::lock_guard lock(mutex_);
    ++stats_.failures;
  }
  // Raised before the early return below, so the backoff keeps growing for failures that are no
  // longer logged.
  ++failuresInARow_;
  // Once per kind: a server that is down for an hour is one line, not hundreds.
  if (!logged_.insert(kind).second) return;
  if (count == 0) {
    Log::Write("analytics: " + detail + "; nothing is sent until it can be read (told once)");
    return;
  }
  Log::Write("analytics: cannot deliver " + std::to_string(count) + " events to " + ShownUrl(endpoint_.url) +
             ": " + detail + "; they stay in the outbox and are sent again later (told once)");
}

// Delivered means that more may follow, Failed asks Run for a backoff, and Aborted covers both an
// empty outbox and a cut transfer. A deadline of 0 means none.
AnalyticsSender::Outcome AnalyticsSender::PostOldest(double deadline) {
  std::vector<AnalyticsOutbox::Entry> entries;
  try {
    // Opened here, on first use, so that the connection is created on the thread that uses it.
    if (!outbox_) outbox_ = openOutbox_();
    entries = outbox_->Oldest(batch_);
  } catch (const std::exception& e) {
    outbox_.reset();  // opened afresh on the next try
    Failed("outbox", std::string("the outbox cannot be read: ") + e.what(), 0);
    return Outcome::Failed;
  }
  AnalyticsOutbox* outbox = outbox_.get();
  if (entries.empty()) return Outcome::Aborted;  // nothing to do: the caller waits
  std::vector<ProgressionEvent> events;
  events.reserve(entries.size());
  for (auto& en : entries) events.push_back(en.event);
  std::string body = EncodeBatch(events, endpoint_.platform);
  bool gzipped = false;
  if (endpoint_.gzip) {
    if (std::string z = Gzip(body); !z.empty()) {
      body = std::move(z);
      // Remembers which form body has, because the Content-Encoding header must match it.
      gzipped = true;
    }
  }

  std::string why;
  const CurlLibrary* c = LoadCurl(&why);
  if (!c) {
    Failed("curl", why, events.size());
    return Outcome::Failed;
  }
  CURL* curl = c->easy_init();
  if (!curl) {
    Failed("curl", "libcurl cannot start a request", events.size());
    return Outcome::Failed;
  }
  curl_slist* headers = nullptr;
  headers = c->slist_append(headers, "Content-Type: application/x-ndjson");
  // No "Expect: 100-continue": a batch is a few kilobytes, and a proxy that ignores it would
  // cost every post a second's wait.
  headers = c->slist_append(headers, "Expect:");
  if (gzipped) headers = c->slist_append(headers, "Content-Encoding: gzip");
  if (!endpoint_.token.empty()) {
    // slist_append copies the string, so the temporary may go at the end of the line.
    headers = c->slist_append(headers, (endpoint_.tokenHeader + ": " + endpoint_.token).c_str());
  }
  std::string reply;
  // With 3 s left of a drain and a requestTimeout of 20 the post gets 3000 ms.
  const double remaining = deadline > 0 ? deadline - SteadyNow() : endpoint_.requestTimeout;
  // At least 1 ms: encoding may have used up the time left, and libcurl reads a timeout of 0 as no
  // limit.
  const long timeoutMs = std::max(1L, long(1000 * std::min(endpoint_.requestTimeout, remaining)));
  c->easy_setopt(curl, CURLOPT_URL, insertUrl_.c_str());
  c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  c->easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps this pointer without copying, so body must stay unchanged until easy_perform
  // returns.
  c->easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepReply);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  // Keeps libcurl from using signals for its timeouts, which does not work well with several
  // threads.
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(1000 * endpoint_.connectTimeout));
  c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  // Progress is not called unless this is switched off, and without it neither Stop nor SetSharing
  // could cut a transfer.
  c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // The plus sign turns the lambda into the plain function pointer that libcurl expects.
  c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, +[](void* p, curl_off_t a, curl_off_t b, curl_off_t c, curl_off_t d) {
    return Progress(p, long(a), long(b), long(c), long(d));
  });
  c->easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  // Never follow a redirect with the token; never use a proxy from the environment for it.
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode rc = c->easy_perform(curl);
  long status = 0;
  // Read before the cleanup destroys the handle; status stays 0 when no response came.
  c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  c->slist_free_all(headers);
  c->easy_cleanup(curl);
  {
    // Counts each request, even a failed or cut one, with its size after compression.
    std::lock_guard lock(mutex_);
    ++stats_.posts;
    stats_.bytes += int64_t(body.size());
  }

  // A cut made on purpose is no failure: it is not logged and causes no backoff, and the events
  // stay in the outbox.
  if (rc == CURLE_ABORTED_BY_CALLBACK) return Outcome::Aborted;
  if (rc != CURLE_OK) {
    const std::string curlSays = c->easy_strerror(rc);
    std::string what = curlSays;
    switch (rc) {
      case CURLE_OPERATION_TIMEDOUT:
        // Four characters of the number are enough: 3 s reads "3.00" and 20 s "20.0".
        what = "no answer within " + std::to_string(timeoutMs / 1000.0).substr(0, 4) + " s";
        break;
      case CURLE_COULDNT_CONNECT:
      case CURLE_COULDNT_RESOLVE_HOST:
        what = "no server answers there (" + curlSays + ")";
        break;
      case CURLE_RECV_ERROR:
      case CURLE_SEND_ERROR:
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE:
        what = "the connection broke before an answer (" + curlSays + ")";
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
      case CURLE_WEIRD_SERVER_REPLY:
        what = "the answer is not HTTP (" + curlSays + ")";
        break;
      default:
        break;
    }
    // The error number is part of the kind, so each different curl error is told once.
    Failed("curl " + std::to_string(int(rc)), what, events.size());
    return Outcome::Failed;
  }
  // Redirects end here too, since they are not followed.
  if (status < 200 || status > 299) {
    std::string detail = "the server answered " + std::to_string(status);
    if (!reply.empty()) detail += " (" + OneLine(reply) + ")";
    if (status == 413 && batch_ > 1) {
      // The batch is larger than what the server (or its proxy) takes: smaller ones next.
      batch_ = std::max(1, batch_ / 2);
      detail += ", sending smaller batches";
    }
    Failed("status " + std::to_string(status), detail, events.size());
    return Outcome::Failed;
  }
  try {
    // Removing comes after the 2xx, so a crash in between repeats the batch instead of losing it.
    outbox->RemoveThrough(entries.back().row);
  } catch (const std::exception& e) {
    // Delivered but still here: the next post repeats it, and the table counts it once.
    Failed("remove", std::string("delivered, but not removed from the outbox: ") + e.what(), events.size());
    return Outcome::Failed;
  }
  {
    std::lock_guard lock(mutex_);
    stats_.delivered += int(events.size());
  }
  // Makes the next failure start again from backoffBase.
  failuresInARow_ = 0;
  return Outcome::Delivered;
}

// The thread's body: wait, deliver until nothing is left or a try fails, and once stopped perhaps
// drain.
void AnalyticsSender::Run() {
  std::mt19937 jitter{std::random_device{}()};
  double waitSeconds = 0;  // 0: until woken or the idle poll
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      const double wait = waitSeconds > 0 ? waitSeconds : endpoint_.idlePoll;
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
      // A backoff is not cut short by new events (that is what it is for), only by a stop.
      wake_.wait_until(lock, until, [&] { return stopping_ || (woken_ && waitSeconds <= 0); });
      // Cleared before posting, so a Wake during a post is seen at the next wait.
      woken_ = false;
      if (stopping_) break;
    }
    waitSeconds = 0;
    // Goes back to waiting; the outbox is left alone until sharing is on.
    if (!sharing_) continue;
    Outcome outcome;
    while ((outcome = PostOldest(0)) == Outcome::Delivered) {
      std::lock_guard lock(mutex_);
      // Leaves the rest to the drain below, which posts against the deadline.
      if (stopping_) break;
    }
    if (outcome == Outcome::Failed) {
      // Failed has already counted this try, so the exponent starts at 0. With base 1 and cap 300
      // the first failure waits 0.5 to 1 s, the fourth 4 to 8 s, and the tenth, 512 capped to 300,
      // waits 150 to 300 s.
      const double full = std::min(endpoint_.backoffCap, endpoint_.backoffBase * std::pow(2.0, failuresInARow_ - 1));
      // Half fixed, half random: installs that failed together do not all come back together.
      waitSeconds = std::uniform_real_distribution<double>(full / 2, full)(jitter);
    }
  }
  // Quitting: deliver what waits while the server takes it, within the time given.
  if (failuresInARow_ > 0 || !sharing_ || abort_) return;
  double deadline;
  {
    std::lock_guard lock(mutex_);
    deadline = drainUntil_;
  }
  // Ends at the first batch that is not delivered, whether the outbox is empty, the post failed or
  // it was cut, so quitting does not sit through a backoff.
  while (SteadyNow() < deadline && PostOldest(deadline) == Outcome::Delivered) {
  }
}

}  // namespace bd
