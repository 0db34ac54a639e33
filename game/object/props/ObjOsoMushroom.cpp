/*
 * Runs a growing prop through two phases, attached and loose. While attached, calc steps the body,
 * then the stalk's mass, and aims the body at it; once the attachment is lost it rolls the body on
 * contact instead. Both phases share the growth step, and m_fScale sizes the drawn model and the
 * collision sphere while m_Core.m_matWorld stays unscaled. Death while attached goes through
 * flingOff, from calc or shotDead, which detaches the body, pays the points and starts the fall
 * time.
 */
#include "game/object/props/ObjOsoMushroom.h"

#include <cstdio>

#include "game/layout/Fenwirth.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjSound.h"
#include "game/object/ObjTensionalMass.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/ShadowStates.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// With a target of 1 the scale climbs 1/120 a frame until about 1/30 is left, after some 116
// steps, then snaps to 1: just under two seconds at 60 frames a second.
float TObjOsoMushroom::s_fModelScaleDiff = 1.0f / 30.0f;
float TObjOsoMushroom::s_fModelScaleRatio = 1.0f / 120.0f;
float TObjOsoMushroom::s_fModelScaleMax = 1.0f;

namespace {

constexpr int kMushCollisionType = 0x500;
constexpr int kMushCollisionMode = 10;
constexpr int kMushSphereType = 0x800;
constexpr float kMushProbeHeight = 50.0f;
constexpr float kMushFrame = 1.0f / 60.0f;

}  // namespace

TObjOsoMushroom::TObjOsoMushroom(const char* model) {
  init(model);
  g_standInLog.add(this, "TObjOsoMushroom(%s)", model != nullptr ? model : "null");
}

TObjOsoMushroom::~TObjOsoMushroom() { finish(); }

void TObjOsoMushroom::init(const char* model) {
  m_Core.init();
  m_Core.m_check.m_pModule = &m_Collision;
  m_Mass.init();
  m_Mass.setAttachTM(&m_Core.m_matWorld, nullptr, m_iID);
  m_Life.init();
  m_Life.set(&m_Collision, kHP, kCrashEffect, kCrashSound, &m_Core.m_matWorld);
  if (model != nullptr && g_pBankManager != nullptr) {
    setStateShadowCaster(model, false);
    if (ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(model, 0)) {
      if (m_Tree.getRoot() == nullptr) m_Tree.initialize(getSceneManager(), db);
    }
  }
  m_Core.m_fCollisionR = kRadius;
  m_Core.setCollisionType(kMushCollisionType);
  m_Core.m_check.m_bGrid = true;  // other objects' collision modules too
  m_Core.setCollisionMode(kMushCollisionMode);
  m_Core.m_fCollisionStartLength = kMushProbeHeight;
  m_Core.m_bSlopeSlip = true;
  m_Core.m_fSqueezeR = kRadius;
  m_Core.m_vModelOffset = _sVector3d::zero;
  m_Collision.init({kRadius, kMushSphereType});
  m_Collision.initMatrixPtr(&m_mtxCollision, 0);
  m_mtxCollision = m_Core.m_matWorld;
  m_fScale = 0.0f;
  m_fScaleTarget = s_fModelScaleMax;
  // A delay of 0 still takes one calc: it drops below zero there and plays the grow sound, and
  // growth starts in the next. A delay of 0.5 would hold the scale at zero for about 30 frames.
  m_fGrowDelay = 0.0f;
  // The cap wobbles on a decoration of its own that ends with the mushroom.
  if (m_Tree.getRoot() != nullptr && TObjBase::canCreate("TObjOsoMushroom cap")) {
    if (const ov::_sNode* cap = m_Tree.getNodeByName(kCapNode)) {
      _sMatrix34* bone = m_Tree.getNodeWorldMatrix(cap->ulNodeIndex);
      auto* wobble = new TObjTensionalMass;
      if (VrbObjModuleTensionalMass* link = wobble->addAttach(bone, bone, m_iID, &m_Tree)) {
        link->setPramAllTM(0.5f, 0.2f, 0.0f, 2.0f, 0.8f, 0.5f, 1.0f, 3.0f);
      }
    }
  }
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjOsoMushroom::finish() {
  m_Collision.unlink();
  // Ended by its owner's end or its fall time: the crash effect once more.
  if (m_bAttachLost && m_fAliveTime <= 0.0f && g_pFenwirth != nullptr) {
    _sVector3d at = objbone::positionOf(m_Core.m_matWorld);
    const int data = g_pFenwirth->getDataNo(kCrashEffect, 0);
    if (data >= 0) g_pFenwirth->set(data, &at, _sVector3d::zero, vrbFenwirth::MOVE_POS_DIR, 0);
  }
}

void TObjOsoMushroom::calc() {
  if (alivetimer()) {
    // Copied before m_Core.calc, so an attachment lost during that call changes the branch below
    // from the next frame on.
    m_bAttachLost = m_Core.m_bAttachLost;
    m_Core.calc();
    if (!m_bAttachLost) {
      m_Mass.calc();
      // The body's axis along the rest offset points at the lagging stalk.
      const _sVector3d rest = getVecNormalize(objbone::positionOf(m_Mass.m_matAttachOffset));
      m_Core.setLookAt(objbone::positionOf(m_Mass.m_matWorld), rest, {0, 0, 1}, 1.0f, 0.0f);
      // The sphere's centre is lifted by its scaled radius along the body's y axis, so it grows
      // out of the attach point: at scale 0.5 and radius 5 it sits 2.5 up.
      m_mtxCollision = m_Core.m_matWorld * objbone::translation({0.0f, m_fScale * m_Core.m_fCollisionR, 0.0f});
    } else {
      if (m_Core.m_bLand || m_Core.m_bInWater || m_Core.m_bHitV || m_Core.m_bHitS) {
        props::rollStep(m_Core, props::pivotBelowMove(m_Core, m_Core.m_fCollisionR));
      }
      m_mtxCollision = m_Core.m_matWorld;
    }
    if (m_fGrowDelay >= 0.0f) {
      m_fGrowDelay -= kMushFrame;
      if (m_fGrowDelay < 0.0f) g_NewObjSound(m_iID, &m_Core.m_matWorld, kGrowSound, kGrowSoundLife);
    } else if (m_fScaleTarget - m_fScale > s_fModelScaleDiff) {
      m_fScale += s_fModelScaleRatio;
    } else {
      m_fScale = m_fScaleTarget;
    }
    // A mushroom already loose fails this test, so later hits neither fling it nor pay again.
    const bool attached = !m_bAttachLost && m_Core.m_pAttachMatrix != nullptr;
    m_Life.calc();
    if (m_Life.isDamage() && m_Life.isDeath() && attached) flingOff();
    m_Collision.setRadius(m_fScale * m_Core.m_fCollisionR);
    m_Collision.calc();
  }
  if (m_Tree.getRoot() != nullptr) {
    // A copy takes the scale because the physics goes on using m_matWorld. Just the 3x3 part is
    // scaled; the position is then set from the offset times the scale, so an offset of -5 becomes
    // -2.5 at half size.
    _sMatrix34 m = m_Core.m_matWorld;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m.m[r][c] *= m_fScale;
    }
    objbone::setPosition(&m, objbone::transform(m_Core.m_matWorld, m_Core.m_vModelOffset * m_fScale));
    m_Tree.mtxBase = m;
    m_Tree.update();
  }
}

