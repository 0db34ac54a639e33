// The two concrete grid modules: polygon models and the sphere.
#include <algorithm>
#include <cmath>

#include "engine/math/Math2.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLocal.h"
#include "game/collision/CollisionManager.h"

using vrbColli::Vec3;
using Mat34 = ov::_sSerial::_sMatrix34;

namespace {

// Provides the two kinds of body that can be linked into the grid: polygon models, tested against
// their collision data block, and a sphere, tested by direct geometry. Each test receives a linked
// entry as untyped data and takes the object and matrix from it. The model hands these to the
// shared base tests, while the sphere fills the shared hit record itself and then the extended
// record. Both work out the cells they cover through the collision manager's grid, and both pass
// reported hits to recordHit.
const VRBCollisionManagerBase* collisionGrid() { return g_pCollisionManager; }

VRBPal::CollisionObject* objectOf(void* data) {
  const auto* entry = static_cast<const VRBCollisionGridModule::SData*>(data);
  return entry != nullptr ? static_cast<VRBPal::CollisionObject*>(entry->getObject()) : nullptr;
}

const s32* blockOf(void* data) {
  const VRBPal::CollisionObject* object = objectOf(data);
  // The size test comes first because an empty array has no element 0 to take the address of.
  return object != nullptr && object->m_Data.getSize() > 0 ? &object->m_Data[0] : nullptr;
}

const Mat34* matrixOf(void* data) {
  const auto* entry = static_cast<const VRBCollisionGridModule::SData*>(data);
  return entry != nullptr ? entry->getMatrixPtr() : nullptr;
}

Vec3 normalised(const Vec3& v, const Vec3& otherwise) {
  const f32 length = std::sqrt(vrbColli::length2(v));
  // A vector of zero length has no direction, and dividing by its length would give infinities or
  // NaN, so the caller's fallback is used.
  return length > 0 ? vrbColli::scale(v, 1 / length) : otherwise;
}

}  // namespace

VRBCollisionModelModule::VRBCollisionModelModule(int n) { VRBCollisionGridModule::init(this, n); }

VRBPal::CollisionObject* VRBCollisionModelModule::prepareObject(VRBPal::CollisionObject* object) {
  if (object == nullptr) return nullptr;
  const s32 words = object->m_Data.getSize();
  s32* block = words > 0 ? &object->m_Data[0] : nullptr;
  // A block that fails the check turns the object into null, which initObject then passes to
  // setObject. The mask is therefore set only on a block that has passed.
  if (!nlCheckColliData(block, words > 0 ? static_cast<size_t>(words) : 0)) return nullptr;
  setColliMask(block);
  return object;
}

void VRBCollisionModelModule::initObject(void* object, int n) {
  setObject(prepareObject(static_cast<VRBPal::CollisionObject*>(object)), n);
}

int VRBCollisionModelModule::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                           void* data) {
  return getCollisionLBase(check, end, start, blockOf(data), matrixOf(data));
}

int VRBCollisionModelModule::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) {
  return getCollisionVBase(check, point, blockOf(data), matrixOf(data));
}

int VRBCollisionModelModule::getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                     f32 radius, void* data, bool next) {
  return getCollisionSSearchNextBase(check, centre, radius, blockOf(data), matrixOf(data), next);
}

int VRBCollisionModelModule::getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                       f32 radius, void* data, bool next) {
  return getCollisionCCHSearchNextBase(check, centre, radius, blockOf(data), matrixOf(data), next);
}

int VRBCollisionModelModule::getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) {
  // A large body stays in one cell (counted as four), so that no cell's
  // list grows long.
  return g_pCollisionManager != nullptr
             ? g_pCollisionManager->getIndexRangeLColObj(static_cast<const VRBPal::CollisionObject*>(object), matrix,
                                                         range)
             : 0;
}

void VRBCollisionModelModule::reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) {
  recordHit(check, direction, data);
}

void VRBCollisionNoModelModule::init(const SData& setup) {
  VRBCollisionGridModule::init(this, 1);
  // The setup is copied before its address is handed on, so the caller's own setup may be
  // temporary. The registered address is that of the member, which ties it to this module's
  // lifetime and place in memory.
  m_Sphere = setup;
  initObject(&m_Sphere, 0);
}

namespace {

struct SphereCollisionModelModule {
  Vec3 centre;
  f32 radius;  // scaled
  s32 type;
};

// The sphere of an entry: its object's radius and type under its matrix.
bool sphereOf(void* data, const VRBCollisionCheckModule* check, SphereCollisionModelModule* out) {
  const auto* entry = static_cast<const VRBCollisionGridModule::SData*>(data);
  if (entry == nullptr || entry->getObject() == nullptr) return false;
  const auto* setup = static_cast<const VRBCollisionNoModelModule::SData*>(entry->getObject());
  // One shared bit is enough: type 4 passes mask 6 but not mask 3. Without a check module any type
  // is accepted.
  if (check != nullptr && (check->m_iType & setup->m_iType) == 0) return false;
  const Mat34& m = entry->getMatrixPtr() != nullptr ? *entry->getMatrixPtr() : Mat34::unit;
  // The centre is the matrix's translation alone, so an entry without a matrix puts its sphere at
  // the world origin.
  out->centre = {m.m[0][3], m.m[1][3], m.m[2][3]};
  out->radius = setup->m_fRadius * vrbGetMatrixScaleLength(m);
  out->type = setup->m_iType;
  return true;
}

}  // namespace

