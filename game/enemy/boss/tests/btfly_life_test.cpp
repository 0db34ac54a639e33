// The butterfly boss made by its factory on the swarm rig with a fixture
// body (the wing edges, the head and the body joint the camera follows):
// the set-up of a fight, the refusal without a vehicle, a body without
// some joints, the frame with the ride vehicle moving on a straight line,
// and the destructor's hand-over to the antennae and the swarm.
#include "game/enemy/boss/tests/SwarmFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "engine/runtime/System.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/object/ObjChain.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"

namespace enemytest {

namespace btfly_life_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

const char* const kJoints[] = {"j_bubody_4", "j_buhane_a2_R", "j_buhane_a2_L", "j_buhead"};

// The body's joints except `missing` (empty: all of them).
class Life : public SwarmRig, public ::testing::WithParamInterface<std::string> {
 protected:
  virtual std::string missing() const { return ""; }
  void addSpeciesFiles() override {
    SwarmRig::addSpeciesFiles();
    std::vector<FixtureNode> body = {{"offset"}};
    float y = 0;
    for (const char* joint : kJoints) {
      if (missing() != joint) body.push_back({joint, "offset", {0, y += 2.0f, 0}});
    }
    bank->add(std::string("system/model/") + TEnemyBossBtfly::kModel,
              fixtureModelBytes({TEnemyBossBtfly::kModel, {body}}));
  }
  void SetUp() override {
    SwarmRig::SetUp();
    vehicle->m_vPos = {100, 0, -50};
    vehicle->m_mtxPlaced = at(100, 0, -50);
    vehicle->m_vVelocity = {0, 0, -1};
    ratio = new VRBStageRatio;
    console.clear();
  }
  TEnemyBossBtfly* make() {
    b = static_cast<TEnemyBossBtfly*>(new_EnemyBossBtfly(at(9, 9, 9), nullptr));
    return b;
  }
  // The vehicle one unit further down -z, then one frame.
  void ride(int n) {
    for (int i = 0; i < n; ++i) {
      vehicle->m_vPos.z -= 1;
      vehicle->m_mtxPlaced.m[2][3] = vehicle->m_vPos.z;
      frame();
    }
  }
  static TObjChain* chain(int id) {
    void* task = ov::_sIdManager::get(static_cast<u32>(id));
    return task != nullptr ? static_cast<TObjChain*>(static_cast<TObjBase*>(static_cast<ov::_sTask*>(task))) : nullptr;
  }
  VRBStageRatio* ratio = nullptr;
};

class LifeWithout : public Life {
 protected:
  std::string missing() const override { return GetParam(); }
};

_sMatrix34 turnY(float deg) {
  const float a = deg * 3.14159265f / 180.0f;
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][0] = m.m[2][2] = std::cos(a);
  m.m[0][2] = std::sin(a);
  m.m[2][0] = -std::sin(a);
  return m;
}

TEST_F(Life, InitPlacesTheBossBesideTheVehicle) {
  ASSERT_NE(make(), nullptr);
  EXPECT_EQ(b->getKind(), 20);
  EXPECT_EQ(b->phase(), 0);
  EXPECT_EQ(b->phaseTimer, 500);
  EXPECT_EQ(b->m_Modules.m_SOModule.m_current.sequence, BTFLY_SEQ_WING01);
  EXPECT_FALSE(b->m_Modules.m_SOModule.m_bDamageDeath);
  const _sVector3d& p = b->m_Modules.m_MoveModule.m_vPos;
  EXPECT_EQ(p.x, 400.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, -50.0f) << "the factory's matrix is not used";
  EXPECT_FALSE(b->m_Modules.m_MoveModule.m_bGravity);
  EXPECT_TRUE(b->m_Modules.m_MoveModule.m_bFree);
  EXPECT_EQ(b->velocity.z, -1.0f);
  EXPECT_TRUE(b->snapToTarget);
  EXPECT_TRUE(b->steerToTarget);
  for (float h : b->hoverPhase) EXPECT_TRUE(h >= 0.0f && h <= 1.0f) << h;

  const VRBEnemyCameraModule& camera = b->m_Modules.m_CameraModule;
  EXPECT_EQ(camera.m_iDefaultPriority, 3);
  EXPECT_EQ(camera.m_iPriority, 0);
  EXPECT_EQ(camera.m_iExtra, 1);
  EXPECT_TRUE(camera.m_bUseBone);
  EXPECT_NE(camera.m_ulBone, 0u);
  EXPECT_EQ(camera.m_fRadius, 80.0f);
  EXPECT_EQ(camera.m_vOffset.x, -40.0f);
  EXPECT_EQ(camera.m_fDistanceLimit, 1000.0f);

  ASSERT_NE(b->eventModule, nullptr);
  EXPECT_STREQ(b->eventModule->name, "vrbBossButterfly");
  EXPECT_EQ(b->eventModule->reply, 8);
  for (const EffectBlur& blur : b->cutterBlur) {
    EXPECT_NE(blur.m_iSlot, -1);
    EXPECT_FALSE(blur.m_bShown);
  }

  // RotY(+-20) x Translate(3.5, 0, 0) x RotZ(30): the translation lands
  // 3.5 along the turned x axis, and the z axis is the turned one.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TObjChain* c = chain(b->antennaId[i]);
    ASSERT_NE(c, nullptr);
    const _sMatrix34& m = c->m_body.m_matAttachOffset;
    const _sMatrix34 y = turnY(i == 0 ? 20.0f : -20.0f);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(m.m[r][3], 3.5f * y.m[r][0], 1e-5f);
      EXPECT_NEAR(m.m[r][2], y.m[r][2], 1e-5f);
      EXPECT_NEAR(m.m[r][0], y.m[r][0] * std::cos(0.5236f) + y.m[r][1] * std::sin(0.5236f), 1e-4f);
    }
  }
  ASSERT_NE(b->miniManager, nullptr);
  EXPECT_EQ(b->miniManager->boss, b);
  EXPECT_EQ(said("has no joint"), 0);
}

