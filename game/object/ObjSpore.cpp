/*
 * Drifts small tinted models around the camera. Each frame calc runs one of two modes, which step
 * the physics body and rebuild the draw matrix, and then applies hits, collision, camera distance,
 * fades and tint; draw only hands the model to the scene. The fades scale the draw matrix in
 * place, so they rely on the mode having rebuilt it first. A spore made by new_ObjSporeCamera
 * makes a successor when its time ends, unless the shared limit or s_bAllDeath prevents it.
 */
#include "game/object/ObjSpore.h"

#include <cmath>
#include <cstdio>

#include "engine/math/Random.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ObjBoneTurn.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

bool TObjSpore::s_bAllDeath = false;
int TObjSpore::s_iRebirthMax = 128;

namespace {

constexpr float kPiSpore = 3.14159265f;

// The four tints: red, green, blue.
constexpr int kSporeTints[4][3] = {{255, 255, 255}, {255, 200, 128}, {200, 255, 128}, {255, 255, 0}};

// The rotation part multiplied by s; the translation stays.
void scaleRotation(_sMatrix34* m, float s) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m->m[r][c] *= s;
  }
}

// Works on a copy, so the body's own matrix stays unscaled for the physics.
_sMatrix34 scaledPose(const _sMatrix34& world, float s) {
  _sMatrix34 out = world;
  scaleRotation(&out, s);
  return out;
}

// The current camera's inverse view matrix, or null.
const _sMatrix34* cameraInverse() { return gEnemyManager_getViewMatrixInv(); }

}  // namespace

TObjSpore::TObjSpore(const char* model) {
  m_model.entryWorldMatrix(&m_matModel);
  init(model);
}

TObjSpore::~TObjSpore() { finish(); }

void TObjSpore::init(const char* model) {
  m_core.init();
  m_core.m_vGravity.y = -24.5f;
  m_core.m_fDamping = 0.1f;
  m_core.m_fRestitution = 0.1f;
  m_core.m_check.m_pModule = &m_colli;  // its own sphere is not ground
  m_life.init();
  m_life.set(&m_colli, -1.0f, "", kDeathSound, &m_core.m_matWorld);
  // A missing model does not stop the spore: it still moves and collides, and draw skips it.
  m_bModelReady = model != nullptr && g_pBankManager != nullptr && g_pBankManager->initModel(&m_model, model, 0) != 0;
  if (!m_bModelReady) {
    g_dbgConsole.errPrintf("TObjSpore: no model %s, the spore draws nothing\n", model != nullptr ? model : "(null)");
  }
  m_core.m_fCollisionR = kCollisionR;
  m_core.setCollisionType(0x500);
  m_core.m_check.m_bGrid = true;
  m_core.setCollisionMode(9);
  m_core.m_fCollisionStartLength = 50.0f;
  m_core.m_bSlopeSlip = true;
  m_colli.init({kCollisionR, kCollisionType});
  m_colli.initMatrixPtr(&m_matColli, 0);
  m_iAiMode = AIMODE_NORMAL;
  m_iAiModeOld = 0;
  m_bAiModeJustChanged = false;
  m_fAiModeTime = 0.0f;
  // A random value of 0.5 gives a life of 3 seconds.
  m_fAliveTime = _sRandom::getRandMT_F32() * 4.0f + 1.0f;
  m_matDraw = _sMatrix34::unit;
  m_matColli = m_core.m_matWorld;
  m_iRebirth = 0;
  m_fFadeIn = 0.0f;
  // The low 16 bits modulo 4 pick one row, so each tint is equally likely.
  const int* tint = kSporeTints[(_sRandom::getRandMT_U32() & 0xffff) % 4];
  m_iColorR = tint[0];
  m_iColorG = tint[1];
  m_iColorB = tint[2];
  m_fScale = _sRandom::getRandMT_F32() + 0.5f;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

// While s_bAllDeath is set no spore makes a successor, so their number can fall to none. Clearing
// it with the last one lets later spores renew themselves again.
void TObjSpore::finish() {
  m_colli.unlink();
  // The kind's count drops after this body: 1 here is the last spore.
  if (s_iCount <= 1) s_bAllDeath = false;
}

int TObjSpore::setAttach(_sMatrix34* m, int ownerID, ATTACHMODE mode) {
  m_core.setAttach(m, ownerID);
  m_eAttachMode = mode;
  return m_iID;
}

void TObjSpore::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_core.m_fMass = mass;
  m_core.m_fDamping = damping;
  m_core.m_fAngularDamping = angularDamping;
  m_core.m_fRestitution = restitution;
}

