/*
 * Opens the base board's device node and passes driver calls straight to the host's ioctl, read,
 * write and poll. bcDriverOpen is where the back-end is chosen: the real node or the emulated
 * board, both behind the same bcDriver interface.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/bc_emu.h"

namespace {

// Owns the descriptor from construction on and closes it when destroyed.
class bcDriverReal : public bcDriver {
 public:
  explicit bcDriverReal(int fd) : m_fd(fd) {}
  ~bcDriverReal() override { close(m_fd); }
  int request(u32 code, uintptr_t argument) override {
    return ioctl(m_fd, static_cast<unsigned long>(code), argument);
  }
  ssize_t read(void* buffer, size_t length) override { return ::read(m_fd, buffer, length); }
  ssize_t write(const void* buffer, size_t length) override {
    return ::write(m_fd, buffer, length);
  }
  int waitReadable(u32 us) override {
    pollfd p{m_fd, POLLIN, 0};
    // Rounded up so that a short wait does not become none: 1 us waits 1 ms, 1500 us waits 2 ms,
    // and 0 returns at once.
    int n = poll(&p, 1, static_cast<int>((us + 999) / 1000));
    // An event without POLLIN, such as a hang-up, counts as not readable.
    return n < 0 ? -1 : (n > 0 && (p.revents & POLLIN) ? 1 : 0);
  }

 private:
  int m_fd;
};

}  // namespace

std::unique_ptr<bcDriver> bcDriverOpenReal() {
  std::string path = amBackendPath("/dev/tfb");
  if (!amBackendIsReal()) {
    vud::Platform::diagnosis(vud::EL_ERROR,
                             "base board: %s is not opened: the back-end is emulated\n",
                             path.c_str());
    return nullptr;
  }
  // O_CLOEXEC keeps the node from being inherited by programs the process starts.
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    vud::Platform::diagnosis(vud::EL_ERROR, "base board: %s cannot be opened: %s\n", path.c_str(),
                             std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<bcDriverReal>(fd);
}

std::unique_ptr<bcDriver> bcDriverOpen() {
  if (amBackendIsReal()) return bcDriverOpenReal();
  return bcEmuBoard::instance().open();
}
