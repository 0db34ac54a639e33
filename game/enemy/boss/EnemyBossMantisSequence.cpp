// The mantis boss's sequence function: the attack-step cycle of each phase,
// the phase-1 jump chain, the frame events of attacks, jumps and kidnap
// sequences, the carried character's slot, and the frame's displacement
// (keep-distance on the ground, the flight with sway, bank, height curve
// and impulse).
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Runs once per frame to advance the attack cycle of the current phase and to write the frame's
// displacement into m_vMove. An attack is a small counter: at step 1 the phase function starts the
// sequence, the two step frames in kAttacks raise it to 2 and 3, and at step 3 closeAttack resets
// it to 0. m_bAttackStep announces each change, and it is read before attackFrameEvents runs, so a
// change made there is acted on in the next call. The phase functions also offer startSights its
// chance to open a new sight set, which mostly waits for step 0.
constexpr float kSeqPi = 3.14159265358979f;
constexpr float kSideHitAngle = 0.5236f;  // pi / 6
constexpr u32 kLandingCue = 0x563b01;
constexpr u32 kDamageCue = 0x1f4a1d06;
constexpr u32 kStepCueAgain = 0xff3b02;
constexpr u32 kJumpCueA = 0x1f4a1d09;
constexpr u32 kJumpCueB = 0x1f4a1d07;
constexpr float kFastAttackSpeed = 1.25f;
constexpr int kKidnapEndFrames = 200;

using AttackType = VRBEnemyAttackModule::ATTACK_TYPE;
constexpr AttackType kHitSide = static_cast<AttackType>(2);
constexpr AttackType kHitFront = static_cast<AttackType>(3);
constexpr AttackType kHitScreen = static_cast<AttackType>(4);

// The frame events of an attack: the two frames that count the attack step
// on, and the hit's frame, type and angle.
struct AttackRow {
  int seq;
  // Frames that each add one to the attack step; the second brings an attack started at step 1 to
  // 3, which closes it. The hit frame must come before the close, since closeAttack ends the
  // attack in the attack module.
  float step1, step2;
  float hitFrame;
  AttackType type;
  float angle;
};
// sequence            steps    hit
constexpr AttackRow kAttacks[] = {
    {SEQ_ATTACK1C, 25, 40, 23, kHitFront, 0.0f},          {SEQ_ATTACK1R, 25, 40, 24, kHitSide, kSideHitAngle},
    {SEQ_ATTACK1L, 25, 40, 24, kHitSide, -kSideHitAngle}, {SEQ_ATTACK04C, 25, 40, 16, kHitFront, 0.0f},
    {SEQ_ATTACK04R, 25, 40, 15, kHitSide, kSideHitAngle}, {SEQ_ATTACK04L, 25, 40, 15, kHitSide, -kSideHitAngle},
    {SEQ_ATTACK5RC, 25, 40, 39, kHitFront, 0.0f},         {SEQ_ATTACK5R, 25, 40, 38, kHitSide, kSideHitAngle},
    {SEQ_ATTACK5LC, 25, 40, 39, kHitFront, 0.0f},         {SEQ_ATTACK5L, 25, 40, 38, kHitSide, -kSideHitAngle},
    {SEQ_ATTACK9C, 10, 20, 17, kHitFront, 0.0f},
};

// A missing player counts as not in play, so a hit is dropped only when neither player is there to
// take it.
bool anyPlayerActive() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) || (g_pPlayer2 != nullptr && g_pPlayer2->isInPlay());
}
bool bothPlayersIn() {
  return g_pPlayer1 != nullptr && g_pPlayer2 != nullptr && g_pPlayer1->isInPlay() && g_pPlayer2->isInPlay();
}

// Pitches about x first, then yaws about y, the same order as the Y * X matrix product used for
// the boss's orientation. A forward vector with positive x pitch points downward.
_sVector3d turnXY(const _sVector3d& v, float x, float y) {
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
  const _sVector3d a = {v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z};
  return {cy * a.x + sy * a.z, a.y, -sy * a.x + cy * a.z};
}

