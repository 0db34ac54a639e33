/*
 * Decodes layout parameter words into font writer and text box settings and draws a leaf's text
 * with them. The constructors do the lasting work: they copy the text, clamp numbers and build the
 * first palette. The draw calls then add what changes per frame, the leaf's matrix and, for boxes,
 * its vertex colour, and pass the result to the font manager. The two box kinds share readCommon,
 * which has to run first because it sets the alpha, anchor and size that the palette and placement
 * code read. A failed text lookup makes later draws return at once.
 */
#include "layout/modules/FnmText.h"

#include <algorithm>
#include <cmath>

#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvTesmirFont.h"

namespace {

// Parameter words of kind 1000.
enum FontSetWord : u32 { FS_TEXT, FS_X, FS_Y, FS_Z, FS_ALPHA, FS_SCALE_X, FS_SCALE_Y, FS_SHADOW, FS_COLOUR };

constexpr u32 kWhite = 0x00FFFFFFu;

// A pixel distance of the parameters, kept to a range in which sums of a
// few of them cannot overflow.
s32 pixels(s32 v) { return std::clamp(v, -(1 << 24), 1 << 24); }

// The clamp comes before the narrowing cast, so an alpha of 2.0 (510) becomes 255 and a negative
// one 0 instead of wrapping.
u8 alphaByte(f32 alpha) { return static_cast<u8>(std::clamp(_fnmTruncS32(alpha * 255.0f), 0, 255)); }

// A colour entry (three integers R, G, B; the low byte of each) as RGB.
u32 entryColour(const u32* rgb) {
  // The top byte stays zero for withAlpha to fill: 255, 128, 0 gives 0x00FF8000. A missing entry
  // counts as white.
  return rgb == nullptr ? kWhite : (rgb[0] & 0xFF) << 16 | (rgb[1] & 0xFF) << 8 | (rgb[2] & 0xFF);
}

u32 withAlpha(u32 rgb, u8 alpha) { return static_cast<u32>(alpha) << 24 | (rgb & 0x00FFFFFFu); }

// The lengths of the leaf matrix's first two columns.
f32 columnLength(const ZvMatrix* m, u32 c) {
  // The matrix is three rows of four, so column c sits at c, 4 + c and 8 + c. Its length is the
  // scale along that axis whatever the rotation; the sign of a mirrored axis is lost.
  return std::sqrt(m->m[c] * m->m[c] + m->m[4 + c] * m->m[4 + c] + m->m[8 + c] * m->m[8 + c]);
}

tesmir_text_table_palvoren::TesmirTextTable* leafTable(const _fnkLeafStatus* leaf) {
  // The kind is tested before the cast because the resource is a font only on a font leaf. The
  // table returned can itself be null, so callers test it.
  if (leaf == nullptr || leaf->_kind != FNK_KIND_FONT || leaf->_pResource == nullptr) return nullptr;
  return static_cast<const QvTesmirFont*>(leaf->_pResource)->_pTable;
}

ov::_sFontManager* currentFontManager() { return g_pEnv != nullptr ? g_pEnv->_pFontManager : nullptr; }

}  // namespace

bool _fnkLeafText(const _fnkLeafStatus* leaf, s32 index, std::string* out) {
  out->clear();
  const tesmir_text_table_palvoren::TesmirTextTable* table = leafTable(leaf);
  if (table == nullptr || index < 0 || index >= table->_vecText.getSize()) return false;
  const char* text = table->_vecText[index].text.c_str();
  // An entry without a string still counts as found: out stays empty and the result is true.
  if (text != nullptr) *out = text;
  return true;
}

u32 _fnkBlendLeafColor(u32 colour, u32 leaf, s32 mode) {
  // Modes 1 and 2 use the leaf's alpha as a bit mask on its colour channels, not as a factor.
  const u32 a = leaf >> 24;
  u32 out = 0;
  for (u32 shift = 0; shift < 32; shift += 8) {
    const u32 x = (colour >> shift) & 0xFF, y = (leaf >> shift) & 0xFF;
    const bool alpha = shift == 24;
    u32 v = x;
    switch (mode) {
      case 0:
        // The shift divides by 256, not 255, so 255 times 255 gives 254 and a white leaf darkens
        // slightly.
        v = x * y >> 8;
        break;
      case 1:
        if (!alpha) v = std::min(255u, x + (y & a));
        break;
      case 2:
        // The two masks share no bit, so the sum cannot carry: colour 0xAB, leaf 0xCD and alpha
        // 0xF0 give 0x0B + 0xC0 = 0xCB.
        if (!alpha) v = (x & ~a & 0xFF) + (y & a);
        break;
      default:
        break;
    }
    out |= v << shift;
  }
  return out;
}

