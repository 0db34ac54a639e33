/*
 * Runs a coin that bounces as a physics body until it is shot, then flies to its shooter's side of
 * the screen, pauses there and slides out over the edge. calc drives this as a chain of modes,
 * NORMAL, GET, STOP, IN; a mode asks for the next by setting m_iAiMode, and calc notices the
 * change a frame later and restarts the mode clock. During the flight and the pause the other
 * player can steal the coin, which sends it back to the start of GET. The points are paid only
 * when the coin is finished.
 */
#include "game/object/props/ObjOsoCoin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kTwoPiCoin = 6.2831855f;
constexpr float kPiCoin = 3.14159265f;
constexpr float kSpinStep = 0.3f;
constexpr float kFadeLife = 0.1f;  // the coin shrinks away in its last 0.1 s
constexpr int kCoinCue = 0x6C3C03;
constexpr int kPassThrough = 0x10800;  // an item that shots fly through
constexpr int kItem = 0x800;
constexpr float kSphereRadius = 10.0f;
constexpr float kCollectedRadius = 1.0f;

// The coin types: model, hit points, points.
struct CoinRow {
  const char* model;
  float hp;
  int points;
};
constexpr CoinRow kCoinRows[] = {
    {"oso_ny_coin_g.efo", 2.0f, 150},
    {"oso_ny_coin_s.efo", 1.0f, 50},
    {"oso_ny_coin_b.efo", 1.0f, 5},
};
// Types other than 1 and 2 take the last row, so an odd value cannot index outside the table.
const CoinRow& coinRow(int type) { return kCoinRows[type == 1 ? 0 : (type == 2 ? 1 : 2)]; }

float coinRnd() { return ov::_sRandom::getRandMT_F32(); }

// The rotation part scaled.
void scaleRotation(_sMatrix34* m, float s) {
  // Scales in place, so repeated calls on one matrix multiply up.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m->m[r][c] *= s;
  }
}

// The turn of angle a about the body axis (0 X, 1 Y, 2 Z) as a matrix.
_sMatrix34 axisTurn(int axis, float a) {
  _sVector3d v = _sVector3d::zero;
  (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = 1.0f;
  return getQuaternionMatrix(v, a);
}

}  // namespace

TObjOsoCoin::TObjOsoCoin(_eCoinType type) { init(type); }

TObjOsoCoin::~TObjOsoCoin() { finish(); }

void TObjOsoCoin::init(_eCoinType type) {
  m_Core.init();
  m_Core.m_bSlopeSlip = true;
  m_Life.init();
  m_Life.set(&m_Collision, 1.0f, "ny_explode_L.fnr", -1, &m_Core.m_matWorld);
  m_Core.setCollisionType(0x500);
  m_Core.setCollisionMode(7);
  m_Core.m_fMass = 0.1f;
  m_Core.m_fDamping = 0.005f;
  m_Core.m_fAngularDamping = 0.1f;
  m_Core.m_fRestitution = 0.9f;
  m_Core.m_fFriction = 0.8f;
  m_Core.m_fBuoyancy = 200.0f;
  m_Core.m_fCollisionR = 2.0f * s_fScale;
  m_Core.m_vModelOffset = _sVector3d::zero;
  m_Core.m_check.m_pModule = &m_Collision;
  m_Core.m_check.m_bGrid = false;  // the stage only
  m_fAliveTime = 5.0f;
  m_fAiModeTime = 0.0f;
  m_eCoinType = type;
  m_iAiMode = AIMODE_NORMAL;
  // Differs from the current mode on purpose, so that calc treats the first frame as a mode's
  // first.
  m_iAiModePrev = 0;
  m_bAiModeFirst = false;
  m_bPlayer1 = false;
  m_fSpin = 6.0f * coinRnd();
  m_fPickupScale = 1.0f;
  m_mtxModel = _sMatrix34::unit;
  const CoinRow& row = coinRow(type);
  // These replace the values m_Life.set was given above and must stay after it.
  m_Life.setHP(row.hp);
  m_Life.m_szDeathEffect[0] = '\0';
  m_Life.m_iDeathSound = kCoinCue;
  // Without a bank or a model the tree has no root. The coin still moves and pays; placeModel and
  // draw check the root.
  if (g_pBankManager != nullptr) {
    setStateShadowCaster(row.model, false);
    if (ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(row.model, 0)) {
      if (m_Tree.getRoot() == nullptr) m_Tree.initialize(getSceneManager(), db);
    }
  }
  m_Collision.init({kSphereRadius, kPassThrough});
  m_Collision.initMatrixPtr(&m_Core.m_matWorld, 0);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

int TObjOsoCoin::points() const { return coinRow(m_eCoinType).points; }

void TObjOsoCoin::finish() {
  // Paid at the end rather than at the shot, so a steal can still change who is paid. A coin whose
  // time runs out unshot has no death and pays nothing.
  if (m_Life.isDeath() && g_pScoreManager != nullptr) g_pScoreManager->setScoreOther(&m_Collision, points());
  m_Collision.unlink();
}

void TObjOsoCoin::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  props::setBodyParams(m_Core, mass, damping, angularDamping, restitution);
}

