// Fixtures of the trunk and branch tests: writer-made layouts played by
// real trunks over the recording module kind with a seeded generator, the
// scene manager's packet list open so quad batches can be read back, a
// message log for the trunk callback, and counters over leaf lists.
// Header only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/LeafFixtures.h"

namespace trunktest {

// One message of a trunk's callback.
struct Message {
  u32 kind;
  float time;
  s32 value1, value2;
  bool operator==(const Message&) const = default;
};

inline std::vector<Message>& messages() {
  static std::vector<Message> log;
  return log;
}
inline void record(u32 kind, float time, s32 value1, s32 value2) {
  messages().push_back({kind, time, value1, value2});
}

class TrunkSuite : public leaftest::LeafSuite {
 protected:
  void SetUp() override {
    LeafSuite::SetUp();
    ov::_sPrimitive::initializeWorkBuffer(4 << 20, 4096);
    ov::_sScene::initializePacket();
    main->createPacketList(4096);
    main->beginPacketList();
    env->_pCurrentCamera->_pCamera->vPosition = {0, 0, 0};
    messages().clear();
  }
  void TearDown() override {
    trunks.clear();
    QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
    ov::_sPrimitive::terminateWorkBuffer();
    LeafSuite::TearDown();
  }

  // Loads the layout and starts trunk `index` of it with the recording
  // server and the message log.
  FnkTrunk& start(const std::string& text, u32 index = 0) {
    load(text);
    return another(index);
  }
  // A further trunk over the loaded layout.
  FnkTrunk& another(u32 index = 0) {
    trunks.push_back(std::make_unique<FnkTrunk>(1.0f));
    FnkTrunk& t = *trunks.back();
    t.SetMessageCallBack(&record);
    EXPECT_EQ(t.Start(instance.get(), index, nullptr, &server), 1);
    return t;
  }
  static void frame(FnkTrunk& t, float dt = 1.0f) {
    t.ServerExec(dt);
    t.ServerDraw();
    t.ServerPostExec();
  }
  static void frames(FnkTrunk& t, int n, float dt = 1.0f) {
    for (int i = 0; i < n; ++i) frame(t, dt);
  }
  // The leaf counts of list 0 of branch 0 after each of n frames.
  static std::vector<u32> counts(FnkTrunk& t, int n, float dt = 1.0f) {
    std::vector<u32> out;
    for (int f = 0; f < n; ++f) {
      frame(t, dt);
      out.push_back(count(t, 0));
    }
    return out;
  }
  // Leaves of list i of branch b (siblings only).
  static u32 count(const FnkTrunk& t, u32 b, u32 i = 0) {
    const _fnkBranch* branch = t.getBranch(b);
    u32 n = 0;
    for (const _fnkLeaf* l = branch != nullptr ? branch->leafList(i) : nullptr; l != nullptr; l = l->_pNext) ++n;
    return n;
  }
  static u32 children(const _fnkLeaf* leaf) {
    u32 n = 0;
    for (const _fnkLeaf* l = leaf->_pChild; l != nullptr; l = l->_pNext) ++n;
    return n;
  }
  // Messages of one kind.
  static std::vector<Message> of(u32 kind) {
    std::vector<Message> out;
    for (const Message& m : messages()) {
      if (m.kind == kind) out.push_back(m);
    }
    return out;
  }
  static size_t hooks(momtest::Hook hook) {
    size_t n = 0;
    for (const momtest::Call& c : momtest::log()) n += c.hook == hook ? 1 : 0;
    return n;
  }

  u32 queued() const { return main->getQueuedPacketNumber(); }
  const ov::scenePacket& packet(u32 i) const { return *main->getPacket(i); }

  std::vector<std::unique_ptr<FnkTrunk>> trunks;
};

}  // namespace trunktest
