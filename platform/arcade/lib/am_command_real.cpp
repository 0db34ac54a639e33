// The cabinet's own command runner. Every entry refuses unless the back-end
// switch says `real`, so a development machine or CI never runs a network
// command, starts a DHCP client or edits the host's interface and routes.
#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_command.h"
#include "platform/arcade/lib/am_local.h"

namespace {

constexpr const char* kInterface = "eth0";

// interfaceRequest indexes this table with the request itself, so the order must follow
// AM_IF_REQUEST. The assertion below compares only the lengths; swapped entries would still
// compile and send the wrong ioctl.
constexpr unsigned long kIfRequestCodes[] = {SIOCGIFFLAGS,  SIOCSIFFLAGS,   SIOCGIFADDR,
                                             SIOCSIFADDR,   SIOCGIFNETMASK, SIOCSIFNETMASK,
                                             SIOCSIFBRDADDR};
static_assert(sizeof kIfRequestCodes / sizeof kIfRequestCodes[0] == AM_IF_REQUEST_COUNT);

// The address is stored without byte swapping, so callers pass it in network order. Copying
// through a sockaddr_in keeps the access free of aliasing trouble.
void setAddress(sockaddr* out, u32 address) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = address;
  std::memcpy(out, &in, sizeof in);
}

u32 getAddress(const sockaddr* from) {
  sockaddr_in in;
  std::memcpy(&in, from, sizeof in);
  return in.sin_addr.s_addr;
}

class amRealCommandRunner : public amCommandRunner {
 public:
  int system(const char* command) override {
    if (command == nullptr || !amRealBackendAllows(command)) return -1;
    return std::system(command);
  }
  int popen(const char* command, char* out, size_t capacity) override {
    if (command == nullptr || out == nullptr || capacity == 0) return -1;
    // Emptied before the switch is asked, so a refused or failed start still leaves the caller a
    // terminated string.
    out[0] = '\0';
    if (!amRealBackendAllows(command)) return -1;
    FILE* pipe = ::popen(command, "r");
    if (pipe == nullptr) return -1;
    // One byte is kept back for the terminator: a capacity of 16 takes at most 15 bytes of output.
    size_t n = std::fread(out, 1, capacity - 1, pipe);
    out[n] = '\0';
    // Drain the rest so the command does not die of a broken pipe.
    char rest[256];
    while (std::fread(rest, 1, sizeof rest, pipe) > 0) {
    }
    ::pclose(pipe);
    return 0;
  }
  // Forks twice: daemon() forks again inside the child, whose first process exits at once. The
  // wait below is therefore short, and the program itself is no child of ours to reap. A result of
  // 0 means that the first fork worked, not that the program started.
  int startDaemon(const char* program, const char* argument) override {
    if (program == nullptr || argument == nullptr || !amRealBackendAllows(program)) return -1;
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      // The program must not inherit the caller's open files and sockets. daemon() then puts
      // /dev/null on descriptors 0 to 2.
      for (int fd = 0; fd < 1024; ++fd) ::close(fd);
      if (::daemon(0, 0) == 0) ::execlp(program, program, argument, static_cast<char*>(nullptr));
      ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
  }
  int kill(int pid, int signal) override {
    if (!amRealBackendAllows("a signal")) return -1;
    return ::kill(pid, signal);
  }
  // The one override without the switch check: it only waits, on the module's own clock.
  void sleepUs(u32 us) override { amClockGet()->wait(us, false); }
  int interfaceRequest(AM_IF_REQUEST request, u32* value) override {
    if (request >= AM_IF_REQUEST_COUNT || value == nullptr ||
        !amRealBackendAllows("an eth0 request")) {
      return -1;
    }
    ifreq req{};
    std::strncpy(req.ifr_name, kInterface, IFNAMSIZ - 1);
    // The address and flag members of ifreq share one union, so just one of them may be filled.
    // The four tests exclude each other.
    if (request == AM_IF_SET_FLAGS) req.ifr_flags = static_cast<short>(*value);
    if (request == AM_IF_SET_ADDR) setAddress(&req.ifr_addr, *value);
    if (request == AM_IF_SET_NETMASK) setAddress(&req.ifr_netmask, *value);
    if (request == AM_IF_SET_BROADCAST) setAddress(&req.ifr_broadaddr, *value);
    int result = withSocket([&](int fd) { return ::ioctl(fd, kIfRequestCodes[request], &req); });
    // On failure the caller's value is left as it was.
    if (result < 0) return result;
    // Widened through u16 because ifr_flags is a signed short: 0x8000 would otherwise come out as
    // 0xFFFF8000.
    if (request == AM_IF_GET_FLAGS) *value = static_cast<u16>(req.ifr_flags);
    if (request == AM_IF_GET_ADDR) *value = getAddress(&req.ifr_addr);
    if (request == AM_IF_GET_NETMASK) *value = getAddress(&req.ifr_netmask);
    return result;
  }
  int routeRequest(const amRouteRequest& route) override {
    if (!amRealBackendAllows("an eth0 route request")) return -1;
    rtentry entry{};
    char device[8];
    std::strncpy(device, kInterface, sizeof device);
    setAddress(&entry.rt_dst, route.destination);
    setAddress(&entry.rt_gateway, route.gateway);
    setAddress(&entry.rt_genmask, route.genmask);
    entry.rt_flags = static_cast<unsigned short>(route.flags);
    entry.rt_dev = device;
    return withSocket(
        [&](int fd) { return ::ioctl(fd, route.add ? SIOCADDRT : SIOCDELRT, &entry); });
  }
  // This override and removeFile add only the switch check; the work is the base class's.
  int replaceFile(const char* platformPath, const std::string& text) override {
    if (!amRealBackendAllows(platformPath)) return -1;
    return amCommandRunner::replaceFile(platformPath, text);
  }
  int removeFile(const char* platformPath) override {
    if (!amRealBackendAllows(platformPath)) return -1;
    return amCommandRunner::removeFile(platformPath);
  }

 private:
  // Interface and route ioctls need a socket merely as a handle, so an unconnected datagram socket
  // is opened for each request and closed again whatever the result.
  template <typename Request>
  static int withSocket(Request request) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    int result = request(fd);
    ::close(fd);
    return result;
  }
};

}  // namespace

// Built on the first call and kept until the program ends; the caller gets a reference and owns
// nothing.
amCommandRunner& amCommandRunnerReal() {
  static amRealCommandRunner runner;
  return runner;
}
