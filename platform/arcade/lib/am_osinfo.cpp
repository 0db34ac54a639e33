// The DHCP client, the network property, the base board's identity and the
// machine's system information.
#include "platform/arcade/lib/am_osinfo.h"

#include <arpa/inet.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_command.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"
#include "platform/arcade/lib/am_osinfo_local.h"
#include "platform/arcade/lib/bc_lib.h"

// Controls the DHCP client on eth0, reads and sets the network property, and collects facts about
// the base board and the machine. Almost every network function first asks for the client's
// status, which combines a process search with the pid file, and branches on the three status
// values. Changes to the machine go through the command runner, while facts come from files,
// command output or the base board. When settings are changed, the client is stopped first, then
// routes, address, gateway and name servers follow in that order.
int amOsinfoDebugLevel = 0;
const char* const strDhcpcdPidFile = "/var/run/dhcpcd-eth0.pid";

namespace {

constexpr const char* kResolvConf = "/etc/resolv.conf";
// These three values are also what the public status functions return, so changing one changes the
// interface.
constexpr int kNotRunning = -1;
constexpr int kRunningWithoutPidFile = -2;
constexpr int kRunning = 0;
// The stop wait polls this often, sleeping 0, 0.1, 0.2 ... 2.9 s before
// the successive polls.
constexpr int kStopPolls = 30;
// The sleeps add up to 0 + 1 + ... + 29 = 435 steps, or 43.5 s, before the wait gives up.
constexpr u32 kStopStepUs = 100000;

// Copies the bytes without swapping them, so the number's value depends on the machine's byte
// order. Compare such values for equality, with zero or by bit masks, never by size.
u32 addressOf(const u8 b[4]) {
  u32 value;
  std::memcpy(&value, b, 4);
  return value;
}

void storeAddress(u32 value, u8 out[4]) { std::memcpy(out, &value, 4); }

// The leading number of the first line of a text; 0 when there is none.
int leadingPid(const char* text) {
  char field[AM_OSINFO_TEXT_SIZE];
  // Any awk failure counts as no pid, and atoi also gives 0 for a field that does not start with a
  // number.
  if (awk(1, text, field) != 0) return 0;
  return std::atoi(field);
}

// The pid in the client's pid file; false when the file is missing.
bool pidFromFile(int* pid) {
  std::string text;
  if (!amOsinfoReadFile(strDhcpcdPidFile, &text, AM_OSINFO_TEXT_SIZE - 1)) return false;
  *pid = leadingPid(text.c_str());
  return true;
}

// The pid of the "dhcpcd-bin" process among those on eth0; 0 when none.
int clientProcess() {
  char list[AM_OSINFO_TEXT_SIZE];
  char line[AM_OSINFO_TEXT_SIZE];
  // pgrep gives one "pid command line" row per process and grep keeps the matching ones, so "812
  // dhcpcd-bin eth0" yields 812. grep joins several matches into one line, and the first match's
  // pid is then the one read.
  if (pgrep("eth0", list) != 0 || grep("dhcpcd-bin", list, line) != 0) return 0;
  return leadingPid(line);
}

// Returns nothing, so callers carry on in the same way whether the client has stopped or the polls
// ran out.
void waitForClientStop() {
  amCommandRunner& runner = amCommandRunnerGet();
  for (int poll = 0; poll < kStopPolls; ++poll) {
    runner.sleepUs(static_cast<u32>(poll) * kStopStepUs);
    if (amOsinfoGetDhcpStatusEth0() == kNotRunning) return;
  }
}

// Cuts a text at its first line end.
void firstLine(char* text) { text[std::strcspn(text, "\r\n")] = '\0'; }

// Up to capacity - 1 bytes of the file's first line; false when missing.
bool readFirstLine(const char* platformPath, char* out, size_t capacity) {
  std::string text;
  // Cleared before the read, so callers that ignore the result still find an empty string when the
  // file is missing.
  out[0] = '\0';
  if (!amOsinfoReadFile(platformPath, &text, capacity - 1)) return false;
  // The size includes the closing zero byte. It fits because the read was limited to capacity - 1
  // bytes.
  std::memcpy(out, text.c_str(), text.size() + 1);
  firstLine(out);
  return true;
}

// The first line of the file that holds key, without its line end.
bool findLine(const char* platformPath, const char* key, std::string* out) {
  FILE* f = std::fopen(amBackendPath(platformPath).c_str(), "r");
  if (f == nullptr) return false;
  char line[AM_OSINFO_TEXT_SIZE];
  bool found = false;
  // fgets delivers a line longer than 511 bytes in pieces, and key is looked for in each piece
  // separately.
  while (!found && std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strstr(line, key) == nullptr) continue;
    firstLine(line);
    *out = line;
    found = true;
  }
  std::fclose(f);
  return found;
}

