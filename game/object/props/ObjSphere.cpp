/*
 * Drives a rigid ball whose picture is either a whole scene tree or one shape of a model, chosen
 * by the constructor. Both constructors run initModel before init, because init measures the tree
 * for the collision radius. A frame of calc moves the body, applies damage and detachment, updates
 * the collision module, then rolls and optionally tilts the body, and last hands the resulting
 * matrix to the model.
 */
#include "game/object/props/ObjSphere.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjDecoration.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kPiSphere = 3.14159265f;
// Tilt mode tips a body whose angle to the contact normal lies strictly
// between these, a tenth of the remaining way to flat per frame.
constexpr float kTipFrom = 0.15f * kPiSphere;
// In degrees the band runs from 27 to 153.
constexpr float kTipTo = 0.85f * kPiSphere;
constexpr float kTipRate = 0.1f;

const char* sphereNameOr(const char* s) { return s != nullptr ? s : "null"; }

}  // namespace

TObjSphere::TObjSphere(const char* model, float radius, _eModelShadeType shade) : m_eShadeType(shade) {
  initModel(model);
  init(radius);
  g_standInLog.add(this, "TObjSphere(%s, %g, %d)", sphereNameOr(model), radius, shade);
}

TObjSphere::TObjSphere(const char* model, int shape, float radius, _eModelShadeType shade) : m_eShadeType(shade) {
  initModel(model, shape);
  init(radius);
  g_standInLog.add(this, "TObjSphere(%s, %d, %g, %d)", sphereNameOr(model), shape, radius, shade);
}

TObjSphere::~TObjSphere() { m_Collision.unlink(); }

void TObjSphere::applyShade(const char* model) const {
  if (model == nullptr || g_pBankManager == nullptr) return;
  switch (static_cast<int>(m_eShadeType)) {
    case 1:
      setStateShadowCasterReceiverNoSelf(model, true);
      break;
    case 2:
    case 4:
      setStateShadowCasterReceiverNoSelf(model, false);
      break;
    default:
      break;
  }
}

// With a null model, bank manager or database the tree stays without a root; placeModel and draw
// test for that.
void TObjSphere::initModel(const char* model) {
  applyShade(model);
  m_bTreeModel = true;
  ov::_sSerial::_sSceneDatabase* db =
      model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (db != nullptr && m_Tree.getRoot() == nullptr) m_Tree.initialize(getSceneManager(), db);
}

void TObjSphere::initModel(const char* model, int shape) {
  applyShade(model);
  m_bTreeModel = false;
  m_bModelReady = model != nullptr && g_pBankManager != nullptr && g_pBankManager->initModel(&m_Model, model, shape) != 0;
  // The model is tied to m_matModel here, so placeModel need only write the matrix. This is done
  // even when loading failed, as draw checks m_bModelReady.
  m_Model.entryWorldMatrix(&m_matModel);
}

void TObjSphere::init(float radius) {
  m_Core.init();
  m_Core.m_fFriction = 0.0f;
  m_Core.m_bSlopeSlip = true;
  m_Life.init();
  m_Life.set(&m_Collision, kHitPoints, "", -1, &m_Core.m_matWorld);
  // A tree is measured; a single shape uses radius as given. The tilt limits below come from the
  // argument, so 10 gives 10 to 20 whatever the tree measures.
  m_Core.m_fCollisionR = m_bTreeModel ? props::radiusOfTree(m_Tree, radius) : radius;
  m_Core.m_check.m_pModule = &m_Collision;
  m_Collision.init({m_Core.m_fCollisionR, kCollisionType});
  m_Collision.initMatrixPtr(&m_Core.m_matWorld, 0);
  m_Core.m_fSqueezeR = m_Core.m_fCollisionR;
  m_Core.m_vModelOffset = _sVector3d::zero;
  m_fTiltRadiusMin = radius;
  m_fTiltRadiusMax = 2.0f * radius;
  m_iTiltMode = 0;
  m_pAutoCamMatrix = &m_Core.m_matWorld;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjSphere::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = damping;
  m_Core.m_fAngularDamping = angularDamping;
  m_Core.m_fRestitution = restitution;
}

void TObjSphere::setLife(const char* effect, int sound, float hitPoints) {
  m_Life.m_szDeathEffect[0] = '\0';
  if (effect != nullptr) {
    // Strictly shorter leaves room for the terminating zero. A longer name is dropped whole, yet
    // the sound and hit points below are still set.
    if (std::strlen(effect) < sizeof m_Life.m_szDeathEffect) {
      std::strcpy(m_Life.m_szDeathEffect, effect);
    } else {
      g_dbgConsole.errPrintf("TObjSphere::setLife: effect name too long, no effect: %.32s...\n", effect);
    }
  }
  m_Life.m_iDeathSound = sound;
  m_Life.setHP(hitPoints);
  g_standInLog.add(this, "TObjSphere::setLife(%s, %d, %g)", sphereNameOr(effect), sound, hitPoints);
}

void TObjSphere::setSpin(const _sVector3d& w) {
  m_Core.m_vAngVelocity = w;
  g_standInLog.add(this, "TObjSphere::setSpin(%g, %g, %g)", w.x, w.y, w.z);
}

void TObjSphere::setModelOffset(const _sVector3d& o) {
  m_Core.m_vModelOffset = o;
  g_standInLog.add(this, "TObjSphere::setModelOffset(%g, %g, %g)", o.x, o.y, o.z);
}

