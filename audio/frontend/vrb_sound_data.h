// The sound object's file names: the three tables through which stage
// events, scenes and direction scripts name OSQ and OMQ files by number, and
// the name prefixes that mark a character's voice line. Names are relative to
// "data/osq/". The tables are constants; their shapes and the entries callers
// rely on are checked where they are defined, at compile time.
#pragma once

#include <array>

#include "base/platform/Types.h"

// The longest name a table or a channel holds, with its terminating zero.
inline constexpr int kSoundNameSize = 64;

struct SoundFileName {
  char text[kSoundNameSize];
};

// Effects, jingles, vehicle and scene sounds and the music files (0-204, in
// name order; the music 118-163), the three system sounds, the test files
// and the guide characters' lines.
inline constexpr int kOsqTableCount = 457;
inline constexpr int kOsqCoin = 205;
inline constexpr int kOsqCredit = 206;
inline constexpr int kOsqStart = 207;
extern const std::array<SoundFileName, kOsqTableCount> osq_table;

// The voice lines of every character (0-541), then the whole of osq_table
// (542-998) and the empty name (999).
inline constexpr int kOsqFileNameCount = 1000;
inline constexpr int kOsqFileNameTableBase = 542;
extern const std::array<SoundFileName, kOsqFileNameCount> osq_filename_table;

// Multi-track streams: attract music, swarm effects, the stages' scene
// streams, the test streams, the story streams; 121 is the empty name.
inline constexpr int kOmqFileNameCount = 122;
extern const std::array<SoundFileName, kOmqFileNameCount> omq_filename_table;

// The prefixes of the characters' voice lines, ended by null.
extern const char* const voice_name_head_table[13];

// osq_table's name at i; the empty name outside 0-456.
const char* get_osq_filename(int i);
// osq_filename_table's name at i; the empty name outside 0-999.
const char* vrbSoundGetOSQFileName(int i);
// omq_filename_table's name at the low 8 bits of i; the empty name when they
// are past the table.
const char* vrbSoundGetOMQFileName(int i);
// The name begins with one of the voice prefixes (null: no).
bool check_voice_osq(const char* name);
