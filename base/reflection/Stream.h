// Byte streams of the reflection library. A chain is a source or sink at the
// bottom (MemoryStream, FileStream) with at most one adapter above it (the
// LZW and LZSS coders). Streams hold no locks: a chain belongs to one thread
// at a time. Failures show only as mode, state and short counts.
#pragma once

#include "base/reflection/Core.h"

namespace palvoren {

class Stream : public NonCopyable {
 public:
  enum STREAM_MODE {
    MODE_NONE = 0,
    MODE_READ = 1,
    MODE_WRITE = 2,
  };
  enum STREAM_STATE {
    STATE_CLOSED = 0,
    STATE_READY = 1,
    STATE_FAILED = 2,
  };

  Stream() = default;
  virtual ~Stream() = default;

  virtual bool isAvailable() const { return mode != MODE_NONE && state == STATE_READY; }
  // True when no further byte can be read.
  virtual bool isTerminated() const = 0;
  virtual STREAM_MODE getStreamMode() const { return mode; }
  virtual void setStreamMode(STREAM_MODE m) { mode = m; }
  virtual STREAM_STATE getStreamState() const { return state; }
  virtual void setStreamState(STREAM_STATE s) { state = s; }
  virtual u32 getStreamSize() const { return 0; }
  virtual u32 _read(unsigned char* data, u32 len) = 0;
  virtual u32 _write(const unsigned char* data, u32 len) = 0;
  virtual void _flush() = 0;

  // Delivers up to len bytes; a byte fetched by peek comes first.
  u32 read(unsigned char* data, u32 len);
  u32 write(const unsigned char* data, u32 len) { return _write(data, len); }
  // Pushes buffered bytes onward; a peeked byte not yet read is dropped.
  void flush();
  // Reads one byte and keeps it for the next read; -1 when none is left.
  int peek();

 protected:
  STREAM_MODE mode = MODE_NONE;
  STREAM_STATE state = STATE_CLOSED;
  s32 pendingByte = -1;
};

// Wraps another stream and transforms the bytes on their way. The adapter's
// mode and state are those of the wrapped stream. Once `failed` is 1 the
// adapter stays unusable.
class StreamAdapter : public Stream {
 public:
  StreamAdapter() = default;
  // Flushes the wrapped stream and deletes it when owned. Derived adapters
  // flush their own pending output in their destructors before this runs.
  ~StreamAdapter() override;

  bool isAvailable() const override;
  bool isTerminated() const override;
  STREAM_MODE getStreamMode() const override;
  void setStreamMode(STREAM_MODE) override {}
  STREAM_STATE getStreamState() const override;
  void setStreamState(STREAM_STATE) override {}
  u32 getStreamSize() const override { return 0; }

  // Lets go of the stream attached before (through detach), then takes the
  // new one; the failed flag is not touched.
  virtual void attach(Stream* stream, bool own);
  // Flushes the attached stream, deletes it when owned, forgets it.
  virtual void detach();

  Stream* getStream() const { return pStream; }
  bool isFailed() const { return failed == 1; }

 protected:
  bool own = false;
  s32 failed = 0;
  Stream* pStream = nullptr;
};

}  // namespace palvoren
