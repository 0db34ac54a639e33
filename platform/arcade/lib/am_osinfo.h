// System information and network set-up (`amOsinfo`): the DHCP client on
// eth0, the network property (read from the interface, the route table and
// "/etc/resolv.conf", or set), the base board's serial id and firmware
// version, the machine's system information record and its board type, and
// the small text tools and eth0 requests these are built on.
//
// Everything done to the machine goes through the command runner
// (am_command.h): on the emulated back-end it is recorded, never performed.
// Files are read under the root prefix (am_backend.h).
//
// Addresses are u32 holding the four bytes in network order in memory.
// Results follow each declaration; messages go to standard error at
// amOsinfoDebugLevel 1 or more, except where a comment says otherwise.
//
// Thread rules: for the main thread or a set-up screen. The functions keep no
// state, but they sleep (up to about 45 s in the DHCP stop wait) and fork, so
// they are never called from the frame loop.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/platform/Types.h"
#include "platform/arcade/lib/bc_cmd.h"

extern int amOsinfoDebugLevel;

// The DHCP client's pid file.
extern const char* const strDhcpcdPidFile;

// The network property has the layout of the copy in the base board's flash
// sector: flags (bit 0 = address by DHCP), then IP address, netmask,
// gateway, name servers 1 and 2.
using AM_NETWORK_PROPERTY = BC_NETWORK_PROPERTY;
constexpr u32 AM_NETWORK_PROPERTY_DHCP = 0x1;

// The interface property record: two leading words left alone, then the
// network property.
struct AM_IF_PROPERTY {
  u32 reserved[2];
  AM_NETWORK_PROPERTY property;
};

// The system information record; every text ends with a zero byte.
struct AM_SYSTEM_INFORMATION {
  char kernelRelease[32];
  u8 bootVersionMajor;
  u8 bootVersionMinor;
  u16 bootVersionBuild;
  char bootVersionText[24];  // "%X.%02X(BUILD %04X)"
  int memoryMiB;
  char diskModel[64];
  int diskCapacityMiB;
  char baseBoardSerialId[64];
  char baseBoardFirmVersion[64];
  char graphicsCard[64];
  char soundCard[64];
  char videoBiosVersion[64];
};

// --- DHCP client on eth0
// -1 not running, -2 running without its pid file, 0 running with it. pid
// (optional) receives the client's process id, 0 when none was found.
int amOsinfoGetDhcpStatusEth0Ex(int* pid);
int amOsinfoGetDhcpStatusEth0();
// Starts "dhcpcd eth0" as a daemon: 0, or -1 when the fork failed.
int amOsinfoExecDhcpEth0();
// -2 for null p, else amOsinfoExecDhcpEth0.
int amOsinfoRequestDhcpEth0(const void* p);
// Stops the client: 0, the process search's failure code when no client
// runs, or the signal's failure.
int amOsinfoKillDhcpEth0();
// Mode 0 keeps a running client, mode 1 restarts it; any other mode -2.
// -2 also when the client was started (or runs without a pid file), -1
// when its start failed, 0 when a running client was kept.
int amOsinfoGetParamByDhcp(int mode);

// --- network property
// 0; -1 when a read fails; -2 for null.
int amOsinfoGetNetworkPropertyEth0(AM_IF_PROPERTY* record);
// The DHCP status; -1 when the read fails; -2 for null.
int amOsinfoGetNetworkProperty(AM_NETWORK_PROPERTY* property);
// Stops the client, deletes the eth0 routes, removes "/etc/resolv.conf" and
// sets address and netmask. 0, or -1 for an unknown DHCP state.
int amOsinfoModifyNetworkAdr(u32 ip, u32 netmask);
// Sets address, netmask and gateway and writes "/etc/resolv.conf" anew.
// 0; -1 when the address cannot be set or the file cannot be written; -2
// for null.
int amOsinfoModifyNetworkProperty(const AM_NETWORK_PROPERTY* property);

// --- base board (needs the library started with the base board open)
// 0; -1 without a base board or when its information cannot be read; -2 for
// null. The serial id needs 17 bytes, the version text 32.
int amOsinfoGetBaseBoardSerialId(char* out);
int amOsinfoGetBaseBoardFirmVersion(char* out);
// Major byte in bits 24-31, minor in bits 16-23.
int amOsinfoGetBaseBoardFirmVersionBCD(u32* out);

// --- machine
// 1, or 0 when "/proc/meminfo" cannot be read (the fields after the kernel
// release then stay as they were).
int amOsinfoGetSystemInformation(AM_SYSTEM_INFORMATION* record);
// 1 for a "Pentium(R) 4", 2 for a "Celeron(R)", 0 for another processor, -1
// when "/proc/cpuinfo" or its "model name" line is missing.
int amOsinfoGetBoardType();

// --- text tools. out holds AM_OSINFO_TEXT_SIZE bytes (route_ese:
// AM_OSINFO_ROUTE_TEXT_SIZE) and is always terminated. 0 found, 1 not
// found, 2 no file, 3 too long.
constexpr size_t AM_OSINFO_TEXT_SIZE = 512;
constexpr size_t AM_OSINFO_ROUTE_TEXT_SIZE = 10240;
// The n-th blank-separated field (1-based).
int awk(int n, const char* text, char* out);
// The lines of text that hold pattern, joined without their line ends.
int grep(const char* pattern, const char* text, char* out);
// The lines of the file that hold pattern, with their line ends.
int grepFile(const char* pattern, FILE* file, char* out);
// "pid command line\n" of every process whose command line holds name.
int pgrep(const char* name, char* out);
// The first line of the process's command line: 0; -1 when it cannot be
// opened; -2 for null out or pid 0.
int pspid(int pid, char* out);
// The route table text ("/proc/net/route"): 0, or -1 when it cannot be
// opened. A longer table is cut at the buffer's end and reported.
int route_ese(char* out);

// --- eth0 requests: 0 or the request's negative result.
// The address; 0.0.0.1 when the interface is down.
int GetIpAddressEth0(u32* ip);
int SetIpAddressEth0(u32 ip);
int SetIpAddressEth0Ex(u32 ip, u32 netmask);
int SetBroadcastEth0(u32 address);
// The netmask; 0 when the interface is down.
int GetNetmaskEth0(u32* netmask);
int SetNetmaskEth0(u32 netmask);
int SetDefaultRouteEth0();
int SetDefaultGatewayEth0(u32 gateway);
int SetRouteNetmaskEth0(u32 netmask);
int DelDefaultGatewayEth0();
// -1 when the table holds no eth0 network route.
int DelNetmaskEth0();
// -1 when no route with a non-zero mask or gateway was found.
int DelAllRouteEth0();
// The last eth0 default route's gateway (0 when none); -1 when the route
// table cannot be read.
int GetDefaultGatewayEth0(u32* gateway);
