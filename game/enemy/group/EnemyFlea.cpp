// The flea: set-up, modes, movement, death and sounds.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kPiFlea = std::numbers::pi_v<float>;
constexpr float kDegree = kPiFlea / 180.0f;
// A half turn is 32768 units, so an angle of 16384 becomes pi / 2.
constexpr float kAngleUnit = kPiFlea / 32768.0f;  // 16-bit angle units to radians
// Only this stage loads su_flea.efo; other stages, and a flea made with no game loop, get
// su_flea_5.efo.
constexpr int kStageOfPlainModel = 3;

// Rotations as rows; the matrix turns column vectors.
_sMatrix34 rotXFlea(float a) {
  _sMatrix34 m = _sMatrix34::unit;
  const float c = std::cos(a), s = std::sin(a);
  m.m[1][1] = c;
  m.m[1][2] = -s;
  m.m[2][1] = s;
  m.m[2][2] = c;
  return m;
}
// A positive angle turns +Z towards +X: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
_sMatrix34 rotYFlea(float a) {
  _sMatrix34 m = _sMatrix34::unit;
  const float c = std::cos(a), s = std::sin(a);
  m.m[0][0] = c;
  m.m[0][2] = s;
  m.m[2][0] = -s;
  m.m[2][2] = c;
  return m;
}
_sMatrix34 rotZ(float a) {
  _sMatrix34 m = _sMatrix34::unit;
  const float c = std::cos(a), s = std::sin(a);
  m.m[0][0] = c;
  m.m[0][1] = -s;
  m.m[1][0] = s;
  m.m[1][1] = c;
  return m;
}
// The 3x3 parts multiplied, no translation.
_sMatrix34 mul(const _sMatrix34& a, const _sMatrix34& b) {
  // Starting from unit leaves the translation column at zero. With column vectors the right-hand
  // factor b acts first, then a.
  _sMatrix34 out = _sMatrix34::unit;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    }
  }
  return out;
}

// t is not clamped: a value above 1 runs on past b along the same line.
_sVector3d lerp(const _sVector3d& a, const _sVector3d& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

float length(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The yaw, in radians, of a point seen from the identity rotation at `at`.
float yawTo(const _sVector3d& at, const _sVector3d& point) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = at.x;
  m.m[1][3] = at.y;
  m.m[2][3] = at.z;
  return static_cast<float>(VRBEnemyBase::getAngleDiff(&m, &point)) * kAngleUnit;
}

// The pitch over of the second half of a hop or leap.
_sMatrix34 pitchAfterMid(float t) { return rotXFlea(45.0f * kDegree * std::sin((t - 0.5f) * kPiFlea)); }

}  // namespace

TEnemyFlea::TEnemyFlea(const _sMatrix34& matrix, const VRBEnemyOptionData*)
    : _acpTask<TEnemyFlea>(LINK_GROUP_TAIL), m_Collision(this), m_Modules(this) {
  // The modules are initialised before init(), which already hands them the collision, the kind,
  // the position and a camera priority.
  m_Modules.init();
  init(matrix);
}

// The group is called through a plain pointer here, so it must still be alive when a member is
// deleted, or the pointer must have been cleared before.
TEnemyFlea::~TEnemyFlea() {
  if (m_pFleaGroup != nullptr) m_pFleaGroup->destMember(this);
}

void TEnemyFlea::init(const _sMatrix34& matrix) {
  const char* model = pGameLoop != nullptr && pGameLoop->m_iStage == kStageOfPlainModel ? "su_flea.efo"
                                                                                           : "su_flea_5.efo";
  m_pSceneDatabase = g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (m_pSceneDatabase != nullptr) setStateShadowCaster(m_pSceneDatabase, false);
  // Built even when no database was found, because draw, placeBook and the motion step use the
  // model without a null check.
  m_pModelPtnChg = std::make_unique<VRBModelPtnChg>(m_pSceneDatabase, 0, 4, matrix, VRBModelPtnChg::PLAY_LOOP);

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Collision.init({kCollisionRadius, kCollisionType});
  // The collision keeps following the matrix inside the model object, so replacing m_pModelPtnChg
  // later would need this binding made again.
  m_Collision.initMatrixPtr(&m_pModelPtnChg->m_Matrix, 0);

  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyFlea::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyFlea::draw);

  const _sVector3d at = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
  // Previous and current position start equal, so the first move vector worked out in
  // ebProcessPostFunc is not a jump from the origin.
  m_vRunStart = m_vPrevPos = m_vPos = at;
  m_Modules.m_MoveModule.m_vPos = at;
  m_Modules.m_CameraModule.setPriority(2);
}

