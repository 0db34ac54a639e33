// Tentacle arm A: its wake-up modes, its state machine over the sights the
// boss asks for, the sight step that hands body hits to the sights and all
// damage to the boss, and the per-frame events of its sequences.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/enemy/plant/EnemyPlantSight.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_arm_a {

// The bone where 3D cues are placed and the camera aims, except that slot 3 aims the camera at
// another bone.
constexpr const char* kTipBone = "j_syokusyututa_a1";
constexpr u32 kDeathCue = 0x00FF5410;
constexpr u32 kSwayCue = 0x00FF1E03;
constexpr u32 kRiseCue = 0x1F71540C;
constexpr u32 kStrikeCue = 0x00FF540F;
constexpr u32 kSlamCue = 0x1F721E0E;
constexpr u32 kGround3Cue = 0x1F721E11;
constexpr int kRiseEffect = 23;
constexpr u32 kDeadTint = 0xFFFF7F7F;
constexpr u32 kNoTint = 0xFFFFFFFF;
// Shared by the hit test in runStates and the freeze in strikeHold, so the blow lands at the same
// frame at which the arm stops. Changing it moves both.
constexpr float kStrikeFrame = 40.0f;

// Sound frames by slot R1, R2, R3, L1, L2, L3.
constexpr float sound_frame_birth_a[6] = {0, 10, 20, 35, 15, 40};
// Entries are indexed by slot, so the frames need not ascend: slot 5 sways at 60, before slot 3 at
// 79.2. This table is read with the wrapping test because the wait loops.
constexpr float sound_frame_wait_a[6] = {0, 19.2f, 39.6f, 79.2f, 100.8f, 60};
constexpr float sound_frame_attack_a[6] = {105, 109, 98, 102, 95, 91};
constexpr float sound_frame_earth_a[6] = {107, 90, 108, 103, 100, 103};
constexpr float sound_frame_seed_a[6] = {105, 109, 98, 102, 95, 91};
constexpr float sound_frame_2p_start_a[6] = {0, 40, 82.5f, 165, 210, 125};
constexpr float sound_frame_2p_loop_a[6] = {0, 20.8f, 42.9f, 85.8f, 109.2f, 65};
constexpr float sound_frame_2p_end_a[6] = {0, 38.4f, 79.2f, 158.4f, 201.6f, 120};

// The catch sequences of the two-player sides: catch 4 with its player,
// cues, air type and the frame of the grab.
struct CatchSide {
  int catch4, catch5, catch6, damage;
  int player;
  u32 grabCue, dropCue;
  int airType;
};
// Index 0 is the R3 arm with player index 0, index 1 the L3 arm with player index 1.
// PlantArmAEvents::side picks the row from the current sequence, not from the slot.
constexpr CatchSide kCatchSides[2] = {
    {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_05_R3, PLANT_A_CATCH_06_R3, PLANT_A_DAMAGE_R3, 0, 0x000E0901, 0x00FF0902, 0},
    {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_05_L3, PLANT_A_CATCH_06_L3, PLANT_A_DAMAGE_L3, 1, 0x000F1500, 0x00FF1502, 1},
};
constexpr int kSlotR3 = 2;
constexpr int kSlotL3 = 5;
// Three events depend on this frame: the grab cue with its air and seat swing, the kidnap itself,
// and the check that silences the drop cue.
constexpr float kGrabFrame = 60.0f;
constexpr float kDropFrame = 148.0f;
constexpr float kBlowFrom = 120.0f;
constexpr int kBlowEvery = 64;
constexpr float kFinalStrikeFrame = 48.0f;

// The world matrix of a bone of the arm's model; null when it has none.
const ov::_sSerial::_sMatrix34* boneWorld(const VRBEnemySOModule& so, const char* name) {
  // The type is checked before the downcast, since a node of another type has no world matrix to
  // read. The result points into the live node, so callers copy or read it at once.
  const ov::_sNode* node = so.getSceneNode(name);
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) return nullptr;
  return &static_cast<const ov::_sSceneNode*>(node)->mtxW;
}

// Any index other than 0 gives the second player, and either pointer may be null, so callers must
// check.
acpPlayer* player(int index) { return index == 0 ? g_pPlayer1 : g_pPlayer2; }
// Gates the hits of both the normal attack and the final catch strike: with no player's sight on,
// the arm still plays its motion but hits nothing.
bool anySightOn() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->sightOn != 0) || (g_pPlayer2 != nullptr && g_pPlayer2->sightOn != 0);
}
bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
// Relies on the sequence numbers running without a gap from the four R3 catch sequences to the
// four L3 ones. setRikMirel's index arithmetic needs the same order.
bool isKidnapSequence(int seq) { return inRange(seq, PLANT_A_CATCH_04_R3, PLANT_A_DAMAGE_L3); }

}  // namespace plant_arm_a

namespace pa = plant_arm_a;

// --- wake-up ---------------------------------------------------------------------------

