// The layout instance table: starting layouts from the bank's layout files,
// the slot contract (the reserve, a full table, negative data numbers), the
// frees, the placement overloads, owner binding and delayed requests, and
// the story-scene player and action sequences as the course scripts use
// them.
#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include "engine/task/IdManager.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameState.h"
#include "game/shell/util/StandInLog.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

class LayoutTable : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    g_pBankManager = openSystem();
    table = std::make_unique<vrbFenwirth>();
  }
  void TearDown() override {
    table.reset();
    g_pBankManager = nullptr;
    g_bContinuePause = false;
    BankSuite::TearDown();
  }
  int running() const {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : table->m_slot) n += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    return n;
  }

  std::unique_ptr<vrbFenwirth> table;
};

TEST_F(LayoutTable, ALayoutOfTheBankStartsInASlotAndItsTrunkAdvancesWithExec) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  EXPECT_EQ(table->getDataNo("hud/nothing.fnr", 0), -1);
  EXPECT_EQ(table->getDataNo("hud/nothing.fnr", 2), -1);

  const int slot = table->set(data);
  ASSERT_EQ(slot, 0);
  const vrbFenwirth::SSlot& s = table->m_slot[slot];
  EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(s.iDataNo, data);
  EXPECT_TRUE(s.bVisible);
  EXPECT_TRUE(s.bPausable);
  EXPECT_EQ(s.fScale, 1.0f);
  EXPECT_EQ(s.pTrunk->_status._pDataInst, g_pBankManager->getLayoutResourceSlot(data).pInstance);
  const int idle = table->set(data, vrbFenwirth::MOVE_POS_DIR, 3);
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(table->m_slot[idle].iTrunkNo, 3);
  EXPECT_EQ(table->m_slot[idle].pTrunk->flags, 0u) << "the layout has no trunk 3: its trunk stays idle";
  const int second = table->set(data, vrbFenwirth::MOVE_POS_DIR, 0);

  for (int frame = 0; frame < 3; ++frame) {
    table->exec();
    table->draw();
  }
  EXPECT_EQ(table->getNowTime(slot), 3);
  // Pausable slots stand still during the continue pause; others go on.
  table->m_slot[second].bPausable = false;
  g_bContinuePause = true;
  table->exec();
  table->draw();
  EXPECT_EQ(table->getNowTime(slot), 3);
  EXPECT_EQ(table->getNowTime(second), 4);
  EXPECT_EQ(table->getNowTime(-1), 0);
  EXPECT_EQ(table->getNowTime(200), 0);
}

TEST_F(LayoutTable, SlotsComeBelowTheReserveAndAFullTableGivesNoSlot) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  EXPECT_EQ(table->set(-5), -5);
  EXPECT_EQ(table->set(-1, vrbFenwirth::MOVE_NONE, 0), -1);
  EXPECT_EQ(running(), 0);

  for (int i = 0; i < vrbFenwirth::kReserveFirst; ++i) ASSERT_EQ(table->set(data), i);
  // Every slot getNo hands out is taken, and none is an effect to reuse.
  EXPECT_EQ(table->set(data), vrbFenwirth::kNoSlot);
  EXPECT_EQ(count("too much Fenwirth"), 1);
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst);

  // With a running effect placed by value, the next start takes its slot.
  table->m_slot[7].iDrawGroup = 0;
  table->m_slot[7].eMoveType = vrbFenwirth::MOVE_POS_DIR;
  table->m_slot[9].iDrawGroup = 0;
  table->m_slot[9].eMoveType = vrbFenwirth::MOVE_POS_DIR;
  EXPECT_EQ(table->set(data), 7);
  EXPECT_EQ(table->m_slot[7].iDrawGroup, 1) << "started afresh";
  for (int i = vrbFenwirth::kReserveFirst; i < vrbFenwirth::kSlotNum; ++i) {
    EXPECT_NE(table->m_slot[i].iState, vrbFenwirth::STATE_RUNNING) << i;
  }

  // del: -1 and numbers past the table are ignored; effectDelete frees the
  // running game effects only.
  table->del(-1);
  table->del(vrbFenwirth::kSlotNum);
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst);
  table->m_slot[20].iDrawGroup = 0;
  table->m_slot[21].iDrawGroup = 0;
  table->m_slot[21].iState = vrbFenwirth::STATE_ENDED;
  table->effectDelete();
  for (int i : {9, 20, 21}) EXPECT_EQ(table->m_slot[i].iState, vrbFenwirth::STATE_FREE) << i;
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst - 3);
  table->del(3);
  EXPECT_EQ(table->m_slot[3].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->set(data), 3);
}

