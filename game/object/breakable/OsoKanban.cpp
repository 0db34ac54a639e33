/*
 * Runs a set of six falling scenery parts as one task. The constructor places each part on its
 * arrangement bone and gives the first three a body and a sight; calc then walks the parts in
 * index order every frame, and draw shows those still intact. The order matters, because the later
 * parts decide whether to fall from the states and sight distances of the first three. All sighted
 * parts share the one timer and shooter bookkeeping in m_Oso, while state, matrix and model are
 * kept per part.
 */
#include "game/object/breakable/OsoKanban.h"

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjBase.h"
#include "game/object/breakable/OsoManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kKanbanCollideDist = 40;
constexpr int kKanbanAfterCollidedDist = 39;
constexpr int kKanbanStartDist = 160;
constexpr float kKanbanSightRadius = 6.0f;
constexpr float kKanbanBoneSearch = 10000.0f;
constexpr int kKanbanPartD = 3;
constexpr int kKanbanGateFirst = 4;

}  // namespace

TOsoKanban::TOsoKanban(int id, int type) : TOsoBase(type), m_aPart(kParts) {
  m_Oso.m_iID = id;
  m_Oso.m_iType = VRBOso::TYPE_KANBAN;
  attachProc(_acpTaskManager::LEVEL_CALC, &TOsoKanban::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TOsoKanban::draw);
  for (const char* name : kShadows) {
    if (g_pBankManager == nullptr) break;
    if (ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(name, 2)) {
      setStateShadowCasterReceiver(db, true);
    }
  }
  const bool two = osopiece::twoPlayers();
  for (int i = 0; i < kPartNum; ++i) {
    const Part& part = m_aPart[i];
    m_aiState[i] = VRBOso::STATE_INTACT;
    m_aMatrix[i] = _sMatrix34::unit;
    m_aModel[i].entryWorldMatrix(&m_aMatrix[i]);
    // Records are indexed by state - 1: broken (1) goes to slot 0, intact (2) to slot 1.
    m_aStateRecord[i][VRBOso::STATE_BROKEN - 1] = {nullptr, 0, part.brokenModel, 0};
    m_aStateRecord[i][VRBOso::STATE_INTACT - 1] = {nullptr, 0, part.intactModel, 0};
    m_abPlaced[i] = VRBEnemyArrange_getMatrix(&m_aMatrix[i], part.bone, 1, kKanbanBoneSearch) != 0;
    if (!m_abPlaced[i]) {
      // A part at an unset matrix, or a sight following none, would float at
      // the origin: the part is left out.
      g_dbgConsole.errPrintf("TOsoKanban: no arrangement bone %s; part %d is left out\n", part.bone, i);
      continue;
    }
    if (g_pBankManager != nullptr) {
      if (ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(part.model, 0)) {
        setStateShadowCasterReceiver(db, true);
        // Each placed part overwrites this, but all rows of kParts name the same model file.
        m_Oso.m_pSceneDatabase = db;
      }
      g_pBankManager->initModel(&m_aModel[i], part.model, part.intactModel);
    }
    m_aModel[i].setWorldMatrix(m_aMatrix[i]);
    if (!part.sighted) continue;

    // Counted only once placed, so a signboard left out cannot hold up the end of the task.
    ++m_iIntactSighted;
    m_aStateRecord[i][VRBOso::STATE_INTACT - 1].collision = osopiece::loadCollision(part.collision);
    osopiece::initBody(m_Collision[i], m_aStateRecord[i][VRBOso::STATE_INTACT - 1].collision, &m_aMatrix[i]);
    VRBOsoSightModule& sight = m_Sight[i];
    sight.m_pOwner = &m_Oso;
    sight.initSight(1, 1200, true);
    // Moves the matrix one unit along world z after setWorldMatrix and initBody were called with
    // it. The sight, the shot test and the break effect read the moved matrix.
    m_aMatrix[i].m[2][3] += 1.0f;
    sight.matrix = &m_aMatrix[i];
    sight.setSightType(0);
    sight.initLife(two ? 2 * kSightLife : kSightLife);
    sight.setOffset(_sVector3d::zero);
    sight.setRadius(kKanbanSightRadius);
    sight.m_iCollideDist = kKanbanCollideDist;
    sight.m_iAfterCollidedDist = kKanbanAfterCollidedDist;
    sight.m_iStartDist = kKanbanStartDist;
    sight.m_iWarnStartDist = kKanbanStartDist;
    sight.setSightColliMatrixPointer(&m_aMatrix[i], 0);
    sight.sights[0].score.init();
  }
  m_Oso.m_iTimer = kLifeTimer;
}

TOsoKanban::~TOsoKanban() {
  // The bodies and sights were given pointers to m_aMatrix and m_Oso, so they are detached before
  // those members go.
  for (int i = 0; i < kSightNum; ++i) {
    m_Collision[i].unlink();
    m_Sight[i].terminateSight();
  }
}

