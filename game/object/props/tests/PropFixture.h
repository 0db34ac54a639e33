// The ground of the prop tests: the object fixture (game task system,
// camera rig, seeded generator) with a collision manager holding grounds
// made by the collision data writer (flat land, a water surface), the
// audio request log, and small models with or without an "R" node in a
// test bank. Header only.
#pragma once

#include "game/collision/tools/CollisionWriter.h"
// (the writer before the rig, whose window headers define names it uses)
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/object/tests/ObjectFixture.h"
#include "game/object/tests/ObjectModels.h"

namespace proptest {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

inline constexpr float kPi = 3.14159265f;

inline V positionOf(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
// The angle of the body's y axis from world up, in degrees.
inline float tiltDegrees(const M& m) {
  const float c = m.m[1][1] / std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1] + m.m[2][1] * m.m[2][1]);
  return std::acos(c < -1 ? -1 : (c > 1 ? 1 : c)) * 180.0f / kPi;
}
// A pose tilted by `degrees` about z, at (x, y, z).
inline M tilted(float degrees, float x, float y, float z) {
  M m = objtest::at(x, y, z);
  const float a = degrees * kPi / 180.0f;
  m.m[0][0] = std::cos(a);
  m.m[0][1] = -std::sin(a);
  m.m[1][0] = std::sin(a);
  m.m[1][1] = std::cos(a);
  return m;
}

class PropSuite : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }

  void SetUp() override {
    ObjectSuite::SetUp();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
  }
  void TearDown() override {
    delete tasks;  // the props unlink from the grid before it goes
    tasks = nullptr;
    lands.clear();
    for (VRBPal::CollisionDivObject* d : divisions) d->unlink();
    divisions.clear();
    delete_CollisionManager();
    ObjectSuite::TearDown();
  }

  static vrbColliTools::DivisionBuilder cell() { return vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1); }
  void ground(const vrbColliTools::DivisionBuilder& b) {
    divisions.push_back(b.build());
    lands.push_back(std::make_unique<VRBCollisionLandModule>(divisions.back(), "ground"));
    ASSERT_TRUE(lands.back()->isLinked());
  }
  void flat() { ground(cell().plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)); }
  void water(float y) { ground(cell().plane(vrbColliTools::kColourWater, y, -900, -900, 900, 900)); }

  std::vector<VRBPal::CollisionDivObject*> divisions;
  std::vector<std::unique_ptr<VRBCollisionLandModule>> lands;
  audiotest::RequestLogScope log;
};

}  // namespace proptest