u32 parseAddress(const char* text) {
  in_addr address{};
  // s_addr is already in network order, the same form addressOf gives. Text that is not a dotted
  // address becomes 0, which readers of the name servers treat as none.
  return inet_pton(AF_INET, text, &address) == 1 ? address.s_addr : 0;
}

// The name servers of "/etc/resolv.conf": the second field of the first two
// lines holding "nameserver", the second only when it differs from the
// first. Read line by line, so a long file with many such lines still gives
// its first two.
void readNameServers(u32* first, u32* second) {
  *first = *second = 0;
  FILE* f = std::fopen(amBackendPath(kResolvConf).c_str(), "r");
  if (f == nullptr) return;
  u32 servers[2] = {0, 0};
  int n = 0;
  char line[AM_OSINFO_TEXT_SIZE];
  while (n < 2 && std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strstr(line, "nameserver") == nullptr) continue;
    char field[AM_OSINFO_TEXT_SIZE];
    // A matching line uses up a slot even when its address cannot be parsed; that slot then holds
    // 0.
    servers[n++] = awk(2, line, field) == 0 ? parseAddress(field) : 0;
  }
  std::fclose(f);
  *first = servers[0];
  *second = servers[1] != servers[0] ? servers[1] : 0;
}

// The availability test must come first: the command is sent only when the base board is there.
bool readSysInfo(BC_SYSINFO* info) { return amLibIsBasebdAvailable() && bcCmdSysInfoGet(info); }

// The current firmware's version bytes, major first.
bool readFirmVersion(u8 version[4]) {
  BC_SYSINFO info;
  if (!readSysInfo(&info)) return false;
  bcSysInfoGetFirmVersion(&info, version);
  return true;
}

}  // namespace

// --- DHCP client

int amOsinfoGetDhcpStatusEth0Ex(int* pid) {
  // The process search alone decides whether the client runs. A pid file left behind by a dead
  // client still gives "not running", though *pid then receives the file's number, so look at the
  // status before using the pid.
  const int process = clientProcess();
  int filePid = 0;
  const bool pidFile = pidFromFile(&filePid);
  if (pid != nullptr) *pid = pidFile ? filePid : process;
  if (process == 0) return kNotRunning;
  return pidFile ? kRunning : kRunningWithoutPidFile;
}

int amOsinfoGetDhcpStatusEth0() { return amOsinfoGetDhcpStatusEth0Ex(nullptr); }

int amOsinfoExecDhcpEth0() {
  // Only a negative result is a failure. Success means the client was launched, not that it has
  // obtained an address.
  if (amCommandRunnerGet().startDaemon("dhcpcd", "eth0") < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s: fork error.\n", __func__);
    return -1;
  }
  return 0;
}

int amOsinfoRequestDhcpEth0(const void* p) {
  // p is only tested for null; nothing is read through it.
  if (p == nullptr) return -2;
  return amOsinfoExecDhcpEth0();
}