int TEnemyPlantArmA::waitSequence() const {
  // The variant matters only for slots 2 and 5; with variant 1, slot 1 still gets PLANT_A_WAIT +
  // 1. The answer follows wait_variant at the moment of the call, so settle the variant before
  // queuing the wait.
  if (wait_variant == 1 && slot == pa::kSlotR3) return PLANT_A_WAIT_R3_;
  if (wait_variant == 1 && slot == pa::kSlotL3) return PLANT_A_WAIT_L3_;
  return PLANT_A_WAIT + slot;
}

// Asleep, the birth plays first and seq is queued after it; awake, seq
// starts at once.
void TEnemyPlantArmA::requestFirst(int seq) {
  if (sleeping) {
    so().requestSequence(PLANT_A_BIRTH + slot, -1);
    so().enqueueSequence(seq);
    // A birth draws the wait variant again before the wait is queued.
    wait_variant = static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
  } else {
    so().requestSequence(seq, -1);
  }
}

// Puts the arm into one of the boss's modes, awake or asleep. It chooses the sequences, the
// starting state and the sight row that set_sight later reads, then clears the counters and
// requests left by the previous mode.
void TEnemyPlantArmA::reinit(int type) {
  placeModel(world_matrix);
  // Removes the tint that deadTint leaves on after a sight kill; nothing in the later sequences'
  // events would clear it.
  if (ov::_sTree* tree = so().getTree(0)) tree->setFilterColor(ov::_sSerial::_sColor8(pa::kNoTint));
  offset_matrix = Mat34::unit;
  wait_variant = static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
  so().clearStack();
  // The first sequence of the mode and those queued after it; the wait
  // ends every mode.
  auto start = [&](std::initializer_list<int> rest) {
    const int* first = rest.begin();
    if (first == rest.end()) {
      // An empty list means birth then wait when asleep, or the wait alone when awake. The awake
      // case returns early so that the wait is not also queued behind itself.
      if (sleeping) {
        so().requestSequence(PLANT_A_BIRTH + slot, -1);
        // The draw must come before waitSequence() is evaluated below. Type 6 forces 0 here
        // because a fresh draw would undo the 0 its case has just set.
        wait_variant = type == 6 ? 0 : static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
      } else {
        so().requestSequence(waitSequence(), -1);
        return;
      }
    } else {
      // For the ground mode a sleeping arm gets birth, ground 1, 2, 3, wait; an awake one gets the
      // same without the birth.
      requestFirst(*first);
      for (const int* s = first + 1; s != rest.end(); ++s) so().enqueueSequence(*s);
    }
    so().enqueueSequence(waitSequence());
  };
  switch (type) {
    case 2:
      timer = 120;
      start({PLANT_A_GROUND_01 + slot, PLANT_A_GROUND_02 + slot, PLANT_A_GROUND_03 + slot});
      ai_state = GROUND;
      break;
    case 3: {
      TEnemyBossPlant* b = boss();
      // CATCHING lasts until this timer reaches 0: 150 frames with a boss, 240 without one.
      timer = b != nullptr ? TEnemyBossPlant::Battle2P_sight_wait : 240;
      // Cleared first so that just the arm holding a player asks for a sight: slot 2 when the side
      // is 0, slot 5 when it is 1. The other arms play catches 1 to 3 and wait for the boss's next
      // request.
      sight_request = false;
      sight_result = SIGHT_RUNNING;
      const int side = b != nullptr ? b->get_2p_attack_side() : -1;
      if (side == 0 && slot == pa::kSlotR3) {
        start({PLANT_A_CATCH_04_R3, PLANT_A_CATCH_05_R3, PLANT_A_CATCH_06_R3});
        sight_request = true;
      } else if (side == 1 && slot == pa::kSlotL3) {
        start({PLANT_A_CATCH_04_L3, PLANT_A_CATCH_05_L3, PLANT_A_CATCH_06_L3});
        sight_request = true;
      } else {
        start({PLANT_A_CATCH_01 + slot, PLANT_A_CATCH_02 + slot, PLANT_A_CATCH_03 + slot});
      }
      ai_state = CATCHING;
      break;
    }
    case 4:
      // No delay: SEED_SETTLE gives way to SEED_READY as soon as the arm has reached its wait.
      timer = 0;
      start({});
      ai_state = SEED_SETTLE;
      break;
    case 6:
      timer = 120;
      wait_variant = 0;
      start({});
      ai_state = APPEAR;
      break;
    case -1:
      // This mode plays no birth, even for a sleeping arm, and with the timer at 0 the arm becomes
      // READY once the wait is running.
      timer = 0;
      so().requestSequence(waitSequence(), -1);
      ai_state = APPEAR;
      break;
    default:
      timer = 120;
      start({});
      ai_state = APPEAR;
      break;
  }
  // Types outside the eight rows (-1 included) take row 0.
  sight_row = &SightData_PlantArmA_HeaderTable[type >= 0 && type < kPlantArmASightRows ? type : 0];
  resetFrames();
  // Drops the 0xFFFF that a sight kill leaves behind. Left in place, it would be counted down by
  // strikeHold in the next attack and would hide the kidnapped character in a catch.
  hold_counter = 0;
  frame_counter = 0;
  damaged = false;
  next_request = false;
  m_Modules.m_ScoreModule.reinit();
}

