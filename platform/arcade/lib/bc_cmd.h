// Builders of the base-board commands and the operations built on them.
// Req sends and returns the command id (negative on failure); Ret polls once
// (0 while not complete) and returns the firmware result; the plain form
// waits (bounded by the command time-out) and returns its documented result.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

// System information record: 240 bytes read from the board. The six words at
// 0x20, 0x24, 0x28, 0x40, 0x44 and 0x48 arrive big-endian and are turned
// into host order by bcCmdSysInfoGet, so a firmware version word holds its
// major byte in bits 24-31.
struct BC_SYSINFO {
  u8 reserved0[0x0C];
  u32 currentFirmware;  // 0: the version at 0x20, otherwise the one at 0x40
  u8 reserved1[0x10];
  u32 firmVersion0;
  u32 word24;
  u32 word28;
  u8 reserved2[0x14];
  u32 firmVersion1;
  u32 word44;
  u32 word48;
  u8 reserved3[0x14];
  char serialId[16];  // not terminated in the record
  u8 reserved4[0x80];
};
static_assert(sizeof(BC_SYSINFO) == 240);
static_assert(offsetof(BC_SYSINFO, currentFirmware) == 0x0C);
static_assert(offsetof(BC_SYSINFO, firmVersion0) == 0x20);
static_assert(offsetof(BC_SYSINFO, firmVersion1) == 0x40);
static_assert(offsetof(BC_SYSINFO, serialId) == 0x60);

// The current firmware's version bytes, major first.
void bcSysInfoGetFirmVersion(const BC_SYSINFO* info, u8 out[4]);
// The serial id as a terminated string.
void bcSysInfoGetSerialId(const BC_SYSINFO* info, char out[17]);

// Flash configuration sector (64 KiB).
struct BC_FLASH_SECTOR {
  char bootLine[256];
  u8 mac[6];
  u8 reserved0[10];
  char productSerial[32];
  u32 networkProperty;  // bit 0: address by DHCP
  u8 reserved1[12];
  u8 addresses[20];  // IP, netmask, gateway, name servers 1 and 2; network order
  u8 reserved2[0x10000 - 0x154];
};
static_assert(sizeof(BC_FLASH_SECTOR) == 0x10000);
static_assert(offsetof(BC_FLASH_SECTOR, mac) == 0x100);
static_assert(offsetof(BC_FLASH_SECTOR, productSerial) == 0x110);
static_assert(offsetof(BC_FLASH_SECTOR, networkProperty) == 0x130);
static_assert(offsetof(BC_FLASH_SECTOR, addresses) == 0x140);

// Network property: the flag word and the five addresses, as in the sector.
struct BC_NETWORK_PROPERTY {
  u32 flags;
  u8 ip[4];
  u8 netmask[4];
  u8 gateway[4];
  u8 nameServer1[4];
  u8 nameServer2[4];
};
static_assert(sizeof(BC_NETWORK_PROPERTY) == 24);

// Base-board property record.
struct BC_BASEBOARD_PROPERTY {
  char productSerial[32];  // top-bit bytes read as 0; the last byte is 0
  u8 mac[6];
  u8 reserved[2];
  u32 words0[2];  // board address 0xFFC10000 + 0xC0
  u32 words1[2];  // board address 0xFFF10000 + 0xC0
};

int bcCmdSysInitReq();
int bcCmdSysInitRet(int id, u32* values);
int bcCmdSysInfoGetReq(u32 area, u32 size);
bool bcCmdSysInfoGet(BC_SYSINFO* info);
int bcCmdSysFlashWrite(u32 flashOffset, u32 area, u32 length);

int bcCmdJvsSenseReq();
int bcCmdJvsSenseRet(int id, u32* sense);
int bcCmdJvsSense(u32* sense);
int bcCmdJvsUpdateReq(u32 requestArea, u32 requestLength, u32 replyArea, u32 replyCapacity);
int bcCmdJvsUpdateRet(int id, u32* replyArea, u32* replyLength);

