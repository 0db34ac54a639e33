// The game's effects by kind: weapon impacts, enemy deaths and hits, set
// pieces and the players' damage overlays, chosen from the constant tables
// of FenwirthEffectTables.h and started as game effects of the table.

#include "game/layout/Fenwirth.h"

// The bank manager's vertex formats come before the window system's names.
#include "game/shell/BankManager.h"

#include <cmath>

#include "anim/SceneObject.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/FenwirthEffectTables.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;
using namespace fenwirth_effect;

float g_fEffectCD = 50.0f;

namespace {

constexpr float kEffectNear = 50.0f;

// The camera of the layout layer, through which the effects are seen; null
// without a main object or camera.
const ov::_sCamera* effectCamera() {
  const ov::_sSceneManager* layer = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr;
  return layer != nullptr ? layer->getAttachedCamera() : nullptr;
}

// The row of a kind; kinds outside the list take the fallback.
template <typename Row, size_t N>
const Row& rowOf(const std::array<Row, N>& table, int kind, const Row& fallback) {
  return kind >= 0 && kind < static_cast<int>(N) ? table[static_cast<size_t>(kind)] : fallback;
}

int kindOf(const VRBEnemyBase* enemy) { return enemy != nullptr ? enemy->getKind() : -1; }

constexpr int kReferenceSpecies = 29;
bool s_referenceSpeciesStandsIn = false;

// Whether a fallback row's message is said for this kind: always, but for
// the reference species once the program has said why it has no effects.
bool saysFallback(int kind) { return !(s_referenceSpeciesStandsIn && kind == kReferenceSpecies); }

// The shot's travel v crossed with half its unit reflection off the last
// collision normal. A shot without travel has no reflection to divide by:
// no deflection.
_sVector3d deflection(const _sVector3d& v) {
  const _sVector3d n = nlGetColliNrm();
  const _sVector3d r = v - 2.0f * ov::_sSerial::dot(v, n) * n;
  const float length = ov::_sSerial::length(r);
  if (!(length > 0.0f)) return _sVector3d::zero;
  return ov::_sSerial::cross(v, r * (0.5f / length));
}

_sVector3d directionOf(Dir dir, const _sVector3d& hitDir) {
  return dir == Dir::Deflection ? deflection(hitDir) : _sVector3d::zero;
}

// The far file, or the near one when pos is near the camera.
const char* nearOrFar(const char* far, const char* near, const _sVector3d& pos) {
  return gCheckDistEffect(pos) ? far : near;
}

// The followed centre of an enemy: the vector getCenterPos reads, which the
// enemy keeps updating while its task lives.
_sVector3d* centreOf(VRBEnemyBase* enemy) {
  if (enemy == nullptr || enemy->m_pModules == nullptr) return nullptr;
  return enemy->m_bModel ? &enemy->m_pModules->m_SOModule.m_vCenter : &enemy->m_pModules->m_MoveModule.m_vPos;
}

}  // namespace

bool gCheckDistEffect(_sVector3d pos) {
  const ov::_sCamera* camera = effectCamera();
  if (camera == nullptr) return true;
  const float distance = ov::_sSerial::length(camera->vPosition - pos);
  return !(distance < g_fEffectCD);
}

void vrbFenwirth::loadHitEffectData() {
  for (auto& column : m_iHitEffectData) {
    for (s32& data : column) data = -1;
  }
  for (const PreloadRow& row : kPreload) m_iHitEffectData[row.column][row.entry] = getDataNo(row.file, 0);
}

int vrbFenwirth::startEffect(const char* file, const _sVector3d& pos, const _sVector3d& dir) {
  if (file == nullptr) return kNoSlot;
  const int slot = set(getDataNo(file, 0), pos, dir, MOVE_POS_DIR, 0);
  if (slot < 0 || slot >= kSlotNum) return kNoSlot;
  m_slot[slot].iDrawGroup = 0;
  return slot;
}

void vrbFenwirth::beginWeaponHitEffectP(int weapon, int material, const _sVector3d& pos) {
  beginWeaponHitEffectPV(weapon, material, pos, _sVector3d::zero);
}

