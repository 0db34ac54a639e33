// The file manager's volume table, path rules, opening and closing, start-up
// and shut-down. Serving requests is in FileManagerExecute.cpp.
#include "base/files/FileManager.h"

#include <cstring>

#include "audio/middleware/orv_err.h"
#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileAccessor.h"
#include "base/files/RequestQueue.h"
#include "base/files/VolumeISO.h"
#include "base/platform/Platform.h"
#include "base/threads/ThreadPool.h"

namespace brevo {

FileManager* FileManager::_pInstance = nullptr;

namespace {

constexpr const char* kPlainVolumeName = "ISO";

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies at most limit - 1 characters and terminates (nothing for limit 0).
void copyCut(char* destination, const char* source, s64 limit) {
  if (limit <= 0) return;
  size_t n = std::strlen(source);
  if (static_cast<s64>(n) > limit - 1) n = static_cast<size_t>(limit - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

}  // namespace

FileManager::FileManager(lumet::ThreadPool* pool, vud::ULong workerCount, platform::InitParameter* parameters)
    : m_nVolumeCount(0),
      m_volumes{},
      m_pDefaultVolume(nullptr),
      m_pRequestQueue(nullptr),
      m_pCallbackWaitList(nullptr),
      m_pThreadPool(nullptr),
      m_bOwnThreadPool(false) {
  initialize(pool, workerCount, parameters);
}

FileManager::~FileManager() { terminate(); }

namespace {

// The audio kit reports through one error callback; the file library built on
// it sends those reports to the platform's diagnosis, like every other one.
void reportKitError(void*, const char* text) { vud::Platform::diagnosis(vud::EL_ERROR, "%s\n", text); }

}  // namespace

FileManager* FileManager::create(lumet::ThreadPool* pool, vud::ULong workerCount,
                                 platform::InitParameter* parameters) {
  if (_pInstance != nullptr || (pool == nullptr && workerCount == 0u)) return _pInstance;
  ORVERR_SetCbErr(&reportKitError, nullptr);
  FileManager* manager = new FileManager(pool, workerCount, parameters);
  if (manager == nullptr) return nullptr;
  // A manager that could not get its pool, queue or plain volume is of no
  // use: refuse it rather than fail on the first request.
  if (manager->m_pThreadPool == nullptr || manager->m_pRequestQueue == nullptr ||
      manager->m_pCallbackWaitList == nullptr || manager->m_nVolumeCount == 0) {
    delete manager;
    return nullptr;
  }
  _pInstance = manager;
  return manager;
}

void FileManager::destroy() {
  FileManager* manager = _pInstance;
  if (manager == nullptr) return;
  // Stopping the requests goes through File::stop, which needs the instance.
  manager->terminate();
  _pInstance = nullptr;
  delete manager;
}

void FileManager::initialize(lumet::ThreadPool* pool, vud::ULong workerCount, platform::InitParameter*) {
  m_nVolumeCount = 0;
  std::memset(m_volumes, 0, sizeof(m_volumes));
  m_pDefaultVolume = nullptr;
  m_pRequestQueue = nullptr;
  m_pCallbackWaitList = nullptr;

  if (pool != nullptr) {
    m_pThreadPool = pool;
    m_bOwnThreadPool = false;
  } else {
    m_pThreadPool = new lumet::ThreadPool();
    m_bOwnThreadPool = true;
    const s32 workers = workerCount > 64u ? 64 : static_cast<s32>(workerCount.get());
    if (m_pThreadPool != nullptr && !m_pThreadPool->initialize(workers)) {
      delete m_pThreadPool;
      m_pThreadPool = nullptr;
    }
  }

  m_pRequestQueue = new RequestQueue();
  m_pCallbackWaitList = new CallbackWaitList();
  if (m_pRequestQueue != nullptr && !m_pRequestQueue->isValid()) {
    delete m_pRequestQueue;
    m_pRequestQueue = nullptr;
  }
  if (m_pCallbackWaitList != nullptr && !m_pCallbackWaitList->isValid()) {
    delete m_pCallbackWaitList;
    m_pCallbackWaitList = nullptr;
  }
  Decoder::initialize();

  VolumeISO* plain = new VolumeISO();
  if (plain != nullptr) {
    if (plain->open("", Volume::kDefaultSectorSize) && registerVolume(plain, kPlainVolumeName)) {
      m_pDefaultVolume = &m_volumes[0];
    } else {
      delete plain;
    }
  }
}

void FileManager::terminate() {
  if (m_pRequestQueue == nullptr && m_pCallbackWaitList == nullptr && m_pThreadPool == nullptr &&
      m_nVolumeCount == 0) {
    return;  // terminated already
  }
  if (m_pRequestQueue != nullptr) m_pRequestQueue->stopAll();
  Decoder::stopAll();
  if (m_bOwnThreadPool && m_pThreadPool != nullptr) {
    m_pThreadPool->cancel();
    m_pThreadPool->getAllIdleEvent()->wait(-1);
    m_pThreadPool->terminate();
    delete m_pThreadPool;
  }
  m_pThreadPool = nullptr;
  m_bOwnThreadPool = false;
  Decoder::terminate();
  delete m_pCallbackWaitList;
  m_pCallbackWaitList = nullptr;
  delete m_pRequestQueue;
  m_pRequestQueue = nullptr;

  // Slot 0 holds the plain volume this manager made; volumes registered by
  // callers are theirs.
  if (m_volumes[0].used != 0 && std::strcmp(m_volumes[0].name, kPlainVolumeName) == 0) {
    Volume* plain = m_volumes[0].pVolume;
    if (plain != nullptr) {
      plain->close();
      delete plain;
    }
  }
  m_nVolumeCount = 0;
  std::memset(m_volumes, 0, sizeof(m_volumes));
  m_pDefaultVolume = nullptr;
}

bool FileManager::registerVolume(Volume* volume, const char* name) {
  if (volume == nullptr || name == nullptr || name[0] == '\0') return false;
  if (std::strlen(name) > kVolumeNameSize - 1 || searchVolume(name) != nullptr) return false;
  for (VOLUME_SLOT& slot : m_volumes) {
    if (slot.used != 0) continue;
    std::memcpy(slot.name, name, std::strlen(name) + 1);
    slot.pVolume = volume;
    slot.used = 1;
    ++m_nVolumeCount;
    return true;
  }
  return false;
}

Volume* FileManager::unregisterVolume(const char* name) {
  if (name == nullptr || std::strcmp(name, kPlainVolumeName) == 0) return nullptr;
  VOLUME_SLOT* slot = searchVolume(name);
  if (slot == nullptr) return nullptr;
  Volume* volume = slot->pVolume;
  // The default may keep pointing at the emptied slot: paths without a
  // volume part then fail until a new default is set.
  std::memset(slot, 0, sizeof(*slot));
  --m_nVolumeCount;
  return volume;
}

bool FileManager::setDefaultVolume(const char* name) {
  VOLUME_SLOT* slot = searchVolume(name);
  if (slot == nullptr) return false;
  m_pDefaultVolume = slot;
  return true;
}

FileManager::VOLUME_SLOT* FileManager::searchVolume(const char* name) {
  if (name == nullptr) return nullptr;
  for (VOLUME_SLOT& slot : m_volumes) {
    if (slot.used != 0 && std::strcmp(slot.name, name) == 0) return &slot;
  }
  return nullptr;
}

bool FileManager::splitPath(const char* path, char* volumeName, char* localPath, vud::Long volumeLength,
                            vud::Long localLength) {
  if (volumeName != nullptr && volumeLength > 0) volumeName[0] = '\0';
  if (localPath != nullptr && localLength > 0) localPath[0] = '\0';
  if (path == nullptr || volumeName == nullptr || localPath == nullptr) return false;

  s32 colon = -1;
  for (s32 i = 0; i < volumeLength && path[i] != '\0'; ++i) {
    if (path[i] == ':') {
      colon = i;
      break;
    }
  }
  // No colon: no volume part. A drive letter ("X:") or "MFS:" is a prefix of
  // the host path itself, not a volume either.
  const bool driveLetter = colon == 1 && isAsciiLetter(path[0]);
  const bool memoryFile = colon == 3 && std::strncmp(path, "MFS", 3) == 0;
  if (colon < 0 || driveLetter || memoryFile) {
    copyCut(localPath, path, localLength);
    return false;
  }
  if (colon < volumeLength) {
    std::memcpy(volumeName, path, static_cast<size_t>(colon));
    volumeName[colon] = '\0';
  }
  copyCut(localPath, path + colon + 1, localLength);
  return true;
}

void FileManager::fixFilePath(char*, vud::Long) {}

FileManager::VOLUME_SLOT* FileManager::resolve(const char* path, char* volumeName, char* localPath) {
  if (path == nullptr) return nullptr;
  const bool named = splitPath(path, volumeName, localPath, kVolumeNameLimit, kLocalPathLimit);
  // A local path cut to fit would name another file: refuse it.
  const size_t localLength = named ? std::strlen(path) - std::strlen(volumeName) - 1 : std::strlen(path);
  if (localLength > static_cast<size_t>(kLocalPathLimit - 1)) return nullptr;
  VOLUME_SLOT* slot = named ? searchVolume(volumeName) : m_pDefaultVolume;
  if (slot == nullptr || slot->used == 0 || slot->pVolume == nullptr) return nullptr;
  return slot;
}

bool FileManager::open(File* file, const char* path) {
  if (file == nullptr) return false;
  char volumeName[kVolumeNameSize];
  char localPath[kLocalPathLimit];
  VOLUME_SLOT* slot = resolve(path, volumeName, localPath);
  if (slot == nullptr) return false;
  Volume* volume = slot->pVolume;

  File::ATTR_INFO attributes{};
  const bool async = file->hasFlag(File::FLAG_ASYNC);
  FileAccessor* accessor =
      async ? volume->getAsyncAccessor(localPath, &attributes) : volume->createSyncAccessor(localPath, &attributes);
  if (accessor == nullptr) return false;

  // Sizes are checked in 64 bits before anything is sized from them: a file
  // beyond the cap, a real size beyond the size, or stored data that would
  // not fit the destination of a file read without decoding is refused.
  const bool decoding = attributes.nCompressionMethod != 0 || attributes.nSecondMethod != 0;
  const s64 sector = volume->getSectorSize();
  const s64 size = decoding ? static_cast<s64>(attributes.nSize)
                            : (static_cast<s64>(attributes.nSize) + sector - 1) / sector * sector;
  const s64 stored = attributes.nStoredSize;
  const bool sane = attributes.nSize >= 0 && stored >= 0 && attributes.nRealSize >= 0 &&
                    size <= File::kMaxFileSize && stored <= File::kMaxFileSize &&
                    attributes.nRealSize <= size && attributes.nStartSector >= 0 &&
                    (decoding || (stored + sector - 1) / sector * sector <= size);
  if (!sane) {
    if (async) {
      volume->closeAsyncAccessor(accessor);
    } else {
      accessor->close();
      delete accessor;
    }
    return false;
  }

  file->m_nFlags &= ~File::FLAG_POOL;
  file->m_pAccessor = accessor;
  file->m_pVolume = volume;
  file->m_nSecondMethod = attributes.nSecondMethod;
  file->m_nCompressionMethod = attributes.nCompressionMethod;
  file->m_nStartSector = attributes.nStartSector;
  file->m_nStoredSize = attributes.nStoredSize;
  file->m_nRealSize = attributes.nRealSize;
  file->m_nSize = static_cast<s32>(size);
  return true;
}

bool FileManager::close(File* file) {
  if (file == nullptr) return false;
  const s32 state = file->getState();
  if (state == File::STATE_READING || state == File::STATE_DECODING) return false;

  if (file->hasFlag(File::FLAG_ASYNC) || file->m_nChain == File::CHAIN_QUEUE) {
    if (file->m_nChain == File::CHAIN_QUEUE && m_pRequestQueue != nullptr) {
      if (m_pRequestQueue->getHead() == file) {
        file->stop();
        if (m_pRequestQueue->getHead() == file) m_pRequestQueue->removeRequest();
      } else {
        m_pRequestQueue->remove(file);
      }
    }
  }
  if (file->m_pAccessor != nullptr) {
    if (file->hasFlag(File::FLAG_ASYNC)) {
      if (file->m_pVolume != nullptr) file->m_pVolume->closeAsyncAccessor(file->m_pAccessor);
    } else {
      file->m_pAccessor->close();
      delete file->m_pAccessor;
    }
  }
  file->m_pAccessor = nullptr;
  return true;
}

bool FileManager::loadRequest(File* file) {
  m_pRequestQueue->addRequest(file);
  return true;
}

void FileManager::cancelAll() {
  File* head = m_pRequestQueue->getHead();
  if (head != nullptr) {
    head->cancel();
    // A cancel can take a head whose read had completed off the queue: then
    // every request left is stopped.
    if (m_pRequestQueue->getHead() == head) {
      m_pRequestQueue->stopAllExceptHead();
    } else {
      m_pRequestQueue->stopAll();
    }
  }
  Decoder::cancelAll();
}

void FileManager::stopAll() {
  if (m_pRequestQueue->getCount() != 0) m_pRequestQueue->stopAll();
  Decoder::stopAll();
}

bool FileManager::isStoppedAll() { return m_pRequestQueue->getCount() == 0 && Decoder::isStoppedAll(); }

}  // namespace brevo