_fnmFontSet::_fnmFontSet(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf) {
  const FnkMomParam p(this);
  m_bUsable = _fnkLeafText(leaf, p.s(FS_TEXT), &m_text);
  if (!m_bUsable) {
    flags |= FLAG_FAILED;
    return;
  }
  // This may still be null here; DrawCallingNow looks again before it gives up.
  m_font.pManager = currentFontManager();
  m_font.ulSlot = 0;
  m_x = pixels(p.s(FS_X));
  m_y = pixels(p.s(FS_Y));
  m_z = p.f(FS_Z);
  m_scaleX = p.f(FS_SCALE_X);
  m_scaleY = p.f(FS_SCALE_Y);
  m_font.bShadow = p.s(FS_SHADOW) == 1 ? 1 : 0;
  const u8 alpha = alphaByte(p.f(FS_ALPHA));
  for (u32 c = 0; c < 4; ++c) {
    // Words 8 to 11 are four lists, one per corner, whose first entry holds R, G, B. The corners
    // share one alpha.
    m_font.color[c] = ov::_sSerial::_sColor8(withAlpha(entryColour(p.listData(FS_COLOUR + c, 0, 3)), alpha));
  }
}

_fnkMomBase* _fnmFontSet::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf) {
  return FnkMomMake<_fnmFontSet>(trunk, branch, leaf);
}

void _fnmFontSet::ExecCalling1st(ZvMatrix*, float) {
  flags |= FLAG_STARTED;
  _callState |= CALL_WANTS_DRAW;
}

void _fnmFontSet::ExecCallingFinished(ZvMatrix*, float) { flags |= FLAG_ENDED; }

void _fnmFontSet::DrawCallingNow(ZvMatrix* m, float) {
  if (!m_bUsable || (flags & FLAG_FAILED) != 0) return;
  if (m_font.pManager == nullptr) m_font.pManager = currentFontManager();
  ov::_sFontManager* manager = m_font.pManager;
  // The converted text is written into the manager's current buffer, so without one there is
  // nothing to draw from.
  if (manager == nullptr || manager->pwstrBufferCur == nullptr) return;
  m_font.fScaleX = columnLength(m, 0) * m_scaleX;
  m_font.fScaleY = columnLength(m, 1) * m_scaleY;
  m_font.fPosZ = m->m[11] + m_z;
  // The sum is made in 64 bits because the leaf's translation, unlike m_x, is not limited by
  // pixels() and could overflow 32 bits.
  m_font.fPosX = static_cast<f32>(static_cast<s64>(_fnmTruncS32(m->m[3])) + m_x);
  m_font.fPosY = static_cast<f32>(static_cast<s64>(_fnmTruncS32(m->m[7])) + m_y);
  u16* text = manager->pwstrBufferCur;
  if (m_font.setStringByEncoding(text, m_text.c_str()) == 0) return;
  // The same converted text goes to one of two queues by render mode; modes other than 1 take the
  // 3D one.
  if (manager->ulRenderMode == 1) {
    m_font.registerString(text);
  } else {
    m_font.registerString3D(text);
  }
}

