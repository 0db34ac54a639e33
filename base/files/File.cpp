// Opening, closing and the synchronous whole-file loads of brevo::File.
#include "base/files/File.h"

#include <cstring>

#include "base/files/Decoder.h"
#include "base/files/FileAccessor.h"
#include "base/files/FileManager.h"
#include "base/files/RequestQueue.h"
#include "base/files/Volume.h"

namespace brevo {

// A new file matches what close leaves behind: STATE_CLOSED, FLAG_ASYNC, no path and no accessor,
// so close returns at once on it.
File::File()
    : m_nFlags(FLAG_ASYNC),
      m_nState(STATE_CLOSED),
      m_nPriority(kDefaultPriority),
      m_nSecondMethod(0),
      m_nCompressionMethod(0),
      m_nStartSector(0),
      m_nSize(0),
      m_nStoredSize(0),
      m_nRealSize(0),
      m_pWorkBuffer(nullptr),
      m_pWorkBufferRaw(nullptr),
      m_pDestination(nullptr),
      m_pAutoBufferRaw(nullptr),
      m_pVolume(nullptr),
      m_pDecoder(nullptr),
      m_pAccessor(nullptr),
      m_pCallback(nullptr),
      m_pUserData(nullptr),
      m_pPath(nullptr),
      m_pStreamInfo(nullptr),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      m_nRequestedSectors(0),
      m_nChain(CHAIN_NONE) {}

File::~File() {
  // close comes first because it ends a running read or decode that may still write into the auto
  // buffer, and close itself leaves that buffer allocated.
  close();
  freeAutoBuffer();
}

// STATE_DECODED counts as busy because the completion callback has not run yet. A queued request
// still reads as STATE_OPEN and is not busy.
bool File::isBusy() const {
  const s32 state = getState();
  return state == STATE_READING || state == STATE_DECODING || state == STATE_DECODED;
}

s32 File::sectorSize() const {
  return m_pVolume != nullptr ? static_cast<s32>(m_pVolume->getSectorSize())
                              : static_cast<s32>(Volume::kDefaultSectorSize);
}

// Rounds up to whole sectors: with 2048-byte sectors, 2049 stored bytes give (2049 + 2047) / 2048
// = 2, and 0 bytes give 0. The sum is formed in 64 bits so that it cannot overflow.
s32 File::storedSectors() const {
  const s64 sector = sectorSize();
  return static_cast<s32>((static_cast<s64>(m_nStoredSize) + sector - 1) / sector);
}

// Only the address stored in *raw may be freed; the returned one can lie up to 15 bytes further
// on. A block at 0x1008 gives (0x1008 + 15) & ~15 = 0x1010, and the 16 extra bytes still leave
// room for all the bytes asked for.
void* File::allocateAligned(s64 bytes, void** raw) {
  *raw = nullptr;
  if (bytes < 0 || bytes > kMaxFileSize + 2 * static_cast<s64>(Volume::kDefaultSectorSize)) return nullptr;
  void* block = raw_malloc(static_cast<size_t>(bytes) + _nAlignmentSize);
  if (block == nullptr) return nullptr;
  *raw = block;
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  return reinterpret_cast<void*>((address + _nAlignmentSize - 1) & ~static_cast<uintptr_t>(_nAlignmentSize - 1));
}

bool File::allocateWorkBuffer() {
  freeWorkBuffer();
  // Reads deliver whole sectors, so the last one can write past m_nStoredSize by almost a sector;
  // the added sector takes that tail.
  m_pWorkBuffer = allocateAligned(static_cast<s64>(m_nStoredSize) + sectorSize(), &m_pWorkBufferRaw);
  return m_pWorkBuffer != nullptr;
}

void File::freeWorkBuffer() {
  raw_free(m_pWorkBufferRaw);
  m_pWorkBufferRaw = nullptr;
  m_pWorkBuffer = nullptr;
}

bool File::allocateAutoBuffer(s64 bytes) {
  freeAutoBuffer();
  m_pDestination = allocateAligned(bytes, &m_pAutoBufferRaw);
  return m_pDestination != nullptr;
}

// Frees only a block the file allocated itself. A destination supplied by the caller has no raw
// pointer here and is merely forgotten.
void File::freeAutoBuffer() {
  raw_free(m_pAutoBufferRaw);
  m_pAutoBufferRaw = nullptr;
  m_pDestination = nullptr;
}

bool File::readStored(void* buffer) {
  if (m_pAccessor == nullptr || buffer == nullptr) return false;
  const s32 sectors = storedSectors();
  // Earlier seek or read calls may have moved the accessor, so the position is reset before the
  // whole file is read.
  if (m_pAccessor->seek(0, FileAccessor::SEEK_FROM_START) != 0) return false;
  // A read that delivers fewer sectors than asked leaves part of the buffer
  // unfilled: that is a failure, not a shorter file.
  return m_pAccessor->read(buffer, sectors) == sectors;
}

// Keeps a decoder that already exists, so loadToPool can call this whether or not open has made
// one.
bool File::createDecoder() {
  if (m_pDecoder == nullptr) m_pDecoder = new Decoder(this);
  return m_pDecoder != nullptr;
}

void File::deleteDecoder() {
  delete m_pDecoder;  // waits for a job still running on it
  m_pDecoder = nullptr;
}

// A busy file is refused before close, so its running request is left alone. Any other open file
// is closed first, even if the new path then fails to open.
bool File::open(const char* path, bool async) {
  if (isBusy() || path == nullptr) return false;
  close();
  m_nFlags = async ? FLAG_ASYNC : 0;

  const size_t length = std::strlen(path);
  m_pPath = static_cast<char*>(raw_malloc(length + 1));
  if (m_pPath == nullptr) return false;
  std::memcpy(m_pPath, path, length + 1);

  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr || !manager->open(this, path)) {
    raw_free(m_pPath);
    m_pPath = nullptr;
    m_nFlags = FLAG_ASYNC;
    return false;
  }
  // close has reset both method fields, so needsDecoding can be asked only after the manager has
  // opened the file.
  if (needsDecoding() && !createDecoder()) {
    close();
    return false;
  }
  // An asynchronous file holds no middleware handle between requests; a
  // request acquires its accessor again when it starts.
  if (async) manager->close(this);
  m_pCallback = nullptr;
  setState(STATE_OPEN);
  return true;
}

