// The mantis boss's life in the enemy arena: its placement on the ground
// under the current area (or at the raised point over a hole), what init
// sets up (mask, camera, antenna chains, kidnap slots, hair chain, leg
// trails), the order of its frame, the kidnap slots' camera windows and the
// hair chain's frames, and what its end leaves.
#include "game/enemy/tests/MantisFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/object/ObjChain.h"
#include "game/player/tests/CamTargets.h"
#include "platform/arcade/game/AirManager.h"

#include "anim/SceneObject.h"

namespace enemytest {

namespace mantis_boss_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Mantis = MantisRig;

_sMatrix34 turnY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}

void expectMatrixNear(const _sMatrix34& a, const _sMatrix34& b, const char* what) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
  }
}

TObjChain* chainOf(int id) {
  return id == 0 ? nullptr : static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(u32(id))));
}

_sMatrix34* subHead(const VRBSOModule& sub) {
  ixo::SceneObject* o = sub.getSceneObject();
  if (o == nullptr || o->_treeNumber == 0) return nullptr;
  ov::_sNode* n = o->_pTreeArray[0]->getNodeByName("j_head");
  return n == nullptr ? nullptr : &static_cast<ov::_sSceneNode*>(n)->mtxW;
}

// Ends the boss's task; it is gone after the next frame.
void endTask(TEnemyBossMantis* m) { static_cast<ov::_sTask*>(m)->terminate(); }