// --- the frame's own steps ---------------------------------------------------------------

void TEnemyPlantArmA::afterFrame() {
  if (pa::isKidnapSequence(cur_seq)) calcRikMirel();
  if (sight != nullptr) {
    if (get_boss_phase() == 3) {
      const TEnemyBossPlant* b = boss();
      // Set before sight->calc() so the sight steps with this frame's outcome of the struggle.
      // Outside phase 3 the scale direction is left alone.
      sight->set_scale_up_down(b != nullptr ? b->battle2p_plant_won : 0);
    }
    sight->calc();
  }
}

void TEnemyPlantArmA::drawExtras() {
  if (pa::isKidnapSequence(cur_seq)) drawRikMirel();
  if (!bInfo) return;
  const _sMatrix34 model = modelMatrix();
  putAxis(&model, 0);
  // Clamps the debug index to the table: a negative one reads entry 0, one past the end reads the
  // last entry.
  const int n = j_part_no < 0 ? 0 : (j_part_no > kPlantArmADebugSights - 1 ? kPlantArmADebugSights - 1 : j_part_no);
  if (const _sMatrix34* node = pa::boneWorld(m_Modules.m_SOModule, debug_SightData_PlantArmA[n].joint)) {
    // Works on a copy, so the model's own node does not move. The offset is turned by the node's
    // axes before being added: with unrotated axes, (1, 2, 3) simply adds 1, 2 and 3 to the
    // translation.
    _sMatrix34 m = *node;
    for (int r = 0; r < 3; ++r) {
      m.m[r][3] += node->m[r][0] * sight_offset.x + node->m[r][1] * sight_offset.y +
                   node->m[r][2] * sight_offset.z;
    }
    putAxis(&m, 1);
  }
  if (sight != nullptr) sight->disp_sight(0, 0);
}

_sVector3d TEnemyPlantArmA::tip() const {
  const _sMatrix34* node = pa::boneWorld(m_Modules.m_SOModule, pa::kTipBone);
  // Without the bone, cues fall back to the arm's own position rather than being dropped.
  if (node == nullptr) return position;
  return {node->m[0][3], node->m[1][3], node->m[2][3]};
}

// The result only says whether a boss was found; it is true even for a row that blows no air.
bool TEnemyPlantArmA::set_air(int row, int type) {
  TEnemyBossPlant* b = boss();
  if (b == nullptr) return false;
  b->set_air(row, type);
  return true;
}

void TEnemyPlantArmA::set_seat_vibration(int row) {
  if (TEnemyBossPlant* b = boss()) b->set_seat_vibration(row, false);
}

void TEnemyPlantArmA::dead_arm_a() {
  // Unlike beginDeathFunc, this does not take the arm out of the boss's registry, so the boss can
  // wake the same arm again.
  if (TEnemyBossPlant* b = boss()) b->sleep_child_a(slot);
}

bool TEnemyPlantArmA::check_frame_step_over(int seq, float f) const { return cur_seq == seq && passes(f); }
// The wrapping form, for looping sequences whose frame jumps back to the start between two calls.
bool TEnemyPlantArmA::check_frame_step_over_2(int seq, float f) const { return cur_seq == seq && passesWrapped(f); }

// --- camera ------------------------------------------------------------------------------

void TEnemyPlantArmA::set_camera() {
  // Runs again on each AI frame while a sight is up. In phase 1 every slot gets priority 5;
  // otherwise slot 3 gets 4 and the rest 3, so slot 3 ranks differently from its neighbours.
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.m_fDistanceLimit = 300;
  const bool l1 = slot == 3;
  if (get_boss_phase() == 1) {
    camera.setPriority(5);
    camera.m_iExtra = 1;
  } else {
    camera.setPriority(l1 ? 4 : 3);
    camera.m_iExtra = 0;
  }
  camera.m_fRadius = 10;
  camera.m_bUseBone = true;
  // Slot 3 is framed on a different bone with no offset; the others use the tip shifted by 6 along
  // x.
  camera.setBoneIDByName(l1 ? "j_syokusyututa_a3" : pa::kTipBone);
  camera.m_vOffset = l1 ? _sVector3d::zero : _sVector3d{6, 0, 0};
}

void TEnemyPlantArmA::reset_camera() {
  m_Modules.m_CameraModule.resetPriority();
  m_Modules.m_CameraModule.setPriority(0);
}

// --- sights ------------------------------------------------------------------------------

void TEnemyPlantArmA::set_sight(int sightType, float scale) {
  // Does nothing while a sight set is already up or when there are no matrices to place one.
  // sight_result then keeps its value, which lets SIGHTS fall back to READY.
  if (sight != nullptr || sight_matrices == nullptr) return;
  // Uses the count of the row chosen by reinit, so reinit must have run first. The radius is per
  // slot: a scale of 1.5 makes a radius of 4 into 6.
  beginSight(sight_row->count, sightType, scale * sight_radius[slot]);
  sight_result = SIGHT_RUNNING;
}

