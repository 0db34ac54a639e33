// _sInterface: the engine's general input layer, apart from the cabinet's JVS
// ports: five ports, each showing a device record whose 32-bit button words
// (status: held; trigger: pressed this frame; release; repeat) the game's
// debug tools query.
//
// Ports are named by masks: bit p selects port p (p = 0..4), and a query
// reads the lowest set bit; a mask without any of bits 0..4 reads record 0.
// Port p shows record p.
//
// Stand-in: the records and the queries the game reads so far. No device
// back-end fills the records yet; code writes their words directly (tests
// today, the debug soft keys later).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class _sInterface {
 public:
  using PORT_NUMBER = unsigned long;  // port mask
  using DEVICE_KIND = unsigned long;  // record 0 (keyboard) to 4
  static constexpr int kPorts = 5;

  // A device record's button words.
  struct __sDevInfo {
    u32 status;
    u32 trigger;
    u32 release;
    u32 repeat;
  };

  // The record of `kind`; record 0 for kinds above 4.
  static __sDevInfo* getDevInfo(DEVICE_KIND kind);
  // The record of the lowest port in the mask.
  static __sDevInfo* getPortInfo(PORT_NUMBER port);

  // (word & mask) != 0 on the port's status or trigger word.
  static bool checkStsOn(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgOn(PORT_NUMBER port, unsigned long mask);

  static __sDevInfo devList[kPorts];
  static unsigned long ulPortList[kPorts];
};
