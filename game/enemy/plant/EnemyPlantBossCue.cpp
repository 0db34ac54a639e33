// The plant boss's cue operations: phase and stage ratio, camera interest,
// the seat's turn and swing, the air blows, the hurt reaction, and the
// sight time of the phase.
#include "audio/frontend/vrb_audio.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageRatio.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_cue {

// The seat position and second value of setSeatTurn 0 to 9.
constexpr int kSeatTurn[10][2] = {{1, 0}, {5, 0}, {3, 0}, {1, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}, {1, 4}};

constexpr int kDamageSeq = 2;   // "DAMAGE_01"
constexpr int kWaitSeq = 0;     // "WAIT_01"
constexpr int kAirSetARow = 6;  // the one seat row whose types pick the A ids
// Column offsets into an enemy_air_time_data row. Column 0 holds the time, so types 0 to 2 read
// columns 1 to 3 from set A and 4 to 6 from set B.
constexpr int kAirSetA = 1, kAirSetB = 4;
constexpr int kFlowerHurtAction = 3;

}  // namespace plant_cue

// An out-of-range phase is logged and leaves both phase and stage ratio as they were.
// BossPlantRatio has one more row, 7, which no phase can reach from here; defeat() sets it
// directly.
void TEnemyBossPlant::setPhase(int next) {
  if (next < 0 || next > 6) {
    g_dbgConsole.errPrintf(" BossPlant no match set phase( %d <- %d )\n", next, phase);
    return;
  }
  phase = next;
  if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(BossPlantRatio[next]);
}

void TEnemyBossPlant::set_camera(int n) {
  VRBEnemyCameraModule& camera = modules.m_CameraModule;
  // The reset comes before the range check, so an n outside the table still drops the current
  // camera interest and sets nothing in its place.
  camera.resetPriority();
  if (n < 0 || n >= kPlantCameraRows) return;
  camera.m_fDistanceLimit = 300.0f;
  camera.setPriority(n == 8 ? 5 : 2);
  camera.m_fRadius = n == 8 ? 1.0f : 50.0f;
  camera.m_iExtra = 1;
  camera.m_bUseBone = true;
  camera.setBoneIDByName("offset");
  switch (n) {
    case 1: camera.m_vOffset = {Camera_sight_bias_x, 60, 0}; break;
    case 4:
      // Setting 4 depends on ground_index, so a caller must advance that first. Sub-stage 0 looks
      // from 280 with the seat at position 5, 1 and 2 from 180 at position 3, and later ones from
      // 80 at position 1.
      if (ground_index == 0) {
        camera.m_vOffset = {0, 50, 280};
        setSeatTurn(1);
      } else if (ground_index == 1 || ground_index == 2) {
        camera.m_vOffset = {100, 50, 180};
        setSeatTurn(2);
      } else {
        camera.m_vOffset = {0, 50, 80};
        setSeatTurn(0);
      }
      break;
    case 8: camera.m_vOffset = {19, 110, 0}; break;
    default: camera.m_vOffset = {0, cposY_for_camera[n], 0}; break;
  }
}

void TEnemyBossPlant::setSeatTurn(int n) {
  if (n < 0 || n > 9) return;
  SpecialCtrlSetSeatPos(plant_cue::kSeatTurn[n][0], plant_cue::kSeatTurn[n][1]);
}

// A negative row stops the swing whose handle was kept, base or plain according to the flag; the
// two kinds have separate handles, so stopping one leaves the other running.
void TEnemyBossPlant::set_seat_vibration(int row, bool base) {
  if (row >= kPlantSeatRows) return;
  if (row < 0) {
    if (base && swing_base_handle >= 0) SpecialCtrlSetSeatSwingBaseStop(swing_base_handle);
    if (!base && swing_handle >= 0) SpecialCtrlSetSeatSwingStop(swing_handle);
    return;
  }
  const SPlantSeatRow& r = DataBossPlant_SeatVib[row];
  auto swing = base ? &VRBEnemyBase::SpecialCtrlSetSeatSwingBase : &VRBEnemyBase::SpecialCtrlSetSeatSwing;
  switch (r.type) {
    case 7: {
      const int handle = swing(7, r.p1, r.p2, r.p3);
      // Only a swing with no positive p3 has its handle kept for a later stop. Row 5 (p3 -1) is
      // one; row 10 (p3 240) is not, and a negative row can't stop it.
      if (r.p3 <= 0) (base ? swing_base_handle : swing_handle) = handle;
      break;
    }
    case 8: swing(8, r.p1, r.p2, r.p3); break;
    case 9: swing(9, r.p2, r.p3, 100); break;
    default: break;
  }
}