float length(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void TEnemyBossMantis::attackFrameEvents() {
  for (const AttackRow& row : kAttacks) {
    if (row.seq != m_iSeqId) continue;
    if (frameReached(row.step1) || frameReached(row.step2)) {
      ++m_iAttackStep;
      m_bAttackStep = true;
    }
    if (frameReached(row.hitFrame) && anyPlayerActive()) {
      m_Modules.m_AttackModule.hitAttack(row.type, VRBEnemyAttackModule::POSTYPE_WORLD, m_vPos, row.angle);
    }
    // Each sequence has a single row, so the search ends at the first match.
    return;
  }
}

// Ends the cycle and lets the boss drift back to its neutral distance. A negative frame count
// leaves the distance fields alone, which the flight relies on because it steers its own approach.
void TEnemyBossMantis::closeAttack(int frames, float distance) {
  m_iAttackStep = 0;
  if (frames >= 0) {
    m_iDistanceFrames = frames;
    m_fDistanceTarget = distance;
  }
  if (m_Modules.m_AttackModule.isAttack()) m_Modules.m_AttackModule.endAttack();
}

// Lets a damage reaction play out before the attack. Callers clear the stack first and queue the
// follow-up afterwards, so the order holds in both cases.
void TEnemyBossMantis::startOrQueue(int seq) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_DAMAGE) {
    so.enqueueSequence(seq);
  } else {
    so.requestSequence(seq, -1);
  }
}

void TEnemyBossMantis::ebProcessSequenceFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // Cleared up front because some paths write no displacement, such as phase 4 or phase 3 while
  // flying, and last frame's move would otherwise repeat.
  m_vMove = _sVector3d::zero;
  if (m_iSeqId >= SEQ_ATTACK02 && m_iSeqId <= SEQ_ATTACK03L && frameReached(0.0f)) so.setFrameSpeed(kFastAttackSpeed);
  switch (m_iPhase) {
    case 0: calc_move_distance(0.0f); break;
    case 1: sequencePhase1(); break;
    case 2: sequencePhase2(); break;
    case 3: sequencePhase3(); break;
    case 4: sequencePhase4(); break;
    case 5:
    case 6: sequenceFlight(); break;
    default: break;
  }
  m_fSpeed += (m_fSpeedTarget - m_fSpeed) * m_fSpeedRate;
}