void TEnemyPlantArmA::calc_sight() {
  // The result is replaced on each AI frame and read by runStates directly afterwards.
  sight_result = vrbPlantSightStep(kPlantSightArmA, *this, m_Modules, damaged, 0.0f, missing_bone_said);
}

// --- damage ------------------------------------------------------------------------------

void TEnemyPlantArmA::append_damage_func() { takeBodyDamage(); }

void TEnemyPlantArmA::beginDeathFunc() {
  so().requestSequence(PLANT_A_DEAD + slot, -1);
  // The arm leaves the registry for good here, so the boss no longer counts or wakes it.
  if (TEnemyBossPlant* b = boss()) b->dead_child(slot, 0);
}

void TEnemyPlantArmA::ebAnimLoopFunc() {
  // Both the tracked sequence and the module's current one are tested, since either may be the one
  // naming the death sequence when the loop is reported. Loops of other sequences are ignored.
  if (!pa::inRange(cur_seq, PLANT_A_DEAD, PLANT_A_DEAD + 5) &&
      !pa::inRange(so().getCurrentSequence(), PLANT_A_DEAD, PLANT_A_DEAD + 5)) {
    return;
  }
  // Sleep begins only when the death motion has played out. From then on reinit starts most modes
  // with a birth, and the unlinked body takes no part in collision.
  sleeping = true;
  if (m_Modules.m_pCollisionModule != nullptr) m_Modules.m_pCollisionModule->unlink();
  sight_request = false;
}

// --- AI ----------------------------------------------------------------------------------

void TEnemyPlantArmA::ebProcessAIFunc() {
  // The order matters: the states read the tracked frame and the sight result of this same frame.
  // The camera is settled last because runStates may have just raised a sight.
  trackFrames();
  calc_sight();
  runStates();
  if (sight != nullptr) {
    set_camera();
  } else {
    reset_camera();
  }
}

void TEnemyPlantArmA::startAttack() {
  m_Modules.m_AttackModule.beginAttack();
  so().clearStack();
  so().requestSequence(PLANT_A_ATTACK + slot, -1);
  // In phase 6, slots 2 and 5 return to their ordinary wait, not the alternative one.
  if (get_boss_phase() == 6) wait_variant = 0;
  so().enqueueSequence(waitSequence());
}

void TEnemyPlantArmA::releaseSequence() {
  const TEnemyBossPlant* b = boss();
  // A negative battle2p_result is a win for the players. An R3 arm in catch 4 or 5 then plays its
  // damage sequence; at 0 or above it plays catch 6. An arm not in those sequences gets catch 3 of
  // its slot.
  const bool playersWon = b != nullptr && b->battle2p_result < 0;
  int seq = PLANT_A_CATCH_03 + slot;
  if (slot == pa::kSlotR3 && pa::inRange(cur_seq, PLANT_A_CATCH_04_R3, PLANT_A_CATCH_05_R3)) {
    seq = playersWon ? PLANT_A_DAMAGE_R3 : PLANT_A_CATCH_06_R3;
  } else if (slot == pa::kSlotL3 && pa::inRange(cur_seq, PLANT_A_CATCH_04_L3, PLANT_A_CATCH_05_L3)) {
    seq = playersWon ? PLANT_A_DAMAGE_L3 : PLANT_A_CATCH_06_L3;
  }
  so().clearStack();
  so().requestSequence(seq, -1);
  so().enqueueSequence(waitSequence());
}

