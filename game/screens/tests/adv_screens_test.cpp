// The attract screens run alone on the attract loop's screen manager, frame
// by frame, with the credit handling of a booted cabinet (coin operation),
// the text queue and the sound front end's request log; and the how-to-play
// sequence step by step.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvScreens.h"
#include "game/screens/Rank.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/manager/ArcadeManager.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/game/tests/CoinTest.h"

namespace adv_screens_test {

namespace {

using cabinettest::CoinTest;

// UTF-8 to EUC-JP through the C library, as a check independent of the
// screens' own bytes.
std::string eucJp(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = utf8;
  std::vector<char> out(in.size() * 2 + 1);
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const size_t done = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "";
  return std::string(out.data(), dst);
}

// The foreground bursts of page collection (the background thread asks
// for fewer pages a call).
std::atomic<int> g_burstCalls{0};
int countBurst(long pages) {
  if (pages > collect_page) g_burstCalls += 1;
  return 0;
}

class AdvScreensTest : public CoinTest {
 protected:
  void SetUp() override {
    CoinTest::SetUp();
    m_dir.makeDirectory("var/tmp");
    m_savedRegion = g_VrbRegion;
    m_shader = std::make_unique<acpShader>();
    g_pShader = m_shader.get();
    m_font = std::make_unique<vrbFont>();
    g_pVRBFont = m_font.get();
    pGameLoop = &m_gameLoop;
    g_bContinuePause = g_bContinuePauseReq = false;
  }
  void TearDown() override {
    m_adv.destroyScreens();
    m_adv.m_HowToSeq.finish();
    g_IDTitle = g_IDRating = -1;
    pGameLoop = nullptr;
    g_pVRBFont = nullptr;
    m_font.reset();
    g_pShader = nullptr;
    m_shader.reset();
    g_VrbRegion = m_savedRegion;
    g_bContinuePause = g_bContinuePauseReq = false;
    CoinTest::TearDown();
  }

  // The screens of a region, the manager on `mode`.
  void start(int region, const char* mode) {
    g_VrbRegion = static_cast<u8>(region);
    m_adv.createScreens();
    pAdvLoopManager->setMode(mode);
  }
  mtrLoopManager& screens() { return *pAdvLoopManager; }
  // One frame of the screens. The text queue is not drawn: it fills up
  // and refuses entries until a test empties it for a frame it reads.
  void frame() { screens().exec(); }
  void emptyQueue() {
    m_font = std::make_unique<vrbFont>();
    g_pVRBFont = m_font.get();
  }
  // Frames until the manager has a pending mode; the count run, or -1.
  int framesToChange(int limit) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (screens().getPending() != nullptr) return n;
    }
    return -1;
  }
  std::string pending() const {
    return pAdvLoopManager->getPending() != nullptr ? pAdvLoopManager->getPending()->getName() : "";
  }

  std::unique_ptr<acpShader> m_shader;
  std::unique_ptr<vrbFont> m_font;
  usrGameLoop m_gameLoop;
  u8 m_savedRegion = 0;
};

TEST_F(AdvScreensTest, EachScreensInitLeavesTheCreditHandlingOfItsRow) {
  int count = 0;
  const SAdvCreditSetting* rows = advCreditSettings(&count);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i) {
    const SAdvCreditSetting& row = rows[i];
    SCOPED_TRACE(row.mode);
    start(2, row.mode);
    // The opposite of the row everywhere first, so that each field is seen
    // to be written.
    coin().m_iDisp = row.display == AdvDisplay::kOff ? gsysCoin::DISP_FULL : gsysCoin::DISP_OFF;
    coin().m_iCoinCheck = row.coinCheck ? 0 : 1;
    coin().m_iStartCheck = 1;
    g_pShader->m_bFrameClear = row.frameClear != AdvFrameClear::kOn;
    const bool clearBefore = g_pShader->m_bFrameClear;
    frame();
    ASSERT_TRUE(screens().checkMode(row.mode));
    EXPECT_EQ(coin().m_iDisp, row.display == AdvDisplay::kOff ? gsysCoin::DISP_OFF : gsysCoin::DISP_FULL);
    EXPECT_EQ(coin().m_iCoinCheck, row.coinCheck ? 1 : 0);
    EXPECT_EQ(coin().m_iStartCheck, 0);
    const bool clear = row.frameClear == AdvFrameClear::kUnchanged ? clearBefore : row.frameClear == AdvFrameClear::kOn;
    EXPECT_EQ(g_pShader->m_bFrameClear, clear);
    m_adv.destroyScreens();
  }
}

