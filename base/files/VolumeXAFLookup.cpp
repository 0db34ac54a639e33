// Finding records by path, the current directory, the accessors and
// attributes of archive files, and the file list.
#include <cstring>

#include "audio/middleware/osqf.h"
#include "base/files/FileAccessorOSQ.h"
#include "base/files/VolumeXAF.h"
#include "base/platform/Platform.h"

namespace brevo {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Appends `text` to the string of `length` characters at `destination`,
// keeping at most capacity - 1 characters; the new length.
u32 appendCut(char* destination, u32 length, u32 capacity, const char* text) {
  while (*text != '\0' && length + 1 < capacity) destination[length++] = *text++;
  destination[length] = '\0';
  return length;
}

}  // namespace

VolumeXAF::XAF_RECORD* VolumeXAF::searchRecord(XAF_RECORD* directory, const char* name, u32 length) {
  if (directory == nullptr || name == nullptr) return nullptr;
  if (length == 1 && name[0] == '.') return directory;
  if (length == 2 && name[0] == '.' && name[1] == '.') return directory->pParent;
  if (length >= xaf::kNameSize) return nullptr;
  for (XAF_RECORD* child = directory->pFirstChild; child != nullptr; child = child->pNextSibling) {
    if (std::memcmp(child->name, name, length) == 0 && child->name[length] == '\0') return child;
  }
  return nullptr;
}

VolumeXAF::XAF_RECORD* VolumeXAF::searchRecordByPath(const char* path) {
  if (!isOpened() || path == nullptr) return nullptr;
  XAF_RECORD* directory = m_pCurrentDirectory;
  if (isSeparator(*path)) {
    directory = &m_root;
    ++path;
  }
  for (;;) {
    const char* end = path;
    while (*end != '\0' && !isSeparator(*end)) ++end;
    const u32 length = static_cast<u32>(end - path);
    // An empty component (doubled or trailing separator) matches nothing.
    if (length == 0 || length > kMaxComponentLength) return nullptr;
    XAF_RECORD* record = searchRecord(directory, path, length);
    if (record == nullptr) return nullptr;
    if (*end == '\0') {
      XAF_RECORD* child = record->pFirstChild;
      return child != nullptr && child->kind() == xaf::KIND_STAND_IN ? child : record;
    }
    if (!record->isDirectory()) return nullptr;
    directory = record;
    path = end + 1;
  }
}

bool VolumeXAF::setCurrentDirectory(const char* path) {
  XAF_RECORD* record = searchRecordByPath(path);
  if (record == nullptr || !record->isDirectory()) return false;
  m_pCurrentDirectory = record;
  return true;
}

char* VolumeXAF::getCurrentDirectory(char* buffer, vud::Long length) {
  if (buffer == nullptr || length <= 0 || m_pCurrentDirectory == nullptr) return nullptr;
  const XAF_RECORD* chain[kMaxDirectoryDepth];
  u32 depth = 0;
  for (const XAF_RECORD* r = m_pCurrentDirectory; r != nullptr && r != &m_root && depth < kMaxDirectoryDepth;
       r = r->pParent) {
    chain[depth++] = r;
  }
  std::memset(buffer, 0, static_cast<size_t>(length));
  if (length > 1) buffer[0] = '/';

  // `running` is the length of what the buffer holds, plus one for the
  // terminator; names that no longer fit end the path.
  s64 running = 1;
  for (u32 i = depth; i > 1; --i) {
    const size_t n = std::strlen(chain[i - 1]->name);
    running += static_cast<s64>(n) + 1;
    if (running >= length) break;
    std::strcat(buffer, chain[i - 1]->name);
    std::strcat(buffer, "/");
  }
  if (depth != 0) {
    const size_t n = std::strlen(chain[0]->name);
    if (running + static_cast<s64>(n) < length) std::strcat(buffer, chain[0]->name);
  }
  return buffer;
}

const VolumeXAF::XAF_RECORD* VolumeXAF::findFile(const char* path) {
  const XAF_RECORD* record = searchRecordByPath(path);
  return record != nullptr && record->isFile() ? record : nullptr;
}

const VolumeXAF::XAF_RECORD* VolumeXAF::findReadableFile(const char* path) {
  const XAF_RECORD* record = findFile(path);
  if (record == nullptr) return nullptr;
  const VolumeXAF* holder = record->pVolume;
  // A damaged record (a cut sub-volume, a flipped size byte) costs only its
  // own file: the archive opened, and every other file still loads.
  if (dataEnd(record) > holder->m_nHostSectors) {
    vud::Platform::diagnosis(vud::EL_ERROR, "VolumeXAF : file <%s> runs past the end of <%s>.\n", path,
                             holder->m_szVolumePath);
    return nullptr;
  }
  // A stored file is its stored bytes: a size beyond them would hand out
  // memory that was never read as file data.
  const bool stored = xaf::methodOf(record->kindWord) == 0 && xaf::secondMethodOf(record->kindWord) == 0;
  if (stored && record->size > record->storedSize) {
    vud::Platform::diagnosis(vud::EL_ERROR,
                             "VolumeXAF : file <%s> of <%s> is larger (%u) than its stored data (%u).\n", path,
                             holder->m_szVolumePath, record->size, record->storedSize);
    return nullptr;
  }
  return record;
}

u64 VolumeXAF::dataEnd(const XAF_RECORD* record) const {
  return static_cast<u64>(record->startSector) + xaf::sectorsFor(record->storedSize, m_nSectorSize);
}