int bcCmdMemEepromWriteReq(u32 a, u32 b, u32 c);
int bcCmdMemEepromWriteRet(int id);
bool bcCmdMemEepromWrite(u32 a, u32 b, u32 c);
int bcCmdMemEepromReadReq(u32 a, u32 b, u32 c);
int bcCmdMemEepromReadRet(int id);
bool bcCmdMemEepromRead(u32 a, u32 b, u32 c);

int bcCmdCheatInitReq();
int bcCmdCheatStartReq(u32 a, u32 b);
int bcCmdCheatStopReq();

// Log commands: three words, an 8-byte value as two words (low word first),
// then one word (0x810-0x880) and one more for 0x840; 0x850-0x870 take the
// three words and the 8-byte value only.
int bcCmdLogRestoreSectorReq(u32 a, u32 b, u32 c, u64 value, u32 d);
int bcCmdLogRestoreSectorRet(int id, u32* values);
int bcCmdLogEraseUsedSectorReq(u32 a, u32 b, u32 c, u64 value, u32 d);
int bcCmdLogEraseUsedSectorRet(int id, u32* values);
int bcCmdLogPutLogReq(u32 a, u32 b, u32 c, u64 value, u32 d);
int bcCmdLogPutLogRet(int id, u32* values);
int bcCmdLogGetLogReq(u32 a, u32 b, u32 c, u64 value, u32 d, u32 e);
int bcCmdLogGetLogRet(int id, u32* values);
int bcCmdLogGetLogNumReq(u32 a, u32 b, u32 c, u64 value);
int bcCmdLogGetLogNumRet(int id, u32* values);
int bcCmdLogGetFreeLogNumReq(u32 a, u32 b, u32 c, u64 value);
int bcCmdLogGetFreeLogNumRet(int id, u32* values);
int bcCmdLogGetTotalLogNumReq(u32 a, u32 b, u32 c, u64 value);
int bcCmdLogGetTotalLogNumRet(int id, u32* values);
int bcCmdLogEraseLogReq(u32 a, u32 b, u32 c, u64 value, u32 d);
int bcCmdLogEraseLogRet(int id, u32* values);

int bcCmdTestEtherReq();
int bcCmdTestEtherRet(int id);
bool bcCmdTestEther();
int bcCmdTestUsbReq();
int bcCmdTestUsbRet(int id);
bool bcCmdTestUsb();
int bcCmdTestUart1Req();
int bcCmdTestUart1Ret(int id);
bool bcCmdTestUart1();
int bcCmdTestUart2Req();
int bcCmdTestUart2Ret(int id);
bool bcCmdTestUart2();

int bcCmdDebugCommandReq(u32 a, u32 b);
int bcCmdDbgMemCopyReq(u32 destination, u32 source, u32 length);
int bcCmdDbgMemCopyRet(int id, u32* values);

// Base-board memory into a shared-memory area (multiples of 4, else -1).
int bcCmdMemReadReq(u32 area, u32 source, u32 length);
int bcCmdMemReadRet(int id);

// Flash sector read-modify-writes: nothing is written back when the read
// fails. 1 on success, 0 on failure.
int bcCmdSysNetworkPropertyWrite(const BC_NETWORK_PROPERTY* property);
bool bcCmdSysNetworkPropertyRead(BC_NETWORK_PROPERTY* property);
bool bcCmdSysMacWrite(const u8 mac[6]);
int bcCmdSysProductSerialWrite(const char* serial);
int bcCmdSysBaseboardPropertyRead(BC_BASEBOARD_PROPERTY* record);
// The boot line the network property write puts in the sector (out: 256).
void bcMakeBootLine(const u8 ip[4], const u8 netmask[4], char* out);

void bcCmdTestSdramSetup();
int bcCmdTestSdramResult();
