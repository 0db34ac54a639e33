/*
 * Starts and ends the library and records in amLibContext how far the start got. The I/O privilege
 * is raised first, and its refusal is the one failure that stops the start; the PCI read and the
 * base board can each fail and merely leave their flag at 0. amLibExit undoes what the flags show.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"
#include "platform/arcade/lib/bc_lib.h"

const char* const amLibVersion = "amLib: platform library base";
int amLibDebugLevel = 0;
AM_LIB_CONTEXT amLibContext = {};

void amDebugPrint(int debugLevel, const char* format, ...) {
  if (debugLevel < 1) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

int amLibInit(const AM_LIB_CONFIG* config) {
  const bool readPci = config == nullptr || config->readPci != 0;
  const bool openBasebd = config == nullptr || config->openBasebd != 0;
  amLibContext = {};
  amLibContext.started = 1;

  amHardware& hardware = amHardwareGet();
  if (hardware.iopl(3) != 0) {
    amDebugPrint(amLibDebugLevel, "amLibInit: iopl ng.\n");
    // The library did not start: nothing above may take it as running.
    amLibContext = {};
    return -1;
  }

  if (readPci) {
    u8 config[256];
    if (hardware.readPciConfig(config)) {
      // Each word is stored low byte first. With words 0x0801 and 0x1001, clearing bit 0 gives
      // 0x0800 and 0x1000, so ioBase is 0x08001000.
      u16 a = static_cast<u16>(config[0x40] | (config[0x41] << 8));
      u16 b = static_cast<u16>(config[0x58] | (config[0x59] << 8));
      amLibContext.ioBase = (u32{a & 0xFFFEu} << 16) | (b & 0xFFFEu);
      amLibContext.pciReadDone = 1;
    } else {
      amDebugPrint(amLibDebugLevel, "amLibInit: cannot open %s\n",
                   amBackendPath(AM_PCI_CONFIG_PATH).c_str());
    }
  }

  if (openBasebd) {
    if (bcLibInit() > 0) {
      amLibContext.basebdAvailable = 1;
    } else {
      amDebugPrint(amLibDebugLevel, "amLibInit: bcLibInit ng.\n");
    }
  }
  return 0;
}

int amLibExit() {
  // The board is closed before the I/O privilege is dropped. The cleared context makes a second
  // call harmless.
  if (amLibContext.basebdAvailable) bcLibExit();
  if (amLibContext.started) amHardwareGet().iopl(0);
  amLibContext = {};
  return 0;
}

int amLibIsBasebdAvailable() {
  return amLibContext.started && amLibContext.basebdAvailable ? 1 : 0;
}
