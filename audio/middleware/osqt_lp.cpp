// Talk handles: header loops, links of concatenated streams and seamless
// lists of files. Everything rests on the decoder's trap (osqsjd.h): a
// callback once the samples decoded since the trap was set reach its number.
//
// A header loop: the loop-start trap snapshots the decoder's prediction
// state; each loop-end trap rewinds the decode position and restores the
// snapshot. A file stream's input meanwhile holds, after each loop end, the
// rest of that sector and then whole sectors from the loop start's sector on
// (the streamer's end-of-stream function seeks back), so a streamed file's
// loop start must lie on a 2048-byte boundary (the project's encoder puts it
// there).
//
// A link: when the decoder has produced a stream's total, the end trap looks
// behind the end code for the next stream's header and restarts the decoder
// on it, so that streams back to back in one input play as one.
#include <cstring>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqt_hn.h"

namespace {

constexpr s32 kReadToEnd = 0x7fffffff;
constexpr s32 kOpkMaxFile = 65536;

s32 RoundUpSct(s32 bytes) { return (bytes + OSQT_SCT_LEN - 1) / OSQT_SCT_LEN * OSQT_SCT_LEN; }

// Returns up to n bytes of the input's data to its free side; the bytes
// dropped.
s32 DropInput(SJ sj, s32 n) {
  s32 done = 0;
  while (done < n) {
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_DATA, n - done, &ck);
    if (ck.len <= 0) {
      if (ck.data) SJ_UngetChunk(sj, SJ_LIN_DATA, &ck);
      break;
    }
    done += ck.len;
    SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
  }
  return done;
}

void LoopEndTrap(void* obj);

void ArmTrap(OSQT h, s32 nsmpl, s32 dtlen, OSQSJD_TRAPFN fn) {
  OSQSJD_SetTrapCnt(h->sjd, 0);
  OSQSJD_SetTrapDtLen(h->sjd, dtlen);
  OSQSJD_SetTrapNumSmpl(h->sjd, nsmpl);
  OSQSJD_EntryTrapFunc(h->sjd, fn, h);
}

// Decoding has reached the loop start.
void LoopStartTrap(void* obj) {
  OSQT h = static_cast<OSQT>(obj);
  OSQSJD_TakeSnapshot(h->sjd);
  const s32 start = OSQSJD_GetLpStartPos(h->sjd);
  h->lp_nsmpl = OSQSJD_GetLpEndPos(h->sjd) - start;
  ArmTrap(h, h->lp_nsmpl, OSQSJD_GetLpStartOfst(h->sjd), LoopEndTrap);
  OSQSJD_SetDecPos(h->sjd, start);
}

// One more loop body was decoded.
void LoopEndTrap(void* obj) {
  OSQT h = static_cast<OSQT>(obj);
  if (h->lpflg == 0 && (h->srctype == OSQT_SRC_MEM || h->srctype == OSQT_SRC_SJ || h->srctype == OSQT_SRC_SEAMLESS)) {
    OSQSJD_SetTrapNumSmpl(h->sjd, -1);
    return;
  }
  if (DropInput(h->cur_sj, h->lp_sct_rest) < h->lp_sct_rest)
    OSQERR_CallErrFunc1_("E8101201 osqt_trap_entry: not enough data");
  const s32 start = OSQSJD_GetLpStartPos(h->sjd);
  const s32 start_ofs = OSQSJD_GetLpStartOfst(h->sjd);
  OSQSJD_SetTrapCnt(h->sjd, 0);
  OSQSJD_SetTrapNumSmpl(h->sjd, OSQSJD_GetLpEndPos(h->sjd) - start);
  OSQSJD_SetTrapDtLen(h->sjd, start_ofs);
  OSQSJD_SetDecPos(h->sjd, start);
  if (h->srctype == OSQT_SRC_MEM) {
    SJ_Reset(h->cur_sj);
    DropInput(h->cur_sj, start_ofs);
  }
  OSQSJD_RestoreSnapshot(h->sjd);
  h->lpcnt++;
}

// Where the next stream's header starts behind an end code: the bytes to
// drop from the first piece (or the whole first piece and some of the
// second). False when there is no end code and footer, or no header.
bool FindNextHeader(const SJ_CK& first, const SJ_CK& second, s32* drop_first, s32* drop_second) {
  s32 footlen = 0;
  if (first.len < 2 || first.data[0] != OSQ_MAGIC0 || first.data[1] != OSQ_MAGIC1_END ||
      OSQ_DecodeFooter(first.data, first.len, &footlen) != 0 || footlen > first.len)
    return false;
  s32 ofs = 0;
  if (OSQ_ScanInfoCode(first.data + footlen, first.len - footlen, &ofs) == 0) {
    *drop_first = footlen + ofs;
    *drop_second = 0;
    return true;
  }
  if (OSQ_ScanInfoCode(second.data, second.len, &ofs) == 0) {
    *drop_first = first.len;
    *drop_second = ofs;
    return true;
  }
  return false;
}

