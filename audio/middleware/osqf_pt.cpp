#include <sched.h>

#include <cstring>

#include "audio/middleware/opk_fmt.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqf_local.h"
#include "audio/middleware/osqm.h"

namespace {

// Where an archive lies: a sector range of a named file.
struct PtRange {
  char name[OSQF_PT_FNAME_LEN];
  s32 attr;
  s32 start_sct;
  s32 nsct;
};

struct PtLoad {
  opk::PtInfo* table[OSQF_MAX_PT] = {};
  s32 cur = -1;  // the partition of the current or last load
  s32 stat = OSQF_PTSTAT_IDLE;
  _osq_fs* fs = nullptr;
  u8* buf = nullptr;
  s32 buf_sct = 0;
  s32 next = 0;        // index of the next entry to store
  s64 piece_off = 0;   // archive bytes read before the current piece
  s64 arc_bytes = 0;   // bytes of the archive's range
  alignas(4) u8 kitbuf[opk::kSectorSize];
};

PtLoad pt;

u8* ptTail(opk::PtInfo* info) { return reinterpret_cast<u8*>(info) + opk::kPtTableOffset; }

u16 ptGet16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
u32 ptGet32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void ptPut16(u8* p, u16 v) { std::memcpy(p, &v, sizeof v); }
void ptPut32(u8* p, u32 v) { std::memcpy(p, &v, sizeof v); }

void ptCloseFile() {
  if (pt.fs) OSQF_Close(pt.fs);
  pt.fs = nullptr;
}

// A load that ends without its table: the partition is not usable, so it
// leaves the table rather than answer lookups from a half-filled record.
void ptFail(const char* text) {
  if (text) OSQERR_CallErrFunc1_(text);
  ptCloseFile();
  if (pt.cur >= 0 && pt.cur < OSQF_MAX_PT) pt.table[pt.cur] = nullptr;
  pt.stat = OSQF_PTSTAT_ERROR;
}

// A loaded partition (not one still loading), or null.
opk::PtInfo* ptLoaded(s32 ptid) {
  if ((u32)ptid >= (u32)OSQF_MAX_PT) return nullptr;
  if (ptid == pt.cur && pt.stat == OSQF_PTSTAT_LOADING) return nullptr;
  return pt.table[ptid];
}

opk::PtInfo* ptCheck(s32 ptid) {
  opk::PtInfo* info = ptLoaded(ptid);
  if (info == nullptr) OSQERR_CallErrFunc1_("E9040828:'ptid' is range outside.");
  return info;
}

// Entry flid's range in the containing file, and its bytes.
bool ptLookup(s32 ptid, s32 flid, PtRange* out, s32* bytes) {
  opk::PtInfo* info = ptCheck(ptid);
  if (info == nullptr) return false;
  if (flid < 0 || flid >= info->nfile) {
    OSQERR_CallErrFunc1_("E9040828:'flid' is range outside.");
    return false;
  }
  const u8* tab = ptTail(info);
  s64 start;
  s64 nsct;
  if (info->mode == opk::MODE_LONG) {
    start = opk::Sectors(ptGet32(tab));
    for (s32 k = 0; k < flid; k++) start += opk::Sectors(ptGet32(tab + 4 + 4 * k));
    u32 size = ptGet32(tab + 4 + 4 * flid);
    nsct = opk::Sectors(size);
    *bytes = (s32)size;
  } else {
    start = ptGet16(tab);
    for (s32 k = 0; k < flid; k++) start += ptGet16(tab + 2 + 2 * k);
    nsct = ptGet16(tab + 2 + 2 * flid);
    *bytes = (s32)(nsct * opk::kSectorSize);
  }
  std::memcpy(out->name, info->fname, sizeof out->name);
  out->name[sizeof out->name - 1] = '\0';
  out->attr = info->attr;
  out->start_sct = (s32)(info->start_sct + start);
  out->nsct = (s32)nsct;
  return true;
}

// Starts a load of the archive at `src` (or, with parent >= 0, of entry flid
// of partition parent).
s32 ptStart(s32 ptid, const PtRange* src, s32 parent, s32 flid, void* ptinfo, void* tmpbuf, s32 tbsize, u8 mode) {
  if (pt.stat == OSQF_PTSTAT_LOADING) {
    OSQERR_CallErrFunc1_("E20040917 : It is impossible to load OPK files in parallel.");
    return -1;
  }
  ptCloseFile();
  pt.cur = ptid;
  const char* bad = nullptr;
  if (tmpbuf == nullptr) bad = "E1110701:'tmpbuf' is null.(load partition)";
  else if (tbsize <= 0) bad = "E1110702:'tbsize' <= 0.(load partition)";
  // Each piece is a whole number of sectors: a smaller buffer would ask
  // for empty pieces forever.
  else if (tbsize < opk::kSectorSize) bad = "E1110703:'tbsize' is less than one sector.(load partition)";
  else if ((u32)ptid >= (u32)OSQF_MAX_PT) bad = "E9040801:partition ID is range outside.(osqf_ChkPrmPt)";
  else if (ptinfo == nullptr) bad = "E9040802:'ptinfo' is NULL.(osqf_ChkPrmPt)";
  if (bad) {
    OSQERR_CallErrFunc1_(bad);
    pt.stat = OSQF_PTSTAT_ERROR;
    return -3;
  }

  // The parent is resolved before the new record is cleared: the two may
  // share memory when a partition is reloaded from its own entry.
  PtRange range{};
  if (parent >= 0) {
    s32 bytes;
    if (!ptLookup(parent, flid, &range, &bytes)) {
      ptFail("E9040804:can't open file.(load partition)");
      return -1;
    }
  } else {
    range = *src;
  }

  auto* info = static_cast<opk::PtInfo*>(ptinfo);
  std::memset(info, 0, opk::kPtClearBytes);
  pt.table[ptid] = info;
  pt.next = 0;
  pt.fs = osqf_OpenEntry(range.name, range.attr, range.start_sct, range.nsct, true);
  if (pt.fs == nullptr) {
    ptFail("E9040804:can't open file.(load partition)");
    return -1;
  }
  std::memcpy(info->fname, range.name, sizeof info->fname);
  info->attr = range.attr;
  info->start_sct = range.start_sct;
  info->mode = mode;

  pt.buf = static_cast<u8*>(tmpbuf);
  pt.buf_sct = tbsize / opk::kSectorSize;
  pt.piece_off = 0;
  pt.arc_bytes = OSQF_GetFsizeByte64(pt.fs);
  pt.stat = OSQF_PTSTAT_LOADING;
  s32 r = OSQF_ReadNw(pt.fs, pt.buf_sct, pt.buf);
  if (r < 0) {
    ptFail(nullptr);
    return r;
  }
  return 0;
}

s32 ptStartFile(s32 ptid, const char* name, s32 attr, s32 start_sct, s32 nsct, void* ptinfo, void* tmpbuf,
                s32 tbsize, u8 mode) {
  PtRange src{};
  // A name the record cannot hold whole is left empty, so it fails to open
  // rather than opening a file of the shortened name.
  if (name && std::strlen(name) < sizeof src.name) std::memcpy(src.name, name, std::strlen(name) + 1);
  src.attr = attr;
  src.start_sct = start_sct;
  src.nsct = nsct;
  return ptStart(ptid, &src, -1, 0, ptinfo, tmpbuf, tbsize, mode);
}

// Stores the sizes of one arrived piece. Returns the new load status.
s32 ptTakePiece() {
  s64 delivered = (s64)OSQF_GetNumReadSct(pt.fs) * opk::kSectorSize;
  s64 left = pt.arc_bytes - pt.piece_off;
  s64 usable = delivered < left ? delivered : left;
  if (usable < 0) usable = 0;
  const u8* p = pt.buf;
  opk::PtInfo* info = pt.table[pt.cur];
  u8* tab = ptTail(info);
  bool first = pt.piece_off == 0;
  s64 w = 1;  // 32-bit word of the first size in this piece
  if (first) {
    if (usable < 3 || std::memcmp(p, opk::kMagic, 3) != 0) {
      ptFail("E0040701:Illigal format(not OPK).(osqf_GetPtStat)");
      return pt.stat;
    }
    if (usable < opk::kHeaderSize + 4) {
      ptFail("E0040703:OPK file is shorter than its table.(osqf_GetPtStat)");
      return pt.stat;
    }
    // A count of 65536 would pass a "more than 65536" test and then read
    // back as 0 from the record's 16-bit copy.
    u32 count = opk::LoadLe32(p + 4);
    if (count > opk::kMaxFiles) {
      ptFail("E0040702:Illigal number of file.(osqf_GetPtStat)");
      return pt.stat;
    }
    info->nfile = (s32)count;
    info->nfile16 = (u16)count;
    info->size = opk::PtInfoSize(count, info->mode);
    u32 ofst0 = opk::LoadLe32(p + 8);
    if (info->mode == opk::MODE_LONG) ptPut32(tab, ofst0);
    else ptPut16(tab, (u16)(ofst0 / opk::kSectorSize));
    w = 3;
  }
  for (; pt.next < info->nfile && (w + 1) * 4 <= usable; w += 2, pt.next++) {
    u32 size = opk::LoadLe32(p + 4 * w);
    if (info->mode == opk::MODE_LONG) {
      ptPut32(tab + 4 + 4 * pt.next, size);
    } else {
      s64 nsct = opk::Sectors(size);
      if (nsct > opk::kMaxNormalSectors) {
        ptFail("E2122501:OPK file has 128MB or more of inside file.(osqf_GetPtStat)");
        return pt.stat;
      }
      ptPut16(tab + 2 + 2 * pt.next, (u16)nsct);
    }
  }
  if (pt.next >= info->nfile) {
    ptCloseFile();
    pt.stat = OSQF_PTSTAT_LOADED;
    return pt.stat;
  }
  // Entries are missing: a piece shorter than the buffer was the archive's
  // end.
  if (usable < (s64)pt.buf_sct * opk::kSectorSize) {
    ptFail("E0040703:OPK file is shorter than its table.(osqf_GetPtStat)");
    return pt.stat;
  }
  pt.piece_off += usable;
  if (OSQF_ReadNw(pt.fs, pt.buf_sct, pt.buf) < 0) {
    ptFail(nullptr);
    return pt.stat;
  }
  s32 st = OSQF_GetStat(pt.fs);
  pt.stat = st == OSQF_STAT_COMPLETE ? OSQF_PTSTAT_LOADING : st;
  if (st == OSQF_STAT_ERROR) ptFail(nullptr);
  return pt.stat;
}

}  // namespace

