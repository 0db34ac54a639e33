// A scene object drawn on Mesa under Xvfb: the skinned two-bone arm of the
// engine's tests, its elbow turned by a compact rotation curve, updated with
// update() and queued with addScene() into a scene manager with a known
// camera. The forearm's quad lands where the hand-computed pose puts it.
// Frame 15 is kept as a PNG beside the test for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "anim/tests/RigFixture.h"
#include "engine/runtime/scene/tests/SkinnedArm.h"

namespace scene_object_gl_test {

namespace {

using ixo::Animation;

constexpr f32 kElbowX = 1.0f;  // the shoulder at x -1, the elbow two units on

// The elbow from 0 degrees at frame 0 to 90 at frame 30 about z, three
// degrees a frame, as a sampled compact curve; the bone's place kept.
ixo::writer::Animation bend() {
  ixo::writer::Animation tables("bend", 31, ixo::writer::kCompact);
  ixo::writer::NodeTrack elbow = animtest::still("elbow");
  elbow.translation = {2, 0, 0};
  for (int f = 0; f <= 30; ++f) {
    const f32 half = static_cast<f32>(f) * 1.5f * std::numbers::pi_v<f32> / 180.0f;
    elbow.rotationKeys[2].samples.push_back(std::sin(half));
    elbow.rotationKeys[3].samples.push_back(std::cos(half));
  }
  tables.nodes = {elbow};
  return tables;
}

// The arm with its forearm's quad one unit out along the elbow's own x, so
// turning the elbow swings the quad about it.
class SceneObjectGL : public vrtest::SkinnedArmSuite {
 protected:
  void SetUp() override {
    SkinnedArmSuite::SetUp();
    if (IsSkipped()) return;
    setUpArm(vrtest::skinnedArmDatabase("elbow", 1.0f));
  }
};

TEST_F(SceneObjectGL, TheElbowCurveSwingsTheForearmWhereTheHandComputedPosePutsIt) {
  ixo::SceneObject object(&manager, database, true, ~0u, 1, 1, 4);
  ASSERT_EQ(object._treeNumber, 1u);
  object._pTreeArray[0]->mtxBase.m[0][3] = -1;  // the shoulder at x -1
  animtest::Loaded file(bend());
  ASSERT_EQ(object.addResource(file.db, 0, true, false), 1u);
  Animation* animation = object._pAnimationArray[0];
  animation->start(Animation::PLAY_ONCE, 0.0f);

  for (const int f : {0, 15, 30}) {
    SCOPED_TRACE(f);
    animation->_currentFrame = static_cast<f32>(f);
    drawFrame(
        [&object] {
          object.update();
          object.addScene();
        },
        f == 15 ? "scene_object_arm_15" : "");
    // The forearm's quad is centred one unit from the elbow along its turned
    // x axis; a quarter turn further round there is nothing.
    const double angle = f * 3.0 * std::numbers::pi / 180.0;
    const auto at = [](double a) {
      return std::pair<f32, f32>(static_cast<f32>(kElbowX + std::cos(a)), static_cast<f32>(std::sin(a)));
    };
    const auto [x, y] = at(angle);
    EXPECT_TRUE(colourAt(x, y, vrtest::kLitBox)) << "the forearm's tip";
    EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the upper arm";
    const auto [ax, ay] = at(angle + std::numbers::pi / 2);
    EXPECT_TRUE(colourAt(ax, ay, kBackgroundRGB)) << "a quarter turn further";
  }
  object.destroy();
}

}  // namespace

}  // namespace scene_object_gl_test
