// Skeleton fixtures of the line-tree and bone-chain tests, written with the
// scene database writer: a branch of bones with scales of their own, a
// strip hanging along -y, and the chain decorations' models carrying their
// root nodes. Served through objtest::ModelBank (ObjectModels.h). Header
// only.
#pragma once

#include <string>
#include <vector>

#include "game/object/tests/ObjectModels.h"

namespace objtest {

struct ScaledNode {
  std::string name;
  std::string parent{};
  ov::_sSerial::_sVector3d translation{0, 0, 0};
  ov::_sSerial::_sVector3d scale{1, 1, 1};
};

// A skeleton model whose first bone carries one quad shape.
inline banktest::Bytes scaledSkeletonModel(const std::string& name, const std::vector<ScaledNode>& nodes) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  ov::sdb::Mesh quad = b.addQuad(name + "_quad");
  auto* shape = b.addShapeHeader(name + "_body", {{quad, material}});
  auto* skeleton = b.addSkeleton(name);
  bool first = true;
  for (const ScaledNode& node : nodes) {
    b.addBone(skeleton, node.name,
              {.parent = node.parent,
               .shapeHeader = first ? shape : nullptr,
               .translation = node.translation,
               .scale = node.scale});
    first = false;
  }
  return b.bytes();
}

// A chain of `count` bones named prefix1.. below `parent`, `step` apart.
inline std::vector<ScaledNode> boneRun(const std::string& prefix, int count, const std::string& parent,
                                       ov::_sSerial::_sVector3d step) {
  std::vector<ScaledNode> nodes;
  std::string above = parent;
  for (int i = 1; i <= count; ++i) {
    nodes.push_back({prefix + std::to_string(i), above, i == 1 && parent.empty() ? ov::_sSerial::_sVector3d{0, 0, 0}
                                                                                    : step});
    above = nodes.back().name;
  }
  return nodes;
}

}  // namespace objtest
