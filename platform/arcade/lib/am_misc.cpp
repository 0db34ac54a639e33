// Diagnostics dump, MAC addresses, the timer and the console beep.
#include <cstdio>
#include <cstring>

#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"

// Prints byte dumps to standard error, checks and steps MAC addresses, measures the time between
// two stamps and sounds the console tone. The groups work independently; the debug level is used
// only by the tone's error messages. Current time and waiting come from the clock object, the tone
// from the hardware object.
int amMiscDebugLevel = 0;

// A locally administered prefix: the cabinets' addresses are assigned from
// it by the factory and never collide with a maker's.
const u8 amMacAddressOui[3] = {0x02, 0x56, 0x52};

// lineFormat is a printf format that receives one unsigned value, the row's offset, so it may hold
// at most one matching conversion. Twenty bytes give a row of 16 and a row of 4.
void amDebugDumpEx(const char* title, const char* lineFormat, unsigned base, const u8* data,
                   unsigned length) {
  std::fputs(title != nullptr ? title : "", stderr);
  if (data == nullptr) return;
  for (unsigned i = 0; i < length; ++i) {
    if (i % 16 == 0) std::fprintf(stderr, lineFormat, base + i);
    std::fprintf(stderr, "%02X ", data[i]);
    if (i % 16 == 15) std::fputc('\n', stderr);
  }
  if (length % 16 != 0) std::fputc('\n', stderr);
}

void amDebugDump(const char* title, const u8* data, unsigned length) {
  amDebugDumpEx(title, "  ", 0, data, length);
}

bool amMacAddressIsValid(const u8 mac[6]) {
  return mac != nullptr && std::memcmp(mac, amMacAddressOui, sizeof amMacAddressOui) == 0;
}

int amMacAddressIncrement(const u8 mac[6], u8 out[6]) {
  if (out == nullptr || !amMacAddressIsValid(mac)) return -1;
  // The last three bytes count as one 24-bit number: 00 00 FF steps to 00 01 00. FF FF FF is
  // refused because the carry would leave the serial.
  u32 serial = (u32{mac[3]} << 16) | (u32{mac[4]} << 8) | mac[5];
  if (serial == 0xFFFFFF) return -1;
  ++serial;
  std::memcpy(out, mac, 3);
  out[3] = static_cast<u8>(serial >> 16);
  out[4] = static_cast<u8>(serial >> 8);
  out[5] = static_cast<u8>(serial);
  return static_cast<int>(serial);
}

timeval* amTimerGet(timeval* tv) {
  if (tv == nullptr) return nullptr;
  amClockGet()->now(tv);
  return tv;
}

s32 amTimerDiffUsec(const timeval* from, const timeval* to) {
  if (from == nullptr || to == nullptr) return -1;
  // Computed in 64 bits, but the returned s32 can only hold gaps up to about 2147 seconds.
  s64 us = (s64{to->tv_sec} - from->tv_sec) * 1000000 + (s64{to->tv_usec} - from->tv_usec);
  return static_cast<s32>(us);
}

s32 amTimerDiffSec(const timeval* from, const timeval* to) {
  if (from == nullptr || to == nullptr) return -1;
  s64 seconds = s64{to->tv_sec} - from->tv_sec;
  // Borrows a second: from 10.9 s to 12.1 s gives 2 - 1 = 1 whole second.
  if (to->tv_usec < from->tv_usec) --seconds;
  return static_cast<s32>(seconds);
}

int amBeepSound(int duration, int period) {
  if (duration == 0) duration = 125;
  if (period == 0) period = 1591;
  int result = amHardwareGet().consoleTone(duration, period);
  if (result == -1) {
    amDebugPrint(amMiscDebugLevel, "oepn error\n");
    return -1;
  }
  if (result != 0) {
    amDebugPrint(amMiscDebugLevel, "ioctl error\n");
    return -1;
  }
  if (duration > 0) amClockGet()->wait(static_cast<u32>(duration) * 1000, false);
  return 0;
}