TEST_F(AdvScreensTest, TheLayoutFilesFollowRegionAndScreenMode) {
  struct Row {
    AdvLayout layout;
    int region, mode;
    const char* name;
  };
  const Row rows[] = {
      {AdvLayout::kWarning, 1, 0, "ok_adv_warning.fnr"},
      {AdvLayout::kWarning, 1, 1, "ok_43_adv_warnig.fnr"},
      {AdvLayout::kRating, 2, 2, "ok_43_adv_allage.fnr"},
      {AdvLayout::kLogo, 1, 0, "ok_adv_vexatitle.fnr"},
      {AdvLayout::kLogo, 3, 1, "ok_43_ENGLISH_adv_vexatitle.fnr"},
      {AdvLayout::kSecondLogo, 2, 1, "ok_sp_adv_osq.fnr"},
      {AdvLayout::kTitle, 1, 1, "ok_sp_title.fnr"},
      {AdvLayout::kTitle, 2, 0, "ok_sp_English_title.fnr"},
      {AdvLayout::kInstruction, 1, 0, "extra:extra/other/fenwirth/extra/ok_adv_inst.fnr"},
      {AdvLayout::kInstruction, 2, 1, "extra:extra/other/fenwirth/extra/ok_43_ENGLISH_adv_inst.fnr"},
  };
  for (const Row& r : rows) {
    char name[128];
    ASSERT_TRUE(advLayoutName(r.layout, r.region, r.mode, ".fnr", name, sizeof name));
    EXPECT_STREQ(name, r.name);
  }
  // A buffer too small is refused, not overrun.
  char small[8];
  EXPECT_FALSE(advLayoutName(AdvLayout::kTitle, 2, 0, ".fnr", small, sizeof small));
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST_F(AdvScreensTest, TheWarningShowsOnlyInRegionOneWithoutItsMarker) {
  struct Row {
    int region;
    bool marker;
    int frames;  // until the logo is named
    bool markerAfter;
  };
  const Row rows[] = {{1, false, 602, true}, {1, true, 2, true}, {2, false, 2, false}, {3, false, 2, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.region * 10 + (r.marker ? 1 : 0));
    std::remove(m_dir.file("var/tmp/warning").c_str());
    if (r.marker) {
      ASSERT_TRUE(acpBackup::TouchWarningFile());
    }
    g_bNeedNotWarning = acpBackup::isExistWarningFile();
    coin().m_bWarning = true;
    start(r.region, "adv warning");
    std::remove(m_dir.file("var/tmp/warning").c_str());
    EXPECT_EQ(framesToChange(700), r.frames);
    EXPECT_EQ(pending(), "adv logo");
    EXPECT_EQ(acpBackup::isExistWarningFile(), r.markerAfter);
    frame();
    EXPECT_TRUE(g_bNeedNotWarning);
    EXPECT_FALSE(coin().m_bWarning);
    m_adv.destroyScreens();
  }
}

TEST_F(AdvScreensTest, TheRatingsLastAndHandOn) {
  for (int kind : {3, 2}) {
    SCOPED_TRACE(kind);
    m_adv.m_iDemoKind = kind;
    m_adv.m_bStartDemoReq = false;
    m_adv.m_HowToSeq.bDone = true;
    start(2, "adv rating");
    // 180 frames stand; the 182nd asks for the demo.
    for (int i = 0; i < 181; ++i) frame();
    EXPECT_FALSE(m_adv.m_bStartDemoReq);
    frame();
    EXPECT_TRUE(m_adv.m_bStartDemoReq);
    EXPECT_EQ(m_adv.m_HowToSeq.bDone, kind != 2);
    m_adv.m_HowToSeq.finish();
    m_adv.destroyScreens();
  }
  start(2, "adv rating2");
  EXPECT_EQ(framesToChange(300), 182);
  EXPECT_EQ(pending(), "adv logo");
  // Leaving the second rating frees its slot (the logo shows no rating).
  g_IDRating = 7;
  frame();
  EXPECT_EQ(g_IDRating, -1);
  EXPECT_TRUE(screens().checkMode("adv logo"));
}

TEST_F(AdvScreensTest, TheLogoStepsTheDemoRowsAndShowsTheBoardsIds) {
  m_adv.m_iDemoCycle = -1;
  arcade::_sArcadeManager::g_pfn_pswap_collect = &countBurst;
  const int rows[] = {0, 1, 2, 0};
  for (int n = 0; n < 4; ++n) {
    const int row = rows[n];
    SCOPED_TRACE(n);
    g_burstCalls = 0;
    advanceSeconds(100);
    ASSERT_NE(g_pBackup->get_update_last(), 0u);
    start(1, "adv logo");
    frame();
    // The SRAM image is written at every logo; the memory is collected when
    // the demo rows wrap, on the fourth.
    EXPECT_EQ(g_pBackup->get_update_last(), 0u);
    EXPECT_EQ(g_burstCalls > 0, n == 3);
    EXPECT_EQ(m_adv.m_iDemoCycle, row);
    EXPECT_EQ(m_adv.m_iDemoRowBase, 0);
    EXPECT_EQ(m_gameLoop.m_iStage, ADV_GAME_STAGE_TBL[row].iStage);
    EXPECT_EQ(m_gameLoop.m_iArea, ADV_GAME_STAGE_TBL[row].iArea);
    EXPECT_EQ(m_adv.m_iDemoKind, ADV_GAME_STAGE_TBL[row].iKind);
    EXPECT_EQ(m_adv.m_iDemoLength, ADV_GAME_STAGE_TBL[row].iFrames);
    EXPECT_TRUE(m_adv.m_bDemoDataEntered);
    m_adv.destroyScreens();
  }
  arcade::_sArcadeManager::g_pfn_pswap_collect = nullptr;
  start(1, "adv logo");
  frame();
  emptyQueue();
  frame();
  ASSERT_EQ(m_font->getEntryNum(), 2);
  const std::string mainId = std::string("MAIN BD ID ") + g_pBackup->getMainBDSerialID();
  const std::string baseId = std::string("BASE BD ID ") + g_pBackup->getBaseBDSerialID();
  struct Line {
    int x, y;
    const std::string& text;
  };
  const Line lines[] = {{500, 630, mainId}, {500, 660, baseId}};
  for (int i = 0; i < 2; ++i) {
    const vrbFont::Entry& e = m_font->getEntry(i);
    EXPECT_EQ(e.x, lines[i].x);
    EXPECT_EQ(e.y, lines[i].y);
    EXPECT_EQ(e.text, lines[i].text);
    for (u32 corner : e.colorTable[0]) EXPECT_EQ(corner, 0xFF000000u);
  }
  // 240 frames of the logo and 180 of the second one after the first
  // frame, then the notice.
  // Logo on frames 1 to 240, the second one on 241 to 420, the notice named
  // on 422 (two frames were run above).
  const int changed = framesToChange(600);
  EXPECT_EQ(changed + 2, 1 + usrAdvLoopLogo::kLogoFrames + usrAdvLoopLogo::kSecondFrames + 1);
  EXPECT_EQ(pending(), "adv notice");
}

TEST_F(AdvScreensTest, TheNoticeQueuesItsThreeLinesUntilFrame180) {
  const std::string japanese[3] = {"このゲームはフィクションであり、", "ゲーム内に登場する人物、団体、地域、地名、",
                                   "建造物などは全て架空のものです。"};
  for (int region : {1, 3}) {
    SCOPED_TRACE(region);
    start(region, "adv notice");
    emptyQueue();
    frame();
    ASSERT_EQ(m_font->getEntryNum(), 3);
    for (int i = 0; i < 3; ++i) {
      const vrbFont::Entry& e = m_font->getEntry(i);
      EXPECT_EQ(e.x, 0);
      EXPECT_EQ(e.y, -120 + 60 * i);
      EXPECT_EQ(e.box.slAlign, 4);
      EXPECT_EQ(e.priority, 249);
      for (u32 corner : e.colorTable[0]) EXPECT_EQ(corner, 0xFFFFFFFFu);
      if (region == 1) {
        EXPECT_EQ(std::string(e.text), eucJp(japanese[i]));
      } else {
        EXPECT_STREQ(e.text, usrAdvLoopNotice::lines(3)[i]);
      }
    }
    EXPECT_EQ(framesToChange(300), 181);
    EXPECT_EQ(pending(), "adv title");
    m_adv.destroyScreens();
  }
  // Under stand-by avoidance the change names the start-wait message.
  bEvasin = true;
  start(2, "adv notice");
  EXPECT_EQ(framesToChange(300), 182);
  EXPECT_EQ(g_pMessage->m_iKind, 4);
  bEvasin = false;
}

TEST_F(AdvScreensTest, TheTitleWaitsThenExitsToTheRatingOrTheDemo) {
  EXPECT_EQ(usrAdvLoopTitle::sceneOf(2), 23);
  EXPECT_EQ(usrAdvLoopTitle::sceneOf(3), 39);
  EXPECT_EQ(usrAdvLoopTitle::sceneOf(1), 3);
  // The main object's cameras and lights, which the title sets up for the
  // demo stage: the scene camera, and the stage's and area's lights.
  acpMain main;
  main.m_pCameraManager = new acpCameraManager;
  main.m_pCameraManager->init();
  main.m_pLightManager = new acpLightManager;
  main.m_pLightManager->init();
  g_pAcpMain = &main;
  acpLightManager expected;
  expected.init();
  expected.setStageDefault(3, 2);
  // The check would hold without the title if the stage's set were the
  // start-up one.
  ASSERT_NE(main.m_pLightManager->m_color[0].x, expected.m_color[0].x);
  m_gameLoop.m_iStage = 3;
  m_gameLoop.m_iArea = 2;
  audiotest::RequestLogScope log;
  m_adv.m_iDemoKind = 3;
  start(1, "adv title");
  frame();
  EXPECT_FALSE(g_pShader->m_bFrameClear);
  EXPECT_EQ(main.m_pCameraManager->m_iRequestIndex, acpCameraManager::CAMERA_SCENE);
  for (int i = 0; i < acpLightManager::COLOR_NUM; ++i) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ((&main.m_pLightManager->m_color[i].x)[c], (&expected.m_color[i].x)[c]) << i << "," << c;
    }
  }
  // 780 frames of title, then 120 of exit; the demo is asked for on the
  // exit's 121st frame. The music fades over 115 frames from the exit's
  // first.
  for (int i = 1; i < 780; ++i) frame();
  EXPECT_TRUE(log.of("test_stop_omq").empty());
  frame();
  const std::vector<vrbRequestLogEntry> stops = log.of("test_stop_omq");
  EXPECT_EQ(stops.size(), 1u);
  if (!stops.empty()) {
    EXPECT_EQ(stops[0].args[0], 115.0f);
  }
  for (int i = 781; i < 780 + 120; ++i) frame();
  EXPECT_EQ(log.of("test_stop_omq").size(), 1u);
  EXPECT_FALSE(m_adv.m_bStartDemoReq);
  frame();
  EXPECT_TRUE(m_adv.m_bStartDemoReq);
  m_adv.destroyScreens();
  m_adv.m_bStartDemoReq = false;
  start(2, "adv title");
  EXPECT_EQ(framesToChange(1000), 780 + 121);
  EXPECT_EQ(pending(), "adv rating");
  EXPECT_FALSE(m_adv.m_bStartDemoReq);
  EXPECT_TRUE(g_pShader->m_bFrameClear);
  m_adv.destroyScreens();
  g_pAcpMain = nullptr;
  delete main.m_pLightManager;
  main.m_pLightManager = nullptr;
  delete main.m_pCameraManager;
  main.m_pCameraManager = nullptr;
}

