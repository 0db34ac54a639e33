// Layout directions on the layout table, with their layouts in a bank: the
// subtitle line by region, the retries of a layout that cannot be found,
// the kept slot freed with the direction; and the stage-event hold that a
// stage direction releases however it ends.
#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include "game/layout/Fenwirth.h"
#include "game/layout/FNScene.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/EventModule.h"
#include "game/stage/tests/DirectionFixture.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

namespace direction_layout_test {

namespace {

using directiontest::DirectionTasks;

// Fixture that runs layout directions against a real layout table fed from two packed archives.
// The bank manager, the table and the region are globals, so SetUp installs them and TearDown
// takes them back. Each test therefore starts with a table of its own and leaves no pointer behind
// for the next one.
class LayoutDirections : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    banks = std::make_unique<vrbBankManager>();
    // The contents are placeholder text. Each layout has a .fnd and a .fnr entry, and the tests
    // name it by the .fnr file without the archive path.
    const std::map<std::string, banktest::Bytes> files = {
        {"system/other/fenwirth/serihu.fnd", banktest::text("subtitle data")},
        {"system/other/fenwirth/serihu.fnr", banktest::text("subtitle resources")},
        {"system/other/fenwirth/title.fnd", banktest::text("title data")},
        {"system/other/fenwirth/title.fnr", banktest::text("title resources")},
    };
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    std::map<std::string, banktest::Bytes> extra = {
        {"extra/other/fenwirth/extra/ok_sp_English_sen_hosoku1.fnd", banktest::text("note data")},
        {"extra/other/fenwirth/extra/ok_sp_English_sen_hosoku1.fnr", banktest::text("note resources")},
    };
    banktest::addLayout(extra, "extra/other/fenwirth/extra/ok_sp_gameclear");
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, banktest::pack(dir, "extra.xaf", extra).c_str()));
    g_pBankManager = banks.get();
    table = std::make_unique<vrbFenwirth>();
    g_pFenwirth = table.get();
    region = g_VrbRegion;
  }
  // The tasks go first, while the table and both globals are still in place. Each global is
  // cleared before its object is destroyed, so it never points at a dead one. g_iWakuID is put
  // back to -1 because some tests set it to a slot of this table.
  void TearDown() override {
    tasks.reset();
    g_iWakuID = -1;
    g_VrbRegion = region;
    g_pFenwirth = nullptr;
    table.reset();
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
  // Counts the slots in STATE_RUNNING over the whole table, so a test can compare totals without
  // knowing which slot a layout was given.
  int running() const {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : table->m_slot) n += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    return n;
  }

  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
  std::unique_ptr<vrbFenwirth> table;
  // Region found at the start of the test, saved because tests overwrite the global.
  u8 region = 0;
};

