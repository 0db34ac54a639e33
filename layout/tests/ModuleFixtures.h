// The module test kit: momentum records written as description text, and a
// suite that plays one-trunk, one-branch layouts frame by frame through the
// real runtime (exec, draw and post passes of a trunk) with every module
// kind and the probe kinds registered, and shows per frame what a module
// can change: the leaf matrix, both leaf colours, the UV rectangle, the
// leaf texture, the scene packets queued and the current camera. The hook
// order shows through the recording kind (id 12). Header only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "layout/render/QvCamera.h"
#include "layout/tests/ProbeModules.h"
#include "layout/tests/TrunkFixtures.h"

namespace modtest {

// One momentum record: flags (keep calling 1, keep affection 2, time base
// 4, debug 8), kind, control id, calling window and parameter words, each a
// word of the writer's text: a float, an integer or a layout list.
struct Mom {
  explicit Mom(u32 k) : kind(k) {}

  u32 kind;
  u32 flags = 0;
  s32 control = 0;
  float start = 0.0f, end = -1.0f;
  std::vector<std::string> words;

  Mom& keepCalling() { return flags |= 0x1, *this; }
  Mom& keepAffection() { return flags |= 0x2, *this; }
  Mom& window(float a, float b) { return start = a, end = b, *this; }
  Mom& controlId(s32 c) { return control = c, *this; }
  Mom& f(float v) { return words.push_back(real(v)), *this; }
  Mom& i(s64 v) { return words.push_back(std::to_string(v)), *this; }
  // A layout list: one entry per row, each row's words.
  Mom& list(const std::vector<std::vector<std::string>>& entries) {
    std::string s = "L(";
    for (size_t e = 0; e < entries.size(); ++e) {
      if (e != 0) s += ';';
      for (size_t w = 0; w < entries[e].size(); ++w) s += (w != 0 ? ":" : "") + entries[e][w];
    }
    return words.push_back(s + ")"), *this;
  }

  static std::string real(float v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(v));
    return text;
  }
  std::string line() const {
    std::string s = "momentum moduleId=" + std::to_string(kind) + " flags=" + std::to_string(flags) +
                    " controlId=" + std::to_string(control) + " windowStart=" + real(start) + " windowEnd=" + real(end);
    if (!words.empty()) {
      s += " param=";
      for (size_t w = 0; w < words.size(); ++w) s += (w != 0 ? "," : "") + words[w];
    }
    return s;
  }
};

// A goal key: goal, interpolation, duration, exponent, ease selector,
// continue flag, jump index.
inline std::vector<std::string> goalKey(float goal, float duration, bool continues = true, int jump = -1,
                                        int interpolation = 0) {
  return {Mom::real(goal),       std::to_string(interpolation), Mom::real(duration), "1.0", "0",
          continues ? "1" : "0", std::to_string(jump)};
}
// A random goal key whose ranges are single values.
inline std::vector<std::string> randomKey(float goal, float duration, bool continues = true) {
  return {Mom::real(goal), Mom::real(goal), "0", Mom::real(duration),   Mom::real(duration),
          "1.0",           "1.0",           "0", continues ? "1" : "0", "-1"};
}
// A layout of one trunk and one branch: one leaf control per chain, each
// making `count` leaves together (of the leaf kind given: 7, no resource, or
// 8, a quad with its UV rectangle).
inline std::string layout(const std::vector<std::vector<Mom>>& chains, u32 count = 1, u32 kind = 7) {
  std::string text = "trunk\n  branch id=0\n";
  for (const std::vector<Mom>& chain : chains) {
    text += "    leaf kind=" + std::to_string(kind) + " probability=100 countMin=" + std::to_string(count) +
            "\n      momentumList\n";
    for (const Mom& m : chain) text += "        " + m.line() + "\n";
  }
  return text;
}

// What a leaf shows after a frame.
struct Shot {
  ZvMatrix matrix;
  QvColorReal colour;
  QvColorReal vertexColour;
  float ua, va, ub, vb;
  const QvTexture* texture;
  u32 packets;
  // The current camera's eye and target; `camera` false without one.
  bool camera;
  ov::_sSerial::_sVector3d eye, target;
};

class ModuleSuite : public trunktest::TrunkSuite {
 protected:
  void SetUp() override {
    TrunkSuite::SetUp();
    FnkAttachAllMomentums(&server);
    probes::attach(&server);
    savedCamera = env->_pCurrentCamera;
  }
  void TearDown() override {
    env->_pCurrentCamera = savedCamera;
    TrunkSuite::TearDown();
  }

  // Plays the chains (one leaf control each).
  FnkTrunk& play(const std::vector<std::vector<Mom>>& chains, u32 count = 1, u32 kind = 7) {
    return start(layout(chains, count, kind), 0);
  }
  // Runs without a current camera from now on.
  void withoutCamera() { env->_pCurrentCamera = nullptr; }

  // Leaf k of leaf control c.
  static _fnkLeaf* leafOf(const FnkTrunk& t, u32 c = 0, u32 k = 0) {
    _fnkLeaf* l = t.getBranch(0) != nullptr ? t.getBranch(0)->leafList(c) : nullptr;
    while (l != nullptr && k-- > 0) l = l->_pNext;
    return l;
  }
  // Module i of a leaf's chain.
  template <class T = _fnkMomBase>
  static T* moduleOf(const _fnkLeaf* l, u32 i = 0) {
    return static_cast<T*>(module(l, i));
  }
  Shot shot(const _fnkLeaf* l) const {
    const _fnkLeafStatus& s = l->_status;
    const ov::_sCamera* camera = env->_pCurrentCamera != nullptr ? env->_pCurrentCamera->_pCamera : nullptr;
    Shot out{l->_matrix,
             s._color,
             {s._color2R, s._color2G, s._color2B, s._color2A},
             s._ua,
             s._va,
             s._ub,
             s._vb,
             s._pTexture,
             queued(),
             camera != nullptr,
             {},
             {}};
    if (camera != nullptr) out.eye = camera->vPosition, out.target = camera->vTarget;
    return out;
  }
  // n frames of step dt; what leaf k of control c showed after each.
  std::vector<Shot> run(FnkTrunk& t, int n, float dt = 1.0f, u32 c = 0, u32 k = 0) {
    std::vector<Shot> out;
    for (int f = 0; f < n; ++f) {
      frame(t, dt);
      const _fnkLeaf* l = leafOf(t, c, k);
      if (l == nullptr) break;
      out.push_back(shot(l));
    }
    return out;
  }
  // The leaf matrix's translation after each frame, one axis (0 x, 1 y, 2 z).
  static std::vector<float> axis(const std::vector<Shot>& shots, int a) {
    std::vector<float> out;
    for (const Shot& s : shots) out.push_back(s.matrix.m[3 + 4 * a]);
    return out;
  }

  QvCamera* savedCamera = nullptr;
};

}  // namespace modtest
