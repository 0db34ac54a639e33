// The cue front end's data: the 91 cue sheets with their 3D pan parameters,
// the random cue groups, the cues that always sound on every speaker, and
// the load lists. The tables are constants; their shapes are checked where
// they are defined, at compile time.
//
// A cue id is 32 bits: bits 0-7 the cue within its sheet, bits 8-15 the
// sheet (0 to 90, the row of csb_data_table), bit 23 a random group, bit 31
// restart (stop the players of the same id first). Group ids are 0x00FF0000
// + sheet x 256 + n; their members are ordinary cue ids of the same sheet.
#pragma once

#include <array>

#include "base/platform/Types.h"

inline constexpr int kCueSheetCount = 91;
inline constexpr int kCueSheetLast = kCueSheetCount - 1;
inline constexpr u32 kCueRandomBit = 0x00800000u;
inline constexpr u32 kCueRestartBit = 0x80000000u;
inline constexpr u32 kCueNone = 0xFFFFFFFFu;  // a player that never played

// The sheet byte and the cue byte of a cue id.
constexpr int cueSheetOf(u32 id) { return static_cast<int>((id >> 8) & 0xFF); }
constexpr int cueNumberOf(u32 id) { return static_cast<int>(id & 0xFF); }

// How positional cues of a sheet are panned (distances in world units, levels
// linear gains).
struct __pan3d_data {
  f32 nearDistance;  // below it the pan spreads towards every speaker; negative: the defaults
  f32 nearLevel;     // the level every speaker approaches at distance 0
  f32 fadeLength;    // distance over which the gain falls from 1 to the far level
  f32 farLevel;      // the gain at and beyond near distance + fade length
  f32 angleWarp;     // w of the warp phi = theta - w sin 2 theta
  f32 sixth;         // carried with the row, never used
};

inline constexpr __pan3d_data pan3d_data_default = {1.0f, 1.0f, 1.0f, 1.0f, -0.5f, 1.0f};

// A cue sheet: its file under "data/csb/" and its pan parameters.
struct CsbData {
  const char* name;
  __pan3d_data pan;
};
extern const CsbData csb_data_table[kCueSheetCount];

// A random cue group: its id and the member ids one is drawn from.
inline constexpr int kRandomCueMembers = 9;  // the largest group
struct RandomCueGroup {
  u32 id;
  u32 count;
  u32 member[kRandomCueMembers];
};
// The groups of one sheet (count 0: the sheet has none).
struct RandomCueSheet {
  const RandomCueGroup* group;
  int count;
};
extern const std::array<RandomCueSheet, kCueSheetCount> RandomCueTable;

// True for the cues panned as if at the listener: front pair 1.0, rear pair
// 0.3, low frequency 1.0, wherever their source is. Two random group ids are
// in the list, and all their members too.
bool isAllSpeakerCue(u32 id);

// Load lists: sheet numbers ended by -1. Only list 0 exists, every sheet.
inline constexpr int kCsbListCount = 1;
extern const s32* const csb_list_table[kCsbListCount];
