// What the two input layers share: the JVS player ports (InterfaceJvs.h) and
// the engine's keyboard and joystick devices (Interface.h) keep the same four
// button words over a 32-entry button map, scale sticks by one rule and name
// ports by the same kind of mask.
#pragma once

#include <algorithm>

#include "base/platform/Types.h"

namespace arcade {

// The lowest port of a mask among ports 0 .. ports - 1, or -1 when none of
// those bits is set.
inline int lowestPort(unsigned long mask, int ports) {
  for (int p = 0; p < ports; ++p) {
    if (mask & (1ul << p)) return p;
  }
  return -1;
}

// One frame of a record's button words from the raw source bits. Output bit
// i is on while any source bit of buttonMap[i] is; hold[i] counts its frames.
// Repeat holds the bits pressed this frame and, while held, those whose hold
// count has reached repeatStart and lies a multiple of repeatInterval beyond
// it (an interval of 0 repeats on the press only). Trigger and release are
// the bits that went on and off against the previous status.
//
// Record: any struct with u32 status, trigger, release, repeat, buttonMap[32],
// hold[32], repeatStart and repeatInterval.
template <class Record>
void stepButtons(Record& d, u32 raw) {
  d.repeat = 0;
  u32 now = 0;
  for (int i = 0; i < 32; ++i) {
    if (d.buttonMap[i] & raw) {
      ++d.hold[i];
      now |= 1u << i;
      const s64 held = static_cast<s64>(d.hold[i]) - d.repeatStart;
      if (held >= 0 && d.repeatInterval != 0 && held % d.repeatInterval == 0) d.repeat |= 1u << i;
    } else {
      d.hold[i] = 0;
    }
  }
  d.trigger = now & ~d.status;
  d.release = d.status & ~now;
  d.status = now;
  d.repeat |= d.trigger;
}

// The stick rule with an outer margin m and a dead zone d: |v| is limited to
// 32767 - m; within d of 0 it is 0, else it moves towards 0 by d and is
// stretched by 32767 / (32767 - d - m) in single precision, truncated. A
// margin and dead zone that leave no range give 0 rather than dividing by it;
// the result stays within -32767..32767.
inline s16 clampStick(s32 value, u32 margin, u32 deadZone) {
  const s32 m = static_cast<s32>(std::min<u32>(margin, 32767));
  const s32 d = static_cast<s32>(std::min<u32>(deadZone, 32767));
  const s32 range = 32767 - d - m;
  s32 magnitude = std::min<s32>(value < 0 ? -value : value, 32767 - m);
  if (magnitude < d || range <= 0) return 0;
  magnitude -= d;
  const s32 scaled = std::min<s32>(
      static_cast<s32>(static_cast<float>(magnitude) * 32767.0f / static_cast<float>(range)), 32767);
  return static_cast<s16>(value < 0 ? -scaled : scaled);
}

}  // namespace arcade

// The twelve button tests of an input class, on the record its
// getPortInfo(port) answers: On = (word & mask) != 0, Off = (word & mask) == 0,
// All = (word & mask) == mask, for the status, trigger, release and repeat
// words. Expanded once in each class's source file.
#define VR_INPUT_BUTTON_CHECK(Class, name, field, test)                  \
  bool Class::name(PORT_NUMBER port, unsigned long mask) {               \
    const u32 w = getPortInfo(port)->field & static_cast<u32>(mask);     \
    return test;                                                         \
  }
#define VR_INPUT_BUTTON_CHECKS(Class)                                    \
  VR_INPUT_BUTTON_CHECK(Class, checkStsOn, status, w != 0)               \
  VR_INPUT_BUTTON_CHECK(Class, checkStsOff, status, w == 0)              \
  VR_INPUT_BUTTON_CHECK(Class, checkStsAll, status, w == static_cast<u32>(mask))  \
  VR_INPUT_BUTTON_CHECK(Class, checkTrgOn, trigger, w != 0)              \
  VR_INPUT_BUTTON_CHECK(Class, checkTrgOff, trigger, w == 0)             \
  VR_INPUT_BUTTON_CHECK(Class, checkTrgAll, trigger, w == static_cast<u32>(mask)) \
  VR_INPUT_BUTTON_CHECK(Class, checkRelOn, release, w != 0)              \
  VR_INPUT_BUTTON_CHECK(Class, checkRelOff, release, w == 0)             \
  VR_INPUT_BUTTON_CHECK(Class, checkRelAll, release, w == static_cast<u32>(mask)) \
  VR_INPUT_BUTTON_CHECK(Class, checkRepOn, repeat, w != 0)               \
  VR_INPUT_BUTTON_CHECK(Class, checkRepOff, repeat, w == 0)              \
  VR_INPUT_BUTTON_CHECK(Class, checkRepAll, repeat, w == static_cast<u32>(mask))