// A type of 0 to 2 replaces the row's own air id. With row 8 and type 1, airRow is 2, so the id
// comes from column 4 + 1 = 5 of air row 2 and the time from its column 0. A row with airId 0
// blows nothing, whatever the type.
void TEnemyBossPlant::set_air(int row, int type) {
  if (row < 0 || row >= kPlantSeatRows) return;
  const SPlantSeatRow& r = DataBossPlant_SeatVib[row];
  if (r.airId == 0 || r.airRow < 0 || r.airRow >= kEnemyAirTimeRows) return;
  const s32* air = enemy_air_time_data[r.airRow];
  const int id = type >= 0 && type <= 2
                     ? air[(row == plant_cue::kAirSetARow ? plant_cue::kAirSetA : plant_cue::kAirSetB) + type]
                     : r.airId;
  SpecialCtrlSetAir(id, air[0]);
}

void TEnemyBossPlant::set_damage_motion() {
  VRBEnemySOModule& model = so();
  model.requestSequence(plant_cue::kDamageSeq, -1);
  // The queued wait brings the boss back to a category 0 sequence after the hurt one, which is
  // category 4. The script's calm() steps hold until then.
  model.enqueueSequence(plant_cue::kWaitSeq);
  // Sleeping flowers refuse the action.
  if (child_flower_l != nullptr) set_action_child_flower_l(child_flower_l[0].part, plant_cue::kFlowerHurtAction);
  if (child_flower_s != nullptr) set_action_child_flower_s(child_flower_s[0].part, plant_cue::kFlowerHurtAction);
  vrbAudio_request3d_add_base(kHurtCue, 0, pos, false, false);
  const _sMatrix34* offset = model.getNodeWorldMatrix("offset");
  if (g_pFenwirth != nullptr && offset != nullptr) {
    // Column 3 of the node's world matrix is its position and column 2 its z axis, passed as the
    // effect's direction.
    g_pFenwirth->beginSpecialEffectPV(kHurtEffect, {offset->m[0][3], offset->m[1][3], offset->m[2][3]},
                                      {offset->m[0][2], offset->m[1][2], offset->m[2][2]});
  }
}

// Phase 4 has no sight time and gives -1, as does a ground_index past 3, which phase 2 reaches
// when its last sub-stage is over.
int TEnemyBossPlant::get_sight_time() const {
  switch (phase) {
    case 0: return NormalA_sight_time;
    case 1: return NormalC_sight_time;
    case 2: return ground_index >= 0 && ground_index < 4 ? Ground_sight_time[ground_index] : -1;
    case 3: return Battle2P_sight_time;
    case 5: return NormalB_sight_time;
    case 6: return Drumcan_sight_time;
    default: return -1;
  }
}

void EnemyBossPlantSeat(int row, bool base) {
  if (enemy_boss_plant != nullptr) enemy_boss_plant->set_seat_vibration(row, base);
}

// Uses the row's own air id only; the choice by type exists in set_air alone.
void EnemyBossPlantAir(int row) {
  if (enemy_boss_plant == nullptr || row < 0 || row >= kPlantSeatRows) return;
  const SPlantSeatRow& r = DataBossPlant_SeatVib[row];
  if (r.airId == 0 || r.airRow < 0 || r.airRow >= kEnemyAirTimeRows) return;
  VRBEnemyBase::SpecialCtrlSetAir(r.airId, enemy_air_time_data[r.airRow][0]);
}
