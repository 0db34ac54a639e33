// The mantis boss's AI: the start step, then the two-level phase machine
// (m_iPhase 0 to 6, m_iAction 0 to 16): the run along the course, the
// break up to the arena, the ground fight, the catch, the take-off and the
// flight legs. The loop hook and the small queries live here too.
#include <cmath>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/screens/GameParam.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/Cbord.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kAiPi = 3.14159265358979f;
constexpr u32 kJumpCue0 = 0x1f4a1d09;
constexpr u32 kJumpCue1 = 0x1f4a1d07;
constexpr int kStartSightDelay = 90;
constexpr float kSpeedUp = 1.5f;         // the vehicle's speed on the course branch, times its reading
constexpr float kSpeedUpFrames = 120.0f;
constexpr float kStoppedReading = 1.0f;  // a speed reading below it: the vehicle stands
constexpr int kLongPauseCode = 12;       // the ride board's game-start code that lengthens the landing pause
constexpr float kLegSide = 190.0f;       // a phase-6 leg's end point beside the arena axis
// The look back's on-screen window in pixels of a kLegViewWidth x
// kLegViewHeight view.
constexpr float kLegViewWidth = 1024.0f, kLegViewHeight = 768.0f;
constexpr float kLegWindowX0 = 384.0f, kLegWindowX1 = 640.0f, kLegWindowY1 = 1024.0f;

// Turns +z to (sin a, 0, cos a), the direction whose atan2(x, z) is a, so a yaw from the get_angle
// functions can go straight in. With a = pi/2 the point (0, 0, 1) lands on (1, 0, 0).
_sMatrix34 aiRotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
// A positive angle tips +z down to (0, -sin a, cos a), the same sign as the pitch from
// get_angle_ppos_opos_YX. Multiplied as aiRotY * aiRotX it gives the orientation that calc_max2ang
// takes apart again.
_sMatrix34 aiRotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
// Applies the rotation and then the translation in column 3, so it is for points; a pure direction
// would be shifted as well.
_sVector3d aiApply(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
// The yaw of (sin a, 0, cos a): a brought into (-pi, pi].
float wrapAngle(float a) { return std::atan2(std::sin(a), std::cos(a)); }

bool bothPlaying() {
  return g_pPlayer1 != nullptr && g_pPlayer2 != nullptr && g_pPlayer1->isInPlay() && g_pPlayer2->isInPlay();
}

}  // namespace

// --- common tests -----------------------------------------------------------

bool TEnemyBossMantis::isFree() const {
  // Free means that the running sequence has the normal category. During any other category, such
  // as damage or show, this is false, and the phases use it to wait for such a sequence to end.
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  return so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_NORMAL;
}

bool TEnemyBossMantis::lifeBelowPhaseThreshold() const { return check_life_(-1); }

// get_stage_part_name gives "" instead of null, so strcmp always has a string. Without a stage
// manager the test is false for the area names used here.
bool TEnemyBossMantis::areaIs(const char* name) const { return std::strcmp(get_stage_part_name(0), name) == 0; }

// Begins an attack when the sight time is up, no attack is under way and the boss is free. True
// comes back only on the call that begins it, which phase1 uses as a once-per-attack event.
bool TEnemyBossMantis::attackStart() {
  if (!m_bSightTimeUp || m_iAttackStep != 0 || !isFree()) return false;
  m_iAttackStep = 1;
  m_bAttackStep = true;
  // Uses up the expiry, so one sight timeout starts one attack.
  m_bSightTimeUp = false;
  m_Modules.m_AttackModule.beginAttack();
  return true;
}

// With onlyMissing a handle that is not 0 is kept, so the take-off does not request a sound again
// that the jump still holds. Without it both cues are requested anew and both handles replaced.
void TEnemyBossMantis::startJumpSounds(bool onlyMissing) {
  if (!onlyMissing || m_hJumpSound0 == 0) m_hJumpSound0 = vrbAudio_request3d_keep_add_base(kJumpCue0, 0, m_vPos, false, true);
  if (!onlyMissing || m_hJumpSound1 == 0) m_hJumpSound1 = vrbAudio_request3d_keep_add_base(kJumpCue1, 0, m_vPos, false, true);
}

