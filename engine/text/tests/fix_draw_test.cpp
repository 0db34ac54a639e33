// The overlay's drawing on the recording driver: where each entry's glyphs,
// shadows and boxes go, in which colours and order, with which shaders and
// how many draws; and the overlay's font: the file, the fallback to the
// built-in font and the failures that turn the overlay off.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/Texture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/tests/RecordedDraw.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/text/Fix.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/FontBuilder.h"
#include "engine/text/tests/TextFixtures.h"
#include "testkit/TempDir.h"

namespace fix_draw_test {

namespace {

using ov::_sFix;
using ov::_sSystem;
using ov::GLRecorder;

void logShader(void* name) { GLRecorder::active()->calls.push_back(static_cast<const char*>(name)); }

// One quad drawn: its box, the colour of its first corner (0xAARRGGBB), the
// character it shows (0 for a box) and the shader it was drawn with.
struct Quad {
  f32 left, top, right, bottom;
  u32 colour;
  u16 code;
  std::string shader;
};

class FixDraw : public vrtest::RecordedDraw {
 protected:
  FixDraw() {
    // Programs reading the vertex inputs at the indices of the engine's set.
    const std::string inputs =
        "#var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1\n"
        "#var float4 _Input.Color : $vin.ATTR3 : ATTR3 : 0 : 1\n"
        "#var float4 _Input.TexCoord0 : $vin.ATTR8 : ATTR8 : 0 : 1\n";
    for (const char* name : {"s_C", "s_C_T"}) {
      ov::_sShader* s = shaders->addShader(name, inputs);
      if (s != nullptr) s->setConstantCallback(&logShader, const_cast<char*>(s->getName()));
    }
    ov::_sScene::initialize();
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
  }
  void SetUp() override {
    ASSERT_NE(ov::_sScene::pShaderManager->getShaderByName("s_C_T"), nullptr);
    _sFix::setPosition(8, 8);
    start(false, nullptr);
  }
  void TearDown() override {
    _sFix::terminate();
    _sFix::setBuiltInFont(nullptr, 0);
    _sFix::setPriority(0);
    _sFix::setTransparency(1);
    ov::_sScene::terminate();
  }

  // Starts the overlay afresh; the codes of its font's glyphs by their
  // texture coordinates.
  void start(bool useFile, const char* dir) {
    _sFix::terminate();
    _sFix::initialize(useFile, dir);
    _sFix::setEncoding(_sFix::FIX_ENCODING_UTF8);
    codeByUv.clear();
    ov::_sFontGlyph g;
    g.pFontDatabase = const_cast<ov::_sFontDatabase*>(&_sFix::getFont());
    for (u32 code = 0x20; code < 0x80; ++code) {
      if (g.setCharByUNICODE(static_cast<u16>(code)) && g.pTexture != nullptr) codeByUv[{g.fU, g.fV}] = code;
    }
  }