void TEnemyBossMantis::sequencePhase1() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_bAttackStep) {
    m_bAttackStep = false;
    if (m_iAttackStep == 1) {
      so.clearStack();
      const int r = static_cast<int>(ov::_sRandom::getRandMT_U32() % 2u);
      // Adds 1 or 2 modulo 3, so the same variant never comes twice in a row: from 1, r = 0 gives
      // 2 and r = 1 gives 0. The sum also picks the sequence id, so the variants must directly
      // follow SEQ_ATTACK1C.
      m_iAttackVariant1 = (r + m_iAttackVariant1 + 1) % 3;
      so.requestSequence(SEQ_ATTACK1C + m_iAttackVariant1, -1);
      so.enqueueSequence(SEQ_RUN01C);
      // A distance change already under way is left to finish rather than being restarted toward
      // the attack distance.
      if (m_iDistanceFrames == 0) {
        m_iDistanceFrames = 20;
        m_fDistanceTarget = fDistanceAttackPhase1;
      }
    } else if (m_iAttackStep == 3) {
      closeAttack(90, fDistanceNeutralPhase1);
    }
  }
  if (m_bJumpRequest) {
    m_bJumpRequest = false;
    so.clearStack();
    so.requestSequence(SEQ_JUMP01A, -1);
    // Queues the whole chain at once, with the middle part three times, ending in the looped
    // sequence that phase 2 returns to after its attacks.
    for (int s : {SEQ_JUMP01B, SEQ_JUMP01B, SEQ_JUMP01B, SEQ_JUMP01C, SEQ_ATTACK02}) so.enqueueSequence(s);
    // These two sounds are kept by handle until releaseJumpSounds is called, at the start of
    // SEQ_JUMP01C or at frame 10 of SEQ_JUMP02.
    m_hJumpSound0 = vrbAudio_request3d_keep_add_base(kJumpCueA, 0, m_vPos, false, true);
    m_hJumpSound1 = vrbAudio_request3d_keep_add_base(kJumpCueB, 0, m_vPos, false, true);
  }
  attackFrameEvents();
  switch (m_iSeqId) {
    case SEQ_DAMAGE01:
    case SEQ_DAMAGE02R:
    case SEQ_DAMAGE02L:
      // Once the sight time is up there is no need to see the reaction to its end, but its first
      // 40 frames are still shown.
      if (m_bSightTimeUp && m_fFrame >= 40.0f) so.m_bAdvanceNow = true;
      break;
    case SEQ_JUMP01A:
      if (frameReached(0.0f)) {
        m_iDistanceFrames = 120;
        m_fDistanceTarget = fDistanceNeutralPhase2;
      }
      break;
    case SEQ_JUMP01C:
      if (frameReached(0.0f)) releaseJumpSounds();
      if (frameReached(18.0f)) {
        vrbAudio_request3d_add_base(kLandingCue, 0, m_vPos, false, false);
        set_seat_vibration(0, false);
      }
      if (frameReached(40.0f)) new_DirectionStageEvent(123);
      break;
    default: break;
  }
  startSights();
  // Comes last so that a distance target set earlier in this call already takes effect: 20 frames
  // set above leave 19 afterwards.
  calc_move_distance(0.0f);
}

void TEnemyBossMantis::sequencePhase2() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_bAttackStep) {
    m_bAttackStep = false;
    if (m_iAttackStep == 1) {
      so.clearStack();
      // Uses the variant startSights chose for the sight set, so the attack comes from the same
      // direction as the aiming sequence.
      startOrQueue(SEQ_ATTACK04C + m_iAttackVariant);
      so.enqueueSequence(SEQ_ATTACK02);
      if (m_iDistanceFrames == 0) {
        m_iDistanceFrames = 20;
        m_fDistanceTarget = fDistanceAttackPhase2;
      }
    } else if (m_iAttackStep == 3) {
      closeAttack(20, fDistanceNeutralPhase2);
      // Holds off the next sight set, because startSights starts none in this phase until the
      // count is back at zero.
      m_iAttack02Loops = 1;
    }
  }
  attackFrameEvents();
  if (m_iSeqId == SEQ_JUMP02) {
    if (frameReached(10.0f)) releaseJumpSounds();
    if (frameReached(28.0f)) {
      vrbAudio_request3d_add_base(kLandingCue, 0, m_vPos, false, false);
      set_seat_vibration(1, true);
      if (g_pFenwirth != nullptr) g_pFenwirth->beginMoveEffectP(this, 2, m_vPos);
    }
  }
  startSights();
  calc_move_distance(0.0f);
}

