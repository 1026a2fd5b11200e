/*
 * Mixes up to 16 pitched voices and the music loop into 16-bit samples. The game's calls become
 * commands in a ring that one thread fills and another may drain without locks; Render applies the
 * waiting ones, then mixes sample by sample. Voices, music gain and the bank pointer belong to
 * Render's thread, so game calls must reach them through Push.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace bd {

Mixer::Mixer(std::shared_ptr<const SoundBank> bank) : Mixer(std::make_shared<LazySoundBank>(std::move(bank))) {}

Mixer::Mixer(std::shared_ptr<LazySoundBank> bank) : source_(std::move(bank)) {}

const SoundBank& Mixer::Bank() {
  if (!bank_) bank_ = &source_->Get();
  return *bank_;
}

void Mixer::Push(const Command& c) {
  const uint32_t head = head_.load(std::memory_order_relaxed);
  // Both counters run on without reset, and unsigned subtraction stays right when they wrap. With
  // head 260 and tail 4 the ring is full: the next slot, 260 % 256 = 4, is still unread.
  if (head - tail_.load(std::memory_order_acquire) >= kRing) return;  // full: never wait
  ring_[head % kRing] = c;
  head_.store(head + 1, std::memory_order_release);
}

void Mixer::Play(SoundId sound, float pitch, float volume) {
  if (!(pitch > 0)) pitch = 1;  // also NaN
  Push({Command::Kind::Play, sound, std::clamp(pitch, 0.25f, 4.0f), std::clamp(volume, 0.0f, 1.0f), false});
}

void Mixer::SetMusic(bool playing) { Push({Command::Kind::Music, SoundId::Music, 1, 1, playing}); }

void Mixer::StopAll() { Push({Command::Kind::StopAll, SoundId::Pop, 1, 1, false}); }

void Mixer::Apply(const Command& c) {
  switch (c.kind) {
    case Command::Kind::Play: {
      if (c.sound == SoundId::Music || c.volume <= 0) return;
      Voice* v = &voices_[0];
      for (Voice& candidate : voices_) {
        if (!candidate.clip) {
          v = &candidate;
          break;
        }
        // With no free voice the lowest start number loses its place: if the 16 carry 5 to 20, the
        // one with 5 is replaced and gets 21.
        if (candidate.started < v->started) v = &candidate;
      }
      *v = {&Bank()[c.sound], 0.0, c.pitch, c.volume, ++playCount_};
      return;
    }
    case Command::Kind::Music: musicTarget_ = c.on ? 1.0f : 0.0f; return;
    case Command::Kind::StopAll:
      for (Voice& v : voices_) v.clip = nullptr;
      return;
  }
}

void Mixer::Render(int16_t* out, int count) {
  const uint32_t head = head_.load(std::memory_order_acquire);
  uint32_t tail = tail_.load(std::memory_order_relaxed);
  for (; tail != head; ++tail) Apply(ring_[tail % kRing]);
  tail_.store(tail, std::memory_order_release);

  // Silence needs no sounds: the bank is only made once something is to be heard.
  const bool musicOn = musicGain_ > 0 || musicTarget_ > 0;
  static const std::vector<float> kNoMusic;
  const std::vector<float>& music = musicOn ? Bank()[SoundId::Music].samples : kNoMusic;
  // The music fades over about 0.3 s either way.
  const float fadeStep = 1.0f / (0.3f * kAudioRate);
  const float musicVolume = 0.35f;
  int active = 0;
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    if ((musicGain_ > 0 || musicTarget_ > 0) && !music.empty()) {
      // min and max land the gain exactly on the target, so after a fade-out it is exactly 0 and
      // the position stays put until the music returns.
      musicGain_ = musicGain_ < musicTarget_ ? std::min(musicTarget_, musicGain_ + fadeStep)
                                             : std::max(musicTarget_, musicGain_ - fadeStep);
      sum += music[musicPosition_] * musicGain_ * musicVolume;
      musicPosition_ = (musicPosition_ + 1) % music.size();
    }
    for (Voice& v : voices_) {
      if (!v.clip) continue;
      const std::vector<float>& s = v.clip->samples;
      const size_t at = size_t(v.position);
      // Interpolation needs a following sample, so a voice ends on reaching its clip's last one;
      // an empty clip ends at once.
      if (at + 1 >= s.size()) {
        v.clip = nullptr;
        continue;
      }
      const float frac = float(v.position - double(at));
      sum += (s[at] + (s[at + 1] - s[at]) * frac) * v.volume;
      v.position += v.step;
    }
    // Soft limit: loud overlaps bend instead of wrapping.
    const float shaped = sum / (1.0f + std::abs(sum) * 0.3f);
    // A sum of 1 becomes about 0.77, but beyond about 1.43 the bent value passes 1, and the clamp
    // then keeps the conversion in range.
    out[i] = int16_t(std::lround(std::clamp(shaped, -1.0f, 1.0f) * 32767.0f));
  }
  for (const Voice& v : voices_) active += v.clip ? 1 : 0;
  active_.store(active, std::memory_order_relaxed);
}

}  // namespace bd
