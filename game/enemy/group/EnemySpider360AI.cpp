// The 360-degree spiders' AI: the script's command queue, the approach to
// a destination ahead of the camera, the attack check, the wait for an
// attack slot, the wait at the spider boss and the missile flight.
#include <algorithm>
#include <cmath>

#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
constexpr float k360Ahead = 50.0f;        // the destination in front of the camera
constexpr float k360Cling = 50.0f;        // and the reach down to the surface there
constexpr s32 k360DstMask = 0x24100;      // all-direction land, enemy wall and land
constexpr float k360AmenboDrop = 100.0f;  // the amenbo's target dropped onto what is under it
constexpr float k360BandNear2 = 6400.0f, k360BandFar2 = 10000.0f;  // the amenbo's band, 80 to 100
constexpr float k360BandMiddle = 90.0f;
constexpr float k360Arrival = 30.0f;  // the amenbo's arrival radius
constexpr int k360Every = 30;
constexpr float k360Head = 10.0f;  // the sight line to the camera ends this far above the spider
constexpr int k360WaitGiveUp = 60;
constexpr int k360ApproachPriority = 3;
constexpr int k360AppearAttackPriority = 5;
constexpr int k360BossKind = 22;
constexpr float k360MissileFrozen = 0.0001f;

_sVector3d camPos() {
  const _sVector3d* c = gEnemyManager_getCamPos();
  return c != nullptr ? *c : _sVector3d::zero;
}
_sVector3d viewAxis(int c) {
  const _sMatrix34* v = gEnemyManager_getViewMatrixInv();
  return v != nullptr ? _sVector3d{v->m[0][c], v->m[1][c], v->m[2][c]} : _sVector3d{0, 0, c == 2 ? 1.0f : 0.0f};
}
_sVector3d translationOf(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
}  // namespace

const SpiderBossAnchors* TEnemySpider360::bossAnchors() {
  return dynamic_cast<const SpiderBossAnchors*>(gEnemyManager_getEnemy(k360BossKind));
}

void TEnemySpider360::setDstPos() {
  const _sVector3d camera = camPos();
  if (m_iDstMode == 1) {
    lockAttackPos();
    m_vecDstOffset = *gEnemyManager_getAttackPosition(std::max(m_iAttackPos, 0)) - camera;
    return;
  }
  m_vecDstOffset = viewAxis(2) * -k360Ahead;
  const _sVector3d p = camera + m_vecDstOffset;
  const _sVector3d down = p - m_Modules.m_SOModule.getVecUp() * k360Cling;
  // The query takes the segment's end first: it runs from P down, so that
  // it meets the surface's front face.
  if (vrbGetCollisionL(down, p, k360DstMask) != 0) m_vecDstOffset = *vrbGetColliPosRef() - camera;
}

void TEnemySpider360::beginToAttackFunc() {
  setDstPos();
  if (m_eAIMode != DEATH && m_eAIMode != TO_ATTACK) setAIMode(TO_ATTACK);
  if (m_eType == TYPE_360AMENBO) return;
  if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(k360ApproachPriority);
  m_Modules.m_CameraModule.m_iExtra = 0;
}

void TEnemySpider360::endApproach() {
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  if (attack.isToAttack()) attack.endToAttack();
}

void TEnemySpider360::startAttack() {
  endApproach();
  m_Modules.m_AttackModule.beginAttack();
}

// Out of its band the amenbo walks back into it, to a point on its own
// side of the camera, short of the band's middle by its arrival radius
// whichever way it comes. A walk to the camera itself, as it would be
// first thought, carries it through the band to under the camera, nearer
// than the band, from where it would only walk to the camera again and
// never strike.
void TEnemySpider360::queueWalkToBand() {
  const _sVector3d camera = camPos();
  _sVector3d out = m_Modules.m_MoveModule.m_vPos - camera;
  out.y = 0.0f;
  if (dot(out, out) <= kTinyLength2) out = {-viewAxis(2).x, 0.0f, -viewAxis(2).z};
  const float l = length(out);
  const float to = getSqDistToCamera() > k360BandFar2 ? k360BandMiddle - k360Arrival : k360BandMiddle + k360Arrival;
  m_listCommand.push_back({1, l > kTinyLength2 ? camera + out * (to / l) : camera});
}

