/*
 * Carries out the accessor's reads, seeks and stops through one middleware handle and translates
 * the handle's state into accessor statuses. A read is started without blocking, and its status
 * changes only when the middleware is asked again, which execute does after running the servers.
 * The blocking read is built from the same two steps in a loop. Seeks are confined to a sector
 * range and reported relative to its start.
 */
#include "base/files/FileAccessorOSQ.h"

#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"

namespace brevo {

namespace {

// The middleware's file states (0 never set up, 1 stopped, 2 reading,
// 3 read end, 4 error) as accessor statuses.
constexpr s32 sg_status_tbl[] = {
    FileAccessor::STATUS_ERROR,    FileAccessor::STATUS_IDLE,  FileAccessor::STATUS_READING,
    FileAccessor::STATUS_COMPLETE, FileAccessor::STATUS_ERROR,
};
// updateStatus indexes the table directly with the middleware's state, so it needs one entry for
// each value up to OSQF_STAT_ERROR.
static_assert(sizeof(sg_status_tbl) / sizeof(sg_status_tbl[0]) == OSQF_STAT_ERROR + 1);

}  // namespace

FileAccessorOSQ::FileAccessorOSQ()
    : m_nStatus(STATUS_IDLE), m_bOwnHandle(true), m_nRangeStart(0), m_nRangeLength(0), m_pHandle(nullptr) {}

FileAccessorOSQ::~FileAccessorOSQ() { close(); }

bool FileAccessorOSQ::open(const char* path, const OpenInfo* range, bool ownHandle) {
  close();
  if (path == nullptr) return false;
  if (range != nullptr && (range->startSector < 0 || range->sectorCount < 0)) return false;
  m_pHandle = range != nullptr ? OSQF_OpenRange(path, 0, range->startSector, range->sectorCount) : OSQF_Open(path, 0);
  if (m_pHandle == nullptr) return false;
  m_bOwnHandle = ownHandle;
  // Positions on a newly opened handle are counted from its own sector 0, for a range as well;
  // only setRange sets another start.
  m_nRangeStart = 0;
  m_nRangeLength = OSQF_GetFsizeSct(m_pHandle);
  m_nStatus = STATUS_IDLE;
  return true;
}

void FileAccessorOSQ::close() {
  if (m_pHandle == nullptr || !m_bOwnHandle) return;
  OSQF_Close(m_pHandle);
  m_pHandle = nullptr;
}

s32 FileAccessorOSQ::updateStatus() {
  // A missing handle is treated as state 0, which the table maps to STATUS_ERROR.
  const s32 state = m_pHandle != nullptr ? OSQF_GetStat(m_pHandle) : 0;
  m_nStatus = state >= 0 && state <= OSQF_STAT_ERROR ? sg_status_tbl[state] : STATUS_ERROR;
  return m_nStatus;
}

s32 FileAccessorOSQ::getSize() { return m_pHandle != nullptr ? OSQF_GetFsizeSct(m_pHandle) : 0; }

s32 FileAccessorOSQ::getRealSize() { return m_pHandle != nullptr ? OSQF_GetFsizeByte(m_pHandle) : 0; }

s32 FileAccessorOSQ::setRange(vud::Long startSector, vud::Long sectors) {
  m_nRangeStart = startSector;
  m_nRangeLength = sectors;
  return m_pHandle != nullptr ? OSQF_Seek(m_pHandle, startSector, 0) : -1;
}

// With a range start of 100 and a length of 50, -10 from the end gives sector 140 and returns 40,
// while +5 from the end is cut from 155 to 150 and returns 50.
s32 FileAccessorOSQ::seek(vud::Long sectors, SeekMethod method) {
  if (m_pHandle == nullptr) return -1;
  // Targets are formed in 64 bits and kept inside the range.
  const s64 start = m_nRangeStart;
  const s64 end = start + m_nRangeLength;
  s64 target;
  switch (method) {
    case SEEK_FROM_START:
      target = start + sectors;
      break;
    case SEEK_FROM_CURRENT:
      // OSQF_Tell already includes the range start, so it is not added again.
      target = static_cast<s64>(OSQF_Tell(m_pHandle)) + sectors;
      break;
    case SEEK_FROM_END:
      target = end + sectors;
      break;
    default:
      target = start;
      break;
  }
  if (target < start) target = start;
  if (target > end) target = end;
  return OSQF_Seek(m_pHandle, static_cast<s32>(target), 0) - m_nRangeStart;
}

s32 FileAccessorOSQ::tell() { return m_pHandle != nullptr ? OSQF_Tell(m_pHandle) - m_nRangeStart : -1; }

s32 FileAccessorOSQ::readRequest(void* buffer, vud::Long sectors) {
  if (m_pHandle == nullptr) return STATUS_ERROR;
  OSQF_ReadNw(m_pHandle, sectors, buffer);
  return updateStatus();
}

s32 FileAccessorOSQ::getReadSectorCount() { return m_pHandle != nullptr ? OSQF_GetNumReadSct(m_pHandle) : 0; }

// Blocks the caller until the read ends. A stopped read shows as STATUS_IDLE and gives -1, like an
// error. A completed read may still return fewer sectors than asked, so callers compare the count.
s32 FileAccessorOSQ::read(void* buffer, vud::Long sectors) {
  if (m_pHandle == nullptr) return -1;
  s32 status = readRequest(buffer, sectors);
  // Spins on the middleware's servers; every read ends (complete, stopped
  // or error).
  while (status != STATUS_COMPLETE && status != STATUS_ERROR && status != STATUS_IDLE) {
    execute();
    status = m_nStatus;
  }
  return status == STATUS_COMPLETE ? OSQF_GetNumReadSct(m_pHandle) : -1;
}

// The returned status can still be STATUS_READING, since the stop is only requested; the caller
// polls until it changes.
s32 FileAccessorOSQ::stopRequest() {
  if (m_pHandle == nullptr) return STATUS_ERROR;
  OSQF_StopNw(m_pHandle);
  return updateStatus();
}

s32 FileAccessorOSQ::stop() {
  if (m_pHandle == nullptr) return STATUS_ERROR;
  OSQF_Stop(m_pHandle);
  return updateStatus();
}

bool FileAccessorOSQ::execute() {
  OSQM_ExecMain();
  updateStatus();
  return true;
}

s32 FileAccessorOSQ::getStatus() { return updateStatus(); }

}  // namespace brevo
