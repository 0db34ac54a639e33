#include "game/object/ObjSceneObject.h"

ov::_sSceneNode* VrbObjModuleSceneObject::getSceneNode(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Node& n : m_nodes) {
    if (n.name == name) return n.node.get();
  }
  auto node = std::make_unique<ov::_sSceneNode>(static_cast<u32>(m_nodes.size()), nullptr, 0);
  node->mtxW = m_matWorld;
  m_nodes.push_back({name, std::move(node)});
  return m_nodes.back().node.get();
}

void VrbObjModuleSceneObject::setWorldMatrix(const ov::_sSerial::_sMatrix34* matrix) {
  if (matrix == nullptr) return;
  m_matWorld = *matrix;
  for (const Node& n : m_nodes) n.node->mtxW = m_matWorld;
}