void TEnemySpider360::commandQueue() {
  while (!m_listCommand.empty()) {
    const SCommand& head = m_listCommand.front();
    if (head.type == 1) {
      if (m_eAIMode != MOVE_TO_TARGET) {
        endAttack();
        endApproach();
        setAIMode(MOVE_TO_TARGET);
        m_bCommandRun = false;
      }
      m_vecTgtPos = head.pos;
      if (!m_bCommandRun) break;
      m_listCommand.pop_front();
      m_iCommandCnt = 0;
      m_bCommandRun = false;
      if (m_listCommand.empty()) {
        setAIMode(TO_WAIT);
        break;
      }
    } else if (head.type == 2) {
      setAIMode(ATTACK_WAIT);
      m_listCommand.pop_front();
      m_iCommandCnt = 0;
      break;
    } else if (head.type == 3) {
      setAIMode(WAIT);
      break;
    } else {
      g_dbgConsole.printf("%d unknown command\n", head.type);
      break;
    }
  }
  m_iCommandCnt = m_listCommand.empty() ? 0 : m_iCommandCnt + 1;
}

void TEnemySpider360::moveToTarget() {
  if (m_eType != TYPE_360AMENBO) {
    m_bCommandRun = AImoveToWorldPos(m_vecTgtPos, false);
    return;
  }
  _sVector3d p = m_vecTgtPos;
  if (vrbGetCollisionL(p - m_Modules.m_SOModule.getVecUp() * k360AmenboDrop, p, -1) != 0) p = *vrbGetColliPosRef();
  m_bCommandRun = AImoveToWorldPos(p, false);
  if (getSqDistToCamera() > k360BandFar2 && m_iAIModeCnt % k360Every == 1) queueWalkToBand();
}

void TEnemySpider360::approach360() {
  if (m_iAIModeCnt % k360Every == k360Every - 1) setDstPos();
  m_vecDstPos = m_vecDstOffset + camPos();
  if (AImoveToWorldPos(m_vecDstPos, false)) attackCheck();
}

void TEnemySpider360::approachAmenbo() {
  const float d2 = getSqDistToCamera();
  if (d2 > k360BandFar2 || d2 < k360BandNear2) {
    if (m_iAIModeCnt % k360Every == 1) queueWalkToBand();
    return;
  }
  if (isInScreen(&m_Modules.m_MoveModule.m_vPos, 0, 0, -1, 0.0f)) attackCheck();
}

void TEnemySpider360::attackCheck() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  if (!move.m_bOnGround) return;
  if (!gEnemyManager_canInAttack(this)) {
    if (m_eType != TYPE_360AMENBO && m_eType != TYPE_SPIDER5) setAIMode(ATTACK_WAIT);
    return;
  }
  if (isInScreen(&move.m_vPos, 0, 0, -1, 0.0f)) {
    const _sVector3d head = move.m_vPos + _sVector3d{0.0f, k360Head, 0.0f};
    if (m_Collision.m_CheckModule.getCollisionL(camPos(), head) == 0) startAttack();
    return;
  }
  endApproach();
  m_Modules.m_AttackModule.beginToAttack();
  if (++m_iOutOfScreenCnt > kOutOfScreenLimit) {
    g_dbgConsole.printf("timeout (out of screen)\n");
    startAttack();
  }
}

void TEnemySpider360::attackWait() {
  if (isInScreen(&m_Modules.m_MoveModule.m_vPos, 0, 0, -1, 0.0f)) {
    if (gEnemyManager_canInAttack(this)) startAttack();
    return;
  }
  // Off screen the wait runs at double speed.
  if (++m_iAIModeCnt > k360WaitGiveUp) {
    endAttack();
    endApproach();
    m_Modules.m_AttackModule.beginToAttack();
  }
}