// Tells whether the boss should turn round, and as a side effect draws the next turn timer, 90 to
// 179, even when the answer is no. A positive side angle calls for a turn on side 1, zero or a
// negative one on side 0: an angle of 0.2 gives true for side 1 and false for side 0.
bool TEnemyBossMantis::set_action_phase4() {
  const float a = sideAngle();
  m_iTurnTimer = 90 + static_cast<int>(ov::_sRandom::getRandMT_U32() % 90u);
  return (a > 0.0f && m_iSide == 1) || (a <= 0.0f && m_iSide == 0);
}

// The boss's bearing as seen from the target, measured from the arena axis and wrapped so that its
// sign tells the side. A bearing of -3.0 with an arena angle of 3.0 is -6.0 before the wrap and
// about 0.28 after it. Positive is the +x side of arenaFrame.
float TEnemyBossMantis::sideAngle() const {
  return wrapAngle(std::atan2(m_vPos.x - m_vTarget.x, m_vPos.z - m_vTarget.z) - m_fArenaAngle);
}

// A frame with its origin at the target and +z along m_fArenaAngle. A point (0, 0, d) is d out
// along the axis and (0, 0, -d) is on the far side of the target. It follows m_vTarget, while the
// angle stays as phase2 set it.
TEnemyBossMantis::Mat34 TEnemyBossMantis::arenaFrame() const {
  _sMatrix34 a = aiRotY(m_fArenaAngle);
  a.m[0][3] = m_vTarget.x;
  a.m[1][3] = m_vTarget.y;
  a.m[2][3] = m_vTarget.z;
  return a;
}

// --- the frame ----------------------------------------------------------------

void TEnemyBossMantis::ebProcessStartFunc() {
  // Gathers the frame's inputs for the phase code. The old frame and sequence id must be saved
  // before the new ones are read, or nothing could tell what was passed since the last call.
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_fFramePrev = m_fFrame;
  m_fFrame = so.getCurrentFrame();
  m_iSeqIdPrev = m_iSeqId;
  m_iSeqId = so.getCurrentSequence();
  // After a sequence change the old frame number belongs to another animation. -1 lies below frame
  // 0, so the new sequence's frames are compared from before its start.
  if (m_iSeqId != m_iSeqIdPrev) m_fFramePrev = -1.0f;
  // Without a world matrix the last position stands.
  if (const _sMatrix34* world = so.getWorldMatrix(0)) m_vPos = {world->m[0][3], world->m[1][3], world->m[2][3]};
  // Without a vehicle the last target stands.
  if (g_pVehicle != nullptr) {
    m_vTarget = g_pVehicle->m_vPos;
    m_fCoursePos = g_pVehicle->m_fDistance;
  }
  // get_angle_ppos_opos_Y writes a yaw, so it gets a copy and only its horizontal distance is
  // kept. The next call fills the member with pitch and yaw, and its 3D distance is dropped.
  _sVector3d angles = m_vAngleToTarget;
  m_fDistance = get_angle_ppos_opos_Y(m_vTarget, m_vPos, angles);
  get_angle_ppos_opos_YX(m_vTarget, m_vPos, m_vAngleToTarget);
}

void TEnemyBossMantis::ebProcessAIFunc() {
  // Must come first: the phases below read the position, target, course position and sequence id
  // that it refreshes.
  ebProcessStartFunc();
  switch (m_iPhase) {
    case 0:
      if (m_iAction == 0) {
        // Phase 0 waits for m_iDistanceFrames to reach 0 and takes one more call to enter phase 1.
        // m_iAction is left at 1, the case where phase1 starts.
        if (m_iDistanceFrames == 0) m_iAction = 1;
      } else if (m_iAction == 1) {
        m_iPhase = 1;
        m_iSightDelay = kStartSightDelay;
      }
      return;
    case 1: phase1(); return;
    case 2: phase2(); return;
    case 3:
    // Phase 4 is the two-player grab that phase3 itself enters at action 10, so both phases run
    // through the same switch.
    case 4: phase3(); return;
    case 5:
    case 6: flight(); return;
    default: return;
  }
}

