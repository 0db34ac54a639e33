// The flea swarm: making fleas, runs, attack orders, the dead and the counts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sVector3d;

namespace {

// Level distance only: height differences between a flea and a pass point do not count toward
// arrival.
float horizontal(const _sVector3d& a, const _sVector3d& b) {
  const float x = b.x - a.x, z = b.z - a.z;
  return std::sqrt(x * x + z * z);
}

float r() { return ov::_sRandom::getRandMT_F32(); }
u32 u() { return ov::_sRandom::getRandMT_U32(); }

// Frames of a run: 25 to 34.
int runFrames() { return 25 + static_cast<int>(u() % 10u); }

// Camera priorities of mode_move: the first three fleas on the move are
// followed closely.
constexpr int kRaisedMax = 3;
constexpr int kPriorityRaised = 3;
constexpr int kPriorityOther = 1;

}  // namespace

FleaGroup::FleaGroup(int num, const _sVector3d* passPoint, int passPointNum) { init(num, passPoint, passPointNum); }

FleaGroup::~FleaGroup() {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pFlea[i] == nullptr) continue;
    m_pFlea[i]->setTerminate(true);
    release(i);
  }
}

// Leaves the counts alone, so each caller adjusts those that apply to its case.
void FleaGroup::release(int slot) {
  if (m_pFlea[slot] != nullptr) m_pFlea[slot]->setFleaGroup(nullptr);
  m_pFlea[slot] = nullptr;
}

int FleaGroup::init(int num, const _sVector3d* passPoint, int passPointNum) {
  // A refused set-up leaves an empty group that its manager deletes at its
  // next update, never counts of an earlier set-up.
  m_iMode = 0;
  m_iFleaNum = m_iFleaLiveNum = m_iFleaMakeNum = m_iFleaStartNum = m_iFleaDeathNum = m_iFleaAwayNum = 0;
  // makeFlea reads points 0 and 1 without a check, so a shorter list has to be refused here.
  if (num > kSlots || passPoint == nullptr || passPointNum < 2) return 0;

  m_fRadius = 3;
  // The slots are cleared without ending their fleas, so init expects a group that holds none.
  for (TEnemyFlea*& slot : m_pFlea) slot = nullptr;
  m_pPassPoint = passPoint;
  m_iPassPointNum = passPointNum;
  m_iFleaStartNum = std::max(0, num);
  m_iMode = 1;

  const acpCamera* camera = gEnemyManager_getCam();
  const float range = camera != nullptr ? camera->fFar - camera->fNear : 0.0f;
  // With r() from 0 to 1 the point keeps off the screen's edges: on a width of 1000, x falls
  // between 100 and 900.
  const float x = (0.79999995f * r() + 0.1f) * VRBEnemyBase::getDrawSizeX();
  const float y = (0.6f * r() + 0.2f) * VRBEnemyBase::getDrawSizeY();
  m_vAttackPos = {x, y, range != 0 ? 10.0f / range : 0.0f};
  // The first flea has to exist before the first calc, which would otherwise see a count of 0 and
  // drop the mode to 0.
  if (m_iFleaStartNum > 0) makeFlea();
  return 1;
}

bool FleaGroup::fiatDestination(_sVector3d* out, const _sVector3d* from, const _sVector3d* p, bool nearPoint) {
  float a = m_fRadius;
  const float d = horizontal(*from, *p);
  // Past 20 units the capped term is 1, so the usual radius of 3 becomes 4.
  if (!nearPoint && d > kRunLength) a += std::min(1.0f, 0.6f * d);
  const float theta = 360.0f * r() * (std::numbers::pi_v<float> / 180.0f);
  const float spread = r() * a;
  const _sVector3d target = {p->x + std::sin(theta) * spread, p->y, p->z + std::cos(theta) * spread};
  const _sVector3d v = {target.x - from->x, target.y - from->y, target.z - from->z};
  const float len = std::sqrt(v.x * v.x + v.z * v.z);
  if (nearPoint || len < kRunLength) {
    *out = target;
    return true;
  }
  // len is at least 20 here, so the division is sound. With len 50 and r() 0.5, s is 24.5 and the
  // run covers 49% of the way, at the height of from.
  const float s = std::min(len, kRunLength + 9.0f * r());
  *out = {from->x + v.x * s / len, from->y, from->z + v.z * s / len};
  return false;
}

// Height counts here, unlike in horizontal. A leg of 70 gives 3 runs, one of 10 still gives 1.
int FleaGroup::fiatJumpNum(const _sVector3d* a, const _sVector3d* b) {
  const _sVector3d d = {b->x - a->x, b->y - a->y, b->z - a->z};
  return std::max(1, static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / kRunLength));
}

