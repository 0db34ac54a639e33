// The frog boss's tongue: the matrix-quaternion round trip through every
// branch, the chain with short links, a tip dragged far, links of no
// length, and the attachment of the tongue's base to the mouth.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/runtime/scene/Node.h"
#include "game/enemy/boss/EnemyBossFrogTongueMath.h"
#include "game/enemy/tests/FrogFixture.h"

namespace enemytest {
namespace frog_tongue_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
namespace fb = frogboss;

_sVector3d position(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
float distance(const _sVector3d& a, const _sVector3d& b) {
  const _sVector3d d = a - b;
  return std::sqrt(ov::_sSerial::dot(d, d));
}

_sMatrix34 rotation(int axis, float angle) {
  _sMatrix34 m = _sMatrix34::unit;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const float c = std::cos(angle), s = std::sin(angle);
  m.m[a][a] = c;
  m.m[a][b] = -s;
  m.m[b][a] = s;
  m.m[b][b] = c;
  return m;
}

TEST(FrogTongue, MatrixToQuaternionAndBackThroughEveryBranch) {
  const float pi = 3.14159265f;
  const struct {
    const char* branch;
    _sMatrix34 m;
  } cases[] = {
      {"trace", rotation(1, 0.7f) * rotation(0, 0.3f)},
      {"x largest", rotation(0, pi * 0.9f)},
      {"y largest", rotation(1, pi * 0.9f)},
      {"z largest", rotation(2, pi * 0.9f)},
      {"half turn about x", rotation(0, pi)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.branch);
    float q[4];
    fb::tongueMatrixToQuat(c.m, q);
    const _sMatrix34 back = fb::tongueQuatToMatrix(q);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.m[r][k], c.m.m[r][k], 1e-5f) << r << k;
    }
  }
}

// n joints, each `link` from its base-side neighbour along +z, the tip
// first.
std::vector<fb::TongueBone> straightTongue(int n, float link) {
  std::vector<fb::TongueBone> bones(n);
  for (fb::TongueBone& b : bones) {
    _sMatrix34 local = _sMatrix34::unit;
    local.m[2][3] = link;
    fb::tongueSetRecord(b, local);
  }
  return bones;
}

TEST(FrogTongue, ShortLinksKeepEveryJointsPlace) {
  std::vector<fb::TongueBone> bones = straightTongue(6, 0.4f);
  fb::tongueSolve(bones, true);
  for (size_t i = 0; i < bones.size(); ++i) {
    SCOPED_TRACE(i);
    const _sVector3d p = position(bones[i].chain);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.4f * static_cast<float>(bones.size() - i), 1e-5f);
    // The frame is rebuilt: X points back toward the tip; the link keeps
    // its length.
    if (i > 0) {
      EXPECT_NEAR(bones[i].chain.m[2][0], 1.0f, 1e-5f);
    }
    EXPECT_NEAR(distance(bones[i].translation, {0, 0, 0}), 0.4f, 1e-5f);
  }
}

TEST(FrogTongue, AFarTipDragsTheChainJointByJoint) {
  const int n = 6;
  std::vector<fb::TongueBone> bones = straightTongue(n, 0.4f);
  // The joint next to the base 0.9 from it (overstretched), the tip far to
  // the side of its neighbour.
  _sMatrix34 local = _sMatrix34::unit;
  local.m[2][3] = 0.9f;
  fb::tongueSetRecord(bones[n - 1], local);
  local = _sMatrix34::unit;
  local.m[0][3] = 3.0f;
  fb::tongueSetRecord(bones[0], local);
  // Where each joint stands before the pass.
  std::vector<_sVector3d> before(n);
  for (int i = 1; i < n; ++i) before[i] = {0, 0, 0.9f + 0.4f * static_cast<float>(n - 1 - i)};
  before[0] = before[1] + _sVector3d{3, 0, 0};
  fb::tongueSolve(bones, true);
  EXPECT_NEAR(distance(position(bones[0].chain), before[0]), 0.0f, 1e-5f) << "the tip keeps its place";
  for (int i = 1; i < n - 1; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(distance(position(bones[i].chain), position(bones[i - 1].chain)), fb::kTongueLenMax, 1e-4f);
  }
  // The joint next to the base: its base-side link was overstretched, so
  // its tip-side link takes the mean of both.
  const _sVector3d prev = position(bones[n - 2].chain);
  const float d = distance(before[n - 1], prev), e = distance(before[n - 1], {0, 0, 0});
  ASSERT_GT(e, fb::kTongueLenMax);
  EXPECT_NEAR(distance(position(bones[n - 1].chain), prev), (d + e) * 0.5f, 1e-4f);
  // The records follow the chain: local matrices rebuilt from them give
  // the chain again.
  _sMatrix34 m = _sMatrix34::unit;
  for (int i = n - 1; i >= 0; --i) m = m * fb::tongueRecordMatrix(bones[i]);
  EXPECT_NEAR(distance(position(m), position(bones[0].chain)), 0.0f, 1e-4f);
}

TEST(FrogTongue, LinksOfNoLengthKeepTheirFrameAndGiveNoNaN) {
  std::vector<fb::TongueBone> bones = straightTongue(5, 0.0f);
  fb::tongueSolve(bones, true);
  fb::tongueSolve(bones, false);
  for (const fb::TongueBone& b : bones) {
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(b.local.m[r][k]));
    }
    for (float q : b.quat) EXPECT_TRUE(std::isfinite(q));
  }
  // A zero matrix as a local one: scale 0, no NaN in the record.
  fb::TongueBone zero;
  _sMatrix34 z = {};
  fb::tongueSetRecord(zero, z);
  for (float q : zero.quat) EXPECT_TRUE(std::isfinite(q));
}

using Frog = FrogRig;

TEST_F(Frog, TheTongueHangsFromTheMouthButForOneFrameAfterItIsLetGo) {
  TEnemyBossFrog* f = frog();
  const auto* base = dynamic_cast<ov::_sSceneNode*>(f->so().getSceneNode("j_tongue26"));
  const auto* mouth = dynamic_cast<ov::_sSceneNode*>(f->so().getSceneNode("j_tongue"));
  ASSERT_NE(base, nullptr);
  ASSERT_NE(mouth, nullptr);
  frame();
  EXPECT_NEAR(distance(position(base->mtxW), position(mouth->mtxW)), 0.0f, 1e-4f);
  f->m_bTongueAttach = false;
  frame();
  EXPECT_GT(distance(position(base->mtxW), position(mouth->mtxW)), 0.5f) << "left where the body put it";
  EXPECT_TRUE(f->m_bTongueAttach);
  frame();
  EXPECT_NEAR(distance(position(base->mtxW), position(mouth->mtxW)), 0.0f, 1e-4f);
  end(f);
}

}  // namespace
}  // namespace frog_tongue_test
}  // namespace enemytest
