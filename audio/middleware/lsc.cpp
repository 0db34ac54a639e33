/*
 * Keeps each LSC's file ranges in a ring and feeds them one at a time to a single stream. Entry
 * calls fill the slot at wr. The server pass works on the slot at rd: it polls the stream and,
 * when the stream reports its end, drops that entry and starts the next one in the same pass.
 * Objects come from a fixed pool, and the lower-case helpers rely on their public callers to hold
 * the library lock. LSC_Init has to run first, and a stream must be set with LSC_SetStmHndl before
 * any entry can be read.
 */
#include "audio/middleware/lsc.h"

#include <cstdarg>
#include <cstdio>

#include "audio/middleware/osq_crs.h"

struct LscEntry {
  s32 id;
  const char* name;  // the caller's string
  u32 sum;           // of the name's bytes when it was entered
  s32 attr;
  s32 start_sct;
  s32 nsct;
  s32 stat;
  s32 rdsct;
};

// wr is the next slot to fill, rd the current entry, and num the entries listed from rd on. wr
// equals rd both when the ring is empty and when it is full, so num alone tells the two apart and
// must change with them.
struct lsc_obj {
  u8 used;
  u8 stat;
  u8 started;  // the stream was started for the current entry
  u8 lpflg;
  u8 pause;
  SJ sj;
  s32 flow_limit;
  s32 sj_size;
  s32 wr;
  s32 rd;
  s32 num;
  OSQSTM stm;
  s32 cur_nsct;
  LscEntry entry[LSC_MAX_ENTRY];
};

