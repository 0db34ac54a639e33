/*
 * Turns the state of the X11 keyboard and mouse and of the joysticks into one device record each,
 * once per call of execute(). A reader collects a raw button word and the stick positions, and
 * createButton() then derives the record's button words and shapes the sticks. Queries go from a
 * port mask to its lowest port and through ulPortList to a record: by default 0 is the keyboard
 * and j + 1 is joystick j. All state is static, and initialize() has to run first, since it sets
 * the button maps and opens the joysticks.
 */
#include "platform/arcade/input/Interface.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "platform/arcade/input/ButtonWords.h"
#include "platform/arcade/input/Joystick.h"

#include <X11/keysym.h>

using ov::_sDebug;
using ov::_sSystem;

u32 _sInterface::ulPortList[kPorts] = {0, 1, 2, 3, 4};
_sInterface::__sDevInfo _sInterface::devList[kPorts];
s32 _sInterface::mousePosX = 0;
s32 _sInterface::mousePosY = 0;
s32 _sInterface::mouseVecX = 0;
s32 _sInterface::mouseVecY = 0;
s32 _sInterface::mouseWheelVec = 0;
// Direction bits that lose while their opposite is held too, kept from frame to frame; keyPrevious
// is the last key word before any bit was dropped.
u32 _sInterface::keyDropped = 0;
u32 _sInterface::keyPrevious = 0;

