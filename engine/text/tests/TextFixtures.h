// Fixtures of the font and text box tests: a small font made with the font
// builder and loaded on the recording GL driver (no display needed), a font
// manager with the font in slot 0, and readers that turn what the manager
// queued back into glyphs with their places, rows and columns.
//
// The test font: every glyph an 8 x 12 image of solid ink, 1 pixel right of
// the pen, on the baseline, advancing 10; ascent 12, descent 4, margin 2. So
// in 2D at scale 1 a glyph's quad (its image widened by one texel) spans
// x .. x + 10 and y - 1 .. y + 13 from the pen, and lines step 12 (the
// largest image height). The space is blank; kerning: A V -3, T o -2.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontManager.h"
#include "engine/text/tesmir/tools/FontBuilder.h"

namespace texttest {

// A vertex colour as the word 0xAARRGGBB.
inline u32 argb(const ov::_sPolyColor& c) {
  return static_cast<u32>(c.a) << 24 | static_cast<u32>(c.r) << 16 | static_cast<u32>(c.g) << 8 | c.b;
}

inline const u16* ucs(const char16_t* text) { return reinterpret_cast<const u16*>(text); }

// Codes of the test font besides printable ASCII.
inline const std::vector<u32>& wideCodes() {
  static const std::vector<u32> codes = {0x3001, 0x3002, 0x300C, 0x300D, 0x3042, 0x4E00, 0xFF5D};
  return codes;
}

inline ov::mfo::Face face() {
  ov::mfo::Face f;
  f.name = "texttest";
  f.point = 12;
  f.ascent = 12;
  f.descent = 4;
  std::vector<u32> codes;
  for (u32 c = 0x21; c < 0x7F; ++c) codes.push_back(c);
  codes.insert(codes.end(), wideCodes().begin(), wideCodes().end());
  for (u32 code : codes) {
    ov::mfo::FaceGlyph g;
    g.code = code;
    g.advance = 10;
    g.left = 1;
    g.width = 8;
    g.height = 12;
    g.pixels.assign(8 * 12, 1);
    f.glyphs.push_back(g);
  }
  ov::mfo::FaceGlyph space;
  space.code = ' ';
  space.advance = 10;
  f.glyphs.push_back(space);
  return f;
}

inline std::vector<u8> fontBytes(bool compressed = true) {
  ov::mfo::FontOptions o;
  o.name = "texttest";
  o.pageSize = 256;
  o.kerning = {{'A', 'V', -3}, {'T', 'o', -2}};
  ov::mfo::FontBuilder b;
  std::string error;
  EXPECT_TRUE(b.build(face(), o, &error)) << error;
  return b.bytes(compressed);
}

// One queued quad read back: the glyph it shows (found by its texture
// coordinates), whether it is a shadow (black), and its box.
struct Placed {
  u16 code;
  bool shadow;
  f32 left, top, right, bottom;  // the extremes of the quad's corners
  f32 z;
  u32 topLeft;  // colour of the top-left corner, 0xAARRGGBB
  u32 page;
};

// The recording driver, the scene tables and the test font in slot 0 of a
// manager of 2 slots and 512 glyphs, for a whole test suite.
class FontSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    const std::vector<u8> bytes = fontBytes();
    s_font = std::make_unique<ov::_sFontDatabase>();
    ASSERT_EQ(s_font->createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0), 1);
    // Every glyph's texture coordinates name it.
    ov::_sFontGlyph g;
    g.pFontDatabase = s_font.get();
    for (u32 code = 0; code < 0x10000; ++code) {
      if (g.setCharByUNICODE(static_cast<u16>(code)) && g.pTexture != nullptr) {
        s_codeByUv[{g.fU, g.fV}] = static_cast<u16>(code);
      }
    }
  }
  static void TearDownTestSuite() {
    s_font->destroy();
    s_font.reset();
    ov::_sScene::terminate();
    s_gl.reset();
    s_codeByUv.clear();
  }
  void SetUp() override {
    ASSERT_TRUE(manager.initialize(2, 512));
    manager.setDatabase(0, s_font.get(), nullptr);
    s_gl->calls.clear();
  }

  // The quads queued in a slot, in queueing order.
  std::vector<Placed> placed(u32 slot = 0) const {
    std::vector<Placed> out;
    const ov::_sFontManager::Slot* s = manager.getSlot(slot);
    for (u32 i = 0; s != nullptr && i < s->ulItemNum; ++i) {
      const ov::_sFontManager::DrawItem& item = s->pItems[i];
      const ov::_sFontManager::Vertex* v = item.pVertices;
      Placed p{};
      p.left = p.right = v[0].x;
      p.top = p.bottom = v[0].y;
      f32 u = v[0].u, w = v[0].v;
      for (u32 k = 1; k < ov::_sFontManager::kQuadVertices; ++k) {
        p.left = std::min(p.left, v[k].x);
        p.right = std::max(p.right, v[k].x);
        p.top = std::min(p.top, v[k].y);
        p.bottom = std::max(p.bottom, v[k].y);
        u = std::min(u, v[k].u);
        w = std::min(w, v[k].v);
      }
      p.z = v[0].z;
      p.topLeft = argb(v[ov::_sFontManager::QUAD_TL].color);
      p.shadow = (p.topLeft & 0xFFFFFFu) == 0;
      p.page = item.ulPage;
      auto found = s_codeByUv.find({u, w});
      p.code = found != s_codeByUv.end() ? found->second : 0;
      out.push_back(p);
    }
    return out;
  }

  // The glyphs (shadows left out) as rows of text: grouped by their top
  // edge, rows in reading order (top down in 2D, y falling in 3D), glyphs
  // left to right.
  std::vector<std::u16string> rows(bool in3D = false) const {
    return group([](const Placed& p) { return p.top; }, [](const Placed& p) { return p.left; }, in3D, false);
  }
  // As columns of vertical text: grouped by their right edge, columns right
  // to left, glyphs top down (2D) or by falling y (3D).
  std::vector<std::u16string> columns(bool in3D = false) const {
    return group([](const Placed& p) { return p.right; }, [](const Placed& p) { return p.top; }, true, in3D);
  }

  // The text the manager's string buffer holds this frame.
  std::u16string bufferText() const {
    return std::u16string(reinterpret_cast<const char16_t*>(manager.pwstrBuffer), manager.ulBufferUsed);
  }

  ov::_sFontManager manager;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
  static inline std::unique_ptr<ov::_sFontDatabase> s_font;
  static inline std::map<std::pair<f32, f32>, u16> s_codeByUv;

 private:
  template <typename Key, typename Order>
  std::vector<std::u16string> group(Key key, Order order, bool keyFalling, bool orderFalling) const {
    std::vector<Placed> glyphs;
    for (const Placed& p : placed()) {
      if (!p.shadow) glyphs.push_back(p);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [&](const Placed& a, const Placed& b) {
      if (key(a) != key(b)) return keyFalling ? key(a) > key(b) : key(a) < key(b);
      return orderFalling ? order(a) > order(b) : order(a) < order(b);
    });
    std::vector<std::u16string> out;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (i == 0 || key(glyphs[i]) != key(glyphs[i - 1])) out.emplace_back();
      out.back().push_back(static_cast<char16_t>(glyphs[i].code));
    }
    return out;
  }
};

}  // namespace texttest
