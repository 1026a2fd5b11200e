// The sound bank, the mixer, and the audio system as the flow drives it: through PlaySound,
// Vibrate, a Button's click and the Music component, over a device that records what it gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sounds.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Button.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

// Works up in three layers: the built clips themselves, a Mixer rendered straight into buffers,
// and an AudioSystem inside an Engine that is stepped by whole frames. One bank is built on first
// use and shared by all of them as const data. In the engine tests RecordingDevice and
// CountingMotor write through pointers into vectors owned by AudioGame, so a test runs frames
// first and then reads what arrived. A frame is 735 samples, and sample positions in those tests
// are frame numbers times 735.
const std::shared_ptr<const SoundBank>& Bank() {
  static const auto bank = std::make_shared<const SoundBank>(SoundBank::Build());
  return bank;
}

// The result is an int because a sample of -32768 has the magnitude 32768, one more than int16_t
// can hold. The end is clamped to the size, and a window that starts past the end gives 0.
int Peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

// Each call continues where the last one on the same mixer stopped, so the renders in a test form
// one stretch of sound and their order matters.
std::vector<int16_t> Render(Mixer& m, int count) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  m.Render(out.data(), count);
  return out;
}

TEST(SoundBankTest, EverySoundIsMadeAudibleAndWithinRange) {
  for (size_t i = 0; i < kSoundNames.size(); ++i) {
    SCOPED_TRACE(kSoundNames[i]);
    // The position in kSoundNames, the position in clips and the SoundId value must be the same
    // number; the FindSound check below holds the names to it.
    const auto& s = Bank()->clips[i].samples;
    ASSERT_FALSE(s.empty());
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_EQ(FindSound(kSoundNames[i]), int(i));
    // Effects end in silence, so stopping one never clicks.
    if (SoundId(i) != SoundId::Music) {
      EXPECT_LT(std::abs(s.back()), 0.01f);
    }
  }
  EXPECT_EQ(FindSound("boing"), -1);
  // The loop is 16 beats at 120 bpm.
  EXPECT_EQ((*Bank())[SoundId::Music].samples.size(), size_t(8 * kAudioRate));
}

TEST(MixerTest, PlaysAtItsPitchAndVolumeThenFallsSilent) {
  // At pitch 1 one clip sample makes one output sample, so the clip's length is also the index
  // where the output must fall silent.
  const size_t popLength = (*Bank())[SoundId::Pop].samples.size();
  {
    Mixer m(Bank());
    EXPECT_EQ(Peak(Render(m, 1000)), 0);
    m.Play(SoundId::Pop, 1, 1);
    // The extra 1000 samples give a tail after the clip, in which silence and the release of the
    // voice can be seen.
    const auto out = Render(m, int(popLength) + 1000);
    EXPECT_GT(Peak(out, 0, popLength / 2), 5000);
    EXPECT_EQ(Peak(out, popLength), 0);
    EXPECT_EQ(m.activeVoices(), 0);
  }
  {
    // Twice the pitch: over in half the time.
    Mixer m(Bank());
    m.Play(SoundId::Pop, 2, 1);
    const auto out = Render(m, int(popLength));
    EXPECT_GT(Peak(out, 0, popLength / 4), 5000);
    // Two samples of slack allow for rounding when the clip's length is halved.
    EXPECT_EQ(Peak(out, popLength / 2 + 2), 0);
  }
  {
    // One mixer for each volume, so that every peak is measured without the other sounds in it.
    Mixer loud(Bank()), quiet(Bank()), mute(Bank());
    loud.Play(SoundId::Thud, 1, 1);
    quiet.Play(SoundId::Thud, 1, 0.25f);
    mute.Play(SoundId::Thud, 1, 0);
    // A quarter of the volume is only required to stay below half the peak, so the check does not
    // depend on the exact gain.
    EXPECT_LT(Peak(Render(quiet, 4000)), Peak(Render(loud, 4000)) / 2);
    EXPECT_EQ(Peak(Render(mute, 4000)), 0);
  }
}

