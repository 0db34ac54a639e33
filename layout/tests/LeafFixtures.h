// Fixtures of the leaf and module-base tests: a writer-made layout loaded
// into a data instance, a module server holding the recording kind, the
// trunk and branch status blocks, and leaves built over the layout's first
// branch; a render environment is current. Header only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/render/QvEnv.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/RecordingMomentum.h"

namespace leaftest {

using momtest::Call;
using momtest::Hook;

class LeafSuite : public datatest::SystemSuite {
 protected:
  void SetUp() override {
    SystemSuite::SetUp();
    env = g_pEnv;
    momtest::RecordingMomentum::attach(&server);
    momtest::log().clear();
    ov::_sRandom::initRandMT(1234);
    trunk._pMomServer = &server;
  }
  void TearDown() override {
    leaves.clear();
    instance.reset();
    SystemSuite::TearDown();
  }

  // Loads the layout (and resources, when given) and selects branch 0.
  void load(const std::string& text, const fnkwriter::FnrDescription* resources = nullptr) {
    data = datatest::fnd(text);
    instance = std::make_unique<FnkDataInst>(data.chunk(), data.size, false);
    if (resources != nullptr) {
      res = datatest::fnr(*resources);
      instance->AttachResource(res.chunk(), res.size, 0);
    }
    ASSERT_EQ(instance->SetCurrentBranchData(0), 1);
    trunk._pDataInst = instance.get();
  }
  // A leaf of control k of branch 0.
  _fnkLeaf* leaf(u32 k, u8 modelIndex = 0, u8 textureIndex = 0) {
    instance->SetCurrentLeafData(k);
    _fnkLeafSetup setup;
    setup._controlIndex = static_cast<s32>(k);
    setup._modelIndex = modelIndex;
    setup._textureIndex = textureIndex;
    leaves.push_back(std::make_unique<_fnkLeaf>(&trunk, &branch, &setup));
    return leaves.back().get();
  }
  // One frame of the leaf at the coordinate matrix, its control selected.
  void frame(_fnkLeaf* l, const ZvMatrix& coordinate) {
    instance->SetCurrentLeafData(l->_depth);
    ZvMatrix c = coordinate;
    l->ServerExec(&c);
    l->ServerDraw(&c);
    l->ServerPostExec();
  }
  void frame(_fnkLeaf* l) { frame(l, unit()); }

  static ZvMatrix unit() {
    ZvMatrix m;
    ZvMatrixInit(&m);
    return m;
  }
  static ZvMatrix at(float x, float y, float z) {
    ZvMatrix m = unit();
    ZvMatrixTranslateXYZ(&m, x, y, z);
    return m;
  }
  // The module's calls of that hook: the local time of each.
  static std::vector<float> times(const _fnkMomBase* module, Hook hook) {
    std::vector<float> out;
    for (const Call& c : momtest::log()) {
      if (c.module == module && c.hook == hook) out.push_back(c.localTime);
    }
    return out;
  }
  static std::vector<float> range(float a, float b) {
    std::vector<float> out;
    for (float t = a; t <= b; t += 1.0f) out.push_back(t);
    return out;
  }
  static _fnkMomBase* module(const _fnkLeaf* l, u32 i) {
    _fnkMomBase* m = l->_pMomentum;
    while (m != nullptr && i-- > 0) m = m->_pNext;
    return m;
  }

  QvEnv* env = nullptr;
  FnkMomServer server;
  _fnkTrunkStatus trunk;
  _fnkBranchStatus branch;
  datatest::Image data;
  datatest::Image res;
  std::unique_ptr<FnkDataInst> instance;
  std::vector<std::unique_ptr<_fnkLeaf>> leaves;
};

}  // namespace leaftest
