// brevo::Decoder: turns the stored data of a file into its contents, a plain
// copy (method 0) or LZW expansion (method 1), either in the caller (decode)
// or as a job on the file manager's thread pool (decodeRequest). On a worker
// the expansion runs in slices of _nLimitterBytes with a short pause after
// each, so that a long file yields the processor and can be cancelled.
//
// One decoder belongs to each file that needs decoding or is in pool mode.
//
// Thread rules: everything but procDecode and the decompressors runs on the
// main thread. The job publishes its end by storing the file's state and
// then clearing the busy flag, both with release ordering; the main thread
// reads them with acquire, and waits for the busy flag to clear (stop, the
// destructor) before it frees anything the job uses. The cancel flags are
// atomics that the worker reads between slices.
#pragma once

#include <atomic>

#include "base/platform/Types.h"
#include "base/reflection/Core.h"
#include "base/threads/ThreadPool.h"

// Status is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("Status")
#undef Status

namespace lumet {
class CriticalSection;
class WorkerThread;
}  // namespace lumet

namespace brevo {

class File;
class Decoder;

using Decompressor = int (*)(Decoder* decoder, lumet::WorkerThread* worker);

class Decoder : public palvoren::NonCopyable {
 public:
  enum Status {
    STATUS_NONE = 0,
    STATUS_QUEUED = 1,
    STATUS_RUNNING = 3,
    STATUS_DONE = 4,
    STATUS_CANCELLED = 5,
    STATUS_FAILED = 6,
  };

  static constexpr u32 kDefaultLimitterBytes = 204800;

  explicit Decoder(File* owner);
  // Waits for a job still running on the decoder.
  virtual ~Decoder();

  // Statics, living with the file manager.
  static void initialize();
  static void terminate();
  static void setLimitterBytes(vud::ULong bytes);
  // Asks every running decode to cancel; no waiting.
  static void cancelAll();
  // Cancels every running decode and waits until none is counted.
  static void stopAll();
  static bool isStoppedAll();

  // Posts a decode job to the file manager's pool. False when busy or when
  // there is no pool.
  bool decodeRequest();
  // Decodes in the caller; true when the status ends done.
  bool decode();
  void cancel();
  // Cancels a queued or running job and waits for it to end.
  void stop();

  bool isBusy() const { return m_bBusy.load(std::memory_order_acquire); }
  s32 getStatus() const { return m_nStatus.load(std::memory_order_acquire); }

  // The job function; `worker` is null when called from decode.
  static void procDecode(void* decoder, lumet::WorkerThread* worker);
  static int decompressorRAW(Decoder* decoder, lumet::WorkerThread* worker);
  static int decompressorLZW(Decoder* decoder, lumet::WorkerThread* worker);
  // Marks the decode done. No decode path calls it: the second method byte
  // selects no transformation.
  static int decryptorRAW(Decoder* decoder, lumet::WorkerThread* worker);

  static constexpr int kDecompressorCount = 2;
  static const Decompressor _pfnDecompressorTbl[kDecompressorCount];
  static const Decompressor _pfnDecryptorTbl[1];

 private:
  // Takes source, destination, sizes and methods from the owner file.
  void takeFromOwner();
  void setStatus(s32 status) { m_nStatus.store(status, std::memory_order_release); }
  bool isCancelled() const;
  // Waits until no job of this decoder is queued or running. A job the pool
  // dropped (ThreadPool::cancel calls none back) is ended here as stopped, so
  // the wait never lasts for ever.
  void waitIdle();
  // Ends a job that will never run: what procDecode does after a stop.
  void endDroppedJob();

  File* m_pOwner;
  const u8* m_pSource;
  u8* m_pDestination;
  s32 m_nSourceSize;
  s32 m_nDestinationSize;
  s32 m_nCompressionMethod;
  s32 m_nSecondMethod;
  std::atomic<s32> m_nStatus;
  std::atomic<bool> m_bCancel;
  std::atomic<bool> m_bBusy;
  lumet::JOB m_job;

  static std::atomic<u32> _nLimitterBytes;
  static std::atomic<s32> _nDecodingCount;
  static std::atomic<bool> _bCancelAll;
  static lumet::CriticalSection* _pCS;
};

}  // namespace brevo

#pragma pop_macro("Status")
