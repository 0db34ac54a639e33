/*
 * Measures the peak level of 16-bit audio, frame by frame. Analysers live in a fixed table;
 * OSQAMP_Create claims a slot, OSQAMP_Start clears the joints and sets it running, and each
 * OSQAMP_ExecServer pass turns the whole frames waiting in the input joints into records in the
 * output joints. Samples short of a frame stay in the joint for a later pass.
 */
#include "audio/middleware/osq_amp.h"

#include <cstdlib>
#include <cstring>

struct OSQAMP_OBJ {
  u8 used;
  u8 stat;
  u8 nch_byte;
  SJ insj[OSQAMP_MAX_CH];
  SJ outsj[OSQAMP_MAX_CH];
  s32 position[OSQAMP_MAX_CH];
  s32 nch;
  s32 sfreq;
  f32 frmlen;
  f32 frmprd;
  s32 nframes;
};

namespace {

OSQAMP_OBJ osqamp_table[OSQAMP_MAX_OBJ];
s32 osqamp_init_cnt = 0;

void osqamp_Clear() { std::memset(osqamp_table, 0, sizeof osqamp_table); }

// Resets a joint and zeroes all of its free space.
void osqamp_ZeroJoint(SJ sj) {
  SJ_Reset(sj);
  for (;;) {
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_FREE, 0x7FFFFFFF, &ck);
    // The joint has no free space left to hand out, so all of it has been zeroed; the reset below
    // makes it free again.
    if (ck.len <= 0) break;
    std::memset(ck.data, 0, (size_t)ck.len);
  }
  SJ_Reset(sj);
}

// Consumes n samples from the data line and returns their peak absolute value.
// A sample split across two chunks is joined from its two bytes.
s32 osqamp_ConsumeFrame(SJ in, s32 n) {
  s32 peak = 0;
  s32 bytes = n * 2;
  // Carries the first byte of a split sample over to the next chunk.
  u8 pair[2];
  s32 have = 0;
  while (bytes > 0) {
    SJ_CK ck;
    SJ_GetChunk(in, SJ_LIN_DATA, bytes, &ck);
    if (ck.len <= 0) break;
    for (s32 i = 0; i < ck.len; i++) {
      pair[have++] = ck.data[i];
      if (have == 2) {
        s16 v;
        std::memcpy(&v, pair, 2);
        // Widened to 32 bits first, so -32768 gives a peak of 32768.
        s32 a = std::abs((s32)v);
        if (a > peak) peak = a;
        have = 0;
      }
    }
    bytes -= ck.len;
    SJ_PutChunk(in, SJ_LIN_FREE, &ck);
  }
  return peak;
}

void osqamp_Extract(OSQAMP_OBJ* a, s32 ch) {
  SJ in = a->insj[ch];
  SJ out = a->outsj[ch];
  // Worked out on each pass, so a new rate or frame length acts at once: 0.1 s at 44,100 Hz gives
  // 4410 samples.
  s32 F = (s32)(a->frmlen * (f32)a->sfreq);
  if (in == nullptr || out == nullptr || F <= 0) return;
  // Whole frames only: 20,000 bytes are 10,000 samples, which make 2 frames of 4410 and leave 1180
  // samples in the joint.
  s32 frames = (SJ_GetNumData(in, SJ_LIN_DATA) / 2) / F;
  s32 room = SJ_GetNumData(out, SJ_LIN_FREE) / (s32)sizeof(OSQAMP_RECORD);
  if (room < frames) frames = room;
  for (s32 f = 0; f < frames; f++) {
    SJ_CK rec;
    SJ_GetChunk(out, SJ_LIN_FREE, sizeof(OSQAMP_RECORD), &rec);
    // A record must lie in one piece. The space is claimed before any sample is consumed, so
    // giving up here loses no input.
    if (rec.len < (s32)sizeof(OSQAMP_RECORD)) {
      SJ_UngetChunk(out, SJ_LIN_FREE, &rec);
      return;
    }
    OSQAMP_RECORD r{osqamp_ConsumeFrame(in, F), a->position[ch], a->sfreq, F};
    std::memcpy(rec.data, &r, sizeof r);
    SJ_PutChunk(out, SJ_LIN_DATA, &rec);
    a->nframes++;
    // Added as unsigned, so a very long run wraps instead of overflowing a signed value.
    a->position[ch] = (s32)((u32)a->position[ch] + (u32)F);
  }
}

}  // namespace