// The decoder has produced the stream's total samples.
void EndTrap(void* obj) {
  OSQT h = static_cast<OSQT>(obj);
  if (!h->lnksw) return;
  OsqCrsGuard g;
  SJ sj = h->cur_sj;
  SJ_CK first, second;
  SJ_GetChunk(sj, SJ_LIN_DATA, 0x7fffffff, &first);
  SJ_GetChunk(sj, SJ_LIN_DATA, 0x7fffffff, &second);
  s32 drop_first = 0, drop_second = 0;
  const bool found = FindNextHeader(first, second, &drop_first, &drop_second);
  // Both pieces go back (in reverse order of taking); the bytes before the
  // next header then leave from the front.
  if (second.len > 0 || second.data) SJ_UngetChunk(sj, SJ_LIN_DATA, &second);
  if (first.len > 0 || first.data) SJ_UngetChunk(sj, SJ_LIN_DATA, &first);
  if (!found) {
    osqt_SetLnkSw(h, 0);
    return;
  }
  DropInput(sj, drop_first + drop_second);
  h->lnk_nsmpl += OSQSJD_GetDecNumSmpl(h->sjd);
  OSQSJD_Stop(h->sjd);
  OSQSJD_Start(h->sjd);
  OSQSJD_ExecHndl(h->sjd);
  if (OSQSJD_GetStat(h->sjd) != OSQSJD_STAT_EXEC) {
    osqt_SetLnkSw(h, 0);
    return;
  }
  OSQSJD_SetMaxDecSmpl(h->sjd, h->dec_limit);
  ArmTrap(h, OSQSJD_GetTotalNumSmpl(h->sjd), 0, EndTrap);
}

s32 EntryFnameRange(OSQT h, const char* fname, s32 start_sct, s32 nsct) {
  const s32 id = fname != nullptr ? LSC_EntryFileRange(h->lsc, fname, 0, start_sct, nsct) : -1;
  if (id < 0) OSQERR_CallErrFunc2_("E4063001:Can't entry file ", fname ? fname : "(null)");
  return id;
}

s32 EntryOpk(OSQT h, s32 ptid, s32 flid) {
  char name[OSQF_PT_FNAME_LEN];
  s32 attr = 0, start = 0, nsct = 0;
  // The controller keeps the name's address: the partition's own copy stays
  // valid while the partition is loaded.
  const char* held = OSQF_GetFnameFromPt(ptid);
  if (held == nullptr || OSQF_GetFnameRangeEx(ptid, flid, name, &attr, &start, &nsct) < 0) {
    char nums[32];
    OSQERR_ItoA2(ptid, flid, nums, sizeof nums);
    OSQERR_CallErrFunc2_("E0071301 osqt_EntryOpk: can't entry ", nums);
    return -1;
  }
  return LSC_EntryFileRange(h->lsc, held, attr, start, nsct);
}

void StartSeamless(OSQT h) {
  osqt_StopWithoutLsc(h);
  osqt_StartOnSj(h, h->ibuf_sj, OSQT_SRC_SEAMLESS);
  SJ_Reset(h->ibuf_sj);
  LSC_SetFlowLimit(h->lsc, h->reload_sct * OSQT_SCT_LEN);
  LSC_Start(h->lsc);
  osqt_SetLnkSw(h, 1);
}

}  // namespace

// A loop whose end is not after its start (a garbled header) counts as none:
// it would rewind by nothing for ever.
bool osqt_HasLoop(OSQT h) {
  return OSQSJD_GetNumLoop(h->sjd) != 0 && OSQSJD_GetLpEndPos(h->sjd) > OSQSJD_GetLpStartPos(h->sjd);
}

void osqt_SetupLoop(OSQT h) {
  // In a seamless list the list's repeat is the loop: a header loop there
  // plays through and the link joins the next entry.
  if (!osqt_HasLoop(h) || h->srctype == OSQT_SRC_SEAMLESS) {
    if (h->srctype != OSQT_SRC_SEAMLESS) OSQSTM_SetEos(h->stm, kReadToEnd);
    ArmTrap(h, OSQSJD_GetTotalNumSmpl(h->sjd), 0, EndTrap);
    return;
  }
  if (h->srctype == OSQT_SRC_MEM) {
    h->lp_sct_rest = 0;
  } else {
    const s32 end_ofs = OSQSJD_GetLpEndOfst(h->sjd);
    h->lp_sct_rest = (OSQT_SCT_LEN - end_ofs % OSQT_SCT_LEN) % OSQT_SCT_LEN;
    h->end_sct = (s32)(((s64)end_ofs + OSQT_SCT_LEN - 1) / OSQT_SCT_LEN);
    OSQSTM_SetEos(h->stm, h->end_sct);
    OSQSTM_EntryEosFunc(h->stm, osqt_EosCb, h);
  }
  const s32 start = OSQSJD_GetLpStartPos(h->sjd);
  ArmTrap(h, start, 0, LoopStartTrap);
  h->lp_nsmpl = start;
}

