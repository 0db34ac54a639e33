// The DHCP client, the network property, the system information and the
// eth0 requests, against fixture trees and the recording command runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/arcade/lib/tests/OsinfoTest.h"
#include "testkit/CaptureOutput.h"

namespace amtest {

namespace am_osinfo_test {
namespace {

using Actions = std::vector<std::string>;

// The state combines two sources. A running client gives 0 when its pid file exists and -2 when it
// does not; without the process the state is -1 even if a pid file was left behind. The file's
// number wins over the process list: 412 is reported although the process is 300.
TEST_F(OsinfoTest, DhcpStateFromProcessesAndPidFile) {
  struct Case {
    const char* name;
    bool running;
    bool pidFile;
    int state;
    int pid;
  } cases[] = {
      {"not running", false, false, -1, 0},
      {"running with its pid file", true, true, 0, 412},
      {"running without a pid file", true, false, -2, 300},
      {"stale pid file", false, true, -1, 412},
  };
  for (const Case& c : cases) {
    // Both trees are cleared so that no case inherits a process or pid file from the one before.
    std::filesystem::remove_all(m_dir.file("proc"));
    std::filesystem::remove_all(m_dir.file("var"));
    addProcess(20, "/usr/bin/game eth0");  // on eth0, but not the client
    if (c.running) addProcess(300, "/sbin/dhcpcd-bin eth0");
    if (c.pidFile) writePidFile(412);
    // No case expects -7, so the comparison shows that the number is stored each time, even as 0
    // when nothing is found.
    int pid = -7;
    EXPECT_EQ(amOsinfoGetDhcpStatusEth0Ex(&pid), c.state) << c.name;
    EXPECT_EQ(pid, c.pid) << c.name;
    EXPECT_EQ(amOsinfoGetDhcpStatusEth0(), c.state) << c.name;
  }
}

TEST_F(OsinfoTest, DhcpClientStartAndStop) {
  // The null token is refused before anything runs, which is why the list below holds only two
  // starts.
  EXPECT_EQ(amOsinfoRequestDhcpEth0(nullptr), -2);
  int token = 0;
  EXPECT_EQ(amOsinfoRequestDhcpEth0(&token), 0);
  // The emulated runner records the start and then reports the failure, so the failed attempt
  // appears in the list as well.
  runner().setForkFailing(true);
  EXPECT_EQ(amOsinfoExecDhcpEth0(), -1);
  EXPECT_EQ(runner().actions(), (Actions{"daemon dhcpcd eth0", "daemon dhcpcd eth0"}));

  runner().clearActions();
  // The way to stop depends on the pid file. Without it the process found is sent signal 15; with
  // it dhcpcd is asked to stop by its own -k option, followed by a sleep of 2 s. With no client
  // nothing is run and the result is 1.
  EXPECT_EQ(amOsinfoKillDhcpEth0(), 1);  // no client
  startClient(712, false);
  EXPECT_EQ(amOsinfoKillDhcpEth0(), 0);
  writePidFile(712);
  EXPECT_EQ(amOsinfoKillDhcpEth0(), 0);
  EXPECT_EQ(runner().actions(), (Actions{"kill 712 15", "system dhcpcd -k eth0", "sleep 2000000"}));
}

TEST_F(OsinfoTest, NetworkRouteIsNotADefaultRoute) {
  writeRoutes("eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
  // A start value of 1 shows that the call stores 0 when it finds no default route, while still
  // returning success.
  u32 gateway = 1;
  EXPECT_EQ(GetDefaultGatewayEth0(&gateway), 0);
  EXPECT_EQ(gateway, 0u);
  EXPECT_EQ(DelNetmaskEth0(), 0);
  EXPECT_EQ(runner().actions(),
            (Actions{"SIOCDELRT eth0 dst 192.168.0.0 gw 0.0.0.0 mask 255.255.255.0 flags 0x1"}));
}

TEST_F(OsinfoTest, RoutesDeletedInTableOrderAndLastDefaultGatewayTaken) {
  writeRoutes(
      "eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
      "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "eth0\t0000000A\t00000000\t0000\t0\t0\t0\t000000FF\t0\t0\t0\n"  // not up
      "eth0\t00000000\t FE00A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  u32 gateway = 0;
  EXPECT_EQ(GetDefaultGatewayEth0(&gateway), 0);
  EXPECT_EQ(gateway, address(192, 168, 0, 254));

  testing::internal::CaptureStderr();
  // The loopback line and the line that is not up are passed over. A default route is deleted with
  // a zero gateway, so the two default deletes look alike in the record and only the messages tell
  // them apart.
  EXPECT_EQ(DelAllRouteEth0(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "am_osinfo:DelAllRouteEth0: destination default gateway 0100A8C0\n"
            "am_osinfo:DelAllRouteEth0: destination 0000A8C0 netmask 00FFFFFF\n"
            "am_osinfo:DelAllRouteEth0: destination default gateway FE00A8C0\n");
  EXPECT_EQ(runner().actions(),
            (Actions{"SIOCDELRT eth0 dst 0.0.0.0 gw 0.0.0.0 mask 0.0.0.0 flags 0x1",
                     "SIOCDELRT eth0 dst 192.168.0.0 gw 0.0.0.0 mask 255.255.255.0 flags 0x1",
                     "SIOCDELRT eth0 dst 0.0.0.0 gw 0.0.0.0 mask 0.0.0.0 flags 0x1"}));

  // A failing delete ends the walk.
  runner().clearActions();
  runner().setRouteFailing(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(DelAllRouteEth0(), -1);
  testing::internal::GetCapturedStderr();
  // The one action is the refused attempt itself; the routes after it are not tried.
  EXPECT_EQ(runner().actions().size(), 1u);

  // Nothing to delete, or no table at all.
  writeRoutes("");
  // An empty table counts as a failure for the deletes, unlike the gateway query above, which
  // succeeds when routes exist but none is a default.
  EXPECT_EQ(DelAllRouteEth0(), -1);
  EXPECT_EQ(DelNetmaskEth0(), -1);
  std::filesystem::remove(m_dir.file("proc/net/route"));
  EXPECT_EQ(GetDefaultGatewayEth0(&gateway), -1);
}

TEST_F(OsinfoTest, InterfaceRequests) {
  // Flags of 0 mean the interface is down, whatever address it has been given.
  runner().setInterface(0, address(10, 0, 0, 5), address(255, 0, 0, 0));
  u32 value = 0;
  EXPECT_EQ(GetIpAddressEth0(&value), 0);
  EXPECT_EQ(value, address(0, 0, 0, 1));  // down
  EXPECT_EQ(GetNetmaskEth0(&value), 0);
  EXPECT_EQ(value, 0u);

  runner().clearActions();
  // The interface is taken down before its address and netmask change and brought up afterwards.
  // The flags are read again before the second write, and 0x41 is up plus running.
  EXPECT_EQ(SetIpAddressEth0Ex(address(192, 168, 1, 20), address(255, 255, 255, 0)), 0);
  EXPECT_EQ(runner().actions(),
            (Actions{"SIOCGIFFLAGS eth0", "SIOCSIFFLAGS eth0 0x0", "SIOCSIFADDR eth0 192.168.1.20",
                     "SIOCSIFNETMASK eth0 255.255.255.0", "SIOCGIFFLAGS eth0",
                     "SIOCSIFFLAGS eth0 0x41"}));
  EXPECT_EQ(GetIpAddressEth0(&value), 0);
  EXPECT_EQ(value, address(192, 168, 1, 20));

  runner().clearActions();
  EXPECT_EQ(SetRouteNetmaskEth0(address(255, 255, 255, 0)), 0);
  EXPECT_EQ(SetDefaultRouteEth0(), 0);
  EXPECT_EQ(runner().actions().back(),
            "SIOCADDRT eth0 dst 0.0.0.0 gw 0.0.0.1 mask 0.0.0.0 flags 0x3");
  EXPECT_EQ(runner().routes()[0].destination, address(192, 168, 1, 0));

  // A refused request gives its negative result, reported at debug level 1.
  runner().setFailing(AM_IF_SET_ADDR, true);
  amOsinfoDebugLevel = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetIpAddressEth0(address(1, 2, 3, 4)), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("am_osinfo:SetIpAddressEth0: failed ioctl"),
            std::string::npos);
}

TEST_F(OsinfoTest, NetworkPropertyFromInterfaceRoutesAndResolvConf) {
  runner().setInterface(AM_IFF_UP | AM_IFF_RUNNING, address(192, 168, 0, 10),
                        address(255, 255, 255, 0));
  writeRoutes("eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  // Six long "nameserver" lines: more than 512 bytes of them in all.
  const std::string padding = " # " + std::string(200, '-') + "\n";
  // Each line is 222 characters, so the six make 1332, while the first two take 444. Both servers
  // must be found although the matching lines together would not fit 512 bytes.
  std::string many = "nameserver 1.0.0.1" + padding + "nameserver 9.9.9.9" + padding;
  for (int i = 0; i < 4; ++i) many += "nameserver 4.4.4.4" + padding;
  struct Case {
    const char* name;
    bool exists;
    std::string resolvConf;
    u32 first;
    u32 second;
  } cases[] = {
      {"no file", false, "", 0, 0},
      {"no nameserver line", true, "search example\n", 0, 0},
      {"two", true, "nameserver 8.8.8.8\nnameserver 1.1.1.1\n", address(8, 8, 8, 8),
       address(1, 1, 1, 1)},
      {"equal second", true, "nameserver 8.8.8.8\nnameserver 8.8.8.8\n", address(8, 8, 8, 8), 0},
      {"many long lines", true, many, address(1, 0, 0, 1), address(9, 9, 9, 9)},
  };
  // No client runs in these cases, so the call returns -1 and yet fills in the address, gateway
  // and servers. Callers cannot take -1 here to mean that the structure is empty.
  for (const Case& c : cases) {
    std::filesystem::remove(m_dir.file("etc/resolv.conf"));
    if (c.exists) writePlatformFile("/etc/resolv.conf", c.resolvConf);
    AM_NETWORK_PROPERTY p{};
    EXPECT_EQ(amOsinfoGetNetworkProperty(&p), -1) << c.name;  // the client's state
    EXPECT_EQ(p.flags, 0u) << c.name;
    EXPECT_EQ(amtest::address(p.ip[0], p.ip[1], p.ip[2], p.ip[3]), address(192, 168, 0, 10));
    EXPECT_EQ(std::memcmp(p.gateway, "\xC0\xA8\x00\x01", 4), 0) << c.name;
    // The servers are byte arrays in the structure; copying them into words allows the comparison
    // without a cast that might be misaligned. A second server equal to the first is reported as
    // 0.
    u32 first;
    u32 second;
    std::memcpy(&first, p.nameServer1, 4);
    std::memcpy(&second, p.nameServer2, 4);
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }

  // A client with its pid file: the DHCP flag, the address read, status 0.
  startClient(300, true);
  AM_NETWORK_PROPERTY p{};
  EXPECT_EQ(amOsinfoGetNetworkProperty(&p), 0);
  EXPECT_EQ(p.flags, AM_NETWORK_PROPERTY_DHCP);
  EXPECT_EQ(p.ip[3], 10);
  // Without its pid file the address is not read.
  std::filesystem::remove(m_dir.file("var/run/dhcpcd-eth0.pid"));
  // The marker in the reserved words shows that the call fills only the nested property and leaves
  // the record's head alone.
  AM_IF_PROPERTY record{{0xAAAAAAAA, 0xBBBBBBBB}, {}};
  // The record form returns 0 here, although a client running without its pid file has the DHCP
  // state -2.
  EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&record), 0);
  EXPECT_EQ(record.reserved[0], 0xAAAAAAAAu);
  EXPECT_EQ(record.property.ip[3], 0);

  EXPECT_EQ(amOsinfoGetNetworkProperty(nullptr), -2);
  // A failing interface request also gives -1, the same value as a client that is not running.
  runner().setFailing(AM_IF_GET_NETMASK, true);
  EXPECT_EQ(amOsinfoGetNetworkProperty(&p), -1);
}

// Follows a complete change from DHCP to a fixed address and pins the order: stop the client,
// delete the old routes, remove the old server list, set the interface, add the default route,
// write the new server list.
TEST_F(OsinfoTest, ModifyNetworkPropertyStopsClientAndRewritesEverything) {
  startClient(300, true);
  writeRoutes("eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
  writePlatformFile("/etc/resolv.conf", "nameserver 9.9.9.9\nnameserver 4.4.4.4\n");
  const AM_NETWORK_PROPERTY property = {
      0, {10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}, {8, 8, 8, 8}, {0, 0, 0, 0}};

  // The client never stops: the whole polling schedule runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(amOsinfoModifyNetworkProperty(&property), 0);
  testing::internal::GetCapturedStderr();
  Actions expected = {"system dhcpcd eth0 -k"};
  // The wait grows by 100 ms a poll: 0, 100000, 200000 and so on up to 2900000. After 30 polls the
  // change goes ahead even though the client still runs.
  for (int poll = 0; poll < 30; ++poll)
    expected.push_back("sleep " + std::to_string(poll * 100000));
  for (const char* a :
       {"SIOCDELRT eth0 dst 192.168.0.0 gw 0.0.0.0 mask 255.255.255.0 flags 0x1",
        "remove /etc/resolv.conf", "SIOCGIFFLAGS eth0", "SIOCSIFFLAGS eth0 0x40",
        "SIOCSIFADDR eth0 10.1.2.3", "SIOCSIFNETMASK eth0 255.255.0.0", "SIOCGIFFLAGS eth0",
        "SIOCSIFFLAGS eth0 0x41", "SIOCADDRT eth0 dst 0.0.0.0 gw 10.1.0.1 mask 0.0.0.0 flags 0x3",
        "write /etc/resolv.conf"}) {
    // The interface starts as 0x41, so taking it down clears only the up bit and leaves 0x40.
    expected.push_back(a);
  }
  EXPECT_EQ(runner().actions(), expected);
  // The steps 0 to 29 add up to 435, times 100,000 microseconds is 43.5 s. The fixture's clock
  // advances by the recorded sleeps, so the test does not really wait.
  EXPECT_EQ(m_clock.microseconds() - 1'000'000'000'000, 43'500'000);
  EXPECT_EQ(readPlatformFile("/etc/resolv.conf"), "nameserver 8.8.8.8\n");
  // The new text goes through a temporary name, which must not be left behind.
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("etc/resolv.conf.new")));

  // A client that stops after the second poll ends the wait there.
  runner().clearActions();
  // The hook sees each action as it is recorded, so the process can vanish in the middle of the
  // wait. Sleep 100000 is the second poll, and no third one may follow.
  runner().setHook([this](const std::string& action) {
    if (action == "sleep 100000") removeProcess(300);
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(amOsinfoModifyNetworkAdr(address(10, 1, 2, 3), address(255, 255, 0, 0)), 0);
  testing::internal::GetCapturedStderr();
  const Actions actions = runner().actions();
  // The checks below index up to the fourth action, so a shorter list has to end the test here.
  ASSERT_GE(actions.size(), 4u);
  EXPECT_EQ(Actions(actions.begin(), actions.begin() + 3),
            (Actions{"system dhcpcd eth0 -k", "sleep 0", "sleep 100000"}));
  // Searching backwards from position 0 is a test for a prefix: the first action after the wait
  // must be a route delete.
  EXPECT_EQ(actions[3].rfind("SIOCDELRT", 0), 0u);
}

TEST_F(OsinfoTest, ModifyNetworkPropertyFailures) {
  EXPECT_EQ(amOsinfoModifyNetworkProperty(nullptr), -2);
  // A client without its pid file is stopped by its signal.
  startClient(300, false);
  const AM_NETWORK_PROPERTY property = {
      0, {10, 1, 2, 3}, {255, 255, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  std::filesystem::remove_all(m_dir.file("etc"));  // "/etc/resolv.conf" cannot be created
  // A refused signal is reported but does not end the change. The second message, from the later
  // file step, shows that the work went on, and it is the file failure that gives the result -1.
  runner().setKillResult(-1);
  amOsinfoDebugLevel = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(amOsinfoModifyNetworkProperty(&property), -1);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("amOsinfoModifyNetworkAdr: kill 300 returns -1?\n"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("amOsinfoModifyNetworkProperty: fopen failed. (fpConf)\n"),
            std::string::npos)
      << messages;
  EXPECT_EQ(runner().actions().front(), "kill 300 15");
}

TEST_F(OsinfoTest, ParamByDhcpModes) {
  // Only modes 0 and 1 exist. Others are refused before any action is recorded.
  EXPECT_EQ(amOsinfoGetParamByDhcp(2), -2);
  EXPECT_EQ(amOsinfoGetParamByDhcp(-1), -2);
  EXPECT_TRUE(runner().actions().empty());

  // Not running: placeholder address, default route, start: -2.
  EXPECT_EQ(amOsinfoGetParamByDhcp(0), -2);
  // Positions 0 and 1 read the flags and take the interface down, and 4 and 5 bring it up again.
  // The placeholder address must be in place before the default route, and the daemon is started
  // last.
  Actions actions = runner().actions();
  EXPECT_EQ(actions[2], "SIOCSIFADDR eth0 0.0.0.1");
  EXPECT_EQ(actions[3], "SIOCSIFNETMASK eth0 255.255.255.0");
  EXPECT_EQ(actions[6], "SIOCADDRT eth0 dst 0.0.0.0 gw 0.0.0.1 mask 0.0.0.0 flags 0x3");
  EXPECT_EQ(actions.back(), "daemon dhcpcd eth0");
  // A failed start is told apart from a successful one by -1 in place of -2.
  runner().setForkFailing(true);
  EXPECT_EQ(amOsinfoGetParamByDhcp(1), -1);
  runner().setForkFailing(false);

  // Running with its pid file: mode 0 keeps it, mode 1 restarts it.
  startClient(300, true);
  runner().clearActions();
  EXPECT_EQ(amOsinfoGetParamByDhcp(0), 0);
  EXPECT_TRUE(runner().actions().empty());
  // The client disappears at the first poll, so the restart goes on without running the whole
  // wait.
  runner().setHook([this](const std::string& action) {
    if (action == "sleep 0") removeProcess(300);
  });
  EXPECT_EQ(amOsinfoGetParamByDhcp(1), -2);
  actions = runner().actions();
  EXPECT_EQ(actions[0], "system dhcpcd eth0 -k");
  EXPECT_EQ(actions[1], "sleep 0");
  EXPECT_EQ(actions.back(), "daemon dhcpcd eth0");

  // Running without its pid file.
  std::filesystem::remove(m_dir.file("var/run/dhcpcd-eth0.pid"));
  startClient(301, false);
  EXPECT_EQ(amOsinfoGetParamByDhcp(1), -2);
}

TEST_F(OsinfoTest, SystemInformationFromFixtureTree) {
  writePlatformFile("/proc/sys/kernel/osrelease", "2.6.18-arcade-smp-x\n");
  writePlatformFile("/proc/meminfo", "MemTotal:       1033216 kB\nMemFree:  5 kB\n");
  writePlatformFile("/proc/ide/hdb/capacity", "78165360\n");
  writePlatformFile("/proc/ide/hdb/model", "FLASH DISK 40G\n");
  writePlatformFile("/boot/version", "01020304 trailing\n");
  writePlatformFile("/proc/driver/nvidia/cards/0", "Model: \t X\nVideo BIOS: \t 05.44.02\n");
  // The runner finds an answer by the command text, so this string has to match the library's
  // command character for character, blanks and quotes included.
  runner().setAnswer(
      "cat /proc/pci | grep -nA 1 \"Bus  1, device   0, function  0:\" | awk 'NR==2{print $6}'",
      "GeForce\n");
  runner().setAnswer("lspci | grep \"Multimedia audio controller:\" | cut -f3 -d \"%\"",
                     "Sound Chip\n");

  AM_SYSTEM_INFORMATION info;
  // Filling with 0x7F leaves no zero bytes, so a field that is not written or a string without a
  // terminator shows up in the comparisons.
  std::memset(&info, 0x7F, sizeof info);
  EXPECT_EQ(amOsinfoGetSystemInformation(&info), 1);
  EXPECT_STREQ(info.kernelRelease, "2.6.18-arcade-sm");  // up to 16 bytes
  // The kernel figure is in kB: 1033216 / 1024 = 1009.
  EXPECT_EQ(info.memoryMiB, 1009);
  // The capacity is counted in 512-byte sectors, 2048 to a MiB: 78165360 / 2048 is 38166.7, cut to
  // 38166.
  EXPECT_EQ(info.diskCapacityMiB, 38166);
  EXPECT_STREQ(info.diskModel, "FLASH DISK 40G");
  // The eight digits split into major 01, minor 02 and build 0304, read as hexadecimal. The text
  // after them is ignored.
  EXPECT_EQ(info.bootVersionMajor, 1);
  EXPECT_EQ(info.bootVersionMinor, 2);
  EXPECT_EQ(info.bootVersionBuild, 0x0304);
  EXPECT_STREQ(info.bootVersionText, "1.02(BUILD 0304)");
  EXPECT_STREQ(info.graphicsCard, "GeForce");
  EXPECT_STREQ(info.soundCard, "Sound Chip");
  EXPECT_STREQ(info.videoBiosVersion, "05.44.02");
  // No base board.
  EXPECT_STREQ(info.baseBoardFirmVersion, "-.--");
  EXPECT_STREQ(info.baseBoardSerialId, "");

  // Without "/proc/meminfo" only the kernel release is read.
  std::filesystem::remove(m_dir.file("proc/meminfo"));
  std::memset(&info, 0, sizeof info);
  // The value 77 must survive, which shows that the call returns 0 early and leaves the later
  // fields as the caller had them.
  info.memoryMiB = 77;
  EXPECT_EQ(amOsinfoGetSystemInformation(&info), 0);
  EXPECT_STREQ(info.kernelRelease, "2.6.18-arcade-sm");
  EXPECT_EQ(info.memoryMiB, 77);
}

TEST_F(OsinfoTest, BaseBoardIdentityFromItsInformationRecord) {
  // Sixteen characters of serial number and the terminator.
  char serial[17];
  char version[32];
  u32 bcd = 0;
  EXPECT_EQ(amOsinfoGetBaseBoardSerialId(serial), -1);  // library not started
  // Null gives -2 although the library is not started either, so the argument is checked before
  // the library's state.
  EXPECT_EQ(amOsinfoGetBaseBoardSerialId(nullptr), -2);
  EXPECT_EQ(amOsinfoGetBaseBoardFirmVersionBCD(nullptr), -2);

  const u8 firm0[4] = {0x01, 0x05, 0, 0};
  const u8 firm1[4] = {0x02, 0x10, 'b', 0};
  // The expected version comes from the second record, 02 10 b. Had the first one been used, the
  // answers would show 1.05.
  board().setSystemInfo("SERIAL0123456789", firm0, firm1, 1);
  ASSERT_EQ(amLibInit(nullptr), 0);
  EXPECT_EQ(amOsinfoGetBaseBoardSerialId(serial), 0);
  EXPECT_STREQ(serial, "SERIAL0123456789");
  EXPECT_EQ(amOsinfoGetBaseBoardFirmVersion(version), 0);
  EXPECT_STREQ(version, "2.10b");
  EXPECT_EQ(amOsinfoGetBaseBoardFirmVersionBCD(&bcd), 0);
  // Major 02 and minor 10 fill the upper two bytes. The letter b appears in the text form only,
  // and the lower half stays 0.
  EXPECT_EQ(bcd, 0x02100000u);

  writePlatformFile("/proc/meminfo", "MemTotal: 2048 kB\n");
  // The module list names basebd and the lspci answer names the bridge. The earlier fixture tree
  // had neither, and its board fields showed that no board was found.
  writePlatformFile("/proc/modules", "e100 1 0\nbasebd 40 1\n");
  runner().setAnswer("lspci", "01:00.0 PowerPC: MPC8272 bridge\n");
  AM_SYSTEM_INFORMATION info{};
  EXPECT_EQ(amOsinfoGetSystemInformation(&info), 1);
  EXPECT_STREQ(info.baseBoardSerialId, "SERIAL0123456789");
  EXPECT_STREQ(info.baseBoardFirmVersion, "2.10b");

  // The board is there, but its information cannot be read.
  board().setRefusedRequest(BC_IOCTL_SEND_COMMAND, true);
  EXPECT_EQ(amOsinfoGetSystemInformation(&info), 1);
  EXPECT_STREQ(info.baseBoardSerialId, "Unknown");
  EXPECT_STREQ(info.baseBoardFirmVersion, "Unknown");
}

// The type comes from the model name line: Pentium 4 gives 1, Celeron 2 and another processor 0. A
// missing line and a missing file both give -1, so -1 means that the type could not be read and 0
// that it was not recognised.
TEST_F(OsinfoTest, BoardTypeFromCpuinfo) {
  struct Case {
    const char* cpuinfo;  // null: no file
    int type;
  } cases[] = {
      {"processor\t: 0\nmodel name\t: Intel(R) Pentium(R) 4 CPU 3.00GHz\n", 1},
      {"model name\t: Intel(R) Celeron(R) CPU 2.40GHz\n", 2},
      {"model name\t: Some Other CPU\n", 0},
      {"processor\t: 0\n", -1},
      {nullptr, -1},
  };
  for (const Case& c : cases) {
    // Removed first, otherwise the null case would read the file of the case before it.
    std::filesystem::remove(m_dir.file("proc/cpuinfo"));
    if (c.cpuinfo != nullptr) writePlatformFile("/proc/cpuinfo", c.cpuinfo);
    EXPECT_EQ(amOsinfoGetBoardType(), c.type) << (c.cpuinfo ? c.cpuinfo : "no file");
  }
}

TEST_F(OsinfoTest, DefaultBackEndOnlyRecords) {
  // Comparing addresses shows that the emulated singleton itself is the default runner.
  EXPECT_EQ(&amCommandRunnerGet(), &amEmuCommandRunner::instance());
  amCommandRunner& real = amCommandRunnerReal();
  const std::string messages = vrtest::captureStderr([&] {
    u32 flags = 0;
    EXPECT_EQ(real.system("true"), -1);
    EXPECT_EQ(real.startDaemon("dhcpcd", "eth0"), -1);
    // Signal 0 delivers nothing under POSIX, so process 1 would not be disturbed even if the call
    // went through.
    EXPECT_EQ(real.kill(1, 0), -1);
    EXPECT_EQ(real.interfaceRequest(AM_IF_GET_FLAGS, &flags), -1);
    EXPECT_EQ(real.routeRequest({false, 0, 0, 0, AM_RTF_UP}), -1);
    EXPECT_EQ(real.replaceFile("/etc/resolv.conf", "x"), -1);
  });
  EXPECT_NE(messages.find("refused: the back-end is emulated"), std::string::npos) << messages;
  // The refused replacement must not have created the file either.
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("etc/resolv.conf")));
}

}  // namespace

}  // namespace am_osinfo_test
}  // namespace amtest
