/*
 * Looks up kerning by bisection over a glyph's pairs, checks the conditions that search depends
 * on, and describes both record classes to the object system. The search dereferences pairs
 * without a null test and trusts their order, so hasServableKerning must hold before it is used.
 */
#include "engine/text/tesmir/Glyph.h"

namespace tesmir {

vud::Long Glyph::getKerningAmount(u16 second) const {
  if (kerning_info_cnt == 0 || kerning_info.getSize() == 0) return vud::Long(0);
  // The first pair whose `second` is not below the code asked for.
  u32 lo = 0;
  // The size is nonzero here, so the subtraction cannot wrap, and lo never passes the last index.
  u32 hi = static_cast<u32>(kerning_info.getSize()) - 1u;
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2u;
    if (kerning_info[static_cast<s32>(mid)]->second < second) {
      lo = mid + 1u;
    } else {
      // Keeps mid, which may itself be the answer: for seconds 10, 20, 20, 30 and a search for 20,
      // hi drops to 1, then lo rises to 1, the earlier 20.
      hi = mid;
    }
  }
  const KerningInfo* pair = kerning_info[static_cast<s32>(lo)];
  // When every second is lower, the search stops on the last pair, so equality must decide.
  return pair->second == second ? pair->amount : vud::Long(0);
}

bool Glyph::hasServableKerning() const {
  if (kerning_info.getSize() != kerning_info_cnt) return false;
  for (s32 i = 0; i < kerning_info.getSize(); ++i) {
    if (kerning_info[i] == nullptr) return false;
    // The previous round already found pair i - 1 non-null.
    if (i > 0 && kerning_info[i]->second < kerning_info[i - 1]->second) return false;
  }
  return true;
}

// Member types give the field templates: u16 "palvoren::PrimitiveField<u16>",
// s16 "<s16>", vud::Long "<signed long>".
PALVOREN_DEFINE_CLASS_MEMBERS(KerningInfo, "tesmir::KerningInfo", Libtesmir,
                              PALVOREN_VALUE(second, "u16", 1, static_cast<u16>(0)),
                              PALVOREN_VALUE(amount, "s32", 1, vud::Long(0)))

PALVOREN_DEFINE_CLASS_MEMBERS(
    Glyph, "tesmir::Glyph", Libtesmir, PALVOREN_VALUE(code, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(cell_inc_x, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(cell_inc_y, "u16", 1, static_cast<u16>(0)), PALVOREN_VALUE(page, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(origin_x, "s16", 1, static_cast<s16>(0)), PALVOREN_VALUE(origin_y, "s16", 1, static_cast<s16>(0)),
    PALVOREN_VALUE(box_x1, "u16", 1, static_cast<u16>(0)), PALVOREN_VALUE(box_y1, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(box_x2, "u16", 1, static_cast<u16>(0)), PALVOREN_VALUE(box_y2, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(kerning_info_cnt, "u16", 1, static_cast<u16>(0)), PALVOREN_LINKS(kerning_info, "KerningInfo", 0))

KerningInfoRegister __gKerningInfoRegister;
GlyphRegister __gGlyphRegister;

}  // namespace tesmir