namespace {

// Counted in frames: a held button repeats on its press, then at hold counts 30, 34, 38 and so on.
constexpr u32 kRepeatStart = 30;
constexpr u32 kRepeatInterval = 4;
// With these defaults a stick value up to 6144 gives 0 and one from 30719 (32767 - 2048) gives the
// full 32767; the 24575 steps between are stretched over the whole range.
constexpr u32 kAnalogMargin = 0x800;
constexpr u32 kAnalogDeadZone = 0x1800;
constexpr s16 kFull = 32767;
constexpr s32 kStickThreshold = 0x4000;

constexpr u32 kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;

// The keyboard word: bit, key symbols (0 ends a row).
struct KeyRow {
  u32 bit;
  KeySym keys[2];
};
// Keys are looked up by symbol, and Shift changes a letter's symbol, so both cases are listed;
// otherwise a letter would drop out while Shift is held.
constexpr KeyRow kKeyboardWord[] = {
    {kUp, {XK_Up, XK_KP_Up}},
    {kDown, {XK_Down, XK_KP_Down}},
    {kLeft, {XK_Left, XK_KP_Left}},
    {kRight, {XK_Right, XK_KP_Right}},
    {0x10, {XK_Escape}},
    {0x20, {XK_Return}},
    {0x40, {XK_space}},
    {0x80, {XK_Control_L, XK_Control_R}},
    {0x100, {XK_Shift_L, XK_Shift_R}},
    // The tab key: with Shift held it looks up as the left tab.
    {0x200, {XK_Tab, XK_ISO_Left_Tab}},
    {0x400, {XK_BackSpace}},
    {0x800, {XK_Alt_L, XK_Alt_R}},
    {0x1000, {XK_Insert}},
    {0x2000, {XK_Delete}},
    {0x4000, {XK_Prior}},
    {0x8000, {XK_Next}},
    {0x10000, {XK_Home}},
    {0x20000, {XK_End}},
    {0x40000, {XK_z, XK_Z}},
    {0x80000, {XK_x, XK_X}},
    {0x100000, {XK_c, XK_C}},
    {0x200000, {XK_v, XK_V}},
    {0x400000, {XK_b, XK_B}},
    {0x800000, {XK_q, XK_Q}},
    {0x1000000, {XK_F1}},
    {0x2000000, {XK_F2}},
    {0x4000000, {XK_F3}},
    {0x8000000, {XK_F4}},
    {0x10000000, {XK_F5}},
};

// Mouse buttons of the keyboard word: bit, button (1-5).
constexpr struct {
  // The three highest bits; the key table above takes up the 29 below them, so the word is full.
  u32 bit;
  int button;
} kMouseWord[] = {{0x20000000, 1}, {0x40000000, 3}, {0x80000000, 2}};

// The pairs of opposite directions; when both go down in one frame the
// second of a pair wins (Up, Right), as the sticks' rule has it.
constexpr struct {
  u32 first, second;
} kOpposites[] = {{kDown, kUp}, {kLeft, kRight}};

// The joystick word: bit, button number.
constexpr struct {
  // Bits 0x40 to 0x200 are left out because readJoysticks sets them from the stick, and the lowest
  // four come from the hat.
  u32 bit;
  int button;
} kPadButtons[] = {{0x10, 9},      {0x20, 8},      {0x400, 4},       {0x800, 5},
                   {0x40000, 1},   {0x80000, 2},   {0x100000, 3},    {0x200000, 0},
                   {0x1000000, 10}, {0x2000000, 11}, {0x20000000, 6}, {0x40000000, 7}};
// Hat 0's position bits (1 up, 2 right, 4 down, 8 left) to the word.
constexpr struct {
  u8 position;
  u32 bit;
} kPadHat[] = {{1, kUp}, {4, kDown}, {8, kLeft}, {2, kRight}};

// The list is indexed by key symbol, so larger symbols count as not pressed instead of reading
// past 0xFFFF.
bool keyDown(KeySym key) { return key <= 0xFFFF && ov::g_ucX11KeyTrgList[key] != 0; }

// The positive side wins when both are held. The negative end is -32767, which keeps the two sides
// equal.
s16 direction(bool negative, bool positive) {
  return positive ? kFull : negative ? static_cast<s16>(-kFull) : static_cast<s16>(0);
}

u32 keyboardWord() {
  u32 word = 0;
  for (const KeyRow& row : kKeyboardWord) {
    for (KeySym key : row.keys) {
      if (key != 0 && keyDown(key)) word |= row.bit;
    }
  }
  for (const auto& m : kMouseWord) {
    // X numbers the buttons from 1, the list from 0.
    if (ov::g_ucX11ButtonTrgList[m.button - 1] != 0) word |= m.bit;
  }
  return word;
}

// The most recently pressed direction of a pair wins while both are held.
// The choice is kept from the key word's own presses: the record's trigger
// word holds only what survived the previous frame's choice, and with it
// the dropped key would come back every other frame.
u32 preferLatestDirection(u32 word) {
  // Example: with Left held, pressing Right marks Left as dropped and only Right remains. When
  // Right is released the pair is no longer complete, so Left counts again without a new press.
  const u32 pressed = word & ~_sInterface::keyPrevious;
  _sInterface::keyPrevious = word;
  for (const auto& pair : kOpposites) {
    const u32 both = pair.first | pair.second;
    if (pressed & pair.first) _sInterface::keyDropped = (_sInterface::keyDropped & ~both) | pair.second;
    // Must follow the test of the first direction: when both go down in one frame, this line
    // overwrites its choice, and the second of the pair wins.
    if (pressed & pair.second) _sInterface::keyDropped = (_sInterface::keyDropped & ~both) | pair.first;
    if ((word & both) == both) word &= ~(_sInterface::keyDropped & both);
  }
  return word;
}

void readJoysticks() {
  for (int j = 0; j < g_nJS && j < kJoystickMax; ++j) {
    _tagJOYSTICK& js = g_JS[j];
    // A joystick that is not open is skipped, and its record is left as it was.
    if (js.fd < 0) continue;
    JoystickUpdate(&js);
    u32 raw = 0;
    for (const auto& h : kPadHat) {
      if (js.hats[0] & h.position) raw |= h.bit;
    }
    for (const auto& b : kPadButtons) {
      if (js.buttons[b.button] != 0) raw |= b.bit;
    }
    const s32 x = js.axes[0];
    // The axis is negated so that up is positive, as for the keyboard. Negating -32768 gives
    // 32768, one more than a 16-bit stick can hold, hence the limit.
    const s32 y = std::min<s32>(-static_cast<s32>(js.axes[1]), kFull);
    // The stick's direction bits come from the unshaped position, so the record's margin and dead
    // zone do not shift this threshold.
    if (y > kStickThreshold) raw |= 0x40;
    if (y < -kStickThreshold) raw |= 0x80;
    if (x < -kStickThreshold) raw |= 0x100;
    if (x > kStickThreshold) raw |= 0x200;
    _sInterface::__sDevInfo* d = _sInterface::getDevInfo(static_cast<unsigned long>(j + 1));
    d->stickAX = static_cast<s16>(x);
    d->stickAY = static_cast<s16>(y);
    _sInterface::createButton(d, raw);
  }
}

void readKeyboard() {
  const u32 word = preferLatestDirection(keyboardWord());
  _sInterface::__sDevInfo* d = &_sInterface::devList[0];
  d->stickAX = direction(word & kLeft, word & kRight);
  d->stickAY = direction(word & kDown, word & kUp);
  // The keypad arrows also count in the key word, but this stick reads them directly: with both of
  // a pair held, right or up wins whichever came last.
  d->stickBX = direction(keyDown(XK_KP_Left), keyDown(XK_KP_Right));
  d->stickBY = direction(keyDown(XK_KP_Down), keyDown(XK_KP_Up));
  _sInterface::createButton(d, word);
}

void readMouse() {
  _sInterface::mouseWheelVec = 0;
  const bool active = (_sSystem::ulFlags & _sSystem::FLAG_WINDOW_ACTIVE) != 0;
  if (!active || ov::g_pDisplay == nullptr || ov::g_hWin == 0) {
    // The last position is kept, so the next successful read measures its movement from there.
    _sInterface::mouseVecX = _sInterface::mouseVecY = 0;
    return;
  }
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  // Keeps other threads off the display connection during the query; it is released before the
  // result is tested, so no return leaves it locked.
  XLockDisplay(ov::g_pDisplay);
  const Bool same = XQueryPointer(ov::g_pDisplay, ov::g_hWin, &root, &child, &rootX, &rootY, &x, &y, &buttons);
  XUnlockDisplay(ov::g_pDisplay);
  if (!same) {
    // The pointer is on another screen: no window position to read.
    _sInterface::mouseVecX = _sInterface::mouseVecY = 0;
    return;
  }
  _sInterface::mouseVecX = x - _sInterface::mousePosX;
  _sInterface::mouseVecY = y - _sInterface::mousePosY;
  _sInterface::mousePosX = x;
  _sInterface::mousePosY = y;
}

}  // namespace

