// Fixture of the system-information and network tests: the platform
// library's fixture, with the emulated command runner in its start state
// and helpers that build the "/proc" and "/etc" trees under the root prefix.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/arcade/lib/am_command.h"
#include "platform/arcade/lib/am_osinfo.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace amtest {

// An address from its four bytes, in network order.
inline u32 address(u8 a, u8 b, u8 c, u8 d) {
  const u8 bytes[4] = {a, b, c, d};
  u32 value;
  std::memcpy(&value, bytes, 4);
  return value;
}

class OsinfoTest : public PlatformLibTest {
 protected:
  void SetUp() override {
    PlatformLibTest::SetUp();
    runner().reset();
    m_dir.makeDirectory("proc");
    m_dir.makeDirectory("etc");
  }
  void TearDown() override {
    runner().reset();
    amOsinfoDebugLevel = 0;
    PlatformLibTest::TearDown();
  }

  amEmuCommandRunner& runner() { return amEmuCommandRunner::instance(); }
  // A process whose arguments are the blank-separated words of commandLine
  // (stored zero-separated, as the kernel does).
  void addProcess(int pid, const std::string& commandLine) {
    std::string stored = commandLine + '\0';
    for (char& c : stored) {
      if (c == ' ') c = '\0';
    }
    writePlatformFile("/proc/" + std::to_string(pid) + "/cmdline", stored);
  }
  void removeProcess(int pid) {
    std::filesystem::remove_all(m_dir.file("proc/" + std::to_string(pid)));
  }
  void writePidFile(int pid) { writePlatformFile(strDhcpcdPidFile, std::to_string(pid) + "\n"); }
  // A running client: its process and, when asked, its pid file.
  void startClient(int pid, bool pidFile) {
    addProcess(pid, "/sbin/dhcpcd-bin eth0");
    if (pidFile) writePidFile(pid);
  }
  void writeRoutes(const std::string& lines) {
    writePlatformFile("/proc/net/route",
                      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\t"
                      "Window\tIRTT\n" +
                          lines);
  }
  std::string readPlatformFile(const std::string& platformPath) {
    std::vector<unsigned char> bytes = vrtest::readFile(m_dir.file(platformPath.substr(1)));
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace amtest
