// The coin handler, the system message and the error screen on the game's
// own layout table and text queue: layouts of the bank's system files in
// slots, their visibility, text entries and panel placement, and the texts
// in the queue's entries.
#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include <memory>
#include <string>

#include "game/layout/Fenwirth.h"
#include "game/shell/GameFont.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/SysDisplay.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace display_game_test {

namespace {

class GameDisplay : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    startLayoutRuntime();
    m_banks = std::make_unique<vrbBankManager>();
    std::map<std::string, banktest::Bytes> files;
    for (const char* name : {"ok_system", "qv_dummy", "ok_sp_gamestop"}) {
      // The system layout carries the credit display's text table.
      banktest::addLayout(files, std::string("system/other/fenwirth/") + name,
                          std::string(name) == "ok_system" ? "credit" : "menu");
    }
    ASSERT_TRUE(m_banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = m_banks.get();
    g_pFenwirth = new vrbFenwirth();
    g_pVRBFont = new vrbFont();
    g_iScreenMode = 0;
    g_VrbRegion = 2;
    g_pCoin = new gsysCoin();
    g_pMessage = new gsysMessage();
  }
  void TearDown() override {
    delete g_pMessage;
    g_pMessage = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    delete g_pVRBFont;
    g_pVRBFont = nullptr;
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    m_banks.reset();
    BankSuite::TearDown();
  }
  static vrbFenwirth::SSlot& slot(int id) { return g_pFenwirth->m_slot[id]; }

  std::unique_ptr<vrbBankManager> m_banks;
};

TEST_F(GameDisplay, TheCreditLayoutsRunHiddenInTheTableAndShowTheirTexts) {
  const int data = g_pFenwirth->getDataNo("ok_system.fnr", 0);
  ASSERT_GE(data, 0);
  const int id = g_pCoin->getId(gsysCoin::KIND_CREDIT, gsysCoin::COMMON);
  ASSERT_GE(id, 0);
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(slot(id).iDataNo, data);
  EXPECT_EQ(slot(id).iTrunkNo, 5);
  EXPECT_FALSE(slot(id).bVisible);
  g_pCoin->OnCredit(gsysCoin::COMMON);
  g_pCoin->setCreditValue(gsysCoin::COMMON, "3");
  EXPECT_TRUE(slot(id).bVisible);
  // Text entry 5 is the third value of the credit array, which the system
  // layout's "credit" table shows on the slot's trunk.
  const ov::_sFontDef::Variant* credit = g_pFenwirth->getTextValues(vrbFenwirth::TEXT_CREDIT);
  EXPECT_STREQ(credit[2].pString, "3");
  const tesmir_text_table_palvoren::TesmirTextTable* table = g_pFenwirth->getTextTable(vrbFenwirth::TEXT_CREDIT);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->getName(), "credit");
  u32 count = 0;
  EXPECT_EQ(table->getUserData(&slot(id).pTrunk->_status, &count), credit);
  EXPECT_EQ(count, 9u);
  // Deleting the handler frees its slots and its text entries.
  delete g_pCoin;
  g_pCoin = nullptr;
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(credit[2].pString, nullptr);
}

TEST_F(GameDisplay, AMessagePlacesItsPanelsAndQueuesItsTextWithAShadow) {
  g_pMessage->setMsg(gsysMessage::KIND_SAFE_GUARD, 0, 0);
  g_pMessage->calc();
  g_pFenwirth->draw();  // the panels' post-exec moves their time
  const FnkTrunk* panel = slot(g_gsysFenId1).pTrunk;
  EXPECT_TRUE(slot(g_gsysFenId1).bVisible);
  EXPECT_TRUE(slot(g_gsysFenId2).bVisible);
  EXPECT_FALSE(slot(g_gsysFenId3).bVisible);
  EXPECT_EQ(panel->_status._coordinate.m[0], 1024.0f);
  EXPECT_EQ(panel->_status._coordinate.m[5], 35.0f);
  EXPECT_EQ(panel->_status._coordinate.m[7], 113.0f);
  EXPECT_EQ(panel->_status._colorOverride, 1);
  EXPECT_FLOAT_EQ(panel->_status._colorA, 127.0f / 255.0f);
  EXPECT_EQ(panel->getElapsedTime(), 1.0f);

  ASSERT_EQ(g_pVRBFont->getEntryNum(), 2);
  const vrbFont::Entry& text = g_pVRBFont->getEntry(0);
  const vrbFont::Entry& shadow = g_pVRBFont->getEntry(1);
  EXPECT_STREQ(text.text, g_pMessage->getText());
  EXPECT_STREQ(shadow.text, g_pMessage->getText());
  EXPECT_EQ(text.priority, 255);
  EXPECT_EQ(shadow.priority, 253);
  EXPECT_EQ(shadow.x, 3);
  EXPECT_EQ(shadow.y, 3);
  EXPECT_FLOAT_EQ(text.scaleX, 1.2f);
  EXPECT_EQ(text.box.slAlign, 4);
  for (int corner = 0; corner < 4; ++corner) {
    EXPECT_EQ(text.colorTable[0][corner], 0xFFFFFFFFU);
    EXPECT_EQ(shadow.colorTable[0][corner], 0xFF000000U);
  }
}

TEST_F(GameDisplay, TheErrorScreenPutsItsTwoLinesWithTheQueuesDefaults) {
  acpSystem::slError_ = acpSystem::ERROR_JVS_UNFIT;
  acpSystem::slError_Mode = 1;
  EXPECT_FALSE(acpSystem::errorSeq());
  ASSERT_EQ(g_pVRBFont->getEntryNum(), 2);
  EXPECT_STREQ(g_pVRBFont->getEntry(0).text, "Error 12");
  EXPECT_STREQ(g_pVRBFont->getEntry(1).text, "JVS I/O board does not fulfill the game spec.");
  EXPECT_EQ(g_pVRBFont->getEntry(1).x, 400);
  EXPECT_EQ(g_pVRBFont->getEntry(1).y, 320);
  EXPECT_EQ(g_pVRBFont->getEntry(0).priority, vrbFont::kPriorityInit);
  acpSystem::slError_ = 0;
  acpSystem::slError_Mode = 0;
}

}  // namespace

TEST_F(GameDisplay, CallsOnAFreedSlotReachNoTrunk) {
  gsysDisplay& display = gsysGetDisplay();
  const int data = g_pFenwirth->getDataNo("qv_dummy.fnr", 0);
  ASSERT_GE(data, 0);
  const int id = display.set(data, 0, 0);
  ASSERT_GE(id, 0);
  display.serverExec(id, 2.0f);
  g_pFenwirth->draw();  // the post-exec moves the time
  EXPECT_EQ(display.getNowTime(id), 2.0f);
  // The slot keeps its storage after the trunk in it is destroyed: nothing
  // may be called on that storage.
  display.del(id);
  display.startBranch(id, 1, 0);
  display.sleepBranch(id, 1);
  display.restart(id);
  display.serverExec(id, 1.0f);
  display.place(id, 1.0f, 0.0f, 255);
  display.attachText(id);
  EXPECT_EQ(display.getNowTime(id), 0.0f);
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_FREE);
}

}  // namespace display_game_test
