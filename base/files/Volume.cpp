/*
 * Keeps a volume's path in a fixed 256-byte array, so at most 255 characters fit along with the
 * terminator.
 */
#include "base/files/Volume.h"

#include <cstring>

namespace brevo {

Volume::Volume() : m_szVolumePath{}, m_nSectorSize(kDefaultSectorSize) {}

bool Volume::setVolumePath(const char* path) {
  m_szVolumePath[0] = '\0';
  if (path == nullptr) return true;
  const size_t length = std::strlen(path);
  if (length >= kPathSize) return false;
  std::memcpy(m_szVolumePath, path, length + 1);
  return true;
}

}  // namespace brevo
