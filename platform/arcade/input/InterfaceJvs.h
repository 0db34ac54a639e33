// The cabinet's JVS nodes and the four player ports read from them.
//
// _sInterfaceJvsManager finds the nodes at start-up, reads their identity and
// features, and runs one request/acknowledge cycle per frame: switches,
// analog channels and coin counters in; general outputs and coin decrements
// out; coin counters on to credit accounting. _sInterfaceJvs turns the node
// data into four ports with button words (status, trigger, release, repeat)
// and analog channels scaled between two calibration ends.
//
// Per frame: executeAck at frame start, the game reads ports, executeReq at
// frame end; requests sent at the end of frame N are read at the start of N+1.
// Main thread only.
#pragma once

#include <sys/time.h>

#include <array>

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_jvs.h"

struct JvsNodeEntry {
  char identity[256];
  int address;  // 0 = no node
  u8 useSwInput, useAnalogInput, useGeneralOutput;
  struct {
    bool present;
    u8 players, switches, bytesPerPlayer;
    int systemResult;
    u8 system;
    u8 player[2][4];
  } sw;
  struct {
    bool present;
    u8 slots;
    int result;
    u16 words[2];
  } coin;
  struct {
    bool present;
    u8 channels;
    int result;
    u16 values[8];
  } analog;
  // Kept for information only.
  struct {
    bool present;
    u8 channels;
  } rotary;
  bool keyCode;
  struct {
    bool present;
    u8 channels;
  } screenPosition;
  struct {
    bool present;
    u16 counts;  // upper * 256 + lower
  } generalSw;
  struct {
    bool present;
    u8 channels;
  } medalHopper;
  struct {
    bool present;
    u8 slots;
  } generalOutput;
  struct {
    bool present;
    u8 channels;
  } analogOutput;
  struct {
    bool present;
    u8 width, lines, code;
  } characterOutput;
};

using JvsNodeInfo = AM_JVSP_NODE_INFO;

struct JvsNode {
  u8 requestPending;
  timeval sendTime;
  AM_JVSP_PACKET packet;
  AM_JVSP_ACK ack;
  int lastResult;  // 0 good, 1 timed out, negative error
  struct {
    u8 pending;
    int kind;  // 1, 2, 3: general output 1, 2, 3
    u8 length;
    u8 data[3];
  } output;
  u32 receiveErrors;
  int sendErrorsInRow;
  u32 sendErrorsTotal;
};

class _sInterfaceJvsManager {
 public:
  using NODE_NUMBER = int;
  using PLAYER_NUMBER = int;
  static constexpr int kEntries = 5;
  static constexpr u8 kNoNode = 0xFF;

  static void initialize();
  static void clear();
  static void initializeHardware();
  static JvsNodeEntry* getNodeInfo(NODE_NUMBER entry);
  static int setGeneralOutput(NODE_NUMBER address, unsigned char len, const unsigned char* data);
  static int setGeneralOutput2(NODE_NUMBER address, unsigned char a, unsigned char b);
  static int setGeneralOutput3(NODE_NUMBER address, unsigned char a, unsigned char b);
  static void executeReq();
  static void executeAck();
  static void terminateHardware();
  static void terminate();

  // Builds the next request of every entry that has a node and nothing open.
  static void buildRequests();
  // Adds the pending coin decrement (taking one from credit accounting when
  // none is pending) to its node's packet; kept pending when it does not fit.
  static void handleCreditEvent();

  static JvsNodeEntry nodeList[kEntries];
  static JvsNodeInfo nodeInfo[kEntries];
  static JvsNode nodes[kEntries];
  static int _nDetectNodes;
  static u8 JvsNodePrimary;
  static u8 JvsNodeSecondary;
  static bool _bUseCredit;
  static bool _isUseSwInput, _isUseAnalogInput, _isUseGeneralOutput;
  static bool _bJvsInit, _bJvsInitOther, _bAmLibInit, _bBaseBDAvailable;
  static u8 _nPushswData;
  static bool bJvsExecute;
  static bool _bDriverEntry;
  static bool _bDipswInitTried;
  static int executeUpdateCreditEvent[4];  // kind, a, b, c; kind 0 = none

