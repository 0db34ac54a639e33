// The glyph records of a font: tesmir::Glyph, one per character, and
// tesmir::KerningInfo, the kerning pairs in which a glyph is the first
// character.
//
// Glyph fields, in file order (all required except kerning_info):
//   code              u16  the character's UCS-2 code
//   cell_inc_x        u16  horizontal advance after the glyph, font pixels
//   cell_inc_y        u16  vertical advance, font pixels
//   page              u16  texture page of the image; kNoPage: no image, the
//                          glyph only advances
//   origin_x          s16  horizontal offset of the image from the pen
//   origin_y          s16  vertical offset of the image from the baseline
//   box_x1, box_y1    u16  top-left texel of the image on its page
//   box_x2, box_y2    u16  bottom-right edge, exclusive
//   kerning_info_cnt  u16  number of pairs; the length of kerning_info
//   kerning_info      strong links to KerningInfo, ascending by `second`
// KerningInfo fields: second u16 (the following character), amount s32
// (font pixels).
//
// A loaded font only holds glyphs whose count matches their array, without
// null pairs and with pairs in ascending order of `second` (Database refuses
// others when it loads them), which is what the lookup relies on.
//
// Thread rules: built by the thread that loads the font, read-only after.
#pragma once

#include "base/reflection/ReflectionKit.h"
#include "engine/text/tesmir/Libtesmir.h"

namespace tesmir {

class KerningInfo : public palvoren::Object {
  PALVOREN_CLASS(KerningInfo, palvoren::Object)
 public:
  u16 second;
  vud::Long amount;

 private:
  KerningInfo() = default;
};

class Glyph : public palvoren::Object {
  PALVOREN_CLASS(Glyph, palvoren::Object)
 public:
  static constexpr u16 kNoPage = 0xFFFF;

  u16 code;
  u16 cell_inc_x;
  u16 cell_inc_y;
  u16 page;
  s16 origin_x;
  s16 origin_y;
  u16 box_x1;
  u16 box_y1;
  u16 box_x2;
  u16 box_y2;
  u16 kerning_info_cnt;
  palvoren::ObjectVector<KerningInfo, true> kerning_info;

  // The amount of this glyph's pair with `second`, or 0 when there is none
  // (or kerning_info_cnt is 0). Of several pairs with the same `second` the
  // first answers. Bisection over the pairs: needs them in ascending order.
  vud::Long getKerningAmount(u16 second) const;

  // True when kerning_info_cnt is the length of kerning_info, no pair is
  // null and the pairs ascend by `second` (equal neighbours allowed).
  bool hasServableKerning() const;

 private:
  Glyph() = default;
};

using KerningInfoRegister = palvoren::ClassRegister<KerningInfo>;
using GlyphRegister = palvoren::ClassRegister<Glyph>;

}  // namespace tesmir
