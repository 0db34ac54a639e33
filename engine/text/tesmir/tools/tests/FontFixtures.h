// Small synthetic faces and fonts for the font tests, fuzz seeds and
// benchmarks: every glyph's image is a pattern that follows from its code,
// so a page can be checked texel by texel against the face.
#pragma once

#include <string>
#include <vector>

#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/FontBuilder.h"

namespace fonttest {

// The ink of texel (x, y) of the image of `code`: a diagonal pattern with a
// frame, never all blank.
inline u8 ink(u32 code, u32 x, u32 y) { return ((x + y + code) % 3 == 0 || x == 0 || y == 0) ? 1 : 0; }

// A face of the codes, in the order given, each glyph a w x h image with its
// lower-left corner on the pen, advancing by w + 1. Ascent h, descent 1.
inline ov::mfo::Face face(const std::vector<u32>& codes, u32 w = 3, u32 h = 5) {
  ov::mfo::Face f;
  f.name = "synthetic";
  f.point = 10;
  f.ascent = static_cast<s32>(h);
  f.descent = 1;
  for (u32 code : codes) {
    ov::mfo::FaceGlyph g;
    g.code = code;
    g.advance = static_cast<s32>(w + 1);
    g.width = w;
    g.height = h;
    for (u32 y = 0; y < h; ++y) {
      for (u32 x = 0; x < w; ++x) g.pixels.push_back(ink(code, x, y));
    }
    f.glyphs.push_back(g);
  }
  return f;
}

// The options of a font named `name` with the given page size and kerning.
inline ov::mfo::FontOptions options(const std::string& name, u32 page = 64,
                                    std::vector<ov::mfo::KerningPair> kerning = {}) {
  ov::mfo::FontOptions o;
  o.name = name;
  o.pageSize = page;
  o.kerning = std::move(kerning);
  return o;
}

// The font file of a face built with the options; empty when the build
// fails.
inline std::vector<u8> fontBytes(const ov::mfo::Face& f, const ov::mfo::FontOptions& o, bool compressed) {
  ov::mfo::FontBuilder b;
  std::string error;
  return b.build(f, o, &error) ? b.bytes(compressed) : std::vector<u8>{};
}

inline tesmir::Database* load(const std::vector<u8>& bytes) {
  return tesmir::Database::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()));
}

}  // namespace fonttest
