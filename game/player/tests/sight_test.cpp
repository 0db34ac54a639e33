// The reticle position and the placement of the arm and weapon models: the
// muzzle point and shot origin, the raise and the sinking, the smoothed aim,
// the spline camera, the recoil kick and the pauses.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/SceneObject.h"
#include "engine/runtime/scene/Tree.h"
#include "game/player/Vehicle.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "game/player/tests/ArmFixtures.h"

namespace armtest {

namespace sight_test {
namespace {

using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;

constexpr f32 kYaw = 0.3f;

M rotY(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
V mul(const M& m, const V& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
V add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V translation(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

#define EXPECT_VEC_NEAR(a, b)        \
  do {                               \
    const V a_ = (a), b_ = (b);      \
    EXPECT_NEAR(a_.x, b_.x, 1e-4f);  \
    EXPECT_NEAR(a_.y, b_.y, 1e-4f);  \
    EXPECT_NEAR(a_.z, b_.z, 1e-4f);  \
  } while (0)

// The game camera turned kYaw about y at P, the vehicle's eye at E, both
// players' arms prepared with the machine gun.
// Whether branch record b of the slot's trunk exists and is asleep.
bool asleep(const vrbFenwirth::SSlot& s, u32 b) {
  const _fnkBranch* branch = s.pTrunk->getBranch(b);
  return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) != 0;
}

class Sight : public ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms();
    R = rotY(kYaw);
    camera(R, P);
    vehicle.m_vEyePos = E;
    g_pVehicle = &vehicle;
    for (acpPlayer** p : PlayerAddr) (*p)->initStage();
  }
  void TearDown() override {
    g_pVehicle = nullptr;
    ArmRig::TearDown();
  }
  void camera(const M& rotation, const V& at, int latched = acpCameraManager::CAMERA_GAME) {
    acpCameraManager& cams = *m_main.m_pCameraManager;
    cams.m_iCurrentIndex = latched;
    for (int slot : {acpCameraManager::CAMERA_GAME, acpCameraManager::CAMERA_SPLINE}) {
      acpCamera& c = *cams.getCamera(slot);
      c.m_mtxViewInv = rotation;
      c.m_mtxViewInv.m[0][3] = at.x;
      c.m_mtxViewInv.m[1][3] = at.y;
      c.m_mtxViewInv.m[2][3] = at.z;
      c.mtxView.setInverse34(c.m_mtxViewInv);
      c.vPosition = at;
    }
  }
  static void aim(int player, f32 x, f32 y, f32 z) {
    gan_v[player][0] = x;
    gan_v[player][1] = y;
    gan_v[player][2] = z;
  }
  static const M& base(const acpPlayer& p, int kind) { return p.udeMods[kind].sceneObject->_pTreeArray[0]->mtxBase; }
  static V offset(const acpPlayer& p) { return {p.gunOffset[0], p.gunOffset[1], p.gunOffset[2]}; }

  acpVehicle vehicle;
  M R;
  const V P{10.0f, 2.0f, -5.0f};
  const V E{9.0f, 1.5f, -4.0f};
};

TEST_F(Sight, TheReticleMuzzleAndShotOriginFollowTheAimRay) {
  acpPlayer& p = *g_pPlayer1;
  ov::_sSystem::ulWindowSizeY = 1536;  // layout scale 0.5
  aim(0, 100.0f, -60.0f, -800.0f);
  p.OnSight();
  p.raiseCount = 0;
  p.put_sight();
  EXPECT_EQ(p.sightPos.x, 50.0f);
  EXPECT_EQ(p.sightPos.y, -30.0f);
  EXPECT_EQ(p.sightPos.z, 0.0f);
  EXPECT_TRUE(p.getGunPut());

  // Straight ahead: the shot origin 2 ahead of the camera, the muzzle 4.4
  // ahead of the kicked point.
  aim(0, 0.0f, 0.0f, -800.0f);
  p.put_sight();
  EXPECT_VEC_NEAR(col_pos1P, add(P, mul(R, {0, 0, -2.0f})));
  const V Q = add(mul(R, offset(p)), E);
  EXPECT_VEC_NEAR(gan_pos1P, add(Q, mul(R, {0, 0, -4.4f})));
  // The weapon and the right arm sit at Q, the left arm at the base point
  // (the same without raise or lowering).
  EXPECT_VEC_NEAR(translation(base(p, 2)), Q);
  EXPECT_VEC_NEAR(translation(base(p, 1)), Q);
  EXPECT_VEC_NEAR(translation(base(p, 0)), Q);
  // The weapon's z axis points along the ray.
  const M& gun = base(p, 2);
  EXPECT_VEC_NEAR((V{gun.m[0][2], gun.m[1][2], gun.m[2][2]}), mul(R, {0, 0, -1}));

  // The lowering offset moves the kicked point only.
  p.lowerCount = 20;
  p.put_sight();
  EXPECT_VEC_NEAR(translation(base(p, 2)), add(Q, mul(R, {1.4f, -0.3f, 1.0f})));
  EXPECT_VEC_NEAR(translation(base(p, 0)), Q);
}

TEST_F(Sight, ArmsRiseFromTheirSideAndSinkAway) {
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    acpPlayer& p = **PlayerAddr[i];
    aim(i, 0.0f, 0.0f, -800.0f);
    p.OnSight();
    const V rest = add(mul(R, offset(p)), E);
    std::vector<f32> side;
    for (int f = 0; f <= 20; ++f) {
      p.put_sight();
      EXPECT_TRUE(p.getGunPut());
      // The offset in camera space.
      const M back = rotY(-kYaw);
      side.push_back(mul(back, sub(translation(base(p, 0)), rest)).x);
      if (p.raiseCount > 0) --p.raiseCount;
    }
    // First frame: the whole raise offset; then it shrinks to 0.
    EXPECT_NEAR(side.front(), i == 0 ? -0.6f : 0.6f, 1e-4f);
    EXPECT_NEAR(side.back(), 0.0f, 1e-5f);
    for (size_t f = 1; f < side.size(); ++f) EXPECT_LE(std::fabs(side[f]), std::fabs(side[f - 1]) + 1e-6f);

    // After OffSight 20 frames of sinking, then nothing is placed.
    p.OffSight();
    for (int f = 0; f < 20; ++f) {
      p.gunPut = 0;
      p.put_sight();
      EXPECT_TRUE(p.getGunPut()) << f;
      --p.raiseCount;
    }
    EXPECT_NEAR(mul(rotY(-kYaw), sub(translation(base(p, 0)), rest)).y, -0.8f * (1.0f - std::sin(0.05f * 1.5707964f)),
                1e-4f);
    for (int f = 0; f < 3; ++f) {
      p.gunPut = 0;
      p.put_sight();
      EXPECT_FALSE(p.getGunPut());
    }
  }
}

TEST_F(Sight, TheArmHalvesItsWayToTheAimThenSnaps) {
  acpPlayer& p = *g_pPlayer1;
  camera(rotY(3.14159265f), P);  // looking along +z: the camera's angles are 0
  p.OnSight();
  p.raiseCount = 0;
  // Aim left and up: the target angles are those of the weapon's matrix.
  aim(0, -300.0f, 200.0f, -800.0f);
  p.aimBlend = 0;
  p.put_sight();
  const f32 target[2] = {p.aimAngles[0], p.aimAngles[1]};
  ASSERT_GT(std::fabs(target[0]), 0.1f);

  struct Row {
    const char* name;
    bool follow;
    int frames;  // halving frames before the snap
  };
  for (const Row& r : {Row{"toward the aim", true, 20}, Row{"toward the camera", false, 4}}) {
    SCOPED_TRACE(r.name);
    const f32 goal[2] = {r.follow ? target[0] : 0.0f, r.follow ? target[1] : 0.0f};
    // Start from the other end.
    p.aimAngles[0] = r.follow ? 0.0f : target[0];
    p.aimAngles[1] = r.follow ? 0.0f : target[1];
    p.aimFollow = r.follow;
    p.aimBlend = 20;
    f32 gap = std::fabs(p.aimAngles[0] - goal[0]);
    for (int f = 0; f < r.frames; ++f) {
      p.put_sight();
      const f32 now = std::fabs(p.aimAngles[0] - goal[0]);
      EXPECT_NEAR(now, gap * 0.5f, 1e-4f) << f;
      gap = now;
    }
    EXPECT_EQ(p.aimBlend, 0);
    p.put_sight();
    EXPECT_NEAR(p.aimAngles[0], goal[0], 1e-6f);
    EXPECT_NEAR(p.aimAngles[1], goal[1], 1e-5f);
  }

  // A yaw from 3.1 toward -3.1 turns across +-pi, not through 0.
  camera(M::unit, P);  // looking along -z: straight ahead is a yaw of pi
  aim(0, -0.0416f * 800.0f, 0.0f, -800.0f);
  p.aimAngles[1] = 3.1f;
  p.aimFollow = 1;
  p.aimBlend = 20;
  p.put_sight();
  EXPECT_GT(std::fabs(p.aimAngles[1]), 3.1f);
}

TEST_F(Sight, TheSplineCameraNeitherTurnsNorLowersTheArms) {
  acpPlayer& p = *g_pPlayer1;
  camera(R, P, acpCameraManager::CAMERA_SPLINE);
  p.OnSight();
  p.raiseCount = 0;
  p.lowerCount = 10;
  aim(0, -300.0f, 200.0f, -800.0f);
  p.put_sight();
  const V W = add(mul(R, offset(p)), P);
  const M expected = R * rotY(3.14159265f);
  for (int k = 0; k < 3; ++k) {
    const M& m = base(p, k);
    EXPECT_VEC_NEAR(translation(m), W);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-5f);
    }
  }
}