void File::withdraw() {
  FileManager* manager = FileManager::getInstance();
  if (manager == nullptr) return;
  if (m_nChain == CHAIN_WAIT_LIST) manager->getCallbackWaitList()->remove(this);
}

// Ends running work first, then releases what that work uses: accessor, decoder, work buffer. The
// auto buffer and m_nSize survive, which lets loadAuto close the file and still hand out its data.
// Data held by loadToPool sits in the work buffer and is lost here.
void File::close() {
  const s32 state = getState();
  if (state == STATE_CLOSED && m_pPath == nullptr && m_pAccessor == nullptr) return;

  if (state == STATE_READING) {
    // Waits for the read to end; otherwise it could go on writing into the work buffer freed
    // below.
    if (m_pAccessor != nullptr) m_pAccessor->stop();
    setState(STATE_STOPPED);
  } else if (state == STATE_DECODING) {
    if (m_pDecoder != nullptr) m_pDecoder->stop();
  }
  withdraw();

  FileManager* manager = FileManager::getInstance();
  if (manager != nullptr) {
    manager->close(this);
  } else if (m_pAccessor != nullptr && !hasFlag(FLAG_ASYNC)) {
    // Without a manager nobody else can release a synchronous accessor.
    m_pAccessor->close();
    delete m_pAccessor;
  }
  // Cleared on both paths, so that the file keeps no pointer to an accessor released above.
  m_pAccessor = nullptr;

  deleteDecoder();
  raw_free(m_pPath);
  m_pPath = nullptr;
  freeWorkBuffer();
  releaseStreamRecord();

  m_nFlags = FLAG_ASYNC;
  m_nSecondMethod = 0;
  m_nCompressionMethod = 0;
  m_pVolume = nullptr;
  setState(STATE_CLOSED);
}

