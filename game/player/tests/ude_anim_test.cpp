// The arm and weapon animators: the motion tables, loading by stage, the
// motion request rules, missing files, the decorations and the depth bias.
#include <gtest/gtest.h>

#include <string>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjPlayerDecoration.h"
#include "game/player/tests/ArmFixtures.h"
#include "game/shell/util/StandInLog.h"

namespace armtest {

namespace ude_anim_test {
namespace {

// Checks the motion tables entry by entry: for a stage, kind and player the list length must match
// first, then the loop flag of each entry is worked out from the stage and index and compared. A
// changed table therefore needs both the lengths and the loop rules here changed with it.
TEST(UdeAnimTables, ListLengthsAndLoopFlagsFollowTheStages) {
  // Stage lengths, player 1 / player 2, of the left arm, right arm, weapon.
  const int lengths[8][3][2] = {
      {{19, 19}, {17, 17}, {17, 17}}, {{9, 17}, {1, 2}, {1, 1}},     {{13, 15}, {10, 13}, {9, 12}},
      {{6, 6}, {6, 6}, {5, 6}},       {{9, 17}, {1, 2}, {1, 1}},     {{2, 3}, {1, 1}, {0, 0}},
      {{3, 3}, {3, 3}, {2, 2}},       {{9, 17}, {1, 2}, {1, 1}},
  };
  // These are indexed kind, stage, player, while lengths above is indexed stage, kind, player.
  const s32 (*sizes[3])[2] = {UdeAnimDataTblSize_L, UdeAnimDataTblSize_R, UdeAnimDataTblSize_G};
  const UdeAnimData* const (*lists[3])[2] = {UdeAnimDataTblTbl_L, UdeAnimDataTblTbl_R, UdeAnimDataTblTbl_G};
  for (int s = 0; s < 8; ++s) {
    for (int k = 0; k < 3; ++k) {
      for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(testing::Message() << "stage " << s << " kind " << k << " player " << p);
        ASSERT_EQ(sizes[k][s][p], lengths[s][k][p]);
        // The weapon lists of stage 5 have length 0, so the body does not run and no list entry is
        // read there.
        for (int i = 0; i < sizes[k][s][p]; ++i) {
          const UdeAnimData& e = lists[k][s][p][i];
          int loop = 0;
          if (s == 0) {
            // In the right arm's numbering (the left arm's 4 to 19 are 2 to 17).
            const int n = k == 0 ? (i < 3 ? (i == 0 ? 1 : 0) : i - 1) : i + 1;
            // The left arm has two extra entries at indices 1 and 2; they get n = 0, which matches
            // no loop number. After them the numbering lines up again: left index 6 and right
            // index 4 both give n = 5, a loop.
            loop = n == 1 || n == 5 || n == 8 || n == 12 || n == 14;
          } else if (s == 2) {
            loop = i == 1 || i == 5;
          } else if (s == 3) {
            loop = i == 1;
          } else if (s == 6) {
            loop = i == 0;
          }
          // Both players have a single weapon entry in these stages, but only player 1's loops;
          // player 2's keeps loop = 0.
          if (k == 2 && p == 0 && (s == 1 || s == 4 || s == 7)) {
            loop = 1;
            EXPECT_STREQ(e.file, "kw_arm_out00g.ixo");
          }
          EXPECT_EQ(e.loop, loop) << e.file;
        }
      }
    }
  }
  // Shared files carry no player letter.
  EXPECT_STREQ(UdeAnimDataTblTbl_L[0][1][0].file, "kw_arm_wait01l.ixo");
  EXPECT_STREQ(UdeAnimDataTblTbl_R[0][0][4].file, "kw_arm_out00r.ixo");
  EXPECT_STREQ(UdeAnimDataTblTbl_G[0][1][11].file, "kw_arm_oar_out00o.ixo");
  EXPECT_STREQ(UdeAnimDataTblTbl_L[0][0][13].file, "kw_arm_oar_out00l.ixo");
}

class UdeAnim : public ArmRig {
 protected:
  // One frame of an animator as the player steps it: exec, then the draw.
  static void step(acpUdeAnimMod& m) {
    m.exec();
    m.addmodel();
  }
  // The animator is finished before the rig it was loaded from goes away. Some tests have already
  // finished it by then, so finish must bear a second call.
  void TearDown() override {
    mod.finish();
    ArmRig::TearDown();
  }
  acpUdeAnimMod mod;
};

TEST_F(UdeAnim, MotionsAreTheCommonListThenTheStageList) {
  openArms();
  struct Row {
    int stage, player, kind, mode;
    s32 count;
    bool model;
  };
  // The count is the common list, as long as the stage 0 list of that kind, plus the stage's own.
  // Stage 1, player 1, left arm: 19 + 9 = 28; stage 5 adds nothing to the weapon's 17. A stage
  // outside 0 to 7 leaves just the common list.
  const Row rows[] = {
      {1, 0, 0, 1, 28, true},  {1, 1, 0, 1, 36, true}, {2, 1, 1, 2, 30, true},  {3, 0, 2, 3, 22, true},
      {5, 0, 2, 1, 17, true},  {0, 0, 0, 1, 38, true}, {9, 0, 0, 1, 19, true},  {-1, 1, 1, 1, 17, true},
      {1, 0, 2, 0, 18, false}, {1, 0, 2, 4, 18, false}, {1, 1, 2, 5, 18, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stage " << r.stage << " player " << r.player << " kind " << r.kind);
    console.clear();
    m_loop.m_iStage = r.stage;
    // The same animator is initialised row after row with no finish between, so init has to
    // replace the count and model left by the row before.
    mod.init(r.player, r.kind, r.mode);
    EXPECT_EQ(mod.motionCount, r.count);
    EXPECT_TRUE(mod.shown);
    // The weapon in modes 0 and 4 still gets a scene object and its motions, but no tree.
    EXPECT_EQ(mod.sceneObject->_treeNumber != 0, r.model);
    // Motion numbers start at 1, and loopOf gives -1 for a motion whose file was not found, so
    // this also shows that the files were loaded.
    for (s32 n = 1; n <= mod.motionCount; ++n) EXPECT_NE(mod.loopOf(n), -1) << n;
    EXPECT_EQ(count("illegal UdeAnim:init(stage:"), r.stage < 0 || r.stage > 7 ? 1 : 0);
  }
  // Stage 0 loads the common list twice: 20 to 38 repeat 1 to 19.
  m_loop.m_iStage = 0;
  mod.init(0, 0, 1);
  for (s32 n = 1; n <= 19; ++n) {
    EXPECT_EQ(mod.loopOf(n + 19), mod.loopOf(n));
    // Motion n sits at index n - 1, so motion n + 19 is at n + 18. Equal pointers mean the
    // repeated motions share one database rather than equal copies.
    EXPECT_EQ(mod.sceneObject->_pAnimationArray[n + 18]->_pAnimDatabase,
              mod.sceneObject->_pAnimationArray[n - 1]->_pAnimDatabase);
  }
  mod.finish();
  EXPECT_FALSE(mod.shown);
  EXPECT_EQ(mod.sceneObject, nullptr);
  EXPECT_EQ(mod.motionTable, nullptr);
}

TEST_F(UdeAnim, RequestsWaitForOnceMotionsUnlessForcedOrOverALoop) {
  ArmSet set;
  set.lengths = {{"kw_arm_r_dmg_s01l.ixo", 4}, {"kw_arm_r_dmg_s02l.ixo", 6}};
  openArms(set);
  m_loop.m_iStage = 9;  // the common list only: 19 motions
  mod.init(0, 0, 1);
  ASSERT_EQ(mod.motionCount, 19);

  // Too high a number is reported but still clamped to the last motion, 25 to 19, unlike a number
  // below -1, which leaves no request at all.
  mod.setMotion(25, false);
  EXPECT_TRUE(console.contains("illegal UdeAnim:setMotion(Max:19, request:25)"));
  EXPECT_EQ(mod.motionReq, 19);
  step(mod);
  EXPECT_EQ(mod.motion, 19);
  EXPECT_TRUE(mod.getMotionStatus());

  // Over a loop a request switches at the next exec.
  mod.setMotion(1, true);
  // Force was needed because motion 19 is a once-motion. Motion 1 loops, so the request for motion
  // 2 below can do without it.
  step(mod);
  mod.setMotion(2, false);
  step(mod);
  EXPECT_EQ(mod.motion, 2);
  // A once-motion of 4 frames plays through 3 updates; a request without
  // force waits for its end, and the next exec starts it.
  mod.setMotion(3, false);
  EXPECT_EQ(mod.motionSpeed, 1.0f);
  // The step that started motion 2 was the first of its 3 updates. Two more steps here complete
  // them and the exec of the third starts motion 3. The limit of 20 ends the loop if the switch
  // does not come.
  int frames = 0;
  while (mod.motion == 2 && frames < 20) {
    step(mod);
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(mod.motion, 3);
  EXPECT_FALSE(mod.isMotionEnd());
  // With force it interrupts.
  mod.setMotion(2, true);
  step(mod);
  EXPECT_EQ(mod.motion, 2);
  // Its end leaves the animator idle.
  for (int i = 0; i < 5; ++i) step(mod);
  EXPECT_EQ(mod.state, acpUdeAnimMod::STATE_IDLE);
  EXPECT_EQ(mod.motion, 0);
  EXPECT_TRUE(mod.isMotionEnd());

  // A number below -1 is refused and requests nothing.
  console.clear();
  mod.setMotion(-5, true);
  EXPECT_TRUE(console.contains("illegal UdeAnim:setMotion(Max:19, request:-5)"));
  EXPECT_EQ(mod.motionReq, 0);
  // -1 stops a loop at once only with force.
  mod.setMotion(1, false);
  step(mod);
  // A numbered request would replace the loop at the next exec, but an unforced stop leaves motion
  // 1 running.
  mod.setMotion(-1, false);
  step(mod);
  EXPECT_EQ(mod.motion, 1);
  mod.setMotion(-1, true);
  step(mod);
  EXPECT_EQ(mod.motion, 0);
  EXPECT_EQ(mod.animation, nullptr);
}

// A motion without a file keeps its number, so the motions after it do not shift. It can be
// requested and becomes the current motion, but it counts as ended at once; otherwise the unforced
// request for motion 3 would wait for an end that cannot come.
TEST_F(UdeAnim, AMissingMotionNeverStartsAndCountsAsEnded) {
  ArmSet set;
  set.missing = {"kw_arm_r_dmg_s01l.ixo"};
  openArms(set);
  mod.init(0, 0, 1);
  EXPECT_EQ(mod.loopOf(2), -1);
  EXPECT_TRUE(console.contains("cannot find [ kw_arm_r_dmg_s01l.ixo ]"));
  mod.setMotion(2, true);
  mod.exec();
  EXPECT_EQ(mod.motion, 2);
  EXPECT_FALSE(mod.getMotionStatus());
  EXPECT_TRUE(mod.isMotionEnd());
  mod.setMotion(3, false);
  step(mod);
  EXPECT_EQ(mod.motion, 3);
  EXPECT_TRUE(mod.getMotionStatus());
}

TEST_F(UdeAnim, TheContinuePauseHoldsTheAnimationAndAFinishRequestEndsTheAnimator) {
  openArms();
  mod.init(0, 0, 1);
  mod.setMotion(2, true);
  step(mod);
  const f32 frame = mod.animation->_currentFrame;
  g_bContinuePause = true;
  step(mod);
  EXPECT_EQ(mod.animation->_currentFrame, frame);
  g_bContinuePause = false;
  step(mod);
  EXPECT_EQ(mod.animation->_currentFrame, frame + 1.0f);

  // The request itself only sets the flag and makes the animator idle; the next exec carries out
  // the finish and clears the flag.
  mod.finish_req();
  EXPECT_TRUE(mod.finishReq);
  EXPECT_EQ(mod.state, acpUdeAnimMod::STATE_IDLE);
  mod.exec();
  EXPECT_FALSE(mod.shown);
  EXPECT_FALSE(mod.finishReq);
}

TEST_F(UdeAnim, DecorationsHangFromTheirNodesAndEndWithTheAnimator) {
  ArmSet set;
  set.missingNodes = {"j_tm_lband01"};
  openArms(set);
  // Cleared so that the strap count near the end covers this test alone.
  g_standInLog.clear();
  mod.init(0, 0, 1);
  ASSERT_NE(mod.decorationIds[0], -1);
  ASSERT_NE(mod.decorationIds[1], -1);
  const f32 stretch[2] = {0.05f, 0.25f};
  for (int i = 0; i < 2; ++i) {
    // dynamic_cast gives null both for a null pointer and for a task of another type, so the
    // assert below catches either.
    auto* chain = dynamic_cast<TObjTensionalMass*>(
        static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(mod.decorationIds[i]))));
    ASSERT_NE(chain, nullptr);
    const VrbObjModuleTensionalMass& t = chain->m_tm;
    EXPECT_TRUE(t.m_bGunStrap1);
    EXPECT_FALSE(t.m_bGunStrap2);
    EXPECT_EQ(t.m_vGravity.y, -16.0f);
    EXPECT_EQ(std::vector<f32>({t.m_fMass, t.m_fDamping, t.m_fFollow, t.m_fSpringK, t.m_fSpringD, t.m_fRestitution,
                                t.m_fMaxStretch, t.m_fStretchLimit}),
              std::vector<f32>({0.5f, 0.5f, 0.0f, 1.2f, 0.8f, 0.5f, stretch[i], 3.0f}));
    ov::_sTree* tree = mod.sceneObject->_pTreeArray[0];
    // The chain holds a pointer into the animator's own tree, not a copy of the matrix. That lets
    // it follow the node, and it is why the chain must not outlive the animator's model.
    EXPECT_EQ(t.m_pParentMatrix, tree->getNodeWorldMatrix(tree->getNodeByName(i == 0 ? "j_tm_beads01" : "j_tm_beads02")->ulNodeIndex));
  }
  // Copied first, because finish sets the animator's ids back to -1.
  const int ids[2] = {mod.decorationIds[0], mod.decorationIds[1]};
  mod.finish();
  EXPECT_EQ(mod.decorationIds[0], -1);
  // finish only marks the chains to terminate; they can still be found by id right after it.
  for (int id : ids) {
    auto* chain = dynamic_cast<TObjBase*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->m_bTerminate);
  }

