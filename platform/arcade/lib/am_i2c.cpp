/*
 * Provides the I2C bus in two forms: the host's device node and an emulated EEPROM whose contents
 * live in an image in the NVRAM directory. amI2cGet picks one by the back-end switch. The emulated
 * chip takes the same open, ioctl and close calls; ioctl locks, reads the clock once and passes
 * SMBus requests to smbus, which moves the address pointer, reads a byte or hands data to store.
 * Settable limits imitate a busy chip, a missing device or a write cut short, and a bounded log
 * records the transactions.
 */
#include "platform/arcade/lib/am_i2c.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"

namespace {

// The host's I2C device node, for the cabinet only.
class amRealI2c : public amI2c {
 public:
  int open(const char* hostPath) override {
    if (!amBackendIsReal()) {
      vud::Platform::diagnosis(vud::EL_ERROR, "%s refused: the back-end is emulated\n", hostPath);
      errno = EPERM;
      return -1;
    }
    return ::open(hostPath, O_RDWR | O_CLOEXEC);
  }
  int ioctl(int fd, unsigned long request, unsigned long argument) override {
    return ::ioctl(fd, request, argument);
  }
  int close(int fd) override { return ::close(fd); }
};

}  // namespace

amI2c& amI2cReal() {
  static amRealI2c real;
  return real;
}

// The switch is read on each call, so it must not change while a descriptor is open, or the
// descriptor would go to the other bus.
amI2c& amI2cGet() {
  if (amBackendIsReal()) return amI2cReal();
  return amEmuEeprom::instance();
}

amEmuEeprom& amEmuEeprom::instance() {
  static amEmuEeprom chip;
  return chip;
}

// Clears injected settings, pointer and log but not the image. An open descriptor stays valid,
// though its slave address must be selected again.
void amEmuEeprom::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_descriptor = 7;
  m_functions = kAllFunctions;
  m_slave = 0;
  m_windowUs = 0;
  m_silentFrom = 0;
  m_silentUntil = 0;
  m_budget = -1;
  m_pointer = 0;
  m_log.clear();
}

int amEmuEeprom::open(const char* hostPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  (void)hostPath;  // the one bus there is
  // A negative setting stands for a missing device node.
  if (m_descriptor < 0) {
    errno = ENOENT;
    return -1;
  }
  if (m_image.isOpen()) {
    errno = EBUSY;
    return -1;
  }
  if (!m_image.open(amBackendGetNvramDir(), "mb_eeprom.bin", kSize, 0xFF)) {
    errno = EIO;
    return -1;
  }
  // Kept apart from m_descriptor, so setDescriptor affects the next open and not the current one.
  m_openFd = m_descriptor;
  m_slave = 0;
  return m_openFd;
}

int amEmuEeprom::close(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // m_openFd keeps its number after a close, so the image state has to be tested too.
  if (!m_image.isOpen() || fd != m_openFd) {
    errno = EBADF;
    return -1;
  }
  m_image.close();
  return 0;
}

int amEmuEeprom::ioctl(int fd, unsigned long request, unsigned long argument) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_image.isOpen() || fd != m_openFd) {
    errno = EBADF;
    return -1;
  }
  // Read once, so the acknowledge test, the log entry and the busy window share one time.
  const s64 now = amClockNowUs();
  switch (request) {
    case I2C_FUNCS:
      *reinterpret_cast<unsigned long*>(argument) = m_functions;
      return 0;
    case I2C_SLAVE:
      m_slave = static_cast<u32>(argument);
      return 0;
    case AM_I2C_FLUSH_REQUEST:
      record({Op::Flush, m_pointer, 0, now});
      return 0;
    case I2C_SMBUS:
      return smbus(*reinterpret_cast<const i2c_smbus_ioctl_data*>(argument), now);
    default:
      errno = ENOTTY;
      return -1;
  }
}

// The silent span includes its start and excludes its end: a write at 1000 with a 5000 us window
// is answered again at 6000. A time before the span also counts as awake. A budget of 0 silences
// the chip for reads as well.
bool amEmuEeprom::acknowledges(s64 now) {
  return m_slave == kAddress && m_budget != 0 && (now >= m_silentUntil || now < m_silentFrom);
}

