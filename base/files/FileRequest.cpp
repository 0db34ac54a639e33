// The asynchronous side of brevo::File: queuing requests, cancel and stop.
// The queue itself is served by FileManager::executeRead.
#include <cstring>

#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileAccessor.h"
#include "base/files/FileManager.h"
#include "base/files/RequestQueue.h"
#include "base/files/Volume.h"
#include "base/threads/Thread.h"

namespace brevo {

// Stores the caller's destination and completion data in the file and queues it. The file must
// already be open for asynchronous use, and the destination stays the caller's memory.
bool File::loadRequest(void* destination, CompletionCallback callback, void* userData, vud::ULong priority) {
  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr || !hasFlag(FLAG_ASYNC) || destination == nullptr) return false;
  // Only an open, idle file is queued: a loaded file at the head would
  // never leave the queue, and a file linked twice would break its links.
  // A file whose earlier request ended is opened again first.
  if (getState() != STATE_OPEN || m_nChain != CHAIN_NONE) return false;
  freeAutoBuffer();
  m_pDestination = destination;
  m_pCallback = callback;
  m_pUserData = userData;
  m_nPriority = priority;
  return manager->loadRequest(this);
}

// Opens the path itself and sizes the buffer from the opened file, so open must come before the
// allocation. A busy file is refused untouched; past that test the previous file is closed, and a
// later failure does not bring it back.
bool File::loadAutoRequest(const char* path, CompletionCallback callback, void* userData,
                           vud::ULong priority) {
  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr || isBusy()) return false;
  close();
  freeAutoBuffer();
  if (!open(path, true)) return false;
  // Without decoding, data arrives in whole sectors, and the spare sector takes the overrun of the
  // last one: 5000 bytes with 2048-byte sectors arrive as 6144, and the buffer holds 7048. The
  // 64-bit sum cannot wrap for a size near the 32-bit limit.
  const s64 bytes = needsDecoding() ? static_cast<s64>(m_nSize) : static_cast<s64>(m_nSize) + sectorSize();
  if (!allocateAutoBuffer(bytes)) return false;
  // With this flag, stop closes a file that is being read instead of leaving it in STATE_STOPPED.
  m_nFlags |= FLAG_AUTO_BUFFER;
  m_pCallback = callback;
  m_pUserData = userData;
  m_nPriority = priority;
  return manager->loadRequest(this);
}

// Queues a synchronously opened file with a decoder but no destination or callback. FLAG_POOL lets
// stop accept the file although FLAG_ASYNC is absent, and a file still carrying it is refused
// here.
bool File::loadRequestToPool(vud::ULong priority) {
  FileManager* manager = FileManager::getInstance();
  const s32 state = getState();
  if (manager == nullptr || state == STATE_CLOSED || hasFlag(FLAG_ASYNC) || hasFlag(FLAG_POOL)) return false;
  if (isBusy() || m_nChain != CHAIN_NONE || !createDecoder()) return false;
  m_nFlags |= FLAG_POOL;
  m_pDestination = nullptr;
  m_pCallback = nullptr;
  m_pUserData = nullptr;
  m_nPriority = priority;
  // An idle file may arrive in another state, and the queue takes a head in STATE_OPEN as not
  // started.
  setState(STATE_OPEN);
  return manager->loadRequest(this);
}

bool File::openForStream(const char* path) {
  if (FileManager::getInstance() == nullptr || isBusy()) return false;
  close();
  freeAutoBuffer();
  if (!open(path, true)) return false;
  if (needsDecoding()) {
    close();
    return false;
  }
  return true;
}

bool File::loadStreamRequest(const char* path, vud::Long chunkSectors, vud::Long threshold,
                             StreamCallback dataCallback, void* userData, vud::ULong priority) {
  if (!openForStream(path)) return false;
  // Chunks of 0 sectors would never move the stream forward.
  const s32 chunk = chunkSectors > 0 ? static_cast<s32>(chunkSectors) : kDefaultChunkSectors;
  // Both buffers share one block: 16 sectors of 2048 bytes make a 32768-byte chunk and a
  // 65536-byte block, with buffer 1 at offset 32768. A chunk above kMaxFileSize gets no block and
  // fails like a refused allocation.
  const s64 chunkBytes = static_cast<s64>(chunk) * sectorSize();
  StreamInfo* info = static_cast<StreamInfo*>(raw_malloc(sizeof(StreamInfo)));
  void* block = chunkBytes <= kMaxFileSize ? raw_malloc(static_cast<size_t>(2 * chunkBytes)) : nullptr;
  if (info == nullptr || block == nullptr) {
    raw_free(info);
    raw_free(block);
    close();
    return false;
  }
  std::memset(info, 0, sizeof(StreamInfo));
  info->dataCallback = dataCallback;
  info->dataUserData = userData;
  info->chunkSectors = chunk;
  info->threshold = threshold;
  info->buffer0 = block;
  info->buffer1 = static_cast<u8*>(block) + chunkBytes;
  // Tells releaseStreamRecord to free the record itself along with its buffer block.
  info->phase = STREAM_OWN_RECORD;
  m_pStreamInfo = info;
  m_nFlags |= FLAG_STREAM_CALLBACK;
  m_nPriority = priority;
  return FileManager::getInstance()->loadRequest(this);
}

