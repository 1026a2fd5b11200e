// SDL's audio output through its disk driver: a device that follows game time writes exactly the
// frames handed to it, in order; a live device pulls from the mixer on its own; no device is an
// error message, not a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "backends/sdl/SdlAudio.h"
#include "support/TempDir.h"

namespace bd {
namespace {

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> s(bytes.size() / 2);
  std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char*>(s.data()));
  return s;
}

std::shared_ptr<Mixer> MakeMixer() {
  static const auto bank = std::make_shared<const SoundBank>(SoundBank::Build());
  return std::make_shared<Mixer>(bank);
}

// Each test runs in a process of its own, so the driver chosen here stays with this test.
TEST(SdlAudioTest, FollowingGameTimeWritesTheHandedFramesBackToBack) {
  const bdtest::TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  setenv("SDL_DISKAUDIOFILE", dir.File("out.raw").c_str(), 1);
  std::string error;
  std::vector<int16_t> handed;
  {
    auto device = OpenSdlAudio(MakeMixer(), true, error);
    ASSERT_TRUE(device) << error;
    for (int frame = 0; frame < 100; ++frame) {
      std::vector<int16_t> samples(735);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(frame * 100 + int(i % 50));
      device->Submit(samples.data(), int(samples.size()));
      handed.insert(handed.end(), samples.begin(), samples.end());
    }
  }  // closing plays out what was handed over
  const std::vector<int16_t> written = ReadSamples(dir.File("out.raw"));
  ASSERT_GE(written.size(), handed.size());
  EXPECT_TRUE(std::equal(handed.begin(), handed.end(), written.begin()));
  // Past the last frame only the padding of the device's last buffer: silence.
  for (size_t i = handed.size(); i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
}

TEST(SdlAudioTest, ALiveDevicePullsFromTheMixerAsItPlays) {
  const bdtest::TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  unsetenv("SDL_DISKAUDIODELAY");  // at the pace of a sound card
  setenv("SDL_DISKAUDIOFILE", dir.File("out.raw").c_str(), 1);
  std::string error;
  auto mixer = MakeMixer();
  mixer->Play(SoundId::Pop, 1, 1);
  {
    auto device = OpenSdlAudio(mixer, false, error);
    ASSERT_TRUE(device) << error;
    // Until the device has played a few buffers (a generous limit for a loaded machine).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(dir.File("out.raw")) < 4 * 1024 * 2 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const std::vector<int16_t> written = ReadSamples(dir.File("out.raw"));
  int peak = 0;
  for (int16_t s : written) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GE(written.size(), 4u * 1024);
  EXPECT_GT(peak, 5000) << "the pop was heard";
}

TEST(SdlAudioTest, NoDeviceIsAMessage) {
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  std::string error;
  EXPECT_EQ(OpenSdlAudio(MakeMixer(), true, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace bd
