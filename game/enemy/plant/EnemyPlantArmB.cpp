// Tentacle arm B: its wake-up, its state machine over the sight the boss
// asks for, its lash at the players and its fading death, and the events
// of its sequences.
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/enemy/plant/EnemyPlantSight.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_arm_b {

// Runs one tentacle arm from its rise to its fade. Each AI step advances the sight first and then
// the state machine, which answers the sight's result: a time-out starts a lash, a destroyed sight
// starts the death. The sequence events work alongside, playing cues, freezing the lash and fading
// the body. Both sides share cur_seq, hold_counter and alpha, so a state change here alters what
// the events do next. The arm ends in fallAsleep, reached from the fade, the end of a death
// sequence or a call to set_sleep.
constexpr const char* kTipBone = "j_syokusyututa_b1";
constexpr _sVector3d kTipOffset = {7, 0, 0};
constexpr u32 kRiseCue = 0x1F725413;
constexpr u32 kSwayCue = 0x00FF1E09;
constexpr u32 kLashCue = 0x00FF5412;
constexpr u32 kDeathCue = 0x00FF5411;
constexpr float kLashFrame = 37.0f;
constexpr int kLashBlendFrames = 8;
constexpr float kJumpSpeedSpan = 119.0f;  // the jump into a wait plays 1 to 120 frames in one

// The sequences by name.
enum : int { READY_01 = 0, WAIT_01 = 1, WAIT_03 = 3, ATTACK_01 = 4, ATTACK_02 = 5, DEAD_01 = 6, DEAD_02 = 7 };

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool anySightOn() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->sightOn != 0) || (g_pPlayer2 != nullptr && g_pPlayer2->sightOn != 0);
}
// Takes the remainder, so n must not be 0. With n = 2 the result is 0 or 1, which turns DEAD_01
// into sequence 6 or 7.
int randomBelow(u32 n) { return static_cast<int>(ov::_sRandom::getRandMT_U32() % n); }

}  // namespace plant_arm_b

namespace pb = plant_arm_b;

// --- wake-up ---------------------------------------------------------------------------

void TEnemyPlantArmB::setAlpha(float a, bool forced) {
  // The value is kept in the field as well as in the tree, because the death fade computes its
  // next step from the last alpha.
  alpha = a;
  if (ov::_sTree* tree = so().getTree(0)) {
    tree->setTransparency(a);
    tree->enableForcedAlpha(forced);
  }
}

// --- the frame's own steps ---------------------------------------------------------------

void TEnemyPlantArmB::afterFrame() {
  if (sight != nullptr) sight->calc();
}

void TEnemyPlantArmB::drawExtras() {
  if (!bInfo) return;
  const _sMatrix34 joint = world_matrix * placement_matrix * offset_matrix;
  putAxis(&joint, 0);
  if (const _sMatrix34* node = so().getNodeWorldMatrix(pb::kTipBone)) {
    _sMatrix34 m = *node;
    // Adds the offset along the bone's own axes: an offset of (7, 0, 0) moves the origin by 7
    // times the bone's first column.
    for (int r = 0; r < 3; ++r) {
      m.m[r][3] += node->m[r][0] * sight_offset.x + node->m[r][1] * sight_offset.y + node->m[r][2] * sight_offset.z;
    }
    putAxis(&m, 1);
  }
}

_sVector3d TEnemyPlantArmB::tip() const {
  const _sMatrix34* node = m_Modules.m_SOModule.getNodeWorldMatrix(pb::kTipBone);
  // Without the bone, cues and hits fall back to the arm's own position.
  if (node == nullptr) return position;
  return {node->m[0][3], node->m[1][3], node->m[2][3]};
}

void TEnemyPlantArmB::fallAsleep() {
  // Callers test this flag first, so the collision is not unlinked a second time.
  sleeping = true;
  if (m_Modules.m_pCollisionModule != nullptr) m_Modules.m_pCollisionModule->unlink();
  sight_request = false;
}

