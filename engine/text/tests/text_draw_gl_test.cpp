// Text on the software renderer under Xvfb with the engine's shader set: a
// font made by the mfobuild command from a small face draws its glyphs where
// the face puts them, a text box's shadow lies under its glyphs, and the
// debug overlay draws over the scene. The frames are kept as PNG files in the
// build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "engine/text/Font.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontTextBox.h"
#include "testkit/ChildProcess.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"

namespace text_draw_gl_test {

namespace {

using ov::_sFix;
using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sColor8;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBackground[3] = {0x20, 0x40, 0x80};  // a scene manager's colour after initialize

// Blocks of ink 8 x 12 standing on the baseline one pixel right of the pen,
// advancing 16; ascent 12: from the pen (the line top in 2D) a glyph's ink
// covers x + 1 .. x + 8 and y .. y + 11.
const char kFace[] =
    "STARTFONT 2.1\nFONT blocks\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 16 0 -4\n"
    "STARTPROPERTIES 2\nFONT_ASCENT 12\nFONT_DESCENT 4\nENDPROPERTIES\n"
    "STARTCHAR space\nENCODING 32\nDWIDTH 16 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 16 0\nBBX 8 12 1 0\nBITMAP\n"
    "FF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nENDCHAR\n"
    "ENDFONT\n";

class TextDrawGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    // The font tool makes the font file; the engine loads it from there.
    std::ofstream(dir.file("blocks.bdf"), std::ios::binary) << kFace;
    vrtest::ChildProcess tool(MFOBUILD_PATH, {dir.file("blocks.bdf"), dir.file("blocks.mfz")}, {}, {});
    ASSERT_EQ(tool.waitExit(300), 0) << tool.errors();
    ASSERT_EQ(font.createFromFile(dir.file("blocks.mfz").c_str(), 0), 1);

    _sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
    vrtest::aimAtTheBox(camera, kWidth, kHeight);
    layer.initialize(0);
    layer.attachCamera(&camera);
    ASSERT_TRUE(batcher.initialize(1, 256));
    batcher.setDatabase(0, &font, &layer);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      batcher.terminate();
      layer.terminate();
      font.destroy();
      _sPrimitive::terminateWorkBuffer();
      _sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // One frame: the text queued by `put`, then the layer's part of the next
  // draw phase.
  template <typename Put, typename After = void (*)()>
  void frame(const char* name, Put put, After after = [] {}) {
    layer.beginPacketList();
    put();
    batcher.draw();
    _sScene::pCurrentSceneManager = &layer;
    layer.executePacketList();
    layer.initializePacketList();
    after();
    _sScene::pCurrentSceneManager = nullptr;
    _sPrimitive::reset();
    pixels = vrtest::readWindowPixels(kWidth, kHeight);
    EXPECT_TRUE(vrtest::writePng(std::string(VR_PICTURE_DIR) + "/" + name + ".png", kWidth, kHeight, pixels));
  }
  ::testing::AssertionResult hasColour(int x, int y, const int rgb[3]) const {
    return vrtest::nearColour(&pixels[(static_cast<size_t>(y) * kWidth + x) * 4], x, y, rgb);
  }