void TEnemyPlantArmA::runStates() {
  // Category 0 is how the states below recognise that the arm is back in its wait, which reinit
  // and the attacks queue behind their own sequences.
  const int category = so().getSequenceCategory(cur_seq);
  VRBEnemyCollisionModule* body = m_Modules.m_pCollisionModule;
  const int phase = get_boss_phase();
  switch (ai_state) {
    case APPEAR:
      if (timer == 0 && category == 0) ai_state = READY;
      break;
    case READY:
      // A pending sight is served before a next request, so an arm asked for both shows its sight
      // first.
      if (sight_request && sight == nullptr) {
        ai_state = SIGHTS;
        set_sight(1, phase == 1 ? 1.5f : 1.0f);
      } else if (next_request) {
        ai_state = ATTACKING;
        startAttack();
        // The body is unlinked for the length of the attack; ATTACKING links it again when the
        // wait returns.
        if (body != nullptr) body->unlink();
      }
      break;
    case SIGHTS:
      if (sight_result == SIGHT_TIMED_OUT) {
        ai_state = ATTACKING;
        if (body != nullptr) body->unlink();
        // In phase 5 a nonzero count skips the attack, so strikes do not overlap. The state still
        // becomes ATTACKING, and with the wait still playing, the next frame links the body again
        // and returns to READY.
        if (!(phase == 5 && getInAttackNum() != 0)) startAttack();
        // In other phases the request stays set, so the arm raises a new sight as soon as it is
        // READY again.
        if (phase == 1 || phase == 5) sight_request = false;
      } else if (sight_result == SIGHT_RUNNING && sight == nullptr) {
        // No set is up and none has ended, which also covers a set_sight that created nothing.
        // READY can then try again.
        ai_state = READY;
      } else if (sight_result == SIGHT_DESTROYED) {
        // No case handles DEAD, so the arm stays in it until the boss calls reinit.
        ai_state = DEAD;
        sight_request = false;
        so().requestSequence(PLANT_A_DEAD + slot, -1);
        vrbAudio_request3d_add_base(pa::kDeathCue, 0, tip(), false, false);
        dead_arm_a();
        m_Modules.m_ScoreModule.report(-1);
        if (g_pFenwirth != nullptr) g_pFenwirth->beginDeathEffect(this);
        // Bit 4 of 0xFFFF is set, which makes deadTint choose the dead colour on every frame of
        // the death sequence.
        hold_counter = 0xFFFF;
      }
      break;
    case ATTACKING:
      if (category == 0) {
        // Closes the attack opened in startAttack, once the attack sequence has given way to the
        // wait.
        m_Modules.m_AttackModule.endAttack();
        if (body != nullptr) body->updateLink();
        ai_state = READY;
      } else if (cur_seq == PLANT_A_ATTACK + slot && passes(pa::kStrikeFrame) && pa::anySightOn()) {
        // Aimed at the middle of the view. passes() holds for a single step, and the freeze at
        // frame 40 does not repeat it because the previous and current frames are then equal.
        m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{0},
                                           VRBEnemyAttackModule::POSTYPE_SCREEN,
                                           {getDrawSizeX() * 0.5f, getDrawSizeY() * 0.5f, 0}, 0.0f);
      }
      break;
    case GROUND:
      if (category == 2) ai_state = GROUND_LOOP;
      break;
    case GROUND_LOOP:
      // The boss's next request is what lets the loop move on to the queued ground 3 sequence.
      if (next_request) so().m_bAdvanceAtEnd = true;
      // Accepts either frame 60 of the closing sequence or the wait itself, so an arm that reaches
      // the wait early is not left behind.
      if ((category == 1 && cur_frame > 60.0f) || category == 0) ai_state = GROUND_AFTER;
      break;
    case GROUND_AFTER:
      // A next request has no effect here; only a sight leads out of this state.
      if (sight_request && sight == nullptr) {
        ai_state = SIGHTS;
        set_sight(1, 1.0f);
      }
      break;
    case CATCHING:
      if (timer == 0) {
        // Arms without a request move on too, since they must also hear the boss's release.
        ai_state = CATCH_SIGHTS;
        if (sight_request && sight == nullptr) set_sight(2, 1.0f);
      }
      break;
    case CATCH_SIGHTS: {
      TEnemyBossPlant* b = boss();
      if (sight_result == SIGHT_TIMED_OUT) {
        if (b != nullptr) {
          b->send_2p_result(true);
          // Row -1 stops the endless seat swing that catchSwing started.
          b->set_seat_vibration(-1, false);
        }
        // The arm stays in this state after reporting; only the boss's next request releases it.
        sight_request = false;
      } else if (sight_result == SIGHT_DESTROYED) {
        if (b != nullptr) b->send_2p_result(false);
        sight_request = false;
      }
      if (next_request) {
        for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
          // With the finish at frame 180 this passes 140, so the player's release is timed 40
          // frames before the arm's.
          if (p != nullptr && p->isKidnap()) p->endKidnap(TEnemyBossPlant::Battle2P_finish_time - 40);
        }
        // Must run while cur_seq still names the catch, since the choice of release depends on it.
        releaseSequence();
        ai_state = RELEASING;
      }
      break;
    }
    case RELEASING:
      if ((pa::inRange(cur_seq, PLANT_A_CATCH_03, PLANT_A_CATCH_03 + 5) ||
           pa::inRange(cur_seq, PLANT_A_CATCH_06_R3, PLANT_A_DAMAGE_R3) ||
           pa::inRange(cur_seq, PLANT_A_CATCH_06_L3, PLANT_A_DAMAGE_L3))) {
        // RELEASED is normally reached at frame 180 of the release sequence, before the wait takes
        // over.
        if (cur_frame >= static_cast<float>(TEnemyBossPlant::Battle2P_finish_time)) ai_state = RELEASED;
      } else if (cur_seq == waitSequence() || category == 0) {
        // The release gave way to the wait before its last frame: the bout
        // ends here rather than holding the boss for ever.
        g_dbgConsole.printf("EnemyPlantArmA: release ended before frame %d\n", TEnemyBossPlant::Battle2P_finish_time);
        ai_state = RELEASED;
      }
      break;
    case SEED_SETTLE:
      if (timer == 0) {
        if (category == 0) ai_state = SEED_READY;
      }
      break;
    case SEED_READY:
      if (next_request) {
        so().requestSequence(PLANT_A_SEED + slot, -1);
        so().enqueueSequence(waitSequence());
        ai_state = SEED_THROW;
      }
      break;
    case SEED_THROW:
      if (category == 0) ai_state = SEED_READY;
      break;
    default: break;
  }
}

// --- sequence events ---------------------------------------------------------------------