TEST_F(AdvScreensTest, TheTitleAfterACoinRestartsOnARequest) {
  const int branches[4][2] = {{1, 3}, {2, 1}, {3, 2}, {0, -1}};
  for (const auto& b : branches) EXPECT_EQ(usrAdvLoopTitle2::themeBranch(b[0]), b[1]) << b[0];
  for (int region : {1, 2}) {
    SCOPED_TRACE(region);
    start(region, "adv title2");
    for (int i = 0; i < 500; ++i) frame();
    m_adv.m_bTitleAfterCoinReq = true;
    EXPECT_EQ(framesToChange(1000), 901);
    EXPECT_FALSE(m_adv.m_bTitleAfterCoinReq);
    EXPECT_EQ(pending(), region == 2 ? "adv rating2" : "adv logo");
    m_adv.destroyScreens();
  }
}

TEST_F(AdvScreensTest, TheRankingModeFollowsTheCycleIndexAndTheDemoHarrokLasts180) {
  for (int cycle : {1, 2}) {
    m_adv.m_iDemoCycle = cycle;
    start(1, "adv ranking");
    frame();
    ASSERT_NE(g_pRank, nullptr);
    EXPECT_EQ(g_pRank->m_iMode, cycle % 2 != 0 ? acpRank::MODE_2P : acpRank::MODE_1P);
    m_adv.destroyScreens();
    EXPECT_EQ(g_pRank, nullptr);
  }
  start(1, "adv demo harrok");
  EXPECT_EQ(framesToChange(300), 182);
  EXPECT_EQ(pending(), "adv logo");
}

