// The file manager's audio playback starters: a volume path handed to the
// audio middleware's talk handles.
#include "base/files/FileManager.h"

#include <cstdio>
#include <cstring>

#include "audio/middleware/osqt.h"
#include "base/files/File.h"
#include "base/files/Volume.h"

namespace brevo {

namespace {

// An archive entry as the sector range of the host file that holds it;
// false when the entry is unknown.
bool archiveRange(Volume* volume, const char* localPath, const char** host, s32* start, s32* sectors) {
  File::ATTR_INFO attributes{};
  if (!volume->getFileAttribute(localPath, &attributes) || attributes.pVolume == nullptr || attributes.nSize < 0 ||
      attributes.nStartSector < 0)
    return false;
  *host = attributes.pVolume->getVolumePath();
  *start = attributes.nStartSector;
  *sectors = static_cast<s32>((static_cast<s64>(attributes.nSize) + OSQT_SCT_LEN - 1) / OSQT_SCT_LEN);
  return true;
}

}  // namespace

bool FileManager::OSQT_StartFname(_osq_talk* talk, const char* path) {
  char volumeName[kVolumeNameSize];
  char localPath[kLocalPathLimit];
  VOLUME_SLOT* slot = resolve(path, volumeName, localPath);
  if (slot == nullptr) return false;
  Volume* volume = slot->pVolume;
  if (volume->isPlain()) {
    ::OSQT_StartFname(talk, localPath);
    return true;
  }
  const char* host = nullptr;
  s32 start = 0, sectors = 0;
  if (!archiveRange(volume, localPath, &host, &start, &sectors)) return false;
  ::OSQT_StartFnameRange(talk, host, start, sectors);
  return true;
}

bool FileManager::OSQT_StartFnameLp(_osq_talk* talk, char* path) {
  char volumeName[kVolumeNameSize];
  char localPath[kLocalPathLimit];
  VOLUME_SLOT* slot = resolve(path, volumeName, localPath);
  if (slot == nullptr) return false;
  Volume* volume = slot->pVolume;
  if (!volume->isPlain()) {
    const char* host = nullptr;
    s32 start = 0, sectors = 0;
    if (!archiveRange(volume, localPath, &host, &start, &sectors)) return false;
    ::OSQT_StartFnameRangeLp(talk, host, start, sectors);
    return true;
  }
  // The rewritten path is never longer than the one the caller passed.
  const size_t local = std::strlen(localPath);
  if (volumeName[0] != '\0') {
    const size_t prefix = std::strlen(volumeName) + 1;
    std::snprintf(path, prefix + local + 1, "%s:%s", volumeName, localPath);
    ::OSQT_StartFnameLp(talk, path + prefix);
  } else {
    std::memcpy(path, localPath, local + 1);
    ::OSQT_StartFnameLp(talk, path);
  }
  return true;
}

}  // namespace brevo