TEST(MixerTest, ManySoundsAtOnceStayBoundedAndNeverWait) {
  Mixer m(Bank());
  // Far more than the command ring holds: the extra ones are dropped, nothing blocks.
  for (int i = 0; i < 1000; ++i) m.Play(SoundId::Thud, 1 + float(i % 7) * 0.1f, 1);
  // The plays wait in the command ring until a render takes them in, so the voice count is read
  // after this call.
  const auto out = Render(m, 2000);
  EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
  // Peak can return 32768 for the lowest int16_t, so this also demands that the mix never reaches
  // -32768, even with every voice busy at full volume.
  EXPECT_LE(Peak(out), 32767);
  // Stopping has no fade: the very next sample must already be zero.
  m.StopAll();
  EXPECT_EQ(Peak(Render(m, 100)), 0);
  // Odd values are brought into range rather than refused.
  m.Play(SoundId::Pop, std::nanf(""), 5);
  // NaN compares false with everything, so simple range checks can let it through. Audible output
  // shows that it was replaced by a pitch that still moves through the clip.
  EXPECT_GT(Peak(Render(m, 2000)), 0);
}

TEST(MixerTest, TheMusicFadesInLoopsAndFadesOut) {
  Mixer m(Bank());
  m.SetMusic(true);
  const auto start = Render(m, kAudioRate / 2);
  EXPECT_LT(Peak(start, 0, 200), Peak(start, kAudioRate / 3));  // fading in
  Render(m, 8 * kAudioRate);                                     // past the loop's end: still playing
  // 8.5 seconds have been rendered by now and the loop is 8 seconds long, so this half second
  // comes from the second pass.
  EXPECT_GT(Peak(Render(m, kAudioRate / 2)), 1000);
  m.SetMusic(false);
  const auto end = Render(m, kAudioRate);
  // The second half of the rendered second must be exactly zero, which gives the fade-out at most
  // half a second.
  EXPECT_EQ(Peak(end, kAudioRate / 2), 0);
}

// The bank costs more than a whole start: it is made only once something is to be heard, the
// same samples whichever thread makes it.
TEST(LazySoundBankTest, MadeOnlyWhenSomethingSoundsAndTheSameFromAThread) {
  auto lazy = std::make_shared<LazySoundBank>();
  Mixer m(lazy);
  EXPECT_EQ(Peak(Render(m, 5000)), 0);
  EXPECT_FALSE(lazy->made()) << "silence needs no sounds";
  m.Play(SoundId::Click, 1, 1);
  EXPECT_GT(Peak(Render(m, 2000)), 1000);
  EXPECT_TRUE(lazy->made());

  LazySoundBank background;
  background.MakeInBackground();
  background.MakeInBackground();  // a second call starts no second maker
  for (size_t i = 0; i < kSoundNames.size(); ++i) {
    SCOPED_TRACE(kSoundNames[i]);
    EXPECT_EQ(background.Get().clips[i].samples, Bank()->clips[i].samples);
    EXPECT_EQ(&lazy->Get().clips[i], &lazy->Get().clips[i]) << "made once";
  }
}

// --- The audio system in a game ----------------------------------------------------------

/// Keeps what the game hands over, frame by frame.
struct RecordingDevice : AudioDevice {
  // These point into the AudioGame and must be set before the device is moved into the
  // AudioSystem. Keeping the recordings outside lets a test read them without reaching into the
  // device.
  std::vector<int16_t>* samples;
  std::vector<int>* frames;
  bool* paused;
  // Makes the number of samples follow the frames that were run and not a real clock, so the
  // counts are exact on any machine.
  bool followsGameTime() const override { return true; }
  void Submit(const int16_t* s, int n) override {
    // The samples are copied during the call, so the recording does not depend on the caller's
    // buffer afterwards.
    samples->insert(samples->end(), s, s + n);
    frames->push_back(n);
  }
  void SetPaused(bool p) override { *paused = p; }
};

// Records the length of each pulse and ignores its strength; the size of the vector is the number
// of pulses.
struct CountingMotor : Haptics {
  std::vector<float>* pulses;
  void Pulse(float seconds, float) override { pulses->push_back(seconds); }
};

/// The game's systems plus an audio system over the recording device, playing `yaml`.
class AudioGame {
 public:
  AudioGame(const std::string& yaml, MemoryPrefs& prefs) : context_(bdtest::SceneOptions{.store = &prefs}) {
    auto device = std::make_unique<RecordingDevice>();
    device->samples = &samples;
    device->frames = &frames;
    device->paused = &paused;
    auto motor = std::make_unique<CountingMotor>();
    motor->pulses = &pulses;
    auto audio = std::make_unique<AudioSystem>(Bank(), std::move(device), std::move(motor), &prefs);
    audio_ = audio.get();
    context_.engine().AddSystem(std::move(audio));
    context_.Load(yaml);
  }
  Engine& engine() { return context_.engine(); }
  AudioSystem& audio() { return *audio_; }
  /// The loudest sample of headless frame `i` (0-based).
  int FramePeak(int i) const { return Peak(samples, size_t(i) * 735, size_t(i + 1) * 735); }