void OSQAMP_Init() {
  if (osqamp_init_cnt++ == 0) osqamp_Clear();
}

void OSQAMP_Finish() {
  // A finish without a matching init is ignored, so the count never goes below zero.
  if (osqamp_init_cnt > 0 && --osqamp_init_cnt == 0) osqamp_Clear();
}

OSQAMP OSQAMP_Create(s32 nch, SJ insj[], SJ outsj[]) {
  if (nch < 1 || nch > OSQAMP_MAX_CH || insj == nullptr || outsj == nullptr) return nullptr;
  for (OSQAMP_OBJ& a : osqamp_table) {
    if (a.used) continue;
    a = OSQAMP_OBJ{};
    a.used = 1;
    a.stat = OSQAMP_STAT_STOP;
    a.nch_byte = (u8)nch;
    a.nch = nch;
    for (s32 c = 0; c < nch; c++) {
      a.insj[c] = insj[c];
      a.outsj[c] = outsj[c];
    }
    a.sfreq = 44100;
    a.frmlen = 0.1f;
    a.frmprd = 0.1f;
    return &a;
  }
  return nullptr;
}

void OSQAMP_Destroy(OSQAMP amp) {
  // Clearing the slot also clears used, which makes it free for the next create; the joints
  // themselves are not destroyed.
  if (amp) *amp = OSQAMP_OBJ{};
}

void OSQAMP_Start(OSQAMP amp) {
  if (amp == nullptr) return;
  amp->nframes = 0;
  for (s32 c = 0; c < amp->nch; c++) {
    amp->position[c] = 0;
    osqamp_ZeroJoint(amp->insj[c]);
    osqamp_ZeroJoint(amp->outsj[c]);
  }
  amp->stat = OSQAMP_STAT_EXEC;
}

void OSQAMP_Stop(OSQAMP amp) {
  if (amp) amp->stat = OSQAMP_STAT_STOP;
}

s32 OSQAMP_GetStat(OSQAMP amp) { return amp ? amp->stat : OSQAMP_STAT_STOP; }
void OSQAMP_SetSfreq(OSQAMP amp, s32 sfreq) { if (amp) amp->sfreq = sfreq; }
s32 OSQAMP_GetSfreq(OSQAMP amp) { return amp ? amp->sfreq : 0; }
void OSQAMP_SetFrmLen(OSQAMP amp, f32 seconds) { if (amp) amp->frmlen = seconds; }
f32 OSQAMP_GetFrmLen(OSQAMP amp) { return amp ? amp->frmlen : 0.0f; }
void OSQAMP_SetFrmPrd(OSQAMP amp, f32 seconds) { if (amp) amp->frmprd = seconds; }
f32 OSQAMP_GetFrmPrd(OSQAMP amp) { return amp ? amp->frmprd : 0.0f; }
s32 OSQAMP_GetExtractNumSmpl(OSQAMP amp) { return amp ? amp->position[0] : 0; }

void OSQAMP_ExecHndl(OSQAMP amp) {
  if (amp == nullptr || amp->stat != OSQAMP_STAT_EXEC) return;
  for (s32 c = 0; c < amp->nch; c++) osqamp_Extract(amp, c);
}

void OSQAMP_ExecServer() {
  for (OSQAMP_OBJ& a : osqamp_table)
    if (a.used) OSQAMP_ExecHndl(&a);
}