TEST_F(Sight, AShotFrameKicksTheGunBack) {
  acpPlayer& p = *g_pPlayer1;
  p.OnSight();
  p.raiseCount = 0;
  aim(0, 0.0f, 0.0f, -800.0f);
  p.put_sight();
  const V still = translation(base(p, 2));
  const V left = translation(base(p, 0));
  p.shotCount = g_ctxDebug.m_iShotInterval;
  p.aimFollow = 0;
  p.put_sight();
  const M& gun = base(p, 2);
  EXPECT_VEC_NEAR(translation(gun), add(still, V{gun.m[0][2] * 0.08f, gun.m[1][2] * 0.08f, gun.m[2][2] * 0.08f}));
  EXPECT_VEC_NEAR(translation(base(p, 0)), left);  // not following: the left arm stays
}

TEST_F(Sight, PausesAndTheDrawSwitch) {
  acpPlayer& p = *g_pPlayer1;
  p.OnSight();
  p.raiseCount = 0;
  p.udeMods[0].setMotion(2, true);
  p.udeMods[0].exec();
  const ixo::Animation* a = p.udeMods[0].animation;
  ASSERT_NE(a, nullptr);
  p.put_sight();
  const f32 frame = a->_currentFrame;
  // The continue pause: drawn, standing still.
  g_bContinuePause = true;
  p.gunPut = 0;
  p.put_sight();
  EXPECT_TRUE(p.getGunPut());
  EXPECT_EQ(a->_currentFrame, frame);
  g_bContinuePause = false;
  // Without the draw switch nothing of the arms is drawn or advanced.
  g_bUdeDraw = false;
  p.put_sight();
  EXPECT_EQ(a->_currentFrame, frame);
  g_bUdeDraw = true;
  p.put_sight();
  EXPECT_EQ(a->_currentFrame, frame + 1.0f);
}

