// The cabinet's own host calls. Every entry refuses unless the back-end
// switch says `real`, so a development machine or CI never takes the I/O
// privilege, touches a port or sounds its console.
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_local.h"

namespace {

class amRealHardware : public amHardware {
 public:
  int iopl(int level) override {
    if (!amRealBackendAllows("the I/O privilege")) return -1;
    return ::iopl(level) == 0 ? 0 : -1;
  }
  bool readPciConfig(u8 out[256]) override {
    std::string path = amBackendPath(AM_PCI_CONFIG_PATH);
    if (!amRealBackendAllows(path.c_str())) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    size_t n = std::fread(out, 1, 256, f);
    std::fclose(f);
    return n == 256;
  }
  u32 in32(u16 port) override {
    if (!amRealBackendAllows("port input")) return 0xFFFFFFFFu;
    u32 value = inl(port);
    outb(0, AM_DELAY_PORT);
    return value;
  }
  void out32(u32 value, u16 port) override {
    if (!amRealBackendAllows("port output")) return;
    outl(value, port);
    outb(0, AM_DELAY_PORT);
  }
  int consoleTone(int durationMs, int period) override {
    std::string path = amBackendPath("/dev/console");
    if (!amRealBackendAllows(path.c_str())) return -1;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ioctl(fd, KDMKTONE, (durationMs << 16) + period) < 0 ? -2 : 0;
    close(fd);
    return result;
  }
};

}  // namespace

amHardware& amHardwareReal() {
  static amRealHardware hardware;
  return hardware;
}