// The events of arm A's sequences as one table: each row names the
// sequences it serves, how its frame is met (the parts' exclusive test,
// previous < f <= current; the same with the waits' wrap rule; or every
// frame), the frame or the per-slot frame table with the entry it reads,
// and what it does. One routine reads the rows top to bottom; every row
// that serves the current sequence and meets its frame runs, in order.
struct PlantArmAEvents {
  using Arm = TEnemyPlantArmA;
  enum class Meet : u8 { PASSES, PASSES_WRAPPED, EACH_FRAME };
  static constexpr int kBySlot = -1;
  struct Row {
    int first, last;
    Meet meet;
    float frame;         // when there is no table
    const float* table;  // frames by slot R1 .. L3
    // A fixed entry serves the alternative waits, whose sways do not follow their own slot's
    // timing.
    int entry;           // the table's entry: kBySlot, or a fixed one
    void (*run)(Arm&);
  };

  static void cue3d(Arm& a, u32 code) { vrbAudio_request3d_add_base(code, 0, a.tip(), false, false); }
  // Meaningful only during the catch sequences; any sequence before the L3 group counts as side 0.
  static const pa::CatchSide& side(const Arm& a) { return pa::kCatchSides[a.cur_seq >= PLANT_A_CATCH_04_L3 ? 1 : 0]; }