void TEnemyBossMantis::phase1() {
  switch (m_iAction) {
    case 1:
      // The order matters: attackStart has side effects and runs first, so the attack begins
      // whatever the life and area are. Those two are tested only on the call that begins an
      // attack.
      if (attackStart() && lifeBelowPhaseThreshold() && areaIs("parts04b_01")) {
        if (g_pStageManager != nullptr) g_pStageManager->course_change(1);
        m_iAction = 2;
        // The target is relative to the present speed: a reading of 40 asks for 60.
        if (g_pVehicle != nullptr) g_pVehicle->setTgtSpeed(kSpeedUp * g_pVehicle->m_fSpeedReading, kSpeedUpFrames);
      }
      return;
    case 2:
      if (areaIs("parts04c") && m_fCoursePos >= 15.0f) {
        m_bJumpRequest = true;
        m_iAction = 3;
      }
      return;
    case 3:
      // Waits for the boss to be free again after the jump request. m_iAction stays 3, which is
      // phase2's first case.
      if (!isFree()) return;
      m_iPhase = 2;
      m_iAttackVariant = 0;
      m_iAttack02Loops = 1;
      m_Modules.m_CameraModule.setBoneIDByName("j_body_1");
      m_Modules.m_CameraModule.m_vOffset = {0, 4, 0};
      return;
    default: return;
  }
}

void TEnemyBossMantis::phase2() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  switch (m_iAction) {
    case 3:
      // An expired sight takes the whole call, whether or not attackStart accepts it, so the
      // break-off below is not tested on the same frame.
      if (m_bSightTimeUp) {
        attackStart();
        return;
      }
      // The break-off needs all of this at once: the start of a damage sequence, life below the
      // threshold, at least two sights in this phase and the right area. If one fails, the fight
      // goes on and the test comes round again with a later hit.
      if (so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_DAMAGE && frameReached(0.0f) &&
          lifeBelowPhaseThreshold() && m_iPhase2SightCount >= 2 && areaIs("parts04d_01")) {
        m_iAction = 4;
        m_iDistanceFrames = 120;
        m_fDistanceTarget = fDistanceNeutralPhase2 + 80.0f;
        so.setFrameSpeed(0.7f);
      }
      return;
    case 4:
      if (frameReached(30.0f)) new_DirectionStageEvent(125);
      if (frameReached(60.0f)) {
        // Both pointers may be null; the action moves on either way, so the phase does not hang on
        // a missing event manager.
        if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
          g_pStageManager->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
        }
        m_iAction = 5;
        camera.resetPriority();
        camera.setPriority(0);
      }
      return;
    case 5:
      if (areaIs("parts04e") && m_fCoursePos >= 25.0f) {
        so.requestSequence(SEQ_JUMP01A, -1);
        so.enqueueSequence(SEQ_JUMP01B_);
        // False requests both cues, whatever the handles hold.
        startJumpSounds(false);
        m_iAction = 6;
        m_iDistanceFrames = 180;
        m_fDistanceTarget = fDistanceNeutralPhase3;
      }
      return;
    case 6:
      // The arena fight is set up only once the vehicle stands. Without a vehicle the boss stays
      // in this action.
      if (g_pVehicle != nullptr && g_pVehicle->m_fSpeedReading < kStoppedReading) {
        m_iAction = 7;
        so.requestSequence(SEQ_JUMP02, -1);
        m_iBossWait = stage3_boss_wait;
        if (g_pCbord != nullptr && g_pCbord->m_uGameMotion == kLongPauseCode) m_iBossWait += stage3_boss_wait_add;
        m_vTarget = g_pVehicle->m_vPos;
        // Fixes the arena axis for the rest of the fight, from the vehicle to the boss: a boss
        // straight along +z gives 0, one along +x gives pi/2. sideAngle, arenaFrame and the flight
        // legs all measure from it.
        m_fArenaAngle = std::atan2(m_vPos.x - m_vTarget.x, m_vPos.z - m_vTarget.z);
      }
      return;
    case 7:
      if (m_iBossWait > 0) {
        --m_iBossWait;
        // Tested after the decrement, so the camera changes on the one call where exactly
        // stage3_boss_catch remain.
        if (m_iBossWait == stage3_boss_catch) {
          camera.resetPriority();
          camera.setPriority(5);
          camera.setBoneIDByName("j_body_1");
          camera.m_vOffset = {0, -3, 0};
        }
        if (m_iBossWait > 0) {
          // The animation is held at speed 0 while the wait lasts; the call that brings the wait
          // to 0 sets it back to 1.
          so.setFrameSpeed(0.0f);
        } else {
          so.setFrameSpeed(1.0f);
          // set_action_phase4 reads m_iSide, so the side is set to 0 before the question. If a
          // turn is due, the turn is queued first and the walk then uses side 1: SEQ_WALK01R + 1,
          // the left walk.
          m_iSide = 0;
          if (set_action_phase4()) {
            so.enqueueSequence(SEQ_TURN01R);
            m_iSide = 1;
          }
          so.enqueueSequence(SEQ_WALK01R + m_iSide);
        }
      }
      if (m_iDistanceFrames == 0 && isFree()) {
        m_iPhase = 3;
        m_iAction = 8;
        m_iPhase3SightStep = 0;
        m_iSightSet = 0;
        m_iPhase3SightIndex = static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
      }
      return;
    default: return;
  }
}