// m_iFleaMakeNum is both the total made and the next slot, so a slot is not reused after its flea
// leaves.
void FleaGroup::makeFlea() {
  if (m_iFleaMakeNum >= kSlots) return;
  const float R = m_fRadius;
  const float r1 = r();
  const float r2 = r();
  _sVector3d start = {point(0).x + 2 * R * r1 - R, point(0).y, point(0).z + 2 * R * r2 - R};
  _sVector3d end;
  fiatDestination(&end, &start, &point(1), false);
  // The run's end is already chosen, so a collision hit moves the start only.
  if (vrbGetCollisionV(start, -1) != 0) start = *vrbGetColliPosRef();

  auto* flea = new TEnemyFlea(gEnemyManager_getCreateMatrixFromPos(start), nullptr);
  flea->setEndPos(end);
  flea->setDestination(1);
  flea->m_iRunMax = fiatJumpNum(&point(0), &point(1));
  // Each run is one hop; mode_move does not set this number again.
  flea->setJumpNum(1);
  flea->setMoveFrame(runFrames());
  flea->startMove();

  flea->setFleaGroup(this);
  ++m_iFleaNum;
  m_pFlea[m_iFleaMakeNum++] = flea;
  ++m_iFleaLiveNum;
}

void FleaGroup::mode_move() {
  int raised = 0;
  for (TEnemyFlea* f : m_pFlea) {
    if (f == nullptr) continue;
    VRBEnemyCameraModule& camera = f->m_Modules.m_CameraModule;
    const int mode = f->getMode();
    const bool moving = mode == TEnemyFlea::MODE_HOP || mode == TEnemyFlea::MODE_WAIT ||
                        mode == TEnemyFlea::MODE_ARRIVED;
    // Slot order decides which moving fleas are raised. Of the rest, those with priority 0 keep
    // it.
    if (moving && raised < kRaisedMax) {
      camera.setPriority(kPriorityRaised);
      ++raised;
    } else if (camera.m_iPriority != 0) {
      camera.setPriority(kPriorityOther);
    }

    if (mode == TEnemyFlea::MODE_ARRIVED) {
      ++f->m_iRunCount;
      const _sVector3d p = point(f->m_iDestination);
      // Both tests must hold: a flea that has made its runs but is still outside the radius gets
      // further runs at the same point.
      if (horizontal(f->m_vPos, p) <= m_fRadius && f->m_iRunCount >= f->m_iRunMax) {
        if (f->m_iDestination + 1 < m_iPassPointNum) {
          const int from = f->m_iDestination++;
          f->m_iRunCount = 0;
          f->m_iRunMax = fiatJumpNum(&point(from), &point(f->m_iDestination));
        } else {
          // The cast comes before the subtraction because u() is unsigned; the offset is -64 to 63
          // pixels.
          const int dx = static_cast<int>(u() % 128u) - 64;
          const int dy = static_cast<int>(u() % 128u) - 64;
          f->attack({m_vAttackPos.x + static_cast<float>(dx), m_vAttackPos.y + static_cast<float>(dy),
                     m_vAttackPos.z});
        }
      }
      // Judged after a possible change of leg. With m_iRunMax 3, the third run aims at the point
      // itself, and so does any later one. Such a run uses the plain radius of 3, so its end meets
      // the arrival test above.
      const bool nearPoint = f->m_iRunCount + 1 >= f->m_iRunMax;
      const _sVector3d from = {f->m_vPos.x, p.y, f->m_vPos.z};
      _sVector3d end;
      fiatDestination(&end, &from, &point(f->m_iDestination), nearPoint);
      f->setEndPos(end);
      f->setMoveFrame(runFrames());
      // After an attack order this same call starts the leap instead of a run.
      f->startMove();
    } else if (mode == TEnemyFlea::MODE_DEAD) {
      f->startDeath();
      ++m_iFleaDeathNum;
      // A shot flea stops counting as live now but stays in m_iFleaNum until calc finds it ended,
      // which keeps the group from being deleted during the last hop.
      --m_iFleaLiveNum;
    }
  }
}

// A flea found in no slot changes nothing, so the counts move once per flea.
void FleaGroup::destMember(TEnemyFlea* flea) {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pFlea[i] != flea) continue;
    release(i);
    --m_iFleaLiveNum;
    --m_iFleaNum;
    ++m_iFleaAwayNum;
    return;
  }
}

void FleaGroup::calc() {
  if (m_iFleaNum <= 0) m_iMode = 0;
  for (int i = 0; i < kSlots; ++i) {
    TEnemyFlea* f = m_pFlea[i];
    if (f == nullptr || !f->isEnd()) continue;
    f->setTerminate(true);
    // Nulling the group pointer keeps the flea's destructor from leaving the group a second time.
    release(i);
    --m_iFleaNum;
    ++m_iFleaAwayNum;
  }
  // A swarm of 50 has one flea from init and needs ten updates for the other 49. New fleas pass
  // through mode_move in the same update.
  for (int made = 0; made < kMakePerUpdate && m_iFleaMakeNum < m_iFleaStartNum; ++made) makeFlea();
  mode_move();
}