  // Draws the frame and reads back its quads in drawing order; `draws` gets
  // the number of draw calls.
  std::vector<Quad> drawn(size_t* draws = nullptr) {
    recorder.calls.clear();
    _sFix::execute();
    std::vector<Quad> out;
    std::string shader;
    f32 colour[4] = {}, uv[2] = {};
    std::vector<std::pair<f32, f32>> corners, uvs;
    u32 firstColour = 0;
    for (const std::string& c : recorder.calls) {
      f32 a, b, d, e;
      unsigned index;
      if (c == "s_C" || c == "s_C_T") {
        shader = c;
      } else if (std::sscanf(c.c_str(), "glVertexAttrib4fARB(%u, %g, %g, %g, %g)", &index, &a, &b, &d, &e) == 5) {
        colour[0] = a, colour[1] = b, colour[2] = d, colour[3] = e;
      } else if (std::sscanf(c.c_str(), "glVertexAttrib2fARB(%u, %g, %g)", &index, &a, &b) == 3) {
        uv[0] = a, uv[1] = b;
      } else if (std::sscanf(c.c_str(), "glVertexAttrib3fARB(%u, %g, %g, %g)", &index, &a, &b, &d) == 4) {
        if (corners.empty()) {
          auto byte = [](f32 v) { return static_cast<u32>(v * 255.0f + 0.5f); };
          firstColour = byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
        }
        corners.push_back({a, b});
        uvs.push_back({uv[0], uv[1]});
        if (corners.size() == 6) {
          Quad q{corners[0].first, corners[0].second, corners[0].first, corners[0].second, firstColour, 0, shader};
          std::pair<f32, f32> least = uvs[0];
          for (size_t i = 1; i < 6; ++i) {
            q.left = std::min(q.left, corners[i].first);
            q.right = std::max(q.right, corners[i].first);
            q.top = std::min(q.top, corners[i].second);
            q.bottom = std::max(q.bottom, corners[i].second);
            least = std::min(least, uvs[i]);
          }
          // The recorder prints 6 digits: the glyph whose corner is within a
          // small part of a texel.
          if (shader == "s_C_T") {
            q.code = 0xFFFF;
            for (const auto& [corner, code] : codeByUv) {
              if (std::abs(corner.first - least.first) < 1e-4f && std::abs(corner.second - least.second) < 1e-4f) {
                q.code = static_cast<u16>(code);
              }
            }
          }
          out.push_back(q);
          corners.clear();
          uvs.clear();
        }
      }
    }
    if (draws != nullptr) *draws = recorder.countOf("glBegin");
    return out;
  }
  // The glyph quads alone (shadows and boxes left out), as text.
  static std::string glyphs(const std::vector<Quad>& quads, u32 textColour) {
    std::string out;
    for (const Quad& q : quads) {
      if (q.code != 0 && q.colour == textColour) out += static_cast<char>(q.code);
    }
    return out;
  }

  std::map<std::pair<f32, f32>, u32> codeByUv;
  vrtest::ConsoleCapture console;
};

constexpr u32 kWhite = 0xFFFFFFFF, kGrey = 0xFF404040;

TEST_F(FixDraw, EntriesLandAtTheirCellsFromTheOriginOrAtTheirPixels) {
  // The built-in font's quads start at the pen and are its 8 x 16 box
  // widened by a texel on every side.
  _sFix::put(0, 0, "A");
  _sFix::put2(0, 0, _sFix::FIX_COLOR_WHITE, "B");
  _sFix::put(3, 2, "C");
  _sFix::putPlain(1, 1, "%D");
  const struct {
    u16 code;
    f32 left, top;
  } expected[] = {{'A', 8, 8}, {'B', 0, 0}, {'C', 32, 40}, {'%', 16, 24}, {'D', 24, 24}};
  std::vector<Quad> quads = drawn();
  ASSERT_EQ(quads.size(), 10u) << "a shadow and a glyph each";
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Quad& shadow = quads[2 * i];
    const Quad& glyph = quads[2 * i + 1];
    EXPECT_EQ(glyph.code, expected[i].code);
    EXPECT_EQ(glyph.left, expected[i].left);
    EXPECT_EQ(glyph.top, expected[i].top);
    EXPECT_EQ(glyph.right - glyph.left, 10);
    EXPECT_EQ(glyph.bottom - glyph.top, 18);
    EXPECT_EQ(glyph.colour, kWhite);
    EXPECT_EQ(shadow.code, glyph.code);
    EXPECT_EQ(shadow.left, glyph.left + 2);
    EXPECT_EQ(shadow.top, glyph.top + 2);
    EXPECT_EQ(shadow.colour, kGrey);
  }
  EXPECT_EQ(_sFix::getStringCount(), 0u) << "the frame's queue is emptied";

