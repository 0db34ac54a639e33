#include "game/collision/CollisionModule.h"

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

void VRBCollisionModule::setColliMask(s32* block) { nlSetColliMask(block, vrbSetColliMaskType); }

int VRBCollisionModule::test(Shape shape, const VRBCollisionCheckModule* check, const Vec3& a, const Vec3& b,
                             f32 radius, const s32* block, const Mat34* matrix, bool next) {
  if (block == nullptr) return 0;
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
