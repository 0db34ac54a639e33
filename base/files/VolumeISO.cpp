/*
 * Opens plain host files and derives their attributes from the opened accessor. Both accessor
 * getters and the attribute query go through openAccessor, which returns an open accessor with the
 * attributes filled in, or deletes it and leaves them untouched. The sector size accepted by open
 * turns the accessor's sector count into bytes.
 */
#include "base/files/VolumeISO.h"

#include "base/files/FileAccessorOSQ.h"

namespace brevo {

bool VolumeISO::open(const char*, vud::ULong sectorSize) {
  setVolumePath(nullptr);
  if (sectorSize != kDefaultSectorSize) return false;
  m_nSectorSize = sectorSize;
  return true;
}

FileAccessorOSQ* VolumeISO::openAccessor(const char* path, File::ATTR_INFO* attributes) {
  FileAccessorOSQ* accessor = new FileAccessorOSQ();
  if (accessor == nullptr) return nullptr;
  if (!accessor->open(path, nullptr, true)) {
    delete accessor;
    return nullptr;
  }
  // Sizes are formed in 64 bits; a host file too large for the library's
  // 32-bit sizes is refused here rather than reported wrapped.
  const s64 bytes = static_cast<s64>(accessor->getSize()) * m_nSectorSize;
  // The real size must lie within the sectors that hold it: 5000 bytes in 3 sectors of 2048 pass,
  // since 5000 is not above 6144.
  const s64 realSize = accessor->getRealSize();
  if (bytes > File::kMaxFileSize || bytes < 0 || realSize < 0 || realSize > bytes) {
    delete accessor;
    return nullptr;
  }
  if (attributes != nullptr) {
    attributes->pVolume = this;
    attributes->nSecondMethod = 0;
    attributes->nCompressionMethod = 0;
    // A plain file is its own host file, so its data begins at sector 0 and the stored size equals
    // the size.
    attributes->nStartSector = 0;
    attributes->nSize = static_cast<s32>(bytes);
    attributes->nStoredSize = static_cast<s32>(bytes);
    attributes->nRealSize = static_cast<s32>(realSize);
  }
  return accessor;
}

FileAccessor* VolumeISO::getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) {
  return openAccessor(path, attributes);
}

FileAccessor* VolumeISO::createSyncAccessor(const char* path, File::ATTR_INFO* attributes) {
  return openAccessor(path, attributes);
}

void VolumeISO::closeAsyncAccessor(FileAccessor* accessor) {
  if (accessor == nullptr) return;
  accessor->close();
  delete accessor;
}

bool VolumeISO::getFileAttribute(const char* path, File::ATTR_INFO* attributes) {
  FileAccessorOSQ* accessor = openAccessor(path, attributes);
  if (accessor == nullptr) return false;
  accessor->close();
  delete accessor;
  return true;
}

}  // namespace brevo