namespace {

struct Lsc {
  s32 init_cnt = 0;
  lsc_obj obj[LSC_MAX_OBJ] = {};
  ORVERR_CBFN errfn = nullptr;
  void* errobj = nullptr;
  LSC_CHGSTATFN chgfn = nullptr;
  void* chgobj1 = nullptr;
  void* chgobj2 = nullptr;
};

Lsc lsc_mod;

constexpr s32 kMsgLen = 256;

__attribute__((format(printf, 1, 2))) void lsc_Error(const char* fmt, ...) {
  if (lsc_mod.errfn == nullptr) return;
  char msg[kMsgLen];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  lsc_mod.errfn(lsc_mod.errobj, msg);
}

// The address is compared with the pool before used is read, so null or a pointer from elsewhere
// is turned down without being dereferenced.
bool lsc_Valid(LSC lsc) { return lsc >= &lsc_mod.obj[0] && lsc < &lsc_mod.obj[LSC_MAX_OBJ] && lsc->used; }

// The LSC, or null after reporting "<code>: Illigal parameter lsc=NULL".
LSC lsc_Check(LSC lsc, const char* code) {
  if (lsc_Valid(lsc)) return lsc;
  lsc_Error("%s: Illigal parameter lsc=NULL\n", code);
  return nullptr;
}

// Adds the bytes as unsigned values, so "ab" gives 97 + 98 = 195. lsc_Exec compares this with the
// sum taken at entry time before it opens the name.
u32 lsc_Sum(const char* name) {
  u32 sum = 0;
  for (const char* p = name; *p; p++) sum += (u8)*p;
  return sum;
}

s32 lsc_Entry(LSC lsc, const char* name, s32 attr, s32 start_sct, s32 nsct) {
  if (lsc->num >= LSC_MAX_ENTRY) return -1;
  // The new id follows that of the slot before wr, going round from slot 0 to slot 15. In a fresh
  // object that slot holds 0, so the first id is 1; after 0x7FFFFFFF the ids go on at 0, which
  // keeps -1 free for failure.
  s32 prev = lsc->entry[(lsc->wr + LSC_MAX_ENTRY - 1) % LSC_MAX_ENTRY].id;
  s32 id = prev == 0x7FFFFFFF ? 0 : prev + 1;
  lsc->entry[lsc->wr] = LscEntry{id, name, lsc_Sum(name), attr, start_sct, nsct, LSC_ENTRY_WAIT, 0};
  lsc->num++;
  lsc->wr = (lsc->wr + 1) % LSC_MAX_ENTRY;
  // A running LSC with an empty list goes back to reading here; a stopped one keeps its state
  // until LSC_Start.
  if (lsc->stat == LSC_STAT_WAIT) lsc->stat = LSC_STAT_READ;
  return id;
}

void lsc_Stop(LSC lsc) {
  // A stopped LSC returns here with its list untouched. LSC_Start depends on this to keep the
  // entries made before it.
  if (lsc->stat == LSC_STAT_STOP) return;
  lsc->stat = LSC_STAT_STOP;
  if (lsc->started) {
    OSQSTM_Stop(lsc->stm);
    lsc->started = 0;
  }
  lsc->cur_nsct = 0;
  lsc->wr = lsc->rd = lsc->num = 0;
}

// The slot that holds stream id `id`, or null after reporting: with
// null_code for a bad LSC, with find_code when no slot holds the id.
LscEntry* lsc_FindId(LSC lsc, s32 id, const char* null_code, const char* find_code) {
  if (!lsc_Check(lsc, null_code)) return nullptr;
  for (LscEntry& e : lsc->entry)
    if (e.id == id) return &e;
  lsc_Error("%s: Can not find stream ID =%d\n", find_code, id);
  return nullptr;
}

// One LSC's part of the server pass.
void lsc_Exec(LSC lsc) {
  // Pause only holds back this list handling; no call to the stream is made for it.
  if (lsc->pause || lsc->stat != LSC_STAT_READ || lsc->num == 0) return;
  if (lsc->stm == nullptr) {
    lsc_Error("E0007: lsc->fp=NULL\n");
    return;
  }
  LscEntry* e = &lsc->entry[lsc->rd];
  if (e->stat == LSC_ENTRY_READ) {
    switch (OSQSTM_GetStat(lsc->stm)) {
      case OSQSTM_STAT_EXEC:
        e->rdsct = OSQSTM_Tell(lsc->stm);
        break;
      case OSQSTM_STAT_END:
        // The count given at entry is reported as read, so an LSC_WHOLE_FILE entry ends at 0xFFFFF
        // whatever the file's length.
        e->rdsct = e->nsct;
        e->stat = LSC_ENTRY_DONE;
        break;
      case OSQSTM_STAT_ERR:
        // The entry stays at rd with started still set, so a later lsc_Stop also stops the failed
        // stream.
        lsc->stat = LSC_STAT_ERROR;
        return;
      default:
        break;
    }
  }
  if (e->stat == LSC_ENTRY_DONE) {
    // Copied because the slot is given up below and, when the ring was full, lsc_Entry writes the
    // new entry into this same slot.
    LscEntry again = *e;
    lsc->num--;
    lsc->rd = (lsc->rd + 1) % LSC_MAX_ENTRY;
    if (lsc->num == 0) {
      if (lsc_mod.chgfn) lsc_mod.chgfn(lsc_mod.chgobj1, lsc_mod.chgobj2);
      lsc->stat = LSC_STAT_WAIT;
    }
    // The entry just dropped left a free slot, so this cannot fail for lack of room. The file goes
    // to the end of the list under a new id, and a list that had just run empty returns from
    // waiting to reading.
    if (lsc->lpflg == 1) lsc_Entry(lsc, again.name, again.attr, again.start_sct, again.nsct);
    if (lsc->num == 0) return;
    e = &lsc->entry[lsc->rd];
  }
  if (e->stat != LSC_ENTRY_WAIT) return;
  // The previous file is let go before the next is bound, as one stream serves all entries in
  // turn.
  OSQSTM_StopNw(lsc->stm);
  OSQSTM_ReleaseFileNw(lsc->stm);
  // The entry stays in the waiting state, so the next pass comes here again and the entries behind
  // it are held up.
  if (lsc_Sum(e->name) != e->sum) {
    lsc_Error("E0013: '%s' is different from entry file name.(LSC_ExecServer)\n", e->name);
    return;
  }
  OSQSTM_BindFileNw(lsc->stm, e->name, e->attr, e->start_sct, e->nsct);
  OSQSTM_SetEos(lsc->stm, e->nsct);
  lsc->cur_nsct = e->nsct;
  e->rdsct = 0;
  lsc->started = 0;
  // The flow limit reaches the stream here, so a change by LSC_SetFlowLimit takes effect with the
  // next entry started.
  OSQSTM_SetBufSize(lsc->stm, lsc->flow_limit, lsc->sj_size);
  OSQSTM_Seek(lsc->stm, 0);
  OSQSTM_Start(lsc->stm);
  lsc->started = 1;
  e->stat = LSC_ENTRY_READ;
}

}  // namespace

