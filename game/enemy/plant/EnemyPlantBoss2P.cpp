// The plant boss's two-player struggle: the bouts' results the parts report,
// the held characters it shows for the arms, and phase 3's steps.
#include "audio/frontend/vrb_audio.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantMath.h"
#include "game/player/Player.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;

// The characters' animations: seized, held, hurt, let go; rows in that
// order, the seizing row going on to the held loop.
const VRBEnemyAnimationTable BossPlant_Anim_Rik[kPlantKidnapRows] = {
    {"tt_rik_at4a.ixo", {0}}, {"tt_rik_at4b.ixo", {0}}, {"tt_rik_dam4.ixo", {0}}, {"tt_rik_at4c.ixo", {0}}};
const VRBEnemyAnimationTable BossPlant_Anim_Mirel[kPlantKidnapRows] = {
    {"tt_mirel_at4a.ixo", {0}}, {"tt_mirel_at4b.ixo", {0}}, {"tt_mirel_dam4.ixo", {0}}, {"tt_mirel_at4c.ixo", {0}}};
namespace plant_2p {
// {animation, speed, mode (1 once, 2 loop), chain}: the same rows for both.
constexpr VRBSOModule::SSimpleAnimationTable kRows[kPlantKidnapRows] = {
    {0, 1.0f, 1, 1}, {1, 1.0f, 2, 0}, {2, 1.0f, 1, 0}, {3, 1.0f, 1, 0}};
}  // namespace plant_2p
const VRBSOModule::SSimpleAnimationTable BossPlant_AnimTable_Rik[kPlantKidnapRows] = {
    plant_2p::kRows[0], plant_2p::kRows[1], plant_2p::kRows[2], plant_2p::kRows[3]};
const VRBSOModule::SSimpleAnimationTable BossPlant_AnimTable_Mirel[kPlantKidnapRows] = {
    plant_2p::kRows[0], plant_2p::kRows[1], plant_2p::kRows[2], plant_2p::kRows[3]};

namespace plant_2p {

constexpr int kSeized = 0, kHeld = 1, kHurt = 2, kLetGo = 3;
constexpr int kBouts = 2;
constexpr int kReleasedRule = 5;  // the arms-A check: all released after the struggle
constexpr int kBlastRow = 8;      // the air blast at the players when the plant wins

// The held character's head is the camera's target late in the seizing,
// all through the hold and early in the hurt and let-go rows.
bool headWindow(int row, const VRBSOModule::SSimpleAnimationTable&, float frame) {
  switch (row) {
    case kSeized: return frame >= 80.0f;
    case kHeld: return true;
    case kHurt: return frame <= 140.0f;
    case kLetGo: return frame <= 80.0f;
    default: return false;
  }
}

bool inPlay(const acpPlayer* p) {
  return p != nullptr && (p->status == acpPlayer::STATUS_PLAY || p->status == acpPlayer::STATUS_IN_GAME);
}

}  // namespace plant_2p

namespace p2 = plant_2p;

// A bout is the players' only when both sights are shot down; one time-out
// gives it to the plant, also after the players had it.
void TEnemyBossPlant::send_2p_result(bool plantWon) {
  if (plantWon || battle2p_first_fail == 1) {
    battle2p_result = plantWon ? 1 : -1;
  } else {
    battle2p_first_fail = 1;
  }
}

// --- the held characters -------------------------------------------------------------------

void TEnemyBossPlant::initRikMirel() {
  const VRBEnemyAnimationTable* const animations[VRBKidnapPair::kSlotNum] = {BossPlant_Anim_Rik, BossPlant_Anim_Mirel};
  const VRBSOModule::SSimpleAnimationTable* const rows[VRBKidnapPair::kSlotNum] = {BossPlant_AnimTable_Rik,
                                                                                   BossPlant_AnimTable_Mirel};
  kidnap_model.init(animations, rows, kPlantKidnapRows, &p2::headWindow);
  kidnap_model.initHairChain(static_cast<int>(task_id), "BossPlant");
}

void TEnemyBossPlant::calcRikMirel() {
  _sMatrix34 at[VRBKidnapPair::kSlotNum];
  for (int k = 0; k < VRBKidnapPair::kSlotNum; ++k) {
    kidnap_matrix = kidnap_base_matrix;
    const int row = kidnap_model.m_Slot[k].model.getAnimationTableIndex();
    if (row == p2::kHurt || row == p2::kLetGo) {
      // Hurt and letting go, the character hangs lower, along the boss's
      // own axes.
      kidnap_matrix = kidnap_matrix * plant_boss::rotZ(rikmirel_ang.z) * plant_boss::rotY(rikmirel_ang.y) *
                      plant_boss::rotX(rikmirel_ang.x);
      for (int r = 0; r < 3; ++r) {
        kidnap_matrix.m[r][3] += kidnap_matrix.m[r][0] * rikmirel_pos.x + kidnap_matrix.m[r][1] * rikmirel_pos.y +
                                 kidnap_matrix.m[r][2] * rikmirel_pos.z;
      }
    }
    at[k] = kidnap_matrix;
  }
  const _sMatrix34* const world[VRBKidnapPair::kSlotNum] = {&at[0], &at[1]};
  kidnap_model.calc(world);
}

void TEnemyBossPlant::drawRikMirel() { kidnap_model.draw(); }

// --- phase 3 ---------------------------------------------------------------------------------

bool TEnemyBossPlant::battle2p_step() {
  switch (step) {
    case 17:
      if (battle2p_round < p2::kBouts && p2::inPlay(g_pPlayer1) && p2::inPlay(g_pPlayer2)) {
        // Every allowed arm and both flowers start the catch of the side.
        reset_child_arm_a(false, true, false);
        reset_child_flower_l(true);
        reset_child_flower_s(true);
        set_max_life_for_sight_arm_a_all(Battle2P_sight_life);
        set_child_sight_time_arm_a_all();
        set_max_life_for_sight_flower_l_all(Battle2P_sight_life);
        set_child_sight_time_flower_l_all();
        battle2p_result = 0;
        battle2p_first_fail = 0;
        step = 18;
      } else {
        setPhase(4);
        step = 23;
        if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
          g_pStageManager->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
        }
        modules.m_CameraModule.resetPriority();
        modules.m_CameraModule.setPriority(0);
        // The seed phase has no sight time: only the requests go off.
        set_child_sight_arm_a_all(false);
        arms_to_create = 1;
      }
      return true;
    case 18: step = 19; return true;
    case 19:
      if (battle2p_result == 0) return true;
      if (battle2p_result < 0) {
        vrbAudio_request3d_add_base(kHurtCue, 0, pos, false, false);
      } else {
        battle2p_plant_won = 1;
        vrbAudio_request3d_add_base(kRoarCue, 0, pos, false, false);
        // At the side of the player who was held.
        set_air(p2::kBlastRow, attack_side);
      }
      set_next_child_arm_a_all();
      set_next_child_flower_l_all();
      set_next_child_flower_s_all();
      step = 21;
      return true;
    case 20:
    case 21:
      if (!check_child_status_arm_a(p2::kReleasedRule, -1)) return true;
      ++battle2p_round;
      attack_side = (attack_side + 1) & 1;
      step = 17;
      return true;
    case 22: return true;
    default: return false;
  }
}