void TObjOsoCoin::setLife(const char* effect, int sound, float hitPoints) {
  props::setLifeParams(m_Life, "TObjOsoCoin", effect, sound, hitPoints);
}

// The world point under a place on the screen. For player 1 x counts from the left edge and player
// 2 gets the mirror image, so a negative shift moves toward the own edge for both. Over GET, STOP
// and IN the shifts join up: with R + X = 60 and a width of 40, x goes 100 to 80, 80 to 60, then
// 60 to 0.
_sVector3d TObjOsoCoin::getPosCoinGet(int playerNo, float shift) const {
  const acpCamera* camera = getCamera(acpCameraManager::CAMERA_GAME);
  // Without a camera the coin's own position is the target, so it stays put.
  if (camera == nullptr) return objbone::positionOf(m_Core.m_matWorld);
  float x = s_fGetCoinR + s_fGetPosX + s_fGetInWide + shift;
  if (playerNo == 2) x = VRBEnemyBase::getDrawSizeX() - x;
  // A camera without depth range has no depth fraction: depth 0.
  const float range = camera->m_fFar - camera->m_fNear;
  const float depth = range != 0.0f ? (s_fGetPosZ - camera->m_fNear) / range : 0.0f;
  const _sVector3d screen = {x, s_fGetPosY, depth};
  _sVector3d out = _sVector3d::zero;
  VRBEnemyBase::getUnProject(&out, &screen, &_sMatrix34::unit);
  return out;
}

void TObjOsoCoin::calc() {
  if (!alivetimer()) return;
  m_bAttachLost = m_Core.m_bAttachLost;
  // The first frame of a mode runs with a time of 0 and the first flag set; the clock starts on
  // the second.
  if (m_iAiMode != m_iAiModePrev) {
    m_iAiModePrev = m_iAiMode;
    m_fAiModeTime = 0.0f;
    m_bAiModeFirst = true;
  } else {
    m_bAiModeFirst = false;
    m_fAiModeTime += kStep;
  }
  switch (m_iAiMode) {
    case AIMODE_NORMAL: procAiModeNormal(); break;
    case AIMODE_GET: procAiModeGet(); break;
    case AIMODE_STOP: procAiModeStop(); break;
    case AIMODE_IN: procAiModeIn(); break;
    default: break;
  }
}

void TObjOsoCoin::placeModel(float scale) {
  // The scale goes into m_mtxModel itself, so callers must rebuild that matrix each frame before
  // they come here.
  scaleRotation(&m_mtxModel, scale);
  if (m_Tree.getRoot() == nullptr) return;
  m_Tree.mtxBase = m_mtxModel;
  m_Tree.update();
}

void TObjOsoCoin::procAiModeNormal() {
  props::splash(m_Core, props::SplashSound::kAlways);
  m_Core.calc();
  // Before m_Collision.calc, which clears the hit record this step reads.
  m_Life.calc();
  if (m_Life.isDamage() && m_Life.isDeath()) m_iAiMode = AIMODE_GET;
  m_Collision.calc();
  m_fSpin += kSpinStep;
  if (m_fSpin > kTwoPiCoin) m_fSpin -= kTwoPiCoin;
  m_mtxModel = getQuaternionMatrix(_sVector3d::unitPY, m_fSpin);
  objbone::setPosition(&m_mtxModel, objbone::positionOf(m_Core.m_matWorld) +
                                        objbone::rotate(m_mtxModel, m_Core.m_vModelOffset));
  // Joins the scale placeModel applies: with 0.05 s left the coin has half its size.
  if (m_fAliveTime < kFadeLife) scaleRotation(&m_mtxModel, m_fAliveTime * 10.0f);
  placeModel(s_fScale);
}