// Runs with the mutex held by ioctl, as do acknowledges, store and record.
int amEmuEeprom::smbus(const i2c_smbus_ioctl_data& request, s64 now) {
  if (!acknowledges(now) || request.data == nullptr) {
    record({Op::NoAck, m_pointer, 0, now});
    errno = ENXIO;
    return -1;
  }
  i2c_smbus_data& data = *request.data;
  const u32 high = u32{request.command} << 8;
  if (request.read_write == I2C_SMBUS_READ && request.size == I2C_SMBUS_BYTE) {
    if (!m_image.read(m_pointer, &data.byte, 1)) {
      errno = EIO;
      return -1;
    }
    // Logged before the pointer moves, so the entry shows the address that was read.
    record({Op::ReadByte, m_pointer, 1, now});
    m_pointer = (m_pointer + 1) % kSize;
    return 0;
  }
  if (request.read_write != I2C_SMBUS_WRITE) {
    errno = EINVAL;
    return -1;
  }
  switch (request.size) {
    case I2C_SMBUS_BYTE_DATA:
      // Only the two address bytes: the pointer moves, nothing is written.
      m_pointer = (high | data.byte) % kSize;
      record({Op::Seek, m_pointer, 0, now});
      return 0;
    case I2C_SMBUS_WORD_DATA: {
      // The word goes out low byte first: the address low byte, then the value.
      const u8 value = static_cast<u8>(data.word >> 8);
      const u32 address = (high | (data.word & 0xFF)) % kSize;
      record({Op::WriteByte, address, 1, now});
      return store(address, &value, 1, now);
    }
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA: {
      // The count includes the low address byte in block[1]; 17 therefore means 16 data bytes from
      // block[2] on.
      const u32 count = data.block[0];
      if (count < 1 || count > I2C_SMBUS_BLOCK_MAX) {
        errno = EINVAL;
        return -1;
      }
      const u32 address = (high | data.block[1]) % kSize;
      // Logged before storing, so a write the budget cuts short appears with its full length.
      record({Op::WritePage, address, count - 1, now});
      return store(address, data.block + 2, count - 1, now);
    }
    default:
      errno = EINVAL;
      return -1;
  }
}

int amEmuEeprom::store(u32 address, const u8* data, u32 length, s64 now) {
  // A page write wraps inside its page; bytes past the budget never arrive.
  u32 stored = length;
  // With a budget of 3, a 5-byte write stores 3 bytes and fails, and the chip stays silent from
  // then on. A negative budget sets no limit.
  if (m_budget >= 0) stored = static_cast<u32>(std::min<s64>(m_budget, length));
  const u32 pageStart = address - address % kPage;
  u32 offset = address;
  for (u32 done = 0; done < stored;) {
    // With 16-byte pages, 6 bytes at 0x1C become 4 at 0x1C and 2 at 0x10, leaving the pointer at
    // 0x12.
    const u32 run = std::min(stored - done, pageStart + kPage - offset);
    if (!m_image.write(offset, data + done, run)) {
      errno = EIO;
      return -1;
    }
    done += run;
    offset = pageStart + (offset + run - pageStart) % kPage;
  }
  m_pointer = offset;
  if (m_budget >= 0) m_budget -= stored;
  if (stored < length) {
    errno = ENXIO;
    return -1;
  }
  // Only a complete write starts the busy window.
  m_silentFrom = now;
  m_silentUntil = now + m_windowUs;
  return 0;
}

void amEmuEeprom::setDescriptor(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_descriptor = fd;
}

void amEmuEeprom::setFunctionality(u32 bits) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_functions = bits;
}

void amEmuEeprom::setWriteWindowUs(u32 us) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_windowUs = us;
}

// Replaces a busy window that is still running, so it can shorten one too.
void amEmuEeprom::silence(u32 us) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_silentFrom = amClockNowUs();
  m_silentUntil = m_silentFrom + us;
}

void amEmuEeprom::setWriteBudget(s64 bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_budget = bytes;
}

std::vector<amEmuEeprom::Transaction> amEmuEeprom::log() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::vector<Transaction>(m_log.begin(), m_log.end());
}

// The oldest entry makes room once the log is full.
void amEmuEeprom::record(const Transaction& transaction) {
  if (m_log.size() == kLogSize) m_log.pop_front();
  m_log.push_back(transaction);
}

void amEmuEeprom::clearLog() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.clear();
}

bool amEmuEeprom::isOpen() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_image.isOpen();
}

// Reads the image directly, leaving pointer and log untouched.
bool amEmuEeprom::contents(u32 offset, void* buffer, u32 length) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_image.read(offset, buffer, length);
}
