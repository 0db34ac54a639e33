// Arbitrary bytes read as an object file and taken as a course area's
// ground by a land module, which is then asked every kind of query, with and
// without a turned, scaled placement matrix, along and around the division.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/reflection/Serializer.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/VRBPal.h"

namespace {

using V3 = ov::_sSerial::_sVector3d;

void query(VRBCollisionLandModule& land, const VRBPal::CollisionDivObject& d) {
  const f32 x0 = d.m_fGridStartX, z0 = d.m_fGridStartZ;
  const f32 x1 = x0 + static_cast<f32>(d.m_iGridNumX) * d.m_fGridSizeX;
  const f32 z1 = z0 + static_cast<f32>(d.m_iGridNumZ) * d.m_fGridSizeZ;
  const V3 points[] = {{x0, 100, z0}, {x1, -100, z1}, {(x0 + x1) / 2, 50, (z0 + z1) / 2}, {x1, 0, z0}, {0, 0, 0}};
  void* data = land.m_pLink != nullptr ? land.m_pLink->m_pData : nullptr;
  for (const V3& a : points) {
    for (const V3& b : points) land.getCollisionL(nullptr, a, b, data);
    land.getCollisionV(nullptr, a, data);
    for (int kind = 0; kind < 2; ++kind) {
      land.getCollisionSearchInit();
      for (int i = 0; i < 64; ++i) {
        const int hit = kind == 0 ? land.getCollisionSSearchNext(nullptr, a, d.m_fGridSizeX, data, i != 0)
                                  : land.getCollisionCCHSearchNext(nullptr, a, d.m_fGridSizeX, data, i != 0);
        if (hit == 0) break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  VRBPal::CollisionDivObject::registerClass();
  palvoren::Serializer reader;
  palvoren::Object* root =
      reader.deserializeFromMemory(data, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
  if (root == nullptr) return 0;
  {
    VRBCollisionLandModule land(root, "fuzz");
    if (const VRBPal::CollisionDivObject* d = land.getDivision()) {
      query(land, *d);
      static const ov::_sSerial::_sMatrix34 turned{{{0, 0, 2, 5}, {0, 2, 0, -3}, {-2, 0, 0, 1}}};
      land.setMatrixPtr(&turned, 0);
      query(land, *d);
    }
    // A second module on the same division finds it converted.
    VRBCollisionLandModule again(root, "fuzz");
  }
  nlCollisionSearchInit(nullptr);
  root->unlink();
  return 0;
}
