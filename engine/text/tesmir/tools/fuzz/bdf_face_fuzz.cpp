// Arbitrary text as the font tool's inputs: as a BDF face and as a kerning
// list. Whatever face or pairs read, the font the builder makes of them (when
// it makes one) must load and answer for its glyphs and pairs: the builder
// never writes a font the loader refuses. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/BdfFace.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Builds the font and holds the loaded one against what was built.
void buildAndLoad(const ov::mfo::Face& face, const ov::mfo::FontOptions& options) {
  ov::mfo::FontBuilder b;
  std::string error;
  if (!b.build(face, options, &error)) return;
  const std::vector<u8> file = b.bytes(false);
  tesmir::Database* font = tesmir::Database::createFromMemory(file.data(), static_cast<u32>(file.size()));
  check(font != nullptr);
  check(font->glyph_cnt == b.database()->glyph_cnt);
  for (const ov::mfo::KerningPair& p : options.kerning) {
    check(font->getKerningAmount(static_cast<u16>(p.first), static_cast<u16>(p.second)) == p.amount);
  }
  for (s32 i = 0; i < font->glyph.getSize(); ++i) check(font->getGlyphByUNICODE(font->glyph[i]->code) != nullptr);
  font->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  const std::string text(reinterpret_cast<const char*>(data), size);
  ov::mfo::FontOptions options;
  options.name = "fuzz";
  ov::mfo::Face face;
  std::string error;
  if (ov::mfo::readBdf(text, &face, &error)) buildAndLoad(face, options);

  // The pairs on a face of every code below 0x80, each a 2 x 2 image.
  if (ov::mfo::readKerning(text, &options.kerning, &error)) {
    face = ov::mfo::Face{};
    for (u32 code = 0; code < 0x80; ++code) face.glyphs.push_back({code, 3, 0, 0, 2, 2, {1, 0, 0, 1}});
    buildAndLoad(face, options);
  }
  return 0;
}