TEST_F(LayoutTable, EndedSlotsAreFreedByExecUnlessKeptOrStoryScenes) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  for (int i = 0; i < 3; ++i) table->set(data);
  table->m_slot[1].bKeep = true;
  table->m_slot[2].eMoveType = vrbFenwirth::MOVE_SCENE;
  for (int i = 0; i < 3; ++i) table->m_slot[i].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
  table->draw();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->m_slot[i].iState, vrbFenwirth::STATE_ENDED) << i;
  table->exec();
  EXPECT_EQ(table->m_slot[0].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[1].iState, vrbFenwirth::STATE_ENDED);
  EXPECT_EQ(table->m_slot[2].iState, vrbFenwirth::STATE_ENDED);
}

TEST_F(LayoutTable, TheStoryScenePlayerLivesFromInitToFinishAndDropsASceneWithoutItsLayout) {
  ASSERT_NE(g_pFNScene, nullptr);
  vrbFNScene& scene = *g_pFNScene;
  auto idle = [&] {
    EXPECT_TRUE(scene.m_bIdle);
    EXPECT_EQ(scene.m_iSceneNo, -1);
    EXPECT_EQ(scene.m_iSlot, -1);
  };
  idle();
  // Without its layout in the bank a requested scene is dropped at the
  // next preexec.
  scene.start(3, 2);
  EXPECT_FALSE(scene.m_bIdle);
  EXPECT_EQ(scene.m_iSceneNo, 3);
  scene.setCamMode();
  scene.preexec();
  idle();
  scene.add(4);
  scene.preexec();
  idle();
  table->exec();
  table->draw();
  scene.game_on();
  scene.game_off();
  scene.del();
  idle();
  table->finish();
  EXPECT_EQ(g_pFNScene, nullptr);
  table->init();
  EXPECT_NE(g_pFNScene, nullptr);
  table.reset();
  EXPECT_EQ(g_pFNScene, nullptr);

  vrbActionSequence sequence;
  sequence.exec();
}

TEST_F(LayoutTable, EachFrameTheTrunkMovesToTheSlotsPosition) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  _sVector3d pos{1, 2, 3}, dir{0, 0, 0};
  using MT = vrbFenwirth::MOVE_TYPE;
  const int followed = table->set(data, &pos, &dir, MT::MOVE_PPOS_PDIR, 0);
  const int byValue = table->set(data, pos, dir, MT::MOVE_POS_DIR, 0);
  const int hud = table->set(data);
  pos = {-4, 5, 0};
  table->exec();
  const auto at = [&](int slot) {
    const float* m = table->m_slot[slot].pTrunk->_status._coordinate.m;
    return _sVector3d{m[3], m[7], m[11]};
  };
  EXPECT_EQ(at(followed), (_sVector3d{-4, 5, 0}));
  EXPECT_EQ(at(byValue), (_sVector3d{1, 2, 3}));
  EXPECT_EQ(at(hud), _sVector3d::zero);
  pos.y = 7;
  table->exec();
  EXPECT_EQ(at(followed).y, 7.0f);
}

