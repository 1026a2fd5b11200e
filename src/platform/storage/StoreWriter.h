#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bd {

/// A thread that writes the player's stores in the order it is handed the writes, so that the
/// frame that ends a level or commits a purchase only queues them. What a write has to tell the
/// game (a log line, a notice, a value to keep for a retry) comes back as a reply, run on the
/// game's thread at its next Deliver or Settle. Not in the browser, which has no threads.
class StoreWriter {
 public:
  StoreWriter() = default;
  /// Settles first: nothing queued is lost by closing the store.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  /// Runs `job` on the writer's thread after every job posted before it. The thread is started
  /// by the first job.
  void Post(std::function<void()> job);
  /// From a job: runs `then` on the game's thread, at its next Deliver or Settle.
  void Reply(std::function<void()> then);
  /// Runs the replies that have come back. Cheap when there are none.
  void Deliver();
  /// Waits until every job is done and its replies have run, the jobs those replies post too:
  /// what is queued is on disk when it returns (a quit, the game going to the background).
  void Settle();
  /// True while a job is queued or running.
  bool busy();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the writer is to stop
  std::condition_variable idle_;  // the queue ran dry
  std::deque<std::function<void()>> jobs_;
  std::vector<std::function<void()>> replies_;
  bool running_ = false;  // a job is being run
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace bd