void TObjOsoCoin::stealOrRelink() {
  // Only a shot by the other player counts; a negative number is nobody, and the owner's own shots
  // change nothing.
  if (m_Collision.m_bHit && m_Collision.m_iPlayer >= 0 && (m_Collision.m_iPlayer == 0) != m_bPlayer1) {
    m_bPlayer1 = !m_bPlayer1;
    m_iAiMode = AIMODE_GET;
    // The coin may already be in GET, where setting the mode again would go unnoticed. The zero
    // makes calc see a change and restart the flight.
    m_iAiModePrev = 0;
  }
  m_Collision.calc();
}

void TObjOsoCoin::procAiModeGet() {
  const float t = m_fAiModeTime, T = s_fGetCoinTime1;
  if (m_bAiModeFirst) {
    // Outlasts the mode by a second, so the alive timer cannot end the coin before the mode does.
    m_fAliveTime = T + 1.0f;
    for (const int axis : {0, 2, 1}) {
      const float a = (0.2f * coinRnd() - 0.1f) * kPiCoin;
      // A copy, because setMul writes into the matrix it would otherwise be reading.
      const _sMatrix34 before = m_Core.m_matRot;
      m_Core.m_matRot.setMul(before, axisTurn(axis, a));
    }
    // m_Collision.calc has run since the shot, so this counts on m_iPlayer outlasting it.
    m_bPlayer1 = m_Collision.m_iPlayer == 0;
    m_Collision.setRadius(kCollectedRadius);
    // Drops the bit that let shots fly through, leaving a plain item.
    m_Collision.setColliType(kItem);
    // The length of the model's Y column is the scale the coin was last drawn with, fading
    // included.
    m_fPickupScale = std::sqrt(m_mtxModel.m[0][1] * m_mtxModel.m[0][1] + m_mtxModel.m[1][1] * m_mtxModel.m[1][1] +
                               m_mtxModel.m[2][1] * m_mtxModel.m[2][1]);
    vrbAudio_request3d_add_base(static_cast<vud::ULong>(kCoinCue), 0, objbone::positionOf(m_Core.m_matWorld), false,
                                false);
  }
  m_Core.setCollisionMode(1);
  const _sVector3d target = getPosCoinGet(player(), -0.5f * s_fGetInWide * t / T);
  if (t >= T) m_iAiMode = AIMODE_STOP;
  const _sVector3d at = objbone::positionOf(m_Core.m_matWorld);
  // Closes the share t / T of the gap that is left, not of the whole way: nothing at first, half
  // the remaining gap at half time, and all of it at T.
  objbone::setPosition(&m_Core.m_matWorld, at + (target - at) * (t / T));
  // Otherwise the body's own step below would carry the coin off this path.
  m_Core.m_vGravity = _sVector3d::zero;
  m_Core.m_vVelocity = _sVector3d::zero;
  // For the last quarter the coin takes the camera's orientation and stops tumbling, so it arrives
  // squarely facing the screen. The position is saved because the assignment overwrites the whole
  // matrix.
  if (t > 0.75f * T) {
    if (const acpCamera* camera = getCamera(acpCameraManager::CAMERA_GAME)) {
      const _sVector3d p = objbone::positionOf(m_Core.m_matWorld);
      m_Core.m_matWorld = camera->m_mtxViewInv;
      objbone::setPosition(&m_Core.m_matWorld, p);
    }
    m_Core.m_matRot = _sMatrix34::unit;
  }
  m_Core.calc();
  m_mtxModel = props::modelMatrix(m_Core);
  float scale = s_fGetScale;
  if (t > 0.5f * T) {
    // After the change to STOP above, so a steal in the last frame wins over it.
    stealOrRelink();
  } else {
    // A shot in the first half changes nothing: its record is cleared here
    // rather than left for the second half to take as a steal.
    m_Collision.calc();
    const float e = 0.5f * T;
    // Runs from s_fScale to s_fGetScale. With 3 and 0.5 it is 3 at the start, 0.75 * 2 = 1.5 half
    // way to e, and 0.5 at e. The minimum keeps a coin caught while fading from growing again.
    scale = std::min(m_fPickupScale, (1.0f - (1.0f - s_fGetScale) * t / e) * ((s_fScale - 1.0f) * (e - t) / e + 1.0f));
  }
  placeModel(scale);
}

