#include "game/collision/CollisionModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/collision/CollisionLocal.h"
#include "game/collision/CollisionType.h"

using vrbColli::Vec3;
using Mat34 = ov::_sSerial::_sMatrix34;

VRBColliExResult g_vrbColliResult = {nullptr, &Mat34::unit, {0, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, nullptr, 0}};

VRBColliExResult* vrbGetColliExResult() { return &g_vrbColliResult; }

void vrbSetColliExResult(VRBCollisionModule* module, const Mat34* matrix, const tagNL_COLLI_RESULT& result) {
  g_vrbColliResult.m_pModule = module;
  g_vrbColliResult.m_pMatrix = matrix;
  g_vrbColliResult.m_Result = result;
}

f32 vrbGetMatrixScaleLength(const Mat34& m) {
  f32 sum = 0;
  for (int c = 0; c < 3; ++c) sum += std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
  return sum / 3;
}

const VRBCollisionModule::Mat34& VRBCollisionModule::inverseOf(const Mat34& placed) {
  struct Kept {
    const Mat34* address = nullptr;
    Mat34 placed{};
    Mat34 inverse{};
  };
  // A table by address, as main-thread only as the result records; the value
  // is compared bit for bit, so a placement that moved, or another at a
  // reused address, is inverted again: the same bits give the same inverse.
  // A crowd's frame queries several hundred placements.
  constexpr int kBits = 10;
  static Kept kept[1 << kBits];
  const u64 address = static_cast<u64>(reinterpret_cast<uintptr_t>(&placed));
  Kept& k = kept[(address * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
  if (k.address != &placed || std::memcmp(&k.placed, &placed, sizeof(Mat34)) != 0) {
    k.address = &placed;
    k.placed = placed;
    k.inverse.setInverse34(placed);
  }
  return k.inverse;
}

namespace {

// True when the vertical line through `point` (with `line`), or `point`
// with the sphere or circle of radius `around` in the placement's space,
// lies so far from the box of `block` under `placed` that the query, made
// in the placement's space, cannot reach the box. A crowd's cell holds many
// bodies and each query is put to all of them; most are far, and are
// answered here without inverting their placements. Judged in double
// precision, and only for placements that invert plainly (not mirroring,
// not flattened, not badly skewed), with a margin far above what the float
// query loses on its way through the inverse; anything not finite is left
// to the query.
bool clearOf(const Mat34& placed, const s32* block, const Vec3& point, bool line, f32 around) {
  const auto& m = placed.m;
  auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  auto largest = [](const double* u) { return std::max({std::fabs(u[0]), std::fabs(u[1]), std::fabs(u[2])}); };
  const vrbColli::BlockHeader* header = vrbColli::blockHeader(block);
  const double local[3] = {(static_cast<double>(header->min.x) + header->max.x) / 2,
                           (static_cast<double>(header->min.y) + header->max.y) / 2,
                           (static_cast<double>(header->min.z) + header->max.z) / 2};
  // A sphere's or circle's centre that reaches the box lies within the box
  // grown by the radius on every side.
  const double grow = line ? 0.0 : around;
  const double half[3] = {(static_cast<double>(header->max.x) - header->min.x) / 2 + grow,
                          (static_cast<double>(header->max.y) - header->min.y) / 2 + grow,
                          (static_cast<double>(header->max.z) - header->min.z) / 2 + grow};
  double c[3][3];  // the columns: the placed x, y and z axes
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) c[j][i] = m[i][j];
  }
  const double frobenius2 = dot(c[0], c[0]) + dot(c[1], c[1]) + dot(c[2], c[2]);
  // The box's ball under the placement: no axis stretches beyond the
  // Frobenius norm.
  const double radius = std::sqrt(frobenius2 * dot(half, half));
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = m[i][0] * local[0] + m[i][1] * local[1] + m[i][2] * local[2] + m[i][3];
  const double p[3] = {point.x, point.y, point.z};
  const double t[3] = {m[0][3], m[1][3], m[2][3]};
  // The margin: a thousandth of every length the query meets, each taken
  // at up to sqrt(3) times its largest coordinate.
  const double reach = radius * 1.002 + 2e-3 * (largest(w) + largest(p) + largest(t)) + 1e-3;
  for (int i = 0; i < 3; ++i) w[i] -= p[i];
  // The line runs along the placed y axis: its squared distance from the
  // ball's centre, times the axis's squared length.
  const double axis2 = line ? dot(c[1], c[1]) : 1.0;
  const double along = line ? dot(w, c[1]) : 0.0;
  if (!(dot(w, w) * axis2 - along * along > reach * reach * axis2)) return false;
  // Judged only where the float query is sure to see the same: a
  // determinant near the cube of the mean axis length bounds the ratio of
  // the longest axis to the shortest (about 20 at worst here), and lies far
  // above the one under which the inverse is a translation only.
  const double yz[3] = {c[1][1] * c[2][2] - c[1][2] * c[2][1], c[1][2] * c[2][0] - c[1][0] * c[2][2],
                        c[1][0] * c[2][1] - c[1][1] * c[2][0]};
  const double det = dot(c[0], yz);
  const double mean2 = frobenius2 / 3;
  return det > 1e-4 && det * det > 0.0625 * mean2 * mean2 * mean2;
}

}  // namespace

