#include "game/object/ObjPhysicsCore.h"

#include <cmath>

#include "engine/task/IdManager.h"

using ov::_sSerial::_sVector3d;
using Terminal = TVrbObjModulePhysicsCoreTerminal;

TVrbObjModulePhysicsCoreTerminal* TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal = nullptr;
int TVrbObjModulePhysicsCoreTerminal::s_iCount = 0;
int TVrbObjModulePhysicsCoreTerminal::s_iCountTotal = 0;

namespace {

constexpr float kEpsObjPhysicsTerminal = VrbObjModulePhysicsCore::kEpsilon;
// The squared distance within which a neighbour of another owner replaces
// the fallback partner.
constexpr float kFarthestSquared = 10000000.0f;

_sVector3d positionOf(const VrbObjModulePhysicsCore& core) {
  return {core.m_matWorld.m[0][3], core.m_matWorld.m[1][3], core.m_matWorld.m[2][3]};
}
float distanceSquared(const Terminal::_sCell& a, const Terminal::_sCell& b) {
  const _sVector3d d = positionOf(*a.m_pCore) - positionOf(*b.m_pCore);
  return ov::_sSerial::dot(d, d);
}
bool ownerLives(const Terminal::_sCell& cell) {
  return cell.m_iTaskID > 0 && ov::_sIdManager::get(static_cast<u32>(cell.m_iTaskID)) != nullptr;
}

}  // namespace

TVrbObjModulePhysicsCoreTerminal::TVrbObjModulePhysicsCoreTerminal() : _acpTask(LINK_GROUP_TAIL) {
  attachProc(_acpTaskManager::LEVEL_CALC, &Terminal::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &Terminal::draw);
  s_pPhysicsCoreTerminal = this;
}

TVrbObjModulePhysicsCoreTerminal::~TVrbObjModulePhysicsCoreTerminal() {
  finish();
  if (s_pPhysicsCoreTerminal == this) s_pPhysicsCoreTerminal = nullptr;
}

void Terminal::add(VrbObjModulePhysicsCore* core, int taskID) {
  if (s_pPhysicsCoreTerminal == nullptr) new TVrbObjModulePhysicsCoreTerminal;
  Terminal* terminal = s_pPhysicsCoreTerminal;
  _sCell* cell = new _sCell{core, taskID, s_iCountTotal, terminal->m_pCellHead, nullptr};
  if (terminal->m_pCellHead != nullptr) terminal->m_pCellHead->m_pPrev = cell;
  terminal->m_pCellHead = cell;
  ++s_iCountTotal;
  ++s_iCount;
}

void Terminal::unlink(_sCell* cell) {
  if (cell->m_pPrev != nullptr) cell->m_pPrev->m_pNext = cell->m_pNext;
  else m_pCellHead = cell->m_pNext;
  if (cell->m_pNext != nullptr) cell->m_pNext->m_pPrev = cell->m_pPrev;
  delete cell;
  --s_iCount;
}

void Terminal::finish() {
  while (m_pCellHead != nullptr) unlink(m_pCellHead);
}

void Terminal::dellByTaskId(int taskID) {
  Terminal* terminal = s_pPhysicsCoreTerminal;
  if (terminal == nullptr) return;
  for (_sCell* cell = terminal->m_pCellHead; cell != nullptr;) {
    _sCell* next = cell->m_pNext;
    if (cell->m_iTaskID == taskID) terminal->unlink(cell);
    cell = next;
  }
}

template <typename Push>
void Terminal::blast(const Vec3& centre, float radius, Push push) {
  if (s_pPhysicsCoreTerminal == nullptr) return;
  for (_sCell* cell = s_pPhysicsCoreTerminal->m_pCellHead; cell != nullptr; cell = cell->m_pNext) {
    if (ov::_sIdManager::get(static_cast<u32>(cell->m_iTaskID)) == nullptr) continue;
    const Vec3 away = positionOf(*cell->m_pCore) - centre;
    const float squared = ov::_sSerial::dot(away, away);
    if (squared > radius * radius) continue;
    push(*cell->m_pCore, squared > kEpsObjPhysicsTerminal ? away * (1.0f / std::sqrt(squared)) : _sVector3d::unitPY);
  }
}

void Terminal::addV(Vec3 velocity, Vec3 centre, float radius) {
  blast(centre, radius, [&](VrbObjModulePhysicsCore& core, const Vec3&) { core.m_vVelocity += velocity; });
}
void Terminal::addVPos(float speed, Vec3 centre, float radius) {
  blast(centre, radius, [&](VrbObjModulePhysicsCore& core, const Vec3& away) { core.m_vVelocity += away * speed; });
}
void Terminal::addA(Vec3 acceleration, Vec3 centre, float radius) {
  blast(centre, radius, [&](VrbObjModulePhysicsCore& core, const Vec3&) { core.m_vAccelWorld += acceleration; });
}
void Terminal::addAPos(float amount, Vec3 centre, float radius) {
  blast(centre, radius,
        [&](VrbObjModulePhysicsCore& core, const Vec3& away) { core.m_vAccelWorld += away * amount; });
}