  static void riseEffect(Arm& a) {
    if (g_pFenwirth == nullptr) return;
    const _sMatrix34* pelvis = pa::boneWorld(a.so(), "j_pelvis");
    const _sMatrix34* offset = pa::boneWorld(a.so(), "offset");
    if (pelvis == nullptr || offset == nullptr) return;
    const _sVector3d p = {pelvis->m[0][3], pelvis->m[1][3], pelvis->m[2][3]};
    // A horizontal direction from the base out to the pelvis, not normalised. A pelvis at (3, 5,
    // 4) and an offset at (1, 2, 1) give (2, 0, 3).
    const _sVector3d dir = {p.x - offset->m[0][3], 0.0f, p.z - offset->m[2][3]};
    g_pFenwirth->beginSpecialEffectPV(pa::kRiseEffect, p, dir);
  }
  static void riseCue(Arm&) { vrbAudio_request_add_base(pa::kRiseCue, 0, false); }
  static void sway(Arm& a) { cue3d(a, pa::kSwayCue); }
  static void strikeCue(Arm&) { vrbAudio_request_add_base(pa::kStrikeCue, 0, false); }
  // The strike holds at its frame for wait_attack frames.
  static void strikeHold(Arm& a) {
    // Needs a call on every frame to count. The frame that sets the hold does not count it down,
    // so the arm restarts wait_attack frames later; wait_attack must be above 0 or the speed is
    // never restored.
    if (a.hold_counter == 0) {
      if (a.passes(pa::kStrikeFrame)) {
        a.so().setFrameSpeed(0.0f);
        a.hold_counter = Arm::wait_attack;
      }
    } else if (--a.hold_counter == 0) {
      a.so().setFrameSpeed(1.0f);
    }
  }
  static void slamShake(Arm& a) {
    set_CameraGameShakeWave(30, 15, {1, 4, 1});
    a.set_air(4, -1);
    a.set_seat_vibration(4);
  }
  static void slam(Arm& a) { cue3d(a, pa::kSlamCue); }
  static void ground3Cue(Arm&) { vrbAudio_request_add_base(pa::kGround3Cue, 0, false); }
  // The hold counter stays 0xFFFF while the arm is dead: the tint stays on.
  static void deadTint(Arm& a) {
    if (ov::_sTree* tree = a.so().getTree(0)) {
      // Only a sight kill sets the counter to 0xFFFF; other deaths leave it as it was.
      tree->setFilterColor(ov::_sSerial::_sColor8((a.hold_counter & 4) != 0 ? pa::kDeadTint : pa::kNoTint));
    }
  }
  static void grab(Arm& a) {
    vrbAudio_request_add_base(side(a).grabCue, 0, false);
    a.set_air(6, side(a).airType);
    a.set_seat_vibration(6);
  }
  static void drop(Arm& a) {
    // Silent only when one long step crosses both frame 60 and frame 148, so the grab and drop
    // cues never sound together.
    if (!a.passes(pa::kGrabFrame)) vrbAudio_request_add_base(side(a).dropCue, 0, false);
  }
  static void blowFrom120(Arm& a) {
    if (a.cur_frame >= pa::kBlowFrom) blowEvery64(a);
  }
  static void blowEvery64(Arm& a) {
    // Paced by the arm's own counter rather than the sequence frame, so the blows come at
    // multiples of 64 and can continue while the motion is frozen.
    if (a.frame_counter % pa::kBlowEvery == 0) a.set_air(7, side(a).airType);
  }
  static void catchSwing(Arm& a) { a.set_seat_vibration(7); }
  // The last strike of the catch hits the middle of the attacked side's
  // half of the view.
  static void finalStrike(Arm& a) {
    const TEnemyBossPlant* b = a.boss();
    const int attackSide = b != nullptr ? b->get_2p_attack_side() : -1;
    // Catch 6 can also arrive by itself through the queue; without a release by the boss it must
    // not strike.
    if (a.ai_state != Arm::RELEASING || (attackSide != 0 && attackSide != 1)) return;
    VRBEnemyAttackModule& attack = a.m_Modules.m_AttackModule;
    attack.beginAttack();
    if (pa::anySightOn()) {
      // A view 1000 wide gives x = 250 for side 0 and 750 for side 1.
      const float x = a.getDrawSizeX() * 0.5f * (attackSide == 0 ? 0.5f : 1.5f);
      attack.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{1}, VRBEnemyAttackModule::POSTYPE_SCREEN,
                       {x, a.getDrawSizeY() * 0.5f, 0}, 0.0f);
    }
    attack.endAttack();
  }
  static void damageBlow(Arm& a) {
    a.set_air(8, -1);
    a.set_seat_vibration(8);
  }
  static void waitSpeed(Arm& a) { a.so().setFrameSpeed(Arm::wait_speed); }
  // The catch takes its player while the arm is still catching; a refusal
  // is said and the hold starts all the same.
  static void kidnap(Arm& a) {
    // Keeps a grab that comes after the catch has ended from taking a player.
    if (a.ai_state != Arm::CATCHING) return;
    const int index = side(a).player;
    acpPlayer* p = pa::player(index);
    if (p == nullptr || !p->startKidnap()) g_dbgConsole.errPrintf("(%d)startKidnap refused\n", index);
    a.so().setFrameSpeed(0.0f);
    a.hold_counter = Arm::wait_catch;
  }
  // Counts down also on the frame the hold was set.
  static void catchHold(Arm& a) {
    // Its row follows kidnap's, so a hold of 10 is already 9 at the end of the grab frame and the
    // motion resumes 9 frames later.
    if (a.hold_counter != 0 && --a.hold_counter == 0) a.so().setFrameSpeed(1.0f);
  }

  static constexpr Meet P = Meet::PASSES, W = Meet::PASSES_WRAPPED, E = Meet::EACH_FRAME;
  // clang-format off
  static constexpr Row kRows[] = {
      // sequences                 meet frame  table                         entry    event
      {PLANT_A_BIRTH, PLANT_A_BIRTH + 5,         P, 20,  nullptr,                    kBySlot, riseEffect},
      {PLANT_A_BIRTH, PLANT_A_BIRTH + 5,         P, 0,   pa::sound_frame_birth_a,    kBySlot, riseCue},
      {PLANT_A_WAIT, PLANT_A_WAIT + 5,           W, 0,   pa::sound_frame_wait_a,     kBySlot, sway},
      {PLANT_A_WAIT_R3_, PLANT_A_WAIT_R3_,       W, 0,   pa::sound_frame_wait_a,     0,       sway},
      {PLANT_A_WAIT_L3_, PLANT_A_WAIT_L3_,       W, 0,   pa::sound_frame_wait_a,     3,       sway},
      {PLANT_A_ATTACK, PLANT_A_ATTACK + 5,       P, 0,   nullptr,                    kBySlot, strikeCue},
      {PLANT_A_ATTACK, PLANT_A_ATTACK + 5,       P, 0,   pa::sound_frame_attack_a,   kBySlot, sway},
      {PLANT_A_ATTACK, PLANT_A_ATTACK + 5,       E, 0,   nullptr,                    kBySlot, strikeHold},
      {PLANT_A_GROUND_01 + 3, PLANT_A_GROUND_01 + 3, P, 107, nullptr,                kBySlot, slamShake},
      {PLANT_A_GROUND_01, PLANT_A_GROUND_01 + 5, P, 0,   pa::sound_frame_birth_a,    kBySlot, sway},
      {PLANT_A_GROUND_01, PLANT_A_GROUND_01 + 5, P, 0,   pa::sound_frame_earth_a,    kBySlot, slam},
      {PLANT_A_GROUND_03 + 3, PLANT_A_GROUND_03 + 3, P, 0, nullptr,                  kBySlot, ground3Cue},
      {PLANT_A_DEAD, PLANT_A_DEAD + 5,           E, 0,   nullptr,                    kBySlot, deadTint},
      {PLANT_A_SEED, PLANT_A_SEED + 5,           P, 0,   pa::sound_frame_birth_a,    kBySlot, sway},
      {PLANT_A_SEED, PLANT_A_SEED + 5,           P, 0,   pa::sound_frame_seed_a,     kBySlot, sway},
      {PLANT_A_CATCH_01, PLANT_A_CATCH_01 + 5,   P, 0,   pa::sound_frame_2p_start_a, kBySlot, sway},
      {PLANT_A_CATCH_02, PLANT_A_CATCH_02 + 5,   P, 0,   pa::sound_frame_2p_loop_a,  kBySlot, sway},
      {PLANT_A_CATCH_03, PLANT_A_CATCH_03 + 5,   P, 0,   pa::sound_frame_2p_end_a,   kBySlot, sway},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, P, pa::kGrabFrame,  nullptr,        kBySlot, grab},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, P, pa::kDropFrame,  nullptr,        kBySlot, drop},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, E, 0,   nullptr,                    kBySlot, blowFrom120},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, P, pa::kBlowFrom,   nullptr,        kBySlot, catchSwing},
      {PLANT_A_CATCH_05_R3, PLANT_A_CATCH_05_R3, E, 0,   nullptr,                    kBySlot, blowEvery64},
      {PLANT_A_CATCH_06_R3, PLANT_A_CATCH_06_R3, P, pa::kFinalStrikeFrame, nullptr,  kBySlot, finalStrike},
      {PLANT_A_DAMAGE_R3, PLANT_A_DAMAGE_R3,     P, 0,   nullptr,                    kBySlot, damageBlow},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, P, pa::kGrabFrame,  nullptr,        kBySlot, grab},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, P, pa::kDropFrame,  nullptr,        kBySlot, drop},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, E, 0,   nullptr,                    kBySlot, blowFrom120},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, P, pa::kBlowFrom,   nullptr,        kBySlot, catchSwing},
      {PLANT_A_CATCH_05_L3, PLANT_A_CATCH_05_L3, E, 0,   nullptr,                    kBySlot, blowEvery64},
      {PLANT_A_CATCH_06_L3, PLANT_A_CATCH_06_L3, P, pa::kFinalStrikeFrame, nullptr,  kBySlot, finalStrike},
      {PLANT_A_DAMAGE_L3, PLANT_A_DAMAGE_L3,     P, 0,   nullptr,                    kBySlot, damageBlow},
      // After the events: the waits' speed, the kidnap and its hold.
      {PLANT_A_WAIT, PLANT_A_WAIT_L3_,           P, 0,   nullptr,                    kBySlot, waitSpeed},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, P, pa::kGrabFrame,  nullptr,        kBySlot, kidnap},
      {PLANT_A_CATCH_04_R3, PLANT_A_CATCH_04_R3, E, 0,   nullptr,                    kBySlot, catchHold},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, P, pa::kGrabFrame,  nullptr,        kBySlot, kidnap},
      {PLANT_A_CATCH_04_L3, PLANT_A_CATCH_04_L3, E, 0,   nullptr,                    kBySlot, catchHold},
  };
  // clang-format on

  static bool meets(const Arm& a, const Row& r) {
    if (r.meet == Meet::EACH_FRAME) return true;
    // A table overrides the row's own frame, and slot must then be 0 to 5. The alternative R3 wait
    // reads entry 0 and sways at 0, where slot 2 would give 39.6; the L3 one reads entry 3, 79.2
    // instead of 60.
    const float f = r.table == nullptr ? r.frame : r.table[r.entry == kBySlot ? a.slot : r.entry];
    return r.meet == Meet::PASSES ? a.passes(f) : a.passesWrapped(f);
  }
  static void run(Arm& a) {
    const int s = a.cur_seq;
    for (const Row& r : kRows) {
      if (s >= r.first && s <= r.last && meets(a, r)) r.run(a);
    }
  }
};