void TEnemyFlea::draw() { m_pModelPtnChg->draw(); }

// Only records the request. It is acted on when a hop ends, on arrival or in startMove, so a flea
// waiting between two hops still makes the next hop before it leaps.
void TEnemyFlea::attack(const _sVector3d& screen) {
  if (m_iMode == MODE_END) return;
  m_bAttack = true;
  m_vAttackPos = screen;
}

void TEnemyFlea::startMove() {
  if (m_iMode == MODE_END) return;
  // A pending attack wins over a new run. Otherwise the run begins in the wait mode, which starts
  // the first hop once m_iWait has passed.
  if (m_bAttack) {
    m_iMode = MODE_LEAP_SETUP;
    return;
  }
  m_vRunStart = m_vPos;
  setMode(MODE_WAIT);
}

void TEnemyFlea::startDeath() {
  if (m_iMode == MODE_END) return;
  setMode(MODE_KNOCK_SETUP);
  m_Modules.m_CameraModule.setPriority(0);
}

// Each call makes at most one mode change. A run alternates WAIT and HOP until ARRIVED; an attack
// goes LEAP_SETUP, LEAP, HIT_DONE, SINKING, SINKING_OUT, END; a knock-off goes KNOCK_SETUP,
// KNOCKED, END.
void TEnemyFlea::ebProcessAIFunc() {
  switch (m_iMode) {
    case MODE_HOP:
      // The + 1 keeps the mode while the count equals m_iHopFrame, the count at which t is 1 and
      // the flea stands on m_vHopEnd.
      if (m_iModeCount < m_iHopFrame + 1) break;
      if (m_bAttack) {
        m_iMode = MODE_LEAP_SETUP;
        break;
      }
      ++m_iHopDone;
      // The pause is 4 or 5 counts while runs remain and none on the last run.
      m_iWait = m_iRunCount < m_iRunMax ? 4 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u) : 0;
      setMode(MODE_WAIT);
      break;
    case MODE_WAIT:
      if (m_iModeCount < m_iWait) break;
      // The hop number is truncated to an integer: 3.0 gives arrival after three landings, and 0
      // gives arrival without a hop. The exact test for zero also protects the division by the
      // hops left in startHop.
      if (static_cast<int>(m_fJumpNum) - m_iHopDone == 0) {
        m_iHopDone = 0;
        setMode(MODE_ARRIVED);
      } else {
        startHop();
      }
      break;
    case MODE_ARRIVED:
      if (m_bAttack) m_iMode = MODE_LEAP_SETUP;
      break;
    case MODE_LEAP_SETUP:
      setupLeap();
      break;
    case MODE_LEAP:
      // With m_iAttackFrame at 40 the hit is dealt at count 41, after the arc has reached its end.
      if (m_iModeCount <= m_iAttackFrame) break;
      m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{0}, VRBEnemyAttackModule::POSTYPE_SCREEN,
                                         m_vAttackTarget, 0);
      setMode(MODE_HIT_DONE);
      break;
    case MODE_KNOCK_SETUP:
      setupKnockOff();
      break;
    case MODE_KNOCKED:
      if (m_iModeCount >= m_iHopFrame) setMode(MODE_END);
      break;
    case MODE_HIT_DONE:
      setMode(MODE_SINKING);
      m_Modules.m_CameraModule.setPriority(0);
      break;
    case MODE_SINKING:
      if (m_iModeCount < 15) break;
      // Closes the attack opened by beginAttack in setupLeap, 15 counts into the sinking; the flea
      // sinks 10 more before it ends.
      m_Modules.m_AttackModule.endAttack();
      setMode(MODE_SINKING_OUT);
      break;
    case MODE_SINKING_OUT:
      if (m_iModeCount >= 10) setMode(MODE_END);
      break;
    default:
      break;
  }
}