int VRBCollisionNoModelModule::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                             void* data) {
  SphereCollisionModelModule s;
  if (!sphereOf(data, check, &s)) return 0;
  Vec3 q;
  // The hit point is the point of the segment nearest the centre, not where the segment enters the
  // surface, so the recorded position can lie inside the sphere.
  if (!vrbSphereSegmentHit(s.centre, s.radius, end, start, &q)) return 0;
  tagNL_COLLI_RESULT& r = s_nlColliResult;
  r.pos = q;
  r.hitFlag = r.hitFlag2 = s.type;
  // Through the centre exactly: the normal faces the start (or up).
  r.nrm = normalised(vrbColli::sub(q, s.centre), normalised(vrbColli::sub(start, s.centre), Vec3::unitPY));
  // Chosen so that dot(p, nrm) + nrmD is 0 for points on the plane through the hit.
  r.nrmD = -vrbColli::dot(q, r.nrm);
  r.length2 = vrbColli::length2(vrbColli::sub(start, q));
  // The position and normal are already in world space, so the unit matrix goes with them.
  vrbSetColliExResult(this, &Mat34::unit, r);
  return s.type;
}

int VRBCollisionNoModelModule::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) {
  SphereCollisionModelModule s;
  if (!sphereOf(data, check, &s)) return 0;
  Vec3 pos;
  if (!vrbSphereVerticalHit(s.centre, s.radius, point, &pos)) return 0;
  tagNL_COLLI_RESULT& r = s_nlColliResult;
  r.pos = pos;
  r.hitFlag = r.hitFlag2 = s.type;
  // Seen from inside the sphere, the hit is the query point, and the normal then runs from the
  // centre to that point.
  r.nrm = normalised(vrbColli::sub(pos, s.centre), Vec3::unitPY);
  r.nrmD = -vrbColli::dot(pos, r.nrm);
  r.length2 = vrbColli::length2(vrbColli::sub(point, pos));
  vrbSetColliExResult(this, &Mat34::unit, r);
  return s.type;
}

int VRBCollisionNoModelModule::getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) {
  const VRBCollisionManagerBase* grid = collisionGrid();
  const auto* setup = static_cast<const SData*>(object);
  if (grid == nullptr || setup == nullptr) return 0;
  // The centre +- the scaled radius: two transformed corners would shrink
  // to a line under a 45-degree turn about Y and miss the cells it straddles.
  const Mat34& m = matrix != nullptr ? *matrix : Mat34::unit;
  // The radius is scaled just as sphereOf scales it, so the linked cells match the sphere tested:
  // radius 1.5 at scale 2 is 3, and a centre at x = 10 covers 7 to 13.
  const f32 r = setup->m_fRadius * vrbGetMatrixScaleLength(m);
  const f32 x = m.m[0][3], z = m.m[2][3];
  return grid->getIndexRangeMinMax(VRBSRange{x - r, z - r, x + r, z + r}, range);
}

void VRBCollisionNoModelModule::reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) {
  recordHit(check, direction, data);
}

bool vrbSphereSegmentHit(const Vec3& centre, f32 radius, const Vec3& end, const Vec3& start, Vec3* hit) {
  const Vec3 d = vrbColli::sub(end, start);
  Vec3 q = start;
  // A segment of no length has no direction to project onto, so its start is used as the nearest
  // point.
  if (!(d == Vec3::zero)) ov::_sMath2::getPointToSegment(centre, start, d, &q);
  // Touching exactly is a miss, and so is a NaN distance. From (0, 0, 0) to (10, 0, 0) with centre
  // (5, 1, 0) and radius 2, the nearest point is (5, 0, 0); its squared distance 1 is below 4, so
  // it hits.
  if (!(vrbColli::length2(vrbColli::sub(q, centre)) < radius * radius)) return false;
  *hit = q;
  return true;
}

bool vrbSphereVerticalHit(const Vec3& centre, f32 radius, const Vec3& point, Vec3* hit) {
  // A point level with the centre or below it misses, even when it is inside the sphere.
  if (!(centre.y < point.y)) return false;
  const f32 dx = centre.x - point.x, dz = centre.z - point.z;
  // For a centre at the origin, radius 5 and point (3, 10, 0), this is 9, so the surface is at the
  // root of 25 - 9, which is 4, and the hit is (3, 4, 0). From a height of 2 the point is inside,
  // and the hit stays at 2.
  const f32 h2 = dx * dx + dz * dz;
  const f32 r2 = radius * radius;
  // This also keeps r2 - h2 above zero for the square root below.
  if (!(h2 < r2)) return false;
  // The upper surface on the vertical through the point; from inside the
  // sphere the point itself (a drop of 0).
  *hit = {point.x, std::min(point.y, centre.y + std::sqrt(r2 - h2)), point.z};
  return true;
}