namespace {

// Parameter words of kinds 1001 and 1002 (1002 adds the words from
// BOX_FIT on, read only when the record holds at least kEasyWords).
enum BoxWord : u32 {
  // The order of the names is the word index, so a name inserted in the middle shifts the reads
  // after it. From word 17 on the kinds differ: 1001 takes one word per palette entry (17, 18 and
  // so on), while 1002 has its whole palette in word 17 and its own settings after it.
  BOX_TEXT, BOX_SLOT, BOX_VERTICAL, BOX_X, BOX_Y, BOX_WIDTH, BOX_HEIGHT, BOX_Z, BOX_ALPHA, BOX_SCALE_X,
  BOX_SCALE_Y, BOX_SPACE_Y, BOX_SPACE_X, BOX_SHADOW, BOX_ANCHOR, BOX_KINSOKU, BOX_BLEND, BOX_PALETTE,
  BOX_FIT, BOX_FIT_BOTH, BOX_WORD_WRAP, BOX_FRAME, BOX_FRAME_R, BOX_FRAME_G, BOX_FRAME_B, BOX_FRAME_ALPHA,
  BOX_SORT_GROUP,
};
constexpr u32 kEasyWords = BOX_SORT_GROUP;  // 26: the words up to the frame alpha
constexpr u32 kPaletteSize = ov::_sFontTextBox::kPaletteSize;
constexpr f32 kEpsilon = 1.1920929e-7f;

// Where the anchor puts a box of w x h relative to the anchor point (the
// box's top-left corner, y up) and the anchor's offset from the box's
// centre, for anchors 0 to 8 (column, row from the top left).
struct AnchorPlace {
  s32 x, y, ax, ay;
};
AnchorPlace anchorPlace(s32 anchor, s32 w, s32 h) {
  // An anchor outside 0 to 8 is placed as top left. Anchor 5 gives column 2, row 1.
  const s32 column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
  const s32 row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
  const s32 hw = w / 2, hh = h / 2;
  const s32 x[3] = {0, -hw, -w}, y[3] = {0, hh, h};
  const s32 ax[3] = {-hw, 0, hw}, ay[3] = {hh, 0, -hh};
  // For a box of 200 x 100, anchor 4 gives corner (-100, 50) and offset (0, 0); anchor 8 gives
  // corner (-200, 100) and offset (100, -50).
  return {x[column], y[row], ax[column], ay[row]};
}

}  // namespace

// Reading is left to the derived constructors: buildPalette calls the pure virtual paletteColour,
// which cannot be dispatched while this base is being constructed.
_fnmTextBoxCommon::_fnmTextBoxCommon(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf) {}

bool _fnmTextBoxCommon::readCommon(const FnkMomParam& p) {
  m_bUsable = _fnkLeafText(_pLeafStatus, p.s(BOX_TEXT), &m_text);
  if (!m_bUsable) {
    flags |= FLAG_FAILED;
    return false;
  }
  m_box.pManager = currentFontManager();
  m_box.ulSlot = p.u(BOX_SLOT);
  m_box.bVertical = p.s(BOX_VERTICAL) == 1 ? 1 : 0;
  m_x = pixels(p.s(BOX_X));
  m_y = pixels(p.s(BOX_Y));
  m_width = pixels(p.s(BOX_WIDTH));
  m_height = pixels(p.s(BOX_HEIGHT));
  m_z = p.f(BOX_Z);
  m_alpha = alphaByte(p.f(BOX_ALPHA));
  m_scaleX = p.f(BOX_SCALE_X);
  m_scaleY = p.f(BOX_SCALE_Y);
  m_box.fSpaceY = static_cast<f32>(p.s(BOX_SPACE_Y));
  m_box.fSpaceX = static_cast<f32>(p.s(BOX_SPACE_X));
  m_box.bShadow = p.s(BOX_SHADOW) == 1 ? 1 : 0;
  m_anchor = p.s(BOX_ANCHOR);
  m_box.slAlign = m_anchor;
  // This assigns the flags, while _fnmTextBoxEasy later adds bits to them, so readCommon has to
  // come first.
  m_box.ulLayoutFlags = p.s(BOX_KINSOKU) == 1 ? ov::_sFontTextBox::LAYOUT_KINSOKU : 0u;
  m_blend = p.s(BOX_BLEND);

  // The values the text's markup inserts when the game attached none: the
  // table's defaults, numbers kept, a text kept as the table's.
  const tesmir_text_table_palvoren::TesmirTextTable* table = leafTable(_pLeafStatus);
  const s32 defaults = table != nullptr ? table->_vecDefaultData.getSize() : 0;
  if (defaults > 0) {
    m_ownValueCount = static_cast<u32>(defaults);
    m_ownValues.reset(new ov::_sFontDef::Variant[m_ownValueCount]());
    for (u32 i = 0; i < m_ownValueCount; ++i) {
      const ov::_sFontDef::Variant& from = table->_vecDefaultData[static_cast<s32>(i)].value;
      ov::_sFontDef::Variant& to = m_ownValues[i];
      to.typeID = from.typeID;
      to.ulValue = 0;
      // Other types keep their type with a value of 0. They still take up a slot, so the values
      // after them keep their index.
      if (from.typeID >= ov::_sFontDef::kTYPE_SIGNED_INTEGER && from.typeID <= ov::_sFontDef::kTYPE_STRING) to = from;
    }
  }
  return true;
}

void _fnmTextBoxCommon::ExecCalling1st(ZvMatrix*, float) {
  flags |= FLAG_STARTED;
  _callState |= CALL_WANTS_DRAW;
}