TEST_F(LayoutTable, ThePlacementOverloadsFillTheSlotTheirWay) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  _sVector3d pos{1, 2, 3}, dir{0, 0, 1};
  _sMatrix34 matrix = _sMatrix34::unit;
  using MT = vrbFenwirth::MOVE_TYPE;

  const int byValue = table->set(data, pos, dir, MT::MOVE_POS_DIR, 2);
  pos.x = 50;  // a copy: the slot does not see it
  const vrbFenwirth::SSlot& v = table->m_slot[byValue];
  EXPECT_EQ(v.eMoveType, vrbFenwirth::MOVE_POS_DIR);
  EXPECT_EQ(v.iTrunkNo, 2);
  EXPECT_EQ(v.vPos, (_sVector3d{1, 2, 3}));
  EXPECT_EQ(v.vDir, dir);
  EXPECT_EQ(v.pPos, nullptr);
  EXPECT_FALSE(v.bKeep);

  const int followed = table->set(data, &pos, &dir, MT::MOVE_PPOS_PDIR, 0);
  EXPECT_EQ(table->m_slot[followed].pPos, &pos);
  EXPECT_EQ(table->m_slot[followed].pDir, &dir);
  const int mixed = table->set(data, &pos, dir, MT::MOVE_PPOS_DIR, 1);
  EXPECT_EQ(table->m_slot[mixed].pPos, &pos);
  EXPECT_EQ(table->m_slot[mixed].pDir, nullptr);
  EXPECT_EQ(table->m_slot[mixed].vDir, dir);

  const int onMatrix = table->set(data, &matrix, true);
  EXPECT_EQ(table->m_slot[onMatrix].eMoveType, vrbFenwirth::MOVE_MATRIX);
  EXPECT_EQ(table->m_slot[onMatrix].pMatrix, &matrix);
  EXPECT_EQ(table->m_slot[onMatrix].iTrunkNo, 0);
  EXPECT_TRUE(table->m_slot[onMatrix].bKeep);
  EXPECT_FALSE(table->m_slot[table->set(data, &matrix, false)].bKeep);

  // A negative data number starts nothing and comes back, whatever the form.
  const int before = running();
  EXPECT_EQ(table->set(-1, pos, dir, MT::MOVE_POS_DIR, 0), -1);
  EXPECT_EQ(table->set(-3, &pos, &dir, MT::MOVE_PPOS_PDIR, 0), -3);
  EXPECT_EQ(table->set(-2, &pos, dir, MT::MOVE_PPOS_DIR, 0), -2);
  EXPECT_EQ(table->set(-7, &matrix, true), -7);
  EXPECT_EQ(running(), before);

  // A freed slot starts again with nothing of its old placement.
  table->del(onMatrix);
  EXPECT_EQ(table->set(data), onMatrix);
  EXPECT_EQ(table->m_slot[onMatrix].pMatrix, nullptr);
  EXPECT_FALSE(table->m_slot[onMatrix].bKeep);
  EXPECT_EQ(table->m_slot[onMatrix].eMoveType, vrbFenwirth::MOVE_NONE);
}

TEST_F(LayoutTable, AKeptSlotOutlivesItsLayoutUntilTheFlagIsCleared) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  _sMatrix34 matrix = _sMatrix34::unit;
  const int kept = table->set(data, &matrix, true);
  const int bySetter = table->set(data);
  table->m_slot[bySetter].bKeep = true;  // an owner keeping a slot it started
  for (int frame = 0; frame < 5; ++frame) {
    table->exec();
    table->draw();
  }
  for (int slot : {kept, bySetter}) {
    EXPECT_TRUE(table->m_slot[slot].bKeep);
    table->m_slot[slot].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
  }
  table->draw();
  table->exec();
  EXPECT_EQ(table->m_slot[kept].iState, vrbFenwirth::STATE_ENDED);
  EXPECT_EQ(table->m_slot[bySetter].iState, vrbFenwirth::STATE_ENDED);
  table->m_slot[kept].bKeep = false;
  table->exec();
  EXPECT_EQ(table->m_slot[kept].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[bySetter].iState, vrbFenwirth::STATE_ENDED);
}

TEST_F(LayoutTable, ABoundSlotIsFreedInTheFrameAfterItsOwnerEnds) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  int owner = 0, other = 0;
  const u32 ownerId = ov::_sIdManager::create(&owner);
  const u32 otherId = ov::_sIdManager::create(&other);
  _sMatrix34 matrix = _sMatrix34::unit;
  _sVector3d pos{1, 1, 1}, dir{0, 0, 1};
  const int bound = table->set(data, &matrix, false);
  table->setOwner(bound, ownerId);
  const int followsPos = table->set(data, &pos, dir, vrbFenwirth::MOVE_PPOS_DIR, 0);
  table->setOwner(followsPos, ownerId);
  // Placed by value, the slot follows nothing of its owner's: kept.
  const int byValue = table->set(data, pos, dir, vrbFenwirth::MOVE_POS_DIR, 0);
  table->setOwner(byValue, ownerId);
  const int otherOwner = table->set(data, &matrix, false);
  table->setOwner(otherOwner, otherId);
  table->setOwner(-1, ownerId);
  table->setOwner(vrbFenwirth::kSlotNum, ownerId);

  table->exec();
  for (int slot : {bound, followsPos, byValue, otherOwner}) {
    EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING) << slot;
  }
  ov::_sIdManager::destroy(ownerId);
  EXPECT_EQ(table->m_slot[bound].iState, vrbFenwirth::STATE_RUNNING);  // until the next exec
  table->exec();
  EXPECT_EQ(table->m_slot[bound].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[followsPos].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[byValue].iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(table->m_slot[otherOwner].iState, vrbFenwirth::STATE_RUNNING);
  ov::_sIdManager::destroy(otherId);
}

