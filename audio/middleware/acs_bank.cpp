// The two sound banks: OSQ talk handles and OMQ players behind one table of
// operations.
#include <algorithm>

#include "audio/middleware/acs_local.h"

namespace {

constexpr s32 kSilent = ACSFDR_SILENT;

// The cast relies on the vtbl matching the handle: these operations are reached through
// c_acssbosq_vtbl, and an OMQ bank's handle would be read as the wrong type.
OSQT Talk(ACSSB b) { return static_cast<OSQT>(b->handle); }
OMQP Player(ACSSB b) { return static_cast<OMQP>(b->handle); }

// OSQ bank --------------------------------------------------------------------

s32 OsqCreate(ACSSB b, s32 nch, s32, s32 is3d, void* work, s32 size) {
  b->handle = is3d ? OSQT_Create3D(work, size) : OSQT_Create(nch, work, size);
  b->nch = nch;
  return b->handle != nullptr;
}

void OsqDestroy(ACSSB b) { OSQT_Destroy(Talk(b)); }
void OsqStartFname(ACSSB b, const char* fname) { OSQT_StartFname(Talk(b), fname); }
void OsqStartOpk(ACSSB b, s32 ptid, s32 flid) { OSQT_StartOpk(Talk(b), ptid, flid); }
void OsqStartMem(ACSSB b, const void* data, s32 size) { OSQT_StartMem2(Talk(b), data, size); }
void OsqStartMemIdx(ACSSB b, const void* bank, s32 index) { OSQT_StartMemIdx(Talk(b), bank, index); }
void OsqStop(ACSSB b) { OSQT_Stop(Talk(b)); }
void OsqPause(ACSSB b, s32 on) { OSQT_Pause(Talk(b), on); }
s32 OsqGetPause(ACSSB b) { return OSQT_GetStatPause(Talk(b)); }

// The talk's states as a bank's.
s32 OsqGetStat(ACSSB b) {
  // Indexed by the talk's state, so two preparing and two playing states each fold into one: state
  // 4 gives 2, state 5 gives 3. Any value outside 0 to 5 is reported as 4, an error.
  static constexpr s32 kStat[] = {0, 1, 1, 2, 2, 3};
  const s32 st = OSQT_GetStat(Talk(b));
  return st >= 0 && st < (s32)(sizeof kStat / sizeof kStat[0]) ? kStat[st] : 4;
}

// Sums of fader and extra volume can fall below the scale, so they stop at the floor: -1200 is
// sent as -960. There is no upper limit here.
void OsqSetOutVol(ACSSB b, s32 vol) { OSQT_SetOutVol(Talk(b), std::max(vol, kSilent)); }
s32 OsqGetOutVol(ACSSB b) { return OSQT_GetOutVol(Talk(b)); }

// A talk counts as a single track, so track 0 is the output volume and other tracks are ignored.
void OsqSetTrackVol(ACSSB b, s32 track, s32 vol) {
  if (track == 0) OsqSetOutVol(b, vol);
}

s32 OsqGetTrackVol(ACSSB b, s32 track) { return track == 0 ? OsqGetOutVol(b) : 0; }
void OsqSetLpSw(ACSSB b, s32 on) { OSQT_SetLpFlg(Talk(b), on); }
void* GetHandle(ACSSB b) { return b->handle; }

// OMQ bank --------------------------------------------------------------------

s32 OmqCreate(ACSSB b, s32 nch, s32 ntrack, s32 is3d, void* work, s32 size) {
  b->handle = is3d ? OMQP_Create3D(ntrack, work, size) : OMQP_Create(ntrack, nch, work, size);
  b->nch = nch;
  b->ntrack = ntrack;
  return b->handle != nullptr;
}

void OmqDestroy(ACSSB b) { OMQP_Destroy(Player(b)); }
void OmqStartFname(ACSSB b, const char* fname) { OMQP_StartFname(Player(b), fname, 0); }
void OmqStartOpk(ACSSB b, s32 ptid, s32 flid) { OMQP_StartOpk(Player(b), ptid, flid); }
void OmqStartMem(ACSSB b, const void* data, s32 size) { OMQP_StartMem(Player(b), data, size); }
// The player is left as it was; the error callback is the only sign, since the operation returns
// nothing.
void OmqStartMemIdx(ACSSB, const void*, s32) { ACSERR_CallErrFunc_("E2003060601 ACSSBOMQ_StartMemIdx : Not supported."); }
void OmqStop(ACSSB b) { OMQP_Stop(Player(b)); }
void OmqPause(ACSSB b, s32 on) { OMQP_Pause(Player(b), on); }
s32 OmqGetPause(ACSSB b) { return OMQP_GetStatPause(Player(b)); }
// Passed on without a table, unlike the talk's state, so callers depend on the player using the
// bank's numbering.
s32 OmqGetStat(ACSSB b) { return OMQP_GetStat(Player(b)); }
void OmqSetOutVol(ACSSB b, s32 vol) { OMQP_SetOutVol(Player(b), vol); }
s32 OmqGetOutVol(ACSSB b) { return OMQP_GetOutVol(Player(b)); }
// ACSSND's volume steps reach an OMQ bank through this operation, one track at a time, so the
// floor at -960 is applied to each track's own sum.
void OmqSetTrackVol(ACSSB b, s32 track, s32 vol) { OMQP_SetTrackVol(Player(b), track, std::max(vol, kSilent)); }
s32 OmqGetTrackVol(ACSSB b, s32 track) { return OMQP_GetTrackVol(Player(b), track); }
void OmqSetLpSw(ACSSB b, s32 on) { OMQP_SetLpSw(Player(b), on); }

}  // namespace

// Filled by position, so the order must match ACSSB_VTBL. Several neighbours share a signature,
// such as get_pause, get_stat and get_out_vol, and swapping them would still compile.
const ACSSB_VTBL c_acssbosq_vtbl = {OsqCreate,  OsqDestroy,   OsqStartFname,  OsqStartOpk,    OsqStartMem, OsqStartMemIdx,
                                    OsqStop,    OsqPause,     OsqGetPause,    OsqGetStat,     OsqSetOutVol, OsqGetOutVol,
                                    OsqSetTrackVol, OsqGetTrackVol, OsqSetLpSw, GetHandle};

const ACSSB_VTBL c_acssbomq_vtbl = {OmqCreate,  OmqDestroy,   OmqStartFname,  OmqStartOpk,    OmqStartMem, OmqStartMemIdx,
                                    OmqStop,    OmqPause,     OmqGetPause,    OmqGetStat,     OmqSetOutVol, OmqGetOutVol,
                                    OmqSetTrackVol, OmqGetTrackVol, OmqSetLpSw, GetHandle};
