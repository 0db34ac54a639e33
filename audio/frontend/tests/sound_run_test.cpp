// The whole sound run headless through the WAV sink on the manual clock: the
// energy of each speaker of the file in each window of the script.
#include <cmath>
#include <numbers>

#include "audio/frontend/tests/sound_script.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace sound_run_test {

namespace {

using soundtest::Script;
using soundtest::Window;

// The mix's ports: front left, front right, centre, low frequency, rear
// left, rear right.
enum Port { FL, FR, C, LFE, RL, RR };

class SoundRun : public cbordtest::CbordTest {};

// Root-mean-square of a port over a window, as a share of a full-scale tone
// of the data set.
double Gain(const std::vector<s16>& wav, const Window& w, int port) {
  return soundtest::PortGain(wav, port, static_cast<size_t>(w.first), w.frames);
}

// The amplitude of one tone on a port over a window (the window holds whole
// periods of it), as a share of the data set's amplitude.
double Tone(const std::vector<s16>& wav, const Window& w, int port, double hz) {
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / sounddata::kRate);
  double s1 = 0, s2 = 0;
  for (u32 i = 0; i < w.frames; i++) {
    const double s = wav[(w.first + i) * vexa::kPortCount + static_cast<u64>(port)] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / w.frames / sounddata::kAmplitude;
}

// A level of the middleware (tenths of a decibel) as a gain.
double Level(int volume) { return std::pow(10.0, volume / 200.0); }

TEST_F(SoundRun, EachSpeakerOfTheWavFollowsTheScript) {
  vrtest::TempDir out;
  const std::string path = out.file("run.wav");
  Script script = [&] {
    soundtest::Rig rig(vexatest::Manual(vexa::SinkKind::Wav, path));
    Script s(rig, make());
    s.run();
    return s;
  }();
  if (HasFailure()) return;
  const std::vector<s16> wav = vexatest::ReadWav(path);
  const Window& last = script.windows.back();
  ASSERT_GE(wav.size(), (last.first + last.frames) * vexa::kPortCount);

  // Cues: the sends against the low-frequency port, which takes each cue
  // whole; nothing on the centre.
  const double cues[][4] = {{0.5, 0.5, 0, 0}, {0.5, 0, 0.15, 0}, {0, 0, 0.15, 0.15}};
  for (size_t i = 0; i < std::size(Script::kCues); i++) {
    const Window& w = script.window(Script::kCues[i].name);
    SCOPED_TRACE(w.name);
    const double lfe = Gain(wav, w, LFE);
    ASSERT_GT(lfe, 0.05);
    const int ports[] = {FL, FR, RL, RR};
    for (int p = 0; p < 4; p++) EXPECT_NEAR(Gain(wav, w, ports[p]) / lfe, cues[i][p], 0.01) << ports[p];
    EXPECT_EQ(Gain(wav, w, C), 0);
  }

  // The coin: 900 Hz on the front pair at its volume of -20.
  {
    const Window& w = script.window("coin");
    for (int p : {FL, FR}) EXPECT_NEAR(Tone(wav, w, p, 900), Level(-20), 0.03) << p;
    for (int p : {C, LFE, RL, RR}) EXPECT_LT(Gain(wav, w, p), 0.01) << p;
  }

  // Music: A (300 Hz) on the front pair, handing over to B (600 Hz) within
  // the two 30-frame fades, which run together: A's share falls as B's
  // rises, the two adding up to the full level, and A is gone after five
  // windows (and the lag of a frame or two).
  auto music = [&](const Window& w, double a, double b) {
    SCOPED_TRACE(w.name);
    for (int p : {FL, FR}) {
      EXPECT_NEAR(Tone(wav, w, p, 300), a, 0.03) << p;
      EXPECT_NEAR(Tone(wav, w, p, 600), b, 0.03) << p;
    }
    for (int p : {C, LFE, RL, RR}) EXPECT_LT(Gain(wav, w, p), 0.01) << p;
  };
  music(script.window("music A"), 1, 0);
  double before[2] = {1, 1};  // A on each front speaker in the window before
  for (int i = 0; i < Script::kCrossFadeWindows; i++) {
    const Window& w = script.window("cross-fade " + std::to_string(i));
    SCOPED_TRACE(w.name);
    for (int p : {FL, FR}) {
      const double na = Tone(wav, w, p, 300), nb = Tone(wav, w, p, 600);
      EXPECT_NEAR(na + nb, 1, 0.02) << p;
      if (i == 0) {
        EXPECT_GT(na, 0.85) << p;
      } else if (i <= 5) {
        EXPECT_LT(na, before[p] - 0.1) << p;  // a fifth of the way each window
      } else {
        EXPECT_LT(na, 0.005) << p;
      }
      before[p] = na;
    }
  }
  music(script.window("music B"), 0, 1);

  // The stream: track 0 on the front pair, track 1 on the rear pair at -104,
  // track 2's first channel on both fronts and its second
  // on the low-frequency speaker.
  {
    const Window& w = script.window("stream");
    const double rear = Level(-104);
    const struct {
      int port;
      double hz, gain;
    } tones[] = {
        {FL, sounddata::streamToneHz(0, 0), 1},    {FL, sounddata::streamToneHz(2, 0), 1},
        {FR, sounddata::streamToneHz(0, 1), 1},    {FR, sounddata::streamToneHz(2, 0), 1},
        {RL, sounddata::streamToneHz(1, 0), rear}, {RR, sounddata::streamToneHz(1, 1), rear},
        {LFE, sounddata::streamToneHz(2, 1), 1},
    };
    for (const auto& t : tones) EXPECT_NEAR(Tone(wav, w, t.port, t.hz), t.gain, 0.03) << t.port << " " << t.hz;
    EXPECT_LT(Gain(wav, w, C), 0.01);
  }
  // Its fade, frame by frame on the low-frequency speaker (a whole number
  // of periods each): every step takes a share of the way to silence that
  // grows as the count runs out.
  {
    const Window& fade = script.window("stream fade");
    int volume = 0;
    for (int count = Script::kStreamFade - 1, i = 0; count >= 0; count--, i++) {
      if (count > 0) volume += (-960 - volume) / (count * 5 + 1);
      const Window frame = {fade.name, fade.first + static_cast<u64>(i) * soundtest::kFrameSamples,
                            soundtest::kFrameSamples};
      EXPECT_NEAR(Gain(wav, frame, LFE), count > 0 ? Level(volume) : 0.0, 0.01) << i;
    }
  }
  const Window& after = script.window("after the stream");
  for (int p = 0; p < vexa::kPortCount; p++) EXPECT_EQ(Gain(wav, after, p), 0) << p;
}

}  // namespace

}  // namespace sound_run_test