bool VolumeXAF::hostHolds(const XAF_RECORD* record) const {
  // To the byte: a cut inside the data's last sector loses data too. A
  // removed host file measures 0.
  const s64 bytes = OSQF_GetFileSize64(record->pVolume->m_szVolumePath);
  const u64 end = static_cast<u64>(record->startSector) * m_nSectorSize + record->storedSize;
  return bytes > 0 && end <= static_cast<u64>(bytes);
}

bool VolumeXAF::lostFile(const char* path) {
  const XAF_RECORD* record = findFile(path);
  return record != nullptr && dataEnd(record) <= record->pVolume->m_nHostSectors && !hostHolds(record);
}

void VolumeXAF::fillAttributes(const XAF_RECORD* record, File::ATTR_INFO* attributes) const {
  if (attributes == nullptr) return;
  // Sizes beyond the signed 32-bit range are passed on as -1, which the file
  // manager refuses.
  const auto size = [](u32 v) { return v > 0x7FFFFFFFu ? -1 : static_cast<s32>(v); };
  attributes->pVolume = record->pVolume;
  attributes->nSecondMethod = static_cast<s32>(xaf::secondMethodOf(record->kindWord));
  attributes->nCompressionMethod = static_cast<s32>(xaf::methodOf(record->kindWord));
  attributes->nStartSector = size(record->startSector);
  attributes->nSize = size(record->size);
  attributes->nStoredSize = size(record->storedSize);
  attributes->nRealSize = size(record->size);
}

FileAccessor* VolumeXAF::getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) {
  // A file whose host was cut short since the volume opened is refused here
  // already; the caller, which knows the file, says so.
  const XAF_RECORD* record = findReadableFile(path);
  if (record == nullptr || record->pVolume->m_pAccessor == nullptr || !hostHolds(record)) return nullptr;
  fillAttributes(record, attributes);
  return record->pVolume->m_pAccessor;
}

FileAccessor* VolumeXAF::createSyncAccessor(const char* path, File::ATTR_INFO* attributes) {
  const XAF_RECORD* record = findReadableFile(path);
  if (record == nullptr || !hostHolds(record)) return nullptr;
  FileAccessorOSQ* accessor = new FileAccessorOSQ();
  if (accessor == nullptr) return nullptr;
  const u64 sectors = xaf::sectorsFor(record->storedSize, m_nSectorSize);
  const FileAccessor::OpenInfo range{static_cast<s32>(record->startSector), static_cast<s32>(sectors)};
  if (record->startSector > 0x7FFFFFFFu || !accessor->open(record->pVolume->m_szVolumePath, &range, true)) {
    delete accessor;
    return nullptr;
  }
  fillAttributes(record, attributes);
  if (attributes != nullptr) attributes->nStartSector = 0;  // the range starts at the file
  return accessor;
}

bool VolumeXAF::getFileAttribute(const char* path, File::ATTR_INFO* attributes) {
  const XAF_RECORD* record = findFile(path);
  if (record == nullptr) return false;
  fillAttributes(record, attributes);
  return true;
}

bool VolumeXAF::createFileList() {
  if (!isOpened() || m_ppFileList != nullptr) return false;
  const u64 count = header()->fileCount;
  const u64 textBytes = count * kListEntrySize;
  m_ppFileList = static_cast<char**>(raw_malloc(static_cast<size_t>(count * sizeof(char*))));
  m_pFileListText = static_cast<char*>(raw_malloc(static_cast<size_t>(textBytes)));
  // The walk keeps one pending sibling per open directory.
  struct Pending {
    XAF_RECORD* next;
    u32 prefixLength;
  };
  Pending* stack = static_cast<Pending*>(raw_malloc(sizeof(Pending) * (m_nRecordCount + 1u)));
  if (m_ppFileList == nullptr || m_pFileListText == nullptr || stack == nullptr) {
    raw_free(stack);
    destroyFileList();
    return false;
  }
  std::memset(m_pFileListText, 0, static_cast<size_t>(textBytes));
  for (u64 i = 0; i < count; ++i) m_ppFileList[i] = m_pFileListText + i * kListEntrySize;

  // Depth first in sibling order; a directory's children come before its
  // next sibling, and the children of files are not visited.
  char prefix[kListEntrySize] = {};
  u32 prefixLength = 0;
  u32 depth = 0;
  m_nFileListFill = 0;
  XAF_RECORD* record = m_root.pFirstChild;
  while (m_nFileListFill < count) {
    if (record == nullptr) {
      if (depth == 0) break;
      --depth;
      record = stack[depth].next;
      prefixLength = stack[depth].prefixLength;
      prefix[prefixLength] = '\0';
      continue;
    }
    if (record->isDirectory()) {
      stack[depth++] = Pending{record->pNextSibling, prefixLength};
      prefixLength = appendCut(prefix, prefixLength, kListEntrySize, record->name);
      prefixLength = appendCut(prefix, prefixLength, kListEntrySize, "/");
      record = record->pFirstChild;
      continue;
    }
    if (record->isFile()) {
      char* entry = m_ppFileList[m_nFileListFill++];
      appendCut(entry, appendCut(entry, 0, kListEntrySize, prefix), kListEntrySize, record->name);
    }
    record = record->pNextSibling;
  }
  raw_free(stack);
  return true;
}

void VolumeXAF::destroyFileList() {
  raw_free(m_ppFileList);
  raw_free(m_pFileListText);
  m_ppFileList = nullptr;
  m_pFileListText = nullptr;
  m_nFileListFill = 0;
}

}  // namespace brevo
