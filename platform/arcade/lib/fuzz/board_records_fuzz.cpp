// Bytes that come from outside the program: a sensor driver's file, the
// flash configuration sector and version bytes as the base board reports
// them. Every reader must stay inside its buffers and terminate its texts.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/bc_lib.h"
#include "testkit/TempDir.h"

namespace {

std::string g_root;
amManualClock g_clock;

void writeFile(const std::string& path, const u8* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The board closes before the directory goes: exit handlers run in reverse.
  static vrtest::TempDir directory("amfuzz");
  std::atexit([] { bcLibExit(); });
  g_root = directory.path();
  directory.makeDirectory("proc/sys/dev/sensors/emc6d102-i2c-0-2e");
  amBackendSetRootPrefix(g_root.c_str());
  amClockSet(&g_clock);
  if (bcLibInit() != 1) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  std::string sensors = g_root + "/proc/sys/dev/sensors/emc6d102-i2c-0-2e/";
  writeFile(sensors + "in0", data, size);
  writeFile(sensors + "fan1", data, size);
  float f;
  int i;
  amHmReadVoltage(0, &f);
  amHmReadFan(5, &i);

  std::vector<u8> sector(BC_FLASH_SECTOR_SIZE, 0);
  std::memcpy(sector.data(), data, std::min(size, sector.size()));
  bcEmuBoard::instance().flashWrite(0, sector.data(), BC_FLASH_SECTOR_SIZE);
  BC_BASEBOARD_PROPERTY property;
  if (bcCmdSysBaseboardPropertyRead(&property) == 1 &&
      strnlen(property.productSerial, sizeof property.productSerial) >= sizeof property.productSerial) {
    abort();
  }
  BC_NETWORK_PROPERTY network;
  bcCmdSysNetworkPropertyRead(&network);

  u8 v[4] = {0, 0, 0, 0};
  std::memcpy(v, data, std::min<size_t>(size, 4));
  char text[32];
  bcGetVersionString(v, text);
  bcGetBasefirmDateString(v, text);
  bcGetRevisionString(v, text);
  return 0;
}