TEST_F(Mantis, ItStandsOnTheGroundUnderTheAreasOriginFacingTheCamera) {
  struct Case {
    const char* what;
    _sVector3d area;
    float y;  // where it stands
  };
  const Case cases[] = {
      {"level ground", {-50, 0, -50}, 0.0f},
      {"the slope", {50, 0, -50}, 50.0f * ArenaGround::kSlope},
      {"a hole: it stays at the raised point", {-50, 0, 50}, TEnemyBossMantis::kPlaceRaise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    areaAt(c.area);
    TEnemyBossMantis* m = mantis();
    ASSERT_NE(m, nullptr);
    const _sVector3d want = {c.area.x, c.y, c.area.z};
    EXPECT_NEAR(m->m_vPos.x, want.x, 1e-3f);
    EXPECT_NEAR(m->m_vPos.y, want.y, 1e-3f);
    EXPECT_NEAR(m->m_vPos.z, want.z, 1e-3f);
    EXPECT_NEAR(m->modules().m_MoveModule.m_vPos.y, want.y, 1e-3f);
    EXPECT_FLOAT_EQ(m->m_fAngleY, get_to_camera_angleY(want, 0));
    EXPECT_EQ(m->m_fAngleX, 0.0f);
    EXPECT_EQ(m->m_fAngleZ, 0.0f);
    _sMatrix34 pose = turnY(m->m_fAngleY);
    pose.m[0][3] = want.x;
    pose.m[1][3] = want.y;
    pose.m[2][3] = want.z;
    expectMatrixNear(m->m_mtxWorld, pose, "m_mtxWorld");
    expectMatrixNear(m->m_mtxKidnap, pose, "m_mtxKidnap");
    expectMatrixNear(*m->so().getWorldMatrix(0), pose, "the model");
    endTask(m);
    frame();
  }
}

TEST_F(Mantis, InitSetsUpMaskCameraChainsSlotsAndTrails) {
  areaAt({-50, 0, -50});
  VRBEnemyBase* e = new_EnemyBossMantis(at(0, 0, -50), nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getKind(), 23);
  auto* m = static_cast<TEnemyBossMantis*>(e);

  EXPECT_EQ(m->m_Collision.m_CheckModule.m_iType & 0x2000, 0x2000);
  EXPECT_EQ(m->modules().m_CameraModule.m_iPriority, 5);
  EXPECT_TRUE(m->modules().m_CameraModule.m_bOn);
  EXPECT_FALSE(m->so().m_bDamageDeath) << "the boss requests its death itself";
  EXPECT_TRUE(m->so().m_bRootMotionOff);
  EXPECT_EQ(m->m_iPhase, 0);
  EXPECT_EQ(m->m_iSeqId, -1);
  EXPECT_EQ(m->m_iDistanceFrames, 60);
  EXPECT_EQ(m->m_fDistanceTarget, TEnemyBossMantis::fDistanceNeutralPhase1);
  EXPECT_EQ(m->m_iSeatSwing, -1);
  EXPECT_TRUE(m->m_bAttachGround);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TObjChain* chain = chainOf(m->antennaChain(i));
    ASSERT_NE(chain, nullptr) << "an antenna chain";
    EXPECT_EQ(chain->m_body.m_pAttachMatrix, &m->antennaMatrix(i));
    EXPECT_FALSE(m->m_Kidnap.m_Slot[i].visible);
    EXPECT_NE(m->m_Kidnap.m_Slot[i].model.getSceneObject(), nullptr) << "its model";
    EXPECT_NE(m->m_Kidnap.m_Slot[i].model.getAnimation(7), nullptr) << "its eighth animation";
    EXPECT_TRUE(m->m_aBlur[i].m_bSetUp) << "a leg trail";
  }
  EXPECT_EQ(m->m_aBlur[0].m_iSlot >= 0 && m->m_aBlur[1].m_iSlot >= 0, true);

  ASSERT_NE(m->m_Kidnap.m_pHairChain, nullptr);
  EXPECT_EQ(chainOf(static_cast<int>(m->m_Kidnap.m_hHairChain)), m->m_Kidnap.m_pHairChain);
  EXPECT_EQ(m->m_Kidnap.m_pHairChain->m_iRunMode, 1);
  EXPECT_EQ(m->m_Kidnap.m_pHairChain->m_body.m_pAttachMatrix, subHead(m->m_Kidnap.m_Slot[1].model));
  EXPECT_EQ(m->m_iKidnapTarget, 0);

  // The antennae hang from their joints turned outward, and follow them.
  for (int n = 0; n < 2; ++n) {
    step();
    const _sMatrix34 left = *m->so().getNodeWorldMatrix("j_antena_a1_L") * turnY(-0.25f);
    const _sMatrix34 right = *m->so().getNodeWorldMatrix("j_antena_a1_R") * turnY(0.25f);
    expectMatrixNear(m->antennaMatrix(0), left, "left antenna");
    expectMatrixNear(m->antennaMatrix(1), right, "right antenna");
    _sMatrix34 moved = *m->so().getWorldMatrix(0);
    moved.m[0][3] += 10.0f;
    m->so().setWorldMatrix(&moved);
  }
  EXPECT_EQ(m->m_iFrameCount, 2);
  endTask(m);
    frame();
}

