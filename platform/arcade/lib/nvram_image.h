// A fixed-size memory image kept in a file of the NVRAM directory: the
// emulated boards' battery-backed SRAM, flash sector and EEPROM.
//
// - The file is created once, filled with a given byte, through a temporary
//   file ("<name>.new.<pid>") linked into place, so a crash never leaves a
//   short image behind and two instances creating it together agree on one
//   file. A temporary whose creator was killed is removed at the next open.
// - It is locked for the lifetime of the open image; a second instance on the
//   same file (in this process or another) is refused with a clear message.
// - Every write is synced to disk before it returns, so a write that has
//   returned survives a crash; no memory mapping is used.
// - An existing file of the wrong size is refused and left as it is.
//
// Thread rules: one image object may be used from several threads; reads and
// writes go through positioned calls and need no shared file position.
#pragma once

#include <string>

#include "base/platform/Types.h"

class amNvramImage {
 public:
  amNvramImage() = default;
  ~amNvramImage() { close(); }
  amNvramImage(const amNvramImage&) = delete;
  amNvramImage& operator=(const amNvramImage&) = delete;

  // Opens (creating when missing) directory/name with exactly size bytes.
  // On failure returns false and reports why through the platform's
  // diagnosis; error() keeps the same text.
  bool open(const std::string& directory, const char* name, u32 size, u8 fill);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  // Whole range or nothing: false when [offset, offset+length) leaves the
  // image or the host call fails.
  bool read(u32 offset, void* buffer, u32 length) const;
  bool write(u32 offset, const void* buffer, u32 length);

  u32 size() const { return m_size; }
  const std::string& path() const { return m_path; }
  const std::string& error() const { return m_error; }

 private:
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool inRange(u32 offset, u32 length) const {
    return offset <= m_size && length <= m_size - offset;
  }

  int m_fd = -1;
  u32 m_size = 0;
  std::string m_path;
  std::string m_error;
};