void _sInterface::initialize() {
  std::memset(devList, 0, sizeof devList);
  for (__sDevInfo& d : devList) {
    // Each output bit starts with the source bit of the same number. A cleared map would let no
    // button through, so this has to come before the first execute() below.
    for (int i = 0; i < kButtons; ++i) d.buttonMap[i] = 1u << i;
    d.repeatStart = kRepeatStart;
    d.repeatInterval = kRepeatInterval;
    d.analogMargin = kAnalogMargin;
    d.analogDeadZone = kAnalogDeadZone;
  }
  mousePosX = mousePosY = mouseVecX = mouseVecY = mouseWheelVec = 0;
  keyDropped = keyPrevious = 0;
  initializeHardware();
  execute();
}

void _sInterface::initializeHardware() {
  for (int p = 0; p < kPorts; ++p) ulPortList[p] = static_cast<u32>(p);
  if (ov::g_pDisplay != nullptr) XAutoRepeatOn(ov::g_pDisplay);
  std::memset(g_JS, 0, sizeof g_JS);
  // Zero is a valid file descriptor, so a cleared entry would pass for an open joystick; -1 marks
  // it as closed.
  for (_tagJOYSTICK& js : g_JS) js.fd = -1;
  g_nJS = JoystickEnumerate();
  for (int j = 0; j < g_nJS; ++j) {
    g_JS[j].index = j;
    // A failed open is only reported, and the loop goes on with the next joystick.
    if (!JoystickOpen(&g_JS[j])) _sDebug::putConsole("[_sInterface::initializeHardware] : pad[%d] open failed.", j);
  }
}

void _sInterface::terminate() { terminateHardware(); }

void _sInterface::terminateHardware() {
  // Runs over the whole table, including entries that were never opened, so JoystickClose has to
  // cope with a descriptor of -1.
  for (_tagJOYSTICK& js : g_JS) JoystickClose(&js);
}

// Joysticks are read even while the window is inactive, the keyboard is not. readMouse is called
// either way, because it clears the movement itself.
void _sInterface::execute() {
  if (ov::g_isUse_Joystick) readJoysticks();
  if (ov::g_isUse_Keyboard && (_sSystem::ulFlags & _sSystem::FLAG_WINDOW_ACTIVE) != 0) readKeyboard();
  if (ov::g_isUse_Mouse) readMouse();
}

// Several ports can share a record: ports 0x6 with record 1 points ports 1 and 2 at it. A record
// out of range changes nothing.
void _sInterface::selectDevice(PORT_NUMBER ports, DEVICE_KIND record) {
  if (record >= kPorts) return;
  for (int p = 0; p < kPorts; ++p) {
    if (ports & (1ul << p)) ulPortList[p] = static_cast<u32>(record);
  }
}

