/*
 * Hands out decoder handles from a fixed table and runs each one's block decoding as a small state
 * machine. An entry call stores the run's pointers and block count, OSQPD_Start arms it, and
 * OSQPD_ExecHndl decodes it in one go and leaves the handle ended. OSQPD_Reset or OSQPD_Stop must
 * then return it to stopped before another run is accepted. The predictor state stays in the
 * handle between runs, so a stream can be decoded piece by piece.
 */
#include "audio/middleware/formats/osqpd.h"

#include <cstring>

struct OSQPD_OBJ {
  s32 used;
  s32 index;
  s32 mode;
  s32 stat;
  s32 nblk_done;
  s32 layout;
  // The input and output pointers are borrowed: they are used only when the run executes, so the
  // buffers must stay valid until then.
  const u8* data;
  s32 nblk;
  s16* out0;
  s16* out1;
  OSQ_ADPCM_STATE st;  // histories, coefficients, key
};

namespace {

OSQPD_OBJ osqpd_table[OSQPD_MAX_OBJ];
s32 osqpd_internal_err = 0;

constexpr s32 kDefaultSfreq = 44100;
constexpr s32 kDefaultCutoff = 500;

// Refusing a handle that is not stopped keeps a pending run's pointers from being replaced. A
// negative count is stored as 0, a run that ends without decoding.
s32 entry(OSQPD pd, s32 layout, const u8* data, s32 nblk, s16* out0, s16* out1) {
  if (pd == nullptr || pd->stat != OSQPD_STAT_STOP) return 0;
  pd->layout = layout;
  pd->data = data;
  pd->nblk = nblk < 0 ? 0 : nblk;
  pd->out0 = out0;
  pd->out1 = out1;
  return 1;
}

}  // namespace

void OSQPD_Init() {
  // This also frees every slot, so handles obtained earlier must not be used afterwards.
  std::memset(osqpd_table, 0, sizeof osqpd_table);
  osqpd_internal_err = 0;
}

void OSQPD_Finish() { OSQPD_Init(); }

OSQPD OSQPD_Create() {
  for (s32 i = 0; i < OSQPD_MAX_OBJ; i++) {
    OSQPD_OBJ& pd = osqpd_table[i];
    if (pd.used) continue;
    // Clearing the slot first keeps the new stream from inheriting histories, key or block count.
    pd = OSQPD_OBJ{};
    pd.used = 1;
    pd.index = i;
    OSQ_GetCoefficient(kDefaultCutoff, kDefaultSfreq, &pd.st.k1, &pd.st.k2);
    return &pd;
  }
  return nullptr;
}

void OSQPD_Destroy(OSQPD pd) {
  if (pd) *pd = OSQPD_OBJ{};
}

void OSQPD_SetCoef(OSQPD pd, s32 sfreq, s32 cutoff) {
  if (pd) OSQ_GetCoefficient(cutoff, sfreq, &pd->st.k1, &pd->st.k2);
}

void OSQPD_SetDly(OSQPD pd, const s16 hist1[2], const s16 hist2[2]) {
  if (pd == nullptr || hist1 == nullptr || hist2 == nullptr) return;
  for (s32 c = 0; c < 2; c++) {
    pd->st.hist1[c] = hist1[c];
    pd->st.hist2[c] = hist2[c];
  }
}

void OSQPD_GetDly(OSQPD pd, s16 hist1[2], s16 hist2[2]) {
  if (pd == nullptr || hist1 == nullptr || hist2 == nullptr) return;
  for (s32 c = 0; c < 2; c++) {
    hist1[c] = pd->st.hist1[c];
    hist2[c] = pd->st.hist2[c];
  }
}

void OSQPD_SetExtPrm(OSQPD pd, u16 k0, u16 km, u16 ka) {
  if (pd == nullptr) return;
  pd->st.key = k0;
  pd->st.km = km;
  pd->st.ka = ka;
}

void OSQPD_GetExtPrm(OSQPD pd, u16* k0, u16* km, u16* ka) {
  if (pd == nullptr) return;
  if (k0) *k0 = pd->st.key;
  if (km) *km = pd->st.km;
  if (ka) *ka = pd->st.ka;
}

OSQ_ADPCM_STATE OSQPD_GetState(OSQPD pd) { return pd ? pd->st : OSQ_ADPCM_STATE{}; }

void OSQPD_SetState(OSQPD pd, const OSQ_ADPCM_STATE& st) {
  if (pd) pd->st = st;
}

void OSQPD_SetMode(OSQPD pd, s32 mode) {
  if (pd) pd->mode = mode;
}

s32 OSQPD_GetStat(OSQPD pd) { return pd ? pd->stat : OSQPD_STAT_STOP; }
s32 OSQPD_GetNumBlk(OSQPD pd) { return pd ? pd->nblk_done : 0; }

s32 OSQPD_EntryMono(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1) {
  return entry(pd, OSQPD_LAYOUT_MONO, data, nblk, out0, out1);
}

s32 OSQPD_EntrySte(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1) {
  return entry(pd, OSQPD_LAYOUT_STE, data, nblk, out0, out1);
}

s32 OSQPD_EntryPl2(OSQPD pd, const u8* data, s32 nblk, s16* out0, s16* out1) {
  return OSQPD_EntryMono(pd, data, nblk, out0, out1);
}

void OSQPD_Start(OSQPD pd) {
  if (pd == nullptr || pd->stat != OSQPD_STAT_STOP) return;
  pd->nblk_done = 0;
  pd->stat = OSQPD_STAT_START;
}

void OSQPD_Stop(OSQPD pd) {
  if (pd == nullptr) return;
  pd->stat = OSQPD_STAT_STOP;
  // Coefficients and key are left as they are; a new stream with another key needs
  // OSQPD_SetExtPrm.
  for (s32 c = 0; c < 2; c++) pd->st.hist1[c] = pd->st.hist2[c] = 0;
}

void OSQPD_Reset(OSQPD pd) {
  // Unlike OSQPD_Stop, this keeps the histories, so the next run continues the same stream.
  if (pd && pd->stat == OSQPD_STAT_END) pd->stat = OSQPD_STAT_STOP;
}

void OSQPD_ExecHndl(OSQPD pd) {
  if (pd == nullptr) return;
  // A started handle passes through EXEC to END within this one call, so callers see EXEC only
  // while the decode is running.
  if (pd->stat == OSQPD_STAT_START) pd->stat = OSQPD_STAT_EXEC;
  if (pd->stat != OSQPD_STAT_EXEC) return;
  if (pd->nblk == 0) {
    pd->nblk_done = 0;
  } else if (pd->layout == OSQPD_LAYOUT_STE) {
    pd->nblk_done = OSQ_DecodeSte4(&pd->st, pd->data, pd->nblk, pd->out0, pd->out1);
    // Stereo blocks come in pairs: 5 blocks are two pairs and one left over. The flag is shared by
    // all handles and is not cleared by later good runs.
    if (pd->nblk % 2 != 0) osqpd_internal_err = 1;
  } else {
    pd->nblk_done = OSQ_DecodeMono4(&pd->st, pd->data, pd->nblk, pd->out0);
  }
  pd->stat = OSQPD_STAT_END;
}

void OSQPD_ExecServer() {
  for (OSQPD_OBJ& pd : osqpd_table)
    if (pd.used) OSQPD_ExecHndl(&pd);
}

s32 OSQPD_GetInternalErr() { return osqpd_internal_err; }
