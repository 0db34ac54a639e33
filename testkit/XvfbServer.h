// A private X server for tests and benchmarks: Xvfb on a display number it
// picks itself, with one screen (2048 x 768 x 24 unless another is given, as
// "WIDTHxHEIGHTxDEPTH"). Stopped when the object dies.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace vrtest {

// The software renderer's shader cache setting for a program a test starts:
// kept where the test's MESA_SHADER_CACHE_DIR says (a folder of the build, so
// that the whole-program runs share what they compile), and otherwise none,
// so that nothing lands under the home directory.
inline bool shaderCacheGiven() {
  const char* dir = std::getenv("MESA_SHADER_CACHE_DIR");
  return dir != nullptr && *dir != '\0';
}
inline std::string shaderCacheSetting() {
  return std::string("MESA_SHADER_CACHE_DISABLE=") + (shaderCacheGiven() ? "false" : "true");
}

class XvfbServer {
 public:
  explicit XvfbServer(const char* screen = "2048x768x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // False when Xvfb could not be started; why() tells.
  bool running() const { return m_pid > 0; }
  const std::string& why() const { return m_why; }
  // ":N"
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
  std::string m_why;
};

namespace detail {

// Reads the display number Xvfb writes once it listens; "" on failure.
inline std::string readDisplayNumber(int fd) {
  std::string number;
  for (int waited = 0; waited < 200;) {  // about 20 s
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, 100);
    if (ready == 0) {
      ++waited;
      continue;
    }
    char c = 0;
    if (ready < 0 || read(fd, &c, 1) != 1) {
      break;
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
  return "";
}

}  // namespace detail

inline XvfbServer::XvfbServer(const char* screen) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    m_why = "pipe failed";
    return;
  }
  std::string fd = std::to_string(pipeFds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    m_why = std::string("Xvfb is not available: ") + std::strerror(error);
    return;
  }
  std::string number = detail::readDisplayNumber(pipeFds[0]);
  close(pipeFds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    m_why = "Xvfb started but reported no display";
    return;
  }
  m_pid = pid;
  m_display = ":" + number;
  // The server answers once it has written its number; make sure of it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Display* d = XOpenDisplay(m_display.c_str())) {
      XCloseDisplay(d);
      return;
    }
    usleep(50000);
  }
  m_why = "Xvfb does not accept connections";
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

inline XvfbServer::~XvfbServer() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

}  // namespace vrtest