// Branch 12 is asked for in every row. Only serihu.fnr outside region 1 turns it into another one,
// 515, which is 503 higher; title.fnr keeps 12 in all four regions, so the shift depends on the
// layout name as well as the region.
TEST_F(LayoutDirections, TheSubtitleLineIsTheEnglishOneOutsideRegionOne) {
  struct Row {
    const char* name;
    int region, branch;
  };
  const Row rows[] = {
      {"serihu.fnr", 1, 12}, {"serihu.fnr", 0, 515}, {"serihu.fnr", 2, 515}, {"serihu.fnr", 3, 515},
      {"title.fnr", 1, 12},  {"title.fnr", 0, 12},   {"title.fnr", 2, 12},   {"title.fnr", 3, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " in region " + std::to_string(row.region));
    g_VrbRegion = static_cast<u8>(row.region);
    auto* d = new TDirectionFenwirth(row.name, 1.0f, 0.0f, 12, 0, 0);
    // The delay is 0, so a single frame is enough for the direction to take its slot.
    tasks->frame();
    // m_iSlot is -1 until a layout runs, so this must stop the test before the value is used as an
    // index.
    ASSERT_GE(d->m_iSlot, 0);
    const vrbFenwirth::SSlot& slot = table->m_slot[d->m_iSlot];
    EXPECT_EQ(slot.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(slot.iTrunkNo, row.branch);
    EXPECT_TRUE(slot.bKeep);
    EXPECT_EQ(slot.eMoveType, vrbFenwirth::MOVE_NONE);
    // The slot number is copied because d must not be read once AllClear has ended the direction.
    const int shown = d->m_iSlot;
    tasks->frame();
    EXPECT_EQ(d->m_iSlot, shown) << "started once";
    TDirection::AllClear();
    EXPECT_EQ(table->m_slot[shown].iState, vrbFenwirth::STATE_FREE) << "freed with the direction";
  }
}

TEST_F(LayoutDirections, ALayoutNotFoundIsTriedOnEveryReadyFrameUntilTheEnd) {
  // The life counts the delay as well: 0.5 s + 0.25 s = 0.75 s, or 45 frames at 60 a second, which
  // puts the end at frame 46.
  new TDirectionFenwirth("missing.fnr", 0.5f, 0.25f, 1, 0, 0);
  const DirectionTasks::Timing t = tasks->run(200, [] { return false; });
  // Ready from the 17th frame to the last before the end.
  EXPECT_EQ(t.end, 46);
  // Each failed try logs one line. Frames 17 to 45 are ready, so 46 - 17 = 29 lines are expected;
  // fewer would mean that the direction gave up early.
  EXPECT_EQ(count("cannot find [ missing.fnr ]"), t.end - 17);
  EXPECT_EQ(running(), 0);
}

TEST_F(LayoutDirections, NamesAreCopiedOrFormattedWithinTheirBuffer) {
  const std::string longName(80, 'n');
  // This constructor takes the name as plain text. The leading %s%d must come through unchanged,
  // since no arguments are passed that a format could read.
  auto* copied = new TDirectionFenwirth(("%s%d" + longName).c_str(), 1.0f, 0.0f, 0, 0, 0);
  // 63 characters are kept: the 4 of %s%d and 59 of the 80 letters.
  EXPECT_EQ(std::string(copied->m_szName), ("%s%d" + longName).substr(0, 63));
  EXPECT_EQ(count("name cut to 63 characters"), 1);
  auto* formatted = new TDirectionFenwirth;
  // Set before initSubtitle on purpose, to check that the call leaves the wait mode alone.
  formatted->m_iWaitMode = TDirection::WAIT_ENEMIES;
  // Here the name is a format, and the last argument, 3, fills its %d. The life becomes 2 s + 1 s
  // of delay = 3 s.
  formatted->initSubtitle("stage%d_subtitle.fnr", 2.0f, 1.0f, 4, 0, 0, 3);
  EXPECT_STREQ(formatted->m_szName, "stage3_subtitle.fnr");
  EXPECT_EQ(formatted->m_clock.life, 3.0f);
  EXPECT_EQ(formatted->m_iWaitMode, TDirection::WAIT_ENEMIES) << "kept";
  auto* voice = new TDirectionSound;
  voice->initSubtitle(longName.c_str(), 1.0f, 0.0f);
  EXPECT_EQ(std::string(voice->m_szName), longName.substr(0, 63));
  TDirection::AllClear();
}

// A direction with m_iHold set posts REPLY_RELEASE on the stage receiver when it ends, whether or
// not it has acted. If an early end posted nothing, the hold would never be given back.
TEST_F(LayoutDirections, AHoldingStageDirectionReleasesTheHoldHoweverItEnds) {
  VrbDirectionManager manager;
  manager.init();
  ASSERT_NE(manager.m_pEventStage, nullptr);
  VRBEventModule& receiver = *manager.m_pEventStage;
  // The ending direction reaches the receiver through this global; the last part of the test
  // clears it to show the difference.
  g_pDirectionManager = &manager;
  struct Row {
    const char* what;
    int hold;
    bool acted;
    int reply;
  };
  const Row rows[] = {
      {"ended before acting", 1, false, VRBEventModule::REPLY_RELEASE},
      {"ended after acting", 1, true, VRBEventModule::REPLY_RELEASE},
      {"no hold", 0, true, VRBEventModule::IDLE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one receiver, so the reply of the row before has to be wiped or it would pass
    // for this one's.
    receiver.reply = VRBEventModule::IDLE;
    auto* d = new TDirectionStage;
    d->initSubtitle(26, 1.0f, 0.5f);
    d->m_iHold = row.hold;
    // The delay of 0.5 s is 30 frames and the whole life of 1.5 s is 90. Ten frames therefore stop
    // before the direction acts, and 40 stop after it acts but well before it ends by itself.
    tasks->run(row.acted ? 40 : 10, [] { return false; });
    // Acting alone posts nothing; the release belongs to the end of the direction.
    EXPECT_EQ(receiver.reply, VRBEventModule::IDLE);
    TDirection::AllClear();
    EXPECT_EQ(receiver.reply, row.reply);
  }
  // Without the manager nothing is posted.
  g_pDirectionManager = nullptr;
  // The local manager is still alive, so receiver stays valid and would show a release posted by
  // mistake.
  receiver.reply = VRBEventModule::IDLE;
  auto* d = new TDirectionStage;
  d->initSubtitle(26, 1.0f, 0.0f);
  d->m_iHold = 1;
  TDirection::AllClear();
  EXPECT_EQ(receiver.reply, VRBEventModule::IDLE);
}

TEST_F(LayoutDirections, EventZeroInRegionTwoShowsTheEnglishNoteAndLines) {
  g_VrbRegion = 2;
  new_DirectionStageEvent(0);
  // Every layout the event's directions start, by name, with its branch.
  std::vector<std::pair<std::string, u32>> shown;
  std::vector<const TDirectionFenwirth*> seen;
  // 15 seconds of frames at 60 a second. The chain is searched after every frame, so a layout is
  // noted while its direction still exists.
  for (int frame = 0; frame < 15 * 60; ++frame) {
    tasks->frame();
    std::vector<const TDirection*> oldestFirst;
    // The chain runs from the newest direction to the oldest. Inserting at the front turns it
    // round, so layouts that start in the same frame are noted in the order they were made.
    for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) oldestFirst.insert(oldestFirst.begin(), d);
    for (const TDirection* d : oldestFirst) {
      const auto* layout = dynamic_cast<const TDirectionFenwirth*>(d);
      // A direction still waiting for its delay has no slot and is looked at again next frame.
      if (layout == nullptr || layout->m_iSlot < 0) continue;
      if (std::find(seen.begin(), seen.end(), layout) != seen.end()) continue;
      seen.push_back(layout);
      shown.emplace_back(layout->m_szName, static_cast<u32>(table->m_slot[layout->m_iSlot].iTrunkNo));
    }
  }
  const std::vector<std::pair<std::string, u32>> expected = {
      {"serihu.fnr", 963}, {"serihu.fnr", 964}, {"serihu.fnr", 965},
      {"serihu.fnr", 966}, {"serihu.fnr", 967}, {"serihu.fnr", 913},
      {"ok_sp_English_sen_hosoku1.fnr", 0}, {"serihu.fnr", 999},
  };
  // Compares the order as well as the names and branches, so a line started too early also fails.
  EXPECT_EQ(shown, expected);
  TDirection::AllClear();
}

// Each ending starts one layout with one of its two branches asleep: id 2 for the good ending, id
// 1 for the bad one.
TEST_F(LayoutDirections, TheEndingLayoutsSleepABranchRunThroughPausesAndAreFreedLater) {
  struct Row {
    void (*ending)();
    s32 asleep;
  };
  for (const Row& row : {Row{SetSpecialGoodEnding, 2}, Row{SetSpecialBadEnding, 1}}) {
    SCOPED_TRACE(row.asleep);
    // Stands in for the scene frame that the endings hide through g_iWakuID.
    const int overlay = table->set(table->getDataNo("title.fnr", 0));
    ASSERT_GE(overlay, 0);
    g_iWakuID = overlay;
    const int before = running();
    row.ending();
    ASSERT_EQ(running(), before + 1);
    int slot = -1;
    // Only the overlay and the ending layout are running, so the running slot that is not the
    // overlay is the one to check.
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      if (i != overlay && table->m_slot[i].iState == vrbFenwirth::STATE_RUNNING) slot = i;
    }
    ASSERT_GE(slot, 0);
    const vrbFenwirth::SSlot& s = table->m_slot[slot];
    // The ending layout's branches have ids 1 and 2 (records 0 and 1).
    for (u32 b = 0; b < 2; ++b) {
      const _fnkBranch* branch = s.pTrunk->getBranch(b);
      ASSERT_NE(branch, nullptr);
      // Record b holds id b + 1. With asleep = 2, record 0 must be awake and record 1 asleep; with
      // asleep = 1 it is the other way round.
      EXPECT_EQ((branch->flags & _fnkBase::FLAG_ASLEEP) != 0, static_cast<int>(b) + 1 == row.asleep) << b;
    }
    EXPECT_FALSE(s.bPausable);
    EXPECT_FALSE(table->m_slot[overlay].bVisible) << "the scene frame hidden";
    // The slot must survive 329 steps and go on the next, which fixes the delay at exactly 330.
    for (int frame = 0; frame < 329; ++frame) table->exec();
    EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING);
    table->exec();
    EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_FREE) << "freed 330 frames later";
    // The ending layout has already gone, so removing the overlay leaves the table as it was for
    // the second row.
    table->del(overlay);
  }
}

TEST_F(LayoutDirections, AnEndingWithoutASlotTouchesNoSlotButHidesTheOverlay) {
  // The overlay has to be set while the bank is still there, because the next lines take the bank
  // away.
  const int overlay = table->set(table->getDataNo("title.fnr", 0));
  g_iWakuID = overlay;
  g_pBankManager = nullptr;  // no layout data: no slot
  SetSpecialGoodEnding();
  // The one running slot is the overlay, hidden but not freed.
  EXPECT_EQ(running(), 1);
  EXPECT_EQ(table->getRequestNum(), 0);
  EXPECT_FALSE(table->m_slot[overlay].bVisible);
  g_pBankManager = banks.get();
}

}  // namespace

}  // namespace direction_layout_test