s32 File::seek(vud::Long sectors, SeekMethod method) {
  if (getState() == STATE_CLOSED || hasFlag(FLAG_ASYNC) || m_pAccessor == nullptr) return -1;
  return m_pAccessor->seek(sectors, static_cast<FileAccessor::SeekMethod>(method));
}

// Moves the accessor's position, and the buffer must hold the full number of sectors asked for.
// The result is the accessor's sector count, which can be smaller than the request.
s32 File::read(void* buffer, vud::Long sectors) {
  if (getState() == STATE_CLOSED || hasFlag(FLAG_ASYNC) || m_pAccessor == nullptr || buffer == nullptr) {
    return -1;
  }
  return m_pAccessor->read(buffer, sectors);
}

void* File::getRawHandle() const {
  if (getState() == STATE_CLOSED || hasFlag(FLAG_ASYNC) || needsDecoding() || m_pAccessor == nullptr) {
    return nullptr;
  }
  return m_pAccessor->getRawHandle();
}

bool File::load(void* destination) {
  const s32 state = getState();
  if (state == STATE_CLOSED) return true;
  freeAutoBuffer();
  // The stored bytes already lie in the work buffer, so only the decoder runs. That holds for
  // uncompressed files too, where decoding is a plain copy. The work buffer is not freed here.
  if (state == STATE_POOL_LOADED) {
    if (destination == nullptr) return false;
    m_pDestination = destination;
    return m_pDecoder != nullptr && m_pDecoder->decode();
  }
  if (hasFlag(FLAG_ASYNC)) return true;
  // A synchronous file is busy only while a pool request reads it.
  if (destination == nullptr || isBusy()) return false;

  if (needsDecoding()) {
    if (!allocateWorkBuffer()) return false;
    bool ok = readStored(m_pWorkBuffer);
    if (ok) {
      // The decoder takes its destination from the file, so this must be set before decode is
      // called.
      m_pDestination = destination;
      ok = m_pDecoder != nullptr && m_pDecoder->decode();
    }
    freeWorkBuffer();
    return ok;
  }
  // Without decoding, whole sectors go straight into the caller's buffer: a 3000-byte file writes
  // 4096 bytes, which is why getSize is rounded up for such files.
  return readStored(destination);
}

// Opens, loads and closes in one call. The data stays reachable through getBuffer until
// freeAutoBuffer, another load or the destructor releases it. A failed read also leaves the buffer
// allocated, so the result must be checked before the contents are used.
bool File::loadAuto(const char* path) {
  if (isBusy()) return false;
  close();
  freeAutoBuffer();
  if (!open(path, false)) return false;

  bool ok = false;
  if (needsDecoding()) {
    if (allocateAutoBuffer(m_nSize) && allocateWorkBuffer()) {
      ok = readStored(m_pWorkBuffer) && m_pDecoder != nullptr && m_pDecoder->decode();
    }
    freeWorkBuffer();
  } else if (allocateAutoBuffer(static_cast<s64>(m_nSize) + sectorSize())) {
    ok = readStored(m_pDestination);
  }
  close();
  return ok;
}

// Needs an open synchronous file. It keeps the stored bytes undecoded in the work buffer, and a
// later load expands them into the caller's destination. The decoder is created even for
// uncompressed files, because load uses it for every pooled file.
bool File::loadToPool() {
  const s32 state = getState();
  if (state == STATE_CLOSED || hasFlag(FLAG_ASYNC) || hasFlag(FLAG_POOL) || isBusy()) return false;
  if (!allocateWorkBuffer()) return false;
  // A pool whose read failed would later decode garbage as a success, so it
  // is not kept.
  if (!readStored(m_pWorkBuffer) || !createDecoder()) {
    freeWorkBuffer();
    return false;
  }
  m_nFlags |= FLAG_POOL;
  setState(STATE_POOL_LOADED);
  return true;
}

}  // namespace brevo