TEST_F(Sight, TheReticleSlotFollowsTheSightPositionAndShowsItsType) {
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    acpPlayer& p = **PlayerAddr[i];
    p.udeMode = p.udePhase = 3;
    p.udeModeReq = 1;
    p.sightOn = p.armed = p.poseCtrl = 1;
    g_uJvsOutput = p.motorBit();
    p.initSight();
    ASSERT_GE(p.sightSlot, 0);
    const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[p.sightSlot];
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_PPOS_PDIR);
    EXPECT_EQ(s.iTrunkNo, i);
    EXPECT_EQ(s.pPos, &p.sightPos);
    EXPECT_EQ(s.pDir, &p.sightDir);
    EXPECT_FALSE(s.bPausable);
    // The player's trunk: branch id 0 awake, id 1 asleep.
    ASSERT_NE(s.pTrunk->getBranch(1), nullptr);
    const _fnkBranch* reticle = s.pTrunk->getBranch(0);
    EXPECT_EQ(asleep(s, 0), false);
    EXPECT_EQ(asleep(s, 1), true);
    EXPECT_EQ(p.udeMode + p.udeModeReq + p.udePhase, 0);
    EXPECT_EQ(p.sightOn + p.armed + p.poseCtrl, 0);
    EXPECT_EQ(p.raiseCount, 20);
    EXPECT_EQ(p.raiseLength, 20);
    EXPECT_EQ(g_uJvsOutput & p.motorBit(), 0u);
    const int slot = p.sightSlot;
    p.initSight();
    EXPECT_EQ(p.sightSlot, slot);

    // The sight type: branch 1 for type 1, nothing again for the same type,
    // no branch for other types.
    p.setSightType(1);
    p.calcSight();
    p.calcSight();
    p.setSightType(5);
    p.calcSight();
    EXPECT_EQ(p.sightTypeShown, 5);
    // Type 1 created branch 1 again awake and put branch 0 to sleep.
    EXPECT_EQ(asleep(s, 0), true);
    EXPECT_EQ(asleep(s, 1), false);
    EXPECT_EQ(s.pTrunk->getBranch(0), reticle) << "branch 0 is not created again";

    p.delSight();
    EXPECT_EQ(p.sightSlot, -1);
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(p.raiseCount + p.raiseLength + p.lowerCount, 0);
    p.setSightType(0);
    p.calcSight();  // no slot: only the type is kept
    EXPECT_EQ(p.sightTypeShown, 0);
  }
}

}  // namespace

}  // namespace sight_test
}  // namespace armtest
