// The mantis boss's cabinet feedback: seat vibration rows, air blows, and
// what its sequences show, sound and blow frame by frame (leg trails,
// footsteps, the kidnap's cues, seat and air).
#include "audio/frontend/vrb_audio.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/layout/Fenwirth.h"

using ov::_sSerial::_sVector3d;

namespace {

constexpr u32 kFootCue = 0xff3b0b;
constexpr int kFootEffect = 5;   // a front leg's step
constexpr int kTrailEffect = 9;  // the hind legs' dust
constexpr _sVector3d kFootOffset = {21.0f, -10.0f, 0.0f};  // the foot, in the front leg's frame
constexpr int kAirEvery = 64;        // the kidnap's air blows on frame counts that are multiples of it
constexpr float kAirFromFrame = 120;  // a grab blows from this frame on
constexpr int kAirTargetOther = -1;   // any target beyond 0-2: the seat row's own air kind

// The seat rows of the kidnap and the rows of enemy_air_time_data's sets.
constexpr int kSeatGrab = 4;
constexpr int kSeatHold = 5;
constexpr int kSeatHitHolding = 6;
constexpr int kSeatCarryOff = 7;
constexpr int kAirSetA = 1;  // columns of set A's targets 0 to 2
constexpr int kAirSetB = 4;  // set B's

// The leg trails an attack shows from its first frame: which legs and the
// frame they end at.
enum Legs { kRight = 1, kLeft = 2, kBoth = 3 };
struct TrailRow {
  int seq;
  Legs legs;
  float end;
};
// sequence          legs    until
constexpr TrailRow kTrails[] = {
    {SEQ_ATTACK1C, kBoth, 40},  {SEQ_ATTACK1R, kRight, 36}, {SEQ_ATTACK04R, kRight, 36},
    {SEQ_ATTACK1L, kLeft, 36},  {SEQ_ATTACK04L, kLeft, 36}, {SEQ_ATTACK04C, kBoth, 25},
    {SEQ_ATTACK5RC, kBoth, 50}, {SEQ_ATTACK5LC, kBoth, 50}, {SEQ_ATTACK5R, kRight, 46},
    {SEQ_ATTACK5L, kLeft, 46},  {SEQ_ATTACK9C, kBoth, 44},
};

// The kidnap's cues by character: at the grab, and at its frame 148.
constexpr u32 kGrabCue[2] = {0xe0901, 0xf1500};
constexpr u32 kGrabLateCue[2] = {0xff0802, 0xff1502};

_sVector3d legPoint(const ov::_sSerial::_sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

}  // namespace

void TEnemyBossMantis::set_seat_vibration(int row, bool direct) {
  if (row > 9) return;
  if (row < 0) {
    // -1 would stop whatever vibration runs; only a vibration this boss
    // started is its to stop.
    if (m_iSeatSwing >= 0) SpecialCtrlSetSeatSwingStop(m_iSeatSwing);
    m_iSeatSwing = -1;
    return;
  }
  const SMantisSeatRow& r = DataBossMantis_SeatVib[row];
  if (r.type != 7 && r.type != 8 && r.type != 9) return;
  // Type 9 takes (b, c); the seat call's a is not read for it.
  const int id = r.type == 9 ? SpecialCtrlSetSeatSwing0(direct, 9, r.b, r.c, 100)
                             : SpecialCtrlSetSeatSwing0(direct, r.type, r.a, r.b, r.c);
  if (direct) return;
  // Type 8 and an endless type 7 run until stopped: the boss keeps their id
  // so that its end stops them; a timed one has replaced any of them.
  const bool endless = r.type == 8 || (r.type == 7 && r.c < 1);
  m_iSeatSwing = endless && id >= 0 ? id : -1;
}

void TEnemyBossMantis::set_air(int row, int target) {
  if (static_cast<unsigned>(row) > 9u) return;
  const SMantisSeatRow& r = DataBossMantis_SeatVib[row];
  if (r.airKind == 0 || r.airRow < 0 || r.airRow >= kEnemyAirTimeRows) return;
  const s32* air = enemy_air_time_data[r.airRow];
  const int type = target >= 0 && target <= 2 ? air[(row == kSeatGrab ? kAirSetA : kAirSetB) + target] : r.airKind;
  SpecialCtrlSetAir(type, air[0]);
}

void TEnemyBossMantis::footstep(bool right) {
  const auto* leg = so().getNodeWorldMatrix(right ? "j_leg_a1_R" : "j_leg_a1_L");
  if (leg == nullptr) return;
  const _sVector3d foot = legPoint(*leg, kFootOffset);
  if (g_pFenwirth != nullptr) g_pFenwirth->beginMoveEffectPV(this, kFootEffect, foot, _sVector3d::zero);
  vrbAudio_request3d_add_base(kFootCue, 0, foot, false, false);
}

void TEnemyBossMantis::frameFeedback() {
  const int seq = m_iSeqId;
  switch (seq) {
    case SEQ_RUN01C:
    case SEQ_RUN01R:
    case SEQ_RUN01L:
      if (frameReached(23.0f) || frameReached(66.0f)) {
        footstep(true);
      } else if (frameReached(42.0f) || frameReached(86.0f)) {
        footstep(false);
      }
      for (int f = 0; f <= 90; f += 10) {
        if (!frameReached(static_cast<float>(f))) continue;
        const auto* leg = so().getNodeWorldMatrix(f % 20 == 0 ? "j_leg_c1_L" : "j_leg_c1_R");
        if (leg != nullptr && g_pFenwirth != nullptr) {
          g_pFenwirth->beginMoveEffectP(this, kTrailEffect, {leg->m[0][3], leg->m[1][3], leg->m[2][3]});
        }
      }
      break;
    case SEQ_ATTACK9A:
    case SEQ_ATTACK9A_:
      if (frameReached(10.0f)) set_air(kSeatCarryOff, kAirTargetOther);
      break;
    default: break;
  }
  if (frameReached(0.0f)) {
    for (const TrailRow& t : kTrails) {
      if (t.seq != seq) continue;
      if ((t.legs & kRight) != 0) m_aBlur[0].request(seq, t.end);
      if ((t.legs & kLeft) != 0) m_aBlur[1].request(seq, t.end);
    }
  }
  if (seq < SEQ_ATTACK6A_RIK || seq > SEQ_DAMAGE13BL_MIR) return;
  // The kidnap sequences: the first character's blow target 0, the second's 1.
  const int chara = seq < SEQ_ATTACK6A_MIR ? 0 : 1;
  const bool airBeat = m_iFrameCount % kAirEvery == 0;
  switch ((seq - SEQ_ATTACK6A_RIK) % 4) {
    case 0:  // the grab
      if (frameReached(60.0f)) {
        vrbAudio_request_add_base(kGrabCue[chara], 0, false);
        set_air(kSeatGrab, chara);
        set_seat_vibration(kSeatGrab, false);
      } else if (frameReached(148.0f)) {
        vrbAudio_request_add_base(kGrabLateCue[chara], 0, false);
      }
      if (m_fFrame >= kAirFromFrame && airBeat) set_air(kSeatHold, chara);
      if (frameReached(kAirFromFrame)) set_seat_vibration(kSeatHold, false);
      break;
    case 1:  // the hold
      if (airBeat) set_air(kSeatHold, chara);
      break;
    case 3:  // hit while holding
      if (frameReached(0.0f)) {
        set_air(kSeatHitHolding, chara);
        set_seat_vibration(kSeatHitHolding, false);
      }
      break;
    default: break;
  }
}
