// The stores' writer: jobs run on its own thread in the order they were posted, their replies on
// the game's thread only when it asks for them, and Settle leaves nothing behind, not even the
// jobs that replies post (a save's backup, a debt cleared once the save is stored).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/storage/StoreWriter.h"

namespace bd {
namespace {

TEST(StoreWriterTest, JobsRunInOrderOffTheGamesThreadAndTheirRepliesOnItWhenAsked) {
  const std::thread::id game = std::this_thread::get_id();
  std::vector<int> ran;  // written by the writer only, read after Settle
  std::atomic<bool> offGame{true};
  int replies = 0;
  StoreWriter writer;
  for (int i = 0; i < 50; ++i) {
    writer.Post([&, i] {
      offGame = offGame && std::this_thread::get_id() != game;
      ran.push_back(i);
      writer.Reply([&] {
        EXPECT_EQ(std::this_thread::get_id(), game);
        ++replies;
      });
    });
  }
  while (writer.busy()) std::this_thread::yield();
  EXPECT_EQ(replies, 0) << "a reply waits for the game to ask";
  writer.Deliver();
  EXPECT_EQ(replies, 50);
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[size_t(i)], i);
  EXPECT_TRUE(offGame);
}

TEST(StoreWriterTest, SettleAndClosingFinishTheJobsThatRepliesPost) {
  int chain = 0;
  auto writer = std::make_unique<StoreWriter>();
  // A job whose reply posts the next, three deep: Settle returns only after the last reply.
  std::function<void()> step = [&] {
    writer->Reply([&] {
      if (++chain < 3) writer->Post(step);
    });
  };
  writer->Post(step);
  writer->Settle();
  EXPECT_EQ(chain, 3);
  EXPECT_FALSE(writer->busy());

  // Closing waits for what is queued and runs its replies.
  bool done = false;
  StoreWriter* w = writer.get();
  w->Post([&done, w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w->Reply([&done] { done = true; });
  });
  writer.reset();
  EXPECT_TRUE(done);
}

// A job that throws does not stop the writes queued behind it.
TEST(StoreWriterTest, AJobThatThrowsLeavesTheOthersToRun) {
  StoreWriter writer;
  int after = 0;
  writer.Post([] { throw std::runtime_error("disk gone"); });
  writer.Post([&] { ++after; });
  writer.Settle();
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace bd
