// Serving the request queue once per frame: starting and polling the head's
// read, handing compressed data to decode jobs, completion callbacks on the
// main thread, and the two kinds of streaming requests.
#include <cstring>

#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileAccessor.h"
#include "base/files/FileManager.h"
#include "base/files/RequestQueue.h"
#include "base/files/Volume.h"
#include "audio/middleware/osqm.h"

namespace brevo {

namespace {

// Both streaming kinds answer true, so a request that continueStreamInfo switches from
// FLAG_STREAM_INFO to FLAG_STREAM_CALLBACK stays on the streaming path throughout.
bool isStreaming(const File* file) {
  return (file->getFlags() & (File::FLAG_STREAM_CALLBACK | File::FLAG_STREAM_INFO)) != 0;
}

}  // namespace

void FileManager::execute() {
  executeRead();
  executeCallbackWaitList();
  OSQM_ExecMain();
}

void FileManager::executeRead() {
  m_pRequestQueue->sort();
  for (;;) {
    File* head = m_pRequestQueue->getHead();
    if (head == nullptr) return;

    if (head->getState() == File::STATE_OPEN && head->m_pAccessor == nullptr) {
      // The head acquires its accessor again. The attributes must be those
      // the file was opened with: the caller sized its buffer from them.
      const s32 size = head->m_nSize;
      const s32 stored = head->m_nStoredSize;
      const s32 start = head->m_nStartSector;
      // open rewrites the sizes and start sector and clears FLAG_POOL, so the old values must be
      // taken before the call. Without the restored flags a pool file would be read straight into
      // its destination.
      const s32 flags = head->m_nFlags;
      if (!open(head, head->m_pPath)) {
        head->setState(File::STATE_FAILED);
        m_pRequestQueue->removeRequest();
        return;
      }
      head->m_nFlags = flags;
      if (head->m_nSize != size || head->m_nStoredSize != stored || head->m_nStartSector != start) {
        failHead(head);
        return;
      }
    }

    switch (head->getState()) {
      case File::STATE_OPEN:
        if (!startHead(head)) return;
        break;
      case File::STATE_READING:
        if (!checkHead(head)) return;
        break;
      case File::STATE_POOL_LOADED: {
        m_pRequestQueue->removeRequest();
        // STATE_DECODING is set before decodeRequest because the job writes the final state
        // itself; set afterwards, it could overwrite a result already there.
        head->setState(File::STATE_DECODING);
        if (head->m_pCallback != nullptr) m_pCallbackWaitList->append(head);
        if (head->m_pDestination == nullptr || head->m_pDecoder == nullptr || !head->m_pDecoder->decodeRequest()) {
          m_pCallbackWaitList->remove(head);
          head->setState(File::STATE_FAILED);
        }
        break;
      }
      default:
        // Stopped or failed: the request leaves the queue. No other state
        // can stand at the head; should one, it must not block the queue.
        m_pRequestQueue->removeRequest();
        break;
    }

    // A finished head lets the next open request start in the same frame. Once started, that
    // request is in STATE_READING, so the loop ends here and its first poll waits for the next
    // executeRead.
    File* next = m_pRequestQueue->getHead();
    if (next == nullptr || next->getState() != File::STATE_OPEN) return;
  }
}

void FileManager::deliver(File* file, s32 busyState) {
  if (file->m_pCallback != nullptr) file->m_pCallback(file->m_pDestination, file->m_nRealSize, file->m_pUserData);
  // Unless the callback closed or reopened the file.
  if (file->getState() != busyState) return;
  // The state moves on before the close because FileManager::close refuses a file in STATE_READING
  // or STATE_DECODING.
  if (file->hasFlag(File::FLAG_AUTO_BUFFER)) {
    file->setState(File::STATE_LOADED);
    file->close();
  } else {
    // A pool file goes back to STATE_POOL_LOADED, the state from which executeRead posts a decode
    // without reading the file again.
    file->setState(file->hasFlag(File::FLAG_POOL) ? File::STATE_POOL_LOADED : File::STATE_LOADED);
  }
}

void FileManager::failHead(File* head) {
  head->freeWorkBuffer();
  head->setState(File::STATE_FAILED);
  if (m_pRequestQueue->getHead() == head) m_pRequestQueue->removeRequest();
  if (head->hasFlag(File::FLAG_AUTO_BUFFER)) {
    head->close();
  } else if (head->m_pAccessor != nullptr && head->hasFlag(File::FLAG_ASYNC)) {
    if (head->m_pVolume != nullptr) head->m_pVolume->closeAsyncAccessor(head->m_pAccessor);
    // Clearing the pointer keeps a later FileManager::close from handing the same accessor back to
    // the volume twice.
    head->m_pAccessor = nullptr;
  }
}

void FileManager::finishAndClose(File* head) {
  // A callback that ran just before may already have taken this file off the queue; without the
  // test, another file's request would be removed instead.
  if (m_pRequestQueue->getHead() == head) m_pRequestQueue->removeRequest();
  head->close();
}

bool FileManager::startHead(File* head) {
  FileAccessor* accessor = head->m_pAccessor;
  const s32 sector = head->sectorSize();
  // Exact for files read without decoding, since open rounds their size up to whole sectors: with
  // 2048-byte sectors, 5000 bytes become 6144, so 3 sectors. Decoded files keep their unrounded
  // size, but their branch uses storedSectors instead.
  const s32 sizeSectors = head->m_nSize / sector;
  if (accessor == nullptr) {
    failHead(head);
    return false;
  }

  if (head->needsDecoding() || head->hasFlag(File::FLAG_POOL)) {
    if (head->m_pWorkBuffer == nullptr && !head->allocateWorkBuffer()) {
      if (head->hasFlag(File::FLAG_POOL)) {
        vud::Platform::dprintf(2, "brevo::FileManager::executeRead() : buffer allocate failed.\n");
      }
      failHead(head);
      return false;
    }
    // Compressed and pool files are read as stored into the work buffer; the destination is not
    // touched until a decode. The count is kept so that checkHead can tell a short read from a
    // full one.
    head->m_nRequestedSectors = head->storedSectors();
    accessor->setRange(head->m_nStartSector, head->m_nRequestedSectors);
    accessor->readRequest(head->m_pWorkBuffer, head->m_nRequestedSectors);
  } else if (isStreaming(head)) {
    StreamInfo* info = head->m_pStreamInfo;
    info->heldBytes = 0;
    info->totalBytes = 0;
    // The range spans the whole file although only the header or first chunk is requested. The
    // later streaming steps call readRequest without a new range and rely on the accessor carrying
    // on where the last read ended.
    accessor->setRange(head->m_nStartSector, sizeSectors);
    const s32 sectors = head->hasFlag(File::FLAG_STREAM_INFO) ? info->headerSectors : info->chunkSectors;
    head->m_nRequestedSectors = sectors;
    accessor->readRequest(info->buffer0, sectors);
  } else {
    head->m_nRequestedSectors = sizeSectors;
    accessor->setRange(head->m_nStartSector, sizeSectors);
    accessor->readRequest(head->m_pDestination, sizeSectors);
  }
  head->setState(File::STATE_READING);
  return true;
}

bool FileManager::checkHead(File* head) {
  FileAccessor* accessor = head->m_pAccessor;
  s32 status = accessor != nullptr ? accessor->getStatus() : FileAccessor::STATUS_ERROR;
  if (status == FileAccessor::STATUS_READING) return false;
  // A cancel takes effect only after the accessor has left STATUS_READING, so the buffers are not
  // released under a running read. Even a read that completed then ends as stopped.
  if (head->hasFlag(File::FLAG_CANCELLED)) status = FileAccessor::STATUS_IDLE;

  if (status == FileAccessor::STATUS_COMPLETE && isStreaming(head)) {
    if (head->hasFlag(File::FLAG_STREAM_INFO)) {
      continueStreamInfo(head);
    } else {
      continueStream(head);
    }
    return true;
  }
  // A whole-file read that delivered fewer sectors than asked left part of
  // the buffer unfilled: it ends like a failed read, never as a success.
  if (status == FileAccessor::STATUS_COMPLETE && accessor->getReadSectorCount() < head->m_nRequestedSectors) {
    status = FileAccessor::STATUS_ERROR;
  }

  if (status == FileAccessor::STATUS_COMPLETE) {
    m_pRequestQueue->removeRequest();
    // A pool read ends without a callback. The stored data waits in the work buffer until a later
    // request brings the file to the head in STATE_POOL_LOADED.
    if (head->hasFlag(File::FLAG_POOL)) {
      head->setState(File::STATE_POOL_LOADED);
    } else if (head->needsDecoding()) {
      // The state is set before the job is posted: the job writes the final
      // one.
      head->setState(File::STATE_DECODING);
      if (head->m_pCallback != nullptr) m_pCallbackWaitList->append(head);
      if (head->m_pDecoder == nullptr || !head->m_pDecoder->decodeRequest()) {
        // This also runs for a file without a callback, which was never appended, so remove has to
        // accept a file that is not in the list.
        m_pCallbackWaitList->remove(head);
        head->freeWorkBuffer();
        head->setState(File::STATE_FAILED);
      }
    } else {
      deliver(head, File::STATE_READING);
    }
    return true;
  }

  // Stopped or error.
  head->freeWorkBuffer();
  StreamInfo* info = head->m_pStreamInfo;
  if (head->hasFlag(File::FLAG_AUTO_BUFFER)) {
    finishAndClose(head);
  } else if (head->hasFlag(File::FLAG_STREAM_CALLBACK)) {
    // Null data with length 0 tells the stream's owner that the read was stopped or failed.
    if (info->endCallback != nullptr) info->endCallback(info->dataUserData, nullptr, 0);
    finishAndClose(head);
  } else if (head->hasFlag(File::FLAG_STREAM_INFO)) {
    if (info->phase == STREAM_HEADER_START) {
      if (info->endCallback != nullptr) info->endCallback(info->headerUserData, nullptr, 0);
    } else if (info->endCallback != nullptr && info->endCallback(info->headerCompleteUserData, nullptr, 0) == 0) {
      return false;  // asked again on the next frame
    }
    finishAndClose(head);
  } else {
    // Leaves the queue at the next executeRead.
    head->setState(File::STATE_STOPPED);
  }
  return true;
}

void FileManager::continueStream(File* head) {
  StreamInfo* info = head->m_pStreamInfo;
  const s64 sector = head->sectorSize();
  const s64 chunkBytes = static_cast<s64>(info->chunkSectors) * sector;
  const s64 bytes = static_cast<s64>(head->m_pAccessor->getReadSectorCount()) * sector;
  info->totalBytes = static_cast<s32>(info->totalBytes + bytes);
  s64 held = info->heldBytes + bytes;
  // The size is a whole number of sectors here, so the remainder drops below one sector only when
  // everything has been read.
  const bool last = static_cast<s64>(head->m_nSize) - info->totalBytes < sector;
  // A threshold above what a buffer holds could never be reached.
  const s64 threshold = info->threshold < chunkBytes ? static_cast<s64>(info->threshold) : chunkBytes;
  u8* buffers[2] = {static_cast<u8*>(info->buffer0), static_cast<u8*>(info->buffer1)};
  u8* current = buffers[info->currentBuffer & 1];

  if (held >= threshold || last) {
    s64 used = held;
    // The callback returns how many bytes it used: a negative answer ends the stream, and more
    // than was held is cut to what was held. Without a callback all data counts as used.
    if (info->dataCallback != nullptr) used = info->dataCallback(info->dataUserData, current, static_cast<s32>(held)).get();
    if (used < 0) {
      finishAndClose(head);
      return;
    }
    if (used > held) used = held;
    if (used > 0) {
      held -= used;
      const s32 other = (info->currentBuffer & 1) ^ 1;
      // Unused bytes move to the front of the other buffer and the next read is appended to them.
      // The bytes just handed out stay untouched in the old buffer during that read.
      std::memmove(buffers[other], current + used, static_cast<size_t>(held));
      info->currentBuffer = other;
      current = buffers[other];
    }
    // After the last read the stream goes on only while the callback keeps taking part of the
    // data; taking nothing ends it, since no new data can follow.
    if (last && (held == 0 || used == 0)) {
      finishAndClose(head);
      return;
    }
  }
  info->heldBytes = static_cast<s32>(held);
  // Rounding down keeps the read inside the buffer: with a chunk of 8192 bytes, 2048-byte sectors
  // and 3000 bytes held, 2 sectors are asked for and end at byte 7096.
  const s32 sectors = static_cast<s32>((chunkBytes - held) / sector);
  head->m_nRequestedSectors = sectors;
  head->m_pAccessor->readRequest(current + held, sectors);
}

// Each call advances one phase: the first read yields the full header length, the rest of the
// header is read, the header is offered until accepted, then the request becomes a plain chunk
// stream.
void FileManager::continueStreamInfo(File* head) {
  StreamInfo* info = head->m_pStreamInfo;
  const s64 sector = head->sectorSize();

  if (info->phase == STREAM_HEADER_START) {
    const s64 readBytes = static_cast<s64>(head->m_pAccessor->getReadSectorCount()) * sector;
    info->totalBytes = static_cast<s32>(static_cast<s64>(info->headerSectors) * sector);
    s64 length = 0;
    if (info->headerCallback != nullptr) length = info->headerCallback(info->headerUserData, info->buffer0, info->totalBytes).get();
    if (length <= 0 || length > File::kMaxFileSize) {
      finishAndClose(head);
      return;
    }
    // A header of 5000 bytes with 2048-byte sectors takes 3 sectors; if 1 was read at first, 2
    // remain and go in at offset 2048. The count never falls below the first request, so the copy
    // of the data already read fits.
    s64 sectors = (length + sector - 1) / sector;
    if (sectors < info->headerSectors) sectors = info->headerSectors;
    u8* header = static_cast<u8*>(vud::Platform::raw_malloc(static_cast<size_t>(sectors * sector)));
    if (header == nullptr) {
      finishAndClose(head);
      return;
    }
    std::memcpy(header, info->buffer0, static_cast<size_t>(readBytes));
    // Past the end of the file the header stays zero, never stale memory.
    std::memset(header + readBytes, 0, static_cast<size_t>(sectors * sector - readBytes));
    vud::Platform::raw_free(info->buffer0);
    info->buffer0 = nullptr;
    info->buffer1 = header;
    info->phase = STREAM_HEADER_READ;
    const s64 remaining = sectors - readBytes / sector;
    info->headerSectors = static_cast<s32>(sectors);
    // With nothing left to read, no request is made, and the next checkHead goes on from the
    // completed status of the first read.
    if (remaining > 0) {
      head->m_nRequestedSectors = static_cast<s32>(remaining);
      head->m_pAccessor->readRequest(header + readBytes, static_cast<s32>(remaining));
    }
    return;
  }

  if (info->phase == STREAM_HEADER_READ || info->phase == STREAM_HEADER_REPEAT) {
    const s32 headerBytes = static_cast<s32>(static_cast<s64>(info->headerSectors) * sector);
    if (info->phase == STREAM_HEADER_READ) info->totalBytes = headerBytes;
    s64 answer = 1;
    if (info->headerCompleteCallback != nullptr) {
      answer = info->headerCompleteCallback(info->headerCompleteUserData, info->buffer1, headerBytes).get();
    }
    // An answer of 0 leaves the header in place and starts no read, so the same header is offered
    // again on a later frame.
    if (answer == 0) {
      info->phase = STREAM_HEADER_REPEAT;
      return;
    }
    if (answer < 0) {
      finishAndClose(head);
      return;
    }
    const s64 chunkBytes = static_cast<s64>(info->chunkSectors) * sector;
    // Both chunk buffers share one allocation that starts at buffer0, so from here on buffer1 must
    // not be freed by itself. The chunk size is checked against the cap before it is doubled.
    void* block = chunkBytes <= File::kMaxFileSize ? vud::Platform::raw_malloc(static_cast<size_t>(2 * chunkBytes)) : nullptr;
    if (block == nullptr) {
      finishAndClose(head);
      return;
    }
    // The header is freed only once the new block exists, so a failed allocation leaves the
    // stream's buffers as they were. The pointer given to the header callback is invalid from here
    // on.
    vud::Platform::raw_free(info->buffer1);
    info->buffer0 = block;
    info->buffer1 = static_cast<u8*>(block) + chunkBytes;
    info->currentBuffer = 0;
    info->heldBytes = 0;
    info->phase = STREAM_DATA;
    // This swap of flags sends the next completed read to continueStream; totalBytes already
    // counts the header, so the end of the file is still found correctly.
    head->m_nFlags = (head->m_nFlags & ~File::FLAG_STREAM_INFO) | File::FLAG_STREAM_CALLBACK;
    head->m_nRequestedSectors = info->chunkSectors;
    head->m_pAccessor->readRequest(info->buffer0, info->chunkSectors);
  }
}

void FileManager::executeCallbackWaitList() {
  File* file = m_pCallbackWaitList->getFirst();
  while (file != nullptr) {
    // The link is read before remove can take the file out of the list. Files still decoding are
    // passed over and looked at again on the next frame.
    File* next = file->m_pNext;
    const s32 state = file->getState();
    if (state == File::STATE_DECODED) {
      m_pCallbackWaitList->remove(file);
      deliver(file, File::STATE_DECODED);
      // The callback may have closed other files of the list: start over
      // from the first file still waiting (the ones served have left).
      next = m_pCallbackWaitList->getFirst();
    } else if (state == File::STATE_STOPPED || state == File::STATE_FAILED) {
      // Stopped and failed files leave the list without their completion callback being called.
      m_pCallbackWaitList->remove(file);
    }
    file = next;
  }
}

}  // namespace brevo