TEST_F(Life, NoVehicleNoBoss) {
  g_pVehicle = nullptr;
  console.clear();
  EXPECT_EQ(new_EnemyBossBtfly(at(0, 0, 0), nullptr), nullptr);
  EXPECT_EQ(said("new_EnemyBossBtfly: no ride vehicle: no boss"), 1);
  g_pVehicle = vehicle.get();
}

TEST_P(LifeWithout, AMissingJointIsSaidOnceAndTheBossStillFlies) {
  ASSERT_NE(make(), nullptr);
  const std::string joint = GetParam();
  EXPECT_EQ(said("has no joint \"" + joint + "\""), 1);
  EXPECT_EQ(said("has no joint"), 1);
  if (joint == "j_buhead") {
    EXPECT_EQ(b->antennaId[0], 0);
    EXPECT_EQ(b->antennaId[1], 0);
  } else {
    EXPECT_EQ(b->cutterBlur[joint == "j_buhane_a2_R" ? 0 : 1].m_iSlot, -1);
    EXPECT_NE(b->antennaId[0], 0);
  }
  // Through the opening call and into the swarm's attack, blurs shown.
  ride(600);
  EXPECT_EQ(b->phase(), 8);
  EXPECT_EQ(said("has no joint"), 1);
}

INSTANTIATE_TEST_SUITE_P(Joints, LifeWithout, ::testing::Values("j_buhane_a2_R", "j_buhane_a2_L", "j_buhead"));

TEST_F(Life, TheFrameWithTheVehicleRiding) {
  make();
  // The opening hover: home angle and camera interest at frame 410, phase
  // 3 on frame 500 with the riders on the right.
  int interest = -1, third = -1;
  for (int f = 1; f <= 560 && third < 0; ++f) {
    ride(1);
    if (interest < 0 && b->m_Modules.m_CameraModule.m_iPriority == 3) interest = f;
    if (b->phase() == 3) third = f;
  }
  EXPECT_EQ(interest, 410);
  EXPECT_EQ(third, 500);
  EXPECT_EQ(vehicle->m_iSubMode, 2);
  // The boss keeps beside the vehicle, 300 to its right.
  const _sVector3d d = b->m_Modules.m_MoveModule.m_vPos - vehicle->m_vPos;
  EXPECT_NEAR(d.x, 300.0f, 40.0f);
  EXPECT_NEAR(d.z, 0.0f, 40.0f);
  // The stage ratio by the life left.
  EXPECT_EQ(ratio->getStageRatio(), 30.0f);
  VRBEnemyLifeModule& life = b->m_Modules.m_LifeModule;
  life.m_fLife = life.m_fLifeMax * 0.5f;
  ride(1);
  EXPECT_EQ(ratio->getStageRatio(), 30.0f);
  life.m_fLife = life.m_fLifeMax * 0.49f;
  ride(1);
  EXPECT_EQ(ratio->getStageRatio(), 70.0f);
}