// Pins the body to a point, facing the camera, with no motion of its own. The position is set
// after the camera matrix, which would overwrite it.
void TObjOsoCoin::holdAt(const _sVector3d& at) {
  if (const acpCamera* camera = getCamera(acpCameraManager::CAMERA_GAME)) m_Core.m_matWorld = camera->m_mtxViewInv;
  objbone::setPosition(&m_Core.m_matWorld, at);
  m_Core.m_vGravity = _sVector3d::zero;
  m_Core.m_vVelocity = _sVector3d::zero;
  m_Core.calc();
}

void TObjOsoCoin::procAiModeStop() {
  const float t = m_fAiModeTime, T = s_fGetCoinTimeStop;
  if (m_bAiModeFirst) {
    m_fAliveTime = T + 1.0f;
    m_Core.m_matRot = _sMatrix34::unit;
  }
  if (t >= T) m_iAiMode = AIMODE_IN;
  holdAt(getPosCoinGet(player(), -0.5f * s_fGetInWide - 0.5f * s_fGetInWide * t / T));
  m_mtxModel = props::modelMatrix(m_Core);
  // One swell over the pause: normal size at both ends, double in the middle.
  placeModel(s_fGetScale * (1.0f + std::sin(kPiCoin * t / T)));
  // Last, so that a steal in the final frame replaces the change to IN.
  stealOrRelink();
}

void TObjOsoCoin::procAiModeIn() {
  const float t = m_fAiModeTime, T = s_fGetCoinTime2;
  if (m_bAiModeFirst) {
    m_fAliveTime = T + 1.0f;
    m_Core.m_matRot = _sMatrix34::unit;
    // From here on the coin can no longer be hit or stolen.
    m_Collision.unlink();
  }
  // The rest of the frame still runs and places the coin at the edge.
  if (t >= T) setTerminate(true);
  holdAt(getPosCoinGet(player(), -(s_fGetCoinR + s_fGetPosX) * t / T - s_fGetInWide));
  // The whole angle so far, not a step: holdAt has just reset the matrix from the camera. The two
  // players' coins turn opposite ways.
  const float turn = s_fGetInRotY * t / T * (m_bPlayer1 ? 1.0f : -1.0f);
  const _sMatrix34 before = m_Core.m_matWorld;
  m_Core.m_matWorld.setMul(before, axisTurn(1, turn));
  m_mtxModel = props::modelMatrix(m_Core);
  placeModel(s_fGetScale);
}

void TObjOsoCoin::draw() {
  if (s_bDrawAll && m_Tree.getRoot() != nullptr) m_Tree.addScene();
}

// The argument is ignored. The body is left where init put it, so placing it is up to the caller.
TObjOsoCoin* new_ObjOsoOsoCoin(int) {
  if (!TObjBase::canCreate("new_ObjOsoOsoCoin")) return nullptr;
  return new TObjOsoCoin(TObjOsoCoin::COIN_GOLD);
}

TObjOsoCoin* new_ObjOsoCoin(void*) {
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) {
    g_dbgConsole.errPrintf("new_ObjOsoCoin: no game camera to throw from\n");
    return nullptr;
  }
  if (!TObjBase::canCreate("new_ObjOsoCoin")) return nullptr;
  // Gives 1 to 3, one for each row of the table.
  const int type = 1 + static_cast<int>((ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 3);
  auto* coin = new TObjOsoCoin(static_cast<TObjOsoCoin::_eCoinType>(type));
  coin->m_Core.m_matWorld = camera->m_mtxViewInv;
  objbone::setPosition(&coin->m_Core.m_matWorld, objbone::transform(camera->m_mtxViewInv, {0, 10, 0}));
  // In the camera's own axes: up to 10 to either side, 30 up and 20 ahead, since the camera looks
  // down -z. A tilted camera tilts the throw.
  coin->m_Core.m_vVelocity = objbone::rotate(camera->m_mtxViewInv, {20 * coinRnd() - 10, 30, -20});
  return coin;
}