void TEnemyPlantArmA::ebProcessSequenceFunc() {
  // Events go first because they start and end the hold that setRikMirel reads to decide
  // visibility.
  PlantArmAEvents::run(*this);
  setRikMirel();
}

// --- the kidnap display -------------------------------------------------------------------

void TEnemyPlantArmA::setRikMirel() {
  TEnemyBossPlant* b = boss();
  // Arms outside the catch return without touching the flags, so they cannot hide the character
  // the catching arm shows.
  if (b == nullptr || !pa::isKidnapSequence(cur_seq)) return;
  const int own = cur_seq < PLANT_A_CATCH_04_L3 ? 0 : 1;
  const int first = own == 0 ? PLANT_A_CATCH_04_R3 : PLANT_A_CATCH_04_L3;
  // first + 2 and first + 3 are catch 6 and damage. From frame 180 of either, the character is
  // hidden.
  const bool finished = cur_seq >= first + 2 && cur_frame >= static_cast<float>(TEnemyBossPlant::Battle2P_finish_time);
  // Hidden during the grab's freeze too, so the held character appears only when the arm moves
  // again.
  b->kidnap_model.m_Slot[own].visible = !(hold_counter != 0 || finished);
  b->kidnap_model.m_Slot[1 - own].visible = false;
  // Done once as each sequence starts. Catches 4, 5, 6 and damage give indexes 0 to 3, matching
  // the four rows of the characters' animation tables.
  if (passes(0.0f)) b->kidnap_model.m_Slot[own].model.setAnimationTableIndex(cur_seq - first, false);
}

void TEnemyPlantArmA::calcRikMirel() {
  if (!pa::isKidnapSequence(cur_seq)) return;
  if (TEnemyBossPlant* b = boss()) b->calcRikMirel();
}

void TEnemyPlantArmA::drawRikMirel() {
  if (!pa::isKidnapSequence(cur_seq)) return;
  if (TEnemyBossPlant* b = boss()) b->drawRikMirel();
}

int TEnemyPlantArmA::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  const int n = static_cast<int>(item);
  if (n == 3) return 0x04131801;
  if (n >= 5 && n <= 7) return 0x00FF4806;
  // Items without a sound of their own here answer -1.
  return -1;
}