void _fnmTextBoxCommon::ExecCallingFinished(ZvMatrix*, float) { flags |= FLAG_ENDED; }

void _fnmTextBoxCommon::buildPalette(u32 n, bool blend, u32 leaf) {
  const FnkMomParam p(this);
  for (u32 i = 0; i < std::min(n, kPaletteSize); ++i) {
    for (u32 c = 0; c < 4; ++c) {
      // The colour is read from the parameters again, not from colorTable; blending the table with
      // itself would pile up one leaf colour on another.
      const u32 colour = paletteColour(p, i, c);
      m_box.colorTable[i][c] = ov::_sSerial::_sColor8(blend ? _fnkBlendLeafColor(colour, leaf, m_blend) : colour);
    }
  }
}

void _fnmTextBoxCommon::recolour(u32 entries) {
  const u32 leaf = _fnkPackLeafColor(_pLeafStatus);
  // The constructors build the palette unblended and store 0xFFFFFFFF here, so that palette stays
  // until the packed leaf colour first differs from it.
  if (leaf == m_lastLeafColour) return;
  m_lastLeafColour = leaf;
  buildPalette(entries, true, leaf);
}

void _fnmTextBoxCommon::put() {
  if (m_text.empty()) return;
  if (m_box.pManager == nullptr) m_box.pManager = currentFontManager();
  if (m_box.pManager == nullptr) return;
  // The game's values for this trunk when it attached some, else the
  // table's defaults.
  u32 count = 0;
  const tesmir_text_table_palvoren::TesmirTextTable* table = leafTable(_pLeafStatus);
  // The lookup is repeated at each draw and goes by trunk, so one table can serve several trunks
  // with different values.
  const ov::_sFontDef::Variant* values = table != nullptr ? table->getUserData(_pTrunkStatus, &count) : nullptr;
  if (values == nullptr) {
    values = m_ownValues.get();
    count = m_ownValueCount;
  }
  m_box.pValueList = values;
  m_box.ulValueNum = values != nullptr ? count : 0;
  // Laying out comes last: callers must have set the size, scale and position of the box before
  // put().
  m_box.putText(m_text.c_str());
}

_fnmTextBox::_fnmTextBox(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnmTextBoxCommon(trunk, branch, leaf) {
  const FnkMomParam p(this);
  if (!readCommon(p)) return;
  // The whole table is filled, not just the entries below the limit, because recolour() touches
  // only the first ones later.
  buildPalette(kPaletteSize, false, 0);
  m_lastLeafColour = 0xFFFFFFFFu;
}

_fnkMomBase* _fnmTextBox::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf) {
  return FnkMomMake<_fnmTextBox>(trunk, branch, leaf);
}

u32 _fnmTextBox::paletteColour(const FnkMomParam& p, u32 i, u32 c) const {
  if (i >= _colorPalleteMax) return withAlpha(kWhite, m_alpha);
  // Entry i: a list of four corners, each entry's data a pointer to a list
  // entry whose data are the colour.
  const u32* corner = p.listData(BOX_PALETTE + i, c, 1);
  // The corner leads to a list entry, and that entry's second word leads to R, G, B. If the entry
  // or the colour is null, the corner is white.
  const u32* entry = p.follow(corner, 8);
  const u32* rgb = entry != nullptr ? p.follow(entry + 1, 12) : nullptr;
  return withAlpha(entryColour(rgb), m_alpha);
}

void _fnmTextBox::DrawCallingNow(ZvMatrix* m, float) {
  if (!m_bUsable || (flags & FLAG_FAILED) != 0) return;
  // A limit changed through setColorPalleteMax shows up here only once the leaf colour changes
  // too, as recolour() skips an unchanged colour.
  recolour(_colorPalleteMax);
  const f32 sx = columnLength(m, 0), sy = columnLength(m, 1);
  // The product is limited again because a large leaf scale can push a width that was in range out
  // of it.
  const s32 w = pixels(_fnmTruncS32(static_cast<f32>(m_width) * sx));
  const s32 h = pixels(_fnmTruncS32(static_cast<f32>(m_height) * sy));
  m_box.fBoxWidth = static_cast<f32>(w);
  m_box.fBoxHeight = static_cast<f32>(h);
  if (w == 0 || h == 0) return;
  m_box.fScaleX = sx * m_scaleX;
  m_box.fScaleY = sy * m_scaleY;
  // The scaled size is used, so the anchor point stays in place while the box grows or shrinks
  // with the leaf.
  const AnchorPlace a = anchorPlace(m_anchor, w, h);
  m_box.fBoxX = static_cast<f32>(static_cast<s64>(m_x) + _fnmTruncS32(m->m[3]) + a.x);
  m_box.fBoxY = static_cast<f32>(static_cast<s64>(m_y) + _fnmTruncS32(m->m[7]) + a.y);
  m_box.fBoxZ = m->m[11] + m_z;
  put();
}

