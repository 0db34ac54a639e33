// The file manager's audio playback starters: a volume path handed to the
// audio middleware's talk handles.
#include "base/files/FileManager.h"

#include "audio/middleware/osqt.h"
#include "base/files/File.h"
#include "base/files/Volume.h"

namespace brevo {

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
  File::ATTR_INFO attributes{};
  if (!volume->getFileAttribute(localPath, &attributes) || attributes.pVolume == nullptr || attributes.nSize < 0 ||
      attributes.nStartSector < 0)
    return false;
  const s32 sectors = static_cast<s32>((static_cast<s64>(attributes.nSize) + OSQT_SCT_LEN - 1) / OSQT_SCT_LEN);
  ::OSQT_StartFnameRange(talk, attributes.pVolume->getVolumePath(), attributes.nStartSector, sectors);
  return true;
}

}  // namespace brevo
