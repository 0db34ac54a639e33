// Arbitrary bytes read as an object file of the collision schema, then used
// as the game uses what it loads: a division's cells (within both its grid
// counts and its table), a collision object's block checked against its
// words, converted and queried in place, then taken in by a model module and
// queried under a turned and scaled matrix, a pack's files looked up by name.
#include <cstddef>
#include <cstdint>

#include "base/reflection/Serializer.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionModule.h"
#include "game/collision/VRBPal.h"

namespace {

void useBlock(VRBPal::CollisionObject* object) {
  if (object == nullptr || object->m_Data.getSize() <= 0) return;
  s32* block = &object->m_Data[0];
  if (!nlCheckColliData(block, static_cast<size_t>(object->m_Data.getSize()))) return;
  VRBCollisionModule::setColliMask(block);
  const VRBPal::Vector3f& lo = object->m_vecAllmin;
  const VRBPal::Vector3f& hi = object->m_vecAllmax;
  const NLVec top{(lo.x + hi.x) / 2, hi.y + 1, (lo.z + hi.z) / 2};
  const NLVec bottom{top.x, lo.y - 1, top.z};
  nlTypeCollisionL(&bottom, &top, block, -1);
  nlTypeCollisionV(&top, block, 0x100);
  nlCollisionSearchInit(block);
  for (int i = 0; i < 64 && nlTypeCollisionSSearchNext(&bottom, 2, -1) != 0; ++i) {
  }
  nlCollisionSearchInit(nullptr);

  // A module checks the block again (already cut) and queries it in its
  // matrix's space.
  static const ov::_sSerial::_sMatrix34 turned{{{0, 0, 2, 5}, {0, 2, 0, -3}, {-2, 0, 0, 1}}};
  VRBCollisionModelModule model(1);
  model.initObject(object, 0);
  model.initMatrixPtr(&turned, 0);
  void* entry = &model.m_pData[0];
  model.getCollisionL(nullptr, bottom, top, entry);
  model.getCollisionV(nullptr, top, entry);
  for (int i = 0; i < 64 && model.getCollisionCCHSearchNext(nullptr, bottom, 2, entry, i != 0) != 0; ++i) {
  }
  // The object's own box as a grid range (no collision manager here).
  const VRBCollisionManagerBase grid(CollisionManagerContext);
  VRBSIndexRange range;
  grid.getIndexRangeMinMax(NLVec{lo.x, lo.y, lo.z}, NLVec{hi.x, hi.y, hi.z}, &range);
  nlCollisionSearchInit(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  VRBPal::CollisionDivObject::registerClass();
  VRBPal::FilePackObject::registerClass();
  palvoren::Serializer reader;
  palvoren::Object* root =
      reader.deserializeFromMemory(data, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
  if (root == nullptr) return 0;
  if (auto* division = VRBPal::CollisionDivObject::dynamicCast(root)) {
    const long long cells = static_cast<long long>(division->m_iGridNumX) * division->m_iGridNumZ;
    const int n = division->m_DataTbl.getSize();
    for (int i = 0; i < n && i < cells; ++i) useBlock(division->m_DataTbl[i]);
  } else if (auto* object = VRBPal::CollisionObject::dynamicCast(root)) {
    useBlock(object);
  } else if (auto* pack = VRBPal::FilePackObject::dynamicCast(root)) {
    for (int i = 0; i < pack->m_DataTbl.getSize(); ++i) {
      if (const VRBPal::FileObject* file = pack->m_DataTbl[i]) pack->getNo(file->m_DataName);
    }
  }
  root->unlink();
  return 0;
}