TEST_F(LayoutTable, ADelayedRequestFreesItsSlotAfterItsDelay) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  const int slots[] = {table->set(data), table->set(data), table->set(data), table->set(data)};
  table->addRequest(vrbFenwirth::SRequest(0, slots[0], 3));
  table->addRequest(vrbFenwirth::SRequest(0, slots[1], 0));  // at the next exec
  table->addRequest(vrbFenwirth::SRequest(5, slots[2], 1));  // an unknown type does nothing
  table->addRequest(vrbFenwirth::SRequest(0, -1, 1));        // no slot: nothing
  table->addRequest(vrbFenwirth::SRequest(0, 900, 1));
  EXPECT_EQ(table->getRequestNum(), 5);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[1]].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[slots[2]].iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(table->getRequestNum(), 1);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[0]].iState, vrbFenwirth::STATE_RUNNING);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[0]].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->getRequestNum(), 0);

  // finish carries out what is still queued, whatever its delay.
  table->addRequest(vrbFenwirth::SRequest(0, slots[3], 1000));
  table->finish();
  EXPECT_EQ(table->getRequestNum(), 0);
  table->init();
}

TEST_F(LayoutTable, HitEffectDataAndSetPiecesForTheScripts) {
  // The bank of the fixture holds neither hit effect: both look-ups miss.
  EXPECT_EQ(table->m_iHitEffectData[0][vrbFenwirth::kHitMachineGun], -1);
  EXPECT_EQ(table->m_iHitEffectData[0][vrbFenwirth::kHitMetal], -1);
  EXPECT_EQ(table->set(table->m_iHitEffectData[0][vrbFenwirth::kHitMetal], _sVector3d{0, 0, 0}, _sVector3d{0, 0, 1},
                       vrbFenwirth::MOVE_POS_DIR, 0),
            -1);
  g_standInLog.clear();
  table->beginSpecialEffectPV(6, _sVector3d{1, 2, 3}, _sVector3d{0, 0, 1});
  EXPECT_EQ(g_standInLog.last().text, "vrbFenwirth::beginSpecialEffectPV(6, 1, 2, 3, 0, 0, 1)");
  EXPECT_EQ(running(), 0);
}

TEST_F(LayoutTable, StoryScenesAndActionSequencesRecordTheirRequests) {
  vrbFNScene& scene = *g_pFNScene;
  EXPECT_TRUE(scene.m_bSceneEnd);
  EXPECT_EQ(g_iWakuID, -1);
  g_standInLog.clear();
  scene.start(65, 1);
  scene.add(72);
  ASSERT_EQ(g_standInLog.calls().size(), 2u);
  EXPECT_EQ(g_standInLog.calls()[0].text, "vrbFNScene::start(65, 1)");
  EXPECT_EQ(g_standInLog.calls()[1].text, "vrbFNScene::add(72)");
  EXPECT_EQ(g_standInLog.calls()[0].pObject, &scene);
  // The scene's layout is not in the bank: back to idle, the scene over.
  EXPECT_FALSE(scene.m_bSceneEnd);
  scene.preexec();
  EXPECT_TRUE(scene.m_bSceneEnd);
  EXPECT_TRUE(scene.m_bIdle);
  // A test standing for a scene in progress; del ends it.
  scene.m_bSceneEnd = false;
  scene.del();
  EXPECT_TRUE(scene.m_bSceneEnd);

  vrbActionSequence sequence;
  EXPECT_EQ(sequence.getResult(), vrbActionSequence::kNoResult);
  sequence.start(11);
  EXPECT_EQ(g_standInLog.last().text, "vrbActionSequence::start(11)");
  sequence.m_iResult = 0;
  EXPECT_EQ(sequence.getResult(), 0);
}

}  // namespace
