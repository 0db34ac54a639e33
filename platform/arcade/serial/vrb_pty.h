// A pseudo-terminal whose master side this process holds: the wire of the
// simulated ride control board. The program under test opens the slave side
// as its serial device.
//
// The master is non-blocking. While `holdSlave` is on, the object keeps a
// slave descriptor of its own open, so the line stays up (reads on the master
// do not fail) before the program has opened its side and between its opens.
//
// Thread rules: one thread uses the object at a time.
#pragma once

#include <string>

#include "base/platform/Types.h"

class vrbPty {
 public:
  vrbPty() = default;
  ~vrbPty();
  vrbPty(const vrbPty&) = delete;
  vrbPty& operator=(const vrbPty&) = delete;

  // Creates the pair with the line in raw mode at 115200 baud. False (with a
  // report) when the system has no pseudo-terminal to give.
  bool open();
  void close();

  // Keeps (or lets go of) the object's own slave descriptor.
  bool holdSlave(bool hold);

  bool isOpen() const { return m_master >= 0; }
  int master() const { return m_master; }
  // The slave device's path, such as "/dev/pts/3".
  const std::string& slavePath() const { return m_slavePath; }

  // Makes `linkPath` a symbolic link to the slave device (directories above
  // it are created; an old link or file of that name is replaced). False with
  // a report on failure.
  bool publish(const std::string& linkPath);
  // Removes the link made by publish, when it still points at this slave.
  void unpublish();

 private:
  int m_master = -1;
  int m_heldSlave = -1;
  std::string m_slavePath;
  std::string m_linkPath;
};
