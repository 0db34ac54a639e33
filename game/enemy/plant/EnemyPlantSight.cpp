// The plant parts' shared sight step.
#include "game/enemy/plant/EnemyPlantSight.h"

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantData.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_sight {

constexpr u32 kHitCue[2] = {0x04061A01, 0x04051A00};  // by player
// Entry 0 is a filler: hit() indexes this table only with types 1 and 2.
constexpr u32 kBreakCue[3] = {0, 0x04071B01, 0x04081B00};  // by sight type 1 and 2
constexpr int kHitEffect = 24;
constexpr int kBreakEffect = 25;

// Takes the part's own pointer by reference, so the part holds null afterwards and its next step
// returns early as running.
void drop(VRBSightTimeModule*& sight) {
  sight->del();
  delete sight;
  sight = nullptr;
}

// One hit on sight i with damage, m the sight's collision module.
void hit(const SPlantSightKind& kind, TEnemyPlantPart& part, VRBEnemyModules& modules, int i, float damage,
         VRBCollisionGridModule* m) {
  VRBSightTimeModule* sight = part.sight;
  const int type = sight->get_sight_type(i);
  // The effect plays at the translation column of the collision's first matrix, or at the enemy's
  // own position when there is no matrix.
  const _sMatrix34* mm = m->m_pData != nullptr ? m->m_pData[0].getMatrixPtr() : nullptr;
  const _sVector3d at = mm != nullptr ? _sVector3d{mm->m[0][3], mm->m[1][3], mm->m[2][3]} : modules.m_MoveModule.m_vPos;
  TEnemyBossPlant* boss = part.boss();
  if (sight->decLife(damage, i)) {
    if (kind.reactions) {
      if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kBreakEffect, at);
      if (type == 1 || type == 2) vrbAudio_request_add_base(kBreakCue[type], 0, false);
      sight->report_for_aisyo(i);
      if (boss != nullptr) boss->set_air(2, -1);
    }
  } else {
    // Only a sight that survives has its hit marks cleared; a broken one keeps them.
    m->m_bHit = false;
    m->m_iHitFlags = 0;
    if (kind.reactions) {
      if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kHitEffect, at);
      const VRBEnemyCollisionModule* body = modules.m_pCollisionModule;
      // The player number indexes a table of two, so other values play no cue.
      if (body != nullptr && (body->m_iPlayer == 0 || body->m_iPlayer == 1)) {
        vrbAudio_request_add_base(kHitCue[body->m_iPlayer], 0, false);
      }
    }
  }
  // The boss gets the full damage whether or not the sight broke, not just the life the sight had
  // left.
  if (boss != nullptr) boss->add_damage(damage);
}

// Row and matrices share the index, so sight_matrices must hold at least sight_row->count entries.
void placeMatrices(const SPlantSightKind& kind, TEnemyPlantPart& part, const VRBEnemySOModule& so,
                   bool& missingBoneSaid) {
  if (part.sight_matrices == nullptr || part.sight_row == nullptr) return;
  for (int i = 0; i < part.sight_row->count; ++i) {
    const SPlantSightData& rec = part.sight_row->sights[i];
    const ov::_sNode* node = so.getSceneNode(rec.joint);
    if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
      // One flag serves the whole row, so only the first missing bone is named.
      if (!missingBoneSaid) g_dbgConsole.printf("%s: no bone %s for its sight\n", kind.name, rec.joint);
      missingBoneSaid = true;
      continue;
    }
    const _sMatrix34& w = static_cast<const ov::_sSceneNode*>(node)->mtxW;
    _sMatrix34 m = w;
    // Rotates the offset into the bone's frame and leaves the axes as they are: with unrotated,
    // unscaled axes, a bone at (10, 0, 5) and offset (0, 0, 1) give (10, 0, 6).
    for (int r = 0; r < 3; ++r) m.m[r][3] = w.m[r][0] * rec.x + w.m[r][1] * rec.y + w.m[r][2] * rec.z + w.m[r][3];
    part.sight_matrices[i] = m;
  }
}

}  // namespace plant_sight

int vrbPlantSightStep(const SPlantSightKind& kind, TEnemyPlantPart& part, VRBEnemyModules& modules, bool& damaged,
                      float stored, bool& missingBoneSaid) {
  plant_sight::placeMatrices(kind, part, modules.m_SOModule, missingBoneSaid);
  // Taken and cleared ahead of the early returns, so a hit is also used up in a frame without a
  // sight set or with a timed-out one.
  const bool pending = damaged;
  damaged = false;
  VRBSightTimeModule*& sight = part.sight;
  if (sight == nullptr) return kPlantSightRunning;
  if (sight->isTimeUp()) {
    plant_sight::drop(sight);
    return kPlantSightTimedOut;
  }
  VRBEnemyCollisionModule* body = modules.m_pCollisionModule;
  _sVector3d projected = _sVector3d::zero;
  const bool bodyHit = pending && body != nullptr;
  // The hit point is projected once, and each sight in the loop is tested against that same point.
  if (bodyHit) {
    const _sVector3d p = {body->m_HitResult.pos.x, body->m_HitResult.pos.y, body->m_HitResult.pos.z};
    VRBEnemyBase::getProject(&projected, &p, -1, nullptr);
  }
  for (int i = 0; i < sight->getSightNum(); ++i) {
    // A direct shot goes before the body hit, so a sight takes at most one hit a step. One body
    // hit can still count for several overlapping sights, and each passes its damage to the boss.
    if (VRBCollisionNoModelModule* m = sight->checkCollisionNoModel(i)) {
      if (kind.reactions) {
        HitComboOso(m);
        // hit() picks its cue by the body's player, so the shooter is copied there first.
        if (body != nullptr) body->m_iPlayer = m->m_iPlayer;
        modules.m_ScoreModule.m_iLastPlayer = m->m_iPlayer;
      }
      plant_sight::hit(kind, part, modules, i, m->m_fPower, m);
    } else if (bodyHit && sight->check_hit_in_sight(i, projected)) {
      VRBCollisionNoModelModule* own = sight->get_colli_nomodel_mod(i);
      if (own == nullptr) continue;
      // With power 30 on sight 0, 50 on sight 2 and 10 stored, a body hit inside sight 2 costs 30
      // for FIRST_SIGHT, 50 for OWN_SIGHT and 10 for STORED.
      float damage = stored;
      if (kind.bodyPower == SPlantSightKind::OWN_SIGHT) damage = own->m_fPower;
      if (kind.bodyPower == SPlantSightKind::FIRST_SIGHT) {
        const VRBCollisionNoModelModule* first = sight->get_colli_nomodel_mod(0);
        damage = first != nullptr ? first->m_fPower : 0.0f;
      }
      if (kind.reactions) {
        HitComboOso(body);
        own->m_iPlayer = body->m_iPlayer;
        modules.m_ScoreModule.m_iLastPlayer = body->m_iPlayer;
      }
      plant_sight::hit(kind, part, modules, i, damage, own);
    }
  }
  // Checked after the loop because hit() still needs the set for the remaining sights.
  if (!sight->isValid()) {
    plant_sight::drop(sight);
    return kPlantSightDestroyed;
  }
  if (kind.runCalc) sight->calc();
  return kPlantSightRunning;
}