  vrtest::TempDir dir{"text_draw_gl"};
  ov::_sFontDatabase font;
  ov::_sCamera camera;
  _sSceneManager layer;
  ov::_sFontManager batcher;
  std::vector<u8> pixels;
};

TEST_F(TextDrawGL, ALineShowsItsGlyphsWhereTheFacePutsThem) {
  ov::_sFont text;
  text.pManager = &batcher;
  for (_sColor8& c : text.color) c = _sColor8(0xFFF0A030);
  const int ink[3] = {0xF0, 0xA0, 0x30};
  // "AA A" at (40, 100): glyphs at pens 40, 56 and 88.
  frame("text_line", [&] { text.putFormat(40, 100, "AA A"); });
  const struct {
    int x, y;
    bool inked;
  } probes[] = {
      {41, 100, true},  {48, 111, true},  {45, 105, true},   // the first glyph's corners and middle
      {40, 105, false}, {49, 105, false}, {45, 99, false}, {45, 112, false},  // just outside it
      {60, 105, true},  {53, 105, false},                   // the second glyph, the gap before it
      {77, 105, false}, {93, 105, true},  {105, 105, false},  // the space, the last glyph, past it
  };
  for (const auto& p : probes) EXPECT_TRUE(hasColour(p.x, p.y, p.inked ? ink : kBackground));
}

TEST_F(TextDrawGL, ATextBoxShadowLiesUnderItsGlyphs) {
  ov::_sFontTextBox box;
  box.pManager = &batcher;
  box.bShadow = 1;
  box.fBoxX = 200;
  box.fBoxY = 300;
  box.fBoxWidth = 200;
  box.fBoxHeight = 40;
  ov::_sFont::_idEncoding = ov::_sFont::ENCODING_UTF8;
  frame("text_box_shadow", [&] { box.putText("A$nA"); });
  // White glyphs at (201..208, 300..311) and one line lower (12 below); the
  // black shadow 2 pixels right and down shows beside and under each.
  const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const int top = 300 + 12 * line;
    EXPECT_TRUE(hasColour(201, top, white));
    EXPECT_TRUE(hasColour(208, top + 10, white));
    EXPECT_TRUE(hasColour(209, top + 5, black)) << "the shadow right of the glyph";
    EXPECT_TRUE(hasColour(210, top + 5, black));
    EXPECT_TRUE(hasColour(211, top + 5, kBackground));
    EXPECT_TRUE(hasColour(200, top + 5, kBackground)) << "none left of it";
  }
  EXPECT_TRUE(hasColour(205, 312, white)) << "the second line over the first one's shadow";
  EXPECT_TRUE(hasColour(205, 324, black)) << "the shadow under the last line";
  EXPECT_TRUE(hasColour(205, 325, black));
  EXPECT_TRUE(hasColour(205, 326, kBackground));
}

TEST_F(TextDrawGL, TheOverlayDrawsItsTextOverTheScene) {
  _sFix::setPosition(8, 8);
  _sFix::initialize(false, nullptr);
  ASSERT_TRUE(_sSystem::ulFlags & _sSystem::FLAG_FIX_READY);
  // Text over a shadow from cell (0, 0), and on a box at pixel (200, 100).
  frame("text_overlay", [] {
    _sFix::put(0, 0, _sFix::FIX_COLOR_YELLOW, "HH");
    _sFix::put2(200, 100, _sFix::FIX_COLOR_BOX_RED, "HH");
  }, [] { _sFix::execute(); });
  _sFix::terminate();
  // Count the colours inside each entry's cells (two of 8 x 16 pixels from
  // its pen, and the 2-pixel reach of the shadow).
  auto count = [&](int x0, int y0, const int rgb[3]) {
    int n = 0;
    for (int y = y0; y < y0 + 18; ++y) {
      for (int x = x0; x < x0 + 18; ++x) n += hasColour(x, y, rgb);
    }
    return n;
  };
  const int yellow[3] = {0xFF, 0xFF, 0x80}, darkYellow[3] = {0x40, 0x40, 0x00};
  const int red[3] = {0xFF, 0x80, 0x80}, darkRed[3] = {0x40, 0x00, 0x00};
  EXPECT_GT(count(8, 8, yellow), 20);
  EXPECT_GT(count(8, 8, darkYellow), 20);
  EXPECT_GT(count(200, 100, red), 20);
  // The box covers both cells exactly: what the glyphs leave is dark red.
  EXPECT_EQ(count(200, 100, darkRed) + count(200, 100, red), 16 * 16);
  EXPECT_TRUE(hasColour(199, 108, kBackground));
  EXPECT_TRUE(hasColour(216, 108, kBackground));
  EXPECT_TRUE(hasColour(208, 116, kBackground));
  EXPECT_TRUE(hasColour(100, 300, kBackground));
}

}  // namespace

}  // namespace text_draw_gl_test
