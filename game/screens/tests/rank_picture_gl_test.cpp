// The ranking screen under Xvfb, its rows drawn with the ranking font of
// the data set the build writes, over a test SRAM image's 1P table at the
// top of the roll: the place fields in their yellow, glyph pixels in every
// full row. And the attract notice in Japanese and English on the data
// set's game font, and the maker's logo and the title on their layouts. The
// frames are kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/files/File.h"
#include "engine/database/SceneDatabase.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvScreens.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/Rank.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvContainer.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/System.h"

namespace rank_picture_gl_test {

namespace {

// The text screen's size: a pixel of the window is a pixel of the rows.
constexpr int kWidth = 1360, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

using RankPicture = vrtest::PresentationGLSuite;

// Pixels of the band of lines [top, bottom) that are near the colour.
int pixelsNear(const std::vector<u8>& rgba, int top, int bottom, unsigned rgb, int tolerance) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const u8* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      const int want[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                           static_cast<int>(rgb & 0xFF)};
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - want[c]) <= tolerance;
      n += near ? 1 : 0;
    }
  }
  return n;
}

// Pixels of the band that are not the black background.
int lit(const std::vector<u8>& rgba, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const u8* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      n += p[0] + p[1] + p[2] > 96 ? 1 : 0;
    }
  }
  return n;
}

TEST_F(RankPicture, TheTopTenOfATestImageInTheRankingFont) {
  vrtest::PresentationStack stack;
  stack.main.m_pSceneManager1 = stack.layer(1);
  g_iScreenMode = 0;
  auto banks = std::make_unique<vrbBankManager>();
  g_pBankManager = banks.get();
  const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_system.xaf";
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) << archive;
  acpBackup backup;
  g_pBackup = &backup;
  backup.InitRank();
  // The test image: a few games of the month over the default table.
  backup.setRank1P(7, 0, 123456, 0, "ACE");
  backup.setRank1P(5, 1, 65432, 1, "RAY");
  backup.setRank1P(3, 0, 10000, 2, "K.O");
  auto queue = std::make_unique<vrbFont>();
  g_pVRBFont = queue.get();
  auto rank = std::make_unique<acpRank>();
  ASSERT_NE(rank->m_font.pDatabase, nullptr) << "the ranking font did not load";
  rank->setRanking1PMode();

  frameOffset(0.5f);
  frame(stack, [&] {
    rank->ranking_disp(-1, 0);
    queue->exec();
  });
  const std::vector<u8> shown =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/ranking_top_ten.png");
  ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);

  // Row 1 (lines 95 to 155): its place field in colour 3, the yellow.
  EXPECT_GT(pixelsNear(shown, 95, 155, 0xF0DC00, 40), 20);
  // Every full row shows glyphs; above the first and below the tenth the
  // screen stays dark.
  for (int row = 0; row < acpRank::kRows; ++row) {
    const int top = acpRank::kTop + acpRank::kRowHeight * row;
    EXPECT_GT(lit(shown, top, top + acpRank::kRowHeight), 200) << "row " << row + 1;
  }
  EXPECT_EQ(lit(shown, 0, acpRank::kTop - 10), 0);
  EXPECT_EQ(lit(shown, 700, kHeight), 0);

  rank.reset();
  g_pVRBFont = nullptr;
  queue.reset();
  g_pBackup = nullptr;
  g_pBankManager = nullptr;
}

// The notice's three lines, centred on the screen's middle column at 120,
// 60 and 0 pixels above its centre line, in the game font; the Japanese
// lines need the kanji the data set's game font takes for them.
TEST_F(RankPicture, TheNoticeInBothLanguagesOnTheGameFont) {
  const u8 savedRegion = g_VrbRegion;
  for (int region : {1, 3}) {
    SCOPED_TRACE(region);
    vrtest::PresentationStack stack;
    stack.main.m_pSceneManager1 = stack.layer(1);
    g_iScreenMode = 0;
    g_VrbRegion = static_cast<u8>(region);
    auto banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_system.xaf";
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) << archive;
    // The game font as the bank manager's start-up takes it.
    brevo::File* file = banks->getFileHandle();
    ASSERT_TRUE(file != nullptr && file->loadAuto("system:system/other/font/vrbFont_0000.mfo"));
    ASSERT_NE(banks->getFontDatabase(1)->createFromMemory(file->getBuffer(), static_cast<u32>(file->getRealSize()), 0),
              0);
    file->freeAutoBuffer();
    auto queue = std::make_unique<vrbFont>();
    g_pVRBFont = queue.get();
    mtrLoopManager screens;
    usrAdvLoopNotice notice;
    notice.set(&screens);
    screens.setMode("adv notice");

    frameOffset(0.5f);
    frame(stack, [&] {
      screens.exec();
      queue->exec();
    });
    const std::string name = region == 1 ? "/notice_japanese.png" : "/notice_english.png";
    const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + name);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    // Each line lights the pixels of its glyphs around its centre line; the
    // screen stays dark above the first and below the last.
    for (int y : {384 - 120, 384 - 60, 384}) EXPECT_GT(lit(shown, y - 12, y + 12), 300) << "line at " << y;
    EXPECT_EQ(lit(shown, 0, 384 - 150), 0);
    EXPECT_EQ(lit(shown, 384 + 30, kHeight), 0);

    g_pVRBFont = nullptr;
    queue.reset();
    g_pBankManager = nullptr;
  }
  g_VrbRegion = savedRegion;
}

