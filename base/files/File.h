// brevo::File: a handle to one file named by a volume path such as
// "stage1:stage1/anim/enemy/dra/kw_dra_attack01.ixo" (a volume name, a colon
// and a local path; without a volume part the default volume is used).
//
// A file is opened either for synchronous use (load, loadAuto, loadToPool,
// read, seek) or for asynchronous use (the request calls, served by
// FileManager::execute once per frame). Sizes are bytes; seek and read count
// sectors of the volume (2048 bytes).
//
// Every buffer the library allocates for file data is over-allocated by
// _nAlignmentSize bytes and used from its first 16-byte-aligned address.
// Files larger than kMaxFileSize are refused when they are opened.
//
// Thread rules: every call is made on the main thread. A decode job on the
// file manager's pool is the only other thread that touches a file; it
// publishes its end through the file's state (release), which the main
// thread reads with acquire.
//
// Failures are return values only: false, null, -1.
#pragma once

#include <atomic>

#include "base/files/Creation.h"
#include "base/platform/Types.h"
#include "base/reflection/Core.h"

namespace brevo {

class Volume;
class Decoder;
class FileAccessor;
class FileManager;
class RequestQueue;
class CallbackWaitList;

// Completion callback of a whole-file request: the destination, the file's
// real size in bytes and the caller's data.
using CompletionCallback = void (*)(void* buffer, vud::Long length, void* userData);
// Callbacks of streaming requests: a signed byte count.
using StreamCallback = vud::Long (*)(void* userData, void* data, vud::Long bytes);

// The caller-owned descriptor of a streaming request that first reads a
// header (loadStreamRequest with a StreamInfo). The library owns the buffers.
struct StreamInfo {
  // The end callback is called with null data and 0 bytes when the request
  // ends early.
  StreamCallback headerCallback;
  StreamCallback headerCompleteCallback;
  StreamCallback dataCallback;
  StreamCallback endCallback;
  void* headerUserData;          // also for the end callback in phase 1
  void* headerCompleteUserData;  // also for the end callback in phases 2 and 3
  void* dataUserData;            // also for the end callback while streaming
  vud::Long headerSectors;       // read before the header callback
  vud::Long chunkSectors;        // per buffer while streaming; 0 or less means 32
  vud::Long threshold;           // the data callback runs once this many bytes are held
  vud::Long heldBytes;           // carried over to the next read
  vud::Long totalBytes;          // read so far
  void* buffer0;
  void* buffer1;
  vud::Long currentBuffer;  // 0 or 1
  vud::Long phase;          // a StreamPhase
};

enum StreamPhase {
  STREAM_OWN_RECORD = 0,  // the library's record of the callback form
  STREAM_HEADER_START = 1,
  STREAM_HEADER_READ = 2,
  STREAM_HEADER_REPEAT = 3,
  STREAM_DATA = 4,
};

class File : public palvoren::NonCopyable, public CreationFamily<File> {
 public:
  static constexpr u32 _nAlignmentSize = 16;
  // The largest file the library reads: sizes are 32-bit signed in the
  // interface, and every buffer adds a sector and the alignment to them.
  static constexpr s64 kMaxFileSize = 0x40000000;  // 1 GiB
  static constexpr u32 kDefaultPriority = 50;
  static constexpr s32 kDefaultChunkSectors = 32;

  enum Flags {
    FLAG_ASYNC = 1,
    FLAG_AUTO_BUFFER = 2,  // loadAutoRequest
    FLAG_POOL = 4,         // loadToPool, loadRequestToPool
    FLAG_STREAM_CALLBACK = 8,
    FLAG_STREAM_INFO = 16,
    // A cancel asked the running read to stop: should the read complete all
    // the same, it still ends as stopped, never with its callback.
    FLAG_CANCELLED = 32,
  };

  enum State {
    STATE_CLOSED = 0,
    STATE_OPEN = 1,  // also a queued request that has not started
    STATE_READING = 2,
    STATE_DECODING = 3,
    STATE_DECODED = 4,  // completion callback pending in the callback wait list
    STATE_LOADED = 5,
    STATE_STOPPED = 6,
    STATE_POOL_LOADED = 7,
    STATE_FAILED = 8,
  };

  enum SeekMethod {
    SEEK_FROM_START = 0,
    SEEK_FROM_CURRENT = 1,
    SEEK_FROM_END = 2,
  };

  // A file's attributes as a volume reports them.
  struct ATTR_INFO {
    Volume* pVolume;  // the volume whose host file holds the data
    s32 nSecondMethod;
    s32 nCompressionMethod;
    s32 nStartSector;
    s32 nSize;
    s32 nStoredSize;
    s32 nRealSize;
  };