// A kidnap slot follows m_mtxKidnap, and offers the carried head to the
// camera by row: the hold loops always, a grab only from its frame 120,
// a finish or a hit only up to its frame 80.
TEST_F(Mantis, KidnapSlotsFollowTheBossAndOfferTheHeadInTheirWindows) {
  areaAt({-50, 0, -50});
  TEnemyBossMantis* m = mantis();
  vrtest::makeCollectingAutoCamera();
  struct Case {
    int slot, row;
    int firstShown, lastShown;  // frames of the row the calls reached
    int frames;
  };
  const Case cases[] = {
      {0, 0, 120, 140, 140}, {1, 4, 120, 140, 140}, {0, 1, 1, 30, 30},
      {1, 5, 1, 30, 30},     {0, 2, 1, 80, 120},    {1, 7, 1, 80, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " row " << c.row);
    for (auto& slot : m->m_Kidnap.m_Slot) slot.visible = false;
    VRBKidnapPair::SSlot& slot = m->m_Kidnap.m_Slot[c.slot];
    slot.visible = true;
    slot.model.setAnimationTableIndex(c.row, true);
    m->m_mtxKidnap = turnY(0.5f);
    m->m_mtxKidnap.m[0][3] = 300.0f;  // apart from the boss's own camera point
    vrtest::takeCamTargets();
    int first = -1, last = -1;
    for (int f = 0; f < c.frames; ++f) {
      m->calcRikMirel();
      const int at = static_cast<int>(slot.model.getCurrentAnimation()->_currentFrame);
      bool shown = false;
      for (const vrtest::CamTarget& t : vrtest::takeCamTargets()) {
        if (t.position.x < 200.0f) continue;
        shown = true;
        EXPECT_EQ(t.weight, 10.0f);
        EXPECT_EQ(t.flags, 1);
        EXPECT_EQ(t.cls, 5);
      }
      if (shown && first < 0) first = at;
      if (shown) last = at;
    }
    EXPECT_EQ(first, c.firstShown);
    EXPECT_EQ(last, c.lastShown);
    expectMatrixNear(*slot.model.getWorldMatrix(), m->m_mtxKidnap, "the slot's model");
  }
  endTask(m);
    frame();
}

TEST_F(Mantis, TheHairChainWorksExactlyWhileTheSecondSlotShows) {
  areaAt({-50, 0, -50});
  TEnemyBossMantis* m = mantis();
  TObjChain* hair = m->m_Kidnap.m_pHairChain;
  ASSERT_NE(hair, nullptr);
  const bool pattern[] = {false, true, true, false, true, false};
  for (bool on : pattern) {
    m->m_Kidnap.m_Slot[1].visible = on;
    m->m_Kidnap.m_Slot[0].visible = !on;
    step();
    EXPECT_EQ(hair->m_bCalcOnNow, on);
    EXPECT_EQ(hair->m_bDrawOnNow, on);
  }
  endTask(m);
    frame();
}

TEST_F(Mantis, ItsEndLeavesNoChainSoundOrSlotBehind) {
  areaAt({-50, 0, -50});
  TEnemyBossMantis* m = mantis();
  m->addMenu("boss");
  EXPECT_EQ(said("PhaseLife"), 0) << "the menu registers nothing";
  step();
  const u32 id = m->getTaskID();
  const u32 hair = m->m_Kidnap.m_hHairChain;
  const int antenna[2] = {m->antennaChain(0), m->antennaChain(1)};
  std::vector<int> held = {m->m_aBlur[0].m_iSlot, m->m_aBlur[1].m_iSlot};
  static_cast<ov::_sTask*>(m)->terminate();
  run(3);
  EXPECT_EQ(ov::_sIdManager::get(hair), nullptr) << "the hair chain ended";
  for (int a : antenna) EXPECT_EQ(ov::_sIdManager::get(u32(a)), nullptr) << "an antenna chain ended";
  EXPECT_EQ(g_pEnemyManager->getEnemyNum(23, false, -1), 0);
  expectNothingLeft(id, held);
}