// The maker's logo and the title on the data set's layouts: each a band of
// its colour across the screen's middle with its word over it, drawn on the
// HUD layer; above and below the band the screen stays dark.
TEST_F(RankPicture, TheLogoAndTheTitleOnTheirLayouts) {
  const u8 savedRegion = g_VrbRegion;
  g_VrbRegion = 2;
  vrtest::PresentationStack stack;
  stack.main.m_pSceneManager1 = stack.layer(1);
  stack.main.m_pSceneManager8 = stack.layer(8);
  g_iScreenMode = 0;
  auto banks = std::make_unique<vrbBankManager>();
  g_pBankManager = banks.get();
  for (auto [bank, file] : {std::pair{vrbBankManager::BANK_SYSTEM, "/data/bank_system.xaf"},
                            std::pair{vrbBankManager::BANK_EXTRA, "/data/bank_extra.xaf"}}) {
    const std::string archive = std::string(VR_DATA_DIR) + file;
    ASSERT_TRUE(banks->openFileXaf(bank, archive.c_str())) << archive;
  }
  banks->initFenwirthSystem();
  ASSERT_NE(VudFenwirthSystem::_pInstance, nullptr);
  auto table = std::make_unique<vrbFenwirth>();
  g_pFenwirth = table.get();
  auto queue = std::make_unique<vrbFont>();
  g_pVRBFont = queue.get();
  acpBackup backup;
  g_pBackup = &backup;
  auto adv = std::make_unique<usrAdvLoop>();
  pAdvLoop = adv.get();
  adv->createScreens();

  struct Shot {
    const char* mode;
    int frames;
    const char* picture;
    unsigned rgb;
  };
  // The title's band is E0 opaque over the black clear colour.
  const Shot shots[] = {{"adv logo", 10, "/attract_logo.png", 0xE0E0E0},
                        {"adv title", 790, "/attract_title.png", 0xA8701C}};
  frameOffset(0.5f);
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.mode);
    pAdvLoopManager->setMode(shot.mode);
    for (int i = 0; i < shot.frames; ++i) {
      frame(stack, [&] {
        pAdvLoopManager->exec();
        g_pFenwirth->exec();
        g_pFenwirth->draw();
        queue->exec();
      });
    }
    const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + shot.picture);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    // The band: 800 by 120 pixels about the centre, one layout unit a pixel.
    EXPECT_GT(pixelsNear(shown, 384 - 55, 384 + 55, shot.rgb, 8), 780 * 100);
    EXPECT_LT(pixelsNear(shown, 384 - 55, 384 + 55, shot.rgb, 8), 800 * 110);
    EXPECT_EQ(lit(shown, 0, 384 - 64), 0);
    EXPECT_EQ(lit(shown, 384 + 64, kHeight), 0);
  }

  adv->destroyScreens();
  pAdvLoop = nullptr;
  adv.reset();
  g_IDTitle = g_IDRating = -1;
  g_pBackup = nullptr;
  g_pVRBFont = nullptr;
  queue.reset();
  g_pFenwirth = nullptr;
  table.reset();
  // The manager before the layout runtime, as the bank tests release them;
  // then what the layouts' files left.
  g_pBankManager = nullptr;
  banks.reset();
  delete VudFenwirthSystem::_pInstance;
  VudFenwirthSystem::_pInstance = nullptr;
  QvContainer::DeleteAll();
  ov::_sSerial::_sSceneDatabase::killOccupants();
  g_VrbRegion = savedRegion;
}

}  // namespace

}  // namespace rank_picture_gl_test
