// The eight push switches and two LEDs on the chipset's general-purpose I/O
// pins (am_hardware.h), at the I/O bases the library start found.
//
// Codes: -1 not enabled (the library has not read the I/O bases), -2 null
// output.
//
// Thread rules: none; one caller thread (the main thread) at a time.
#pragma once

#include "base/platform/Types.h"

extern int amDipswDebugLevel;

struct AM_DIPSW_CONTEXT {
  int enabled;
  // The registers amDipswInit changes, as they were.
  u32 savedA00;
  u32 savedA30;
  u32 savedB34;
};
extern AM_DIPSW_CONTEXT amDipswContext;

int amDipswInit();
int amDipswExit();
// Bit k set = switch k pressed.
int amDipswGetData(u8* data);
// Bit 0 and bit 1 light the two LEDs.
int amDipswSetLed(u32 bits);