void LSC_Init() {
  // Called on every init and before the guard, which needs the lock to exist; LSC_Finish pairs it
  // with OSQCRS_Finish.
  OSQCRS_Init();
  OsqCrsGuard g;
  if (lsc_mod.init_cnt++ > 0) return;
  for (lsc_obj& o : lsc_mod.obj) o = lsc_obj{};
  lsc_mod.errfn = nullptr;
  lsc_mod.errobj = nullptr;
}

void LSC_Finish() {
  {
    // This inner scope releases the guard before OSQCRS_Finish, which may end the lock itself.
    OsqCrsGuard g;
    if (lsc_mod.init_cnt == 0) return;
    if (--lsc_mod.init_cnt == 0) {
      for (lsc_obj& o : lsc_mod.obj)
        if (o.used) LSC_Destroy(&o);
      for (lsc_obj& o : lsc_mod.obj) o = lsc_obj{};
      lsc_mod.errfn = nullptr;
      lsc_mod.errobj = nullptr;
    }
  }
  OSQCRS_Finish();
}

LSC LSC_Create(SJ sj) {
  OsqCrsGuard g;
  if (sj == nullptr) {
    lsc_Error("E2005012801: Illigal parameter=sj (LSC_Create)\n");
    return nullptr;
  }
  for (lsc_obj& o : lsc_mod.obj) {
    if (o.used) continue;
    o = lsc_obj{};
    o.used = 1;
    o.stat = LSC_STAT_STOP;
    o.sj = sj;
    // Free space plus waiting data is the joint's whole size, even if it already holds data. A
    // joint of 65536 bytes gets a flow limit of 65536 * 8 / 10 = 52428.
    o.sj_size = SJ_GetNumData(sj, SJ_LIN_FREE) + SJ_GetNumData(sj, SJ_LIN_DATA);
    o.flow_limit = o.sj_size * 8 / 10;
    return &o;
  }
  lsc_Error("E2005012802: Not enough instance (LSC_Create)\n");
  return nullptr;
}

void LSC_Destroy(LSC lsc) {
  OsqCrsGuard g;
  if (!lsc_Valid(lsc)) return;
  lsc_Stop(lsc);
  *lsc = lsc_obj{};
}

void LSC_SetStmHndl(LSC lsc, OSQSTM stm) {
  OsqCrsGuard g;
  if (lsc_Valid(lsc)) lsc->stm = stm;
}

s32 LSC_EntryFileRange(LSC lsc, const char* name, s32 attr, s32 start_sct, s32 nsct) {
  OsqCrsGuard g;
  if (!lsc_Check(lsc, "E2005012803")) return -1;
  // A full list returns -1 without a report, unlike the bad parameters around it.
  if (lsc->num >= LSC_MAX_ENTRY) return -1;
  if (name == nullptr) {
    lsc_Error("E2005012804: Illigal parameter fname=%s\n", "(null)");
    return -1;
  }
  return lsc_Entry(lsc, name, attr, start_sct, nsct);
}

s32 LSC_EntryFname(LSC lsc, const char* name) { return LSC_EntryFileRange(lsc, name, 0, 0, LSC_WHOLE_FILE); }