int amOsinfoKillDhcpEth0() {
  char list[AM_OSINFO_TEXT_SIZE];
  char line[AM_OSINFO_TEXT_SIZE];
  int result = pgrep("eth0", list);
  // Failures of either search are passed on as they are, so this function can return the text
  // tools' positive codes.
  if (result == 0) result = grep("dhcpcd", list, line);
  if (result != 0) return result;
  amCommandRunner& runner = amCommandRunnerGet();
  int filePid = 0;
  // Only the file's presence matters here, not its pid: with it the client is told to stop itself,
  // without it the process gets SIGTERM. The first way returns 0 after a fixed two seconds without
  // looking whether the client has gone.
  if (pidFromFile(&filePid)) {
    runner.system("dhcpcd -k eth0");
    runner.sleepUs(2000000);
    return 0;
  }
  const int pid = clientProcess();
  // The first search accepts any "dhcpcd" line, this one only "dhcpcd-bin", so it can still come
  // up empty.
  if (pid == 0) return 1;
  return runner.kill(pid, SIGTERM);
}

int amOsinfoGetParamByDhcp(int mode) {
  if (mode != 0 && mode != 1) return -2;
  switch (amOsinfoGetDhcpStatusEth0()) {
    case kRunning:
      // Mode 0 leaves a working client alone. Mode 1 stops it and falls through, so a restart
      // takes the same path as a first start.
      if (mode == 0) return 0;
      amCommandRunnerGet().system("dhcpcd eth0 -k");
      waitForClientStop();
      [[fallthrough]];
    case kNotRunning: {
      const u8 placeholder[4] = {0, 0, 0, 1};
      const u8 netmask[4] = {255, 255, 255, 0};
      SetIpAddressEth0Ex(addressOf(placeholder), addressOf(netmask));
      SetDefaultRouteEth0();
      return amOsinfoExecDhcpEth0() == 0 ? -2 : -1;
    }
    case kRunningWithoutPidFile:
      return -2;
    default:
      amDebugPrint(amOsinfoDebugLevel, "%s: non-defined status code\n", __func__);
      return -1;
  }
}

// --- network property

int amOsinfoGetNetworkPropertyEth0(AM_IF_PROPERTY* record) {
  if (record == nullptr) return -2;
  AM_NETWORK_PROPERTY& p = record->property;
  const int state = amOsinfoGetDhcpStatusEth0();
  u32 ip = 0;
  if (state == kNotRunning) {
    // Only the DHCP bit is changed; the caller's other flag bits are kept.
    p.flags &= ~AM_NETWORK_PROPERTY_DHCP;
    if (GetIpAddressEth0(&ip) < 0) {
      std::puts("Failed GetIpAddressEth0()");
      return -1;
    }
  } else {
    p.flags |= AM_NETWORK_PROPERTY_DHCP;
    if (state == kRunning && GetIpAddressEth0(&ip) < 0) return -1;
  }
  storeAddress(ip, p.ip);
  u32 netmask = 0;
  u32 gateway = 0;
  // The flags and address are already written at this point, so a failure leaves the record partly
  // updated.
  if (GetNetmaskEth0(&netmask) < 0 || GetDefaultGatewayEth0(&gateway) < 0) return -1;
  storeAddress(netmask, p.netmask);
  storeAddress(gateway, p.gateway);
  u32 first = 0;
  u32 second = 0;
  readNameServers(&first, &second);
  storeAddress(first, p.nameServer1);
  storeAddress(second, p.nameServer2);
  return 0;
}

int amOsinfoGetNetworkProperty(AM_NETWORK_PROPERTY* property) {
  if (property == nullptr) return -2;
  // Reading into a zeroed local record keeps the caller's property unchanged on failure and starts
  // the flags from 0.
  AM_IF_PROPERTY record{};
  if (amOsinfoGetNetworkPropertyEth0(&record) != 0) return -1;
  *property = record.property;
  // The status is asked for afresh, so it can differ from the DHCP flag just stored if the client
  // started or stopped in between.
  return amOsinfoGetDhcpStatusEth0();
}