void osqf_PtClear() {
  pt.fs = nullptr;
  for (opk::PtInfo*& p : pt.table) p = nullptr;
  pt.cur = -1;
  pt.stat = OSQF_PTSTAT_IDLE;
  pt.buf = nullptr;
  pt.buf_sct = 0;
  pt.next = 0;
}

s32 OSQF_LoadPtNwEx(s32 ptid, const char* name, s32 attr, void* ptinfo, void* tmpbuf, s32 tbsize) {
  OsqCrsGuard g;
  return ptStartFile(ptid, name, attr, 0, OSQF_WHOLE_FILE, ptinfo, tmpbuf, tbsize, opk::MODE_NORMAL);
}

s32 OSQF_LoadPtFmgLongNwEx(s32 ptid, const char* name, s32 attr, void* ptinfo, void* tmpbuf, s32 tbsize) {
  OsqCrsGuard g;
  return ptStartFile(ptid, name, attr, 0, OSQF_WHOLE_FILE, ptinfo, tmpbuf, tbsize, opk::MODE_LONG);
}

s32 OSQF_LoadPtFromOpkNwEx(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo, void* tmpbuf, s32 tbsize) {
  OsqCrsGuard g;
  return ptStart(ptid, nullptr, parent_ptid < 0 ? OSQF_MAX_PT : parent_ptid, flid, ptinfo, tmpbuf, tbsize,
                 opk::MODE_NORMAL);
}