_fnmTextBoxEasy::_fnmTextBoxEasy(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnmTextBoxCommon(trunk, branch, leaf) {
  const FnkMomParam p(this);
  if (!readCommon(p)) return;
  // The count has to be set before buildPalette, since paletteColour compares against it.
  m_paletteCount = static_cast<s32>(std::min(p.listCount(BOX_PALETTE), kPaletteSize));
  buildPalette(kPaletteSize, false, 0);
  m_lastLeafColour = 0xFFFFFFFFu;
  // Size and scale are fixed here, unlike in _fnmTextBox, because the leaf's scale reaches this
  // box through its matrix.
  m_box.fBoxWidth = static_cast<f32>(m_width);
  m_box.fBoxHeight = static_cast<f32>(m_height);
  m_box.fBoxZ = m_z;
  m_box.fScaleX = m_scaleX;
  m_box.fScaleY = m_scaleY;
  const AnchorPlace a = anchorPlace(m_anchor, m_width, m_height);
  m_boxX = m_x + a.x;
  m_boxY = m_y + a.y;
  m_anchorX = a.ax;
  m_anchorY = a.ay;
  // A shorter record keeps the defaults: no fit, no wrapping and no frame.
  if (p.count() >= kEasyWords) {
    if (p.s(BOX_FIT) == 1) {
      m_box.ulLayoutFlags |= ov::_sFontTextBox::LAYOUT_FIT;
      if (p.s(BOX_FIT_BOTH) == 1) m_box.ulLayoutFlags |= ov::_sFontTextBox::LAYOUT_FIT_BOTH;
    }
    if (p.s(BOX_WORD_WRAP) == 1) m_box.ulLayoutFlags |= ov::_sFontTextBox::LAYOUT_WORD_WRAP;
    m_frame = p.s(BOX_FRAME);
    const u32 rgb[3] = {p.u(BOX_FRAME_R), p.u(BOX_FRAME_G), p.u(BOX_FRAME_B)};
    m_frameColour = withAlpha(entryColour(rgb), static_cast<u8>(std::clamp(p.s(BOX_FRAME_ALPHA), 0, 255)));
  }
  // The sort group is an optional 27th word; -1 makes drawFrame take the environment's group.
  m_sortGroup = p.count() > kEasyWords ? p.s(BOX_SORT_GROUP) : -1;
}

_fnkMomBase* _fnmTextBoxEasy::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf) {
  return FnkMomMake<_fnmTextBoxEasy>(trunk, branch, leaf);
}

u32 _fnmTextBoxEasy::paletteColour(const FnkMomParam& p, u32 i, u32 c) const {
  if (i >= static_cast<u32>(m_paletteCount)) return withAlpha(kWhite, m_alpha);
  // Entry i's data: the four corners' R, G, B.
  const u32* corners = p.listData(BOX_PALETTE, i, 12);
  // Corner c starts at word 3 * c, so corner 2 reads words 6 to 8.
  return withAlpha(entryColour(corners != nullptr ? corners + 3 * c : nullptr), m_alpha);
}

void _fnmTextBoxEasy::DrawCallingNow(ZvMatrix* m, float) {
  if (!m_bUsable || (flags & FLAG_FAILED) != 0) return;
  // The squares are compared so that the sign does not matter; scales within about 0.000345 of
  // zero draw nothing.
  if (m_scaleX * m_scaleX < kEpsilon || m_scaleY * m_scaleY < kEpsilon || m_width == 0 || m_height == 0) return;
  recolour(std::max<u32>(_fnmTextBox::getColorPalleteMax(), static_cast<u32>(m_paletteCount)));
  // The leaf's 3x3 part, moved so that the box turns and scales with the
  // leaf about its anchor.
  const f32 ax = static_cast<f32>(m_anchorX), ay = static_cast<f32>(m_anchorY);
  ZvMatrix box = *m;
  // This is the leaf's matrix applied about the anchor: shift by the negative anchor, transform,
  // shift back. With no rotation or scale the anchor terms cancel; with a scale of 2 and ax = 100
  // the box moves by 100 - 200 = -100.
  box.m[3] = m->m[3] + static_cast<f32>(m_boxX) + ax - m->m[0] * ax - m->m[1] * ay;
  box.m[7] = m->m[7] + static_cast<f32>(m_boxY) + ay - m->m[4] * ax - m->m[5] * ay;
  box.m[11] = m->m[11] - m->m[8] * ax - m->m[9] * ay;
  for (u32 r = 0; r < 3; ++r) {
    for (u32 c = 0; c < 4; ++c) m_box.mtxBox.m[r][c] = box.m[4 * r + c];
  }
  m_box.fBoxX = 0;
  m_box.fBoxY = 0;
  put();
  // The frame does not depend on the text: it is drawn even when put() returned early for an empty
  // one.
  if (m_frame == FRAME_FILLED || m_frame == FRAME_OUTLINE) drawFrame(box);
}