void VRBCollisionModule::setColliMask(s32* block) { nlSetColliMask(block, vrbSetColliMaskType); }

int VRBCollisionModule::test(Shape shape, const VRBCollisionCheckModule* check, const Vec3& a, const Vec3& b,
                             f32 radius, const s32* block, const Mat34* matrix, bool next, bool plain) {
  if (block == nullptr) return 0;
  // A search that goes on stays with its block; one that starts is left as
  // a started search that found nothing there.
  if (!plain && matrix != nullptr && shape != Shape::kSegment && !next &&
      clearOf(*matrix, block, a, shape == Shape::kVertical, radius)) {
    if (shape != Shape::kVertical) nlCollisionSearchInit(block);
    return nlCollisionMiss();
  }
  const int mask = check != nullptr ? check->m_iType : -1;
  const bool search = shape == Shape::kSphere || shape == Shape::kCircle;
  // Searches name the unit matrix when there is none and measure from the
  // centre through it; segment and vertical tests without a matrix are left
  // exactly as the block's test found them.
  const Mat34* placed = matrix != nullptr ? matrix : (search ? &Mat34::unit : nullptr);
  Vec3 la = a, lb = b;
  if (placed != nullptr) {
    const Mat34& inverse = inverseOf(*placed);
    la = vrbColli::mulPoint(inverse, a);
    lb = vrbColli::mulPoint(inverse, b);
  }
  int hit = 0;
  switch (shape) {
    case Shape::kSegment: hit = nlTypeCollisionL(&la, &lb, block, mask); break;
    case Shape::kVertical: hit = nlTypeCollisionV(&la, block, mask); break;
    case Shape::kSphere:
      if (!next) nlCollisionSearchInit(block);
      hit = nlTypeCollisionSSearchNext(&la, radius, mask);
      break;
    case Shape::kCircle:
      if (!next) nlCollisionSearchInit(block);
      hit = nlTypeCollisionCCHSearchNext(&la, radius, mask);
      break;
  }
  if (hit == 0) return 0;
  vrbSetColliExResult(this, placed != nullptr ? placed : &Mat34::unit, s_nlColliResult);
  // Lengths run from the start of a segment, the point or the centre.
  if (placed != nullptr) vrbColli::resultToWorld(s_nlColliResult, *placed, shape == Shape::kSegment ? b : a);
  return hit;
}

int VRBCollisionModule::getCollisionLBase(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                          const s32* block, const Mat34* matrix) {
  return test(Shape::kSegment, check, end, start, 0, block, matrix, false);
}

int VRBCollisionModule::getCollisionVBase(const VRBCollisionCheckModule* check, const Vec3& point, const s32* block,
                                          const Mat34* matrix) {
  return test(Shape::kVertical, check, point, point, 0, block, matrix, false);
}

int VRBCollisionModule::getCollisionVBasePlain(const VRBCollisionCheckModule* check, const Vec3& point,
                                               const s32* block, const Mat34* matrix) {
  return test(Shape::kVertical, check, point, point, 0, block, matrix, false, true);
}

int VRBCollisionModule::getCollisionSSearchNextBasePlain(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                         f32 radius, const s32* block, const Mat34* matrix,
                                                         bool next) {
  return test(Shape::kSphere, check, centre, centre, radius, block, matrix, next, true);
}

int VRBCollisionModule::getCollisionCCHSearchNextBasePlain(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                           f32 radius, const s32* block, const Mat34* matrix,
                                                           bool next) {
  return test(Shape::kCircle, check, centre, centre, radius, block, matrix, next, true);
}

int VRBCollisionModule::getCollisionSSearchNextBase(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                    f32 radius, const s32* block, const Mat34* matrix, bool next) {
  return test(Shape::kSphere, check, centre, centre, radius, block, matrix, next);
}

int VRBCollisionModule::getCollisionCCHSearchNextBase(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                      f32 radius, const s32* block, const Mat34* matrix, bool next) {
  return test(Shape::kCircle, check, centre, centre, radius, block, matrix, next);
}

int VRBCollisionModule::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                      void* data) {
  return getCollisionLBase(check, end, start, static_cast<const s32*>(data), getMatrixPtr(0));
}

int VRBCollisionModule::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) {
  return getCollisionVBase(check, point, static_cast<const s32*>(data), getMatrixPtr(0));
}

int VRBCollisionModule::getCollisionSSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) {
  return 0;
}

int VRBCollisionModule::getCollisionCCHSearchNext(const VRBCollisionCheckModule*, const Vec3&, f32, void*, bool) {
  return 0;
}

void VRBCollisionModule::reportHit(const VRBCollisionCheckModule*, const Vec3&, void*) {}
