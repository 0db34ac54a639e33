// The route choice, the final score and the affinity screen under Xvfb on
// the data set's layouts and fonts: the timer's digit inside its box, each
// total's figures beside its heading, the headings whole; the affinity
// panel with its figures and the comment's red headline. The frames are
// kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/layout/Fenwirth.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/ScoreOver.h"
#include "game/screens/StageSelect.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvContainer.h"
#include "platform/arcade/game/System.h"

namespace between_picture_gl_test {

namespace {

// One layout unit a pixel: the HUD camera's 1024 by 768 about the window's
// centre, y up.
constexpr int kWidth = 1360, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

// A rectangle of layout units (x right, y up from the screen's centre).
struct Area {
  int left, right, bottom, top;
};

// Pixels of the area near the colour.
int pixelsNear(const std::vector<u8>& rgba, Area a, unsigned rgb, int tolerance) {
  int n = 0;
  for (int y = kHeight / 2 - a.top; y < kHeight / 2 - a.bottom; ++y) {
    for (int x = kWidth / 2 + a.left; x < kWidth / 2 + a.right; ++x) {
      const u8* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - static_cast<int>(rgb >> (16 - 8 * c) & 0xFF)) <= tolerance;
      n += near ? 1 : 0;
    }
  }
  return n;
}
constexpr Area kWhole = {-kWidth / 2, kWidth / 2, -kHeight / 2, kHeight / 2};

// Near-white pixels of the area: the glyphs of the texts (the panels and
// boxes are dark).
int glyphPixels(const std::vector<u8>& rgba, Area a) {
  int n = 0;
  for (int y = kHeight / 2 - a.top; y < kHeight / 2 - a.bottom; ++y) {
    for (int x = kWidth / 2 + a.left; x < kWidth / 2 + a.right; ++x) {
      const u8* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      n += p[0] > 160 && p[1] > 160 && p[2] > 160 ? 1 : 0;
    }
  }
  return n;
}

// The screens' world: the data set's system and extra banks with the
// layout runtime on the HUD layer, a layout table, the game font's queue
// and a game loop at stage `stage`.
class BetweenPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_savedRegion = g_VrbRegion;
    g_VrbRegion = 2;
    g_iScreenMode = 0;
    m_stack = std::make_unique<vrtest::PresentationStack>();
    m_stack->main.m_pSceneManager1 = m_stack->layer(1);
    m_stack->main.m_pSceneManager8 = m_stack->layer(8);
    m_banks = std::make_unique<vrbBankManager>();
    g_pBankManager = m_banks.get();
    for (auto [bank, file] : {std::pair{vrbBankManager::BANK_SYSTEM, "/data/bank_system.xaf"},
                              std::pair{vrbBankManager::BANK_EXTRA, "/data/bank_extra.xaf"}}) {
      const std::string archive = std::string(VR_DATA_DIR) + file;
      ASSERT_TRUE(m_banks->openFileXaf(bank, archive.c_str())) << archive;
    }
    m_banks->initFenwirthSystem();
    ASSERT_NE(VudFenwirthSystem::_pInstance, nullptr);
    m_table = std::make_unique<vrbFenwirth>();
    g_pFenwirth = m_table.get();
    m_queue = std::make_unique<vrbFont>();
    g_pVRBFont = m_queue.get();
    pGameLoop = &m_game;
    frameOffset(0.5f);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      pGameLoop = nullptr;
      g_pVRBFont = nullptr;
      m_queue.reset();
      g_pFenwirth = nullptr;
      m_table.reset();
      g_pBankManager = nullptr;
      m_banks.reset();
      delete VudFenwirthSystem::_pInstance;
      VudFenwirthSystem::_pInstance = nullptr;
      QvContainer::DeleteAll();
      ov::_sSerial::_sSceneDatabase::killOccupants();
      m_stack.reset();
      g_VrbRegion = m_savedRegion;
    }
    PresentationGLSuite::TearDown();
  }
  // One game frame: the screen's step, the layouts run and drawn.
  template <class Step>
  void frame(Step step) {
    PresentationGLSuite::frame(*m_stack, [&] {
      step();
      g_pFenwirth->exec();
      g_pFenwirth->draw();
      m_queue->exec();
    });
  }

  std::unique_ptr<vrtest::PresentationStack> m_stack;
  std::unique_ptr<vrbBankManager> m_banks;
  std::unique_ptr<vrbFenwirth> m_table;
  std::unique_ptr<vrbFont> m_queue;
  usrGameLoop m_game;
  u8 m_savedRegion = 0;
};

