// A private X server for tests and benchmarks: Xvfb on a display number it
// picks itself, with one 2048 x 768 x 24 screen. Stopped when the object dies.
#pragma once

#include <sys/types.h>

#include <string>

namespace vrtest {

class XvfbServer {
 public:
  XvfbServer();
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

}  // namespace vrtest
