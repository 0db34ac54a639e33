/*
 * Pushes overlapping spheres and capsules apart through a shared grid without moving them: the
 * result is a sum in m_vecCorrect and a count in m_iCorrectNum. A body's calc() has to run before
 * the manager's pass, because it takes a fresh number and clears the processed bits that the pass
 * relies on. The pass walks the link list of each cell, measures pairs and hands overlaps to
 * push(), which marks both bodies by number so that another shared cell does not push them again.
 * Resetting the numbering at the end of the pass closes the cycle.
 */
#include "game/collision/BodyCollision.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math2.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionLocal.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using vrbColli::Vec3;
using Body = VRBBodyCollisionModule;

VRBBodyCollisionManager* g_pBodyCollisionManager = nullptr;
bool VRBBodyCollisionModule::s_bDebugDraw = false;
bool VRBBodyCollisionManager::s_bDebugDraw = false;
bool VRBBodyCollisionManager::s_bEnable = true;

namespace {

constexpr f32 kEpsilon = ov::_sMath::EPSILON;

// Index 255 keeps its own bit, while 256 and the -1 of an unnumbered body both land on bit 0, so
// bit / 32 stays within the eight words of m_uProcessed.
int processedBit(int index) { return index >= 0 && index < Body::kProcessedBits ? index : 0; }
f32 lengthBodyCollision(const Vec3& v) { return std::sqrt(vrbColli::length2(v)); }
Vec3 crossOf(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool coincide(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) <= kEpsilon && std::fabs(a.y - b.y) <= kEpsilon && std::fabs(a.z - b.z) <= kEpsilon;
}

}  // namespace

// The links take the manager that exists at this moment, and calc() does not bind them again, so
// the manager has to be created before the bodies. The pointer back to the body is what the
// manager's pass reads from a link.
VRBBodyCollisionModule::VRBBodyCollisionModule() : m_pLink(new VRBCollisionLink[kLinkMax]) {
  for (int i = 0; i < kLinkMax; ++i) {
    m_pLink[i].setManager(g_pBodyCollisionManager);
    m_pLink[i].m_pData = this;
  }
}

VRBBodyCollisionModule::~VRBBodyCollisionModule() { delete[] m_pLink; }

Vec3 VRBBodyCollisionModule::getPos() const {
  return m_pMatrix != nullptr ? vrbColli::mulPoint(*m_pMatrix, m_vecPos) : m_vecPos;
}

f32 VRBBodyCollisionModule::getRadius() const {
  return m_iShape == SHAPE_SPHERE || m_iShape == SHAPE_CAPSULE ? m_fRadius : 0;
}

Vec3 VRBBodyCollisionModule::getDirSeg() const {
  return m_pMatrix != nullptr ? vrbColli::mulDir(*m_pMatrix, m_vecSeg) : m_vecSeg;
}

void VRBBodyCollisionModule::initSphere(f32 radius) {
  m_iShape = SHAPE_SPHERE;
  m_fRadius = radius;
  m_bEnable = true;
}

// The segment is an offset from m_vecPos to the other end, not an end point: position (0, 1, 0)
// with segment (0, 2, 0) runs from y = 1 to y = 3 before the matrix is applied. The matrix does
// not scale the radius.
void VRBBodyCollisionModule::initCapsule(f32 radius, const Vec3& segment) {
  m_iShape = SHAPE_CAPSULE;
  m_fRadius = radius;
  m_vecSeg = segment;
  m_bEnable = true;
}

void VRBBodyCollisionModule::setRadius(f32 radius) {
  if (m_iShape == SHAPE_SPHERE || m_iShape == SHAPE_CAPSULE) m_fRadius = radius;
}

// Index 37, for example, sets bit 5 of word 1.
void VRBBodyCollisionModule::setProcessed(int index) {
  const int bit = processedBit(index);
  m_uProcessed[bit / 32] |= 1u << (bit % 32);
}

bool VRBBodyCollisionModule::getProcessed(int index) const {
  const int bit = processedBit(index);
  return (m_uProcessed[bit / 32] & (1u << (bit % 32))) != 0;
}