void TEnemyBossMantis::sequencePhase3() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_bAttackStep) {
    m_bAttackStep = false;
    if (m_iAttackStep == 1) {
      so.clearStack();
      m_iAttackVariant1 = (m_iAttackVariant1 + 1) % 2;
      // Side and variant form an offset of 0 to 3: variant 0 on side 1 gives 2. The modulo above
      // also folds a 2 left by phase 1 into range, since (2 + 1) % 2 is 1.
      startOrQueue(SEQ_ATTACK5RC + m_iAttackVariant1 + 2 * m_iSide);
      so.enqueueSequence(SEQ_WALK01R + m_iSide);
      if (m_iDistanceFrames == 0) {
        m_iDistanceFrames = 30;
        m_fDistanceTarget = fDistanceAttackPhase3;
      }
    } else if (m_iAttackStep == 3) {
      closeAttack(30, fDistanceNeutralPhase3);
    }
  }
  attackFrameEvents();
  if (m_iSeqId == SEQ_DAMAGE09R || m_iSeqId == SEQ_DAMAGE09L) {
    if (frameReached(0.0f)) vrbAudio_request3d_add_base(kDamageCue, 0, m_vPos, false, false);
    if (frameReached(60.0f)) vrbAudio_request3d_add_base(kStepCueAgain, 0, m_vPos, false, false);
  }
  startSights();
  if (m_bFlying) return;
  const bool walking = m_iSeqId == SEQ_WALK01R || m_iSeqId == SEQ_WALK01L;
  if (m_iAction == 8 && m_iAttackStep == 0 && walking) {
    // Circles sideways only while walking with no attack counted; the sign follows the side, so
    // the two walks drift in opposite directions.
    calc_move_distance(m_iSide == 0 ? 0.5f : -0.5f);
  } else {
    calc_move_distance(0.0f);
  }
}

void TEnemyBossMantis::sequencePhase4() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int t = m_iKidnapTarget & 1;
  acpPlayer* player = t == 0 ? g_pPlayer1 : g_pPlayer2;
  const bool kidnap = m_iSeqId >= SEQ_ATTACK6A_RIK && m_iSeqId <= SEQ_DAMAGE13BL_MIR;
  if (kidnap) {
    // The hold sequences come in groups of four: grab, hold, finish, hit. A group starts at 4 *
    // side + 8 * character, so for side 1 and character 1 the finish is 12 + 2 = 14, and 14 % 4
    // gives 2.
    switch ((m_iSeqId - SEQ_ATTACK6A_RIK) % 4) {
      case 0:  // the grab
        if (frameReached(0.0f)) {
          m_Modules.m_CameraModule.setBoneIDByName("j_pelvis");
          // From the second grab on, the other player becomes the target, in time for the
          // startKidnap call at frame 60.
          if (m_iKidnapCount >= 2) m_iKidnapTarget ^= 1;
        }
        // A refusal is only logged; the grab sequence plays on regardless.
        if (frameReached(60.0f) && (player == nullptr || !player->startKidnap())) {
          g_dbgConsole.errPrintf("startKidnap refused\n");
        }
        if (frameReached(110.0f)) m_Modules.m_CameraModule.setBoneIDByName("j_leg_a1_R");
        break;
      case 2:  // the finish
        if (frameReached(0.0f) && player != nullptr) player->endKidnap(kKidnapEndFrames);
        if (frameReached(61.0f)) {
          // Centres the hit on the target's half of the screen: with a width of 1280, player index
          // 0 gives x = 320 and index 1 gives x = 960.
          const _sVector3d screen = {getDrawSizeX() * 0.5f * (t == 1 ? 1.5f : 0.5f), getDrawSizeY() * 0.5f, 0.0f};
          VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
          // The attack is opened and closed within this one frame, so no attack stays open if
          // nobody is there to be hit.
          attack.beginAttack();
          if (anyPlayerActive()) attack.hitAttack(kHitScreen, VRBEnemyAttackModule::POSTYPE_SCREEN, screen, 0.0f);
          attack.endAttack();
        }
        if (frameReached(170.0f)) {
          vrbAudio_request3d_add_base(kStepCueAgain, 0, m_vPos, false, false);
          // With a player gone there is nobody else to grab, so whatever was queued is replaced by
          // the departure. The sequences are queued rather than requested, which lets the finish
          // play to its end.
          if (!bothPlayersIn()) {
            so.clearStack();
            so.enqueueSequence(SEQ_ATTACK9A + m_iSide);
            so.enqueueSequence(SEQ_ATTACK9B);
            m_Modules.m_CameraModule.setBoneIDByName("j_body_1");
          }
        }
        break;
      case 3:  // hit while holding
        if (frameReached(0.0f) && player != nullptr) player->endKidnap(kKidnapEndFrames);
        break;
      default: break;
    }
  }
  if (frameReached(0.0f)) {
    VRBKidnapPair::SSlot& slot = m_Kidnap.m_Slot[t];
    if (kidnap) {
      // The anchor is taken only when the slot goes from hidden to shown; later parts of the same
      // hold keep it, so the character does not jump between sequences.
      if (!slot.visible) m_mtxKidnap = m_mtxWorld;
      slot.visible = true;
      m_Kidnap.m_Slot[1 - t].visible = false;
      // Counts from the start of whichever run the sequence belongs to, so both runs index their
      // animation table from 0.
      const int row = m_iSeqId - (m_iSeqId < SEQ_ATTACK6A_MIR ? SEQ_ATTACK6A_RIK : SEQ_ATTACK6A_MIR);
      slot.model.setAnimationTableIndex(row, false);
    } else {
      slot.visible = false;
    }
  }
  // A time-up waits while the hold (an attack) plays; otherwise it is
  // dropped and the next set may start.
  const bool holdWaits = m_bSightTimeUp && so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_ATTACK;
  if (!holdWaits) {
    m_bSightTimeUp = false;
    startSights();
  }
  // calc_move_distance, which normally counts these frames down, is not called in this phase.
  if (!m_bFlying && m_iDistanceFrames > 0) --m_iDistanceFrames;
}

