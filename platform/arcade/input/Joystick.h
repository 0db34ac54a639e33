// Linux joysticks for the engine's input layer (Interface.h): up to four
// devices "/dev/input/js0" .. "/dev/input/js3", read without blocking as the
// joystick interface's 8-byte events (32-bit time, 16-bit value, 8-bit type,
// 8-bit number; host byte order).
//
// Paths are platform paths under the back-end's root prefix
// (platform/arcade/lib/am_backend.h). With the emulated back-end and no root
// prefix nothing is looked up: the host's own devices are never opened off
// the cabinet, and tests put FIFOs under a prefix of their own.
//
// Event numbers are device data: button numbers of 16 or more, axis numbers
// past the axis count whose hat is not below the hat count, and counts above
// 16 reported by a device are all kept inside the record's arrays.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

struct _tagJOYSTICK {
  static constexpr int kAxes = 16;
  static constexpr int kHats = 16;
  static constexpr int kButtons = 16;

  int index;
  int axisCount;
  s16 axes[kAxes];
  int hatCount;
  u8 hats[kHats];  // position bits: 1 up, 2 right, 4 down, 8 left
  int buttonCount;
  u8 buttons[kButtons];
  int fd;  // -1 when not open
  int hatAxis[kHats][2];  // X and Y state: 0 negative, 1 centre, 2 positive
  // The bytes of an event that a read split (a FIFO can split one; a
  // joystick device never does), completed by the next read.
  u8 partial[8];
  int partialCount;
};

constexpr int kJoystickMax = 4;
constexpr int kJoystickNameSize = 64;

extern _tagJOYSTICK g_JS[kJoystickMax];
extern int g_nJS;  // joysticks found by the enumeration
// The platform path of each joystick found.
extern char g_JSDeviceName[kJoystickMax][kJoystickNameSize];

// Hat position by X state + 3 x Y state.
extern const u8 position_tbl[9];

// Tries "/dev/input/js%d" for 0 to 3 in order and stops at the first that
// does not exist. A device that is one already listed (the same device
// number; for a file that is not a character device, the same file system
// and inode) is skipped; one that opens for reading is listed. The count.
int JoystickEnumerate();
// Opens the listed device js->index without blocking; the axis and button
// counts (2 each when the device does not tell) and the name (the path when
// it does not tell; "Analog N-axis M-button H-hat" gives the axis and hat
// counts); hats centred. False, with a console line, when it does not open.
bool JoystickOpen(_tagJOYSTICK* js);
// Reads every pending event and applies it: buttons (type 1) and axes
// (type 2), hats on the axes past the axis count; the initial-state flag
// 0x80 of the type is ignored.
void JoystickUpdate(_tagJOYSTICK* js);
void JoystickClose(_tagJOYSTICK* js);
