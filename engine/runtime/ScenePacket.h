// scenePacket: one drawing job queued on a scene manager during a frame and
// drawn, sorted by its key, in the next frame's draw phase: a run of a
// model's shapes, a callback, or an immediate primitive.
//
// Every packet comes from one pool of 4096 shared by all managers;
// takePacket hands out the next one and _sScene::initializePacket rewinds the
// pool after every draw phase (and at scene start). A frame's packets,
// the three marker callbacks of each executed manager included, must fit the
// pool: takePacket gives null once it is used up (the adders then drop the
// packet and set _sScene::bPacketOverflow).
//
// Plain data; main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {

class _sModel;
class _sAttribute;

struct scenePacket {
  enum Kind : u32 { kShapeList = 1, kCallBack = 2, kPrimitive = 3 };
  using Procedure = void (*)(void* data);

  u32 kind;
  u64 sortKey;
  u16 ignore;  // not 0: skipped when drawn
  union {
    struct {
      _sModel* model;
      u16 first;
      u16 count;
      f32 depth;
    } shape;
    struct {
      Procedure proc;
      void* data;
    } callback;
    struct {
      const void* vertices;
      _sAttribute* attribute;
      u16 type;  // _sScene::PRIMITIVE_TYPE
      u16 count;
      f32 depth;
    } primitive;
  };

  static constexpr u32 kPoolSize = 4096;
  static scenePacket packet_list[kPoolSize];
  static scenePacket* pPacketData;  // the next free packet
  static u32 packet_count;          // kept, not used

  // The next packet of the pool, cleared; null when the pool is used up.
  static scenePacket* takePacket();
  // Packets handed out since the last rewind.
  static u32 getUsedNumber() { return static_cast<u32>(pPacketData - packet_list); }
};

}  // namespace ov