// The source mask replaces the old one and may hold several bits: 0x30 turns the output on while
// either 0x10 or 0x20 is down, and 0 switches it off.
void _sInterface::selectButton(DEVICE_KIND record, unsigned long outputBits, unsigned long sourceMask) {
  if (record >= kPorts) return;
  for (int i = 0; i < kButtons; ++i) {
    if (outputBits & (1ul << i)) devList[record].buttonMap[i] = static_cast<u32>(sourceMask);
  }
}

void _sInterface::setAnalogValue(DEVICE_KIND record, unsigned short margin, unsigned short deadZone) {
  if (record >= kPorts) return;
  devList[record].analogMargin = margin;
  devList[record].analogDeadZone = deadZone;
}

void _sInterface::setKeyRepeat(DEVICE_KIND record, unsigned long start, unsigned long interval) {
  if (record >= kPorts) return;
  devList[record].repeatStart = static_cast<u32>(start);
  devList[record].repeatInterval = static_cast<u32>(interval);
}

// The sticks must hold this frame's raw values before the call, as they are shaped in place; a
// second call on the same values would shape them twice and count another frame of holding.
void _sInterface::createButton(__sDevInfo* dev, unsigned long raw) {
  arcade::stepButtons(*dev, static_cast<u32>(raw));
  for (s16* stick : {&dev->stickAX, &dev->stickAY, &dev->stickBX, &dev->stickBY}) clampAnalog(dev, *stick);
  clampAnalog(dev, dev->analogL);
  clampAnalog(dev, dev->analogR);
}

void _sInterface::clampAnalog(__sDevInfo* dev, short& value) {
  value = arcade::clampStick(value, dev->analogMargin, dev->analogDeadZone);
}

// One-sided version of the stick rule over 0..65535. With the default margin and dead zone 6144
// gives 0 and 63487 gives 65535. A margin and dead zone that leave no range return 0 before the
// division.
void _sInterface::clampAnalog(__sDevInfo* dev, unsigned short& value) {
  const u64 margin = std::min<u32>(dev->analogMargin, 65535);
  const u64 dead = std::min<u32>(dev->analogDeadZone, 65535);
  const u64 v = std::min<u64>(value, 65535 - margin);
  if (v < dead || margin + dead >= 65535) {
    value = 0;
    return;
  }
  value = static_cast<unsigned short>(std::min<u64>((v - dead) * 65535 / (65535 - dead - margin), 65535));
}

// The result is never null: an unknown kind gives record 0, and a table entry that is too large is
// held to the last record.
_sInterface::__sDevInfo* _sInterface::getDevInfo(DEVICE_KIND kind) {
  return &devList[kind < kPorts ? std::min<u32>(ulPortList[kind], kPorts - 1) : 0];
}

// A mask of several ports answers for the lowest: 0x6 means port 1. Without a valid port it is
// record 0, so the button tests can use the result unchecked.
_sInterface::__sDevInfo* _sInterface::getPortInfo(PORT_NUMBER port) {
  const int p = arcade::lowestPort(port, kPorts);
  return p < 0 ? &devList[0] : getDevInfo(static_cast<DEVICE_KIND>(p));
}

// With a mask of 0 the On tests are false, while the Off and All tests are true.
VR_INPUT_BUTTON_CHECKS(_sInterface)

bool _sInterface::checkKeyboardSts(unsigned long keySymbol) { return keyDown(keySymbol); }

bool _sInterface::checkKeyboardTrg(unsigned long keySymbol) { return keyDown(keySymbol); }

// Bit 0, the keyboard's port, is always set; two joysticks give 0x7.
unsigned long _sInterface::getPortStatus() {
  unsigned long present = 1;
  for (int j = 0; j < g_nJS && j + 1 < kPorts; ++j) present |= 1ul << (j + 1);
  return present;
}

// Index 3 gives 0x8. An index as large as the type's width gives 0, because shifting that far is
// undefined.
_sInterface::PORT_NUMBER _sInterface::convertFromNumIndex(unsigned long n) {
  return n < 8 * sizeof(unsigned long) ? 1ul << n : 0ul;
}

// The way back, by the lowest port set: 0x6 gives 1. Without a valid port it returns kPorts, which
// is no port's index.
unsigned long _sInterface::convertFromNumIndex(PORT_NUMBER port) {
  const int p = arcade::lowestPort(port, kPorts);
  return p < 0 ? static_cast<unsigned long>(kPorts) : static_cast<unsigned long>(p);
}
