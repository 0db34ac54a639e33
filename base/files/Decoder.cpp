/*
 * Turns the bytes a file has loaded into its final data, either as a job on the file manager's
 * thread pool or directly in the calling thread. Both ways first take buffers and sizes from the
 * owning file, then run procDecode, which picks a decompressor by method and translates the
 * resulting status into the file's state. Queued jobs are counted, and the count and the cancel
 * flags change under one shared lock that initialize creates. The busy flag tells the owner when a
 * job has let go of the decoder.
 */
#include "base/files/Decoder.h"

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/threads/CriticalSection.h"
#include "base/threads/Thread.h"

namespace brevo {

std::atomic<u32> Decoder::_nLimitterBytes{Decoder::kDefaultLimitterBytes};
std::atomic<s32> Decoder::_nDecodingCount{0};
std::atomic<bool> Decoder::_bCancelAll{false};
lumet::CriticalSection* Decoder::_pCS = nullptr;

// Indexed by the file's compression method, so the order must match those numbers: 0 copies, 1 is
// LZW.
const Decompressor Decoder::_pfnDecompressorTbl[kDecompressorCount] = {
    &Decoder::decompressorRAW,
    &Decoder::decompressorLZW,
};
const Decompressor Decoder::_pfnDecryptorTbl[1] = {&Decoder::decryptorRAW};

Decoder::Decoder(File* owner)
    : m_pOwner(owner),
      m_pSource(nullptr),
      m_pDestination(nullptr),
      m_nSourceSize(0),
      m_nDestinationSize(0),
      m_nCompressionMethod(0),
      m_nSecondMethod(0),
      m_nStatus(STATUS_NONE),
      m_bCancel(false),
      m_bBusy(false) {}

// A queued job holds a pointer to this object, so it must end before the memory goes.
Decoder::~Decoder() { waitIdle(); }

void Decoder::initialize() {
  _nLimitterBytes.store(kDefaultLimitterBytes);
  _nDecodingCount.store(0);
  _bCancelAll.store(false);
  if (_pCS == nullptr) _pCS = new lumet::CriticalSection();
}

// No job may still need the lock at this point; stopAll waits for that.
void Decoder::terminate() {
  delete _pCS;
  _pCS = nullptr;
}

void Decoder::setLimitterBytes(vud::ULong bytes) {
  lumet::CriticalLock lock(_pCS);
  _nLimitterBytes.store(bytes);
}

void Decoder::cancelAll() {
  lumet::CriticalLock lock(_pCS);
  _bCancelAll.store(true);
}

// With no job counted it returns without raising the flag, because jobs clear it as they end and
// nothing would be left to do so.
void Decoder::stopAll() {
  if (isStoppedAll()) return;
  {
    lumet::CriticalLock lock(_pCS);
    _bCancelAll.store(true);
  }
  while (!isStoppedAll()) lumet::sleep(1);
}

bool Decoder::isStoppedAll() {
  // Read under the lock: a job lowers the count inside it, so once the
  // count is seen at 0 here no job is still inside the lock.
  lumet::CriticalLock lock(_pCS);
  return _nDecodingCount.load(std::memory_order_acquire) == 0;
}

void Decoder::takeFromOwner() {
  m_pSource = static_cast<const u8*>(m_pOwner->m_pWorkBuffer);
  // Data that needs decoding is the stored size; a copy out of a pool reads
  // the whole sectors that were read into it.
  m_nSourceSize = m_pOwner->needsDecoding() ? m_pOwner->m_nStoredSize : m_pOwner->storedSectors() * m_pOwner->sectorSize();
  m_pDestination = static_cast<u8*>(m_pOwner->m_pDestination);
  m_nDestinationSize = m_pOwner->m_nSize;
  m_nCompressionMethod = m_pOwner->m_nCompressionMethod;
  m_nSecondMethod = m_pOwner->m_nSecondMethod;
}

// Count and busy flag are raised before the job is posted, since a worker may run and finish it
// before postJob returns. If posting fails both are taken back.
bool Decoder::decodeRequest() {
  if (isBusy()) return false;
  FileManager* manager = FileManager::getInstance();
  lumet::ThreadPool* pool = manager != nullptr ? manager->getThreadPool() : nullptr;
  if (pool == nullptr) return false;
  takeFromOwner();
  m_job.callback = &Decoder::procDecode;
  m_job.user = this;
  {
    lumet::CriticalLock lock(_pCS);
    _nDecodingCount.fetch_add(1, std::memory_order_relaxed);
    m_bCancel.store(false);
  }
  m_bBusy.store(true, std::memory_order_release);
  setStatus(STATUS_QUEUED);
  if (!pool->postJob(&m_job)) {
    lumet::CriticalLock lock(_pCS);
    _nDecodingCount.fetch_sub(1, std::memory_order_release);
    m_bBusy.store(false, std::memory_order_release);
    setStatus(STATUS_NONE);
    return false;
  }
  return true;
}

// The null worker tells procDecode to leave the job count alone, which this path never raised.
bool Decoder::decode() {
  if (isBusy()) return false;
  takeFromOwner();
  procDecode(this, nullptr);
  return getStatus() == STATUS_DONE;
}

void Decoder::cancel() {
  lumet::CriticalLock lock(_pCS);
  m_bCancel.store(true);
}

// Unlike cancel, which only asks, this returns once the job has ended or was found dropped.
void Decoder::stop() {
  if (!isBusy()) return;
  {
    lumet::CriticalLock lock(_pCS);
    m_bCancel.store(true);
  }
  waitIdle();
}

void Decoder::waitIdle() {
  FileManager* manager = FileManager::getInstance();
  lumet::ThreadPool* pool = manager != nullptr ? manager->getThreadPool() : nullptr;
  while (isBusy()) {
    // The callback clears the busy flag before it returns, and the pool
    // forgets the job only after that under its lock: busy and not pending
    // means the job was dropped.
    if (pool != nullptr && !pool->isJobPending(&m_job) && isBusy()) {
      endDroppedJob();
      return;
    }
    lumet::sleep(1);
  }
}

// Does the closing work of procDecode for a job that will never run. Without it the count would
// stay above 0 and stopAll would wait forever.
void Decoder::endDroppedJob() {
  File* file = m_pOwner;
  setStatus(STATUS_CANCELLED);
  if (!file->hasFlag(File::FLAG_POOL)) file->freeWorkBuffer();
  file->setState(File::STATE_STOPPED);
  {
    lumet::CriticalLock lock(_pCS);
    // fetch_sub returns the value before the subtraction, so 1 means this was the last job.
    // Earlier ones leave the flag up for those still to come.
    if (_nDecodingCount.fetch_sub(1, std::memory_order_release) == 1) _bCancelAll.store(false);
    m_bCancel.store(false);
  }
  m_bBusy.store(false, std::memory_order_release);
}

bool Decoder::isCancelled() const { return m_bCancel.load(std::memory_order_relaxed) || _bCancelAll.load(std::memory_order_relaxed); }

void Decoder::procDecode(void* argument, lumet::WorkerThread* worker) {
  Decoder* decoder = static_cast<Decoder*>(argument);
  File* file = decoder->m_pOwner;
  const s32 method = decoder->m_nCompressionMethod;
  if (method >= 0 && method < kDecompressorCount) _pfnDecompressorTbl[method](decoder, worker);

  if (!file->hasFlag(File::FLAG_POOL)) file->freeWorkBuffer();
  s32 state;
  switch (decoder->getStatus()) {
    case STATUS_DONE:
      // The callback takes precedence: a pool file that has one becomes STATE_DECODED, not
      // STATE_POOL_LOADED.
      state = file->m_pCallback != nullptr    ? File::STATE_DECODED
              : file->hasFlag(File::FLAG_POOL) ? File::STATE_POOL_LOADED
                                               : File::STATE_LOADED;
      break;
    case STATUS_FAILED:
      state = File::STATE_FAILED;
      break;
    default:
      state = File::STATE_STOPPED;
      break;
  }
  // The file's state publishes the decoded data and the freed work buffer.
  file->setState(state);

  if (worker != nullptr) {
    lumet::CriticalLock lock(_pCS);
    if (_nDecodingCount.fetch_sub(1, std::memory_order_release) == 1) _bCancelAll.store(false);
    decoder->m_bCancel.store(false);
  }
  // The last write to the decoder: after it the owner may delete it.
  decoder->m_bBusy.store(false, std::memory_order_release);
}

// Wanting 100 bytes from 80 stored fails, while a size of 0 succeeds even with null buffers.
int Decoder::decompressorRAW(Decoder* decoder, lumet::WorkerThread*) {
  decoder->setStatus(STATUS_RUNNING);
  // A copy never reads past the stored data.
  if (decoder->m_nDestinationSize > decoder->m_nSourceSize || decoder->m_nDestinationSize < 0 ||
      (decoder->m_nDestinationSize > 0 && (decoder->m_pSource == nullptr || decoder->m_pDestination == nullptr))) {
    decoder->setStatus(STATUS_FAILED);
    return 0;
  }
  if (decoder->m_nDestinationSize > 0) {
    vud::Platform::fastMemCopy(decoder->m_pDestination, decoder->m_pSource,
                               static_cast<size_t>(decoder->m_nDestinationSize));
  }
  decoder->setStatus(STATUS_DONE);
  return 1;
}

int Decoder::decryptorRAW(Decoder* decoder, lumet::WorkerThread*) {
  decoder->setStatus(STATUS_DONE);
  return 1;
}

}  // namespace brevo
