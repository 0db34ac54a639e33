/*
 * Keeps one terminal descriptor in m_fd, with -1 meaning closed, and checks it before touching the
 * line. A port number becomes a host path through portHostPath and is then opened by the path
 * form. changeParam has to follow a successful open, since opening sets no speed or framing. send
 * and recv poll with a zero timeout and then make one system call, so a short count is left to the
 * caller.
 */
#include "platform/arcade/serial/vrb_serial_interface.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "platform/arcade/lib/am_backend.h"

namespace {

// The file the console messages name; the object keeps no device path.
constexpr const char* kSourceName = "src/vrb_serial_interface";

// Slot 0 is a null filler, so a port number is its own index.
constexpr const char* kPortPaths[_vrbSCI::kPortCount + 1] = {nullptr, "/dev/ttyS0", "/dev/ttyS1"};

// Bits per second and the terminal speed that selects them.
struct BaudRow {
  s32 rate;
  speed_t speed;
};
constexpr BaudRow kBaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

speed_t speedOf(s32 rate) {
  for (const BaudRow& row : kBaudRates) {
    if (row.rate == rate) return row.speed;
  }
  return B9600;
}

// Used for the console message alone; a speed outside the table prints as -1.
s32 rateOf(speed_t speed) {
  for (const BaudRow& row : kBaudRates) {
    if (row.speed == speed) return row.rate;
  }
  return -1;
}

// Whether the descriptor is ready for the given poll event right now. poll
// rather than select: a descriptor number past select's fixed set size would
// overrun it.
bool readyNow(int fd, short event) {
  pollfd entry{fd, event, 0};
  int n = ::poll(&entry, 1, 0);
  // poll also counts POLLHUP and POLLERR, which nobody asked for. After a bare hang-up n is 1, but
  // the mask still makes the answer false.
  return n > 0 && (entry.revents & event) != 0;
}

}  // namespace

_vrbSCI::_vrbSCI() : m_fd(-1) {}

_vrbSCI::~_vrbSCI() { close(); }

int _vrbSCI::initialize() {
  m_fd = -1;
  return 0;
}

int _vrbSCI::terminate() {
  close();
  return 0;
}

bool _vrbSCI::open(const char* path) {
  close();
  if (path == nullptr) return false;
  // O_NONBLOCK also keeps the open itself from waiting for a carrier signal, as CLOCAL is set only
  // later by changeParam.
  m_fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (m_fd < 0) {
    ov::_sDebug::putConsole("%s(%d): '%s' couldn't open!", kSourceName, __LINE__, path);
    return false;
  }
  return true;
}

bool _vrbSCI::open(vud::ULong port) {
  if (portPath(port) == nullptr) {
    ov::_sDebug::putConsole("nPort must be 1 or 2");
    return false;
  }
  std::string host = portHostPath(port);
  // The number was checked above, so empty here means the emulated back-end has no root prefix.
  // Closing first leaves the same state as a failed open by path.
  if (host.empty()) {
    close();
    ov::_sDebug::putConsole("%s(%d): '%s' couldn't open!", kSourceName, __LINE__,
                            portPath(port));
    vud::Platform::diagnosis(vud::EL_WARNING,
                             "serial port %u: the emulated back-end needs a root prefix\n",
                             port.get());
    return false;
  }
  return open(host.c_str());
}

void _vrbSCI::close() {
  // Makes a second call harmless, as when the destructor runs after terminate.
  if (m_fd < 0) return;
  ::tcdrain(m_fd);
  ::tcflush(m_fd, TCIOFLUSH);
  ::close(m_fd);
  m_fd = -1;
}

bool _vrbSCI::changeParam(const _vrbSciParam& param) {
  if (m_fd < 0) return false;
  termios attributes;
  std::memset(&attributes, 0, sizeof attributes);
  if (::tcgetattr(m_fd, &attributes) != 0) return false;

  makeRawAttributes(&attributes, param);

  ::tcflush(m_fd, TCIFLUSH);
  if (::tcsetattr(m_fd, TCSANOW, &attributes) != 0) {
    ov::_sDebug::putConsole("%s(%d): '%s' tcsetattr failed!", kSourceName, __LINE__,
                            "serial line");
    return false;
  }
  // The speeds come from the record just applied, so a requested 14400 is shown as 9600.
  ov::_sDebug::putConsole("%s(%d): BaudRate %d, %d", kSourceName, __LINE__,
                          rateOf(::cfgetispeed(&attributes)), rateOf(::cfgetospeed(&attributes)));
  return true;
}

void _vrbSCI::makeRawAttributes(termios* attributes, const _vrbSciParam& param) {
  ::cfsetspeed(attributes, speedOf(param.baudRate));
  attributes->c_iflag = IGNBRK;
  attributes->c_oflag = 0;
  attributes->c_lflag = 0;
  // cfsetspeed keeps the speed in the control flags as well: keep those bits.
  attributes->c_cflag = (attributes->c_cflag & CBAUD) | CS8 | CREAD | CLOCAL;
  if (param.stopBits == 2) attributes->c_cflag |= CSTOPB;
  // With INPCK but neither IGNPAR nor PARMRK, a byte that fails the parity check is read as zero,
  // not dropped.
  if (param.parity == 1) {
    attributes->c_iflag |= INPCK;
    attributes->c_cflag |= PARENB;
  } else if (param.parity == 2) {
    attributes->c_iflag |= INPCK;
    attributes->c_cflag |= PARENB | PARODD;
  }
  attributes->c_cc[VMIN] = 1;
  attributes->c_cc[VTIME] = 0;
}

int _vrbSCI::send(void* data, unsigned size) {
  // The count is returned as an int, so a larger size could come back negative and look like an
  // error.
  if (m_fd < 0 || size > static_cast<unsigned>(INT_MAX)) return -1;
  if (!readyNow(m_fd, POLLOUT)) return -1;
  return static_cast<int>(::write(m_fd, data, size));
}

int _vrbSCI::recv(void* buffer, unsigned size) {
  if (m_fd < 0 || size > static_cast<unsigned>(INT_MAX)) return -1;
  if (!readyNow(m_fd, POLLIN)) return -1;
  return static_cast<int>(::read(m_fd, buffer, size));
}

const char* _vrbSCI::portPath(u32 port) {
  return port >= 1 && port <= kPortCount ? kPortPaths[port] : nullptr;
}

std::string _vrbSCI::portHostPath(u32 port) {
  const char* path = portPath(port);
  if (path == nullptr) return std::string();
  if (!amBackendIsReal() && amBackendGetRootPrefix().empty()) return std::string();
  return amBackendPath(path);
}
