// Fixture of the backup, EEPROM and push-switch tests: the platform library
// fixture with the simulated EEPROM chip back at its start, and an in-memory
// backup device whose reads and writes can fail at chosen addresses.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "platform/arcade/lib/am_backup.h"
#include "platform/arcade/lib/am_dipsw.h"
#include "platform/arcade/lib/am_eeprom.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace amtest {

// 1 KiB of memory behind a backup device descriptor.
struct MemoryDevice {
  static inline std::vector<u8> bytes;
  static inline std::map<u32, int> readFailure;   // start address -> result
  static inline std::map<u32, int> writeFailure;  // start address -> result
  static inline std::vector<u32> reads;            // start addresses, in order
  static inline std::vector<u32> writes;

  static void reset() {
    bytes.assign(1024, 0);
    readFailure.clear();
    writeFailure.clear();
    reads.clear();
    writes.clear();
  }
  static int read(u32 address, void* buffer, u32 length) {
    reads.push_back(address);
    if (readFailure.count(address)) return readFailure[address];
    std::memcpy(buffer, bytes.data() + address, length);
    return 0;
  }
  static int write(const void* buffer, u32 address, u32 length) {
    writes.push_back(address);
    if (writeFailure.count(address)) return writeFailure[address];
    std::memcpy(bytes.data() + address, buffer, length);
    return 0;
  }
  static std::vector<u8> at(u32 address, u32 length) {
    return std::vector<u8>(bytes.begin() + address, bytes.begin() + address + length);
  }
};

inline const AM_BACKUP_DEVINFO kMemoryDevice = {1024, 1, MemoryDevice::read, MemoryDevice::write,
                                                nullptr};

class BackupTest : public PlatformLibTest {
 protected:
  void SetUp() override {
    PlatformLibTest::SetUp();
    amEmuEeprom::instance().reset();
    MemoryDevice::reset();
    amBackupInit();
  }
  void TearDown() override {
    amDipswExit();
    amEepromExit();
    amBackupExit();
    amEmuEeprom::instance().reset();
    PlatformLibTest::TearDown();
  }
  amEmuEeprom& chip() { return amEmuEeprom::instance(); }
};

}  // namespace amtest