void TEnemyFlea::startHop() {
  const int n = static_cast<int>(m_fJumpNum) - m_iHopDone;
  const acpCamera* camera = gEnemyManager_getCam();
  const _sVector3d eye = camera != nullptr ? camera->vPosition : _sVector3d::zero;
  const float d = length({m_vPos.x - eye.x, m_vPos.y - eye.y, m_vPos.z - eye.z});
  // Distance adds up to 4, reached at 15 units from the camera. At 7.5 units with a random value
  // of 0.5 the height is 2 + 5 + 6 = 13.
  m_fJumpHight = 4.0f * std::min(d, 15.0f) / 15.0f + 10.0f * ov::_sRandom::getRandMT_F32() + 6.0f;

  m_vHopStart = m_vPos;
  // Each hop covers an equal share of what is left: for 30 units in three hops, 1/3 of 30, 1/2 of
  // 20, then all of the last 10. Since it measures from the present position, a landing moved by
  // the ground is made up for by later hops.
  const float share = 1.0f / static_cast<float>(n);
  m_vHopEnd = {m_vPos.x + (m_vEndPos.x - m_vPos.x) * share, m_vPos.y + (m_vEndPos.y - m_vPos.y) * share,
               m_vPos.z + (m_vEndPos.z - m_vPos.z) * share};
  // Looks for ground from 100 below to 20 above the planned landing and lands on the point found.
  // Without a check module or a hit the straight-line point stands.
  if (m_Modules.m_pCheckModule != nullptr &&
      m_Modules.m_pCheckModule->getCollisionL({m_vHopEnd.x, m_vHopEnd.y - 100.0f, m_vHopEnd.z},
                                              {m_vHopEnd.x, m_vHopEnd.y + 20.0f, m_vHopEnd.z}) != 0) {
    m_vHopEnd = *vrbGetColliPosRef();
  }
  const _sMatrix34& book = m_pModelPtnChg->m_Matrix;
  m_fDirY = yawTo({book.m[0][3], book.m[1][3], book.m[2][3]}, m_vHopEnd);
  vrbAudio_request3d_add_base(kHopCue, 0, m_vPos, false, false);
  // A flea tuned from outside may have fewer frames than hops: every hop
  // takes at least one frame, so its progress never divides by zero.
  m_iHopFrame = std::max(1, m_iMoveFrame / std::max(1, static_cast<int>(m_fJumpNum)));
  setMode(MODE_HOP);
}

void TEnemyFlea::setupLeap() {
  // The screen target is copied, so a later attack() call cannot shift the point this leap hits.
  m_vAttackTarget = m_vAttackPos;
  _sVector3d world;
  VRBEnemyBase::getUnProject(&world, &m_vAttackPos, &_sMatrix34::unit);
  m_vFlyFrom = m_vPos;
  m_iAttackFrame = 40;
  m_vFlyTo = world;
  // The arc grows with the target's screen y: half the draw height gives 4.5.
  m_fJumpHight = m_vAttackPos.y / VRBEnemyBase::getDrawSizeY() * 9.0f;
  const float r1 = ov::_sRandom::getRandMT_F32();
  const float r2 = ov::_sRandom::getRandMT_F32();
  const float r3 = ov::_sRandom::getRandMT_F32();
  // The three tilts are drawn once and stay fixed for the whole leap, up to 20 degrees either way
  // on X and Z and 40 on Y. A random value of 0.75 gives 10 degrees here and 20 on Y.
  m_fSpinX = (40.0f * r1 - 20.0f) * kDegree;
  m_fSpinY = (80.0f * r2 - 40.0f) * kDegree;
  m_fSpinZ = (40.0f * r3 - 20.0f) * kDegree;
  m_Modules.m_AttackModule.beginAttack();
  setMode(MODE_LEAP);
}

