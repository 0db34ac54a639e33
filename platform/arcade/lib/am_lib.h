// The platform library's base (`am`): start and end of the library, the
// reflected CRC-32 and CRC-16, an MD5 digest, the hex dump, the MAC address
// functions, the microsecond timer, the console beep and the hardware
// monitor.
//
// Plain modules with status returns: 0 (or a positive value) on success,
// negative on failure. Each module has a debug level, 0 by default; at 1 or
// more its failure messages go to standard error.
//
// Thread rules: the library context is written by amLibInit and amLibExit on
// the main thread only. The CRC, MD5, dump and timer functions keep no state
// of their own.
#pragma once

#include <sys/time.h>

#include <cstddef>

#include "base/platform/Types.h"

extern const char* const amLibVersion;
extern int amLibDebugLevel;
extern int amMiscDebugLevel;
extern int amHwmonitorDebugLevel;

// --- library

// Optional start configuration: readPci asks for the chipset's I/O bases,
// openBasebd for the base board. Without a configuration both are on.
struct AM_LIB_CONFIG {
  u32 reserved;
  u32 readPci;
  u32 openBasebd;
};

struct AM_LIB_CONTEXT {
  int started;
  int pciReadDone;
  // I/O base A (configuration word 0x40) in bits 16-31, base B (word 0x58)
  // in bits 0-15, each with bit 0 cleared.
  u32 ioBase;
  int basebdAvailable;
};
extern AM_LIB_CONTEXT amLibContext;

// 0, or -1 when the I/O privilege is refused. A missing PCI configuration or
// base board is reported (debug level 1) and the start goes on.
int amLibInit(const AM_LIB_CONFIG* config);
int amLibExit();
int amLibIsBasebdAvailable();

// --- CRC (reflected, least significant bit first; no inversion inside)
void amCrc32RCreateTable(u32 table[256]);
u32 amCrc32RGet(const u32 table[256], int length, const u8* data, u32 crc);
void amCrc16RCreateTable(u16 table[256]);
u16 amCrc16RGet(const u16 table[256], int length, const u8* data, u16 crc);

// --- MD5 (RFC 1321)
struct AM_MD5_CONTEXT {
  u32 state[4];
  u32 count[2];  // bytes, low word first
  u32 waiting;   // bytes in buffer not compressed yet
  u8 buffer[128];
  u8 digest[16];
};
void amMd5SumCreate(AM_MD5_CONTEXT* context);
// Adds bytes. Whole 64-byte blocks are compressed at once; a remainder waits
// in the buffer for the next call or amMd5SumResult.
void amMd5SumGet(AM_MD5_CONTEXT* context, unsigned length, const u8* data);
// Pads the waiting bytes and writes the 16-byte digest into the context.
void amMd5SumResult(AM_MD5_CONTEXT* context);

// --- diagnostics (standard error)
void amDebugDumpEx(const char* title, const char* lineFormat, unsigned base, const u8* data,
                   unsigned length);
void amDebugDump(const char* title, const u8* data, unsigned length);

// --- MAC address
extern const u8 amMacAddressOui[3];
bool amMacAddressIsValid(const u8 mac[6]);
// The new 24-bit serial, or -1 when the address is not valid or its serial
// was all 0xFF.
int amMacAddressIncrement(const u8 mac[6], u8 out[6]);

// --- timer (the library clock, am_clock.h)
timeval* amTimerGet(timeval* tv);
s32 amTimerDiffUsec(const timeval* from, const timeval* to);
s32 amTimerDiffSec(const timeval* from, const timeval* to);

// --- console beep: duration in ms, period the tone's clock divider; 0 means
// the default (125 ms, 1591). 0, or -1 on failure.
int amBeepSound(int duration, int period);

// --- hardware monitor: channels 0-4 voltages, 5-8 fans, 9-11 temperatures.
// 0 on success; -2 for a null value or a channel outside the function's
// range; -3 when the file is missing or its first line does not hold the
// expected numbers.
int amHmInit();
void amHmExit();
int amHmReadVoltage(int channel, float* value);
int amHmReadFan(int channel, int* value);
int amHmReadTemperature(int channel, float* value);
int readSensorInt2(const char* path, int* a, int* b);
int readSensorFloat3(const char* path, float* a, float* b, float* c);