bool TEnemyPlantArmB::set_sleep() {
  // True is returned just for the call that put the arm to sleep; a repeat gives false.
  if (sleeping) return false;
  fallAsleep();
  return true;
}

bool TEnemyPlantArmB::set_air(int row) {
  TEnemyBossPlant* b = boss();
  if (b == nullptr) return false;
  b->set_air(row, -1);
  return true;
}

bool TEnemyPlantArmB::set_seat_vibration(int row) {
  TEnemyBossPlant* b = boss();
  if (b == nullptr) return false;
  b->set_seat_vibration(row, false);
  return true;
}

void TEnemyPlantArmB::dead_arm_b() {
  // The boss may start its rebirth wait here. It ignores a slot whose part is already cleared, so
  // this has to come before dead_child for the same arm.
  if (TEnemyBossPlant* b = boss()) b->sleep_child_b(slot);
}

void TEnemyPlantArmB::set_camera() {
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.m_fDistanceLimit = 300;
  camera.setPriority(3);
  camera.m_iExtra = 0;
  camera.m_fRadius = 10;
  camera.m_bUseBone = true;
  camera.setBoneIDByName(pb::kTipBone);
  camera.m_vOffset = pb::kTipOffset;
}

// --- the sight -----------------------------------------------------------------------

void TEnemyPlantArmB::set_sight() {
  // A running sight is kept, and without sight_matrices none is begun.
  if (sight != nullptr || sight_matrices == nullptr) return;
  // With a model_scale of 2 the radius doubles and the collision scale below becomes 0.5, so
  // model_scale must not be 0.
  beginSight(1, 2, sight_radius * model_scale);
  // The sight's collision sits in the scaled model: unscaled again here.
  sight->setSightColliScale(1.0f / model_scale, 0);
  // calc_sight has already run in this step, so the result it left is replaced by hand.
  sight_result = kPlantSightRunning;
}

void TEnemyPlantArmB::calc_sight() {
  sight_result = vrbPlantSightStep(kPlantSightArmB, *this, m_Modules, damaged, 0.0f, missing_bone_said);
}

// --- damage ------------------------------------------------------------------------------

void TEnemyPlantArmB::append_damage_func() { takeBodyDamage(); }

void TEnemyPlantArmB::beginDeathFunc() {
  so().requestSequence(pb::DEAD_01 + pb::randomBelow(2), -1);
  // Kind 3 is the boss's list of B arms; clearing the slot there stops the boss from reading this
  // arm's status.
  if (TEnemyBossPlant* b = boss()) b->dead_child(slot, 3);
}

void TEnemyPlantArmB::ebAnimLoopFunc() {
  const int seq = so().getCurrentSequence();
  if (pb::inRange(seq, pb::WAIT_01, pb::WAIT_03)) {
    // Gives 1, 2 or 3, so a finished wait may be followed by itself.
    so().requestSequence(pb::WAIT_01 + pb::randomBelow(3), -1);
  } else if (pb::inRange(seq, pb::DEAD_01, pb::DEAD_02) && !sleeping) {
    fallAsleep();
  }
}

// --- AI ----------------------------------------------------------------------------------

void TEnemyPlantArmB::ebProcessAIFunc() {
  trackFrames();
  // Must come before runStates, which acts on sight_result in the same step.
  calc_sight();
  runStates();
  // Tested after the states, since READY may have begun a sight in this very step.
  if (sight != nullptr) {
    set_camera();
  } else {
    m_Modules.m_CameraModule.resetPriority();
    m_Modules.m_CameraModule.setPriority(0);
  }
}

