// The node-to-animator index against a std::map doing the same work: the
// same answers for nodes put once, put again (the first animator stays),
// never put, and null, through every growth of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "anim/NodeAnimatorIndex.h"

namespace node_animator_index_test {

namespace {

struct FakeAnimator {
  int id;
};

TEST(NodeAnimatorIndex, AnswersAsAMapDoesThroughEveryGrowth) {
  // Node addresses as an engine's nodes have them: apart by a node's size,
  // in several blocks, put in a shuffled order. They are compared, never read.
  std::vector<unsigned char> block(1 << 20);
  std::vector<const ov::_sNode*> nodes;
  for (size_t i = 0; i < 5000; ++i) {
    const size_t offset = (i % 3) * (1 << 18) + (i / 3) * 112;
    nodes.push_back(reinterpret_cast<const ov::_sNode*>(block.data() + offset));
  }
  std::mt19937 random(5);
  std::shuffle(nodes.begin(), nodes.end(), random);
  std::vector<FakeAnimator> animators(nodes.size() * 2);
  for (size_t i = 0; i < animators.size(); ++i) animators[i].id = static_cast<int>(i);

  ixo::NodeAnimatorIndex<FakeAnimator> index;
  std::map<const ov::_sNode*, FakeAnimator*> plain;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find(nodes[0]), nullptr);
  const auto expectSame = [&] {
    for (const ov::_sNode* node : nodes) {
      const auto entry = plain.find(node);
      ASSERT_EQ(index.find(node), entry != plain.end() ? entry->second : nullptr);
    }
  };
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Every fifth node is put a second time, later, with another animator.
    const ov::_sNode* node = i % 5 == 4 ? nodes[i / 2] : nodes[i];
    index.emplace(node, &animators[i]);
    plain.emplace(node, &animators[i]);
    if ((i & (i - 1)) == 0 || i + 1 == nodes.size()) expectSame();
  }
  EXPECT_EQ(index.size(), plain.size());
  index.emplace(nullptr, &animators[0]);
  EXPECT_EQ(index.find(nullptr), nullptr);
  EXPECT_EQ(index.size(), plain.size());
}

}  // namespace

}  // namespace node_animator_index_test