void LSC_ResetEntry(LSC lsc) {
  OsqCrsGuard g;
  if (!lsc_Check(lsc, "E2005012805") || lsc->stat != LSC_STAT_STOP) return;
  lsc->wr = lsc->rd = lsc->num = 0;
}

void LSC_Start(LSC lsc) {
  OsqCrsGuard g;
  if (!lsc_Check(lsc, "E2005012806")) return;
  lsc_Stop(lsc);
  lsc->stat = lsc->num > 0 ? LSC_STAT_READ : LSC_STAT_WAIT;
}

void LSC_Stop(LSC lsc) {
  OsqCrsGuard g;
  if (lsc_Check(lsc, "E2005012807")) lsc_Stop(lsc);
}

void LSC_Pause(LSC lsc, s32 sw) {
  OsqCrsGuard g;
  if (lsc_Check(lsc, "E2005012808")) lsc->pause = sw == 1 ? 1 : 0;
}

s32 LSC_GetStat(LSC lsc) {
  OsqCrsGuard g;
  return lsc_Check(lsc, "E2005012809") ? lsc->stat : -1;
}

s32 LSC_GetNumStm(LSC lsc) {
  OsqCrsGuard g;
  return lsc_Check(lsc, "E2005012810") ? lsc->num : -1;
}

s32 LSC_GetStmId(LSC lsc, s32 n) {
  OsqCrsGuard g;
  if (!lsc_Check(lsc, "E2005012811")) return -1;
  if (n < 0 || n >= lsc->num) {
    lsc_Error("E2005012812: Illigal parameter no=%d\n", n);
    return -1;
  }
  // Position 0 is the current entry. With rd at 14, position 3 is slot 17 % 16 = 1.
  return lsc->entry[(lsc->rd + n) % LSC_MAX_ENTRY].id;
}

const char* LSC_GetStmFname(LSC lsc, s32 id) {
  OsqCrsGuard g;
  LscEntry* e = lsc_FindId(lsc, id, "E2005012813", "E2005012814");
  return e ? e->name : nullptr;
}

s32 LSC_GetStmStat(LSC lsc, s32 id) {
  OsqCrsGuard g;
  LscEntry* e = lsc_FindId(lsc, id, "E2005012815", "E2005012816");
  return e ? e->stat : -1;
}

s32 LSC_GetStmRdSct(LSC lsc, s32 id) {
  OsqCrsGuard g;
  LscEntry* e = lsc_FindId(lsc, id, "E2005012817", "E2005012818");
  return e ? e->rdsct : -1;
}

void LSC_SetFlowLimit(LSC lsc, s32 bytes) {
  OsqCrsGuard g;
  if (!lsc_Check(lsc, "E2005012819")) return;
  if (bytes < 0 || bytes > lsc->sj_size) {
    lsc_Error("E2005012820: Illigal parameter min_val=%d\n", bytes);
    return;
  }
  lsc->flow_limit = bytes;
}

s32 LSC_GetFlowLimit(LSC lsc) {
  OsqCrsGuard g;
  return lsc_Check(lsc, "E2005012821") ? lsc->flow_limit : -1;
}

void LSC_SetLpFlg(LSC lsc, s32 flag) {
  OsqCrsGuard g;
  // Only the value 1 makes lsc_Exec enter files again; other values count as off.
  if (lsc_Check(lsc, "E2005012822")) lsc->lpflg = (u8)flag;
}

void LSC_ExecServer() {
  OsqCrsGuard g;
  for (lsc_obj& o : lsc_mod.obj)
    if (o.used) lsc_Exec(&o);
}

void LSC_EntryErrFunc(ORVERR_CBFN fn, void* obj) {
  OsqCrsGuard g;
  lsc_mod.errfn = fn;
  lsc_mod.errobj = fn ? obj : nullptr;
}

void LSC_EntryChgStatFunc(LSC_CHGSTATFN fn, void* obj1, void* obj2) {
  OsqCrsGuard g;
  lsc_mod.chgfn = fn;
  lsc_mod.chgobj1 = obj1;
  lsc_mod.chgobj2 = obj2;
}
