/*
 * Turns the keyboard and mouse into input for two pads. Once F3 is pressed, each call of
 * DebugSoftKeyExec first overwrites the pads' sticks and clears their button words, then adds the
 * mapped keys to those words. That order matters: clearing second would wipe out the keys just
 * mapped. The key table drives the mapping, and compile-time checks hold it to the keyboard's bit
 * order and to the named pad buttons. DebugSoftKeySetTrgOn is a separate way to press buttons on
 * one port from code.
 */
#include "game/shell/debug/SoftKey.h"

#include <cstdio>
#include <initializer_list>

#include "engine/runtime/System.h"

using ov::_sSystem;
using Dev = _sInterface::__sDevInfo;

// F3 sets both flags together and nothing here clears them, so the modes stay on once started.
bool g_bNoPadMode = false;
bool g_bEnableKeyMap = false;

// Pad button bits: name, bit, unused word.
constexpr DebugPadKey padKeyMapTbl[kPadKeys] = {
    {"UP", 0x1, 0},           {"DWN", 0x2, 0},        {"LFT", 0x4, 0},         {"RGT", 0x8, 0},
    {"AUP", 0x40, 0},         {"ADWN", 0x80, 0},      {"ALFT", 0x100, 0},      {"ARGT", 0x200, 0},
    {"CIRCLE", 0x40000, 0},   {"CROSS", 0x80000, 0},  {"SQUARE", 0x100000, 0}, {"TRIANGLE", 0x200000, 0},
    {"L1", 0x20000000, 0},    {"R1", 0x40000000, 0},  {"L2", 0x400, 0},        {"R2", 0x800, 0},
    {"L3", 0x1000000, 0},     {"R3", 0x2000000, 0},   {"START", 0x20, 0},      {"SELECT", 0x10, 0},
};

// Keyboard keys: name, keyboard bit, pad bit pressed on both pads.
constexpr DebugSoftKey softKeyMapTbl[kSoftKeys] = {
    {"UP", 0x1, 0x1},                 // UP
    {"DWN", 0x2, 0x2},                // DWN
    {"LFT", 0x4, 0x4},                // LFT
    {"RGT", 0x8, 0x8},                // RGT
    {"ESC", 0x10, kNoPadBit},
    {"ENTER", 0x20, kNoPadBit},
    {"SPACE", 0x40, kNoPadBit},
    {"CTRL", 0x80, 0x10},             // SELECT
    {"SHIFT", 0x100, kNoPadBit},
    {"TAB", 0x200, kNoPadBit},
    {"BSPACE", 0x400, kNoPadBit},
    {"ALT", 0x800, kNoPadBit},
    {"INSERT", 0x1000, kNoPadBit},
    {"DELETE", 0x2000, kNoPadBit},
    {"PGUP", 0x4000, 0x40},           // AUP
    {"PGDWN", 0x8000, 0x80},          // ADWN
    {"HOME", 0x10000, 0x100},         // ALFT
    {"END", 0x20000, 0x200},          // ARGT
    {"Z", 0x40000, 0x40000},          // CIRCLE
    {"X", 0x80000, 0x80000},          // CROSS
    {"C", 0x100000, 0x100000},        // SQUARE
    {"V", 0x200000, 0x200000},        // TRIANGLE
    {"B", 0x400000, 0x800},           // R2
    {"Q", 0x800000, 0x2000000},       // R3
    {"F1", 0x1000000, 0x20},          // START
    {"F2", 0x2000000, kNoPadBit},
    {"F3", 0x4000000, kNoPadBit},
    {"F4", 0x8000000, kNoPadBit},
    {"F5", 0x10000000, 0x40000000},   // R1
    {"L", 0x20000000, 0x80000},       // CROSS
    {"R", 0x40000000, kNoPadBit},
    {"M", 0x80000000, kNoPadBit},
};