int amOsinfoModifyNetworkAdr(u32 ip, u32 netmask) {
  amCommandRunner& runner = amCommandRunnerGet();
  int pid = 0;
  // The client is stopped before anything is changed, since a running one could overwrite the new
  // address and name servers.
  switch (amOsinfoGetDhcpStatusEth0Ex(&pid)) {
    case kNotRunning:
      break;
    case kRunningWithoutPidFile: {
      // Without a pid file, pid comes from the process search, so it names a process that was just
      // seen.
      const int result = runner.kill(pid, SIGTERM);
      if (result != 0) {
        amDebugPrint(amOsinfoDebugLevel, "%s: kill %d returns %d?\n", __func__, pid, result);
      }
      break;
    }
    case kRunning:
      runner.system("dhcpcd eth0 -k");
      waitForClientStop();
      break;
    default:
      amDebugPrint(amOsinfoDebugLevel, "%s: non-defined status code\n", __func__);
      return -1;
  }
  // A negative result also means that there was no route to delete, so it is reported and the work
  // goes on.
  if (DelAllRouteEth0() < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s: delete all route table error.\n", __func__);
  }
  runner.removeFile(kResolvConf);
  if (SetIpAddressEth0Ex(ip, netmask) < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s: set ip address error.\n", __func__);
  }
  return 0;
}

int amOsinfoModifyNetworkProperty(const AM_NETWORK_PROPERTY* property) {
  if (property == nullptr) return -2;
  if (amOsinfoModifyNetworkAdr(addressOf(property->ip), addressOf(property->netmask)) != 0) {
    return -1;
  }
  const u32 gateway = addressOf(property->gateway);
  if (gateway != 0) SetDefaultGatewayEth0(gateway);
  std::string text;
  for (const u8* server : {property->nameServer1, property->nameServer2}) {
    if (addressOf(server) == 0) continue;
    char line[40];
    std::snprintf(line, sizeof line, "nameserver %d.%d.%d.%d\n", server[0], server[1], server[2],
                  server[3]);
    text += line;
  }
  // Replaced whole through a temporary file, so a crash while writing never
  // leaves the cabinet without its name servers.
  if (amCommandRunnerGet().replaceFile(kResolvConf, text) != 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s: fopen failed. (fpConf)\n", __func__);
    return -1;
  }
  return 0;
}

// --- base board

int amOsinfoGetBaseBoardSerialId(char* out) {
  if (out == nullptr) return -2;
  BC_SYSINFO info;
  if (!readSysInfo(&info)) return -1;
  bcSysInfoGetSerialId(&info, out);
  return 0;
}

int amOsinfoGetBaseBoardFirmVersion(char* out) {
  if (out == nullptr) return -2;
  u8 version[4];
  if (!readFirmVersion(version)) return -1;
  bcGetVersionString(version, out);
  return 0;
}

// Bytes 0x01 and 0x23 give 0x01230000; the two lower version bytes are dropped.
int amOsinfoGetBaseBoardFirmVersionBCD(u32* out) {
  if (out == nullptr) return -2;
  u8 version[4];
  if (!readFirmVersion(version)) return -1;
  *out = (u32{version[0]} << 24) | (u32{version[1]} << 16);
  return 0;
}

// --- machine