// The frame's order, traced frame by frame by what each step leaves: the
// kept jump sounds stand where this frame's start step put the boss (the
// modules come first), the carried character's model takes the matrix the
// sequence function chose in the same frame (the slots after the modules),
// the hold's blow reads the frame count before it grows (the count last).
// The footstep handle is asked for its cue with a step of 10; the end
// releases all three kept sounds.
TEST_F(Mantis, TheFrameKeepsItsOrderAndTheEndReleasesTheKeptSounds) {
  acpMain* game = g_pAcpMain;
  {
    cuetest::Rig sound;
    g_pAcpMain = game;  // the boss keeps the rig's camera
    areaAt({-50, 0, -50});
    audiotest::RequestLogScope asked;
    TEnemyBossMantis* m = mantis();
    // The footstep handle for its cue with a step of 10. It needs the cue's
    // sheet, which the bank's files do not hold here: the boss keeps a
    // stand-in handle in its place.
    const auto foot = asked.of("vrbAudio_get3d_keep_with_cue_add_base");
    ASSERT_EQ(foot.size(), 1u);
    EXPECT_EQ(foot[0].id, 0xff3b02u);
    EXPECT_EQ(foot[0].args[0], 10.0f);
    ASSERT_EQ(m->m_hStepSound, 0);
    const int handles[3] = {vrbAudio_get3d_keep_add_base(), vrbAudio_get3d_keep_add_base(),
                            vrbAudio_get3d_keep_add_base()};
    for (int h : handles) ASSERT_GT(h, 0);
    m->m_hStepSound = handles[0];
    m->m_hJumpSound0 = handles[1];
    m->m_hJumpSound1 = handles[2];

    // Phase 0 eases the boss back from the target: it moves every frame.
    step();
    _sVector3d last = m->m_vPos;
    for (int f = 0; f < 5; ++f) {
      step();
      SCOPED_TRACE(f);
      EXPECT_NE(m->m_vPos, last);
      for (int h : {handles[1], handles[2]}) EXPECT_EQ(test_sound->find_handle(h)->m_pPlayer[0].m_vPos, m->m_vPos);
      last = m->m_vPos;
    }

    m->m_iPhase = 4;
    m->m_iAction = 99;  // no action of the AI's
    m->m_iKidnapTarget = 0;
    const _sMatrix34 before = m->m_mtxWorld;
    m->so().setSequenceForce(SEQ_ATTACK6B_RIK, -1, 0);
    vrbRideCallLog air;
    g_pAirManager->m_pCallLog = &air;
    m->m_iFrameCount = 126;
    std::vector<int> blows;
    for (int f = 0; f < 4; ++f) {
      step();
      if (f == 0) {
        ASSERT_TRUE(m->m_Kidnap.m_Slot[0].visible);
        expectMatrixNear(m->m_mtxKidnap, before, "the carried character starts at the boss");
        expectMatrixNear(*m->m_Kidnap.m_Slot[0].model.getWorldMatrix(), m->m_mtxKidnap, "in the same frame");
      }
      if (!air.empty()) blows.push_back(f);
      air.clear();
    }
    g_pAirManager->m_pCallLog = nullptr;
    EXPECT_EQ(blows, std::vector<int>{2}) << "on the frame counted 128";
    EXPECT_EQ(m->m_iFrameCount, 130);

    static_cast<ov::_sTask*>(m)->terminate();
    frame();
    for (int h : handles) {
      const AudioHandle* gone = test_sound->find_handle(h);
      EXPECT_TRUE(gone == nullptr || (gone->m_iFlags & AU_HANDLE_RELEASED) != 0) << h;
    }
  }
  g_pAcpMain = game;
}

// Without the antenna joints and the second character's head the boss
// makes no chain there, says so once per chain, and its frames run.
class MantisWithoutJoints : public MantisRig {
 protected:
  std::vector<std::string> missingJoints() const override { return {"j_antena_a1_L", "j_antena_a1_R", "j_head"}; }
};

TEST_F(MantisWithoutJoints, NoChainWhereItsJointIsMissingSaidOnce) {
  areaAt({-50, 0, -50});
  TEnemyBossMantis* m = mantis();
  EXPECT_EQ(m->antennaChain(0), 0);
  EXPECT_EQ(m->antennaChain(1), 0);
  EXPECT_EQ(m->m_Kidnap.m_pHairChain, nullptr);
  EXPECT_EQ(m->m_Kidnap.m_hHairChain, 0u);
  m->m_Kidnap.m_Slot[1].visible = true;
  run(3);
  EXPECT_EQ(said("no antenna chain"), 2);
  EXPECT_EQ(said("no hair chain"), 1);
  endTask(m);
  frame();
}

}  // namespace
}  // namespace mantis_boss_test

}  // namespace enemytest