// The last step shared by the one-player and two-player routes into the air: camera, sounds,
// release from the ground, and both kidnap models hidden so that none stays in view during the
// flight.
void TEnemyBossMantis::takeOff(int action) {
  m_iAction = action;
  set_camera(5);
  startJumpSounds(true);
  m_bAttachGround = false;
  for (VRBKidnapPair::SSlot& slot : m_Kidnap.m_Slot) slot.visible = false;
}

void TEnemyBossMantis::phase3() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_iAction) {
    case 8: {
      // As in phase2, an expired sight is dealt with first and the phase change waits for a later
      // call.
      if (m_bSightTimeUp) {
        attackStart();
        return;
      }
      if (!m_Modules.m_SightModule.isValid() && lifeBelowPhaseThreshold() && areaIs("parts04e") &&
          m_fCoursePos >= 30.0f && isFree()) {
        if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(96.0f);
        // Drops the queued walk or turn, which would otherwise still be waiting behind the grab or
        // take-off forced below.
        so.clearStack();
        so.m_bRestartSequence = so.m_bRestartStep = true;
        if (bothPlaying()) {
          m_iPhase = 4;
          m_iAction = 10;
          set_camera(4);
          m_iKidnapCount = 1;
          m_iKidnapChara = m_iKidnapTarget = m_iSide;
          // Side and character change together here, and an id is 52 + 4 side + 8 character +
          // step, hence 12 per side. Side 0 plays 52 and then 53; side 1 plays 64 and then 65.
          so.setSequenceForce(SEQ_ATTACK6A_RIK + 12 * m_iSide, -1, 0);
          so.enqueueSequence(SEQ_ATTACK6B_RIK + 12 * m_iSide);
        } else {
          // With one player there is no grab. The side picks the take-off, 68 or its left twin 69,
          // and takeOff goes straight to action 11.
          so.setSequenceForce(SEQ_ATTACK9A + m_iSide, -1, 0);
          so.enqueueSequence(SEQ_ATTACK9B);
          takeOff(11);
        }
        return;
      }
      const int seq = so.getCurrentSequence();
      if ((seq == SEQ_WALK01R || seq == SEQ_WALK01L) && m_iTurnTimer > 0) {
        // When the timer runs out set_action_phase4 draws a new one even if no turn is due, so the
        // side is tested again after another 90 to 179 steps.
        if (--m_iTurnTimer == 0 && set_action_phase4()) {
          so.requestSequence(SEQ_TURN01R + m_iSide, -1);
          // The turn uses the old side and the following walk the new one, so the flip must stand
          // between the two requests. From side 0 the boss plays SEQ_TURN01R and then SEQ_WALK01L.
          m_iSide = (m_iSide + 1) % 2;
          so.enqueueSequence(SEQ_WALK01R + m_iSide);
        }
      }
      return;
    }
    case 10:
      // The grab lasts until a sequence of the show category runs; only then does the boss leave
      // the ground.
      if (so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_SHOW) takeOff(11);
      return;
    case 11:
      if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(97.0f);
      if (!isFree()) return;
      m_iAction = 12;
      m_bFlying = true;
      m_Modules.m_CameraModule.setBoneIDByName("j_body_2");
      m_vApproachAngles = {m_fAngleX, m_fAngleY, 0.0f};
      return;
    case 12:
      // m_iAction stays 12, the case in which flight starts a leg.
      m_iPhase = 5;
      m_iPhase5SightCount = 0;
      m_iSightSet = 0;
      return;
    default: return;
  }
}

