// brevo::FileAccessor: one open file of the audio middleware's file layer,
// read in whole 2048-byte sectors, either blocking (read) or as a
// non-blocking request that the caller polls (readRequest, then execute or
// getStatus until the status is complete or error).
//
// An accessor may present only a range of sectors of its host file:
// positions and seeks count from the range start and stay inside the range.
//
// Thread rules: an accessor is used by one thread at a time (one request or
// one synchronous load).
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/Core.h"

// Status is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("Status")
#undef Status

namespace brevo {

class FileAccessor : public palvoren::NonCopyable {
 public:
  // Open only this sector range of the host file.
  struct OpenInfo {
    vud::Long startSector;
    vud::Long sectorCount;
  };

  // Any other value seeks to the range start.
  enum SeekMethod {
    SEEK_FROM_START = 0,    // from the range start
    SEEK_FROM_CURRENT = 1,  // from the current position
    SEEK_FROM_END = 2,      // from the range end
  };

  enum Status {
    STATUS_IDLE = 0,  // idle or stopped
    STATUS_READING = 1,
    STATUS_COMPLETE = 2,
    STATUS_ERROR = 3,
  };

  FileAccessor() = default;
  virtual ~FileAccessor() = default;

  // Opens `path` (a host path of the middleware's file layer), the whole file
  // or the range given. With `ownHandle` the accessor closes the middleware
  // handle when it is closed. False when no handle comes back.
  virtual bool open(const char* path, const OpenInfo* range, bool ownHandle) = 0;
  virtual void close() = 0;
  // Size of the opened file or range in sectors; real size in bytes.
  virtual s32 getSize() = 0;
  virtual s32 getRealSize() = 0;
  // The new position, in sectors from the range start.
  virtual s32 seek(vud::Long sectors, SeekMethod method) = 0;
  // Starts a non-blocking read of up to `sectors` sectors into `buffer`,
  // which must hold sectors * 2048 bytes.
  virtual s32 readRequest(void* buffer, vud::Long sectors) = 0;
  // Sectors delivered by the last read.
  virtual s32 getReadSectorCount() = 0;
  // Blocking read: the sectors read, or -1 when the read ends in error or
  // stopped.
  virtual s32 read(void* buffer, vud::Long sectors) = 0;
  // Asks a running read to stop without waiting / stops it and waits.
  virtual s32 stopRequest() = 0;
  virtual s32 stop() = 0;
  // One pass of the middleware's servers, then the status is updated.
  virtual bool execute() = 0;
  virtual s32 getStatus() = 0;
  // Sets the range (absolute sectors of the host file) and moves to its
  // start; the new position.
  virtual s32 setRange(vud::Long startSector, vud::Long sectors) = 0;
  virtual bool isOpened() const = 0;
  virtual void* getRawHandle() const = 0;
};

}  // namespace brevo

#pragma pop_macro("Status")