void TEnemyBossMantis::sequenceFlight() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_bAttackStep) {
    m_bAttackStep = false;
    if (m_iAttackStep == 1) {
      so.clearStack();
      startOrQueue(SEQ_ATTACK9C);
      so.enqueueSequence(SEQ_ATTACK9B);
    } else if (m_iAttackStep == 3) {
      closeAttack(-1, 0.0f);
    }
  }
  attackFrameEvents();
  if (m_iSeqId >= SEQ_DAMAGE14C && m_iSeqId <= SEQ_DAMAGE14L && frameReached(0.0f)) {
    vrbAudio_request3d_add_base(kDamageCue, 0, m_vPos, false, false);
  }
  switch (m_iAction) {
    case 13:
      if (m_iTurnFrames > 0) {
        const int k = m_iTurnFrames;
        const _sVector3d gap = {m_vFlyTarget.x - m_vPos.x, m_vFlyTarget.y - m_vPos.y, m_vFlyTarget.z - m_vPos.z};
        // Spreads what is left over the remaining frames: 90 units over 30 frames is 3 per frame.
        // Only the length comes from the gap; the direction comes from the approach angles.
        const float step = length(gap) / static_cast<float>(k);
        m_vMove = turnXY({0, 0, step}, m_vApproachAngles.x, m_vApproachAngles.y);
        // The last frame's step is not stored, so the impulse keeps the pace of the frame before
        // for the drift that follows.
        if (k > 1) m_vImpulse = m_vMove;
        --m_iTurnFrames;
      }
      break;
    case 14:
      // The drift loses 1% of its speed per frame.
      m_vImpulse = m_vImpulse * 0.99f;
      m_vMove = m_vImpulse;
      if (m_iTurnFrames > 0) --m_iTurnFrames;
      break;
    case 16: battleFlight(); break;
    default: break;
  }
  startSights();
}