void vrbFenwirth::beginWeaponHitEffectPV(int weapon, int material, const _sVector3d& pos, const _sVector3d& dir) {
  if (material < 0 || material >= kMaterialNum) return;
  const WeaponHitRow& row = kWeaponHit[static_cast<size_t>(material)];
  if (row.far == nullptr) return;
  startEffect(nearOrFar(row.far, row.near, pos), pos, dir);
  if (weapon == 1 || weapon == 3) vrbAudio_request3d_add_base(row.sound, 0, pos, false, false);
}

void vrbFenwirth::setReferenceSpeciesStandsIn(bool standsIn) { s_referenceSpeciesStandsIn = standsIn; }

void vrbFenwirth::beginDeathEffect(VRBEnemyBase* enemy) {
  _sVector3d* centre = centreOf(enemy);
  if (centre == nullptr) return;
  const DeathRow& row = rowOf(kDeath, kindOf(enemy), kDeathFallback);
  if (row.far == nullptr) return;
  if (row.capped && g_enemy_dead_num++ > 9) return;
  const int data = getDataNo(nearOrFar(row.far, row.near, *centre), 0);
  const _sVector3d movement = enemy->m_pModules->m_MoveModule.m_vLastMove;
  const int slot = row.moveType == MOVE_PPOS_DIR ? set(data, centre, movement, MOVE_PPOS_DIR, 0)
                                                 : set(data, *centre, movement, MOVE_POS_DIR, 0);
  if (slot >= 0 && slot < kSlotNum) {
    m_slot[slot].iDrawGroup = 0;
    setOwner(slot, enemy->getTaskID());
  }
  if (row.fallback && saysFallback(kindOf(enemy))) g_dbgConsole.errPrintf("no death effect\n");
}

void vrbFenwirth::beginAllDeathEffect(VRBEnemyBase* enemy, const _sVector3d& pos) {
  startEffect(nearOrFar("ny_dead_flyall.fnr", "ny_dead_flyalln.fnr", pos), pos, _sVector3d::zero);
  const int kind = kindOf(enemy);
  if (kind != 5 && kind != 8) g_dbgConsole.errPrintf("no all death effect\n");
}

void vrbFenwirth::beginHitEffect(int type, VRBEnemyBase* enemy, const _sVector3d& hitDir) {
  switch (type) {
    case 0: beginHitEffectNormal(enemy, hitDir); break;
    case 1: beginHitEffectNoDamage(enemy, hitDir); break;
    case 2: beginHitEffectSightHit(enemy, hitDir); break;
    case 3: beginHitEffectSightBreak(enemy, hitDir); break;
    default: g_dbgConsole.errPrintf("no hit effect type\n"); break;
  }
}

void vrbFenwirth::beginHitEffectNormal(VRBEnemyBase* enemy, const _sVector3d& hitDir) {
  const HitRow& row = rowOf(kHitNormal, kindOf(enemy), kHitFallback);
  const _sVector3d pos = nlGetColliPos();
  const bool far = gCheckDistEffect(pos);
  if (row.far != nullptr) startEffect(far ? row.far : row.near, pos, directionOf(row.dir, hitDir));
  if (row.second != nullptr) startEffect(row.second, pos, directionOf(row.secondDir, hitDir));
  if (row.fallback && saysFallback(kindOf(enemy))) g_dbgConsole.errPrintf("no hit effect normal\n");
}

void vrbFenwirth::beginHitEffectNoDamage(VRBEnemyBase* enemy, const _sVector3d& hitDir) {
  const NoDamageRow& row = rowOf(kHitNoDamage, kindOf(enemy), kNoDamageFallback);
  if (row.file != nullptr) startEffect(row.file, nlGetColliPos(), directionOf(row.dir, hitDir));
  if (row.fallback && saysFallback(kindOf(enemy))) g_dbgConsole.errPrintf("no hit effect no damage\n");
}

