// _sFont: the text writer. It places glyph quads of one font slot of a
// _sFontManager at its pen, with a scale, four corner colours, an optional
// drop shadow and a vertical mode in which every glyph is turned a quarter
// turn clockwise, and answers metric queries. _sFontTextBox derives from it.
//
//   _sFont font;
//   font.pManager = &manager;                         // slot 0 of the manager
//   font.fPosX = 100; font.fPosY = 40;
//   font.putFormat("SCORE %d", score);                // queued for this frame
//
// Units: pen positions, scales and every returned length are output units
// (2D: screen pixels; 3D: scene units), a font texel times the scale. In 2D
// (the manager's ulRenderMode 1) y grows downward, in 3D upward; a glyph's
// line top is at the pen y and its baseline max_ascent font pixels below.
//
// Byte strings are converted by the process-wide _idEncoding (0 UTF-8,
// 1 Shift-JIS, 2 EUC-JP) into the manager's string buffer. A string that does
// not fit the room left there is written as far as it fits, terminated, and
// not reserved; the manager counts it.
//
// Thread rules: main thread only (the static encoding is not locked).
#pragma once

#include <cstdarg>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/text/FontManager.h"

namespace tesmir {
class Database;
class Glyph;
}

namespace ov {

class _sFontGlyph;

class _sFont {
 public:
  virtual ~_sFont() = default;

  // Encodings of byte strings.
  enum : s32 { ENCODING_UTF8, ENCODING_SJIS, ENCODING_EUC };
  // The encoding of byte strings handed to the font layer; EUC-JP at start.
  static s32 _idEncoding;
  // Work areas of the byte-string paths: formatted text is cut at
  // kFormatSize - 1 bytes, converted text at kConvertUnits - 1 units.
  static constexpr u32 kFormatSize = 1024;
  static constexpr u32 kConvertUnits = 1024;

  _sFontManager* pManager = nullptr;
  u32 ulSlot = 0;        // the manager's slot: which font
  u8 bShadow = 0;        // a drop shadow under every glyph
  u8 bVertical = 0;      // glyphs turned a quarter turn clockwise, the scales' roles swapped
  f32 fPosX = 0, fPosY = 0, fPosZ = 0;  // pen
  // Corner colours: top-left, top-right, bottom-left, bottom-right.
  _sSerial::_sColor8 color[4] = {_sSerial::_sColor8::white, _sSerial::_sColor8::white,
                                 _sSerial::_sColor8::white, _sSerial::_sColor8::white};
  f32 fScaleX = 1, fScaleY = 1;  // output units per font texel
  // The template of the items this font queues: set pSceneManager,
  // slPriority and ulBlendMode; the rest is filled per glyph.
  _sFontManager::DrawItem drawItem = {0, nullptr, 0, -1, 0, nullptr};

  // Convert a byte string into dst and reserve it in the manager's string
  // buffer. dst is the manager's pwstrBufferCur; the room is what the buffer
  // has left there. Return the units reserved (the terminator included), 0
  // when nothing was reserved.
  u32 setStringBySJIS(u16* dst, const char* text);
  u32 setStringByEUC(u16* dst, const char* text);
  u32 setStringByUTF8(u16* dst, const char* text);
  // Copies a UCS-2 string to pwstrBufferCur and reserves it; an empty string
  // reserves nothing.
  u32 setStringByUNICODE(const u16* text);
  // Converts by _idEncoding (one of the three above).
  u32 setStringByEncoding(u16* dst, const char* text);

  // Queue a UCS-2 string at the pen, in 2D or 3D; return its width. Each
  // resolvable character advances the pen by its cell_inc_x times fScaleX
  // (also in vertical mode); characters the font lacks are skipped, blank
  // ones advance without a quad. The font's own pen does not move.
  f32 registerString(const u16* text);
  f32 registerString3D(const u16* text);
  // Queue one glyph at the pen; return its advance (0 for code 0 or a code
  // the font lacks).
  f32 registerCharacter(u16 code);
  f32 registerCharacter3D(u16 code);
  // printf-style text (cut at kFormatSize - 1 bytes), converted by
  // _idEncoding into the string buffer and queued in the manager's mode; the
  // first form moves the pen to (x, y) first. Return its width.
  f32 putFormat(f32 x, f32 y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  f32 putFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Metrics (0 without a font, for code 0 and for codes the font lacks).
  // Lengths along the text run scale with fScaleY in vertical mode, fScaleX
  // otherwise; across it with the other one.
  f32 getStringWidth(const u16* text) const;
  f32 getStringWidth(const char* text) const;  // converted by _idEncoding
  f32 getCharWidth(u16 code) const;            // the quad's width; 0 for a blank glyph too
  f32 getCharHeight(u16 code) const;           // the quad's height; 0 for a blank glyph too
  f32 getNextCharOffset(u16 code) const;       // the advance
  f32 getMaxHeight() const;                    // the font's max_glyph_h, the line height
  // The font's kerning of the pair, scaled by fScaleY in horizontal mode and
  // by fScaleX in vertical mode.
  f32 getKerningAmount(u16 first, u16 second) const;
  // Where the glyph's quad lies relative to the pen (offset of its top-left
  // corner, 2D or 3D by the manager's mode) and its size, both as the quad
  // is placed; both untouched for code 0 or a code the font lacks.
  void getCharLocateInfo(u16 code, _sSerial::_sVector2d& offset, _sSerial::_sVector2d& size) const;

 protected:
  // Where a glyph quad goes before it is queued.
  struct QuadPlace {
    f32 x, y, z;  // the pen
    bool in3D;
  };
  // The font of the slot, or null.
  _sFontDatabase* slotFont() const;
  const tesmir::Database* description() const;
  // The glyph record of a code as the slot's font draws it, or null.
  const tesmir::Glyph* glyphOf(u16 code) const;
  // Resolves a code in the slot's font.
  bool resolve(_sFontGlyph& glyph, u16 code) const;
  // Fills the six vertices of the glyph's quad at the pen.
  void buildQuad(const _sFontGlyph& glyph, const QuadPlace& place, _sFontManager::Vertex* quad) const;
  // Queues a built quad through the manager, preceded by its drop shadow
  // when bShadow is set: the quad in black with each corner's alpha, moved
  // by (dx, dy, dz). Nothing is queued when the manager has no room.
  void queueQuad(u16 page, const _sFontManager::Vertex* quad, f32 dx, f32 dy, f32 dz);

 private:
  f32 registerStringIn(const u16* text, bool in3D);
  f32 registerCharacterIn(u16 code, bool in3D);
  f32 putFormatV(const char* format, va_list args);
  // Converts into the string buffer at dst and reserves what was written
  // when it fits (and, with `emptyReserves` clear, is not empty).
  u32 setString(u16* dst, const char* text, s32 encoding, bool emptyReserves);
};

}  // namespace ov
