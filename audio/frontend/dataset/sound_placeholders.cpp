/*
 * Generates a small sound for any name, using nothing but the name. placeholderBytes() hashes the
 * name, picks a kind from its spelling and the sound tables, and passes the hash to that kind's
 * generator. The PCM then goes through encode(), and a stream is also wrapped as a one-track OMQ
 * phrase. Different bit ranges of the hash set pitch, rhythm and timbre. Nothing is shared or
 * stored between calls, so several threads can build different names at once.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "audio/frontend/dataset/sound_dataset.h"
#include "audio/frontend/vrb_sound_data.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/omqmux/omqmux.h"

namespace sounddata {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// FNV-1a: the name's hash seeds everything a placeholder is made of.
u32 hashOf(const std::string& name) {
  u32 h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// A small deterministic noise source.
struct Noise {
  u32 state;
  double next() {
    // Unsigned arithmetic wraps at 32 bits, which is part of the generator.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 span 0 to just under 2, so the result lies in [-1, 1).
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// Note 69 is 440 Hz and each 12 steps double it, so note 81 gives 880 Hz.
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The clamp comes before scaling, so a mix louder than full scale flattens at 8000 instead of
// overflowing 16 bits.
s16 sample(double v) { return static_cast<s16>(std::lround(std::clamp(v, -1.0, 1.0) * kAmplitude)); }

bool holds(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// Eight notes on a pentatonic scale over the piece's root; the left channel
// plays the melody, the right the melody softer over the root an octave down.
// Each note rises in 5 ms and dies away before the next, so the loop's seam
// is silent on both sides.
std::vector<s16> music(u32 h, int channels) {
  constexpr int kNotes = 8;
  constexpr int kNoteFrames = kMusicFrames / kNotes;
  constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};
  // Roots run from note 48 to 59, one for each semitone of an octave.
  const int root = 48 + static_cast<int>(h % 12);
  std::vector<s16> pcm(static_cast<size_t>(kMusicFrames) * static_cast<size_t>(channels));
  for (int n = 0; n < kNotes; n++) {
    // Each note reads its own three bits of the hash, starting at bit 4 for the first and bit 25
    // for the last, so the index stays within the eight scale entries.
    const double melody = midiHz(root + 12 + kScale[(h >> (3 * n + 4)) % 8]);
    // The bass moves up seven semitones, a fifth, for the last four notes.
    const double bass = midiHz(root - 12 + (n >= kNotes / 2 ? 7 : 0));
    for (int i = 0; i < kNoteFrames; i++) {
      const double t = static_cast<double>(i) / kPlaceholderRate;
      const double x = static_cast<double>(i) / kNoteFrames;
      // 80 frames at 16 kHz are the 5 ms rise. The squared fall leaves a quarter of the level
      // halfway through the note. Starting from zero also hides the jump where the sine phases
      // restart.
      const double env = std::min(1.0, i / 80.0) * (1 - x) * (1 - x);
      const double m = std::sin(kTwoPi * melody * t) + 0.3 * std::sin(2 * kTwoPi * melody * t);
      const double b = std::sin(kTwoPi * bass * t);
      const size_t at = static_cast<size_t>(n * kNoteFrames + i) * static_cast<size_t>(channels);
      pcm[at] = sample(0.7 * env * m);
      if (channels == 2) pcm[at + 1] = sample(env * (0.4 * m + 0.5 * b));
    }
  }
  return pcm;
}

// A sawtooth buzz whose pitch rises and falls once over the line, through a
// one-pole low-pass, cut into three to five syllables.
std::vector<s16> voice(u32 h, int channels) {
  // The hash gives a base pitch of 110 to 229 Hz, a rise of 15 to 34 percent, and 3 to 5
  // syllables.
  const double base = 110.0 + static_cast<double>(h % 120);
  const double swing = 0.15 + static_cast<double>((h >> 8) % 20) / 100.0;
  const int syllables = 3 + static_cast<int>((h >> 16) % 3);
  std::vector<s16> pcm(static_cast<size_t>(kVoiceFrames) * static_cast<size_t>(channels));
  double phase = 0, low = 0;
  for (int i = 0; i < kVoiceFrames; i++) {
    const double x = static_cast<double>(i) / kVoiceFrames;
    // The phase is summed step by step because the pitch changes every frame; computing it from i
    // and the current pitch would make it jump. A 110 Hz base with a 0.15 swing peaks at 126.5 Hz
    // mid-line.
    phase += base * (1 + swing * std::sin(std::numbers::pi * x)) / kVoiceRate;
    phase -= std::floor(phase);
    low += 0.25 * (2 * phase - 1 - low);
    // The squared sine reaches zero at each syllable boundary; with three syllables that is at one
    // third and two thirds of the line.
    const double env = std::pow(std::sin(std::numbers::pi * x * syllables), 2.0);
    for (int c = 0; c < channels; c++) pcm[static_cast<size_t>(i * channels + c)] = sample(1.6 * env * low);
  }
  return pcm;
}

// A tone (odd hashes) or a noise burst (even ones) dying away.
std::vector<s16> effect(u32 h, int channels) {
  const double hz = 300.0 + static_cast<double>((h >> 4) % 1700);
  // A larger coefficient lets more treble through; the range is 0.10 to 0.89.
  const double cutoff = 0.1 + static_cast<double>((h >> 12) % 80) / 100.0;
  Noise noise{h};
  std::vector<s16> pcm(static_cast<size_t>(kEffectFrames) * static_cast<size_t>(channels));
  double low = 0;
  for (int i = 0; i < kEffectFrames; i++) {
    const double x = static_cast<double>(i) / kEffectFrames;
    // Rises over 32 frames, 2 ms, then falls with the cube, to about an eighth of the level at the
    // midpoint.
    const double env = std::min(1.0, i / 32.0) * std::pow(1 - x, 3.0);
    low += cutoff * (noise.next() - low);
    // The lowest hash bit chooses tone or noise, while pitch and cutoff use bits from 4 and 12
    // upward.
    const double v = (h & 1) != 0 ? std::sin(kTwoPi * hz * i / kPlaceholderRate) : 1.5 * low;
    for (int c = 0; c < channels; c++) pcm[static_cast<size_t>(i * channels + c)] = sample(env * v);
  }
  return pcm;
}

// Two tones a fifth apart with a slow tremolo, faded at both ends.
std::vector<s16> stream(u32 h) {
  const double hz = 150.0 + static_cast<double>(h % 350);
  const double rate = 2.0 + static_cast<double>((h >> 10) % 6);
  std::vector<s16> pcm(static_cast<size_t>(kStreamFrames));
  for (int i = 0; i < kStreamFrames; i++) {
    const double t = static_cast<double>(i) / kPlaceholderRate;
    // The smallest of the three limits wins, giving a 320-frame (20 ms) fade at each end and full
    // level between.
    const double edge = std::min({1.0, i / 320.0, (kStreamFrames - i) / 320.0});
    const double trem = 0.6 + 0.4 * std::sin(kTwoPi * rate * t);
    // The two sines add up to at most 2, so the factor 0.5 keeps the mix within full scale, and
    // the tremolo moves it between 0.2 and 1.0.
    pcm[static_cast<size_t>(i)] =
        sample(0.5 * edge * trem * (std::sin(kTwoPi * hz * t) + std::sin(kTwoPi * 1.5 * hz * t)));
  }
  return pcm;
}

std::vector<u8> encode(const std::vector<s16>& pcm, int rate, int channels, bool loop) {
  osqenc::Params p;
  p.sfreq = rate;
  p.nch = channels;
  // pcm holds interleaved samples, so a wrong channel count here would change both the length and
  // the pitch.
  const int frames = static_cast<int>(pcm.size()) / channels;
  p.loop = loop;
  p.loop_start = 0;
  p.loop_end = frames / 32 * 32;
  std::vector<u8> out;
  std::string error;
  if (!osqenc::encode(p, pcm.data(), frames, out, error)) out.clear();
  return out;
}

bool inVoiceTable(const std::string& name) {
  for (int i = 0; i < kOsqFileNameTableBase; i++)
    if (name == vrbSoundGetOSQFileName(i)) return true;
  return false;
}

}  // namespace

std::vector<std::string> requestedNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto add = [&](const char* name) {
    // Skips empty table entries and repeats; the first occurrence fixes a name's position across
    // all three tables.
    if (*name != 0 && seen.insert(name).second) names.emplace_back(name);
  };
  for (const SoundFileName& n : osq_table) add(n.text);
  for (const SoundFileName& n : osq_filename_table) add(n.text);
  for (const SoundFileName& n : omq_filename_table) add(n.text);
  return names;
}

// The order of the tests decides: the .omq ending beats everything, and the voice tests beat the
// music ones, so a name with both "_vo_" and "bgm" is a Voice.
PlaceholderKind placeholderKind(const std::string& name) {
  if (name.ends_with(".omq")) return PlaceholderKind::Stream;
  if (check_voice_osq(name.c_str()) || inVoiceTable(name) || holds(name, "_vo_")) return PlaceholderKind::Voice;
  // The music range ("s0N_...") and the special pieces and jingles.
  const bool stagePiece = name.size() > 4 && name[0] == 's' && name[1] == '0' && name[3] == '_';
  // The third character is not tested, so "s01_x" and "s0N_x" both count as stage pieces.
  if (stagePiece || holds(name, "bgm") || name.starts_with("sp_s01_j")) return PlaceholderKind::Music;
  return PlaceholderKind::Effect;
}

std::vector<u8> placeholderBytes(const std::string& name) {
  const u32 h = hashOf(name);
  const bool silent = holds(name, "silent");
  const PlaceholderKind kind = placeholderKind(name);
  // Music is stereo whatever its name says; the other kinds need "stereo" in it.
  const int channels = kind == PlaceholderKind::Music || holds(name, "stereo") ? 2 : 1;
  std::vector<s16> pcm;
  switch (kind) {
    case PlaceholderKind::Music: pcm = music(h, channels); break;
    case PlaceholderKind::Voice: pcm = voice(h, channels); break;
    case PlaceholderKind::Effect: pcm = effect(h, channels); break;
    case PlaceholderKind::Stream: pcm = stream(h); break;
  }
  // Clearing the samples after synthesis keeps the length, rate and channel count of the kind.
  if (silent) std::fill(pcm.begin(), pcm.end(), s16{0});
  const int rate = kind == PlaceholderKind::Voice ? kVoiceRate : kPlaceholderRate;
  // stream() makes one channel even if the name holds "stereo", so the count is forced to 1 to
  // match its samples. Only music is marked as looping.
  std::vector<u8> osq = encode(pcm, rate, kind == PlaceholderKind::Stream ? 1 : channels,
                               kind == PlaceholderKind::Music);
  // Other kinds are finished here. A refused encoding also leaves as an empty result, so no empty
  // track is put into a stream.
  if (kind != PlaceholderKind::Stream || osq.empty()) return osq;
  omqmux::Phrase phrase;
  phrase.tracks.push_back(std::move(osq));
  std::vector<u8> out;
  std::string error;
  if (!omqmux::write({phrase}, {}, out, error)) out.clear();
  return out;
}

}  // namespace sounddata
