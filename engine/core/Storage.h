// _sStorage: the engine's plain file access through the standard I/O streams,
// with a current-directory prefix put in front of every name it opens, and the
// splitting of paths into directory and file name. Static members only.
//
// The prefix is empty at start, so names are used as given; changeDirectory
// sets it to "<work directory>/<name>/". The work directory belongs to the
// system object, which sits above this layer: it installs the function that
// reports it (setWorkDirectorySource) when it is created.
//
// Names that do not fit the 4096-byte prefix and path buffers, and results
// that do not fit the caller's buffer, are refused: the operation fails and
// the engine console says why. Nothing is ever written past a buffer.
//
// Thread rules: the prefix is set on the main thread before files are opened;
// operations on distinct _sFileInfo records are independent.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/platform/Types.h"

namespace ov {

// An open file: the standard I/O stream, null when closed.
struct _sFileInfo {
  std::FILE* fp = nullptr;
};

class _sStorage {
 public:
  static constexpr size_t kPathSize = 4096;
  using WorkDirectorySource = const char* (*)();

  // Opens prefix + name for reading (mode "r"). The stream goes into info,
  // null on failure; returns whether it opened.
  static bool openFile(const char* name, _sFileInfo* info);
  // Closes the stream (if any) and clears it.
  static void closeFile(_sFileInfo* info);
  // True when prefix + name opens for reading; the file is closed again.
  static bool existFile(const char* name);
  // Reads exactly length bytes; returns length, or 0 when fewer were left (the
  // bytes that were there are consumed) or no file is open.
  static u32 readFile(_sFileInfo* info, void* buffer, u32 length);
  // Does nothing: files are read from start to end.
  static void seekFile(_sFileInfo* info, u32 offset);
  // The file's size in bytes; the read position is the same afterwards. 0 when
  // no file is open, the stream cannot tell, or the size passes 32 bits.
  static u32 getFileSize(_sFileInfo* info);

  // prefix = work directory + "/" + name + "/". False (prefix unchanged) when
  // no work directory source is installed or the result does not fit.
  static bool changeDirectory(const char* name);
  static const char* getDirectory() { return g_current_dir; }
  // out = prefix + name. False, with out empty, when it does not fit outSize.
  static bool createFullPathFileName(char* out, size_t outSize, const char* name);
  // out = the part of path after its last "/" or "\", or the whole path when
  // it has neither. False, with out empty, when it does not fit outSize.
  static bool getFileName(char* out, size_t outSize, const char* path);
  // out = path up to and including its last "/" or "\", or empty when it has
  // neither. False, with out empty, when it does not fit outSize.
  static bool getPath(char* out, size_t outSize, const char* path);

  // Installs the function changeDirectory asks for the work directory.
  static void setWorkDirectorySource(WorkDirectorySource source);

  static char g_current_dir[kPathSize];
};

}  // namespace ov
