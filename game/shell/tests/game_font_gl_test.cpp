// The game text queue under Xvfb: a text queued with the bank manager's font
// of "vrbFont_0000.mfo" lands on layer 1 where the 1360 x 768 space puts it.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <memory>
#include <string>

#include "engine/text/tesmir/tools/FontBuilder.h"
#include "game/shell/BankManager.h"
#include "game/shell/tests/BankFixtures.h"
#include "game/shell/GameFont.h"

namespace game_font_gl_test {

namespace {

using TextQueueGL = vrtest::PresentationGLSuite;

TEST_F(TextQueueGL, AQueuedTextIsDrawnOnLayerOne) {
  vrtest::PresentationStack stack;
  stack.main.m_pSceneManager1 = stack.layer(1);
  auto banks = std::make_unique<vrbBankManager>();
  g_pBankManager = banks.get();
  // The letter A as a solid 6 x 8 box.
  const std::vector<u8> font = banktest::fontBytes("solid", {u32{'A'}});
  ASSERT_EQ(banks->getFontDatabase(1)->createFromMemory(font.data(), static_cast<u32>(font.size()), 0), 1);
  auto queue = std::make_unique<vrbFont>();

  // The box's top-left corner at the centre of the space; the glyph, four
  // times its size, covers 24 x 32 units (15 x 20 pixels of the 480-pixel
  // window) right of and below the window's centre.
  frameOffset(0.5f);
  frame(stack, [&] {
    vrbFont::Entry* e = queue->add();
    ASSERT_NE(e, nullptr);
    e->x = 680;
    e->y = 384;
    e->scaleX = e->scaleY = 4.0f;
    std::snprintf(e->text, sizeof e->text, "A");
    queue->exec();
  });
  EXPECT_TRUE(hasColour(327, 250, 255, 255, 255));
  EXPECT_TRUE(hasColour(323, 244, 255, 255, 255));
  EXPECT_TRUE(hasColour(345, 250, 0, 0, 0));
  EXPECT_TRUE(hasColour(312, 250, 0, 0, 0));
  EXPECT_TRUE(hasColour(327, 230, 0, 0, 0));

  queue.reset();
  g_pBankManager = nullptr;
}

}  // namespace

}  // namespace game_font_gl_test
