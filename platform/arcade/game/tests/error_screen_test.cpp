// The per-frame JVS check and the error screen that ends the game: the
// error's name and description until the test switch or the first push
// switch, the ride board's requests and LEDs, the test-halt marker, and the
// shutdown two frames later.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "game/presentation/Shader.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/tests/CoinTest.h"
#include "platform/arcade/lib/am_backend.h"

namespace cabinettest {

namespace error_screen_test {
namespace {

// Raising error -1 takes four conditions at once: a board is expected, test mode is off, the ride
// board reports no error and the error screen is not running. The first row meets them all; each
// later row breaks one and expects 0.
TEST_F(CabinetTest, EachFrameWithoutANodeSetsErrorMinusOne) {
  struct Case {
    const char* name;
    bool jvsExpected;
    bool testMode;
    int boardError;
    bool sequence;
    int error;
  };
  const Case cases[] = {
      {"no node", true, false, 0, false, -1},
      {"test mode", true, true, 0, false, 0},
      {"no board expected", false, false, 0, false, 0},
      {"a ride-board error", true, false, 203, false, 0},
      {"the error screen running", true, false, 0, true, 0},
  };
  acpSystem::initialize();
  ASSERT_EQ(_sInterfaceJvsManager::_nDetectNodes, 0);
  VRBCbord cbord;
  g_pCbord = &cbord;
  for (const Case& c : cases) {
    // Cleared for each row, because the -1 of the first row would otherwise still stand in the
    // rows that expect 0.
    acpSystem::slError_ = 0;
    g_bJVSConnect = c.jvsExpected;
    g_bTestMode = c.testMode;
    cbord.m_iErrorCode = c.boardError;
    acpSystem::bError_seq_ = c.sequence;
    acpSystem::execute();
    EXPECT_EQ(acpSystem::slError_, c.error) << c.name;
    // With no node detected, the second check must leave the result of execute() alone, be it -1
    // or 0.
    acpSystem::checkIOBoard();
    EXPECT_EQ(acpSystem::slError_, c.error) << c.name;
  }
  // The board is a local, so the global pointer is dropped before it goes out of scope.
  g_pCbord = nullptr;
  acpSystem::bError_seq_ = false;
  g_bJVSConnect = true;
  g_bTestMode = false;
  acpSystem::terminate();
}

class ErrorScreenTest : public CoinTest {
 protected:
  void SetUp() override {
    CoinTest::SetUp();
    m_cbord = std::make_unique<VRBCbord>();
    g_pCbord = m_cbord.get();
    m_shader = std::make_unique<acpShader>();
    g_pShader = m_shader.get();
  }
  // The globals are cleared while the objects still exist; the unique_ptrs free them with the
  // fixture, after CoinTest's teardown. Credits are switched back on because setError_seq() turns
  // them off.
  void TearDown() override {
    g_pShader = nullptr;
    g_pCbord = nullptr;
    acpSystem::bError_seq_ = false;
    acpSystem::slError_Mode = 0;
    g_iSystemShutdown = 0;
    _sInterfaceJvsManager::_bUseCredit = true;
    CoinTest::TearDown();
  }
  std::unique_ptr<VRBCbord> m_cbord;
  std::unique_ptr<acpShader> m_shader;
};

// One errorSeq() call stands for one frame. The first call hides the credits and the message, the
// next ones draw the two lines until a switch triggers, and the second call after the press
// returns true.
TEST_F(ErrorScreenTest, TheErrorStaysUntilASwitchThenTheGameEndsTwoFramesLater) {
  struct Case {
    int error;
    unsigned long leaveSwitch;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {-1, 0x1, "Error 11", "JVS I/O board is not connected to main board."},
      {-2, 0x2, "Error 12", "JVS I/O board does not fulfill the game spec."},
  };
  const std::string marker = amBackendPath(acpBackup::kTesthaltFile);
  std::filesystem::create_directories(std::filesystem::path(marker).parent_path());
  for (const Case& c : cases) {
    // Removed per row, so that a marker found after the press was written by this row's press.
    std::filesystem::remove(marker);
    g_bTestMode = true;  // as the frame hook sets it before the sequence
    acpSystem::slError_ = c.error;
    acpSystem::slError_Mode = 0;
    // Differs from the final value 3, which lets the test see that the shutdown is still untouched
    // one frame before the end.
    g_iSystemShutdown = -1;
    // Credits and a message are up beforehand, so the first step has something to hide.
    g_pCoin->On(gsysCoin::KIND_CREDIT, gsysCoin::COMMON);
    g_pMessage->setMsg(2, 0, 0);
    acpSystem::setError_seq();
    EXPECT_TRUE(acpSystem::bError_seq_);
    EXPECT_FALSE(_sInterfaceJvsManager::_bUseCredit);

    EXPECT_FALSE(acpSystem::errorSeq());
    EXPECT_FALSE(shown(gsysCoin::KIND_CREDIT, gsysCoin::COMMON));
    EXPECT_EQ(g_pMessage->m_iKind, 0);
    EXPECT_EQ(m_cbord->m_uLedOverride, 4);
    EXPECT_EQ(m_cbord->m_uRequest, 22);
    EXPECT_TRUE(m_display.takeTexts().empty());

    // The screen stays while no switch triggers.
    for (int frame = 0; frame < 5; ++frame) {
      EXPECT_FALSE(acpSystem::errorSeq());
      const std::vector<DisplayRecorder::Text> texts = m_display.takeTexts();
      ASSERT_EQ(texts.size(), 2U);
      EXPECT_EQ(texts[0].text, c.name);
      EXPECT_EQ(texts[1].text, c.description);
      for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(texts[i].entry.styled);  // the queue's defaults
        EXPECT_EQ(texts[i].entry.x, 400.0f);
        EXPECT_EQ(texts[i].entry.y, i == 0 ? 300.0f : 320.0f);
        for (u32 colour : texts[i].entry.colour) EXPECT_EQ(colour, 0xFFFFFFFFU);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(m_cbord->m_uRequest, 22);

    // The rows press 0x1 and 0x2 in turn: either switch alone leaves the screen.
    pressJvs(1, c.leaveSwitch);
    EXPECT_FALSE(acpSystem::errorSeq());
    clearInputs();
    EXPECT_EQ(m_display.takeTexts().size(), 2U);  // shown on the frame of the press too
    EXPECT_EQ(m_cbord->m_uRequest, 26);
    EXPECT_EQ(m_cbord->m_uLedOverride, 255);
    EXPECT_TRUE(std::filesystem::exists(marker)) << c.name;

    // Counting the press as frame 0, frame 1 still returns false with the shutdown unset, and
    // frame 2 returns true and sets it.
    EXPECT_FALSE(acpSystem::errorSeq());
    EXPECT_EQ(g_iSystemShutdown, -1);
    EXPECT_TRUE(acpSystem::errorSeq());
    EXPECT_EQ(g_iSystemShutdown, 3);
    EXPECT_FALSE(g_bTestMode);
    EXPECT_EQ(acpSystem::slError_, 0);
    // Afterwards nothing.
    EXPECT_FALSE(acpSystem::errorSeq());
    EXPECT_TRUE(m_display.takeTexts().empty());
  }
}

}  // namespace

}  // namespace error_screen_test
}  // namespace cabinettest