  // Declared before engine_, so these are destroyed after it and the device's pointers stay valid
  // while the engine shuts down.
  std::vector<int16_t> samples;
  std::vector<int> frames;
  std::vector<float> pulses;
  bool paused = false;

 private:
  bdtest::SceneTestContext context_;  // after what the device writes into: it goes first
  AudioSystem* audio_ = nullptr;
};

// Each hit event makes exactly one thud and one pulse: Hit runs both actions, finishes and falls
// back to Idle, ready for the next. The pitch comes from a variable to cover that path too, and
// Menu is there only for its music.
const char* kFlow = R"(
objects:
  - name: Flow
    components: [Machine: {machine: Feel}]
  - name: Menu
    components: [Music: ]
  - name: Canvas
    children:
      - name: Ok
        components: [Button: {size: [200, 200]}]
machines:
  Feel:
    variables:
      pitch: {float: 1.5}
    start: Idle
    states:
      Idle:
        transitions: {hit: Hit}
      Hit:
        actions:
          - PlaySound: {sound: thud, pitch: {var: pitch}, volume: 1}
          - Vibrate: {duration: 0.2}
        transitions: {FINISHED: Idle}
)";

TEST(AudioSystemTest, TheFlowsSoundsLandInTheFrameThatAskedAndFollowTheSettings) {
  MemoryPrefs prefs;
  prefs.SetInt(FeelSettings::kMusic, 0);  // keep the menu's music out of the way
  {
    AudioGame g(kFlow, prefs);
    g.engine().RunFrames(10);
    g.engine().scene().FindPath("Flow", true)->Send("SendEvent", Value(std::string("hit")));
    g.engine().RunFrames(10);
    // Game time decides: exactly 735 samples for every frame of 1/60 s.
    ASSERT_EQ(g.frames.size(), 20u);
    EXPECT_TRUE(std::all_of(g.frames.begin(), g.frames.end(), [](int n) { return n == 735; }));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.FramePeak(i), 0) << "frame " << i;
    // The event came between frames 9 and 10: the thud sounds from frame 10 on.
    EXPECT_GT(g.FramePeak(10), 3000);
    EXPECT_EQ(g.pulses, std::vector<float>{0.2f});
    EXPECT_FALSE(g.audio().musicPlaying());

    // Sound and vibration off: silence, no pulse, and the choice is stored.
    g.audio().SetSetting(FeelSettings::kSound, false);
    g.audio().SetSetting(FeelSettings::kHaptics, false);
    g.engine().RunFrames(30);  // let the thud end
    // Everything recorded from this index on comes after the settings were switched off.
    const size_t before = g.samples.size();
    g.engine().scene().FindPath("Flow", true)->Send("SendEvent", Value(std::string("hit")));
    g.engine().RunFrames(10);
    EXPECT_EQ(Peak(g.samples, before), 0);
    EXPECT_EQ(g.pulses.size(), 1u);
  }
  // The keys are spelled out here, so changing a stored name fails the test; choices saved under
  // the old name would no longer be found.
  EXPECT_EQ(prefs.GetInt("Sound"), 0);
  EXPECT_EQ(prefs.GetInt("Haptics"), 0);
  // The next start reads them back.
  AudioGame again(kFlow, prefs);
  again.engine().scene().FindPath("Flow", true)->Send("SendEvent", Value(std::string("hit")));
  again.engine().RunFrames(5);
  // This covers the music as well, since kMusic is still 0 in the same prefs.
  EXPECT_EQ(Peak(again.samples), 0);
  EXPECT_TRUE(again.pulses.empty());
}