// The sequence's frames, each step's end on the frame after its count
// reached its length.
TEST_F(AdvScreensTest, TheHowToPlaySequenceRunsItsStepsFrameByFrame) {
  audiotest::RequestLogScope log;
  VRBStageManager stage;
  // Step 4 sends the spiders away (spider command 1, whose effect on the
  // spiders and their attack points is the spiders' own tests'); without
  // an enemy manager here it changes nothing.
  usrAdvLoop::HowToSeq& seq = m_adv.m_HowToSeq;
  seq.init();
  EXPECT_FALSE(seq.bDone);
  EXPECT_EQ(seq.iStep, 0);
  const int lasts[8] = {120, 120, 120, 240, 120, 180, 120, 120};
  int frameNo = 0;
  std::vector<int> pauseCueFrames;
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    for (int f = 0; f <= lasts[step]; ++f) {
      ASSERT_EQ(seq.iStep, step);
      g_bContinuePauseReq = false;
      g_bContinuePause = true;
      const size_t cues = log.of("vrbAudio_request_add_base").size();
      seq.exec();
      ++frameNo;
      const std::vector<vrbRequestLogEntry> now = log.of("vrbAudio_request_add_base");
      for (size_t i = cues; i < now.size(); ++i) {
        if (now[i].id == 0x00740000u) pauseCueFrames.push_back(step * 1000 + f);
        if (now[i].id == 0x04090E04u) {
          EXPECT_EQ(f % 30, 0);
        }
      }
      const bool ended = f == lasts[step];
      if (!ended) {
        const bool forced = step == 7 ? f % 30 != 0 : step != 2 && step != 5;
        EXPECT_EQ(g_pPlayer1->forceInput != 0, forced) << f;
        EXPECT_EQ(g_pPlayer2->forceInput != 0, forced) << f;
      }
      if (step >= 3 && step <= 5) {
        EXPECT_EQ(g_pPlayer1->hpGaugeOn, 1);
      }
      if (step == 6) {
        EXPECT_EQ(g_pPlayer1->hpGaugeOn, 0);
      }
      const bool pauseAsked = (ended && (step == 0 || step == 5)) || (step == 4 && f == 2);
      EXPECT_EQ(g_bContinuePauseReq, pauseAsked) << f;
      const bool pauseEnded = ended && (step == 1 || step == 2 || step == 4 || step == 6 || step == 7);
      EXPECT_EQ(g_bContinuePause, !pauseEnded) << f;
    }
  }
  EXPECT_EQ(pauseCueFrames, (std::vector<int>{120, 4002, 5180}));
  EXPECT_EQ(log.of("vrbAudio_request_add_base").size(), 3u + 5u);
  EXPECT_TRUE(seq.bDone);
  EXPECT_EQ(seq.iStep, 8);
  EXPECT_EQ(frameNo, 120 + 120 + 120 + 240 + 120 + 180 + 120 + 120 + 8);
  // After the last step the stage's areas, far models and sky are hidden
  // every frame once 60 have passed.
  for (int f = 1; f <= 62; ++f) {
    std::fill(std::begin(stage.m_bDisp), std::end(stage.m_bDisp), true);
    stage.m_bFarDisp = stage.m_bSkyDisp = true;
    seq.exec();
    const bool shown = f <= 60;
    for (bool area : stage.m_bDisp) EXPECT_EQ(area, shown) << f;
    EXPECT_EQ(stage.m_bFarDisp, shown) << f;
    EXPECT_EQ(stage.m_bSkyDisp, shown) << f;
  }
  seq.finish();
  EXPECT_FALSE(seq.bLoaded);
  EXPECT_EQ(g_pPlayer1->forceInput, 0);
  for (int slot : seq.iLayout) EXPECT_EQ(slot, -1);
}