s32 OSQF_LoadPtFromOpkFmgLongNwEx(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo, void* tmpbuf, s32 tbsize) {
  OsqCrsGuard g;
  return ptStart(ptid, nullptr, parent_ptid < 0 ? OSQF_MAX_PT : parent_ptid, flid, ptinfo, tmpbuf, tbsize,
                 opk::MODE_LONG);
}

s32 OSQF_LoadPartitionRangeNw(s32 ptid, const char* name, s32 attr, s32 start_sct, s32 nsct, void* ptinfo) {
  OsqCrsGuard g;
  return ptStartFile(ptid, name, attr, start_sct, nsct, ptinfo, pt.kitbuf, sizeof pt.kitbuf, opk::MODE_NORMAL);
}

s32 OSQF_LoadPartitionNw(s32 ptid, const char* name, s32 attr, void* ptinfo) {
  return OSQF_LoadPtNwEx(ptid, name, attr, ptinfo, pt.kitbuf, sizeof pt.kitbuf);
}

s32 OSQF_LoadPartitionFromOpkNw(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo) {
  return OSQF_LoadPtFromOpkNwEx(ptid, parent_ptid, flid, ptinfo, pt.kitbuf, sizeof pt.kitbuf);
}

s32 OSQF_LoadPartitionFmgLongNw(s32 ptid, const char* name, s32 attr, void* ptinfo) {
  return OSQF_LoadPtFmgLongNwEx(ptid, name, attr, ptinfo, pt.kitbuf, sizeof pt.kitbuf);
}

s32 OSQF_LoadPartitionFromOpkFmgLongNw(s32 ptid, s32 parent_ptid, s32 flid, void* ptinfo) {
  return OSQF_LoadPtFromOpkFmgLongNwEx(ptid, parent_ptid, flid, ptinfo, pt.kitbuf, sizeof pt.kitbuf);
}