// Streams through a record the caller owns, starting with a header block. The file keeps the
// pointer, so the record must outlive the request; it is not written to until the open and the
// allocation have succeeded.
bool File::loadStreamRequest(const char* path, StreamInfo* info, vud::Long headerBytes, vud::ULong priority) {
  if (info == nullptr || headerBytes <= 0 || headerBytes > kMaxFileSize) return false;
  if (!openForStream(path)) return false;
  const s64 sector = sectorSize();
  // Rounds up to whole sectors: 5000 bytes with 2048-byte sectors give 7047 / 2048 = 3.
  const s32 headerSectors = static_cast<s32>((static_cast<s64>(headerBytes) + sector - 1) / sector);
  void* buffer = raw_malloc(static_cast<size_t>(headerSectors * sector));
  if (buffer == nullptr) {
    close();
    return false;
  }
  info->headerSectors = headerSectors;
  info->buffer0 = buffer;
  info->buffer1 = nullptr;
  info->currentBuffer = 0;
  info->heldBytes = 0;
  info->totalBytes = 0;
  if (info->chunkSectors <= 0) info->chunkSectors = kDefaultChunkSectors;
  info->phase = STREAM_HEADER_START;
  m_pStreamInfo = info;
  m_nFlags |= FLAG_STREAM_INFO;
  m_nPriority = priority;
  return FileManager::getInstance()->loadRequest(this);
}

// Detaches the record first, so a second call finds null and does nothing. The phase decides what
// is freed, so it must still match the layout of the buffers.
void File::releaseStreamRecord() {
  StreamInfo* info = m_pStreamInfo;
  if (info == nullptr) return;
  m_pStreamInfo = nullptr;
  // In the header phases the two buffers are separate blocks; while
  // streaming buffer 1 is the second half of buffer 0's block.
  const bool separate = info->phase >= STREAM_HEADER_START && info->phase <= STREAM_HEADER_REPEAT;
  raw_free(info->buffer0);
  if (separate) raw_free(info->buffer1);
  info->buffer0 = nullptr;
  info->buffer1 = nullptr;
  if (info->phase == STREAM_OWN_RECORD) raw_free(info);
}

// Acts by state: a running read is only flagged and asked to stop, and keeps its place in the
// queue, while a completed plain read or a request waiting behind the head is taken out here. A
// head that has not started is left alone.
void File::cancel() {
  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr) return;
  RequestQueue* queue = manager->getRequestQueue();
  switch (getState()) {
    case STATE_READING: {
      const s32 status = m_pAccessor != nullptr ? m_pAccessor->getStatus() : FileAccessor::STATUS_ERROR;
      // For a stream, a complete status covers one read and not the whole request, so it is
      // flagged as well.
      const bool streaming = hasFlag(FLAG_STREAM_CALLBACK) || hasFlag(FLAG_STREAM_INFO);
      if (streaming || status != FileAccessor::STATUS_COMPLETE) {
        // executeRead sees the read stopped and ends the request.
        m_nFlags |= FLAG_CANCELLED;
        if (m_pAccessor != nullptr) m_pAccessor->stopRequest();
      } else {
        if (queue->getHead() == this) queue->removeRequest();
        freeWorkBuffer();
        setState(STATE_STOPPED);
      }
      break;
    }
    case STATE_DECODING:
      if (m_pDecoder != nullptr) m_pDecoder->cancel();
      withdraw();
      break;
    case STATE_DECODED:
      withdraw();
      setState(STATE_STOPPED);
      break;
    default:
      if (m_nChain == CHAIN_QUEUE && queue->getHead() != this) queue->remove(this);
      break;
  }
}

// Takes a running request off the queue itself, where cancel may leave that to executeRead. A read
// for an automatic or stream load ends closed; other requests end in STATE_STOPPED.
void File::stop() {
  const s32 state = getState();
  if (state == STATE_CLOSED) return;
  // Pool requests are the synchronous files that take part in the queue.
  if (!hasFlag(FLAG_ASYNC) && !hasFlag(FLAG_POOL)) return;
  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr) return;
  RequestQueue* queue = manager->getRequestQueue();

  switch (state) {
    case STATE_READING: {
      if (m_pAccessor != nullptr) m_pAccessor->stop();
      if (queue->getHead() == this) queue->removeRequest();
      if (hasFlag(FLAG_AUTO_BUFFER)) {
        close();
      } else if (hasFlag(FLAG_STREAM_CALLBACK)) {
        StreamInfo* info = m_pStreamInfo;
        if (info != nullptr && info->endCallback != nullptr) info->endCallback(info->dataUserData, nullptr, 0);
        close();
      } else if (hasFlag(FLAG_STREAM_INFO)) {
        StreamInfo* info = m_pStreamInfo;
        if (info != nullptr && info->endCallback != nullptr) {
          // The first header phase gets a single call. In later phases the callback is repeated,
          // with a sleep between calls, until it returns nonzero, and stop blocks for that long.
          if (info->phase == STREAM_HEADER_START) {
            info->endCallback(info->headerUserData, nullptr, 0);
          } else {
            while (info->endCallback(info->headerCompleteUserData, nullptr, 0) == 0) lumet::sleep(1);
          }
        }
        close();
      } else {
        freeWorkBuffer();
        setState(STATE_STOPPED);
      }
      break;
    }
    case STATE_DECODING:
      if (m_pDecoder != nullptr) m_pDecoder->stop();
      withdraw();
      freeWorkBuffer();
      setState(STATE_STOPPED);
      break;
    case STATE_DECODED:
      withdraw();
      freeWorkBuffer();
      setState(STATE_STOPPED);
      break;
    default:
      // An unstarted head stays linked here and only changes state; RequestQueue::stopAll takes it
      // off afterwards.
      if (m_nChain == CHAIN_QUEUE && queue->getHead() != this) queue->remove(this);
      freeWorkBuffer();
      setState(STATE_STOPPED);
      break;
  }
}

}  // namespace brevo