void VRBBodyCollisionModule::calc() {
  // Only the first m_iLinkNum links are in the grid, so this must come before the count is
  // cleared. It also precedes the enable test, which is how a disabled body leaves its cells.
  // m_vecCorrect is left alone here, since it belongs to the owner.
  for (int i = m_iLinkNum - 1; i >= 0; --i) m_pLink[i].unlink();
  m_iState = STATE_NONE;
  m_iCorrectNum = 0;
  m_iLinkNum = 0;
  VRBBodyCollisionManager* manager = g_pBodyCollisionManager;
  if (!m_bEnable || manager == nullptr) return;
  m_iID = manager->publishID();
  // The bits stand for the numbers of the previous pass and would make the new pass skip unrelated
  // pairs.
  std::fill(std::begin(m_uProcessed), std::end(m_uProcessed), 0u);
  VRBSIndexRange range;
  const int cells = manager->getIndexRange(this, &range);
  if (cells <= 0) return;
  if (cells > m_iLinkMax && !m_bReportedCells) {
    m_bReportedCells = true;
    g_dbgConsole.errPrintf("body collision: %d cells under a body, linked the first %d\n", cells, m_iLinkMax);
  }
  for (int x = range.m_iMinX; x <= range.m_iMaxX; ++x) {
    for (int z = range.m_iMinZ; z <= range.m_iMaxZ; ++z) {
      // Stops at the first refused cell or when the links run out. m_iLinkNum then counts just the
      // links that were made, which is what the next unlinking needs, and a body with at least one
      // link still takes part in the pass.
      if (m_iLinkNum == m_iLinkMax || !m_pLink[m_iLinkNum].setLink(x, z)) {
        m_iState = m_iLinkNum > 0 ? STATE_LINK : STATE_NONE;
        return;
      }
      ++m_iLinkNum;
    }
  }
  m_iState = STATE_LINK;
}

void VRBBodyCollisionModule::draw() const {
  constexpr int kLayer = 8;
  constexpr int kSegments = 10;
  if (!m_bEnable) return;
  const ov::_sSceneManager* scene = ov::_sSceneManager::get(kLayer);
  const auto* camera = scene != nullptr ? dynamic_cast<const acpCamera*>(scene->getAttachedCamera()) : nullptr;
  if (camera == nullptr) return;
  // STATE_HIT is not STATE_LINK, so a body that was pushed is as red as one in no cell.
  const ov::_sSerial::_sColor8 colour = m_iState == STATE_LINK ? ov::_sSerial::_sColor8::yellow : ov::_sSerial::_sColor8::red;
  const f32 r = getRadius();
  const Vec3 start = getPos();
  auto circle = [&](const Vec3& at) {
    // Keeping the camera's axes and replacing only the translation turns the circle to face the
    // view.
    Mat34 facing = camera->m_mtxViewInv;
    facing.m[0][3] = at.x;
    facing.m[1][3] = at.y;
    facing.m[2][3] = at.z;
    putCircle3D(facing, r, kSegments, colour, kLayer);
  };
  circle(start);
  if (m_iShape == SHAPE_CAPSULE) {
    const Vec3 end = vrbColli::add(start, getDirSeg());
    circle(end);
    // Across the view: perpendicular to the axis and to the camera's z.
    const Vec3 view{camera->m_mtxViewInv.m[0][2], camera->m_mtxViewInv.m[1][2], camera->m_mtxViewInv.m[2][2]};
    const Vec3 across = crossOf(getDirSeg(), view);
    const f32 l = lengthBodyCollision(across);
    // A capsule seen exactly end on has no direction across the view; skipping the side lines
    // avoids a division by zero.
    if (l > 0) {
      const Vec3 side = vrbColli::scale(across, r / l);
      putLine3D(vrbColli::add(start, side), vrbColli::add(end, side), colour, Mat34::unit, kLayer);
      putLine3D(vrbColli::sub(start, side), vrbColli::sub(end, side), colour, Mat34::unit, kLayer);
    }
  }
  // The camera looks down its -z.
  const Vec3 eye{camera->m_mtxViewInv.m[0][3], camera->m_mtxViewInv.m[1][3], camera->m_mtxViewInv.m[2][3]};
  const Vec3 back{camera->m_mtxViewInv.m[0][2], camera->m_mtxViewInv.m[1][2], camera->m_mtxViewInv.m[2][2]};
  if (vrbColli::dot(vrbColli::sub(start, eye), back) < 0) {
    putLine3D(start, vrbColli::add(start, m_vecLastCorrect), ov::_sSerial::_sColor8::white, Mat34::unit, kLayer);
  }
}

VRBBodyCollisionManager::VRBBodyCollisionManager(const VRBCollisionContext& context)
    : VRBCollisionManagerBase(context) {
  createHeads(m_iGridNum);
  g_pBodyCollisionManager = this;
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBBodyCollisionManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &VRBBodyCollisionManager::draw);
}

VRBBodyCollisionManager::~VRBBodyCollisionManager() {
  if (g_pBodyCollisionManager == this) g_pBodyCollisionManager = nullptr;
}

int VRBBodyCollisionManager::cmpPriority(const Body* a, const Body* b) {
  if (a->getPriority() == b->getPriority()) return 1;
  return b->getPriority() < a->getPriority() ? 2 : 0;
}