int amOsinfoGetSystemInformation(AM_SYSTEM_INFORMATION* record) {
  if (record == nullptr) return 0;
  // The limit of 17 keeps at most 16 characters, though the field has room for more.
  readFirstLine("/proc/sys/kernel/osrelease", record->kernelRelease, 17);

  std::string meminfo;
  if (!amOsinfoReadFile("/proc/meminfo", &meminfo, 1 << 16)) return 0;
  char line[AM_OSINFO_TEXT_SIZE];
  char field[AM_OSINFO_TEXT_SIZE];
  // The second field is in kB: "MemTotal: 515000 kB" gives 515000 / 1024 = 502 MiB. A missing line
  // gives 0.
  record->memoryMiB = grep("MemTotal", meminfo.c_str(), line) == 0 && awk(2, line, field) == 0
                          ? static_cast<int>(std::strtol(field, nullptr, 10) / 1024)
                          : 0;

  amCommandRunner& runner = amCommandRunnerGet();
  // grep passes on the matching device line and the one after it; awk prints the sixth field of
  // that second line.
  runner.popen(
      "cat /proc/pci | grep -nA 1 \"Bus  1, device   0, function  0:\" | awk 'NR==2{print $6}'",
      record->graphicsCard, sizeof record->graphicsCard);
  firstLine(record->graphicsCard);

  record->videoBiosVersion[0] = '\0';
  std::string bios;
  if (findLine("/proc/driver/nvidia/cards/0", "Video BIOS:", &bios)) {
    const size_t tab = bios.find('\t');
    // The value starts two characters after the tab's position, past the tab and one more
    // character. The size test keeps that start inside the string; when both are equal the text is
    // empty.
    if (tab != std::string::npos && tab + 2 <= bios.size()) {
      std::snprintf(record->videoBiosVersion, sizeof record->videoBiosVersion, "%s",
                    bios.c_str() + tab + 2);
    }
  }

  runner.popen("lspci | grep \"Multimedia audio controller: %Creative\" | cut -f3 -d \"%\"",
               record->soundCard, sizeof record->soundCard);
  // Fewer than 10 characters counts as no match, and the second search then accepts any multimedia
  // audio controller.
  if (std::strlen(record->soundCard) < 10) {
    runner.popen("lspci | grep \"Multimedia audio controller:\" | cut -f3 -d \"%\"",
                 record->soundCard, sizeof record->soundCard);
  }
  firstLine(record->soundCard);

  char text[AM_OSINFO_TEXT_SIZE];
  // The file counts 512-byte sectors, 2048 to a MiB: 78165360 sectors give 38166.
  record->diskCapacityMiB = readFirstLine("/proc/ide/hdb/capacity", text, sizeof text)
                                ? static_cast<int>(std::strtoll(text, nullptr, 10) / 2048)
                                : 0;
  readFirstLine("/proc/ide/hdb/model", record->diskModel, sizeof record->diskModel);

  // Eight hex digits are read: "01020304" gives major 1, minor 2, build 0x0304 and the text
  // "1.02(BUILD 0304)". A missing file leaves the text empty, which parses as 0.
  readFirstLine("/boot/version", text, 9);
  const u32 boot = static_cast<u32>(std::strtoul(text, nullptr, 16));
  record->bootVersionMajor = static_cast<u8>(boot >> 24);
  record->bootVersionMinor = static_cast<u8>(boot >> 16);
  record->bootVersionBuild = static_cast<u16>(boot);
  std::snprintf(record->bootVersionText, sizeof record->bootVersionText, "%X.%02X(BUILD %04X)",
                record->bootVersionMajor, record->bootVersionMinor, record->bootVersionBuild);

  char lspci[8192];
  std::string modules;
  // The board counts as present only if both its PCI device and its kernel module are listed. The
  // tests stop at the first that fails.
  const bool present = runner.popen("lspci", lspci, sizeof lspci) == 0 &&
                       std::strstr(lspci, "MPC8272") != nullptr &&
                       amOsinfoReadFile("/proc/modules", &modules, 1 << 20) &&
                       modules.find("basebd") != std::string::npos;
  if (present) {
    char serial[17];
    char version[32];
    // "Unknown" marks a board that is listed but whose information cannot be read; an absent board
    // gets an empty serial id and "-.--".
    std::snprintf(record->baseBoardSerialId, sizeof record->baseBoardSerialId, "%s",
                  amOsinfoGetBaseBoardSerialId(serial) == 0 ? serial : "Unknown");
    std::snprintf(record->baseBoardFirmVersion, sizeof record->baseBoardFirmVersion, "%s",
                  amOsinfoGetBaseBoardFirmVersion(version) == 0 ? version : "Unknown");
  } else {
    record->baseBoardSerialId[0] = '\0';
    std::snprintf(record->baseBoardFirmVersion, sizeof record->baseBoardFirmVersion, "-.--");
  }
  return 1;
}

int amOsinfoGetBoardType() {
  std::string line;
  // Only the first "model name" line is examined, so on a machine with several processors the
  // first one decides.
  if (!findLine("/proc/cpuinfo", "model name", &line)) return -1;
  if (line.find("Pentium(R) 4") != std::string::npos) return 1;
  if (line.find("Celeron(R)") != std::string::npos) return 2;
  return 0;
}
