// Arbitrary bytes as a font from memory, twice: as they are (a plain file, or
// a compressed one when they begin "PS") and LZW-compressed behind the
// compressed header, so that the same file is also read through the decoder.
// A font that loads must answer every query over its code range and its
// kerning pairs; nothing may crash, read outside the bytes or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/text/tesmir/Database.h"
#include "testkit/Compress.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void query(tesmir::Database* font) {
  if (font == nullptr) return;
  // The table covers first..last; around it nothing is found.
  const u32 first = font->getFirstCode(), last = font->getLastCode();
  check(font->getCodeTableLength() == last - first + 1);
  if (first > 0) check(font->getGlyphByUNICODE(static_cast<u16>(first - 1)) == nullptr);
  if (last < 0xFFFF) check(font->getGlyphByUNICODE(static_cast<u16>(last + 1)) == nullptr);
  const u32 step = (last - first) / 4096 + 1;
  for (u32 code = first; code <= last; code += step) {
    const tesmir::Glyph* g = font->getGlyphByUNICODE(static_cast<u16>(code));
    check(g == nullptr || g->code == code);
    font->getGlyphBySJIS(static_cast<u16>(code));
  }
  for (s32 i = 0; i < font->glyph.getSize() && i < 4096; ++i) {
    const tesmir::Glyph* g = font->glyph[i];
    check(font->getGlyphByUNICODE(g->code) != nullptr);
    for (s32 k = 0; k < g->kerning_info.getSize(); ++k) {
      const tesmir::KerningInfo* pair = g->kerning_info[k];
      const s32 amount = g->getKerningAmount(pair->second);
      font->getKerningAmount(g->code, pair->second);
      check(amount == g->kerning_info[k]->amount || (k > 0 && g->kerning_info[k - 1]->second == pair->second));
    }
  }
  font->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  query(tesmir::Database::createFromMemory(data, static_cast<u32>(size)));
  const std::vector<unsigned char> packed =
      vrtest::compressed<palvoren::StreamAdapterLZW>(std::vector<unsigned char>(data, data + size));
  query(tesmir::Database::createFromMemory(packed.data(), static_cast<u32>(packed.size())));
  return 0;
}
