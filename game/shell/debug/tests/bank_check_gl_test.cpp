// The texture viewer under Xvfb: the texture is drawn where the viewer says,
// at its start, after a mouse move and after a fit.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include "engine/task/IdManager.h"
#include "game/shell/debug/BankCheck.h"
#include "platform/arcade/input/Interface.h"

namespace bank_check_gl_test {

namespace {

class BankCheckGL : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    ov::_sIdManager::initialize();
    base = new _acpTaskManager();
    base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      delDatabaseMenu(nullptr);
      delete base;
      _sInterface::getDevInfo(0)->status = 0;
      _sInterface::mouseVecX = _sInterface::mouseVecY = 0;
    }
    PresentationGLSuite::TearDown();
  }
  // The viewer's rectangle is red inside (2 pixels in from its edges) and
  // black just outside.
  void expectAt(int x, int y, int w, int h) {
    for (auto [px, py] : {std::pair{x + 2, y + 2}, {x + w - 3, y + h - 3}, {x + w / 2, y + h / 2}}) {
      EXPECT_TRUE(hasColour(px, py, 255, 0, 0)) << px << ", " << py;
    }
    for (auto [px, py] : {std::pair{x - 3, y + h / 2}, {x + w + 2, y + h / 2}, {x + w / 2, y - 3}, {x + w / 2, y + h + 2}}) {
      EXPECT_TRUE(hasColour(px, py, 0, 0, 0)) << px << ", " << py;
    }
  }

  _acpTaskManager* base = nullptr;
};

TEST_F(BankCheckGL, TheTextureIsDrawnWhereTheViewerSays) {
  ov::sdb::SceneBuilder b("viewer");
  auto* image = b.addImage("red", ov::dds::dxtHeader('1', 64, 32, 1), {.solid = true, .rgba = {255, 0, 0, 255}});
  b.addTexture("red", image);
  ov::_sSerial::_sSceneDatabase* db = vrtest::load(b.bytes());
  ASSERT_NE(db, nullptr);

  vrtest::PresentationStack stack;
  frameOffset(0.5f);
  // Layer 2 would clear the window over layer 8 (the layers draw straight
  // into it here).
  g_pShader->setFlipDrawMode(true);
  checkTexture(db->getTexture(0));
  TCheckTexture* v = g_pTCheckTexture;
  ASSERT_NE(v, nullptr);
  const int w = static_cast<int>(ov::_sSystem::ulWindowSizeX), h = static_cast<int>(ov::_sSystem::ulWindowSizeY);
  frame(stack, [&] { base->execute(); });
  EXPECT_EQ(v->m_fX, (w - 64) / 2);
  expectAt((w - 64) / 2, (h - 32) / 2, 64, 32);

  // Button 3 held: the mouse moves it.
  _sInterface::getDevInfo(0)->status = 0x40000000;
  _sInterface::mouseVecX = -100;
  _sInterface::mouseVecY = 60;
  frame(stack, [&] { base->execute(); });
  expectAt((w - 64) / 2 - 100, (h - 32) / 2 + 60, 64, 32);

  // The fit: 1024 x 512 does not fit the window; centred, its middle shows.
  _sInterface::getDevInfo(0)->status = 0;
  v->m_bFit = true;
  frame(stack, [&] { base->execute(); });
  EXPECT_EQ(v->m_fWidth, 1024);
  EXPECT_TRUE(hasColour(w / 2, h / 2, 255, 0, 0));
  EXPECT_TRUE(hasColour(5, h / 2, 255, 0, 0));
}

}  // namespace

}  // namespace bank_check_gl_test
