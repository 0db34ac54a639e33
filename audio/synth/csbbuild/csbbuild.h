// The cue-sheet builder: writes "TALF" files (csb_fmt.h) from a description
// of cues, synths and group tables, and reads that description from a small
// text manifest (the csbbuild command).
//
// Synths refer to each other and cues refer to synths by their index in
// Sheet::synths. Sample data is 16-bit little-endian, the platform buffer's
// order; a stereo synth's second channel follows its first.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "audio/synth/csb_fmt.h"
#include "base/platform/Types.h"

namespace csbbuild {

constexpr u32 kUnity = 65536;  // 1.0 in 16.16

struct Point {
  s32 base = 0;
  s32 upper = 0;  // upper end of its control range, inclusive
  s32 slope = 0;
};

struct Curve {
  u16 target = 1;  // 1 volume, 2 pitch
  std::vector<Point> points;
};

struct Part {
  s32 synth = 0;
  u16 low = 0;
  u16 high = 0xFFFF;
  u8 silenceStop = 0;
  std::vector<Curve> curves;
};

struct Synth {
  csb::SynthKind kind = csb::kMemorySynth;
  // Memory synth. samples are interleaved when stereo.
  u8 channels = 1;
  u8 priority = 0;
  u16 assignGroup = 0;
  u16 paramGroup = 0;
  u32 volume = kUnity;
  u16 rate = 48000;
  u32 loopStart = 0;  // in samples
  u32 loopEnd = 0;    // in samples; 0 no loop
  std::vector<s16> samples;
  // Stream synth.
  u8 streamGroup = 0;
  // Random synth: synth indices. Interactive-control synth: volume and parts.
  std::vector<s32> choices;
  std::vector<Part> parts;
};

struct Cue {
  u32 id = 0;
  s32 synth = -1;  // -1 none
};

struct AssignGroup {
  u8 voiceGroup = 0;
  u8 limit = 0;
  u16 priority = 0;
};

struct ParamGroup {
  u16 output = 0;
  u16 envelope = 0;
  u16 patchbay = 0;
};

using Output = std::array<u32, 16>;  // eight dry, eight wet levels, 16.16
using Envelope = std::array<s16, 6>;

// Faults a test may ask for.
struct Damage {
  bool badMagic = false;
  bool zeroFirstTag = false;
  s32 dataSizeDelta = 0;  // added to the header's data size
  bool walkLimitSet = false;
  u32 walkLimit = 0;
};

struct Sheet {
  u32 version = 0x5100;
  std::vector<Cue> cues;
  std::vector<Synth> synths;
  std::vector<AssignGroup> assignGroups;
  std::vector<ParamGroup> paramGroups;
  std::vector<Output> outputs;
  std::vector<Envelope> envelopes;
  std::vector<u32> streamGroups;  // SSAG entries, written as they stand
  Damage damage;
};

// Where the builder put things, for tests that look inside.
struct Layout {
  u32 firstChunk = 0;
  u32 walkLimit = 0;
  std::vector<u32> synthOffsets;
};

// The file's bytes; false with a message for a description it cannot write
// (a synth index out of range, samples not a whole number of frames).
bool build(const Sheet& sheet, std::vector<u8>& out, std::string& error, Layout* layout = nullptr);

// A sine tone of the given length in frames, mono or stereo (interleaved).
std::vector<s16> tone(double hz, u32 frames, u32 rate, u8 channels, double amplitude = 12000);

// Reads a manifest (one statement a line, '#' starts a comment; see the
// command's usage text). WAV paths are relative to `baseDir`. False with
// "line N: ..." on an error.
bool parseManifest(const std::string& text, const std::string& baseDir, Sheet& sheet, std::string& error);

}  // namespace csbbuild
