// The eth0 interface and route requests, through the command runner.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/arcade/lib/am_command.h"
#include "platform/arcade/lib/am_local.h"
#include "platform/arcade/lib/am_osinfo.h"
#include "platform/arcade/lib/am_osinfo_local.h"

namespace {

// 0.0.0.1, the placeholder address of an interface that is down or waits
// for its DHCP lease.
constexpr u8 kPlaceholderBytes[4] = {0, 0, 0, 1};

u32 fromBytes(const u8 b[4]) {
  u32 value;
  std::memcpy(&value, b, 4);
  return value;
}

// One interface request; a failure is reported with the request's variant
// ("" for the plain message).
int ifRequest(const char* function, const char* variant, AM_IF_REQUEST request, u32* value) {
  // Cleared first so that the message cannot show an error number left by an earlier call.
  errno = 0;
  // value carries data in or out depending on the request: the setters fill it beforehand, the
  // getters read it afterwards.
  int result = amCommandRunnerGet().interfaceRequest(request, value);
  if (result < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s:%s: failed ioctl%s errno %d\n", AM_OSINFO_SOURCE, function,
                 variant, errno);
  }
  return result;
}

int route(const char* function, bool add, u32 destination, u32 gateway, u32 genmask, u32 flags) {
  errno = 0;
  // The braces fill the request by position, so this order must match the order of its fields.
  int result = amCommandRunnerGet().routeRequest({add, destination, gateway, genmask, flags});
  if (result < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s:%s: failed ioctl errno %d\n", AM_OSINFO_SOURCE, function,
                 errno);
  }
  return result;
}

// Reads the flags and, when the interface is up, the value of request;
// down gives the fallback.
int readWhenUp(const char* function, AM_IF_REQUEST request, u32 down, u32* out) {
  if (out == nullptr) return -2;
  u32 flags = 0;
  // The flags are read first because the fallback replaces the real query on an interface that is
  // down. If this read fails, *out is not written.
  int result = ifRequest(function, "", AM_IF_GET_FLAGS, &flags);
  if (result < 0) return result;
  if ((flags & AM_IFF_UP) == 0) {
    *out = down;
    // Down is a success, not an error, so callers recognise it by the fallback value alone.
    return 0;
  }
  return ifRequest(function, "", request, out);
}

// Brings the interface up and running after its address changed.
int setUpAndRunning(const char* function) {
  u32 flags = 0;
  int result = ifRequest(function, "(getflags)", AM_IF_GET_FLAGS, &flags);
  if (result < 0) return result;
  // The current flags are read and only these two bits added, so the interface's other settings
  // survive.
  flags |= AM_IFF_UP | AM_IFF_RUNNING;
  return ifRequest(function, "(setflags)", AM_IF_SET_FLAGS, &flags);
}

}  // namespace

int GetIpAddressEth0(u32* ip) {
  return readWhenUp(__func__, AM_IF_GET_ADDR, fromBytes(kPlaceholderBytes), ip);
}

int GetNetmaskEth0(u32* netmask) { return readWhenUp(__func__, AM_IF_GET_NETMASK, 0, netmask); }

// Leaves the netmask to the system; SetIpAddressEth0Ex is the variant that sets both.
int SetIpAddressEth0(u32 ip) {
  int result = ifRequest(__func__, "(setip)", AM_IF_SET_ADDR, &ip);
  if (result < 0) return result;
  return setUpAndRunning(__func__);
}

int SetIpAddressEth0Ex(u32 ip, u32 netmask) {
  // Taking the interface down first only helps; its failures are reported
  // and the address is set anyway.
  u32 flags = 0;
  if (ifRequest(__func__, "(getflags)", AM_IF_GET_FLAGS, &flags) >= 0) {
    flags &= ~AM_IFF_UP;
    ifRequest(__func__, "(setflags)", AM_IF_SET_FLAGS, &flags);
  }
  // The address goes before the netmask because Linux assigns a default netmask whenever the
  // address is set, which would replace one set earlier. Bringing the interface up comes last,
  // undoing the step above.
  int result = ifRequest(__func__, "(set ip)", AM_IF_SET_ADDR, &ip);
  if (result < 0) return result;
  result = ifRequest(__func__, "(set netmask)", AM_IF_SET_NETMASK, &netmask);
  if (result < 0) return result;
  return setUpAndRunning(__func__);
}