// --- the flight ------------------------------------------------------------------

void TEnemyBossMantis::legEnd() {
  // Picks the end of the next leg in the arena frame, from the phase and the side the boss is on.
  // It must run after any change of phase, since distance, height and side all depend on it.
  const _sMatrix34 a = arenaFrame();
  const float s = sideAngle();
  _sVector3d end;
  if (m_iPhase == 6 && m_iFinishCount > 0) {
    end = aiApply(a, {0, 0, -Phase6_away_distance});
  } else if (m_iPhase == 6) {
    float lateral;
    // The leg crosses to the other side: a boss on the negative side aims for x = +190, one on the
    // positive side for -190. m_bAwaySide records the choice, and legLook later turns the boss
    // accordingly.
    if (s < 0.0f) {
      lateral = kLegSide;
      m_bAwaySide = false;
    } else {
      lateral = -kLegSide;
      m_bAwaySide = true;
    }
    end = aiApply(a, {lateral, 0, Phase6_away_distance});
  } else {
    // The first three legs take fixed angles from the table; any other count takes a random share
    // of 0.3 pi.
    float t = m_iPhase5SightCount >= 0 && m_iPhase5SightCount <= 2 ? BossMantisFlyTurnData[m_iPhase5SightCount]
                                                                 : ov::_sRandom::getRandMT_F32() * 0.3f * kAiPi;
    if (s > 0.0f) t = -t;
    // Turning the arena frame by t before going out along +z puts the end point at bearing
    // m_fArenaAngle + t, Phase5_away_distance from the target.
    end = aiApply(a * aiRotY(t), {0, 0, Phase5_away_distance});
  }
  end.y = m_vTarget.y + (m_iPhase == 5 ? Phase5_away_height : Phase6_away_height);
  m_vFlyTarget = end;
}

void TEnemyBossMantis::legTurn() {
  // Builds the boss's heading frame, expresses the end point in it and turns by a share of the
  // remaining pitch and yaw. Working in the local frame avoids any jump at +-pi between world
  // yaws.
  _sMatrix34 h = aiRotY(m_vApproachAngles.y) * aiRotX(m_vApproachAngles.x);
  h.m[0][3] = m_vPos.x;
  h.m[1][3] = m_vPos.y;
  h.m[2][3] = m_vPos.z;
  _sMatrix34 inverse;
  inverse.setInverse34(h);
  const _sVector3d local = aiApply(inverse, m_vFlyTarget);
  _sVector3d toward = {0, 0, 0};
  get_angle_ppos_opos_YX(local, {0, 0, 0}, toward);
  const float c = m_iPhase == 5 ? 0.5f : 0.35f;
  // The share grows as the frames run out. In phase 5, 20 frames left give 1/11 and 1 gives 2/3;
  // in phase 6, 20 give 1/8. At 0 it would be the whole remaining angle.
  const float k = 1.0f / (static_cast<float>(m_iTurnFrames) * c + 1.0f);
  h.setMul(h, aiRotY(toward.y * k) * aiRotX(toward.x * k));
  _sVector3d angles;
  calc_max2ang(h, angles);
  // The roll from calc_max2ang is stored too, but the next call rebuilds the heading from x and y
  // alone, so no roll builds up.
  m_vApproachAngles = angles;
  m_fAngleY = angles.y;
  m_fAngleX = angles.x;
}