void TObjOsoMushroom::flingOff() {
  m_Core.setForcedAttachOff();
  m_fAliveTime = kFallTime;
  m_Core.m_vAccelWorld = _sVector3d::zero;
  // The factory's ATTACHMODE_END ties the mushroom's end to its attachment; with it cleared the
  // fall time decides.
  m_eAttachMode = ATTACHMODE_NONE;
  const float r = m_Core.m_fCollisionR;
  // The body's origin moves r up its axis to the sphere's centre and the model offset takes r
  // back, so a full-sized mushroom is drawn where it was but can roll about its centre.
  m_Core.m_vModelOffset = {0.0f, -r, 0.0f};
  const _sVector3d up = getVecNormalize(objbone::rotate(m_Core.m_matWorld, _sVector3d::unitPY));
  objbone::setPosition(&m_Core.m_matWorld, objbone::positionOf(m_Core.m_matWorld) + up * r);
  m_Core.m_vVelocity = up * kFlingSpeed;
  if (g_pScoreManager != nullptr) g_pScoreManager->setScoreOther(&m_Collision, kPoints);
}

void TObjOsoMushroom::shotDead() {
  if (m_Life.m_bDeath) return;
  // Setting m_bDeath makes a second call return at the test above and pay nothing. A loose
  // mushroom is just marked dead.
  m_Life.m_fHP = 0.0f;
  m_Life.m_bDeath = true;
  if (m_Core.m_pAttachMatrix != nullptr && !m_bAttachLost) flingOff();
}

void TObjOsoMushroom::draw() {
  if (s_bDrawAll && m_Tree.getRoot() != nullptr) m_Tree.addScene();
}

TObjOsoMushroom* new_ObjOsoMushroom(_sMatrix34* matrix, int ownerId) {
  TObjOsoMushroom* made = nullptr;
  if (matrix == nullptr) {
    g_dbgConsole.errPrintf("new_ObjOsoMushroom: no matrix to follow\n");
  } else if (TObjBase::canCreate("new_ObjOsoMushroom")) {
    made = new TObjOsoMushroom("su_mushroom.efo");
    made->m_Core.m_vModelOffset = _sVector3d::zero;
    made->m_Core.setAttach(matrix, ownerId);
    made->m_eAttachMode = TObjBase::ATTACHMODE_END;
    // Places the body at once, before its first calc has followed the matrix.
    made->m_Core.m_matWorld = *matrix;
    made->m_Mass.setPramAllTM(0.5f, 0.1f, 0.0f, 1.2f, 0.8f, 0.5f, 2.5f, 2.0f);
    made->m_Mass.m_vGravity = _sVector3d::zero;
  }
  if (matrix != nullptr) {
    g_standInLog.add(made, "new_ObjOsoMushroom(%g, %g, %g, %d)", matrix->m[0][3], matrix->m[1][3], matrix->m[2][3],
                     ownerId);
  } else {
    g_standInLog.add(made, "new_ObjOsoMushroom(null, %d)", ownerId);
  }
  return made;
}
