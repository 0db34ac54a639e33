// Opening an archive: the header, the record table and the sub-volume
// files, with every value read from the file checked before it is used.
// Lookups, the current directory and the file list are in
// VolumeXAFLookup.cpp.
#include "base/files/VolumeXAF.h"

#include <cstring>

#include "base/files/FileAccessorOSQ.h"
#include "base/files/FileManager.h"

namespace brevo {

VolumeXAF::VolumeXAF()
    : m_pTable(nullptr),
      m_pRecords(nullptr),
      m_nRecordCount(0),
      m_pFileTable(nullptr),
      m_root{},
      m_pCurrentDirectory(&m_root),
      m_pAccessor(new FileAccessorOSQ()),
      m_nHostSectors(0),
      m_ppFileList(nullptr),
      m_pFileListText(nullptr),
      m_nFileListFill(0),
      m_ppSubVolumes(nullptr),
      m_nSubVolumeCount(0) {
  // The root is its own parent, so a step up from it stays there instead of reaching null.
  m_root.pParent = &m_root;
}

VolumeXAF::~VolumeXAF() {
  close();
  delete m_pAccessor;
}

u32 VolumeXAF::getFileCount() const { return isOpened() ? header()->fileCount : 0u; }

// Builds the volume in a fixed order: header and table, empty sub-volume objects, records, then
// the sub-volume files. The objects must exist before solveRecord, which stores pointers to them
// in the records. A failure in any of these steps ends in close, which releases whatever was built
// so far.
bool VolumeXAF::open(const char* path, vud::ULong sectorSize) {
  close();
  if (path == nullptr || !setVolumePath(path)) return false;
  if (FileManager::getInstance() != nullptr) FileManager::fixFilePath(m_szVolumePath, kPathSize);
  // Reads are counted in the middleware's sectors.
  if (sectorSize != xaf::kSectorSize) return false;
  m_nSectorSize = sectorSize;

  if (m_pAccessor == nullptr || !m_pAccessor->open(m_szVolumePath, nullptr, true)) return false;
  // A size that is not positive counts as 0 sectors, and readHeader then refuses the table as
  // larger than the file.
  m_nHostSectors = static_cast<u32>(m_pAccessor->getSize() > 0 ? m_pAccessor->getSize() : 0);

  bool ok = readHeader();
  // The count includes this file: 3 means two sub-volumes, while 0 or 1 means none.
  const u32 volumeFiles = ok ? reinterpret_cast<const xaf::Header*>(m_pFileTable)->volumeFileCount : 0;
  if (ok && volumeFiles > 1) {
    m_nSubVolumeCount = volumeFiles - 1;
    m_ppSubVolumes = static_cast<VolumeXAF**>(raw_malloc(sizeof(VolumeXAF*) * m_nSubVolumeCount));
    ok = m_ppSubVolumes != nullptr;
    // If a create fails partway, the remaining slots are null and close can still walk the whole
    // array.
    if (ok) std::memset(m_ppSubVolumes, 0, sizeof(VolumeXAF*) * m_nSubVolumeCount);
    for (u32 k = 0; ok && k < m_nSubVolumeCount; ++k) {
      m_ppSubVolumes[k] = VolumeXAF::create();
      ok = m_ppSubVolumes[k] != nullptr;
    }
  }
  ok = ok && solveRecord();
  for (u32 k = 0; ok && k < m_nSubVolumeCount; ++k) ok = m_ppSubVolumes[k]->openSub(k, this);
  if (!ok) close();
  return ok;
}

// Reads twice: one sector to learn the size of the table, then the whole table from the start. The
// first buffer is dropped because checkHeader may have swapped its header in place; the second
// pass converts fresh bytes.
bool VolumeXAF::readHeader() {
  const u64 sector = m_nSectorSize;
  m_pFileTable = static_cast<u8*>(raw_malloc(sector));
  if (m_pFileTable == nullptr || m_pAccessor->read(m_pFileTable, 1) != 1 || !checkHeader(false)) {
    raw_free(m_pFileTable);
    m_pFileTable = nullptr;
    return false;
  }
  const xaf::Header* h = reinterpret_cast<const xaf::Header*>(m_pFileTable);
  const u64 tableSectors = static_cast<u32>(h->tableSectors);
  // Formed in 64 bits, so a huge record count cannot wrap into a small table size that would pass
  // the test below.
  const u64 tableBytes = xaf::kHeaderSize + static_cast<u64>(xaf::kRecordSize) * h->recordCount;
  raw_free(m_pFileTable);
  m_pFileTable = nullptr;
  // The table must hold every record and lie inside the file.
  if (tableSectors < xaf::sectorsFor(tableBytes, sector) || tableSectors > m_nHostSectors) return false;

  m_pFileTable = static_cast<u8*>(raw_malloc(static_cast<size_t>(tableSectors * sector)));
  // The first pass left the read position behind sector 0, hence the seek.
  if (m_pFileTable == nullptr || m_pAccessor->seek(0, FileAccessor::SEEK_FROM_START) != 0 ||
      m_pAccessor->read(m_pFileTable, static_cast<s32>(tableSectors)) != static_cast<s32>(tableSectors) ||
      !checkHeader(true)) {
    raw_free(m_pFileTable);
    m_pFileTable = nullptr;
    return false;
  }
  return true;
}

// Validates the header and converts it in place, so it must run once per freshly read buffer: a
// second run would swap big-endian fields back.
bool VolumeXAF::checkHeader(bool convertRecords) {
  if (m_pFileTable == nullptr) return false;
  xaf::Header* h = reinterpret_cast<xaf::Header*>(m_pFileTable);
  if (std::memcmp(h->magic, "xaf", 3) != 0) return false;
  if (h->byteOrder != xaf::kLittleEndian && h->byteOrder != xaf::kBigEndian) return false;
  const bool bigEndian = h->byteOrder == xaf::kBigEndian;
  if (bigEndian) xaf::swapFields(h, xaf::kHeaderFields);

  // Packs both parts so that one comparison orders by major version first: 1 and 2 give
  // 0x00010002, below 2 and 0 with 0x00020000.
  const u32 version = (static_cast<u32>(h->majorVersion) << 16) | h->minorVersion;
  if (version <= xaf::kNewestRefusedVersion || h->field8 < xaf::kMinimumField8) return false;
  if (h->recordCount == 0 || h->directoryCount == 0 || h->fileCount == 0) return false;
  // Added in 64 bits, since counts of 0xFFFFFFFF and 2 would wrap to 1 and match a record count of
  // 1.
  if (static_cast<u64>(h->directoryCount) + h->fileCount != h->recordCount) return false;
  if (h->field24 == 0 || h->tableSectors == 0 || h->field40 == 0) return false;
  if (h->volumeFileCount > xaf::kMaxVolumeFiles) return false;

  // Left out in the first pass, whose buffer is a single sector that the records may run past.
  if (convertRecords && bigEndian) {
    u8* records = m_pFileTable + xaf::kHeaderSize;
    for (u32 i = 0; i < h->recordCount; ++i) xaf::swapFields(records + static_cast<size_t>(i) * xaf::kRecordSize, xaf::kRecordFields);
  }
  return true;
}

// Turns the file's records into XAF_RECORDs in a new block, with pointers in place of indices and
// volume numbers. The header is copied along, because the file table is freed once the records
// have been converted.
bool VolumeXAF::solveRecord() {
  const xaf::Header* h = reinterpret_cast<const xaf::Header*>(m_pFileTable);
  const u32 count = h->recordCount;
  // The header, then the records at their own alignment, sized for this
  // machine's pointers.
  const u64 bytes = xaf::kHeaderSize + static_cast<u64>(sizeof(XAF_RECORD)) * count;
  static_assert(xaf::kHeaderSize % alignof(XAF_RECORD) == 0);
  if (bytes > static_cast<u64>(SIZE_MAX) / 2) return false;
  u8* table = static_cast<u8*>(raw_malloc(static_cast<size_t>(bytes)));
  if (table == nullptr) return false;
  std::memcpy(table, m_pFileTable, xaf::kHeaderSize);
  XAF_RECORD* records = reinterpret_cast<XAF_RECORD*>(table + xaf::kHeaderSize);

  // A link may point at a record that is not filled in yet; only its address within the block is
  // needed here.
  const auto link = [&](s32 index) { return index < 0 ? nullptr : &records[index]; };
  bool ok = true;
  for (u32 i = 0; ok && i < count; ++i) {
    xaf::Record disk;
    std::memcpy(&disk, m_pFileTable + xaf::kHeaderSize + static_cast<size_t>(i) * xaf::kRecordSize, sizeof(disk));
    // With 4 records, -1 (no link) and 0 to 3 pass, while -2 and 4 fail.
    const auto validIndex = [count](s32 index) { return index >= -1 && (index < 0 || static_cast<u32>(index) < count); };
    const u32 kind = xaf::kindOf(disk.kindWord);
    const u32 volumeFile = xaf::volumeFileOf(disk.position);
    const bool isFile = kind == xaf::KIND_FILE || kind == xaf::KIND_STAND_IN;
    // The name must end inside its field to be usable as a string, and the volume number must be
    // in range before it indexes m_ppSubVolumes below.
    ok = std::memchr(disk.name, '\0', sizeof(disk.name)) != nullptr && validIndex(disk.parent) &&
         validIndex(disk.nextSibling) && validIndex(disk.firstChild) &&
         (!isFile || volumeFile <= m_nSubVolumeCount);
    if (!ok) break;

    XAF_RECORD& r = records[i];
    std::memcpy(r.name, disk.name, sizeof(r.name));
    r.kindWord = disk.kindWord;
    r.pParent = link(disk.parent);
    r.pNextSibling = link(disk.nextSibling);
    r.pFirstChild = link(disk.firstChild);
    r.size = disk.size;
    r.storedSize = disk.storedSize;
    r.startSector = xaf::startSectorOf(disk.position);
    // Number 0 is this archive and number 1 is m_ppSubVolumes[0]. Records that are not files
    // belong to this volume whatever their position says.
    r.pVolume = isFile && volumeFile != 0 ? m_ppSubVolumes[volumeFile - 1] : this;
  }
  raw_free(m_pFileTable);
  m_pFileTable = nullptr;
  if (!ok) {
    raw_free(table);
    return false;
  }
  m_pTable = table;
  m_pRecords = records;
  m_nRecordCount = count;

  m_root.pParent = &m_root;
  m_root.pNextSibling = nullptr;
  m_root.pFirstChild = &records[0];
  // Replaces the parent given in the file, so record 0 hangs below m_root, which lies outside the
  // table.
  records[0].pParent = &m_root;
  if (!checkRecords()) {
    raw_free(m_pTable);
    m_pTable = nullptr;
    m_pRecords = nullptr;
    m_nRecordCount = 0;
    m_root.pFirstChild = nullptr;
    return false;
  }
  return true;
}

bool VolumeXAF::checkRecords() const {
  // Every record is the first child of one record or the next sibling of
  // another: never both, never twice. With that, a walk from the records
  // nothing points at reaches every record exactly once unless some of them
  // form a loop, which would make lookups and the file list run for ever.
  const u32 count = m_nRecordCount;
  u8* incoming = static_cast<u8*>(raw_malloc(count));
  // One slot per record is enough, because a record with at most one incoming link is pushed at
  // most once.
  XAF_RECORD** stack = static_cast<XAF_RECORD**>(raw_malloc(sizeof(XAF_RECORD*) * count));
  bool ok = incoming != nullptr && stack != nullptr;
  if (ok) std::memset(incoming, 0, count);
  const auto mark = [&](const XAF_RECORD* r) {
    if (r == nullptr) return true;
    u8& n = incoming[r - m_pRecords];
    return ++n == 1;
  };
  // The root's link counts as well, so a record that points back at record 0 is refused.
  ok = ok && mark(m_root.pFirstChild);
  for (u32 i = 0; ok && i < count; ++i) ok = mark(m_pRecords[i].pFirstChild) && mark(m_pRecords[i].pNextSibling);

  u32 reached = 0;
  for (u32 i = 0; ok && i < count; ++i) {
    // Walks start at record 0, which only the root points at, and at records without an incoming
    // link.
    if (incoming[i] != 0 && i != 0) continue;
    u32 depth = 0;
    stack[depth++] = &m_pRecords[i];
    while (depth != 0) {
      XAF_RECORD* r = stack[--depth];
      ++reached;
      if (r->pNextSibling != nullptr) stack[depth++] = r->pNextSibling;
      if (r->pFirstChild != nullptr) stack[depth++] = r->pFirstChild;
    }
  }
  // Records in a loop all have an incoming link, so no walk starts among them: with 5 records of
  // which 3 and 4 point only at each other, reached ends at 3.
  ok = ok && reached == count;
  raw_free(incoming);
  raw_free(stack);
  return ok;
}

// Opens one further file of the parent's archive, numbered from 1 in both its path and its tag:
// index 0 is number 1. It reads no record table, since the parent's records describe the contents.
// After a failure the parent's close cleans up.
bool VolumeXAF::openSub(u32 index, VolumeXAF* parent) {
  close();
  char path[kPathSize];
  if (!xaf::subVolumePath(path, sizeof(path), parent->m_szVolumePath, index + 1) || !setVolumePath(path)) {
    return false;
  }
  m_nSectorSize = parent->m_nSectorSize;
  if (m_pAccessor == nullptr || !m_pAccessor->open(m_szVolumePath, nullptr, true)) return false;
  m_nHostSectors = static_cast<u32>(m_pAccessor->getSize() > 0 ? m_pAccessor->getSize() : 0);
  u8* first = static_cast<u8*>(raw_malloc(m_nSectorSize));
  const bool ok = first != nullptr && m_pAccessor->read(first, 1) == 1 && xaf::checkSubVolumeTag(first, index + 1);
  raw_free(first);
  return ok && m_pAccessor->isOpened();
}

// Returns the volume to its unopened state from any stage of opening, resetting each pointer it
// frees so that a repeated call does no harm. The accessor object is kept for the next open, and
// the destructor deletes it.
void VolumeXAF::close() {
  if (m_pAccessor != nullptr) m_pAccessor->close();
  for (u32 k = 0; m_ppSubVolumes != nullptr && k < m_nSubVolumeCount; ++k) {
    if (m_ppSubVolumes[k] != nullptr) m_ppSubVolumes[k]->close();
    VolumeXAF::destroy(m_ppSubVolumes[k]);
  }
  raw_free(m_ppSubVolumes);
  m_ppSubVolumes = nullptr;
  m_nSubVolumeCount = 0;
  raw_free(m_pTable);
  m_pTable = nullptr;
  m_pRecords = nullptr;
  m_nRecordCount = 0;
  raw_free(m_pFileTable);
  m_pFileTable = nullptr;
  destroyFileList();
  m_root.pFirstChild = nullptr;
  // The current directory may have pointed into the record table freed above.
  m_pCurrentDirectory = &m_root;
  m_nHostSectors = 0;
}

}  // namespace brevo