float TEnemySpider360::missileCurve(float t) {
  const float s = t >= 0.5f ? t : 0.5f * std::sqrt(std::sqrt(2.0f * std::max(t, 0.0f)));
  return std::clamp(s, 0.0f, 1.0f);
}

void TEnemySpider360::missileFlight() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  m_sight.calc();
  m_sight.setLife(m_Modules.m_LifeModule.m_fLife);
  const float duration = static_cast<float>(std::max(m_sight.timeUpCount, 1));
  const float s = missileCurve(static_cast<float>(m_sight.counter) / duration);
  _sVector3d a, b;
  getUnProjectXYZ(&a, &m_vecMissileStart, -1, nullptr);
  getUnProjectXYZ(&b, &m_vecMissileTarget, -1, nullptr);
  const _sVector3d o1 = {0, 100, 0};
  const _sVector3d o2 = viewAxis(2) * -1.0f;
  _sVector3d q;
  getBezierPos(&q, &a, &b, s, &o1, &o2);

  move.m_vMove = _sVector3d::zero;
  move.m_bSkipOnce = true;
  // The pelvis, not the model's origin, follows the curve.
  const _sMatrix34* offset = so.getNodeWorldMatrix("offset");
  const _sMatrix34* pelvisWorld = so.getNodeWorldMatrix("j_pelvis");
  if (offset != nullptr && pelvisWorld != nullptr) q = q + translationOf(*offset) - translationOf(*pelvisWorld);
  if (_sMatrix34* world = so.getWorldMatrix(0)) {
    world->m[0][3] = q.x;
    world->m[1][3] = q.y;
    world->m[2][3] = q.z;
  }
  move.m_vPos = q;
  ov::_sNode* node = so.getSceneNode("j_pelvis");
  if (node != nullptr && node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
    auto* pelvis = static_cast<ov::_sSceneNode*>(node);
    const _sVector3d& r = m_vecDeathRotAxis;
    const float k = m_fDeathRotSpd;
    const _sMatrix34 tilted = pelvis->mtxL * vrbAxisRotation({0, 1, 0}, r.y * k) *
                              vrbAxisRotation({1, 0, 0}, r.x * k) * vrbAxisRotation({0, 0, 1}, r.z * k);
    pelvis->setLocalMatrix(&tilted);
  }
  so.setFrameSpeed(k360MissileFrozen);
  if (s < 1.0f) return;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  attack.beginAttack();
  attack.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(0), VRBEnemyAttackModule::POSTYPE_SCREEN,
                   m_vecMissileTarget, 0.0f);
  endAttack();
  m_sight.del();
  setTerminate(true);
}

void TEnemySpider360::ebProcessAIFunc() {
  commandQueue();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_eAIMode) {
    case NONE:
    case TO_WAIT:
      m_iOutOfScreenCnt = 0;
      m_Modules.m_AttackModule.beginToAttack();
      break;
    case MOVE_TO_TARGET: moveToTarget(); break;
    case TO_ATTACK:
      if (m_eType == TYPE_360AMENBO) {
        approachAmenbo();
      } else {
        approach360();
      }
      break;
    case ATTACK_WAIT: attackWait(); break;
    case ATTACK:
      if (!so.isInAction()) {
        endAttack();
        setAIMode(TO_WAIT);
      }
      break;
    case DEATH:
      endApproach();
      endAttack();
      break;
    case APPEAR:
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_SHOW) setAIMode(TO_WAIT);
      break;
    case APPEARATTACK:
      if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(k360AppearAttackPriority);
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_APPEAR_ATTACK) setAIMode(TO_WAIT);
      break;
    case MISSILE_WAIT:
      if (const SpiderBossAnchors* boss = bossAnchors()) {
        if (const _sVector3d* anchor = boss->getMinionAnchor(m_iMissileWaitSlot)) AImoveToWorldPos(*anchor, false);
      }
      break;
    case MISSILE: missileFlight(); break;
    default: break;  // WALKAWAY, WAIT
  }
  ++m_iAIModeCnt;
  ++m_iAICnt;
}
