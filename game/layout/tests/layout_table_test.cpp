// The layout instance table: starting layouts from the bank's layout files,
// the slot contract (the reserve, a full table, negative data numbers), the
// frees, and the story-scene player's lifetime.
#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameState.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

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
  const int second = table->set(data, vrbFenwirth::MOVE_POS_DIR, 3);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(table->m_slot[second].pTrunk->getTrunkIndex(), 3u);

  for (int frame = 0; frame < 3; ++frame) {
    table->exec();
    table->draw();
  }
  EXPECT_EQ(table->getNowTime(slot), 3);
  // Pausable slots stand still during the continue pause; others go on.
  table->m_slot[second].bPausable = false;
  g_bContinuePause = true;
  table->exec();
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

TEST_F(LayoutTable, TheStoryScenePlayerLivesFromInitToFinishAndStaysIdle) {
  ASSERT_NE(g_pFNScene, nullptr);
  vrbFNScene& scene = *g_pFNScene;
  auto idle = [&] {
    EXPECT_TRUE(scene.m_bIdle);
    EXPECT_EQ(scene.m_iSceneNo, -1);
    EXPECT_EQ(scene.m_iSlot, -1);
  };
  idle();
  scene.start(3, 2);
  idle();
  scene.add(4);
  idle();
  scene.setCamMode();
  scene.preexec();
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

}  // namespace
