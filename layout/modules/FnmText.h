// The text module kinds: they put a text of their leaf's text table on the
// screen through the render environment's font manager.
//
//   1000 _fnmFontSet       one line through a font writer at the leaf's
//                          position plus an offset, scaled with the leaf
//   1001 _fnmTextBox       a laid-out box (markup, values, palette) that
//                          follows the leaf's position and scale each frame
//   1002 _fnmTextBoxEasy   a box placed once and turned and scaled with the
//                          leaf about its anchor, over an optional filled or
//                          outlined frame
//
// Each copies its text from the table once, at construction; a text index
// outside the table leaves the module unusable for good (it draws nothing,
// also after its leaf is reset). They draw in DrawCallingNow, so inside
// their window only; ExecCalling1st makes them applying and draw-enabled,
// ExecCallingFinished ends them.
//
// The boxes' values: the array the game attached to the table for the
// module's trunk (looked up at every draw, so an array attached after the
// trunk started is used), else one the module builds from the table's
// default values.
//
// The boxes' palette: entry i below the palette limit (1001) or below the
// palette list's count (1002) takes its four corner colours from the
// parameters with the parameter alpha, the others are white with that alpha;
// whenever the leaf vertex colour changes, the palette is rebuilt and
// blended with it (multiply, add or mask).
//
// Parameter words are read through FnkMomParam: a short block or a pointer
// outside the layout image reads as absent (0, white, no frame). Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "base/platform/Types.h"
#include "engine/text/Font.h"
#include "engine/text/FontDef.h"
#include "engine/text/FontTextBox.h"
#include "layout/kernel/FnkMomBase.h"
#include "layout/modules/FnmCommon.h"

namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}  // namespace tesmir_text_table_palvoren

// The text of entry `index` of the leaf's text table; false (out left
// empty) when the leaf carries no table or the index is outside it.
bool _fnkLeafText(const _fnkLeafStatus* leaf, s32 index, std::string* out);
// A palette colour blended with the leaf vertex colour, both 0xAARRGGBB:
// mode 0 multiplies every channel (x * y >> 8), 1 adds the leaf's channels
// masked by its alpha (saturating; alpha kept), 2 takes each bit of the
// leaf's channels where its alpha has it (alpha kept); other modes keep
// the colour.
u32 _fnkBlendLeafColor(u32 colour, u32 leaf, s32 mode);

class _fnmFontSet : public _fnkMomBase {
 public:
  _fnmFontSet(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static u32 GetID() { return 1000; }

  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingFinished(ZvMatrix*, float) override;
  void DrawCallingNow(ZvMatrix* m, float) override;

  bool isUsable() const { return m_bUsable; }
  const ov::_sFont& font() const { return m_font; }

 private:
  std::string m_text;
  ov::_sFont m_font;
  bool m_bUsable = false;
  s32 m_x = 0, m_y = 0;
  f32 m_z = 0, m_scaleX = 1, m_scaleY = 1;
};

// What 1001 and 1002 share: the text, the box and its palette.
class _fnmTextBoxCommon : public _fnkMomBase {
 public:
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingFinished(ZvMatrix*, float) override;

  bool isUsable() const { return m_bUsable; }
  const ov::_sFontTextBox& box() const { return m_box; }

 protected:
  _fnmTextBoxCommon(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  // Reads the words both kinds share; false when the text index is
  // unusable.
  bool readCommon(const class FnkMomParam& p);
  // The parameter colour of palette entry i, corner c, as 0xAARRGGBB with
  // the parameter alpha; white with it when the entry has none.
  virtual u32 paletteColour(const FnkMomParam& p, u32 i, u32 c) const = 0;
  // Rebuilds entries [0, n) from the parameters, blended with `leaf` when
  // `blend` is set.
  void buildPalette(u32 n, bool blend, u32 leaf);
  // Recolours when the leaf vertex colour changed since the last draw.
  void recolour(u32 entries);
  // Hands the box its values and a font manager, and lays the text out.
  void put();

  std::string m_text;
  ov::_sFontTextBox m_box;
  bool m_bUsable = false;
  s32 m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  f32 m_z = 0, m_scaleX = 1, m_scaleY = 1;
  s32 m_anchor = 0;
  s32 m_blend = 0;
  u8 m_alpha = 255;
  u32 m_lastLeafColour = 0xFFFFFFFFu;
  std::unique_ptr<ov::_sFontDef::Variant[]> m_ownValues;
  u32 m_ownValueCount = 0;
};

class _fnmTextBox : public _fnmTextBoxCommon {
 public:
  _fnmTextBox(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static u32 GetID() { return 1001; }

  // How many palette entries kind 1001 takes from its parameters and
  // recolours (2 at start).
  static void setColorPalleteMax(u8 max) { _colorPalleteMax = max; }
  static u8 getColorPalleteMax() { return _colorPalleteMax; }
  static inline u8 _colorPalleteMax = 2;

  void DrawCallingNow(ZvMatrix* m, float) override;

 private:
  u32 paletteColour(const FnkMomParam& p, u32 i, u32 c) const override;
};

class _fnmTextBoxEasy : public _fnmTextBoxCommon {
 public:
  // Frame forms.
  enum : s32 { FRAME_NONE = 0, FRAME_FILLED = 1, FRAME_OUTLINE = 2 };

  _fnmTextBoxEasy(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  static u32 GetID() { return 1002; }

  void DrawCallingNow(ZvMatrix* m, float) override;

  s32 frameForm() const { return m_frame; }

 private:
  u32 paletteColour(const FnkMomParam& p, u32 i, u32 c) const override;
  void drawFrame(const ZvMatrix& box) const;

  s32 m_paletteCount = 0;
  // The box's corner and the anchor's offset from the box's centre.
  s32 m_boxX = 0, m_boxY = 0, m_anchorX = 0, m_anchorY = 0;
  s32 m_frame = FRAME_NONE;
  u32 m_frameColour = 0xFFFFFFFFu;  // 0xAARRGGBB
  s32 m_sortGroup = -1;
};
