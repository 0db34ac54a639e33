// The render packets of a scene manager: what the game queues during a frame
// (models, immediate primitives, callbacks), the 64-bit sort key each
// packet gets, and the sort that orders them for drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"

namespace ov {

using _sSerial::_sMatrix34;

namespace {

// A depth into [low, high]; NaN (a camera far of 0, say) counts as low.
f32 clampDepth(f32 depth, f32 low, f32 high) {
  if (!(depth >= low)) return low;
  return depth > high ? high : depth;
}

// The classes whose work sorts back to front: the transparent one of each
// layer of three.
bool backToFront(u32 sortClass) { return sortClass % 3 == 2; }

// Where each callback type goes. Columns: type, class, depth, group; any
// other type is placed as 256.
struct CallBackPlace {
  u32 type;
  u32 sortClass;
  f32 depth;
  u32 group;
};
constexpr CallBackPlace kCallBackPlaces[] = {
    {0, 3, 0, 0},          {1, 6, 0, 0},      {2, 9, 0, 0},          {3, 12, 0, 0}, {4, 15, 0, 0},
    {256, 0, 0, 0},        {257, 2, 1.0f, 0}, {258, 0, 1.0f, 0xFFFF}, {259, 2, 0, 0xFFFF},
};

// The quicksort whose handling of equal keys decides the order of equal-key
// callbacks: Hoare's partition around the middle key, recursion on the left
// part and a loop on the right one.
void quickSort(scenePacket** list, s32 first, s32 last) {
  while (first < last) {
    const u64 pivot = list[first + (last - first) / 2]->sortKey;
    s32 i = first, j = last;
    for (;;) {
      while (list[i]->sortKey < pivot) ++i;
      while (list[j]->sortKey > pivot) --j;
      if (i >= j) break;
      std::swap(list[i], list[j]);
      ++i;
      --j;
    }
    quickSort(list, first, i - 1);
    first = j + 1;
  }
}

// The view-space z of a point under view x world.
f32 viewZ(const _sMatrix34& view, const _sMatrix34& world, f32 x, f32 y, f32 z) {
  f32 p[3];
  for (int r = 0; r < 3; ++r) p[r] = world.m[r][0] * x + world.m[r][1] * y + world.m[r][2] * z + world.m[r][3];
  return view.m[2][0] * p[0] + view.m[2][1] * p[1] + view.m[2][2] * p[2] + view.m[2][3];
}

}  // namespace

u64 _sSceneManager::getSortKey(f32 depth, u32 sortClass, u32 group, u32 state) {
  const bool reversed = backToFront(sortClass);
  // In single precision, so the keys and their order match on every machine;
  // outside 0..1 (the adders
  // clamp, callbacks use 0 and 1) and NaN are kept to 0..2^27.
  const f32 scaled = (reversed ? 1.0f - depth : depth) * 134217728.0f;
  const u64 d = static_cast<u64>(std::floor(clampDepth(scaled, 0.0f, 134217728.0f)));
  const u64 s = state & ((1u << kStateBits) - 1);
  // Class and group are formed in the upper 32 bits, so only 4 bits of class
  // and 20 of group take part; the depth term may carry into them.
  const u32 high = (sortClass << 28) + (group << 12);
  const u64 low = reversed ? (d << kStateBits) + s : d + (s << 27);
  return (static_cast<u64>(high) << 32) + low;
}

u32 _sSceneManager::getPacketSortAttr(const scenePacket* packet) {
  return packet != nullptr ? static_cast<u32>(packet->sortKey >> 60) : 0;
}

void _sSceneManager::enablePacketIgnore(scenePacket* packet, bool on) {
  if (packet != nullptr) packet->ignore = on ? 1 : 0;
}

bool _sSceneManager::hasPacketRoom() const {
  return ulPacketCount < ulPacketCapacity && scenePacket::getUsedNumber() < scenePacket::kPoolSize;
}

void _sSceneManager::refusePacket() const {
  if (!_sScene::bPacketOverflow && !_sScene::bPacketOverflowIgnore) {
    _sDebug::putConsole("[_sSceneManager] err: manager %u drops packets this frame: its list holds %u of %u, the "
                        "pool %u of %u.",
                        ulNumber, ulPacketCount, ulPacketCapacity, scenePacket::getUsedNumber(),
                        scenePacket::kPoolSize);
  }
  _sScene::bPacketOverflow = true;
}

scenePacket* _sSceneManager::appendPacket(u64 key, u32 kind) {
  scenePacket* p = ulPacketCount < ulPacketCapacity ? scenePacket::takePacket() : nullptr;
  if (p == nullptr) {
    refusePacket();
    return nullptr;
  }
  p->kind = kind;
  p->sortKey = key;
  p->ignore = 0;
  pPacketList[ulPacketCount++] = p;
  return p;
}

f32 _sSceneManager::getCameraDistance(const _sModel* model) const {
  const _sSerial::_sShapeHeader* header = model->getShapeHeader();
  const _sMatrix34& world = model->getWorldMatrix() != nullptr ? *model->getWorldMatrix() : _sMatrix34::unit;
  if (header != nullptr && (header->flag & _sSerial::_sShapeHeader::FLAG_SCREEN_SPACE) != 0) {
    return clampDepth(world.m[2][3], 0.0f, 1.0f);
  }
  const _sSerial::_sVector4d centre = header != nullptr ? header->BSphere : _sSerial::_sVector4d::zero;
  const f32 z = viewZ(mtxView, world, centre.x, centre.y, centre.z);
  return clampDepth((model->getOrderingTableBias() - z) / fFar, 0.0f, 1.0f);
}

void _sSceneManager::addModel(_sModel* model) {
  if (model == nullptr || (model->ulFlags & _sModel::FLAG_HIDE) != 0) return;
  model->ulFlags |= _sModel::FLAG_QUEUED;
  model->getLightInfo() = _sLight::LightInfo;
  const _sSerial::_sShapeHeader* header = model->getShapeHeader();
  if (header == nullptr) return;
  const f32 depth = clampDepth(getCameraDistance(model), kDepthEpsilon, 1.0f - kDepthEpsilon);
  const u32 shapes = static_cast<u32>(std::max(header->getShapeNumber(), 0));
  u32 first = 0;
  for (u32 run = 0; run < _sSerial::_sShapeHeader::kFillTypes && first < shapes; ++run) {
    // The counters come with the file; the shapes there are bound them.
    const u32 count = std::min<u32>(header->fillTypeShapeNumber[run], shapes - first);
    if (count == 0) continue;
    const u32 sortClass = (model->ulFlags & _sModel::FLAG_FORCED_ALPHA) != 0 ? 2 : run;
    if ((ulFlags & FLAG_STATE_SORT) != 0) {
      for (u32 i = first; i < first + count; ++i) addShapeList(model, i, 1, depth, sortClass);
    } else {
      addShapeList(model, first, count, depth, sortClass);
    }
    first += count;
  }
}

void _sSceneManager::addShapeList(_sModel* model, u32 first, u32 count, f32 depth, u32 sortClass) {
  if (model == nullptr) return;
  const u32 group = model->getSortGroup();
  u64 key;
  if ((ulFlags & FLAG_NO_SORT_ATTR) != 0) {
    key = getSortKey(depth, 2, group, 0);
  } else if ((ulFlags & FLAG_STATE_SORT) != 0) {
    const _sSerial::_sShapeHeader* header = model->getShapeHeader();
    const _sSerial::_sShape* shape =
        header != nullptr && first < static_cast<u32>(std::max(header->getShapeNumber(), 0))
            ? header->getShape(static_cast<s32>(first))
            : nullptr;
    const u32 state = shape != nullptr && shape->state != nullptr ? static_cast<u32>(shape->state->slSortKey) : 0;
    key = getSortKey(depth, sortClass, group, state);
  } else {
    key = getSortKey(depth, sortClass, group, 0);
  }
  scenePacket* p = appendPacket(key, scenePacket::kShapeList);
  if (p == nullptr) return;
  p->shape.model = model;
  p->shape.first = static_cast<u16>(first);
  p->shape.count = static_cast<u16>(count);
  p->shape.depth = depth;
}

void _sSceneManager::addPrimitive(_sPrimitive* primitive) {
  if (primitive == nullptr || primitive->getVertexList() == nullptr) return;
  const _sAttribute& a = primitive->attribute;
  f32 first[3] = {0, 0, 0};
  if ((a.ulFormat & 0x1) != 0) std::memcpy(first, primitive->getVertexList(), sizeof(first));
  u32 sortClass = a.bAlphaBlend ? 2 : 0;
  f32 depth;
  if (a.ulTransformKind == _sAttribute::kScreen2D) {
    sortClass = a.bAlphaBlend ? 5 : 3;
    depth = first[2];
  } else {
    depth = -viewZ(mtxView, _sMatrix34::unit, first[0], first[1], first[2]) / fFar;
  }
  depth = clampDepth(depth, kDepthEpsilon, 1.0f - kDepthEpsilon);
  const u64 key = getSortKey(depth, (ulFlags & FLAG_NO_SORT_ATTR) != 0 ? 2 : sortClass, a.usSortGroup, 0);
  // The packet's room is known before the attribute is taken: a refused
  // primitive keeps neither an attribute nor its vertices' room.
  _sAttribute* entry = nullptr;
  if (hasPacketRoom()) {
    entry = primitive->entryAttribute();
  } else {
    refusePacket();
  }
  scenePacket* p = entry != nullptr ? appendPacket(key, scenePacket::kPrimitive) : nullptr;
  if (p == nullptr) {
    primitive->release();
    return;
  }
  p->primitive.vertices = primitive->getVertexList();
  p->primitive.attribute = entry;
  p->primitive.type = static_cast<u16>(primitive->getPrimitiveType());
  p->primitive.count = static_cast<u16>(primitive->getVertexNumber());
  p->primitive.depth = depth;
  if (bForcedPunchThrough) {
    entry->bPunchThrough = true;
    entry->ulThresholdNumber = ulForcedPunchThroughThreshold;
  }
  primitive->terminate();
}

void _sSceneManager::addCallBack(u32 type, Procedure proc, void* data) {
  CallBackPlace place = {type, 0, 0, 0};
  for (const CallBackPlace& p : kCallBackPlaces) {
    if (p.type == type) place = p;
  }
  // Callback depths are not clamped: 258's depth term reaches the state bits
  // and 259's carries into the class.
  scenePacket* p = appendPacket(getSortKey(place.depth, place.sortClass, place.group, 0), scenePacket::kCallBack);
  if (p == nullptr) return;
  p->callback.proc = proc;
  p->callback.data = data;
}

void _sSceneManager::sortPacket() {
  if (ulPacketCount >= 2) quickSort(pPacketList, 0, static_cast<s32>(ulPacketCount) - 1);
}

}  // namespace ov