  // The origin is read when the frame is drawn: cell entries queued before
  // a change move with it, pixel entries do not.
  _sFix::put(0, 0, "A");
  _sFix::put2(5, 6, _sFix::FIX_COLOR_WHITE, "B");
  _sFix::setPosition(20, 30);
  quads = drawn();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[1].left, 20);
  EXPECT_EQ(quads[1].top, 30);
  EXPECT_EQ(quads[3].left, 5);
  EXPECT_EQ(quads[3].top, 6);
}

TEST_F(FixDraw, GreaterPrioritiesDrawLaterAndTransparencyHoldsForLaterEntries) {
  _sFix::setPriority(1);
  _sFix::put(0, 0, "a");
  _sFix::setPriority(0);
  _sFix::put(0, 1, "b");
  _sFix::setPriority(1);
  _sFix::setTransparency(0.5f);
  _sFix::put(0, 2, "c");
  _sFix::put(0, 3, _sFix::FIX_COLOR_BOX_WHITE, "d");
  const std::vector<Quad> quads = drawn();
  ASSERT_EQ(quads.size(), 8u);
  // The box first, then the shadows and glyphs in drawing order.
  EXPECT_EQ(quads[0].code, 0);
  EXPECT_EQ(quads[0].colour, 0x7F404040u) << "the box at half alpha";
  const struct {
    u16 code;
    u32 shadow, text;
  } order[] = {{'b', kGrey, kWhite}, {'a', kGrey, kWhite}, {'c', 0x7F404040, 0x7FFFFFFF}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(quads[1 + 2 * i].code, order[i].code);
    EXPECT_EQ(quads[1 + 2 * i].colour, order[i].shadow);
    EXPECT_EQ(quads[2 + 2 * i].colour, order[i].text);
  }
  EXPECT_EQ(quads[7].code, 'd');
  EXPECT_EQ(quads[7].colour, 0x7FFFFFFFu);
}

TEST_F(FixDraw, ColourCodesGiveShadowsOrBoxesInTwoDrawsAtMost) {
  const struct {
    _sFix::FIX_COLOR_TYPE colour;
    const char* shadersInOrder;
    size_t draws;
    u32 text, dark;
    bool boxed;
  } rows[] = {
      {_sFix::FIX_COLOR_RED, "s_C_T", 1, 0xFFFF8080, 0xFF400000, false},
      {_sFix::FIX_COLOR_BOX_RED, "s_C s_C_T", 2, 0xFFFF8080, 0xFF400000, true},
      {_sFix::FIX_COLOR_GREEN, "s_C_T", 1, 0xFF80FF80, 0xFF004000, false},
      {_sFix::FIX_COLOR_BOX_BLACK, "s_C s_C_T", 2, 0xFF000000, 0xFF404040, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.colour);
    _sFix::put(0, 0, row.colour, "AB");
    size_t draws = 0;
    const std::vector<Quad> quads = drawn(&draws);
    EXPECT_EQ(draws, row.draws);
    std::string shaders;
    for (const std::string& c : recorder.calls) {
      if (c == "s_C" || c == "s_C_T") shaders += (shaders.empty() ? "" : " ") + c;
    }
    EXPECT_EQ(shaders, row.shadersInOrder);
    EXPECT_EQ(glyphs(quads, row.text), "AB");
    ASSERT_EQ(quads.size(), 4u);
    if (row.boxed) {
      // Boxes as high as a cell and as wide as the advances, from the pen.
      for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(quads[i].shader, "s_C");
        EXPECT_EQ(quads[i].colour, row.dark);
        EXPECT_EQ(quads[i].left, 8 + 8 * i);
        EXPECT_EQ(quads[i].right, 16 + 8 * i);
        EXPECT_EQ(quads[i].top, 8);
        EXPECT_EQ(quads[i].bottom, 24);
      }
    } else {
      EXPECT_EQ(quads[0].colour, row.dark);
      EXPECT_EQ(quads[2].colour, row.dark);
    }
  }
  // The glyphs' page is bound for their draw.
  EXPECT_EQ(recorder.count(GLRecorder::text("glBindTexture", GL_TEXTURE_2D, _sFix::getFont().getPage(0)->glTextureID)),
            1u);
}