TEST_F(BetweenPicture, TheRouteChoicesTimerShowsItsDigitInItsBox) {
  m_game.m_iStage = 2;
  m_game.m_iPrevStage = 1;
  StageSelect select;
  select.init();
  while (select.m_iStep < StageSelect::kChoiceStep) select.exec();
  for (int n = 0; n < 3; ++n) frame([&] { select.exec(); });
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/route_timer.png");
  ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  // The digit "5" inside the box (400 to 480 across, 200 to 260 up); the
  // box's corners stay its own dark colour.
  EXPECT_GT(glyphPixels(shown, {410, 470, 205, 255}), 40);
  EXPECT_EQ(glyphPixels(shown, {400, 410, 200, 260}), 0);
  select.finish();
}

TEST_F(BetweenPicture, TheFinalScoreShowsEachTotalBesideItsWholeHeading) {
  ScoreManager scores;
  g_pScoreManager = &scores;
  scores.setPlayStage(1);
  scores.m_iKillScore[1][0] = 12345;  // shown as 1,234,500
  scores.m_iKillScore[1][1] = 678;
  scores.m_iAchievement = 35;
  g_GameParam.m_ucWasInGame = 3;
  m_game.m_iStage = 1;
  auto over = std::make_unique<ScoreOver>();
  over->init();
  // Through the count until the ranks show, then a few frames more.
  for (int n = 0; n < 1000 && over->m_iScoreSub < 30; ++n) frame([&] { over->exec(true, -1); });
  ASSERT_EQ(over->m_iScoreSub, 30);
  for (int n = 0; n < 3; ++n) frame([&] { over->exec(true, -1); });
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/final_totals.png");
  ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  struct Row {
    const char* what;
    Area area;
  };
  // The totals' boxes (-50 to 250 across) at 100 and 0 up; the headings'
  // first letters at the left of their centred texts (-300 across).
  const Row rows[] = {
      {"player 1's total", {-50, 250, 88, 112}},
      {"player 2's total", {-50, 250, -12, 12}},
      {"the T of TOTAL 1P", {-332, -324, 88, 112}},
      {"the T of TOTAL 2P", {-332, -324, -12, 12}},
  };
  for (const Row& row : rows) EXPECT_GT(glyphPixels(shown, row.area), 8) << row.what;
  over.reset();
  g_GameParam.m_ucWasInGame = 0;
  g_pScoreManager = nullptr;
}

// A pair's game of stage 1 with teamwork 64: after the score part the
// affinity screen counts up and writes its comment over it.
TEST_F(BetweenPicture, TheAffinityScreenShowsItsPanelAndTheCommentsRedHeadline) {
  ScoreManager scores;
  g_pScoreManager = &scores;
  scores.setPlayStage(1);
  scores.m_iKillScore[1][0] = 500;
  scores.m_iKillScore[1][1] = 400;
  scores.m_iCompatibility[1] = 64;
  g_GameParam.m_ucWasInGame = 3;
  m_game.m_iStage = 1;
  auto over = std::make_unique<ScoreOver>();
  over->init();
  // The score part hurried: its first wait over, its counts skipped.
  for (int n = 0; n < 100 && over->m_iStep < 3; ++n) {
    over->m_iFrame = std::max(over->m_iFrame, 320);
    over->m_bSkip = 1;
    over->exec(true, -1);
  }
  ASSERT_EQ(over->m_iStep, 3);
  // The affinity part until its comment has been written for a while.
  int written = 0;
  for (int n = 0; n < 1000 && written < 20; ++n) {
    frame([&] { over->exec(true, -1); });
    if (over->m_iAishoSub == 63) ++written;
  }
  ASSERT_EQ(written, 20) << "the comment's sub-step";
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/affinity.png");
  ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  // The headline in red over its black shadow, 120 above the centre (the
  // generated font's glyphs are 16 high: at the headline's scale of about
  // 0.6, filtered, a few reddish pixels each), the panel's colour (302040
  // at C0 over the black clear colour).
  EXPECT_GT(pixelsNear(shown, {-200, 200, 100, 140}, 0xC00000, 70), 20) << "the red headline";
  EXPECT_EQ(pixelsNear(shown, {-200, 200, -60, 100}, 0xC00000, 70), 0) << "red elsewhere";
  EXPECT_GT(pixelsNear(shown, kWhole, 0x24182F, 8), 100000) << "the panel";
  over.reset();
  g_GameParam.m_ucWasInGame = 0;
  g_pScoreManager = nullptr;
}

}  // namespace

}  // namespace between_picture_gl_test
