/*
 * Turns the hits on a breakable piece into sight damage, a break or a crash. A piece calls
 * initBody once, then takeShots each frame while intact, and follows the outcome with scoreBreak
 * or crash. Hits are cleared by hand, since the body's automatic clearing is off, and the shot
 * that broke a piece keeps its power until scoreBreak has paid the points.
 */
#include "game/object/breakable/OsoPiece.h"

#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/breakable/OsoManager.h"
#include "game/player/Player.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace osopiece {

namespace {

void clearPieceHit(VRBCollisionGridModule* m) {
  m->m_bHit = false;
  m->m_fPower = 0;
}

}  // namespace

bool twoPlayers() {
  return g_pPlayer1 != nullptr && g_pPlayer2 != nullptr && g_pPlayer1->isInPlay() && g_pPlayer2->isInPlay();
}

VRBPal::CollisionObject* loadCollision(const char* file) {
  if (file == nullptr || g_pBankManager == nullptr) return nullptr;
  return VRBPal::CollisionObject::dynamicCast(g_pBankManager->getPalvorenObject(file, 0));
}

void initBody(OsoCollisionModule& module, VRBPal::CollisionObject* object, const _sMatrix34* matrix) {
  if (object != nullptr) module.initObject(object, 0);
  module.m_bHit = false;
  module.m_bAutoHitClear = false;
  module.initMatrixPtr(matrix, 0);
  module.calc();
}

Frame takeShots(VRBOso& oso, VRBOsoSightModule& sight, OsoCollisionModule& module, const _sVector3d& sightPoint,
                int* state) {
  VRBCollisionGridModule* shot = sight.checkCollisionNoModel(0);
  module.calc();
  // No sight counts before the piece wakes, nor after its sight has faded; the distance tells the
  // two apart. With an after-collided distance of 40, 41 gives kNone and 40 gives kCrashed. Shots
  // are ignored in both cases.
  if (sight.getValidNumber() == 0) {
    return {sight.getDist() <= sight.m_iAfterCollidedDist ? Outcome::kCrashed : Outcome::kNone, nullptr};
  }
  if (shot != nullptr) {
    oso.hitPosition() = sightPoint;
  } else if (module.m_bHit) {
    shot = &module;
    oso.hitPosition() = module.m_HitResult.pos;
  } else {
    return {};
  }
  HitComboOso(shot);
  sight.setHitData();
  if (sight.sightNum > 0) sight.sights[0].score.set(shot);
  module.m_bHit = false;
  if (sight.getValidNumber() > 0) {
    clearPieceHit(shot);
    return {};
  }
  // An intact piece goes from state 2 to 1 here, and the shot is left for scoreBreak to clear.
  if (--*state <= VRBOso::STATE_BROKEN) return {Outcome::kBroken, shot};
  clearPieceHit(shot);
  return {};
}

void scoreBreak(VRBOso& oso, VRBOsoSightModule& sight, OsoCollisionModule& module, VRBCollisionGridModule* scorer,
                int points) {
  if (sight.sightNum > 0) sight.sights[0].score.report(-1);
  if (g_pScoreManager != nullptr) g_pScoreManager->setScoreOther(scorer, points);
  module.unlink();
  VRBOsoManager::DeleteBulletMark();
  oso.m_iTimer = kBreakTimer;
  // Comes last because the score call above is given this module.
  clearPieceHit(scorer);
}

void crash(VRBOso& oso, int* state, OsoCollisionModule& module) {
  *state = VRBOso::STATE_BROKEN;
  module.unlink();
  VRBOsoManager::DeleteBulletMark();
  oso.m_iTimer = kBreakTimer;
}

void hurtPlayers(float damage) {
  gEnemyManager_requestDamage(damage, VRBEnemyAttackModule::ATTACK_TYPE{}, nullptr, _sVector3d::zero, 0);
}

_sVector3d translationOf(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Column 2 as it stands: any scale in m stays in the result.
_sVector3d zAxisOf(const _sMatrix34& m) { return {m.m[0][2], m.m[1][2], m.m[2][2]}; }

}  // namespace osopiece