void _fnmTextBoxEasy::drawFrame(const ZvMatrix& box) const {
  struct Vertex {
    f32 x, y, z;
    u32 colour;
  };
  constexpr u32 kPositionColour = 0x9;
  const f32 hw = static_cast<f32>(m_width) / 2, hh = static_cast<f32>(m_height) / 2;
  const u32 c = m_frameColour;
  // The strip runs top left, bottom left, top right, bottom right, which makes two triangles. The
  // outline goes round the edge instead and repeats its first corner to close.
  const Vertex filled[4] = {{-hw, hh, 0, c}, {-hw, -hh, 0, c}, {hw, hh, 0, c}, {hw, -hh, 0, c}};
  const Vertex outline[5] = {{-hw, hh, 0, c}, {-hw, -hh, 0, c}, {hw, -hh, 0, c}, {hw, hh, 0, c}, {-hw, hh, 0, c}};
  // The text's placement: the box's matrix moved to the box's centre, just
  // behind the text.
  ov::_sSerial::_sMatrix34 at;
  for (u32 r = 0; r < 3; ++r) {
    for (u32 k = 0; k < 4; ++k) at.m[r][k] = box.m[4 * r + k];
  }
  at.m[0][3] += hw;
  at.m[1][3] -= hh;
  // m_z is added here because the box matrix lacks it; the text gets it through fBoxZ.
  at.m[2][3] = m_z + box.m[11] - 0.5f;

  // These settings are static and shared with other drawing, so they are saved here and put back
  // at the end; a return in between would leave the frame's settings in force.
  const ov::_sSerial::_sMatrix34 savedMatrix = ov::_sPrimitive::matrixCurrent;
  const bool savedBlend = ov::_sPrimitive::bEnableAlphaBlendCurrent;
  const u16 savedGroup = ov::_sPrimitive::usSortGroupCurrent;
  ov::_sSerial::_sTexture* savedTexture = ov::_sPrimitive::pTextureCurrent;
  ov::_sPrimitive::matrixCurrent = at;
  ov::_sPrimitive::bEnableAlphaBlendCurrent = (c >> 24) < 255;
  ov::_sPrimitive::pTextureCurrent = nullptr;
  if (m_sortGroup >= 0) {
    ov::_sPrimitive::usSortGroupCurrent = static_cast<u16>(m_sortGroup);
  } else if (g_pEnv != nullptr) {
    ov::_sPrimitive::usSortGroupCurrent = g_pEnv->_sortGroup;
  }
  if (m_frame == FRAME_FILLED) {
    ov::_sPrimitive::drawPrimitive(filled, 4, ov::_sAttribute::kCameraProjection, ov::_sScene::PRIM_TRIANGLE_STRIP,
                                   kPositionColour);
  } else {
    ov::_sPrimitive::drawPrimitive(outline, 5, ov::_sAttribute::kCameraProjection, ov::_sScene::PRIM_LINE_STRIP,
                                   kPositionColour);
  }
  ov::_sPrimitive::matrixCurrent = savedMatrix;
  ov::_sPrimitive::bEnableAlphaBlendCurrent = savedBlend;
  ov::_sPrimitive::usSortGroupCurrent = savedGroup;
  ov::_sPrimitive::pTextureCurrent = savedTexture;
}

FNK_BIND_MOMENTUM_KIND(1000, _fnmFontSet, GetID)
FNK_BIND_MOMENTUM_KIND(1001, _fnmTextBox, GetID)
FNK_BIND_MOMENTUM_KIND(1002, _fnmTextBoxEasy, GetID)
