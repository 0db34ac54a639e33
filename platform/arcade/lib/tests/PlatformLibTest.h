// Fixture of the platform library's tests: the emulated back-end with its
// root prefix and NVRAM directory in a temporary directory, a manual clock,
// and the emulated board and chipset in their start state. The library is
// closed again after each test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testkit/TempDir.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/bc_lib.h"

namespace amtest {

// The emulated platform with its root prefix at `root` and `clock`
// installed, the board and chipset in their start state.
inline void startEmulatedPlatform(const std::string& root, amClock* clock) {
  amBackendSet(AM_BACKEND_EMULATED);
  amBackendSetRootPrefix(root.c_str());
  amBackendSetNvramDir(nullptr);
  amClockSet(clock);
  bcEmuBoard::instance().reset();
  amEmuHardware::instance().reset();
}

// Closes the libraries and puts everything back.
inline void stopEmulatedPlatform() {
  amLibExit();
  bcLibExit();
  bcEmuBoard::instance().reset();
  amEmuHardware::instance().reset();
  amClockSet(nullptr);
  amBackendSetRootPrefix(nullptr);
}

class PlatformLibTest : public testing::Test {
 protected:
  void SetUp() override { startEmulatedPlatform(m_dir.path(), &m_clock); }
  void TearDown() override { stopEmulatedPlatform(); }

  bcEmuBoard& board() { return bcEmuBoard::instance(); }
  amEmuHardware& hardware() { return amEmuHardware::instance(); }
  // Writes a text file at an absolute platform path under the root prefix.
  void writePlatformFile(const std::string& platformPath, const std::string& text) {
    m_dir.write(platformPath.substr(1), std::vector<unsigned char>(text.begin(), text.end()));
  }
  // The board's requests of one code, in order.
  std::vector<bcEmuRequest> requestsOf(u32 code) {
    std::vector<bcEmuRequest> out;
    for (const bcEmuRequest& r : board().requests()) {
      if (r.request == code) out.push_back(r);
    }
    return out;
  }

  vrtest::TempDir m_dir;
  amManualClock m_clock;
};

}  // namespace amtest
