#include "engine/database/File.h"

#include <cstdio>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/core/Storage.h"

namespace ov {

namespace _sSerial {

_sFile::_sFile(const _sFile& other) {
  strFileName.resizeRaw(0);
  copy(other);
}

_sFile& _sFile::operator=(const _sFile& other) {
  if (this == &other) return *this;
  destroy();
  copy(other);
  return *this;
}

void _sFile::copy(const _sFile& other) {
  if (other.ulFileSize == 0u || this == &other) return;
  auto* bytes = static_cast<u8*>(vud::Platform::raw_malloc(other.ulFileSize));
  if (bytes == nullptr) return;
  vud::Platform::fastMemCopy(bytes, other.pBuffer, other.ulFileSize);
  ulFileSize = other.ulFileSize;
  strFileName = other.strFileName;
  pBuffer = bytes;
}

bool _sFile::readFile(const char* path) {
  if (path == nullptr) path = "";
  std::FILE* probe = std::fopen(path, "r");
  if (probe == nullptr) {
    _sDebug::putConsole("[_sFile] err: file <%s> not found.", path);
    return false;
  }
  std::fclose(probe);
  _sFileInfo info;
  if (!_sStorage::openFile(path, &info)) {
    _sDebug::putConsole("[_sFile] err: file <%s> not found.", path);
    return false;
  }
  const u32 size = _sStorage::getFileSize(&info);
  u8* bytes = size != 0u ? static_cast<u8*>(vud::Platform::raw_malloc(size)) : nullptr;
  // A file that cannot be read in full (a directory, a file that shrank or
  // grew, one too large for its size to be told, a read error) is a failure,
  // not a blob over bytes that were never filled.
  bool whole = size == 0u || (bytes != nullptr && _sStorage::readFile(&info, bytes, size) == size);
  whole = whole && std::fgetc(info.fp) == EOF && std::ferror(info.fp) == 0;
  _sStorage::closeFile(&info);
  if (!whole) {
    vud::Platform::raw_free(bytes);
    _sDebug::putConsole("[_sFile] err: file <%s> could not be read.", path);
    return false;
  }
  attach(bytes, size);
  return true;
}

bool _sFile::readFileFromMemory(const void* source, vud::ULong size) {
  if (source == nullptr) return false;
  u8* bytes = nullptr;
  if (size != 0u) {
    bytes = static_cast<u8*>(vud::Platform::raw_malloc(size));
    if (bytes == nullptr) return false;
    vud::Platform::fastMemCopy(bytes, source, size);
  }
  // Through attach: bytes held before are released, not lost.
  attach(bytes, size);
  return true;
}

void _sFile::attach(u8* buffer, vud::ULong size) {
  destroy();
  pBuffer = buffer;
  ulFileSize = size;
}

void _sFile::destroy() {
  vud::Platform::raw_free(pBuffer);
  pBuffer = nullptr;
  ulFileSize = 0u;
}

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const _sFile& file) {
  op.writeRawData(file.getBuffer(), file.getFileSize());
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sFile& file) {
  unsigned size = 0;
  void* bytes = op.readRawData(size);
  if (op.hasShortRead()) {
    // The count or its bytes ran out (now or earlier): what was read cannot
    // be trusted, so the blob keeps what it held.
    vud::Platform::raw_free(bytes);
    return op;
  }
  file.attach(static_cast<u8*>(bytes), size);
  return op;
}

}  // namespace _sSerial

}  // namespace ov