// The text helpers: two entries each, the black copy two pixels down and
// right, and a text longer than an entry cut at its end.
TEST_F(AdvScreensTest, PrintJapaneseAndAdvPrintQueueATextAndItsShadow) {
  struct Row {
    int type;
    u32 colour;
  };
  const Row rows[] = {{1, 0xFFFF4040}, {2, 0xFFFFFFFF}, {3, 0xFFA0A0A0}, {0, 0xFFFF8000}};
  for (const Row& r : rows) {
    m_font = std::make_unique<vrbFont>();
    g_pVRBFont = m_font.get();
    PrintJapanese(10, 20, "Voice/ON", r.type);
    ASSERT_EQ(m_font->getEntryNum(), 2);
    EXPECT_EQ(m_font->getEntry(0).colorTable[0][0], r.colour);
    EXPECT_EQ(m_font->getEntry(0).priority, 255);
    EXPECT_EQ(m_font->getEntry(1).colorTable[0][3], 0xFF000000u);
    EXPECT_EQ(m_font->getEntry(1).priority, 253);
    EXPECT_EQ(m_font->getEntry(1).x, 12);
    EXPECT_EQ(m_font->getEntry(1).y, 22);
  }
  m_font = std::make_unique<vrbFont>();
  g_pVRBFont = m_font.get();
  const std::string longText(1000, 'x');
  advPrint(0, 0, longText.c_str());
  ASSERT_EQ(m_font->getEntryNum(), 2);
  EXPECT_EQ(m_font->getEntry(0).colorTable[0][0], 0xFF00FF00u);
  EXPECT_EQ(m_font->getEntry(0).priority, 250);
  EXPECT_EQ(m_font->getEntry(1).priority, 249);
  EXPECT_EQ(std::strlen(m_font->getEntry(0).text), static_cast<size_t>(vrbFont::kTextSize - 1));
}

}  // namespace

}  // namespace adv_screens_test