void TObjSphere::setLifeModuleOn(bool on) {
  m_Life.m_bActive = on;
  g_standInLog.add(this, "TObjSphere::setLifeModuleOn(%d)", on ? 1 : 0);
}

void TObjSphere::setBody(int collisionMode, int collisionType, bool grid, bool slopeSlip, float startLength) {
  m_Core.setCollisionMode(collisionMode);
  m_Core.setCollisionType(collisionType);
  m_Core.m_check.m_bGrid = grid;
  m_Core.m_bSlopeSlip = slopeSlip;
  m_Core.m_fCollisionStartLength = startLength;
  g_standInLog.add(this, "TObjSphere::setBody(%d, 0x%x, %d, %d, %g)", collisionMode, collisionType, grid ? 1 : 0,
                   slopeSlip ? 1 : 0, startLength);
}

void TObjSphere::setAliveTime(float seconds) {
  m_fAliveTime = seconds;
  g_standInLog.add(this, "TObjSphere::setAliveTime(%g)", seconds);
}

void TObjSphere::tiltStep(float radiusBefore) {
  const props::Tilt tilt = props::tiltOf(m_Core);
  m_Core.m_fCollisionR = props::tiltRadius(m_Core.m_fCollisionR, m_fTiltRadiusMin, m_fTiltRadiusMax, tilt.angle);
  // Airborne, just the radius follows the tilt: there is no current contact to shift along or tip
  // against.
  if (!(m_Core.m_bLand || m_Core.m_bHitV || m_Core.m_bHitS)) return;
  objbone::setPosition(&m_Core.m_matWorld, objbone::positionOf(m_Core.m_matWorld) +
                                               m_Core.m_vContactNormal * (radiusBefore - m_Core.m_fCollisionR));
  // At 45 degrees the body tips 4.5 degrees this frame, a tenth of the 45 left; at 20 it is left
  // alone. Written as a negated test, this also returns on a NaN angle.
  if (!(tilt.angle > kTipFrom && tilt.angle < kTipTo)) return;
  // bodyTurn turns by minus its angle: this tips the y axis away from the
  // normal below 90 degrees and toward it above.
  const _sMatrix34 tip = props::bodyTurn(m_Core, tilt.axis, -(kPiSphere / 2 - tilt.angle) * kTipRate);
  // The old matrix is copied so setMul does not read what it is writing. The same tip goes into
  // m_matRotStep, so the frame's rotation step matches the world matrix.
  const _sMatrix34 world = m_Core.m_matWorld;
  m_Core.m_matWorld.setMul(world, tip);
  const _sMatrix34 step = m_Core.m_matRotStep;
  m_Core.m_matRotStep.setMul(step, tip);
}

void TObjSphere::calc() {
  if (!m_bCalcOn) {
    // The lifetime runs on while calc is off, so a halted sphere can still expire.
    alivetimer();
    return;
  }
  if (alivetimer()) {
    // Kept for tiltStep, which needs the radius from before this frame's change.
    const float radiusBefore = m_Core.m_fCollisionR;
    m_bAttachLost = m_Core.m_bAttachLost;
    m_Core.calc();
    m_Life.calc();
    if (m_Life.isDamage()) {
      // Termination does not cut the frame short: the push and the steps below still run.
      if (m_Life.isDeath()) setTerminate(true);
      props::hitPush(m_Core, m_Collision);
      if (m_Life.isAttachOff()) {
        if (m_Core.m_pAttachMatrix != nullptr) {
          // The origin goes r up the body's y axis and the model offset r down it, so with an
          // offset of zero before, the picture stays put while the body now turns about its
          // centre.
          const float r = m_Core.m_fCollisionR;
          m_Core.m_vModelOffset = {0.0f, -r, 0.0f};
          objbone::setPosition(&m_Core.m_matWorld, objbone::transform(m_Core.m_matWorld, {0.0f, r, 0.0f}));
          m_Core.m_vVelocity.y = kDropSpeed;
        }
        // The owner id is read before the detach and handed back with a null matrix, so the sphere
        // follows nothing but keeps its owner.
        const int owner = m_Core.m_iAttachOwnerID;
        m_Core.setForcedAttachOff();
        m_Core.setAttach(static_cast<_sMatrix34*>(nullptr), owner);
      }
    }
    m_Collision.calc();
    if (m_Core.m_bLand || m_Core.m_bInWater || m_Core.m_bHitV || m_Core.m_bHitS) {
      props::rollStep(m_Core, props::pivotBelowMove(m_Core, m_Core.m_fCollisionR));
    }
    if (m_iTiltMode == 1) tiltStep(radiusBefore);
    props::waterRule(*this, m_Core);
    procAutoCamTarget(kAutoCamWeightActive);
  }
  // Outside the alive check, so the model is placed in the expiring frame too.
  props::splash(m_Core, props::SplashSound::kGated);
  placeModel();
}

void TObjSphere::placeModel() {
  const _sMatrix34 placed = props::modelMatrix(m_Core);
  if (m_bTreeModel) {
    if (m_Tree.getRoot() == nullptr) return;
    m_Tree.mtxBase = placed;
    m_Tree.update();
  } else {
    m_matModel = placed;
  }
}

void TObjSphere::draw() {
  // Either switch hides the sphere: its own m_bDrawOn or the shared s_bDrawAll.
  if (!m_bDrawOn || !s_bDrawAll) return;
  if (m_bTreeModel) {
    if (m_Tree.getRoot() != nullptr) m_Tree.addScene();
  } else if (m_bModelReady) {
    if (ov::_sSceneManager* view = getSceneManager()) view->addModel(&m_Model);
  }
}
