#include "backends/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bd {

namespace {

/// Sound libraries below SDL print their own complaints on stderr when a machine has no sound
/// card; the game reports that in one line of its own instead.
class QuietStderr {
 public:
#ifdef __EMSCRIPTEN__
  QuietStderr() = default;
#else
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
#endif
};

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(std::shared_ptr<Mixer> mixer, bool followGameTime)
      : mixer_(std::move(mixer)), follow_(followGameTime), ring_(size_t(kAudioRate) * 4) {}

  ~SdlAudioDevice() override {
    if (!device_) return;
    if (follow_) {
      // Let the device play what the game already handed over, then stop waiting for more.
      std::unique_lock lock(mutex_);
      flushing_ = true;
      ready_.notify_all();
      // Generous: on a loaded machine the audio thread may be starved for a while.
      drained_.wait_for(lock, std::chrono::seconds(10), [this] { return count_ == 0; });
    }
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      ready_.notify_all();
    }
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string& error) {
    [[maybe_unused]] QuietStderr quiet;  // nothing to quiet in a browser
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the card takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    recording_ = follow_ && std::string_view(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "") == "disk";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool followsGameTime() const override { return follow_; }

  void Submit(const int16_t* samples, int count) override {
    std::unique_lock lock(mutex_);
    // Recording to a file, every sample counts: wait for room. A sound card is never waited
    // for: what does not fit is dropped.
    if (recording_) drained_.wait(lock, [&] { return closing_ || ring_.size() - count_ >= size_t(count); });
    const size_t room = ring_.size() - count_;
    const size_t n = std::min(room, size_t(count));
    for (size_t i = 0; i < n; ++i) ring_[(start_ + count_ + i) % ring_.size()] = samples[i];
    count_ += n;
    ready_.notify_all();
  }

  void SetPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->Fill(reinterpret_cast<int16_t*>(stream), bytes / 2);
  }

  void Fill(int16_t* out, int count) {
    if (!follow_) {
      mixer_->Render(out, count);
      return;
    }
    // Following game time: wait (on the audio thread only) until the game has produced a
    // whole buffer, so the output is the game's frames back to back with no gaps.
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closing_ || flushing_ || count_ >= size_t(count); });
    const size_t n = std::min(count_, size_t(count));
    for (size_t i = 0; i < n; ++i) out[i] = ring_[(start_ + i) % ring_.size()];
    std::fill(out + n, out + count, int16_t(0));
    start_ = (start_ + n) % ring_.size();
    count_ -= n;
    drained_.notify_all();
  }

  std::shared_ptr<Mixer> mixer_;
  bool follow_;
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_, drained_;
  std::vector<int16_t> ring_;
  size_t start_ = 0, count_ = 0;
  bool flushing_ = false, closing_ = false;
  bool recording_ = false;  // the disk driver: a file, not a sound card
};

class SdlRumble : public Haptics {
 public:
  explicit SdlRumble(SDL_Haptic* haptic) : haptic_(haptic) {}
  ~SdlRumble() override {
    SDL_HapticClose(haptic_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }
  void Pulse(float seconds, float strength) override {
    SDL_HapticRumblePlay(haptic_, std::clamp(strength, 0.0f, 1.0f), Uint32(seconds * 1000));
  }

 private:
  SDL_Haptic* haptic_;
};

#ifdef __EMSCRIPTEN__
class BrowserVibration : public Haptics {
 public:
  void Pulse(float seconds, float) override {
    EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, int(seconds * 1000));
  }
};
#endif

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudio(std::shared_ptr<Mixer> mixer, bool followGameTime, std::string& error) {
  auto device = std::make_unique<SdlAudioDevice>(std::move(mixer), followGameTime);
  if (!device->Open(error)) return nullptr;
  return device;
}

std::unique_ptr<Haptics> OpenSdlHaptics() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<BrowserVibration>();
#else
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      return std::make_unique<SdlRumble>(h);
    }
    if (h) SDL_HapticClose(h);
  }
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return nullptr;
#endif
}

}  // namespace bd
