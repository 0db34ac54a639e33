// The cabinet's serial line: one serial device in raw mode with non-blocking
// send and receive. Its user is the ride control board link, which opens
// port 1 at 115200 baud, one stop bit, no parity, and exchanges one packet in
// each direction per frame.
//
// Ports: port 1 is "/dev/ttyS0" and port 2 "/dev/ttyS1" on the cabinet. With
// the emulated back-end a port's path goes through the root prefix, where the
// simulated ride board publishes the slave side of its pseudo-terminal; an
// emulated back-end without a root prefix opens no port at all, so a
// development machine never touches its own serial devices. `open(path)`
// opens the path it is given as it stands.
//
// Results: `open` and `changeParam` return false on failure; `send` and
// `recv` return the bytes moved, 0, or -1 (closed, nothing ready, or an
// error). No call ever waits for the line, except `close`, which lets queued
// output drain first. Messages go to the engine console and never change a
// result.
//
// Thread rules: one instance belongs to one thread; no locks.
#pragma once

#include <concepts>
#include <string>

#include "base/platform/Types.h"

struct termios;

// Line parameters.
struct _vrbSciParam {
  s32 baudRate;  // bits per second: 1200 ... 115200; any other rate is 9600
  s32 stopBits;  // 2 selects two stop bits, anything else one
  s32 parity;    // 0 none, 1 even, 2 odd; anything else none
};

class _vrbSCI {
 public:
  // The ports of the table, 1 and 2.
  static constexpr u32 kPortCount = 2;

  _vrbSCI();
  ~_vrbSCI();
  _vrbSCI(const _vrbSCI&) = delete;
  _vrbSCI& operator=(const _vrbSCI&) = delete;

  // Marks the port closed; returns 0.
  int initialize();
  // Closes the port; returns 0.
  int terminate();

  // Closes a descriptor that is still open (as close()), then opens the path
  // read-write, non-blocking and without becoming its controlling terminal.
  // False for a null path or when the device cannot be opened.
  bool open(const char* path);
  // Opens port 1 or 2 of the table. Any other number is refused before the
  // open descriptor is touched.
  bool open(vud::ULong port);
  // Integer literals take the port form (a literal 0 would otherwise pick
  // the path form and close the open port).
  template <std::integral T>
  bool open(T port) {
    return open(vud::ULong(static_cast<u32>(port)));
  }

  // Drains queued output, discards both queues and closes. Closed: nothing.
  void close();

  // Raw mode with the given speed, stop bits and parity; pending input is
  // discarded. False when closed or when the attributes cannot be read or set.
  bool changeParam(const _vrbSciParam& param);

  // One write of `size` bytes when the line takes data now: the count
  // written, or -1 (closed, size above the largest signed 32-bit value, not
  // writable, or an error).
  int send(void* data, unsigned size);
  // One read of at most `size` bytes when data waits: the count read, 0, or
  // -1 (closed, nothing readable, or an error).
  int recv(void* buffer, unsigned size);

  // Turns the attributes read from the line into the raw record changeParam
  // applies: speed, data, stop and parity bits, flags and read behaviour.
  // The control characters other than VMIN and VTIME stay as they were.
  static void makeRawAttributes(termios* attributes, const _vrbSciParam& param);

  bool isOpen() const { return m_fd >= 0; }
  // The descriptor, -1 while closed.
  int descriptor() const { return m_fd; }

  // The platform path of a port ("/dev/ttyS0" for port 1), or null for a
  // number outside the table.
  static const char* portPath(u32 port);
  // Where a port is opened on this machine: the platform path under the
  // root prefix. Empty when the number is outside the table, or with the
  // emulated back-end and no root prefix.
  static std::string portHostPath(u32 port);

 private:
  s32 m_fd;
};
