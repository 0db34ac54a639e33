/*
 * Creates a pseudo-terminal pair and offers its slave side under a chosen path through a symbolic
 * link. Opening takes the master first, learns the slave's name from it, and then opens the slave
 * once to make the line raw; publishing needs that name and so must follow. Closing runs the steps
 * backwards, and both reopening and destruction go through it.
 */
#include "platform/arcade/serial/vrb_pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/platform/Platform.h"

vrbPty::~vrbPty() { close(); }

bool vrbPty::open() {
  close();
  m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  char name[128];
  if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
      ::ptsname_r(m_master, name, sizeof name) != 0) {
    vud::Platform::diagnosis(vud::EL_ERROR, "ride board: no pseudo-terminal (%s)\n",
                             std::strerror(errno));
    close();
    return false;
  }
  m_slavePath = name;
  // Raw from the start: before the program sets its line up, nothing the
  // board writes may be echoed or changed on the way.
  if (!holdSlave(true)) {
    close();
    return false;
  }
  termios attributes;
  if (::tcgetattr(m_heldSlave, &attributes) == 0) {
    ::cfmakeraw(&attributes);
    ::cfsetspeed(&attributes, B115200);
    ::tcsetattr(m_heldSlave, TCSANOW, &attributes);
  }
  return true;
}

void vrbPty::close() {
  // The link goes first, because unpublish compares its target with the slave path that is cleared
  // below.
  unpublish();
  holdSlave(false);
  if (m_master >= 0) ::close(m_master);
  m_master = -1;
  m_slavePath.clear();
}

bool vrbPty::holdSlave(bool hold) {
  if (!hold) {
    if (m_heldSlave >= 0) ::close(m_heldSlave);
    m_heldSlave = -1;
    return true;
  }
  // Asking again while the slave is held keeps the same descriptor, so repeated calls leak
  // nothing.
  if (m_heldSlave >= 0) return true;
  if (m_slavePath.empty()) return false;
  m_heldSlave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (m_heldSlave < 0) {
    vud::Platform::diagnosis(vud::EL_ERROR, "ride board: cannot open %s (%s)\n",
                             m_slavePath.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool vrbPty::publish(const std::string& linkPath) {
  namespace fs = std::filesystem;
  if (m_slavePath.empty()) return false;
  unpublish();
  std::error_code error;
  fs::path link(linkPath);
  if (link.has_parent_path()) fs::create_directories(link.parent_path(), error);
  // Only a link or a plain file is replaced: never anything else in the way.
  fs::file_status old = fs::symlink_status(link, error);
  // The status is that of the link itself, not its target, so a dangling link left by an earlier
  // run is found and replaced too.
  if (fs::exists(old) || fs::is_symlink(old)) {
    if (!fs::is_symlink(old) && !fs::is_regular_file(old)) {
      vud::Platform::diagnosis(vud::EL_ERROR, "ride board: %s is in the way\n", linkPath.c_str());
      return false;
    }
    fs::remove(link, error);
  }
  fs::create_symlink(m_slavePath, link, error);
  // Each filesystem call overwrites the error, so only the link's creation decides. A directory
  // that could not be made surfaces here as a failed link.
  if (error) {
    vud::Platform::diagnosis(vud::EL_ERROR, "ride board: cannot link %s (%s)\n",
                             linkPath.c_str(), error.message().c_str());
    return false;
  }
  m_linkPath = linkPath;
  return true;
}

void vrbPty::unpublish() {
  if (m_linkPath.empty()) return;
  std::error_code error;
  // A link that has since been pointed at another terminal belongs to someone else and is left in
  // place.
  if (std::filesystem::read_symlink(m_linkPath, error) == m_slavePath) {
    std::filesystem::remove(m_linkPath, error);
  }
  m_linkPath.clear();
}