 private:
  static int queueOutput(NODE_NUMBER address, int kind, u8 length, const u8* data);
  static void readReply(int entry);
};

struct __sDevInfo {
  u32 status, trigger, release, repeat;
  u16 analog[8];
  u32 buttonMap[32];
  u32 repeatStart;
  u32 repeatInterval;
  u32 hold[32];
  u32 analogEnable[32];
  u32 calibSecond[32];
  u32 calibFirst[32];
};

class _sInterfaceJvs {
 public:
  using PORT_NUMBER = unsigned long;  // mask: bit n = port n
  using DEVICE_KIND = unsigned long;  // device record 0-3
  using MAPPING_KIND = int;           // 0-2
  static constexpr int kPorts = 4;

  struct PortBinding {
    int mapping;
    int entry;
    int player;
  };
  struct SwMapping {
    u32 outputBits;  // 0xFFFFFFFF = unmapped
    int byteIndex;
    u32 mask;
  };

  static void initialize();
  static void terminate();
  static void executeReq();
  static void executeAck();
  // Binds each port of the mask; a device index above 3 (no record), a
  // mapping kind outside 0-2 or a node entry outside the table gives -1.
  static int selectDevice(PORT_NUMBER ports, DEVICE_KIND device, MAPPING_KIND mapping,
                          _sInterfaceJvsManager::NODE_NUMBER entry,
                          _sInterfaceJvsManager::PLAYER_NUMBER player);
  static void selectButton(DEVICE_KIND device, unsigned long outputBits, unsigned long sourceMask);
  static void setAnalogValue(DEVICE_KIND device, unsigned long channel, unsigned short first,
                             unsigned short second);
  static void createButton(__sDevInfo* dev, unsigned long raw);
  static void createAnalog(__sDevInfo* dev, unsigned long channel, unsigned short raw);
  static void clampAnalog(__sDevInfo* dev, unsigned long channel, unsigned short& value);
  // The signed stick rule, with the channel's first end as the margin and
  // its second end as the dead zone.
  static void clampAnalog(__sDevInfo* dev, unsigned long channel, short& value);
  static __sDevInfo* getPortInfo(PORT_NUMBER port);
  static __sDevInfo* getDevInfo(DEVICE_KIND device);

  static bool checkStsOn(PORT_NUMBER port, unsigned long mask);
  static bool checkStsOff(PORT_NUMBER port, unsigned long mask);
  static bool checkStsAll(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgOn(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgOff(PORT_NUMBER port, unsigned long mask);
  static bool checkTrgAll(PORT_NUMBER port, unsigned long mask);
  static bool checkRelOn(PORT_NUMBER port, unsigned long mask);
  static bool checkRelOff(PORT_NUMBER port, unsigned long mask);
  static bool checkRelAll(PORT_NUMBER port, unsigned long mask);
  static bool checkRepOn(PORT_NUMBER port, unsigned long mask);
  static bool checkRepOff(PORT_NUMBER port, unsigned long mask);
  static bool checkRepAll(PORT_NUMBER port, unsigned long mask);
  static s16 getAnalog(PORT_NUMBER port, unsigned long channel);

  // The raw button word of one port: the base board's push switches, and
  // from its node the mapped switches and the system switch.
  static u32 rawWord(int port);
  static void updatePorts();

  static unsigned long ulPortList[kPorts];
  static PortBinding JvsPort2Device[kPorts];
  static __sDevInfo devList[kPorts];
  static bool _bSelfJvsManagerInit;
  // Entry k maps switch byte k / 8, bit 7 - k % 8, to output bit 31 - k.
  // Kind 0 maps all four bytes; kinds 1 and 2 only bytes 0 and 1.
  static const std::array<std::array<SwMapping, 32>, 3> JvsSwInputMapping;
};
