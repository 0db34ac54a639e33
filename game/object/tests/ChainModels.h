// Skeleton fixtures of the line-tree and bone-chain tests, written with the
// scene database writer: runs of bones, a strip hanging along -y, and the
// chain decorations' models carrying their root nodes; and the suite that
// serves them through a test bank (ObjectModels.h) and builds a tree from
// one. Header only.
#pragma once

#include <string>
#include <vector>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/runtime/scene/Tree.h"
#include "game/object/tests/ObjectFixture.h"

namespace objtest {

// A chain of `count` bones named prefix1.. below `parent`, `step` apart.
inline std::vector<ModelNode> boneRun(const std::string& prefix, int count, const std::string& parent,
                                      ov::_sSerial::_sVector3d step) {
  std::vector<ModelNode> nodes;
  std::string above = parent;
  for (int i = 1; i <= count; ++i) {
    nodes.push_back(
        {prefix + std::to_string(i), above, i == 1 && parent.empty() ? ov::_sSerial::_sVector3d{0, 0, 0} : step});
    above = nodes.back().name;
  }
  return nodes;
}

}  // namespace objtest

namespace objtest {

// Six bones along -y, 2 apart, from j_s1 at the origin; a fork (j_fork
// with children j_a, then j_b) beside them.
inline std::vector<ModelNode> stripNodes() {
  std::vector<ModelNode> nodes = boneRun("j_s", 6, "", {0, -2, 0});
  nodes.push_back({"j_fork", "j_s1", {5, 0, 0}});
  nodes.push_back({"j_a", "j_fork", {1, -1, 0}});
  nodes.push_back({"j_b", "j_fork", {-1, -1, 0}});
  return nodes;
}

// The chain decorations' models: each a run of four bones down from its
// root node (the fur carries "j_fur7_L" two below its root).
struct ChainModel {
  const char* file;  // in the system bank's model folder
  const char* root;
  const char* prefix;  // of the bones after the root
};
inline constexpr ChainModel kChainModels[] = {
    {"si_nhair.efo", "j_nhair_mass_02", "j_nhair_"},
    {"tt_cobalt_spider_fur.efo", "j_fur5_L", "j_fur"},
    {"su_mantis_antenna.efo", "j_mantis_antenna_mass_03", "j_mantis_"},
    {"su_butterfly_antenna.efo", "j_buantenna_mass_03", "j_buantenna_"},
    {"ny_strap.efo", "j_strap5", "j_strapx"},
};

inline banktest::Bytes chainModel(const ChainModel& model) {
  std::vector<ModelNode> nodes{{"j_base"}, {model.root, "j_base", {0, 1, 0}}};
  if (std::string(model.root) == "j_fur5_L") {
    nodes.push_back({"j_fur6_L", model.root, {0, -1.5f, 0}});
    nodes.push_back({"j_fur7_L", "j_fur6_L", {0.5f, -1.5f, 0}});
  } else {
    for (ModelNode& n : boneRun(model.prefix, 2, model.root, {0, -1.5f, 0})) nodes.push_back(n);
  }
  return skeletonModel(std::string(model.file).substr(0, std::string(model.file).size() - 4), nodes);
}

}  // namespace objtest

namespace objtest {

// The object suite with a test bank of skeleton models and a tree built
// from one of them.
class ModelTreeSuite : public ObjectSuite {
 protected:
  static void SetUpTestSuite() { ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { ModelBank::TearDownTestSuite(); }

  // Opens the bank and builds `tree` from the model `file` in it.
  void openTree(const char* file) {
    ASSERT_TRUE(bank.open());
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(file, 1);
    ASSERT_NE(db, nullptr) << file;
    tree.initialize(stack->layer(8), db, db->getSkeleton(0));
    tree.update();
  }
  M& local(const char* name) { return *tree.getNodeLocalMatrix(tree.getNodeByName(name)->ulNodeIndex); }
  M& world(const char* name) { return *tree.getNodeWorldMatrix(tree.getNodeByName(name)->ulNodeIndex); }

  ModelBank bank;
  ov::_sTree tree;
};

}  // namespace objtest