void TEnemyFlea::setupKnockOff() {
  const float side = (ov::_sRandom::getRandMT_U32() & 1u) != 0 ? -1.0f : 1.0f;
  const acpCamera* camera = gEnemyManager_getCam();
  const _sVector3d eye = camera != nullptr ? camera->vPosition : _sVector3d::zero;
  const _sVector3d d = {eye.x - m_vPos.x, eye.y - m_vPos.y, eye.z - m_vPos.z};
  // D x (0, 1, 0): across the line of sight, level.
  _sVector3d q = {-d.z * side, 0, d.x * side};
  // Length of the throw sideways. A flea straight ahead at z = -50 of a camera at the origin, with
  // side 1 and a random value of 0.5, is thrown 25 units to -x, with an arc 20 high.
  const float s = 20.0f + 10.0f * ov::_sRandom::getRandMT_F32();
  const float len = length(q);
  // The length is zero when the camera is exactly above, below or at the flea; it then goes up and
  // down on the spot instead of dividing by zero.
  q = len > 0 ? _sVector3d{q.x / len * s, 0, q.z / len * s} : _sVector3d::zero;
  m_vFlyFrom = m_vPos;
  m_vFlyTo = {m_vPos.x + q.x, m_vPos.y, m_vPos.z + q.z};
  m_fJumpHight = 0.8f * s;
  // The hop's frame counter is reused for the knock-off, here 30 to 49 frames.
  m_iHopFrame = 30 + static_cast<int>(ov::_sRandom::getRandMT_U32() % 20u);
  m_iMode = MODE_KNOCKED;
}

// Copies the rotation only; the translation is written at the end of ebProcessMotionFunc.
void TEnemyFlea::placeBook(const _sMatrix34& rotation) {
  _sMatrix34& book = m_pModelPtnChg->m_Matrix;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) book.m[r][c] = rotation.m[r][c];
  }
}

void TEnemyFlea::ebProcessMotionFunc() {
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  switch (m_iMode) {
    case MODE_HOP: {
      const float t = static_cast<float>(m_iModeCount) / static_cast<float>(m_iHopFrame);
      _sVector3d p = lerp(m_vHopStart, m_vHopEnd, t);
      // A parabola that is zero at both ends and peaks at m_fJumpHight: t = 0.25 gives three
      // quarters of it, t = 0.5 all of it.
      p.y += 4.0f * m_fJumpHight * t * (1.0f - t);
      // The forward pitch starts at zero at mid-hop, so it joins without a jerk, and grows to
      // about 32 degrees at t = 0.75 and 45 at t = 1.
      placeBook(t > 0.5f ? mul(rotYFlea(m_fDirY), pitchAfterMid(t)) : rotYFlea(m_fDirY));
      m_vPrevPos = m_vPos;
      m_vPos = p;
      break;
    }
    case MODE_WAIT:
    case MODE_ARRIVED: placeBook(rotYFlea(m_fDirY)); break;
    case MODE_LEAP: {
      const float t = static_cast<float>(m_iModeCount) / static_cast<float>(m_iAttackFrame);
      _sVector3d p = lerp(m_vFlyFrom, m_vFlyTo, t);
      p.y += std::sin(t * kPiFlea) * m_fJumpHight;
      const _sMatrix34 spin = mul(mul(rotZ(m_fSpinZ), rotYFlea(m_fSpinY)), rotXFlea(m_fSpinX));
      const _sMatrix34& book = m_pModelPtnChg->m_Matrix;
      // The book still holds the position of the previous call here, so the heading is taken from
      // there. In the product below the spin acts first, then the pitch, then this turn.
      const _sMatrix34 turn = rotYFlea(yawTo({book.m[0][3], book.m[1][3], book.m[2][3]}, m_vFlyTo));
      placeBook(t > 0.5f ? mul(mul(turn, pitchAfterMid(t)), spin) : mul(turn, spin));
      m_vPos = p;
      break;
    }
    case MODE_KNOCK_SETUP:
    case MODE_KNOCKED: {
      const float t = static_cast<float>(m_iModeCount) / static_cast<float>(std::max(1, m_iHopFrame));
      _sVector3d p = lerp(m_vFlyFrom, m_vFlyTo, t);
      p.y += std::sin(t * kPiFlea) * m_fJumpHight;
      if (m_Modules.m_pCheckModule != nullptr) {
        const VRBCollisionCheckModule& check = *m_Modules.m_pCheckModule;
        const _sVector3d below = {p.x, p.y - 1000.0f, p.z};
        // No hit below but one on the longer line means the flea is under the ground, and it is
        // lifted onto it. With ground at 0 and p.y = -5, the line from -1005 to -5 misses and the
        // one up to 995 hits.
        if (check.getCollisionL(below, p) == 0 && check.getCollisionL(below, {p.x, p.y + 1000.0f, p.z}) != 0) {
          p = *vrbGetColliPosRef();
        }
      }
      m_vPrevPos = m_vPos;
      m_vPos = p;
      break;
    }
    case MODE_HIT_DONE:
    case MODE_SINKING:
    case MODE_SINKING_OUT:
      m_vPos.y -= 1.0f;
      break;
    default:
      break;
  }
  // Reached from every mode, so the model, and the collision bound to its matrix, follow m_vPos
  // even where no rotation was set.
  _sMatrix34& book = m_pModelPtnChg->m_Matrix;
  book.m[0][3] = m_vPos.x;
  book.m[1][3] = m_vPos.y;
  book.m[2][3] = m_vPos.z;
}

