// Writes a sound data set with the project's own writers: the 91 cue sheets
// under "data/csb/" (each cue a short tone of its own, a few looped, every
// random group's members present), and under "data/osq/" the coin, credit and
// start sounds, two music pieces and one three-track stream. Tests write it
// into a temporary directory; the vrb_sound_dataset command writes it where
// it is told, for the program to play.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace sounddata {

// Cue sheets: cues 0x00-0x1F are one-shot tones of 10 ms at 24 kHz, cues
// 0x40-0x47 the same tones looping; random group members below 0x40 are
// among the one-shots, any other member is added as a one-shot.
constexpr u32 kToneFrames = 240;
constexpr u32 kToneRate = 24000;
constexpr int kOneShotCues = 0x20;
constexpr u32 kLoopCue = 0x40;
constexpr int kLoopCues = 8;
double cueToneHz(int sheet, int cue);
std::vector<u8> sheetBytes(int sheet);

// The OSQ and OMQ files: 48 kHz, amplitude 8000.
constexpr int kRate = 48000;
constexpr double kAmplitude = 8000.0;
// System sounds: a fifth of a second, mono, 900, 1000 and 1100 Hz.
// Music pieces A and B: stereo, two seconds, looping, 300 and 600 Hz.
// The stream: three stereo tracks of two seconds; track t channel c at
// 400 + 200 t + 100 c Hz.
const char* musicA();
const char* musicB();
const char* stream();
double streamToneHz(int track, int channel);

// `frames` of a sine per channel, encoded as OSQ.
std::vector<u8> osqTones(const std::vector<double>& hz, int frames, bool loop);
// Three stereo tracks; a track's channel at 0 Hz is silent.
std::vector<u8> omqTracks(const double (&hz)[3][2], int frames);

// Writes every file under root ("data/csb/...", "data/osq/..."). False with
// the reason in `error`.
bool write(const std::string& root, std::string& error);

// The path under root of every file write() and writePlaceholders() write
// ("data/csb/NAME", "data/osq/NAME"), each once, for a caller that keeps a
// record of them.
std::vector<std::string> writtenFiles();

// Placeholders: every other name the game can request by name gets a small
// file of its own, so that a run on the data set finds every sound it asks
// for. What a placeholder sounds like follows from its name alone: a hash of
// the name picks its notes, pitch or noise, so two pieces differ and every
// build writes the same bytes.
//   Music     stereo at 16 kHz, looping: a phrase of 8 notes of 0.3 s on a
//             pentatonic scale over a bass note, 2.4 s.
//   Voice     mono at 12 kHz: a filtered buzz of 0.32 s whose pitch rises
//             and falls, in syllables.
//   Effect    mono at 16 kHz: a decaying tone or noise burst of 0.25 s.
//   Stream    an OMQ file of one mono track at 16 kHz: two tones with a slow
//             tremolo, 0.5 s.
// A name holding "silent" is silence of its kind's length; one holding
// "stereo" has two channels.
enum class PlaceholderKind { Music, Voice, Effect, Stream };
constexpr int kPlaceholderRate = 16000;
constexpr int kVoiceRate = 12000;
constexpr int kMusicFrames = 8 * 4800;
constexpr int kVoiceFrames = 3840;
constexpr int kEffectFrames = 4000;
constexpr int kStreamFrames = 8000;

// Every name the sound object's tables hold (the effects, music, system
// sounds and guide lines, the characters' voice lines, the multi-track
// streams), each once, in table order; no empty name.
std::vector<std::string> requestedNames();
// The names the base set above writes itself.
std::vector<std::string> baseNames();
PlaceholderKind placeholderKind(const std::string& name);
// The placeholder's bytes (OSQ, or OMQ for a Stream); empty when a writer
// refuses.
std::vector<u8> placeholderBytes(const std::string& name);

// Writes a placeholder under root's "data/osq/" for every requested name the
// base set does not write, on `workers` threads (1: on the caller's alone;
// the bytes are the same). False with the first failing name's reason in
// `error`.
bool writePlaceholders(const std::string& root, std::string& error, int workers = 4);

}  // namespace sounddata