TEST_F(FixDraw, MissingCharactersShowAsAQuestionMark) {
  _sFix::put(0, 0, "a{b~");
  const std::vector<Quad> quads = drawn();
  EXPECT_EQ(glyphs(quads, kWhite), "a?b?");
  ASSERT_EQ(quads.size(), 8u);
  EXPECT_EQ(quads[5].left, 24) << "with the question mark's advance";
}

TEST_F(FixDraw, TheFontFileFallsBackToTheBuiltInFontAndBrokenFontsTurnItOff) {
  vrtest::TempDir dir("fix_font");
  const char* saved = getenv("VUD_DIR");
  const std::string keep = saved != nullptr ? saved : "";
  setenv("VUD_DIR", dir.path().c_str(), 1);

  // A font file of only "A" and "B" (advance 10) under the directory asked for.
  ov::mfo::Face face = texttest::face();
  std::erase_if(face.glyphs, [](const ov::mfo::FaceGlyph& g) { return g.code != 'A' && g.code != 'B'; });
  ov::mfo::FontOptions options;
  options.name = "fixfile";
  ov::mfo::FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(face, options, &error)) << error;
  ASSERT_FALSE(dir.write("mine/fix_pc_k.mfz", b.bytes(true)).empty());

  console.clear();
  start(true, "mine/");
  ASSERT_TRUE(_sSystem::ulFlags & _sSystem::FLAG_FIX_READY);
  EXPECT_STREQ(_sFix::getFont().pDatabase->name.c_str(), "fixfile");
  EXPECT_TRUE(console.contains("[_sFix] fix filepath : " + dir.path() + "/mine/fix_pc_k.mfz"));
  // Neither the character nor "?": nothing, not even an advance.
  _sFix::put(0, 0, "A{B");
  std::vector<Quad> quads = drawn();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[3].left - quads[1].left, 10);

  // No file at the default place: the built-in font, with the reasons.
  console.clear();
  start(true, nullptr);
  const std::string path = dir.path() + "/fix/fix_pc_k.mfz";
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"[_sFix] fix filepath : " + path,
                                                       "[_sFix] err: fix font data '" + path + "' load failed.",
                                                       "[_sFix] shift ASCII only mode."}));
  ASSERT_TRUE(_sSystem::ulFlags & _sSystem::FLAG_FIX_READY);
  EXPECT_STREQ(_sFix::getFont().pDatabase->name.c_str(), "fix_ascii");
  saved != nullptr ? setenv("VUD_DIR", keep.c_str(), 1) : unsetenv("VUD_DIR");

  // A built-in font that is no font, or whose pages are no scene database.
  tesmir::FilePrimitive& pages = b.database()->texture[0]->file;
  std::fill(pages.data, pages.data + pages.size.get(), u8{0x5A});
  const std::vector<u8> badPages = ov::mfo::writeFont(b.database(), "fixfile", true);
  const std::vector<u8> noFont(100, 0x5A);
  const struct {
    const std::vector<u8>& bytes;
    const char* why;
  } broken[] = {{noFont, "[_sFix] err: fix ascii font database create failed."},
                {badPages, "[_sFix] err: fix font texture scene database create failed."}};
  for (const auto& row : broken) {
    SCOPED_TRACE(row.why);
    _sFix::setBuiltInFont(row.bytes.data(), static_cast<u32>(row.bytes.size()));
    console.clear();
    start(false, nullptr);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::FLAG_FIX_READY);
    const std::vector<std::string> lines = console.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{row.why, "[_sFix] TURNED OFF fix."}));
    EXPECT_EQ(_sFix::getFont().pDatabase, nullptr);
    _sFix::put(0, 0, "A");
    EXPECT_EQ(_sFix::getStringCount(), 0u) << "an overlay that is off queues nothing";
  }
}

}  // namespace

}  // namespace fix_draw_test