void TEnemyBossMantis::legLook(bool forced) {
  // Eases the boss's own angles toward a point above or below the target, set by the phase's
  // height bias, while the roll goes back to 0.
  const float bias = m_iPhase == 5 ? Phase5_attack_height_bias : Phase6_attack_height_bias;
  const _sVector3d aim = {m_vTarget.x, m_vTarget.y + bias, m_vTarget.z};
  _sVector3d a = {0, 0, 0};
  get_angle_ppos_opos_YX(aim, m_vPos, a);
  // Shifts the yaw by a full turn so that the easing goes the short way. From 3.0 toward -3.0 the
  // yaw becomes about -3.28, and only 0.28 is left to turn instead of 6.
  if (std::fabs(m_fAngleY - a.y) > kAiPi) m_fAngleY += m_fAngleY > a.y ? -2.0f * kAiPi : 2.0f * kAiPi;
  if (std::fabs(m_fAngleZ) > kAiPi) m_fAngleZ += m_fAngleZ > 0.0f ? -2.0f * kAiPi : 2.0f * kAiPi;
  // A forced look fixes the sense of rotation even if it is the long way: rising when m_bAwaySide
  // is set, falling otherwise. With it set, a yaw of 1.0 and a goal of 0.5, the yaw becomes about
  // -5.28 and climbs from there.
  if (forced) {
    if (m_bAwaySide && m_fAngleY > a.y) m_fAngleY -= 2.0f * kAiPi;
    if (!m_bAwaySide && a.y > m_fAngleY) m_fAngleY += 2.0f * kAiPi;
  }
  const float k = 1.0f / (static_cast<float>(m_iTurnFrames) * 0.5f + 1.0f);
  m_fAngleY += (a.y - m_fAngleY) * k;
  m_fAngleZ += (0.0f - m_fAngleZ) * k;
  m_fAngleX += (a.x - m_fAngleX) * k;
}

// On a 1920 x 1080 view the scales are 1.875 and 1.40625, so the window runs from x 720 to 1200
// and y 0 to 1440.
bool TEnemyBossMantis::legOnScreen() const {
  _sVector3d p;
  getProjectXYZ(&p, &m_Modules.m_MoveModule.m_vPos, -1, nullptr);
  // The window is x 384 to 640 and y 0 to 1024 of a 1024 x 768 view: the
  // middle quarter across, the whole height and below. It is taken as those
  // shares of the game view, so that a wider view (the two riders' views
  // side by side) still finds the boss the camera turns to in its middle.
  const float w = getDrawSizeX() / kLegViewWidth, h = getDrawSizeY() / kLegViewHeight;
  return p.z > 0.0f && p.x >= kLegWindowX0 * w && p.x < kLegWindowX1 * w && p.y >= 0.0f && p.y < kLegWindowY1 * h;
}

void TEnemyBossMantis::flight() {
  const bool five = m_iPhase == 5;
  switch (m_iAction) {
    case 12: {
      // Runs ahead of the guard below, so the phase can become 6 some frames before its first leg
      // begins.
      if (five && m_iPhase5SightCount > 1) {
        m_iPhase = 6;
      }
      // Read again because the phase may just have changed; five still holds the value from the
      // start of the call.
      const bool phase5 = m_iPhase == 5;
      // A new leg waits until the attack is over, the sights are gone and the boss is free;
      // m_bFinished lifts only the last of these.
      if (m_iAttackStep != 0 || m_Modules.m_SightModule.isValid() || !(m_bFinished || isFree())) break;
      legEnd();
      m_vImpulse = _sVector3d::zero;
      m_iTurnFrames = phase5 ? Phase5_time_turn_away : Phase6_time_turn_away;
      // legLook may have pushed the yaw past +-pi; one full turn brings it back before it seeds
      // the new heading.
      if (m_fAngleY > kAiPi) m_fAngleY -= 2.0f * kAiPi;
      if (m_fAngleY < -kAiPi) m_fAngleY += 2.0f * kAiPi;
      m_vApproachAngles = {m_fAngleX, m_fAngleY, 0.0f};
      m_fCurveY = 0.0f;
      m_iSwayFrames = 0;
      m_iAction = 13;
      switch (m_iPhase5SightCount) {
        case 0: SpecialCtrlSetSeatPos(5, 2); break;
        case 1: SpecialCtrlSetSeatPos(1, 0); break;
        case 2: SpecialCtrlSetSeatPos(4, 0); break;
        default: break;
      }
      break;
    }
    case 13:
      if (m_iTurnFrames > 0) {
        legTurn();
      } else {
        m_iAction = 14;
        m_iTurnFrames = five ? Phase5_time_turn_look : Phase6_time_turn_look;
        if (m_iPhase5SightCount == 0) SpecialCtrlSetSeatPos(4, 2);
      }
      break;
    case 14:
      // In phase 6 the look back has a fixed sense of rotation, in phase 5 it takes the short way.
      // It goes on until the boss is inside the screen window.
      legLook(!five);
      if (legOnScreen()) m_iAction = 15;
      break;
    case 15: {
      m_iSwayDir = 0;
      if (five) {
        m_iDistanceFrames = Phase5_time_sight + Phase5_approach_time_add;
      } else {
        m_iDistanceFrames = Phase6_time_sight + Phase6_approach_time_add;
        // The table means whole frames (108, 117, 126 at levels -4, 0, 4);
        // the float product lands a hair under some of them, so it is
        // rounded rather than cut.
        m_iSightDelay = static_cast<int>(std::lround(
            static_cast<float>(Phase6_time_sight) *
            (Phase6_sight_last_wait_base - get_difficulty_system(Phase6_sight_last_wait_bias, true))));
      }
      const float dx = m_vTarget.x - m_vPos.x, dz = m_vTarget.z - m_vPos.z;
      // The speed that closes the horizontal gap to the attack distance in just the frames of the
      // approach: a gap of 480 over 240 frames gives 2 per frame. It is negative if the boss is
      // already nearer than that distance.
      m_fSpeed = m_fSpeedTarget =
          (std::sqrt(dx * dx + dz * dz) - fDistanceAttackPhase4) / static_cast<float>(m_iDistanceFrames);
      m_vFlyTarget = m_vPos;
      m_fBankOut = m_fBank = 0.0f;
      m_bBankToSide = true;
      m_iAction = 16;
      break;
    }
    case 16:
      if (m_iDistanceFrames > 0) --m_iDistanceFrames;
      if (isFree()) {
        if (m_bSightTimeUp) {
          // An expired sight does not attack at once; it waits until fewer than approach_attack
          // frames of the approach are left.
          if (m_iDistanceFrames < approach_attack) attackStart();
        } else if (m_iDistanceFrames == 0 && !m_Modules.m_SightModule.isValid()) {
          m_iAction = 12;
          // Hands the facing angles back to the heading, so that the next leg turns from where the
          // boss looks now.
          m_vApproachAngles.y = m_fAngleY;
          m_vApproachAngles.x = m_fAngleX;
        }
      }
      legLook(false);
      break;
    default: break;
  }
  // Counts in every flight action and releases the jump sounds once, on the call that reaches 0.
  if (m_iFinishCount > 0 && --m_iFinishCount == 0) releaseJumpSounds();
}