void TEnemyBossMantis::battleFlight() {
  const bool five = m_iPhase == 5;
  float d = 0.0f, forward = 0.0f;
  // Without distance frames both values stay 0, so there is no forward step and the division is
  // never by zero.
  if (m_iDistanceFrames > 0) {
    const _sVector3d aim = {m_vTarget.x, m_vTarget.y + (five ? Phase5_attack_height_bias : Phase6_attack_height_bias),
                            m_vTarget.z};
    _sVector3d unused = {0, 0, 0};
    d = get_angle_ppos_opos_YX(aim, m_vPos, unused);
    forward = (d - fDistanceAttackPhase4) / static_cast<float>(m_iDistanceFrames);
  }
  if (d > Phase5_swa_distance_limit && m_iSwayFrames == 0) {
    float amplitude;
    if (m_iSwayDir == 0) {
      m_fBank = 0.0f;
      m_iSwayDir = (ov::_sRandom::getRandMT_U32() & 1u) != 0 ? 1 : -1;
      // The first sway gets half the strength because it starts from the centre. Summed over 60
      // frames the offset is -60 times m_fSwayAmp: direction 1 carries the boss -60, and the next
      // sway, at double strength, +120, ending at +60. Later sways then swing evenly between the
      // two sides.
      amplitude = 0.5f * static_cast<float>(m_iSwayDir);
    } else {
      m_iSwayDir = -m_iSwayDir;
      amplitude = 1.0f * static_cast<float>(m_iSwayDir);
    }
    m_fSwayAmp = 2.0f * amplitude;
    m_iSwayPeriod = 60;
    m_iSwayCount = 0;
    m_iSwayFrames = 60;
  }
  float offset = 0.0f;
  if (m_iSwayFrames > 0 && five) {
    // A raised cosine: the sideways step is 0 at the start, largest halfway at -2 times the
    // amplitude, and returns to 0, so sways join without a jerk.
    offset = (std::cos(2.0f * kSeqPi * static_cast<float>(m_iSwayCount) / static_cast<float>(m_iSwayPeriod)) - 1.0f) *
             m_fSwayAmp;
    ++m_iSwayCount;
    --m_iSwayFrames;
  } else {
    m_bBankToSide = false;
  }
  m_fSwayOffset = offset;
  float roll;
  if (!five) {
    roll = m_fBank;
    m_fBankOut = roll;
    // In phase 6 a bank lasts a single frame unless something sets it again.
    m_fBank = 0.0f;
  } else {
    if (m_bBankToSide) {
      const float target = m_iSwayDir < 0 ? 0.5f : -0.5f;
      // The divisor shrinks as the sway runs out: 40 frames left divide by 11, 4 by 2, and at 0
      // the bank lands on the target. The sway frames were already counted down above.
      m_fBank += (target - m_fBank) / (static_cast<float>(m_iSwayFrames) * 0.25f + 1.0f);
    } else {
      m_fBank *= 0.97f;
    }
    m_fBankOut = roll = m_fBank;
  }
  float height = 0.0f;
  if (!five) {
    // Eases the height factor toward curve_pos_y, so the vertical pull builds up gradually instead
    // of starting at full strength.
    m_fCurveY += (curve_pos_y - m_fCurveY) * curve_c_pos_y;
    height = m_fCurveY * (curve_pos_y_bias + m_vTarget.y - m_vPos.y);
  }
  m_vMove = turnXY({offset, height, forward}, m_fAngleX, m_fAngleY);
  m_fAngleZ = roll;
  if (m_iTurnFrames > 0) {
    const int k = m_iTurnFrames;
    // The share handed out grows as the frames run out: 1/11 at 20 frames left, 1/2 at 2 and 2/3
    // at 1. What is added to the move is taken from the impulse, so the old momentum blends into
    // the new flight without being counted twice.
    const float s = 1.0f / (0.5f * static_cast<float>(k) + 1.0f);
    m_vMove = m_vMove + m_vImpulse * s;
    m_vImpulse = m_vImpulse - m_vImpulse * s;
    --m_iTurnFrames;
    // Records where the blend ended as the new fly target.
    if (k == 1) m_vFlyTarget = m_vPos;
  }
}

// Zeroing the handles makes a second call do nothing, which matters because both the phase 1
// landing and SEQ_JUMP02 in phase 2 call it.
void TEnemyBossMantis::releaseJumpSounds() {
  for (int* h : {&m_hJumpSound0, &m_hJumpSound1}) {
    if (*h != 0) vrbAudio_release3d_keep_add_base(*h, false);
    *h = 0;
  }
}
