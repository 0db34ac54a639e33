/*
 * Hands out packets from a fixed array by moving one pointer forward; a rewind resets only that
 * pointer, so packets taken earlier get overwritten.
 */
#include "engine/runtime/ScenePacket.h"

#include "engine/runtime/Scene.h"

namespace ov {

scenePacket scenePacket::packet_list[kPoolSize];
scenePacket* scenePacket::pPacketData = scenePacket::packet_list;
u32 scenePacket::packet_count = 0;

scenePacket* scenePacket::takePacket() {
  if (pPacketData >= packet_list + kPoolSize) return nullptr;
  scenePacket* p = pPacketData++;
  *p = scenePacket{};
  return p;
}

void _sScene::initializePacket() { scenePacket::pPacketData = scenePacket::packet_list; }

}  // namespace ov