// The streamer's read reached the end sector.
void osqt_EosCb(void* obj) {
  OSQT h = static_cast<OSQT>(obj);
  if (h->srctype == OSQT_SRC_SEAMLESS) {
    h->end_sct = kReadToEnd;
  } else if (h->lpflg) {
    OSQSTM_Seek(h->stm, OSQSJD_GetLpStartOfst(h->sjd) / OSQT_SCT_LEN);
    return;
  } else if (OSQSJD_GetDecDtLen(h->sjd) >= h->nonlp_limit) {
    OSQSJD_SetTrapNumSmpl(h->sjd, -1);
  }
  h->end_sct = kReadToEnd;
  OSQSTM_SetEos(h->stm, kReadToEnd);
}

void OSQT_SetLpFlg(OSQT h, s32 on) {
  osqt_Entry(h, OSQT_ID_SetLpFlg, [&](OSQT) {
    if (h->srctype != OSQT_SRC_SEAMLESS && h->lpflg == 1 && on == 0) {
      // The decoded bytes at which the last loop jump already read into the
      // input happens; past it the buffered data plays out.
      const s32 c = RoundUpSct(OSQSJD_GetLpStartOfst(h->sjd));
      const s32 f = RoundUpSct(OSQSJD_GetLpEndOfst(h->sjd)) - c;
      const s64 seen = (s64)OSQSJD_GetDecDtLen(h->sjd) + SJ_GetNumData(h->cur_sj, SJ_LIN_DATA);
      h->nonlp_limit = f <= 0 ? 0 : (s32)(c + (s64)f * ((seen - c) / f));
    }
    h->lpflg = (u8)(on != 0);
  });
}

s32 OSQT_GetLpCnt(OSQT h) { return osqt_Entry<s32>(h, OSQT_ID_GetLpCnt, 0, [&](OSQT) { return h->lpcnt; }); }

void OSQT_EntryFname(OSQT h, const char* fname) { OSQT_EntryFnameRange(h, fname, 0, OSQT_WHOLE_FILE); }

void OSQT_EntryFnameRange(OSQT h, const char* fname, s32 start_sct, s32 nsct) {
  osqt_Entry(h, OSQT_ID_EntryFnameRange, [&](OSQT) { EntryFnameRange(h, fname, start_sct, nsct); });
}

void OSQT_EntryOpk(OSQT h, s32 ptid, s32 flid) {
  osqt_Entry(h, OSQT_ID_EntryOpk, [&](OSQT) { EntryOpk(h, ptid, flid); });
}

void OSQT_ResetEntry(OSQT h) {
  osqt_Entry(h, OSQT_ID_ResetEntry, [&](OSQT) {
    if (h->stat == OSQT_STAT_STOP) LSC_ResetEntry(h->lsc);
  });
}

s32 OSQT_GetNumFiles(OSQT h) {
  return osqt_Entry<s32>(h, OSQT_ID_GetNumFiles, 0, [&](OSQT) { return LSC_GetNumStm(h->lsc); });
}

void OSQT_SetSeamlessLp(OSQT h, s32 on) {
  osqt_Entry(h, OSQT_ID_SetSeamlessLp, [&](OSQT) { LSC_SetLpFlg(h->lsc, on); });
}

void OSQT_StartSeamless(OSQT h) { osqt_Entry(h, OSQT_ID_StartSeamless, [&](OSQT) { StartSeamless(h); }); }

void OSQT_ReleaseSeamless() {}

void OSQT_StartFnameLp(OSQT h, const char* fname) { OSQT_StartFnameRangeLp(h, fname, 0, OSQT_WHOLE_FILE); }

void OSQT_StartFnameRangeLp(OSQT h, const char* fname, s32 start_sct, s32 nsct) {
  OsqCrsGuard g;
  if (h == nullptr || !h->used || fname == nullptr) {
    osqt_ReportPrm(OSQT_ID_StartFnameRangeLp);
    return;
  }
  LSC_Stop(h->lsc);
  EntryFnameRange(h, fname, start_sct, nsct);
  LSC_SetLpFlg(h->lsc, 1);
  StartSeamless(h);
}

void OSQT_StartOpkLp(OSQT h, s32 ptid, s32 flid) {
  OsqCrsGuard g;
  if (!osqt_CheckHn(h, OSQT_ID_StartOpkLp)) return;
  // Partition ids 0 to 255, as every archive call takes them.
  if (ptid < 0 || ptid >= OSQF_MAX_PT || flid < 0 || flid > kOpkMaxFile) {
    OSQERR_CallErrFunc1_("E0405100 osqt_StartOpkLp: parameter error");
    return;
  }
  LSC_Stop(h->lsc);
  EntryOpk(h, ptid, flid);
  LSC_SetLpFlg(h->lsc, 1);
  StartSeamless(h);
}
