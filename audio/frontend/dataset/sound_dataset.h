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

}  // namespace sounddata