void vrbFenwirth::beginSightEffect(VRBEnemyBase* enemy, bool broken) {
  const SightFiles& files = broken ? kSightBreak : kSightHit;
  const SightRow row = rowOf(kSight, kindOf(enemy), SightRow::Fallback);
  if (row == SightRow::Silent) return;
  const _sVector3d pos = nlGetColliPos();
  const char* file = files.far;
  if (row == SightRow::FrogBoss) {
    // The frog boss is seen from further away than the others: its sight
    // effects count as near from a shorter distance.
    g_fEffectCD = kFrogSightNear;
    file = nearOrFar(files.far, files.near, pos);
    g_fEffectCD = kEffectNear;
  }
  startEffect(file, pos, _sVector3d::zero);
  if (row == SightRow::Fallback && saysFallback(kindOf(enemy))) g_dbgConsole.errPrintf("%s", files.fallbackMessage);
}

void vrbFenwirth::beginHitEffectSightHit(VRBEnemyBase* enemy, const _sVector3d& /*hitDir*/) {
  beginSightEffect(enemy, false);
}

void vrbFenwirth::beginHitEffectSightBreak(VRBEnemyBase* enemy, const _sVector3d& /*hitDir*/) {
  beginSightEffect(enemy, true);
}

void vrbFenwirth::beginSpecialEffect(int n) { beginSpecialEffectPV(n, _sVector3d::zero, _sVector3d::zero); }

void vrbFenwirth::beginSpecialEffectP(int n, const _sVector3d& pos) { beginSpecialEffectPV(n, pos, _sVector3d::zero); }

void vrbFenwirth::beginSpecialEffectPV(int n, const _sVector3d& pos, const _sVector3d& dir) {
  if (n < 0 || n >= kPieceNum) return;
  const PieceRow& row = kPieces[static_cast<size_t>(n)];
  if (row.far == nullptr) return;
  const char* file = row.near != nullptr ? nearOrFar(row.far, row.near, pos) : row.far;
  switch (row.placement) {
    case Piece::Given: startEffect(file, pos, dir); break;
    case Piece::FacingCamera: {
      // Without a camera there is nothing to face: the given direction.
      const ov::_sCamera* camera = effectCamera();
      startEffect(file, pos, camera != nullptr ? camera->vPosition - pos : dir);
      break;
    }
    case Piece::Origin: {
      const int slot = set(getDataNo(file, 0));
      if (slot >= 0 && slot < kSlotNum) m_slot[slot].iDrawGroup = 0;
      break;
    }
  }
}

void vrbFenwirth::setPlayerDamageEffect(ATTACK_TYPE type, VRBEnemyBase* enemy, const _sVector3d& pos, float angle) {
  const int kind = kindOf(enemy);
  const u32 r = ov::_sRandom::getRandMT_U32() & 0xffffu;
  const DamageRow* chosen = &kDamageOther;
  for (const DamageRow& row : kDamage) {
    if (row.type == static_cast<int>(type) && (row.kind == kAnyKind || row.kind == kind)) {
      chosen = &row;
      break;
    }
  }
  const int trunk = chosen->choices[r % static_cast<u32>(chosen->count)];
  const int slot = set(getDataNo("ok_sp_game.fnr", 0), pos, _sVector3d{0.0f, 0.0f, angle}, MOVE_EULER, trunk);
  if (slot < 0 || slot >= kSlotNum) return;
  m_slot[slot].iDrawGroup = 0;
  // The overlay stops with the play only while the attract mode's
  // how-to-play sequence runs: it pauses the play to explain the overlay.
  m_slot[slot].bPausable = pAdvLoop != nullptr && !pAdvLoop->m_HowToSeq.bDone;
}

int vrbFenwirth::SetCoordinateObject(ixo::SceneObject* object, COORDINATE_OBJ /*kind*/) {
  if (g_pBankManager != nullptr) {
    g_pBankManager->load("qv_mantis_blur01.fnd", false);
    g_pBankManager->load("qv_mantis_blur01.fnr", false);
  }
  const int data = getDataNo("qv_mantis_blur01.fnr", 0);
  if (object == nullptr || data < 0) return 0;
  for (u32 node : {14u, 17u}) {
    for (u32 t = 0; t < object->_treeNumber; ++t) {
      const ov::_sTree* tree = object->_pTreeArray[t];
      ov::_sSerial::_sMatrix34* world = tree != nullptr ? tree->getNodeWorldMatrix(node) : nullptr;
      if (world == nullptr) continue;
      set(data, world, true);
      break;
    }
  }
  return 0;
}
