#include "game/object/ObjPhysicsCore.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// Pushes a and its partner b apart when their squeeze spheres overlap, each
// by the other's share of the mass; the strongest push of the frame is kept
// with where and from whom it came.
void pushPair(const Terminal::_sCell& a, const Terminal::_sCell& b) {
  VrbObjModulePhysicsCore& bodyA = *a.m_pCore;
  VrbObjModulePhysicsCore& bodyB = *b.m_pCore;
  const _sVector3d pa = positionOf(bodyA), pb = positionOf(bodyB);
  const _sVector3d d = pa - pb;
  const float squared = ov::_sSerial::dot(d, d);
  const float dist = squared > kEpsObjPhysicsTerminal * kEpsObjPhysicsTerminal ? std::sqrt(squared) : 0.0f;
  const _sVector3d n = squared > kEpsObjPhysicsTerminal ? d * (1.0f / dist) : _sVector3d::unitPY;
  const float overlap = bodyA.m_fSqueezeR + bodyB.m_fSqueezeR - dist;
  if (!(overlap > 0.00001f)) return;
  const float mass = bodyA.m_fMass + bodyB.m_fMass;
  // Shared by mass: two (nearly) massless bodies have no share to give.
  if (!(mass > kEpsObjPhysicsTerminal)) return;
  const _sVector3d mid = (pa + pb) * 0.5f;
  const _sVector3d pushA = n * (overlap * bodyA.m_fSqueezePower * bodyB.m_fMass / mass);
  bodyA.m_bSqueezed = true;
  bodyA.m_vVelocity += pushA;
  if (ov::_sSerial::dot(bodyA.m_vSqueeze, bodyA.m_vSqueeze) < ov::_sSerial::dot(pushA, pushA)) {
    bodyA.m_vSqueeze = pushA;
    bodyA.m_vSqueezePos = mid;
    bodyA.m_iSqueezeTaskID = b.m_iTaskID;
  }
  const _sVector3d pushB = n * (overlap * bodyB.m_fSqueezePower * bodyA.m_fMass / mass);
  bodyB.m_bSqueezed = true;
  bodyB.m_vVelocity -= pushB;
  if (ov::_sSerial::dot(bodyB.m_vSqueeze, bodyB.m_vSqueeze) < ov::_sSerial::dot(pushB, pushB)) {
    bodyB.m_vSqueeze = -pushB;
    bodyB.m_vSqueezePos = mid;
    bodyB.m_iSqueezeTaskID = a.m_iTaskID;
  }
}

// True when a's and b's squeeze spheres overlap as pushPair measures it.
bool overlaps(const Terminal::_sCell& a, const Terminal::_sCell& b) {
  const float squared = distanceSquared(a, b);
  const float dist = squared > kEpsObjPhysicsTerminal * kEpsObjPhysicsTerminal ? std::sqrt(squared) : 0.0f;
  return a.m_pCore->m_fSqueezeR + b.m_pCore->m_fSqueezeR - dist > 0.00001f;
}

// Fewer cells than this are paired by the plain scan: the grid's set-up
// costs more than it saves.
constexpr size_t kGridFrom = 128;
// Cells farther from the origin than this on any axis (or not finite) stay
// out of the grid and are looked at by every query, so that no rounding of
// huge coordinates can hide a neighbour.
constexpr float kGridReach = 100000.0f;

bool inGrid(const _sVector3d& p) {
  return std::fabs(p.x) < kGridReach && std::fabs(p.y) < kGridReach && std::fabs(p.z) < kGridReach;
}

}  // namespace

