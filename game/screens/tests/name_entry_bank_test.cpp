// The name entry with its files in banks, made by the project's writers:
// the letter wall and the floors from scene databases with the letters'
// node names, the name-entry and timer layouts with their branches and text
// table, and the rejected-word file read as the game reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/tests/BankFixtures.h"

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/NameEntry.h"
#include "game/screens/Rank.h"
#include "game/screens/tests/LayoutProbe.h"
#include "game/screens/tests/ScoreFixture.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

namespace name_entry_bank_test {

namespace {

namespace ne = nameentry;

// The name-entry layout's branch ids in record order.
constexpr int kEntryBranches[] = {0, 1, 2, 3, 4, 5, 21, 22, 23, 31, 32, 33};

// Whether the branch of that id exists and is asleep.
bool asleep(const FnkTrunk* t, u32 id) {
  // The layout probe takes a record number, not a branch id, so the id is looked up by its
  // position: id 21 is record 6, id 31 record 9. An id that is not in the list comes out as 12,
  // one past the last record.
  const int* at = std::find(std::begin(kEntryBranches), std::end(kEntryBranches), static_cast<int>(id));
  return screenstest::asleep(t, static_cast<u32>(at - std::begin(kEntryBranches)));
}

// A layout of `trunks` trunks, each with the branches given.
banktest::LayoutPair branchedLayout(const std::vector<int>& branches, int trunks,
                                    const std::vector<std::string>& tables) {
  // The layout is first put together as a text description with one line per trunk and branch,
  // then parsed and written out as binary, so the game reads it through its ordinary loader.
  std::string text;
  for (int t = 0; t < trunks; ++t) {
    text += "trunk\n";
    for (int b : branches) text += "  branch id=" + std::to_string(b) + " flags=1\n";
  }
  fnkwriter::FndDescription fnd;
  // The parser wants a place for both halves of a layout. The text tables are built separately
  // below, so this half is dropped.
  fnkwriter::FnrDescription unused;
  std::string error;
  // An ASSERT would not compile here, since it returns without a value and this function has one
  // to return.
  EXPECT_TRUE(fnkwriter::parseDescription(text, &fnd, &unused, &error)) << error;
  fnkwriter::FnrDescription fnr;
  banktest::addTextTables(fnr, tables);
  return {fnkwriter::writeFnd(fnd, &error), fnkwriter::writeFnr(fnr, &error)};
}

void add(std::map<std::string, banktest::Bytes>& files, const std::string& path, banktest::LayoutPair pair) {
  // A layout is two files that share a path and differ in the extension; both have to be in the
  // bank.
  files[path + ".fnd"] = std::move(pair.fnd);
  files[path + ".fnr"] = std::move(pair.fnr);
}

// Builds the banks and the globals that the name entry reaches through. What is changed in globals
// or statics is put back in TearDown, because it would outlive the test.
class NameEntryBanks : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    startLayoutRuntime();
    // The window size is static, so the old values are kept before the test's own are set.
    m_sizeY = ov::_sSystem::ulWindowSizeY;
    m_sizeX = ov::_sSystem::ulWindowSizeX;
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    banks = std::make_unique<vrbBankManager>();
    std::map<std::string, banktest::Bytes> system = {
        {"system/other/disabled_word_list.txt", banktest::text("OX\nCAT\nTOOLONGWORD\nTDOG\n")},
    };
    add(system, "system/other/fenwirth/hud/ok_sp_game", branchedLayout({0, 1, 2, 3, 4, 5}, 18, {"menu"}));
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", system).c_str()));
    std::vector<std::string> letters(ne::entry_char_model_string, ne::entry_char_model_string + ne::kLetters);
    // This relies on the end object being the last name in the list. The test uses the gap to see
    // that a missing model leaves its slot empty while the others load.
    letters.pop_back();  // the end object's model is missing
    std::map<std::string, banktest::Bytes> extra = {
        {"extra/model/ny_alphabet.efo", banktest::sceneBytes("ny_alphabet", letters)},
        {"extra/model/field/nameentry/nameentry.efo",
         banktest::sceneBytes("nameentry", {acpRank::kFloorNode, acpRank::kBackNode})},
    };
    add(extra, "extra/other/fenwirth/extra/ok_Nameentry",
        branchedLayout({std::begin(kEntryBranches), std::end(kEntryBranches)}, 1, {"menu"}));
    add(extra, "extra/other/fenwirth/extra/ok_stg_sel_timer", branchedLayout({0, 1}, 1, {"timer"}));
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, banktest::pack(dir, "extra.xaf", extra).c_str()));
    g_pBankManager = banks.get();
    table = std::make_unique<vrbFenwirth>();
    g_pFenwirth = table.get();
    g_pAcpMain = &m_main;
    // The camera manager is held by a plain pointer and is deleted by hand in TearDown; the scene
    // manager set below is a member of the fixture and must not be.
    m_main.m_pCameraManager = new acpCameraManager;
    m_main.m_pCameraManager->init();
    m_main.m_pSceneManager8 = &m_scene;
    m_region = g_VrbRegion;
  }
  void TearDown() override {
    // The rejected words are kept outside the rank object, so they would still be there for the
    // next test.
    ne::setDisabledWords({});
    g_VrbRegion = m_region;
    m_main.m_pSceneManager8 = nullptr;
    delete m_main.m_pCameraManager;
    g_pAcpMain = nullptr;
    // The global pointer is cleared before the table it points to is destroyed.
    g_pFenwirth = nullptr;
    table.reset();
    g_pBankManager = nullptr;
    g_GameParam = _cGameParam();
    ov::_sSystem::ulWindowSizeX = m_sizeX;
    ov::_sSystem::ulWindowSizeY = m_sizeY;
    BankSuite::TearDown();
  }

  std::unique_ptr<vrbFenwirth> table;
  acpMain m_main;
  ov::_sSceneManager m_scene;
  u8 m_region = 0;
  u32 m_sizeX = 0, m_sizeY = 0;
};