  // Player 2's bands: the missing node is said and gets none.
  acpUdeAnimMod band;
  band.init(1, 0, 1);
  EXPECT_TRUE(console.contains("EM:j_tm_lband01 "));
  EXPECT_NE(band.decorationIds[0], -1);
  EXPECT_EQ(band.decorationIds[1], -1);
  auto* bandChain = dynamic_cast<TObjTensionalMass*>(
      static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(band.decorationIds[0]))));
  ASSERT_NE(bandChain, nullptr);
  EXPECT_TRUE(bandChain->m_tm.m_bGunStrap2);

  // The machine gun's strap, by player; other weapons and the right arm none.
  acpUdeAnimMod gun, oar, right;
  gun.init(1, 2, 1);
  oar.init(1, 2, 2);
  right.init(0, 1, 1);
  EXPECT_NE(gun.decorationIds[0], -1);
  EXPECT_EQ(g_standInLog.count("new_ObjRopePlayer_ArmsGunDecoration02"), 1);
  EXPECT_EQ(oar.getNullDecorationId(), 0);
  EXPECT_EQ(right.getNullDecorationId(), 0);
}

TEST_F(UdeAnim, DepthBiasSetsEveryShape) {
  openArms();
  m_scene.m_iState = 1;  // a story scene: no bias at init
  mod.init(0, 1, 1);
  // The states are gathered anew on each call, because the second init below may build another
  // scene object and pointers kept from the first could dangle.
  const auto states = [&] {
    std::vector<ov::_sSerial::_sState*> out;
    for (const auto& [i, node] : mod.sceneObject->_pTreeArray[0]->mapModelNode) {
      ov::_sSerial::_sShapeHeader* h = node->getModel()->getShapeHeader();
      for (s32 s = 0; s < h->shape.getSize(); ++s) out.push_back(h->shape[s]->state);
    }
    return out;
  };
  // With no shapes the loops below would pass without checking anything.
  ASSERT_FALSE(states().empty());
  for (auto* st : states()) EXPECT_EQ(st->depthBias, 0);
  mod.setModelDepthBias(1);
  for (auto* st : states()) {
    EXPECT_EQ(st->depthBias, 127);
    EXPECT_EQ(st->depthBiasRate, 80.0f);
  }
  // Switching off is checked by the rate alone, which drops from 80 to 0; the value of depthBias
  // is left open here.
  mod.setModelDepthBias(0);
  for (auto* st : states()) EXPECT_EQ(st->depthBiasRate, 0.0f);
  m_scene.m_iState = vrbFNScene::kStateIdle;
  // In the idle scene init applies the bias by itself, with no call to setModelDepthBias.
  mod.init(0, 1, 1);
  for (auto* st : states()) EXPECT_EQ(st->depthBias, 127);
}

}  // namespace

}  // namespace ude_anim_test
}  // namespace armtest