int TEnemyFlea::modelOfMode(int mode) {
  // mode:          0   1  2  3  4  5  6  7  8  9 10 11 12 13
  constexpr int kModel[] = {-1, 1, 1, 0, 0, 2, 2, 3, 3, 3, 2, 2, 2, -1};
  // Modes outside the table answer -1 like the first and last entries, and the post step then
  // keeps the current model.
  return mode >= 0 && mode < static_cast<int>(std::size(kModel)) ? kModel[mode] : -1;
}

// Must follow the motion step: it passes the new position on to the move module and takes move and
// speed from the difference to m_vPrevPos.
void TEnemyFlea::ebProcessPostFunc() {
  const int model = modelOfMode(m_iMode);
  if (model >= 0) m_pModelPtnChg->m_iNow = model;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.m_vPos = m_vPos;
  move.m_vMove = {m_vPos.x - m_vPrevPos.x, m_vPos.y - m_vPrevPos.y, m_vPos.z - m_vPrevPos.z};
  move.m_fSpeed = length(move.m_vMove);
}

void TEnemyFlea::beginDeathFunc() {
  if (m_pFleaGroup != nullptr && m_pFleaGroup->getFleaLiveNum() <= 1) {
    // The last of the swarm: its own cue and the all-dead effect instead of
    // the standard death sounds and effect.
    setBeginDeathCtrlBit(kAllDeadSkip);
    // This is the position last passed on by ebProcessPostFunc, not m_vPos itself.
    const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
    vrbAudio_request3d_add_base(kAllDeadCue, 0, at, false, false);
    if (g_pFenwirth != nullptr) g_pFenwirth->beginAllDeathEffect(this, at);
  }
  m_Modules.m_CameraModule.resetPriority();
  // Neither the AI nor the motion switch has a case for this mode, so a dead flea stays where it
  // is.
  m_iMode = MODE_DEAD;
}

// A hit and a death share one cue; other items answer -1.
int TEnemyFlea::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  return item == VRBEnemySoundModule::SE_ATTACK_HIT || item == VRBEnemySoundModule::SE_DEATH
             ? static_cast<int>(kHitCue)
             : -1;
}

VRBEnemyBase* new_EnemyFlea(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemyFlea(matrix, option);
}

VRBEnemyBase* new_EnemyFlea(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemyFlea(gEnemyManager_getCreateMatrixFromPos(position), option);
}