namespace {

constexpr u32 kF3 = 0x4000000;
constexpr u32 kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;
// About half of a stick's full s16 travel: 16384 of 32767.
constexpr s16 kHalf = 0x4000;

// Row 26, F3, must hold 1 << 26 = 0x4000000. A row inserted or moved breaks the build. The shift
// is unsigned because row 31 reaches the top bit.
constexpr bool rowsFollowTheKeyboardWord() {
  for (int i = 0; i < kSoftKeys; ++i) {
    if (softKeyMapTbl[i].keyBit != 1u << i) return false;
  }
  return true;
}
constexpr bool padBitsAreNamed() {
  for (const DebugSoftKey& key : softKeyMapTbl) {
    bool named = key.padBit == kNoPadBit;
    for (const DebugPadKey& pad : padKeyMapTbl) named = named || pad.bit == key.padBit;
    if (!named) return false;
  }
  return true;
}
static_assert(rowsFollowTheKeyboardWord(), "row i of the key table is keyboard bit i");
static_assert(padBitsAreNamed(), "every pad bit of the key table is a named pad button");

// The mouse over the window as -1..1: x grows to the right, y upwards;
// beyond an edge, that edge's value.
float axis(s32 at, u32 size, bool upwards) {
  const float half = static_cast<float>(size) * 0.5f;
  // Tested before the cast below, which would turn -1 into a huge value and pick the opposite
  // edge.
  if (at < 0) return upwards ? 1.0f : -1.0f;
  // Also catches a size of 0, so the division by half is never reached with 0.
  if (static_cast<u32>(at) >= size) return upwards ? -1.0f : 1.0f;
  // For a size of 640, position 480 is 160 from the middle and gives 0.5, or -0.5 when upwards is
  // set.
  const float offset = static_cast<float>(at) - half;
  return (upwards ? -offset : offset) / half;
}

void noPadMode(const Dev& keyboard, Dev& pad1, Dev& pad2) {
  // Up and down drive pad 1, left and right drive pad 2. With opposite keys held, up beats down
  // and left beats right; with none held the axis returns to 0.
  pad1.stickBY = keyboard.status & kUp ? kHalf : keyboard.status & kDown ? static_cast<s16>(-kHalf) : 0;
  pad2.stickBX = keyboard.status & kLeft ? static_cast<s16>(-kHalf) : keyboard.status & kRight ? kHalf : 0;
  const float fx = axis(_sInterface::getMousePosX(), _sSystem::ulWindowSizeX, false);
  const float fy = axis(_sInterface::getMousePosY(), _sSystem::ulWindowSizeY, true);
  for (Dev* pad : {&pad1, &pad2}) {
    // 32767 keeps both ends within s16, as 1.0 times 32768 would not fit. Both pads get the same
    // mouse position.
    pad->stickAX = static_cast<s16>(fx * 32767.0f);
    pad->stickAY = static_cast<s16>(fy * 32767.0f);
    // Drops whatever the pads reported themselves, leaving the words empty for keyMap to fill.
    pad->status = pad->trigger = pad->release = pad->repeat = 0;
  }
}

void keyMap(const Dev& keyboard, Dev& pad1, Dev& pad2) {
  // The same key-to-button mapping runs over all four words, so a key's press, hold, release and
  // repeat each reach the matching pad word.
  constexpr u32 Dev::*kWords[] = {&Dev::status, &Dev::trigger, &Dev::release, &Dev::repeat};
  for (const DebugSoftKey& key : softKeyMapTbl) {
    if (key.padBit == kNoPadBit) continue;
    for (u32 Dev::*word : kWords) {
      if (keyboard.*word & key.keyBit) {
        // Added with OR, so other buttons stay and two keys can share one: X and L both press
        // CROSS. F1, 0x1000000, sets 0x20, START, on both pads.
        pad1.*word |= key.padBit;
        pad2.*word |= key.padBit;
      }
    }
  }
}

}  // namespace

void DebugSoftKeyInit() {
  // The paths a debug menu would list the keys under; this game has none.
  for (const DebugSoftKey& key : softKeyMapTbl) {
    char path[64];
    std::snprintf(path, sizeof path, "%s|%s", "Debug|KeyMap", key.name);
  }
}

void DebugSoftKeyExec() {
  const Dev& keyboard = *_sInterface::getDevInfo(0);
  Dev& pad1 = *_sInterface::getDevInfo(1);
  Dev& pad2 = *_sInterface::getDevInfo(2);
  // Acts on the trigger word, and both modes already apply in this same call.
  if (keyboard.trigger & kF3) g_bNoPadMode = g_bEnableKeyMap = true;
  if (g_bNoPadMode) noPadMode(keyboard, pad1, pad2);
  if (g_bEnableKeyMap) keyMap(keyboard, pad1, pad2);
}

void DebugSoftKeySetTrgOn(_sInterface::PORT_NUMBER port, unsigned long bits) {
  Dev* dev = _sInterface::getPortInfo(port);
  // Sets the bits as held and as newly pressed together, leaving other buttons and the release and
  // repeat words as they were.
  dev->status |= static_cast<u32>(bits);
  dev->trigger |= static_cast<u32>(bits);
}