void TObjSpore::calc() {
  if (!alivetimer()) {
    // This spore is still counted here: with a limit of 128, the successor is made at a count of
    // 127 or less, itself included.
    if (!s_bAllDeath && !s_bTerminateAll && s_iCount < s_iRebirthMax && m_iRebirth == 1) new_ObjSporeCamera();
    return;
  }
  m_bAttachLost = m_core.m_bAttachLost;

  // The modes change m_iAiMode while they run, and the change is noticed here in the next frame.
  // That frame sees time 0 and the changed flag, on which the modes draw their random values.
  if (m_iAiMode != m_iAiModeOld) {
    m_iAiModeOld = m_iAiMode;
    m_fAiModeTime = 0.0f;
    m_bAiModeJustChanged = true;
  } else {
    m_bAiModeJustChanged = false;
    m_fAiModeTime += kStep;
  }
  if (m_iAiMode == AIMODE_NORMAL) {
    procAiModeNormal();
  } else if (m_iAiMode == AIMODE_REST) {
    procAiModeRest();
  }

  m_life.calc();
  if (m_life.isDamage()) {
    if (m_life.isDeath()) setTerminate(true);
    m_core.m_vAccelWorld = _sVector3d::zero;
    // Points from the spore towards the hit, so the negative speed below throws the spore back
    // from it. m_matColli still holds the place of the last collision test, as it is refreshed
    // only further down.
    const _sVector3d away = getVecNormalize(m_colli.m_HitResult.pos - objbone::positionOf(m_matColli));
    m_core.m_vVelocity += away * -kHitSpeed;
  }

  m_core.setLookAtCamera(0.9f, 0.1f);

  // The collider reads this matrix through the pointer given in init, so it is refreshed before
  // m_colli.calc. The radius grows with the spore: a scale of 1.5 gives 1.5 times the body's
  // radius.
  m_matColli = m_core.m_matWorld;
  m_colli.setRadius(m_fScale * m_core.m_fCollisionR);
  m_colli.calc();

  const _sVector3d position = objbone::positionOf(m_core.m_matWorld);
  if (const _sMatrix34* inverse = cameraInverse()) {
    const _sVector3d toCamera = objbone::positionOf(*inverse) - position;
    // The vector points at the camera and the factor is negated, so a spore that comes too near is
    // pushed off. The body has already stepped, so the push can act from the next frame on.
    if (getVecLength(toCamera) < kKeepAway) m_core.m_vAccelWorld += getVecNormalize(toCamera) * -kKeepAwayAccel;
  }

  // Starts at 0, so the spore is invisible in its first frame and grows to full size over one
  // second of steps.
  if (m_fFadeIn < 1.0f) {
    scaleRotation(&m_matDraw, m_fFadeIn);
    m_fFadeIn += kStep;
  }
  // Shrinks in proportion to the time left: 0.1 seconds give half size.
  if (m_fAliveTime < kFadeOut) scaleRotation(&m_matDraw, m_fAliveTime * 5.0f);

  m_model.enableFilterColor(true);
  m_model.setFilterColor({static_cast<u8>(m_iColorR), static_cast<u8>(m_iColorG), static_cast<u8>(m_iColorB), 255});
  m_model.enableForcedBlendMode(true);
  m_model.setBlendMode(ov::_sScene::BLEND_ADD);
  m_model.enableForcedAlpha(true);
  m_model.setTransparency(kTransparency);
  m_model.setWorldMatrix(m_matDraw);

  // Out of view the spore loses extra life, so it ends sooner and, if it renews itself, returns
  // near the camera.
  if (!isInScreen(position, 0, 0)) m_fAliveTime -= kOffScreenLoss;
}