// Unlike the other blocking calls this one runs whole main passes, and a
// main pass takes the server lock before the library lock. Holding the
// library lock across it would take the two in the opposite order to the
// vsync thread's pass and could deadlock with it, so each step here takes
// the library lock on its own.
s32 OSQF_LoadPartitionEx(s32 ptid, const char* name, s32 attr, void* ptinfo) {
  if (OSQF_LoadPartitionNw(ptid, name, attr, ptinfo) < 0) return -1;
  for (;;) {
    s32 st = OSQF_GetPtStat(ptid);
    if (st == OSQF_PTSTAT_LOADED) return 0;
    if (st != OSQF_PTSTAT_LOADING) return -1;
    OSQM_ExecMain();
    sched_yield();
  }
}

s32 OSQF_LoadPartition(s32 ptid, const char* name, void* ptinfo, s32) {
  return OSQF_LoadPartitionEx(ptid, name, 0, ptinfo);
}

s32 OSQF_GetPtStat(s32 ptid) {
  OsqCrsGuard g;
  if (ptid != pt.cur) {
    OSQERR_CallErrFunc1_("E0041303:illigal parameter 'ptid'.(osqf_GetPtStat)");
    return -3;
  }
  if (pt.stat != OSQF_PTSTAT_LOADING) return pt.stat;
  s32 st = OSQF_GetStat(pt.fs);
  if (st == OSQF_STAT_COMPLETE) return ptTakePiece();
  if (st == OSQF_STAT_ERROR) ptFail(nullptr);
  else pt.stat = st;
  return pt.stat;
}

void OSQF_StopPtLd() {
  OsqCrsGuard g;
  if (pt.stat == OSQF_PTSTAT_LOADING && pt.cur >= 0) pt.table[pt.cur] = nullptr;
  ptCloseFile();
  pt.stat = OSQF_PTSTAT_IDLE;
}

s32 OSQF_GetPtinfoSize(s32 ptid) {
  OsqCrsGuard g;
  opk::PtInfo* info = ptCheck(ptid);
  return info ? info->size : -3;
}

s32 OSQF_GetNumFilesFromPt(s32 ptid) {
  OsqCrsGuard g;
  opk::PtInfo* info = ptCheck(ptid);
  return info ? info->nfile : -3;
}

const char* OSQF_GetFnameFromPt(s32 ptid) {
  OsqCrsGuard g;
  opk::PtInfo* info = ptCheck(ptid);
  return info ? info->fname : nullptr;
}

s32 OSQF_GetFnameRangeEx(s32 ptid, s32 flid, char* name, s32* attr, s32* start_sct, s32* nsct) {
  OsqCrsGuard g;
  PtRange r;
  s32 bytes;
  bool ok = ptLookup(ptid, flid, &r, &bytes);
  if (name) std::memcpy(name, ok ? r.name : "", ok ? sizeof r.name : 1);
  if (attr) *attr = ok ? r.attr : 0;
  if (start_sct) *start_sct = ok ? r.start_sct : -1;
  if (nsct) *nsct = ok ? r.nsct : -1;
  return ok ? 0 : -3;
}

s32 OSQF_GetFnameRange(s32 ptid, s32 flid, char* name, s32* start_sct, s32* nsct) {
  return OSQF_GetFnameRangeEx(ptid, flid, name, nullptr, start_sct, nsct);
}

s32 OSQF_GetFileSizeFromPt(s32 ptid, s32 flid) {
  OsqCrsGuard g;
  PtRange r;
  s32 bytes;
  return ptLookup(ptid, flid, &r, &bytes) ? bytes : -1;
}

s32 OSQF_GetNumFilesFromOpk(const void* buf) {
  const u8* p = static_cast<const u8*>(buf);
  if (p == nullptr || std::memcmp(p, opk::kMagic, 3) != 0) return -4;
  return (s32)opk::LoadLe32(p + 4);
}

namespace {

_osq_fs* ptOpen(s32 ptid, s32 flid, bool wait) {
  OsqCrsGuard g;
  PtRange r;
  s32 bytes;
  if (!ptLookup(ptid, flid, &r, &bytes)) return nullptr;
  return osqf_OpenEntry(r.name, r.attr, r.start_sct, r.nsct, wait);
}

}  // namespace

_osq_fs* OSQF_OpenOpk(s32 ptid, s32 flid) { return ptOpen(ptid, flid, true); }

_osq_fs* OSQF_OpenOpkNw(s32 ptid, s32 flid) { return ptOpen(ptid, flid, false); }