// The box spans x and z only; height plays no part in choosing cells. A capsule whose axis runs
// from x = 10 to x = 40 with radius 5 covers 5 to 45.
int VRBBodyCollisionManager::getIndexRange(const Body* body, VRBSIndexRange* range) const {
  const f32 r = body->getRadius();
  const Vec3 start = body->getPos();
  Vec3 end = start;
  if (body->m_iShape == Body::SHAPE_CAPSULE) {
    end = vrbColli::add(start, body->getDirSeg());
  } else if (body->m_iShape != Body::SHAPE_SPHERE) {
    return 0;
  }
  return getIndexRangeMinMax(VRBSRange{std::min(start.x, end.x) - r, std::min(start.z, end.z) - r,
                                       std::max(start.x, end.x) + r, std::max(start.z, end.z) + r},
                             range);
}

namespace {

// The push along from -> to for two points `distance` apart, of the
// overlap; coincident points push along z by the whole sum.
bool pushApart(const Vec3& from, const Vec3& to, f32 sum, Vec3* push) {
  const Vec3 d = vrbColli::sub(to, from);
  const f32 distance = lengthBodyCollision(d);
  // Bodies that just touch do not overlap, and a distance that is not a number fails here too.
  // With points 3 apart and a sum of 5, the difference vector is scaled by 2 / 3, giving a push 2
  // long.
  if (!(distance < sum)) return false;
  *push = distance <= kEpsilon ? Vec3{0, 0, sum} : vrbColli::scale(d, (sum - distance) / distance);
  return true;
}

}  // namespace

bool VRBBodyCollisionManager::chkSphereSphere(const Body* a, const Body* b, Vec3* push) {
  return pushApart(a->getPos(), b->getPos(), a->getRadius() + b->getRadius(), push);
}

// Reduces the capsule to the point q on its axis, after which the pair is measured like two
// spheres.
bool VRBBodyCollisionManager::chkSphereCapsule(const Body* sphere, const Body* capsule, Vec3* push) {
  const Vec3 s = sphere->getPos();
  Vec3 q;
  ov::_sMath2::getPointToSegment(s, capsule->getPos(), capsule->getDirSeg(), &q);
  return pushApart(s, q, sphere->getRadius() + capsule->getRadius(), push);
}

bool VRBBodyCollisionManager::chkCapsuleCapsule(const Body* a, const Body* b, Vec3* push) {
  const Vec3 pa = a->getPos(), da = a->getDirSeg();
  const Vec3 pb = b->getPos(), db = b->getDirSeg();
  const f32 sum = a->getRadius() + b->getRadius();
  Vec3 na, nb;
  if (ov::_sMath2::getCrossSegment(&pa, &da, &pb, &db, &na, &nb)) return pushApart(na, nb, sum, push);
  // Parallel axes: the distance between them across D, the start points'
  // difference (half of b's axis when the starts coincide).
  Vec3 d = vrbColli::sub(pb, pa);
  const Vec3 endB = vrbColli::add(pb, db);
  if (coincide(pa, pb)) {
    if (coincide(endB, pa)) return false;
    d = vrbColli::scale(db, 0.5f);
  }
  // The normal of the plane holding both axes; crossing it with a's axis gives the direction
  // between them. For a from (0, 0, 0) along (4, 0, 0) and b from (1, 0, 3) along the same, the
  // normal is (0, 12, 0) and u becomes (0, 0, -1). Without a usable plane u stays on z.
  const Vec3 plane = crossOf(d, vrbColli::sub(endB, pa));
  Vec3 u{0, 0, 1};
  if (lengthBodyCollision(plane) >= kEpsilon) {
    const Vec3 across = crossOf(plane, da);
    const f32 l = lengthBodyCollision(across);
    if (l > 0) u = vrbColli::scale(across, 1 / l);
  }
  // In that example along is -3 and the distance 3; with a sum of 4 the sign flip makes the push
  // (0, 0, 1), from a toward b.
  const f32 along = vrbColli::dot(d, u);
  const f32 distance = std::fabs(along);
  if (distance > sum) return false;
  // Along U, turned so that it does not point against D.
  *push = vrbColli::scale(u, (along < 0 ? -1.0f : 1.0f) * (sum - distance));
  return true;
}

bool VRBBodyCollisionManager::overlapOf(const Body* a, const Body* b, Vec3* push) {
  const bool capsuleA = a->m_iShape == Body::SHAPE_CAPSULE, capsuleB = b->m_iShape == Body::SHAPE_CAPSULE;
  const bool sphereA = a->m_iShape == Body::SHAPE_SPHERE, sphereB = b->m_iShape == Body::SHAPE_SPHERE;
  if (sphereA && sphereB) return chkSphereSphere(a, b, push);
  if (capsuleA && capsuleB) return chkCapsuleCapsule(a, b, push);
  if (sphereA && capsuleB) return chkSphereCapsule(a, b, push);
  // The test wants the sphere first, so its push runs from b to a and is turned round to suit
  // push().
  if (capsuleA && sphereB) {
    const bool overlap = chkSphereCapsule(b, a, push);
    *push = vrbColli::scale(*push, -1);
    return overlap;
  }
  return false;
}

