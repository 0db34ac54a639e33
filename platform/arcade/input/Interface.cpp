#include "platform/arcade/input/Interface.h"

_sInterface::__sDevInfo _sInterface::devList[kPorts] = {};
unsigned long _sInterface::ulPortList[kPorts] = {0, 1, 2, 3, 4};

_sInterface::__sDevInfo* _sInterface::getDevInfo(DEVICE_KIND kind) {
  return &devList[kind < static_cast<DEVICE_KIND>(kPorts) ? kind : 0];
}

_sInterface::__sDevInfo* _sInterface::getPortInfo(PORT_NUMBER port) {
  for (int p = 0; p < kPorts; ++p) {
    if ((port & (1ul << p)) != 0) return getDevInfo(ulPortList[p]);
  }
  return getDevInfo(0);
}

bool _sInterface::checkStsOn(PORT_NUMBER port, unsigned long mask) {
  return (getPortInfo(port)->status & static_cast<u32>(mask)) != 0;
}

bool _sInterface::checkTrgOn(PORT_NUMBER port, unsigned long mask) {
  return (getPortInfo(port)->trigger & static_cast<u32>(mask)) != 0;
}
