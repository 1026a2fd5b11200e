#include "platform/storage/StoreWriter.h"

#include <utility>

namespace bd {

StoreWriter::~StoreWriter() {
  Settle();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StoreWriter::Post(std::function<void()> job) {
#ifdef __EMSCRIPTEN__
  // No threads in the browser: the write is made at once, as the frame would.
  job();
#else
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
#endif
}

void StoreWriter::Reply(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(then));
}

void StoreWriter::Deliver() {
  std::vector<std::function<void()>> replies;
  {
    std::lock_guard lock(mutex_);
    if (replies_.empty()) return;
    replies.swap(replies_);
  }
  for (auto& reply : replies) reply();
}

void StoreWriter::Settle() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
      if (replies_.empty()) return;
    }
    Deliver();  // a reply may queue more (a retry, the backup after a save)
  }
}

bool StoreWriter::busy() {
  std::lock_guard lock(mutex_);
  return running_ || !jobs_.empty();
}

void StoreWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and everything is written
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A job reports its own failures; one that escapes must not stop the writes behind it.
    }
    lock.lock();
    running_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace bd