// --- the loop hook and the small queries ---------------------------------------------

void TEnemyBossMantis::ebAnimLoopFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iPhase == 1 && m_iAttackStep == 0) {
    // Steps on by 1 or 2 modulo 3, so the same run never comes twice in a row: after variant 2
    // follows 0 or 1.
    m_iAttackVariant = (m_iAttackVariant + 1 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u)) % 3;
    so.requestSequence(SEQ_RUN01C + m_iAttackVariant, -1);
  } else if (m_iPhase == 2 && so.getCurrentSequence() == SEQ_ATTACK02 && m_iAttack02Loops > 0) {
    --m_iAttack02Loops;
  }
}

bool TEnemyBossMantis::check_frame_step_over(int seq, float frame) const {
  return seq == m_iSeqId && frameReached(frame);
}

float TEnemyBossMantis::get_difficulty_system(float value, bool invert) {
  // Maps levels -4 to 4 onto 0 to 1 without clamping. At level 2 the share is 0.75, so a value of
  // 0.2 gives 0.15, or 0.05 when inverted.
  const float c = (g_GameParam.m_fDynamicLevel + 4.0f) / 8.0f;
  return invert ? value * (1.0f - c) : value * c;
}

int TEnemyBossMantis::get_action_move_next(int action, bool anyOfThree) {
  // An action outside 7 to 9 starts the cycle at 7. Otherwise the step is 1 or 2, which never
  // repeats the action, or 0 to 2 with anyOfThree, which may. From 9 a step of 1 gives (2 + 1) % 3
  // + 7 = 7.
  if (action < 7 || action > 9) return 7;
  const int k = action - 7;
  const int r = anyOfThree ? static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u)
                           : 1 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
  return (k + r) % 3 + 7;
}

int TEnemyBossMantis::get_action_move_next2(int action, bool random) {
  if (action < 7 || action > 9) return 9;
  // Without chance the actions 8 and 9 alternate, and 7 leads to 8.
  if (!random) return action == 8 ? 9 : 8;
  const int v = action - 8 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
  return v % 2 + 8;
}
