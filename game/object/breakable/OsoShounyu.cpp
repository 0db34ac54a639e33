/*
 * Runs one stalactite from hanging to broken. The constructor sets up a model for each state, a
 * collision body for the intact one and a single sight below it. While intact, calc feeds shots to
 * osopiece::takeShots; a break or crash swaps the model, starts the effect and leaves a timer to
 * end the task. The body follows the model's world matrix, the sight's sphere follows m_mtxSight.
 */
#include "game/object/breakable/OsoShounyu.h"

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjBase.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// One more than the after-collided distance: at 41 shots stop taking life and the sight begins to
// fade, while the crash needs both a vanished sight and a distance of 40 or less.
constexpr int kShounyuCollideDist = 41;
constexpr int kShounyuAfterCollidedDist = 40;
constexpr int kShounyuStartDist = 180;
constexpr float kShounyuSightRadius = 10.0f;

// m's translation moved by its rotation applied to v.
_sVector3d shounyuPointOf(const _sMatrix34& m, const _sVector3d& v) {
  // An unrotated m at (10, 50, 0) with v (0, -35, 0) gives (10, 15, 0).
  _sVector3d p = osopiece::translationOf(m);
  p.x += m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z;
  p.y += m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z;
  p.z += m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z;
  return p;
}

}  // namespace

TOsoShounyu::TOsoShounyu(int id, int type, _sMatrix34 matrix) : TOsoBase(type) {
  m_Oso.m_iID = id;
  // Set before row() is used, which picks its row from this field.
  m_Oso.m_iType = type == VRBOso::TYPE_DAINYU ? VRBOso::TYPE_DAINYU : VRBOso::TYPE_SHOUNYU;
  m_Oso.m_iState = VRBOso::STATE_INTACT;
  m_Oso.m_vPosition = osopiece::translationOf(matrix);
  m_Oso.m_mtxWorld = matrix;
  attachProc(_acpTaskManager::LEVEL_CALC, &TOsoShounyu::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TOsoShounyu::draw);

  const TypeRow& r = row();
  m_Oso.m_pSceneDatabase = g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kModelFile, 0) : nullptr;
  setStateShadowReceiver(m_Oso.m_pSceneDatabase, true);
  m_aState[VRBOso::STATE_INTACT - 1] = {osopiece::loadCollision(r.collisionFile), 0, r.intactModel, 0};
  m_aState[VRBOso::STATE_BROKEN - 1] = {nullptr, 0, r.brokenModel, 0};
  // Goes before initBody, whose body follows the world matrix that showModel sets.
  showModel(VRBOso::STATE_INTACT);
  osopiece::initBody(m_Oso.m_Collision, m_aState[VRBOso::STATE_INTACT - 1].collision, m_Oso.m_Model.getWorldMatrix());

  m_Sight.m_pOwner = &m_Oso;
  // Comes before the setters below, because it allocates the sight and fills in default life,
  // type, radius and offset.
  m_Sight.initSight(1, 1200, true);
  m_Sight.matrix = &m_Oso.m_mtxWorld;
  // A shot takes 10, so a life of 55 lasts six shots and the doubled 110 eleven.
  const float life = osopiece::twoPlayers() ? 2 * r.sightLife : r.sightLife;
  m_Sight.setSightType(r.sightType);
  m_Sight.initLife(life);
  m_Sight.setRadius(kShounyuSightRadius);
  m_Sight.setOffset(kSightOffset);
  m_Sight.m_iCollideDist = kShounyuCollideDist;
  m_Sight.m_iAfterCollidedDist = kShounyuAfterCollidedDist;
  m_Sight.m_iStartDist = kShounyuStartDist;
  // Equal to the start distance, so the sight blinks as soon as it wakes, without the colour ramp.
  m_Sight.m_iWarnStartDist = kShounyuStartDist;
  // Worked out once: a piece that moved would have to refresh it, or the sphere would part from
  // the drawn circle.
  m_mtxSight = matrix;
  const _sVector3d at = shounyuPointOf(matrix, kSightOffset);
  m_mtxSight.m[0][3] = at.x;
  m_mtxSight.m[1][3] = at.y;
  m_mtxSight.m[2][3] = at.z;
  m_Sight.setSightColliMatrixPointer(&m_mtxSight, 0);
  m_Sight.sights[0].score.init();
  m_Oso.m_iTimer = kLifeTimer;
}

TOsoShounyu::~TOsoShounyu() {
  m_Oso.m_Collision.unlink();
  m_Sight.terminateSight();
}

void TOsoShounyu::showModel(int state) {
  if (g_pBankManager != nullptr) g_pBankManager->initModel(&m_Oso.m_Model, kModelFile, m_aState[state - 1].modelIndex);
  m_Oso.m_Model.setWorldMatrix(m_Oso.m_mtxWorld);
}

void TOsoShounyu::breakEffect() {
  const _sVector3d at = shounyuPointOf(m_Oso.m_mtxWorld, kSightOffset);
  _sVector3d toward = _sVector3d::zero;
  if (const ov::_sSceneManager* view = TObjBase::getSceneManager()) {
    if (const ov::_sCamera* camera = view->getAttachedCamera()) {
      toward = {camera->vPosition.x - at.x, 0, camera->vPosition.z - at.z};
    }
  }
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectPV(0, at, toward);
  vrbAudio_request3d_add_base(kCueBreak, 0, at, false, false);
}

void TOsoShounyu::calc() {
  if (m_Oso.m_iState < VRBOso::STATE_INTACT) {
    m_Oso.m_Collision.unlink();
    // The break frame returns before the countdown, so 600 more calls bring the timer to 0 and the
    // one after ends the task.
    if (m_Oso.m_iTimer == 0) terminate();
  } else {
    // Must run before m_Sight.calc, which drops the sphere's hit flag.
    const osopiece::Frame f =
        osopiece::takeShots(m_Oso, m_Sight, m_Oso.m_Collision, osopiece::translationOf(m_mtxSight), &m_Oso.m_iState);
    if (f.outcome == osopiece::Outcome::kBroken) {
      osopiece::scoreBreak(m_Oso, m_Sight, m_Oso.m_Collision, f.scorer, row().points);
      showModel(VRBOso::STATE_BROKEN);
      breakEffect();
      return;
    }
    if (f.outcome == osopiece::Outcome::kCrashed) {
      osopiece::crash(m_Oso, &m_Oso.m_iState, m_Oso.m_Collision);
      showModel(VRBOso::STATE_BROKEN);
      breakEffect();
      osopiece::hurtPlayers(row().crashDamage);
      return;
    }
  }
  m_Sight.calc();
  if (m_Oso.m_iTimer > 0) --m_Oso.m_iTimer;
}

void TOsoShounyu::draw() {
  if (!m_Oso.m_Model.isAvailable()) return;
  if (ov::_sSceneManager* view = TObjBase::getSceneManager()) view->addModel(&m_Oso.m_Model);
}
