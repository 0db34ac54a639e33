// _sInterface: the engine's general input layer, apart from the cabinet's JVS
// ports (InterfaceJvs.h). Five ports each show a device record: a 32-bit
// button word in four forms (status, trigger, release, repeat), two sticks
// and two analog triggers. Record 0 is the X11 keyboard with the mouse
// buttons, records 1-4 are Linux joysticks 0-3 (Joystick.h); the mouse
// pointer's position and motion are held apart.
//
// Three device switches gate the back-ends: g_isUse_Keyboard, g_isUse_Mouse
// and g_isUse_Joystick (engine/runtime/X11Window.h). The program clears them
// at start and nothing switches them on, so as shipped the back-ends read
// nothing and the records change only where callers write them (the debug
// soft keys). Desktop play goes through the simulated cabinet instead.
//
// Ports are named by masks (PORT_NUMBER): bit p selects port p; every query
// takes the lowest set bit of bits 0-4, and a mask with none of them reads
// record 0. Records are named by DEVICE_KIND, 0 the keyboard, 1-4 the
// joysticks.
//
// Sticks are -32767..32767 after the clamp (outer margin 2048, dead zone 6144
// by default), triggers 0..65535; the key repeat starts on the 30th held
// frame and recurs every 4th.
//
// Main thread only; the event loop that fills the key tables runs on the same
// thread between frames.
#pragma once

#include "base/platform/Types.h"

class _sInterface {
 public:
  static constexpr int kPorts = 5;
  static constexpr int kButtons = 32;

  // A port mask. A type of its own so that convertFromNumIndex can take
  // either an index or a mask; plain numbers convert to it.
  struct PORT_NUMBER {
    constexpr PORT_NUMBER(unsigned long m) : mask(m) {}  // NOLINT: a mask is written as a number
    constexpr operator unsigned long() const { return mask; }
    unsigned long mask;
  };
  using DEVICE_KIND = unsigned long;

  // A device record.
  struct __sDevInfo {
    u32 status, trigger, release, repeat;
    s16 stickAX, stickAY, stickBX, stickBY;
    u16 analogL, analogR;
    u32 buttonMap[kButtons];  // output bit i is on when a source bit of map[i] is
    u32 repeatStart;          // frames
    u32 repeatInterval;       // frames
    u32 hold[kButtons];       // frames each output bit has been on
    u32 analogMargin;         // outer margin of the sticks and triggers
    u32 analogDeadZone;
  };

  // Records zeroed with their defaults, the hardware started, one execute.
  static void initialize();
  // Ports p to records p, keyboard auto-repeat on at the X server (when a
  // display is open), the joysticks enumerated and opened.
  static void initializeHardware();
  static void terminate();
  static void terminateHardware();
  // Once per frame: joysticks, keyboard and mouse, each while its switch is on.
  static void execute();

  // Each port of the mask shows `record` (records above 4 are refused).
  static void selectDevice(PORT_NUMBER ports, DEVICE_KIND record);
  // map[i] = sourceMask for every output bit i of outputBits.
  static void selectButton(DEVICE_KIND record, unsigned long outputBits, unsigned long sourceMask);
  // Margin and dead zone of a record, addressed directly (not through a port).
  static void setAnalogValue(DEVICE_KIND record, unsigned short margin, unsigned short deadZone);
  // Repeat start and interval of a record, addressed directly.
  static void setKeyRepeat(DEVICE_KIND record, unsigned long start, unsigned long interval);
  // One frame of the record's words from raw source bits, then the clamp of
  // its sticks and triggers.
  static void createButton(__sDevInfo* dev, unsigned long raw);
  // The stick rule (ButtonWords.h) with the record's margin and dead zone.
  static void clampAnalog(__sDevInfo* dev, short& value);
  // The trigger rule: v limited to 65535 - margin; below the dead zone 0,
  // else v - deadZone stretched by 65535 / (65535 - deadZone - margin),
  // truncated (0 when no range is left).
  static void clampAnalog(__sDevInfo* dev, unsigned short& value);

  // The record port `kind` shows; record 0 for kinds above 4.
  static __sDevInfo* getDevInfo(DEVICE_KIND kind);
  // The record of the lowest port of the mask; record 0 when none of bits 0-4
  // is set.
  static __sDevInfo* getPortInfo(PORT_NUMBER port);

  static bool checkStsOn(PORT_NUMBER port, unsigned long mask);
  static bool checkStsOff(PORT_NUMBER port, unsigned long mask);
  static bool checkStsAll(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgOn(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgOff(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgAll(PORT_NUMBER port, unsigned long mask);
  static bool checkRelOn(PORT_NUMBER port, unsigned long mask);
  static bool checkRelOff(PORT_NUMBER port, unsigned long mask);
  static bool checkRelAll(PORT_NUMBER port, unsigned long mask);
  static bool checkRepOn(PORT_NUMBER port, unsigned long mask);
  static bool checkRepOff(PORT_NUMBER port, unsigned long mask);
  static bool checkRepAll(PORT_NUMBER port, unsigned long mask);

  static s16 getStickAX(PORT_NUMBER port) { return getPortInfo(port)->stickAX; }
  static s16 getStickAY(PORT_NUMBER port) { return getPortInfo(port)->stickAY; }
  static s16 getStickBX(PORT_NUMBER port) { return getPortInfo(port)->stickBX; }
  static s16 getStickBY(PORT_NUMBER port) { return getPortInfo(port)->stickBY; }
  static u16 getAnalogL(PORT_NUMBER port) { return getPortInfo(port)->analogL; }
  static u16 getAnalogR(PORT_NUMBER port) { return getPortInfo(port)->analogR; }

  // The pointer relative to the game window, in pixels, and its motion since
  // the previous frame; the wheel is never fed and reads 0.
  static s32 getMousePosX() { return mousePosX; }
  static s32 getMousePosY() { return mousePosY; }
  static s32 getMouseVecX() { return mouseVecX; }
  static s32 getMouseVecY() { return mouseVecY; }
  static s32 getMouseWheelVec() { return mouseWheelVec; }

  // The key's entry of the event loop's key table; false for symbols above
  // 0xFFFF.
  static bool checkKeyboardSts(unsigned long keySymbol);
  static bool checkKeyboardTrg(unsigned long keySymbol);

  // Bit p set when port p shows a present device: the keyboard always,
  // joystick j while j < g_nJS.
  static unsigned long getPortStatus();

  // The mask of port n (1 << n), and the index of a mask's lowest port (5
  // when none of bits 0-4 is set).
  static PORT_NUMBER convertFromNumIndex(unsigned long n);
  static unsigned long convertFromNumIndex(PORT_NUMBER port);

  static u32 ulPortList[kPorts];  // the record each port shows
  static __sDevInfo devList[kPorts];
  static s32 mousePosX, mousePosY;
  static s32 mouseVecX, mouseVecY;
  static s32 mouseWheelVec;

  // The keyboard's direction choice: per pair (up/down, left/right), the
  // direction dropped while both are held, and last frame's key word.
  static u32 keyDropped;
  static u32 keyPrevious;
};