  File();
  virtual ~File();

  // Opens through the file manager, which must exist. False for a busy file
  // or a path that does not open; the file is then closed.
  bool open(const char* path, bool async);
  void close();

  // getSize: the exact decoded size for a file that needs decoding, else the
  // size rounded up to whole sectors; what a destination must hold.
  s32 getSize() const { return m_nSize; }
  s32 getRealSize() const { return m_nRealSize; }
  void* getBuffer() const { return m_pDestination; }
  s32 getState() const { return m_nState.load(std::memory_order_acquire); }
  s32 getFlags() const { return m_nFlags; }
  u32 getPriority() const { return m_nPriority; }
  const char* getPath() const { return m_pPath; }
  bool needsDecoding() const { return m_nCompressionMethod != 0 || m_nSecondMethod != 0; }
  bool isBusy() const;

  // Synchronous files only; -1 for a closed or asynchronous file.
  s32 seek(vud::Long sectors, SeekMethod method);
  s32 read(void* buffer, vud::Long sectors);
  // The middleware handle of an open synchronous file that needs no
  // decoding; null otherwise.
  void* getRawHandle() const;

  // Synchronous whole-file loads. `destination` must hold getSize() bytes.
  bool load(void* destination);
  bool loadAuto(const char* path);
  void freeAutoBuffer();
  bool loadToPool();

  // Asynchronous requests, served by FileManager::execute. Lower priority
  // values are served first.
  bool loadRequest(void* destination, CompletionCallback callback, void* userData,
                   vud::ULong priority = kDefaultPriority);
  bool loadAutoRequest(const char* path, CompletionCallback callback, void* userData,
                       vud::ULong priority = kDefaultPriority);
  bool loadRequestToPool(vud::ULong priority = kDefaultPriority);
  bool loadStreamRequest(const char* path, vud::Long chunkSectors, vud::Long threshold,
                         StreamCallback dataCallback, void* userData,
                         vud::ULong priority = kDefaultPriority);
  bool loadStreamRequest(const char* path, StreamInfo* info, vud::Long headerBytes,
                         vud::ULong priority = kDefaultPriority);
  // cancel withdraws a request without waiting; stop ends it and waits.
  void cancel();
  void stop();

 private:
  friend class FileManager;
  friend class RequestQueue;
  friend class CallbackWaitList;
  friend class Decoder;

  void setState(s32 state) { m_nState.store(state, std::memory_order_release); }
  bool hasFlag(s32 flag) const { return (m_nFlags & flag) != 0; }
  // Sectors of the volume that hold the stored data.
  s32 storedSectors() const;
  s32 sectorSize() const;
  // Allocates an aligned buffer of `bytes` plus the alignment; the aligned
  // address, or null.
  static void* allocateAligned(s64 bytes, void** raw);
  bool allocateWorkBuffer();
  void freeWorkBuffer();
  bool allocateAutoBuffer(s64 bytes);
  // Reads the stored sectors from sector 0 into `buffer`; false on an error
  // or a short read.
  bool readStored(void* buffer);
  bool createDecoder();
  void deleteDecoder();
  // Drops the file from the request queue or the callback wait list.
  void withdraw();
  void releaseStreamRecord();
  // Common start of the stream requests: close, open asynchronously, refuse
  // compressed files.
  bool openForStream(const char* path);

  s32 m_nFlags;
  std::atomic<s32> m_nState;
  u32 m_nPriority;
  s32 m_nSecondMethod;
  s32 m_nCompressionMethod;
  s32 m_nStartSector;
  s32 m_nSize;
  s32 m_nStoredSize;
  s32 m_nRealSize;
  void* m_pWorkBuffer;
  void* m_pWorkBufferRaw;
  void* m_pDestination;
  void* m_pAutoBufferRaw;
  Volume* m_pVolume;
  Decoder* m_pDecoder;
  FileAccessor* m_pAccessor;
  CompletionCallback m_pCallback;
  void* m_pUserData;
  char* m_pPath;
  StreamInfo* m_pStreamInfo;
  File* m_pNext;
  File* m_pPrev;
  // Sectors the running whole-file read was asked for.
  s32 m_nRequestedSectors;
  // Which chain the two links belong to (a file is in at most one).
  enum Chain : u8 { CHAIN_NONE = 0, CHAIN_QUEUE = 1, CHAIN_WAIT_LIST = 2 };
  u8 m_nChain;
};

}  // namespace brevo