TEST_F(NameEntryBanks, TheWallFloorsLayoutsAndWordsComeFromTheBanksAndGoWithTheEntry) {
  struct Row {
    const char* name;
    bool two;
    u8 wasInGame;
    int region;
    std::vector<u32> sleeping, awake;
  };
  // wasInGame has one bit per player: 1 for player 1, 2 for player 2, 3 for both. Listing sleeping
  // and awake branches side by side catches a switch that moved one of them and forgot the other;
  // branches 2 and 3, for instance, trade places between the two lone rows. An id in neither list
  // is not checked, such as 2 and 3 in the first row.
  const Row rows[] = {
      {"two players, region 1", true, 3, 1, {0, 5, 21, 22, 23, 31, 32, 33}, {1, 4}},
      {"player 1 alone, region 2", false, 1, 2, {1, 3, 4}, {0, 2, 5}},
      {"player 2 alone, region 0", false, 2, 0, {1, 2, 4}, {0, 3, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_GameParam.m_ucWasInGame = r.wasInGame;
    g_VrbRegion = r.region;
    // The rank object is new for each row, but the layout table is shared by them, so a slot left
    // running by one row would still be there in the next.
    acpRank rank;
    rank.NameEntryStart(r.two, 0);
    rank.exec();
    rank.exec();  // the set-up, phase 0
    EXPECT_EQ(ne::disabledWords(), (std::vector<std::string>{"OX", "CAT", "TDOG"}));
    // This has to stop the test on failure, because the slot number is used as an index right
    // below.
    ASSERT_GE(rank.m_iEntrySlot, 0);
    const FnkTrunk* entry = table->m_slot[rank.m_iEntrySlot].pTrunk;
    for (u32 b : r.sleeping) EXPECT_TRUE(asleep(entry, b)) << b;
    for (u32 b : r.awake) EXPECT_FALSE(asleep(entry, b)) << b;
    EXPECT_FALSE(table->m_slot[rank.m_iEntrySlot].bPausable);
    EXPECT_GE(rank.m_iTimerSlot, 0);
    EXPECT_STREQ(rank.m_timerText, "30");
    // Sights and highlights for the players who took part.
    for (int p = 0; p < 2; ++p) {
      // Player 2 alone has the mask 2: bit 0 is clear, so player 1 must have no slots, and bit 1
      // is set, so player 2 must have both.
      const bool took = (r.wasInGame & (1 << p)) != 0;
      EXPECT_EQ(rank.m_iSightSlot[p] >= 0, took) << p;
      EXPECT_EQ(rank.m_iLetterSlot[p] >= 0, took) << p;
    }
    EXPECT_EQ(m_main.m_pCameraManager->m_iRequestIndex, acpCameraManager::CAMERA_SCENE);

    // Every letter but the missing end object is built and drawn.
    for (int s = 0; s < ne::kSlots; ++s) {
      const int letter = ne::name_entry_disp_char_list[s];
      // A negative entry marks a slot with no letter in it, for which there is no model to check.
      if (letter < 0) continue;
      EXPECT_EQ(rank.m_letterModel[s].isAvailable(), letter != ne::kLetterEnd) << s;
      // The flag is cleared so that finding it set after the next exec proves that this one frame
      // queued the model, not an earlier one.
      rank.m_letterModel[s].ulFlags &= ~ov::_sModel::FLAG_QUEUED;
    }
    for (ov::_sStandardModel& m : rank.m_floorModel) EXPECT_TRUE(m.isAvailable());
    EXPECT_TRUE(rank.m_backModel.isAvailable());
    rank.exec();
    for (int s = 0; s < ne::kSlots; ++s) {
      const int letter = ne::name_entry_disp_char_list[s];
      if (letter < 0) continue;
      EXPECT_EQ((rank.m_letterModel[s].ulFlags & ov::_sModel::FLAG_QUEUED) != 0, letter != ne::kLetterEnd) << s;
    }

    // The entry ends and takes everything with it.
    rank.m_bForceEnd = 1;
    for (int i = 0; i < 300 && rank.m_iState < 4; ++i) rank.exec();
    ASSERT_EQ(rank.m_iState, 4);
    EXPECT_EQ(rank.m_iEntrySlot, -1);
    EXPECT_EQ(rank.m_iTimerSlot, -1);
    EXPECT_FALSE(rank.m_letterModel[0].isAvailable());
    int running = 0;
    // The table runs once before the count, so that slots the entry has given up are no longer
    // counted as running.
    table->exec();
    for (const vrbFenwirth::SSlot& s : table->m_slot) running += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    EXPECT_EQ(running, 0);
  }
}

}  // namespace

}  // namespace name_entry_bank_test