TEST_F(Life, TheMoveEffectsCadenceByPhase) {
  make();
  const u32 saved = ov::_sSystem::ulCount;
  // Frames 1 to 120 of the engine's count: every 6th in the hover, every
  // 20th in the swarm attacks.
  struct Row {
    int phase, timer, effects;
  };
  for (const Row& row : {Row{0, 500, 20}, Row{8, 840, 6}, Row{10, 1080, 6}, Row{12, 420, 20}}) {
    SCOPED_TRACE(row.phase);
    b->m_Modules.m_PhaseModule.setPhase(row.phase);
    b->phaseTimer = row.timer;
    b->miniManager->attackingCount = 1;
    console.clear();
    for (u32 f = 1; f <= 120; ++f) {
      ov::_sSystem::ulCount = f;
      ride(1);
    }
    EXPECT_EQ(said("mn_bossbutterflymove01"), row.effects);
  }
  ov::_sSystem::ulCount = saved;
}

TEST_F(Life, DestroyingTheBossEndsItsAntennaeAndSwarm) {
  make();
  ride(2);
  const int first = b->antennaId[0], second = b->antennaId[1];
  BtflyMiniManager* manager = b->miniManager;
  const u32 managerId = manager->ulHandle;
  ASSERT_NE(chain(first), nullptr);
  // One antenna ended on its own before the boss.
  chain(first)->setTerminate(true);
  ride(2);
  ASSERT_EQ(chain(first), nullptr);
  ASSERT_NE(chain(second), nullptr);
  static_cast<ov::_sTask*>(b)->terminate();
  b = nullptr;
  ASSERT_TRUE(alive(managerId));
  EXPECT_EQ(manager->boss, nullptr);
  EXPECT_TRUE(manager->terminateRequest);
  frames(3);
  EXPECT_EQ(chain(second), nullptr);
  EXPECT_FALSE(alive(managerId));
}

// The wing loop's kept handle through the cue front end (an empty one
// stands for the loop, whose sheet the rig does not load here): moved to
// the boss's position in every frame, given up when the boss is destroyed
// and then freed by the sound's frame pass, so no kept handle is left.
TEST_F(Life, TheWingLoopFollowsTheBossAndIsReleasedAtItsEnd) {
  acpMain* cameras = g_pAcpMain;
  {
    cuetest::Rig sound;
    g_pAcpMain = cameras;  // the boss keeps the rig's cameras
    make();
    b->m_Modules.m_PhaseModule.setPhase(6);
    b->phaseTimer = 90;
    const int handle = vrbAudio_get3d_keep_add_base();
    ASSERT_GT(handle, 0);
    b->wingSoundHandle = handle;
    int moved = 0;
    _sVector3d last = test_sound->find_handle(handle)->m_pPlayer[0].m_vPos;
    for (int i = 0; i < 60; ++i) {
      ride(1);
      cuetest::Rig::frame();
      const _sVector3d now = test_sound->find_handle(handle)->m_pPlayer[0].m_vPos;
      EXPECT_EQ(now, b->m_Modules.m_MoveModule.m_vPos) << i;
      moved += now == last ? 0 : 1;
      last = now;
    }
    EXPECT_GT(moved, 50) << "it flies, so its wings' sound moves";
    killAll();
    const AudioHandle* released = test_sound->find_handle(handle);
    if (released != nullptr) {
      EXPECT_NE(released->m_iFlags & AU_HANDLE_RELEASED, 0);
      EXPECT_EQ(released->m_iFlags & AU_HANDLE_KEEP, 0);
    }
    cuetest::Rig::frame();
    EXPECT_EQ(test_sound->find_handle(handle), nullptr) << "no kept handle is left";
    EXPECT_EQ(cuetest::Rig::handleCount(), 0);
  }
  g_pAcpMain = cameras;
}

// The receiver is one of the stage's while the boss lives and leaves the
// stage's list with it.
TEST_F(Life, TheReceiverJoinsTheStageAndLeavesWithTheBoss) {
  VRBStageManager stage;
  const auto linked = [&](const VRBEventModule* m) {
    for (acpLinkList* l = stage.head; l != nullptr; l = l->next) {
      if (l == m) return true;
    }
    return false;
  };
  make();
  const VRBEventModule* receiver = b->eventModule;
  ASSERT_TRUE(linked(receiver));
  const s32 before = stage.count;
  ride(2);
  static_cast<ov::_sTask*>(b)->terminate();
  b = nullptr;
  EXPECT_EQ(stage.count, before - 1);
  EXPECT_FALSE(linked(receiver));
}

}  // namespace
}  // namespace btfly_life_test

}  // namespace enemytest