TEST(AudioSystemTest, MusicPlaysWhileAMusicComponentIsLiveAndButtonsClick) {
  MemoryPrefs prefs;
  AudioGame g(kFlow, prefs);
  g.engine().RunFrames(30);
  EXPECT_TRUE(g.audio().musicPlaying());
  // Frames 20 to 29, the last ten so far, by which time the fade-in has had a third of a second.
  EXPECT_GT(Peak(g.samples, 20 * 735, 30 * 735), 1000);
  g.engine().scene().FindPath("Menu", true)->SetActive(false);
  g.engine().RunFrames(60);
  EXPECT_FALSE(g.audio().musicPlaying());
  // 30 and 60 frames have run, so 89 is the last one recorded.
  EXPECT_EQ(g.FramePeak(89), 0);  // faded out
  // A tap on a button clicks.
  const int before = g.audio().soundsPlayed();
  g.engine().scene().FindPath("Canvas/Ok", true)->Get<Button>().Tap();
  // The tap counts as played at once, while its samples arrive only with the next frame, which has
  // index 90.
  EXPECT_EQ(g.audio().soundsPlayed(), before + 1);
  g.engine().RunFrames(1);
  EXPECT_GT(g.FramePeak(90), 1000);
  // Music off in the settings: it stops although the menu asks again.
  g.engine().scene().FindPath("Menu", true)->SetActive(true);
  g.audio().SetSetting(FeelSettings::kMusic, false);
  g.engine().RunFrames(1);
  EXPECT_FALSE(g.audio().musicPlaying());
}

// A headless game nobody listens to opens no output and makes no sound, yet counts what it
// plays and follows the music's requests as one with an output does.
TEST(AudioSystemTest, WithoutAnOutputNothingIsMadeButEverythingIsCounted) {
  MemoryPrefs prefs;
  bdtest::SceneTestContext context(bdtest::SceneOptions{.store = &prefs});
  std::unique_ptr<AudioSystem> audio = OpenAudio(&prefs, true, false);
  AudioSystem& a = *audio;
  context.engine().AddSystem(std::move(audio));
  context.Load(kFlow);
  context.engine().RunFrames(3);
  context.engine().scene().FindPath("Flow", true)->Send("SendEvent", Value(std::string("hit")));
  context.engine().RunFrames(3);
  EXPECT_EQ(a.soundsPlayed(), 1);
  EXPECT_EQ(a.pulsesSent(), 1);
  EXPECT_TRUE(a.musicPlaying());
}

TEST(AudioSystemTest, APausedGameHandsOverNoSamples) {
  MemoryPrefs prefs;
  AudioGame g(kFlow, prefs);
  g.engine().RunFrames(5);
  g.engine().Pause();
  g.engine().RunFrames(30);
  // The 30 paused frames add no entries at all, not even blocks of silence.
  EXPECT_EQ(g.frames.size(), 5u);
  g.engine().Resume();
  g.engine().RunFrames(5);
  EXPECT_EQ(g.frames.size(), 10u);
  // Nothing is made up for after the pause: 5 frames before it and 5 after it give exactly 10
  // times 735 samples.
  EXPECT_EQ(g.samples.size(), 10u * 735);
}

TEST(AudioSystemTest, ScenesNameOnlySoundsThatExistAndSaneValues) {
  // The expected text may be any part of the message, so only the cases that spell out a position
  // check line and column.
  struct Case {
    const char* action;
    const char* expected;
  };
  const Case cases[] = {
      {"PlaySound: {sound: boing}", "test.yaml:5:48: PlaySound: no sound \"boing\" (there are: pop, gulp, thud, whoosh, fanfare, click)"},
      {"PlaySound: {sound: music}", "PlaySound: no sound \"music\""},
      {"PlaySound: {volume: 1}", "test.yaml:5:29: PlaySound needs a sound"},
      {"PlaySound: {sound: pop, pitch: 9}", "PlaySound.pitch must be between 0.25 and 4, not 9"},
      {"PlaySound: {sound: pop, volume: -1}", "PlaySound.volume must be between 0 and 1, not -1"},
      {"PlaySound: {sound: pop, pitch: {var: nope}}", "PlaySound.pitch: machine M has no variable \"nope\""},
      {"Vibrate: {duration: 60}", "Vibrate.duration must be between 0 and 5, not 60"},
      {"Vibrate: {strength: loud}", "Vibrate.strength must be a float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const auto errors = bdtest::LoadErrors(std::string("objects:\n  - name: O\nmachines:\n  M:\n    states: {A: {actions: [{") +
                                           c.action + "}]}}\n");
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with the file name.
    EXPECT_EQ(errors[0].rfind("test.yaml:", 0), 0u) << errors[0];
  }
  const auto button = bdtest::LoadErrors("objects:\n  - name: B\n    components: [Button: {sound: clack}]\n");
  ASSERT_EQ(button.size(), 1u);
  EXPECT_NE(button[0].find("test.yaml:3:34: Button on B: no sound \"clack\""), std::string::npos) << button[0];
  EXPECT_TRUE(bdtest::LoadErrors("objects:\n  - name: B\n    components: [Button: {sound: \"\"}]\n").empty());
}

}  // namespace
}  // namespace bd