// Wanders on sine waves with random strength while its size pulses. The mode lasts a whole number
// of pulses, 8 to 15: 10 pulses of 0.5 seconds make 5 seconds. The sine is then near 0, so the
// size hardly jumps when the resting mode draws it without a pulse.
void TObjSpore::procAiModeNormal() {
  const float t = m_fAiModeTime;
  if (m_bAiModeJustChanged) {
    m_fCycles = static_cast<float>((_sRandom::getRandMT_U32() & 7) + 8);
    m_fPeriod = _sRandom::getRandMT_F32() * 0.8f + 0.2f;
    m_fSign = (_sRandom::getRandMT_U32() & 1) != 0 ? 1.0f : -1.0f;
    m_fPulse = _sRandom::getRandMT_F32() * 0.10000001f + 0.2f;
    // A random value of 0.5 gives -5, and one above 0.75 gives a positive value, so some spores
    // rise. It replaces the value from init and stays in force through the rest.
    m_core.m_vGravity.y = _sRandom::getRandMT_F32() * 20.0f - 15.0f;
  }
  if (t >= m_fCycles * m_fPeriod) m_iAiMode = AIMODE_REST;

  _sVector3d& a = m_core.m_vAccelWorld;
  // The vertical part is assigned, dropping what was there, while z and x add to the acceleration
  // already present.
  a.y = std::sin(1.5f * kPiSpore * t) * m_fSign * (20.0f * _sRandom::getRandMT_F32() + 10.0f);
  a.z += std::sin(kPiSpore * (0.1f * m_fPeriod * t + m_fPeriod)) * m_fSign * (30.0f * _sRandom::getRandMT_F32() + 30.0f);
  a.x += std::sin(kPiSpore * (0.16f * m_fPeriod * t + m_fPeriod)) * m_fSign * (20.0f * _sRandom::getRandMT_F32() + 30.0f);

  if (const _sMatrix34* inverse = cameraInverse()) {
    // A point on the camera's own negative z axis, carried into the world; the pull towards it
    // keeps the spores with a moving camera.
    const _sVector3d target = objbone::transform(*inverse, {0.0f, 0.0f, -kPullDistance});
    a += getVecNormalize(target - objbone::positionOf(m_core.m_matWorld)) * kPullAccel;
  }

  m_core.calc();
  // One pulse takes m_fPeriod. With scale 1, pulse 0.25 and period 0.5, the size peaks at 1.25
  // after 0.125 seconds.
  m_matDraw = scaledPose(m_core.m_matWorld, m_fScale * (1.0f + m_fPulse * std::sin(2.0f * kPiSpore * t / m_fPeriod)));
}

// m_fPeriod is drawn anew and serves here as the length of the rest; no wander or pull is added
// meanwhile.
void TObjSpore::procAiModeRest() {
  if (m_bAiModeJustChanged) m_fPeriod = _sRandom::getRandMT_F32() * 0.8f + 0.2f;
  if (m_fAiModeTime >= m_fPeriod) m_iAiMode = AIMODE_NORMAL;
  m_core.calc();
  m_matDraw = scaledPose(m_core.m_matWorld, m_fScale);
}

void TObjSpore::draw() {
  if (!s_bDrawAll || !m_bModelReady) return;
  if (ov::_sSceneManager* view = getSceneManager()) view->addModel(&m_model);
}

TObjSpore* new_ObjSporeCamera() {
  TObjSpore* made = nullptr;
  if (TObjBase::canCreate("new_ObjSporeCamera")) {
    made = new TObjSpore(TObjSpore::kModel);
    _sMatrix34 pose = _sMatrix34::unit;
    // Without a game camera the pose stays the unit matrix, and the spore appears around the world
    // origin.
    if (const acpCamera* game = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) pose = game->m_mtxViewInv;
    const float x = _sRandom::getRandMT_F32() * 140.0f - 70.0f;
    const float y = _sRandom::getRandMT_F32() * 30.0f - 10.0f;
    const float z = _sRandom::getRandMT_F32() * 140.0f - 70.0f;
    // The offset is turned by the camera's rotation, so the ranges are relative to its view.
    // Random values of 0.5 give x 0, y 5 and z 0.
    objbone::setPosition(&pose, objbone::positionOf(pose) + objbone::rotate(pose, {x, y, z}));
    if (const _sMatrix34* inverse = cameraInverse()) {
      const _sVector3d camera = objbone::positionOf(*inverse);
      const _sVector3d fromCamera = objbone::positionOf(pose) - camera;
      if (getVecLength(fromCamera) < TObjSpore::kKeepAway) {
        // Moved 10 units further out along the same line from the camera.
        objbone::setPosition(&pose, objbone::positionOf(pose) + getVecNormalize(fromCamera) * 10.0f);
      }
    }
    made->m_core.m_matWorld = pose;
    // Set after the constructor, whose init clears it, so only spores made here renew themselves.
    made->m_iRebirth = 1;
  }
  g_standInLog.add(made, "new_ObjSporeCamera()");
  return made;
}

void new_ObjSpore(void*) { new_ObjSporeCamera(); }