int SetBroadcastEth0(u32 address) { return ifRequest(__func__, "", AM_IF_SET_BROADCAST, &address); }

int SetNetmaskEth0(u32 netmask) { return ifRequest(__func__, "", AM_IF_SET_NETMASK, &netmask); }

int SetDefaultRouteEth0() {
  // Destination 0 with mask 0 matches every address, which makes this the default route; its
  // gateway is the placeholder 0.0.0.1.
  return route(__func__, true, 0, fromBytes(kPlaceholderBytes), 0, AM_RTF_UP | AM_RTF_GATEWAY);
}

int SetDefaultGatewayEth0(u32 gateway) {
  return route(__func__, true, 0, gateway, 0, AM_RTF_UP | AM_RTF_GATEWAY);
}

int SetRouteNetmaskEth0(u32 netmask) {
  u32 ip = 0;
  if (GetIpAddressEth0(&ip) < 0) {
    amDebugPrint(amOsinfoDebugLevel, "%s:%s: failed get ip address\n", AM_OSINFO_SOURCE, __func__);
    return -1;
  }
  u8 bytes[4];
  std::memcpy(bytes, &ip, 4);
  bytes[3] = 255;
  return route(__func__, true, netmask & fromBytes(bytes), 0, netmask, AM_RTF_UP);
}

// Zero destination and mask select the default route; no particular gateway is named.
int DelDefaultGatewayEth0() { return route(__func__, false, 0, 0, 0, AM_RTF_UP); }

int DelNetmaskEth0() {
  std::vector<amRouteLine> routes;
  if (!amOsinfoReadRoutes(&routes)) return -1;
  const amRouteLine* last = nullptr;
  for (const amRouteLine& r : routes) {
    // Default routes and entries without a mask are passed over. A later match replaces an earlier
    // one, so one call deletes one route, the last in the table. The pointer stays valid because
    // routes is not changed afterwards.
    if (r.destination != 0 && (r.flags & AM_RTF_UP) != 0 && r.mask != 0) last = &r;
  }
  if (last == nullptr) return -1;
  return route(__func__, false, last->destination, 0, last->mask, AM_RTF_UP);
}

int DelAllRouteEth0() {
  std::vector<amRouteLine> routes;
  // The loop works on a copy of the table read once, so deleting routes does not disturb the
  // iteration.
  if (!amOsinfoReadRoutes(&routes)) return -1;
  bool found = false;
  int result = -1;
  for (const amRouteLine& r : routes) {
    if ((r.flags & AM_RTF_UP) == 0) continue;
    // Noted before the delete, so that a failed request still returns its own result at the end.
    found = found || r.mask != 0 || r.gateway != 0;
    // Operators read these two lines in the set-up log, whatever the debug
    // level.
    if (r.destination != 0) {
      std::fprintf(stderr, "%s:%s: destination %08X netmask %08X\n", AM_OSINFO_SOURCE, __func__,
                   r.destination, r.mask);
      // Destination and mask together identify the network route to remove.
      result = route(__func__, false, r.destination, 0, r.mask, AM_RTF_UP);
    } else {
      std::fprintf(stderr, "%s:%s: destination default gateway %08X\n", AM_OSINFO_SOURCE, __func__,
                   r.gateway);
      result = route(__func__, false, 0, 0, 0, AM_RTF_UP);
    }
    // The first failure ends the loop, leaving the remaining routes in place.
    if (result < 0) break;
  }
  // With routes found, this is the result of the last request made.
  return found ? result : -1;
}

int GetDefaultGatewayEth0(u32* gateway) {
  if (gateway == nullptr) return -2;
  std::vector<amRouteLine> routes;
  // On failure *gateway keeps its old value; it is cleared only once the table has been read.
  if (!amOsinfoReadRoutes(&routes)) return -1;
  *gateway = 0;
  for (const amRouteLine& r : routes) {
    // With two default routes the later entry's gateway is kept. If there is none, the 0 stands,
    // which amOsinfoModifyNetworkProperty in turn takes as no gateway.
    if (r.destination == 0 && (r.flags & (AM_RTF_UP | AM_RTF_GATEWAY)) != 0) *gateway = r.gateway;
  }
  return 0;
}
