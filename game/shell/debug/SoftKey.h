// The debug soft keys: the keyboard and mouse of the engine's input layer
// (platform/arcade/input/Interface.h) standing in for the two pads.
//
// Each frame after the inputs are read, DebugSoftKeyExec looks at the
// keyboard record (getDevInfo(0)). F3 switches no-pad mode and the key map
// on for good; from then on the arrows give pad 1's stick B Y and pad 2's
// stick B X, the mouse aims stick A of both pads over the window (-32767 at
// the left and bottom edges, 32767 at the right and top), and the keys of
// softKeyMapTbl press their pad buttons on both pads (device records 1 and
// 2), in all four button words.
//
// The keyboard and mouse records change only while the input layer's
// back-ends are on, and nothing switches them on: as shipped, F3 is never
// seen and the soft keys change nothing.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/input/Interface.h"

// A pad button's name and bit (the zero word is unused).
struct DebugPadKey {
  const char* name;
  u32 bit;
  u32 zero;
};
// A keyboard key's name, its bit in the keyboard's words and the pad bit it
// presses (kNoPadBit: none).
struct DebugSoftKey {
  const char* name;
  u32 keyBit;
  u32 padBit;
};
constexpr u32 kNoPadBit = 0xFFFFFFFFu;
constexpr int kSoftKeys = 32;
constexpr int kPadKeys = 20;

extern const DebugPadKey padKeyMapTbl[kPadKeys];
extern const DebugSoftKey softKeyMapTbl[kSoftKeys];

extern bool g_bNoPadMode;
extern bool g_bEnableKeyMap;

// Forms each key's debug-menu path ("Debug|KeyMap|<key>"); with no debug
// menu nothing else happens.
void DebugSoftKeyInit();
// The per-frame mapping (see above).
void DebugSoftKeyExec();
// The bits set in the status and trigger words of the port's record, as if
// pressed this frame.
void DebugSoftKeySetTrgOn(_sInterface::PORT_NUMBER port, unsigned long bits);