void TEnemyPlantArmB::runStates() {
  const int category = so().getSequenceCategory(cur_seq);
  switch (ai_state) {
    case APPEAR:
      // Category 0 is what both the rise and the lash wait for before the arm counts as ready.
      if (timer == 0 && category == 0) ai_state = READY;
      break;
    case READY:
      if (sight_request && sight == nullptr) {
        ai_state = SIGHTS;
        set_sight();
      }
      break;
    case SIGHTS:
      if (sight_result == kPlantSightTimedOut) {
        ai_state = ATTACKING;
        // Queued sequences are dropped first, so the lash is followed by the wait enqueued below.
        so().clearStack();
        so().requestSequence(pb::ATTACK_01 + attack_variant, -1);
        so().enqueueSequence(waitSequence());
        // In boss phase 2 one request buys one lash. In other phases the request stands and READY
        // can open the next sight.
        if (get_boss_phase() == 2) sight_request = false;
      } else if (sight_result == kPlantSightRunning && sight == nullptr) {
        ai_state = READY;
      } else if (sight_result == kPlantSightDestroyed) {
        ai_state = DEAD;
        so().requestSequence(pb::DEAD_01 + pb::randomBelow(2), -1);
        // Starts the fade that ebProcessSequenceFunc counts down. With wait_dead at 0 there is no
        // fade, and the end of the death sequence puts the arm to sleep.
        hold_counter = wait_dead;
        alpha = 1.0f;
        dead_arm_b();
        m_Modules.m_ScoreModule.report(-1);
        vrbAudio_request3d_add_base(pb::kDeathCue, 0, tip(), false, false);
      }
      break;
    case ATTACKING:
      if (category == 0) {
        ai_state = READY;
      } else if (cur_seq == pb::ATTACK_01 + attack_variant && passes(pb::kLashFrame) && pb::anySightOn()) {
        VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
        attack.beginAttack();
        attack.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{0}, VRBEnemyAttackModule::POSTYPE_WORLD, tip(), 0.0f);
        attack.endAttack();
      }
      break;
    default: break;
  }
}

// --- sequence events ---------------------------------------------------------------------

void TEnemyPlantArmB::ebProcessSequenceFunc() {
  const int s = cur_seq;
  auto cue3d = [&](u32 code) { vrbAudio_request3d_add_base(code, 0, tip(), false, false); };
  if (s == pb::READY_01) {
    if (passes(1.0f)) cue3d(pb::kRiseCue);
  } else if (pb::inRange(s, pb::WAIT_01, pb::WAIT_03)) {
    if (passesWrapped(1.0f) || passesWrapped(60.0f)) cue3d(pb::kSwayCue);
    // The jump to a random point of the loop: one frame fast, then normal.
    if (phase_jump_pending && !phase_jump_done) {
      so().setFrameSpeed(1.0f + pb::kJumpSpeedSpan * ov::_sRandom::getRandMT_F32());
      phase_jump_done = true;
    } else if (phase_jump_pending) {
      so().setFrameSpeed(1.0f);
      phase_jump_pending = false;
    }
  } else if (pb::inRange(s, pb::ATTACK_01, pb::ATTACK_02)) {
    if (passes(0.0f)) {
      cue3d(pb::kLashCue);
      phase_jump_pending = true;
      phase_jump_done = false;
      so().m_iBlendOverride = pb::kLashBlendFrames;
      so().m_bBlendOverride = true;
    }
    // One counter serves both halves: at 0 the code watches for the lash frame, above 0 it counts
    // the freeze down. With wait_attack at 3 the speed returns on the third call after the freeze,
    // so wait_attack must be at least 1.
    if (hold_counter == 0) {
      if (passes(pb::kLashFrame)) {
        so().setFrameSpeed(0.0f);
        hold_counter = wait_attack;
      }
    } else if (--hold_counter == 0) {
      so().setFrameSpeed(1.0f);
    }
  } else if (pb::inRange(s, pb::DEAD_01, pb::DEAD_02)) {
    if (passes(0.0f)) so().setFrameSpeed(dead_frame_speed);
    if (hold_counter != 0) {
      --hold_counter;
      // Faded out over the hold: the last step reaches 0.
      setAlpha(alpha + (0.0f - alpha) / static_cast<float>(2 * hold_counter + 1), true);
      if (hold_counter == 0 && !sleeping) fallAsleep();
    }
  }
}

int TEnemyPlantArmB::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  const int n = static_cast<int>(item);
  if (n == 3) return 0x04131808;
  if (n >= 5 && n <= 7) return 0x00FF4806;
  return -1;
}