// Only a partner whose sphere overlaps is pushed, and no partner farther
// than the cell's radius plus the largest radius can overlap. So each cell
// looks for its partner only among the later cells of the 27 grid boxes
// around it (boxes wider than any such reach, with a margin for rounding):
// when the nearest of them overlaps it is the nearest of all later cells,
// the partner the plain scan picks; when none is near, the plain scan's
// partner is too far to push, unless it falls back to the head, which is
// checked directly. The pushes go in list order, as the plain scan makes
// them. calcCollisionNearlyPlain is the scan itself, held against it.
void Terminal::calcCollisionNearly() {
  std::vector<_sCell*>& cells = m_Scratch.cells;
  cells.clear();
  for (_sCell* c = m_pCellHead; c != nullptr; c = c->m_pNext) cells.push_back(c);
  if (cells.size() < kGridFrom) {
    calcCollisionNearlyPlain();
    return;
  }
  clearbCollisionSqueezeAll(false);
  clearvCollisionSqueezeAll();
  cleariCollisionTaskIDAll();
  float largest = 0;
  for (const _sCell* c : cells) {
    const float r = c->m_pCore->m_fSqueezeR;
    if (r > largest) largest = r;  // a radius that is not a number pushes nothing
  }
  // No radius above zero: no pair can overlap.
  if (!(largest > 0)) return;
  // Radii too large for a grid: every pair may overlap.
  if (!std::isfinite(largest) || largest > kGridReach) {
    calcCollisionNearlyPlain();
    return;
  }
  const float box = 2 * largest + 1.0f;
  auto boxOf = [box](float v) { return static_cast<s32>(std::floor(v / box)); };
  // Box numbers lie within +-kGridReach, so offset by 2^20 they fit 21
  // bits each, and a column's boxes along z are one run of keys.
  auto key = [](s32 x, s32 y, s32 z) {
    constexpr s64 kOffset = s64{1} << 20;
    return (static_cast<u64>(x + kOffset) << 42) | (static_cast<u64>(y + kOffset) << 21) | static_cast<u64>(z + kOffset);
  };
  // The grid: the cells' (box, index) pairs in order, so that a box's cells
  // are one run found by a binary search.
  auto& boxes = m_Scratch.boxes;
  auto& outside = m_Scratch.outside;
  boxes.clear();
  outside.clear();
  // The positions and owners side by side: the pairing reads them many
  // times, the pushes change neither.
  auto& at = m_Scratch.at;
  auto& owner = m_Scratch.owner;
  at.resize(cells.size());
  owner.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const _sVector3d p = positionOf(*cells[i]->m_pCore);
    at[i] = p;
    owner[i] = cells[i]->m_iTaskID;
    if (!inGrid(p)) {
      outside.push_back(i);
      continue;
    }
    boxes.emplace_back(key(boxOf(p.x), boxOf(p.y), boxOf(p.z)), i);
  }
  std::sort(boxes.begin(), boxes.end());
  std::vector<_sCell*>& partner = m_Scratch.partner;
  partner.assign(cells.size(), nullptr);
  for (size_t i = 0; i < cells.size(); ++i) {
    _sCell* a = cells[i];
    const _sVector3d p = positionOf(*a->m_pCore);
    // A cell outside the grid, or whose radius reaches no one, has no
    // partner it could push; the plain scan decides its partner exactly.
    if (!inGrid(p)) {
      partner[i] = getMostNearlyCellPre(a);
      continue;
    }
    size_t best = cells.size();
    float bestSquared = kFarthestSquared;
    // Every later cell has another serial; only its owner can exclude it.
    // The squared distance is distanceSquared's, term for term.
    auto consider = [&](size_t j) {
      if (j <= i || owner[j] == owner[i]) return;
      const _sVector3d d = at[i] - at[j];
      const float squared = ov::_sSerial::dot(d, d);
      if (squared < bestSquared || (squared == bestSquared && j < best)) {
        bestSquared = squared;
        best = j;
      }
    };
    const s32 bx = boxOf(p.x), by = boxOf(p.y), bz = boxOf(p.z);
    for (s32 x = bx - 1; x <= bx + 1; ++x) {
      for (s32 y = by - 1; y <= by + 1; ++y) {
        const u64 last = key(x, y, bz + 1);
        auto it = std::lower_bound(boxes.begin(), boxes.end(), std::pair<u64, size_t>{key(x, y, bz - 1), 0});
        for (; it != boxes.end() && it->first <= last; ++it) consider(it->second);
      }
    }
    for (size_t j : outside) consider(j);
    if (best < cells.size()) {
      partner[i] = cells[best];
    } else if (a != m_pCellHead && overlaps(*a, *m_pCellHead)) {
      // The scan's fallback to the head pushes only when no later cell is
      // within its reach at all: only the scan itself can tell.
      partner[i] = getMostNearlyCellPre(a);
    }
  }
  // The pushes in list order, as the plain scan makes them.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (partner[i] != nullptr) pushPair(*cells[i], *partner[i]);
  }
}

void Terminal::calcCollisionNearlyPlain() {
  clearbCollisionSqueezeAll(false);
  clearvCollisionSqueezeAll();
  cleariCollisionTaskIDAll();
  for (_sCell* a = m_pCellHead; a != nullptr; a = a->m_pNext) {
    _sCell* b = getMostNearlyCellPre(a);
    if (b != nullptr) pushPair(*a, *b);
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
