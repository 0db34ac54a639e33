#include "platform/arcade/lib/nvram_image.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/platform/Platform.h"

namespace {

// Moves the whole range with a positioned call, resuming after short
// transfers and interruptions.
template <typename Byte, typename Call>
bool amNvramTransfer(Call call, int fd, Byte* data, size_t length, off_t offset) {
  while (length > 0) {
    ssize_t n = call(fd, data, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool amNvramWriteAll(int fd, const u8* data, size_t length, off_t offset) {
  return amNvramTransfer(pwrite, fd, data, length, offset);
}

void amNvramSyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

// Removes the temporary images of this name that a kill during creation left
// behind. Only those whose creator no longer runs: another instance may be
// writing its own at this moment (its link will find the image in place).
void amNvramRemoveLeftovers(const std::string& directory, const char* name) {
  const std::string prefix = std::string(name) + ".new.";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    const std::string file = path.filename().string();
    if (file.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = file.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t creator = static_cast<pid_t>(std::stol(digits));
    if (creator == getpid() || creator <= 0 || kill(creator, 0) == 0 || errno != ESRCH) continue;
    if (unlink(path.c_str()) == 0) {
      vud::Platform::diagnosis(vud::EL_WARNING, "NVRAM image %s: removed %s, left by an interrupted start\n",
                               name, file.c_str());
    }
  }
}

}  // namespace

bool amNvramImage::fail(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_error = text;
  vud::Platform::diagnosis(vud::EL_ERROR, "%s\n", text);
  close();
  return false;
}

bool amNvramImage::open(const std::string& directory, const char* name, u32 size, u8 fill) {
  close();
  m_error.clear();
  m_path = directory + "/" + name;
  m_size = size;

  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return fail("NVRAM directory %s cannot be created: %s", directory.c_str(), ec.message().c_str());

  struct stat st;
  if (stat(m_path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail("NVRAM image %s: %s", m_path.c_str(), std::strerror(errno));
    // A fresh image: written whole under a private name, then linked into
    // place, so no reader ever sees a partial image. A link never replaces a
    // file: when two instances create the image together, one link wins and
    // the other opens the winner's file below, where the lock refuses one of
    // them. (A rename would put the second file over the first, leaving its
    // holder locked on an unlinked file whose writes nobody reads.)
    std::string temporary = m_path + ".new." + std::to_string(getpid());
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("NVRAM image %s cannot be created: %s", temporary.c_str(), std::strerror(errno));
    std::vector<u8> bytes(size, fill);
    bool written = amNvramWriteAll(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
    ::close(fd);
    int error = 0;
    if (!written) {
      error = errno;
    } else if (link(temporary.c_str(), m_path.c_str()) != 0 && errno != EEXIST) {
      error = errno;
    }
    unlink(temporary.c_str());
    if (error != 0) return fail("NVRAM image %s cannot be created: %s", m_path.c_str(), std::strerror(error));
    amNvramSyncDirectory(directory);
  }

  m_fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
  if (m_fd < 0) return fail("NVRAM image %s cannot be opened: %s", m_path.c_str(), std::strerror(errno));
  if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return fail("NVRAM image %s is in use by another instance", m_path.c_str());
    }
    return fail("NVRAM image %s cannot be locked: %s", m_path.c_str(), std::strerror(errno));
  }
  if (fstat(m_fd, &st) != 0 || st.st_size != static_cast<off_t>(size)) {
    return fail("NVRAM image %s has %lld bytes instead of %u; it is left as it is", m_path.c_str(),
                static_cast<long long>(st.st_size), size);
  }
  amNvramRemoveLeftovers(directory, name);
  return true;
}

void amNvramImage::close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // also releases the lock
    m_fd = -1;
  }
}

bool amNvramImage::read(u32 offset, void* buffer, u32 length) const {
  if (m_fd < 0 || !inRange(offset, length)) return false;
  return amNvramTransfer(pread, m_fd, static_cast<u8*>(buffer), length, offset);
}

bool amNvramImage::write(u32 offset, const void* buffer, u32 length) {
  if (m_fd < 0 || !inRange(offset, length)) return false;
  return amNvramWriteAll(m_fd, static_cast<const u8*>(buffer), length, offset) &&
         fdatasync(m_fd) == 0;
}