void TOsoKanban::fallEffect(int part, u32 cue) {
  const _sMatrix34& m = m_aMatrix[part];
  const _sVector3d at = osopiece::translationOf(m);
  const _sVector3d dir = osopiece::zAxisOf(m);
  if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
    const int data = g_pBankManager->getFNDataNo(m_aPart[part].effect, 0);
    const int slot = g_pFenwirth->set(data, at, dir, vrbFenwirth::MOVE_POS_DIR, 0);
    // The slot number is checked before it indexes m_slot, as set may return one outside the
    // table. The cue below is requested even when no effect was started.
    if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].iDrawGroup = 0;
  }
  vrbAudio_request3d_add_base(cue, 0, at, false, false);
}

void TOsoKanban::fall(int part) {
  // Set first and never undone: callers test for the intact state, so a part falls once.
  // m_iIntactSighted is untouched, since only parts without a sight come here.
  m_aiState[part] = VRBOso::STATE_BROKEN;
  fallEffect(part, part == kKanbanPartD ? kCueFall : kCueGate);
}

// Works on the current sight and collision pointers, which calc must set for the same part
// beforehand.
bool TOsoKanban::calcSighted(int i) {
  OsoCollisionModule& module = *m_pCurrentCollision;
  VRBOsoSightModule& sight = *m_pCurrentSight;
  if (m_aiState[i] < VRBOso::STATE_INTACT) {
    module.unlink();
    // The task ends only when the timer is 0 and no sighted part stands. While one still stands,
    // the bullet marks are deleted on each pass over a fallen signboard.
    if (m_Oso.m_iTimer == 0) {
      VRBOsoManager::DeleteBulletMark();
      if (m_iIntactSighted <= 0) terminate();
    }
    return true;
  }
  const osopiece::Frame f =
      osopiece::takeShots(m_Oso, sight, module, osopiece::translationOf(m_aMatrix[i]), &m_aiState[i]);
  if (f.outcome == osopiece::Outcome::kBroken) {
    // The state has already left intact, so later frames take the branch above and the count drops
    // once per signboard.
    --m_iIntactSighted;
    osopiece::scoreBreak(m_Oso, sight, module, f.scorer, m_aPart[i].points);
    // The scorer's hit was cleared with the points; the state is 1 already.
    fallEffect(i, kCueFall);
    return false;
  }
  if (f.outcome == osopiece::Outcome::kCrashed) {
    --m_iIntactSighted;
    osopiece::crash(m_Oso, &m_aiState[i], module);
    fallEffect(i, kCueFall);
    osopiece::hurtPlayers(kCrashDamage);
    return false;
  }
  return true;
}

void TOsoKanban::calc() {
  for (int i = 0; i < kPartNum; ++i) {
    if (!m_abPlaced[i]) continue;
    if (i < kSightNum) {
      m_pCurrentSight = &m_Sight[i];
      m_pCurrentCollision = &m_Collision[i];
    } else if (i == kKanbanPartD) {
      bool sightedDown = true;
      // Left-out signboards count as down. With only a placed, d falls as soon as a is broken.
      for (int k = 0; k < kSightNum; ++k) sightedDown &= !m_abPlaced[k] || m_aiState[k] < VRBOso::STATE_INTACT;
      const VRBOsoSightModule& c = m_Sight[kSightNum - 1];
      // With signboards still up, d waits at a distance of 40 and falls at 39.
      if (!sightedDown && c.getDist() > c.m_iAfterCollidedDist) continue;
      if (m_aiState[i] == VRBOso::STATE_INTACT) fall(i);
      continue;
    } else {
      m_pCurrentSight = &m_Sight[0];
      m_pCurrentCollision = &m_Collision[0];
      if (i >= kKanbanGateFirst && m_Sight[0].getDist() <= m_Sight[0].m_iAfterCollidedDist &&
          m_aiState[i] == VRBOso::STATE_INTACT) {
        fall(i);
      }
      continue;
    }
    // A break or crash ends the whole frame: if a breaks, then b, c, d and the gates wait for the
    // next one. A signboard already down returns true, so its sight still gets its calc.
    if (!calcSighted(i)) return;
    m_pCurrentSight->calc();
    // Taken once per sighted part reached, not once per frame: with three placed, 5000 runs out in
    // about 1667 frames. It stops at 0, the value calcSighted tests for.
    if (m_Oso.m_iTimer > 0) --m_Oso.m_iTimer;
  }
}

void TOsoKanban::draw() {
  ov::_sSceneManager* view = TObjBase::getSceneManager();
  if (view == nullptr) return;
  for (int i = 0; i < kPartNum; ++i) {
    // Broken parts are simply not added, so the broken model number of -1 is not drawn from here.
    // isAvailable covers a model that was never initialised because there was no bank manager.
    if (m_abPlaced[i] && m_aiState[i] == VRBOso::STATE_INTACT && m_aModel[i].isAvailable()) view->addModel(&m_aModel[i]);
  }
}