void Terminal::calc() {
  for (_sCell* cell = m_pCellHead; cell != nullptr;) {
    _sCell* next = cell->m_pNext;
    if (!ownerLives(*cell)) unlink(cell);
    cell = next;
  }
  calcCollisionNearly();
  if (s_iCount <= 0) terminate();
}

Terminal::_sCell* Terminal::getMostNearlyCellPre(_sCell* a) {
  _sCell* partner = m_pCellHead == a ? nullptr : m_pCellHead;
  float best = kFarthestSquared;
  for (_sCell* b = a->m_pNext; b != nullptr; b = b->m_pNext) {
    if (b->m_iSerial == a->m_iSerial || b->m_iTaskID == a->m_iTaskID) continue;
    const float squared = distanceSquared(*a, *b);
    if (squared < best) {
      best = squared;
      partner = b;
    }
  }
  return partner;
}

Terminal::_sCell* Terminal::getMostNearlyCellAll(_sCell* a) {
  _sCell* partner = nullptr;
  float best = kFarthestSquared;
  for (_sCell* b = m_pCellHead; b != nullptr; b = b->m_pNext) {
    if (b->m_iSerial == a->m_iSerial || b->m_iTaskID == a->m_iTaskID) continue;
    const float squared = distanceSquared(*a, *b);
    if (squared < best) {
      best = squared;
      partner = b;
    }
  }
  return partner;
}

void Terminal::calcCollisionNearly() {
  clearbCollisionSqueezeAll(false);
  clearvCollisionSqueezeAll();
  cleariCollisionTaskIDAll();
  for (_sCell* a = m_pCellHead; a != nullptr; a = a->m_pNext) {
    _sCell* b = getMostNearlyCellPre(a);
    if (b == nullptr) continue;
    VrbObjModulePhysicsCore& bodyA = *a->m_pCore;
    VrbObjModulePhysicsCore& bodyB = *b->m_pCore;
    const Vec3 pa = positionOf(bodyA), pb = positionOf(bodyB);
    const Vec3 d = pa - pb;
    const float squared = ov::_sSerial::dot(d, d);
    const float dist = squared > kEpsObjPhysicsTerminal * kEpsObjPhysicsTerminal ? std::sqrt(squared) : 0.0f;
    const Vec3 n = squared > kEpsObjPhysicsTerminal ? d * (1.0f / dist) : _sVector3d::unitPY;
    const float overlap = bodyA.m_fSqueezeR + bodyB.m_fSqueezeR - dist;
    if (!(overlap > 0.00001f)) continue;
    const float mass = bodyA.m_fMass + bodyB.m_fMass;
    // Shared by mass: two (nearly) massless bodies have no share to give.
    if (!(mass > kEpsObjPhysicsTerminal)) continue;
    const Vec3 mid = (pa + pb) * 0.5f;
    const Vec3 pushA = n * (overlap * bodyA.m_fSqueezePower * bodyB.m_fMass / mass);
    bodyA.m_bSqueezed = true;
    bodyA.m_vVelocity += pushA;
    if (ov::_sSerial::dot(bodyA.m_vSqueeze, bodyA.m_vSqueeze) < ov::_sSerial::dot(pushA, pushA)) {
      bodyA.m_vSqueeze = pushA;
      bodyA.m_vSqueezePos = mid;
      bodyA.m_iSqueezeTaskID = b->m_iTaskID;
    }
    const Vec3 pushB = n * (overlap * bodyB.m_fSqueezePower * bodyA.m_fMass / mass);
    bodyB.m_bSqueezed = true;
    bodyB.m_vVelocity -= pushB;
    if (ov::_sSerial::dot(bodyB.m_vSqueeze, bodyB.m_vSqueeze) < ov::_sSerial::dot(pushB, pushB)) {
      bodyB.m_vSqueeze = -pushB;
      bodyB.m_vSqueezePos = mid;
      bodyB.m_iSqueezeTaskID = a->m_iTaskID;
    }
  }
}

void Terminal::clearbCollisionSqueezeAll(bool squeezed) {
  for (_sCell* cell = m_pCellHead; cell != nullptr; cell = cell->m_pNext) cell->m_pCore->m_bSqueezed = squeezed;
}

void Terminal::clearvCollisionSqueezeAll() {
  for (_sCell* cell = m_pCellHead; cell != nullptr; cell = cell->m_pNext) {
    cell->m_pCore->m_vSqueeze = _sVector3d::zero;
    cell->m_pCore->m_vSqueezePos = _sVector3d::zero;
  }
}

void Terminal::cleariCollisionTaskIDAll() {
  for (_sCell* cell = m_pCellHead; cell != nullptr; cell = cell->m_pNext) cell->m_pCore->m_iSqueezeTaskID = -1;
}
