/*
 * Runs a prop that rights itself after being knocked over: a physics body, a life counter and a
 * collision sphere that share the body's world matrix. Set-up wires them together by pointers into
 * the object itself, so a copy would still point at the first one's members. In each live frame
 * the tilt sets the radius before the body steps; then a touching body is turned, hits are counted
 * and pushed, and the tree is placed last.
 */
#include "game/object/props/ObjUpright.h"

#include <cstdio>
#include <cstring>

#include "game/object/ObjBoneTurn.h"
#include "game/object/props/PropBossFrog.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sVector3d;

TObjUpright::TObjUpright(const char* model, float radius) {
  init(model, radius);
  g_standInLog.add(this, "TObjUpright(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjUpright::~TObjUpright() { m_Collision.unlink(); }

void TObjUpright::init(const char* model, float radius) {
  m_Core.init();
  m_Core.m_bSlopeSlip = true;
  m_Life.init();
  m_Life.set(&m_Collision, 1.0f, kCrashEffect, -1, &m_Core.m_matWorld);
  if (model != nullptr && g_pBankManager != nullptr) {
    setStateShadowCaster(model, false);
    if (ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(model, 0)) {
      // A repeated init keeps the tree already built, while the settings below are written again.
      if (m_Tree.getRoot() == nullptr) m_Tree.initialize(getSceneManager(), db);
    }
  }
  // The tree may supply the body's radius, with the argument as fallback; the lower tilt radius
  // further down takes the argument itself.
  m_Core.m_fCollisionR = props::radiusOfTree(m_Tree, radius);
  m_Core.m_check.m_pModule = &m_Collision;
  m_Collision.init({m_Core.m_fCollisionR, kCollisionType});
  m_Collision.initMatrixPtr(&m_Core.m_matWorld, 0);
  m_Core.m_fSqueezeR = kPushScale * m_Core.m_fCollisionR;
  m_Core.m_vModelOffset = _sVector3d::zero;
  m_fTiltRadiusMin = radius;
  m_fTiltRadiusMax = kTiltRadiusMax;
  m_pAutoCamMatrix = &m_Core.m_matWorld;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjUpright::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = damping;
  m_Core.m_fAngularDamping = angularDamping;
  m_Core.m_fRestitution = restitution;
}

void TObjUpright::setLife(const char* effect, int sound, float hitPoints) {
  m_Life.m_szDeathEffect[0] = '\0';
  if (effect != nullptr) {
    // The strict comparison leaves room for the closing zero. A longer name is not cut: the string
    // stays empty, as cleared above.
    if (std::strlen(effect) < sizeof m_Life.m_szDeathEffect) {
      std::strcpy(m_Life.m_szDeathEffect, effect);
    } else {
      g_dbgConsole.errPrintf("TObjUpright::setLife: effect name too long, no effect: %.32s...\n", effect);
    }
  }
  m_Life.m_iDeathSound = sound;
  m_Life.setHP(hitPoints);
}

void TObjUpright::calc() {
  if (alivetimer()) {
    m_bAttachLost = m_Core.m_bAttachLost;
    // The water rule and the splash read the previous frame's contact.
    props::waterRule(*this, m_Core);
    props::splash(m_Core, props::SplashSound::kAlways);
    const float radiusBefore = m_Core.m_fCollisionR;
    // Measured once, before the step: the same tilt sizes the sphere now and turns the body after
    // contact.
    const props::Tilt tilt = props::tiltOf(m_Core);
    m_Core.m_fCollisionR = props::tiltRadius(radiusBefore, m_fTiltRadiusMin, m_fTiltRadiusMax, tilt.angle);
    m_Core.m_fSqueezeR = kPushScale * m_Core.m_fCollisionR;
    m_Core.calc();
    if (m_Core.m_bLand || m_Core.m_bHitV || m_Core.m_bHitS) {
      objbone::setPosition(&m_Core.m_matWorld, objbone::positionOf(m_Core.m_matWorld) +
                                                   m_Core.m_vContactNormal * (radiusBefore - m_Core.m_fCollisionR));
      // Each turn is a share of the remaining angle, so it slows near upright: 40 degrees gives a
      // turn of 4, the next 36 one of 3.6.
      m_Core.m_matRot = props::bodyTurn(m_Core, tilt.axis, kRightingRate * tilt.angle);
    }
    m_Life.calc();
    if (m_Life.isDamage()) {
      if (m_Life.isDeath()) setTerminate(true);
      props::hitPush(m_Core, m_Collision);
    }
    m_Collision.calc();
    procAutoCamTarget(kAutoCamWeightActive);
  }
  if (m_Tree.getRoot() != nullptr) {
    m_Tree.mtxBase = props::modelMatrix(m_Core);
    m_Tree.update();
  }
}

void TObjUpright::draw() {
  if (s_bDrawAll && m_Tree.getRoot() != nullptr) m_Tree.addScene();
}

void new_ObjUpright(void*) { new_ObjOsoUpright_BossFrog(-1); }