// Only corrections, counts, states and bits change here, not positions, so earlier pushes do not
// affect later tests in the pass. A pair that misses is not marked and is measured again in the
// next cell it shares. For a push of (2, 0, 0) between equal priorities, a gets (-1, 0, 0) and b
// gets (1, 0, 0).
void VRBBodyCollisionManager::push(Body* a, Body* b, const Vec3& push) {
  a->setProcessed(b->m_iID);
  b->setProcessed(a->m_iID);
  a->setState(Body::STATE_HIT);
  b->setState(Body::STATE_HIT);
  switch (cmpPriority(a, b)) {
    case 0:  // a gives way
      a->m_vecCorrect = vrbColli::sub(a->m_vecCorrect, push);
      ++a->m_iCorrectNum;
      break;
    case 2:
      b->m_vecCorrect = vrbColli::add(b->m_vecCorrect, push);
      ++b->m_iCorrectNum;
      break;
    default:
      a->m_vecCorrect = vrbColli::sub(a->m_vecCorrect, vrbColli::scale(push, 0.5f));
      b->m_vecCorrect = vrbColli::add(b->m_vecCorrect, vrbColli::scale(push, 0.5f));
      ++a->m_iCorrectNum;
      ++b->m_iCorrectNum;
      break;
  }
}

void VRBBodyCollisionManager::calc() {
  if (!s_bEnable) return;
  // Centres farther apart along x than this share of the radii's sum are
  // farther apart than the sum itself, whatever the rounding of the distance
  // (for sums whose squares do not underflow).
  constexpr f32 kAlongX = 0.9999f, kSmallestSum = 1e-15f;
  for (int cell = 0; cell < m_iGridNum; ++cell) {
    m_cell.clear();
    for (VRBCollisionLink* l = m_pHead[cell].m_pNext; l != nullptr; l = l->m_pNext) {
      auto* body = static_cast<Body*>(l->m_pData);
      if (body == nullptr) continue;
      const bool sphere = body->m_iShape == Body::SHAPE_SPHERE;
      // The zero position and radius of a capsule are placeholders; such a pair is read through
      // overlapOf() instead.
      m_cell.push_back({body, sphere ? body->getPos() : Vec3{0, 0, 0}, sphere ? body->getRadius() : 0, sphere});
    }
    const size_t n = m_cell.size();
    for (size_t i = 0; i < n; ++i) {
      const CellBody& ea = m_cell[i];
      Body* a = ea.body;
      // Two bodies of priority 0 are therefore never pushed apart.
      if (a->getPriority() == Body::PRIO_0) continue;
      for (size_t j = i + 1; j < n; ++j) {
        const CellBody& eb = m_cell[j];
        Body* b = eb.body;
        Vec3 d;
        bool overlap;
        if (ea.sphere && eb.sphere) {
          const f32 sum = ea.radius + eb.radius;
          // With a sum of 5, centres 5.001 apart along x are passed over, while 5.0002 still goes
          // on to the exact distance. Tiny sums skip this shortcut because their squares can
          // underflow to a distance of 0, which pushApart() counts as a hit.
          if (sum > kSmallestSum && std::fabs(eb.pos.x - ea.pos.x) * kAlongX >= sum) continue;
          if (a->getProcessed(b->m_iID)) continue;
          overlap = pushApart(ea.pos, eb.pos, sum, &d);
        } else {
          if (a->getProcessed(b->m_iID)) continue;
          overlap = overlapOf(a, b, &d);
        }
        if (overlap) push(a, b, d);
      }
    }
  }
  // Bodies number themselves from 0 again before the next pass.
  m_iID = 0;
}

// Uses the same processed bits and corrections as calc(), so run straight after it this finds the
// overlapping pairs already marked and adds nothing. Comparing the two needs each body's calc() in
// between and the corrections set back.
void VRBBodyCollisionManager::calcPlain() {
  if (!s_bEnable) return;
  for (int cell = 0; cell < m_iGridNum; ++cell) {
    for (VRBCollisionLink* la = m_pHead[cell].m_pNext; la != nullptr; la = la->m_pNext) {
      auto* a = static_cast<Body*>(la->m_pData);
      if (a == nullptr || a->getPriority() == Body::PRIO_0) continue;
      for (VRBCollisionLink* lb = la->m_pNext; lb != nullptr; lb = lb->m_pNext) {
        auto* b = static_cast<Body*>(lb->m_pData);
        if (b == nullptr || a->getProcessed(b->m_iID)) continue;
        Vec3 d;
        if (overlapOf(a, b, &d)) push(a, b, d);
      }
    }
  }
  m_iID = 0;
}
