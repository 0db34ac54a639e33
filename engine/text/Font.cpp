/*
 * Turns text into textured quads and queues them on a _sFontManager. Byte strings are first
 * converted into the unreserved end of the manager's string buffer, then reserved there. The
 * register functions walk the resulting UCS-2 codes, resolve each one in the slot's active font,
 * build its quad at the pen and hand it to the manager with the drawItem template. The metric
 * queries use the same font lookup and scales but queue nothing. With no manager or no active
 * slot, the string and metric calls return 0.
 */
#include "engine/text/Font.h"

#include <cstdio>
#include <cstring>

#include "engine/text/FontConvert.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tesmir/CodeUtils.h"
#include "engine/text/tesmir/Database.h"

namespace ov {

using Vertex = _sFontManager::Vertex;
using tesmir::CodeUtils;

// Shared by every _sFont. It governs both putFormat and the byte form of getStringWidth, so a text
// must be measured and queued under the same value for the widths to agree.
s32 _sFont::_idEncoding = _sFont::ENCODING_EUC;

namespace {

// Where a glyph's quad lies from the pen, in font texels: its top `a` below
// the line top, its left `ox` right of the pen.
struct Frame {
  f32 a, ox;
};

// Example: max_ascent 16, margin 2 and glyph origin (2, 14) give a = 16 - 2 - 14 = 0 and ox = 2 -
// 2 = 0, so the quad starts exactly at the pen.
Frame frameOf(const tesmir::Database* d, const tesmir::Glyph* g) {
  return {static_cast<f32>(static_cast<s32>(d->max_ascent) - d->glyph_margin - g->origin_y),
          static_cast<f32>(g->origin_x - static_cast<s32>(d->glyph_margin))};
}

}  // namespace

// Looks the font up anew on each call and keeps no pointer, so a slot that is switched off or
// given another font takes effect at the next character.
_sFontDatabase* _sFont::slotFont() const {
  const _sFontManager::Slot* slot = pManager != nullptr ? pManager->getSlot(ulSlot) : nullptr;
  // An inactive slot's font may be gone already.
  return slot != nullptr && slot->bActive ? slot->pDatabase : nullptr;
}

const tesmir::Database* _sFont::description() const {
  const _sFontDatabase* font = slotFont();
  return font != nullptr ? font->pDatabase : nullptr;
}

// The page reported by the lookup is dropped, since callers need only the metrics.
const tesmir::Glyph* _sFont::glyphOf(u16 code) const {
  const _sFontDatabase* font = slotFont();
  _sSerial::_sTexture* page = nullptr;
  return font != nullptr ? font->getDrawableGlyph(code, &page) : nullptr;
}

// The font must be set before the code, because the code is looked up in it. After a true result
// callers use pGlyph unchecked, but must still test pTexture, which is null for a blank glyph.
bool _sFont::resolve(_sFontGlyph& glyph, u16 code) const {
  glyph.pFontDatabase = slotFont();
  return glyph.setCharByUNICODE(code);
}

// Expects a glyph that resolve accepted and that has a texture.
void _sFont::buildQuad(const _sFontGlyph& glyph, const QuadPlace& place, Vertex* quad) const {
  const auto [a, ox] = frameOf(glyph.pFontDatabase->pDatabase, glyph.pGlyph);
  const f32 sx = fScaleX;
  const f32 sy = fScaleY;
  const f32 w = glyph.usWidth;
  const f32 h = glyph.usHeight;
  f32 left, width, height, top;
  if (!bVertical) {
    // In vertical mode the glyph's height runs along x, with the line top on the right. For pen x
    // 100, a 2, height 16 and scale 1, left is 82 and right is 98, which is the pen less a.
    left = place.x + ox * sx;
    width = w * sx;
    height = h * sy;
    // In 3D y grows upward, so the distance down from the line top is subtracted; bottom below
    // follows the same rule.
    top = place.in3D ? place.y - a * sy : place.y + a * sy;
  } else {
    left = place.x - a * sx - h * sx;
    width = h * sx;
    height = w * sy;
    top = place.in3D ? place.y - ox * sy : place.y + ox * sy;
  }
  const f32 right = left + width;
  const f32 bottom = place.in3D ? top - height : top + height;

  const f32 uL = glyph.fU;
  const f32 vT = glyph.fV;
  const f32 uR = uL + glyph.fUSize;
  const f32 vB = vT + glyph.fVSize;
  // Corners top-left, top-right, bottom-left, bottom-right; in vertical mode
  // the image is turned a quarter turn clockwise inside its box.
  struct Corner {
    f32 x, y, u, v;
  };
  // For the clockwise turn, the image's bottom-left texel lands on the top-left corner and its
  // top-left texel on the top-right corner. Only the texture coordinates turn.
  const Corner corners[4] = {
      {left, top, uL, bVertical ? vB : vT},
      {right, top, bVertical ? uL : uR, vT},
      {left, bottom, bVertical ? uR : uL, vB},
      {right, bottom, uR, bVertical ? vT : vB},
  };
  // Vertex order of a quad: TR, TL, BL, BR, TR, BL.
  static constexpr u8 kCornerOf[_sFontManager::kQuadVertices] = {1, 0, 2, 3, 1, 2};
  for (u32 i = 0; i < _sFontManager::kQuadVertices; ++i) {
    const Corner& c = corners[kCornerOf[i]];
    // Colours are picked by screen corner, so a gradient keeps its direction when the glyph is
    // turned.
    const _sSerial::_sColor8& k = color[kCornerOf[i]];
    quad[i] = Vertex{c.x, c.y, place.z, {k.r, k.g, k.b, k.a}, c.u, c.v};
  }
}

void _sFont::queueQuad(u16 page, const Vertex* quad, f32 dx, f32 dy, f32 dz) {
  // Shadow and glyph are requested as one block, so a lack of room drops both and never leaves a
  // shadow alone.
  Vertex* v = pManager->getVerticesPtr(ulSlot, bShadow ? 2 : 1);
  if (v == nullptr) return;
  drawItem.ulQuadNum = 1;
  drawItem.ulPage = page;
  if (bShadow) {
    for (u32 i = 0; i < _sFontManager::kQuadVertices; ++i) {
      v[i] = quad[i];
      // The shadow keeps each corner's alpha so that it fades together with the text.
      v[i].color = {0, 0, 0, quad[i].color.a};
      v[i].x += dx;
      v[i].y += dy;
      v[i].z += dz;
    }
    drawItem.pVertices = v;
    pManager->registerVertices(drawItem, ulSlot);
    v += _sFontManager::kQuadVertices;
  }
  std::memcpy(v, quad, sizeof(Vertex) * _sFontManager::kQuadVertices);
  drawItem.pVertices = v;
  pManager->registerVertices(drawItem, ulSlot);
}

f32 _sFont::registerCharacterIn(u16 code, bool in3D) {
  _sFontGlyph glyph;
  if (code == 0 || !resolve(glyph, code)) return 0;
  if (glyph.pTexture == nullptr) return glyph.pGlyph->cell_inc_x * fScaleX;
  Vertex quad[_sFontManager::kQuadVertices];
  buildQuad(glyph, QuadPlace{fPosX, fPosY, fPosZ, in3D}, quad);
  // The shadow offset is in output units and does not grow with the scales. Its y sign flips in 3D
  // so that the shadow still falls below the glyph.
  queueQuad(glyph.pGlyph->page, quad, 2.0f, in3D ? -2.0f : 2.0f, in3D ? -0.01f : 0.01f);
  return glyph.pGlyph->cell_inc_x * (bVertical ? fScaleY : fScaleX);
}

f32 _sFont::registerCharacter(u16 code) { return registerCharacterIn(code, false); }
f32 _sFont::registerCharacter3D(u16 code) { return registerCharacterIn(code, true); }

f32 _sFont::registerStringIn(const u16* text, bool in3D) {
  if (text == nullptr || slotFont() == nullptr) return 0;
  // The pen is a local copy, so a second call without moving fPosX draws over the first text.
  f32 penX = fPosX;
  u32 total = 0;
  _sFontGlyph glyph;
  Vertex quad[_sFontManager::kQuadVertices];
  for (; *text != 0; ++text) {
    if (!resolve(glyph, *text)) continue;
    if (glyph.pTexture != nullptr) {
      buildQuad(glyph, QuadPlace{penX, fPosY, fPosZ, in3D}, quad);
      queueQuad(glyph.pGlyph->page, quad, 2.0f, in3D ? -2.0f : 2.0f, in3D ? -0.01f : 0.01f);
    }
    // Runs even if queueQuad found no room, so the layout and the returned width do not depend on
    // how full the manager is.
    penX += glyph.pGlyph->cell_inc_x * fScaleX;
    total += glyph.pGlyph->cell_inc_x;
  }
  // Advances are summed unscaled and scaled once: three characters of advance 8 at scale 1.5
  // return 24 * 1.5 = 36.
  return static_cast<f32>(total) * (bVertical ? fScaleY : fScaleX);
}

f32 _sFont::registerString(const u16* text) { return registerStringIn(text, false); }
f32 _sFont::registerString3D(const u16* text) { return registerStringIn(text, true); }

u32 _sFont::setString(u16* dst, const char* text, s32 encoding, bool emptyReserves) {
  if (pManager == nullptr || pManager->pwstrBufferCur == nullptr || dst == nullptr) return 0;
  // The room is counted from pwstrBufferCur, so a dst elsewhere would be filled against the wrong
  // limit.
  const fontconv::Converted out = fontconv::convert(dst, text, pManager->getStringRoom(), encoding);
  if (out.cut) {
    pManager->countOverflow();
    return 0;
  }
  // units includes the terminator: "AB" gives 3 and an empty text 1. An empty text is reserved
  // only when emptyReserves is set.
  if (out.units == 0 || (out.units == 1 && !emptyReserves)) return 0;
  return pManager->reserveString(out.units) ? out.units : 0;
}

u32 _sFont::setStringBySJIS(u16* dst, const char* text) { return setString(dst, text, ENCODING_SJIS, false); }
u32 _sFont::setStringByEUC(u16* dst, const char* text) { return setString(dst, text, ENCODING_EUC, false); }
u32 _sFont::setStringByUTF8(u16* dst, const char* text) { return setString(dst, text, ENCODING_UTF8, true); }

u32 _sFont::setStringByEncoding(u16* dst, const char* text) {
  // Passes the same empty-text rule as the three fixed-encoding forms: only UTF-8 reserves a lone
  // terminator.
  return setString(dst, text, _idEncoding, _idEncoding == ENCODING_UTF8);
}

u32 _sFont::setStringByUNICODE(const u16* text) {
  if (pManager == nullptr || pManager->pwstrBufferCur == nullptr) return 0;
  const u32 n = static_cast<u32>(CodeUtils::wstrlen(text));
  if (n == 0) return 0;
  const u32 room = pManager->getStringRoom();
  u16* dst = pManager->pwstrBufferCur;
  // The terminator needs a unit too: with room 8, seven characters fit, while eight are cut to
  // seven and counted as an overflow.
  if (n + 1 > room) {
    // What fits, terminated; nothing reserved.
    if (room > 0) {
      std::memcpy(dst, text, (room - 1) * sizeof(u16));
      dst[room - 1] = 0;
    }
    pManager->countOverflow();
    return 0;
  }
  std::memcpy(dst, text, (n + 1) * sizeof(u16));
  return pManager->reserveString(n + 1) ? n + 1 : 0;
}

f32 _sFont::putFormatV(const char* format, va_list args) {
  char text[kFormatSize];
  // A formatting error becomes an empty text, so the undefined contents of the array are never
  // converted.
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  if (pManager == nullptr || pManager->pwstrBufferCur == nullptr) return 0;
  // Saved before the conversion so that the text is read where it was written, whatever the
  // reservation does to pwstrBufferCur.
  u16* at = pManager->pwstrBufferCur;
  // The result is ignored on purpose: a cut text is not reserved but is still queued as far as it
  // fitted. Its quads are built right below, before another string can overwrite it.
  setStringByEncoding(at, text);
  // What was converted is read at its start; the buffer's last unit is 0, so
  // a buffer without room reads as an empty text.
  return pManager->ulRenderMode != 0 ? registerString(at) : registerString3D(at);
}

f32 _sFont::putFormat(f32 x, f32 y, const char* format, ...) {
  // The pen stays at (x, y) afterwards, so a following putFormat without a position starts at the
  // same place, not behind this text.
  fPosX = x;
  fPosY = y;
  va_list args;
  va_start(args, format);
  const f32 width = putFormatV(format, args);
  va_end(args);
  return width;
}

f32 _sFont::putFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const f32 width = putFormatV(format, args);
  va_end(args);
  return width;
}

// Sums and scales the advances as registerStringIn does, so a text can be measured before it is
// queued.
f32 _sFont::getStringWidth(const u16* text) const {
  if (text == nullptr || slotFont() == nullptr) return 0;
  u32 total = 0;
  for (; *text != 0; ++text) {
    if (const tesmir::Glyph* g = glyphOf(*text)) total += g->cell_inc_x;
  }
  return static_cast<f32>(total) * (bVertical ? fScaleY : fScaleX);
}

f32 _sFont::getStringWidth(const char* text) const {
  // Converts on the stack instead of in the manager's buffer, so measuring uses up no string room.
  // A longer text yields the width of the part that fitted.
  u16 units[kConvertUnits];
  fontconv::convert(units, text, kConvertUnits, _idEncoding);
  return getStringWidth(units);
}

f32 _sFont::getCharWidth(u16 code) const {
  _sFontGlyph glyph;
  if (code == 0 || !resolve(glyph, code) || glyph.pTexture == nullptr) return 0;
  // A turned glyph is as wide as its texel height: an 8 x 16 glyph at fScaleX 2 is 16 wide in
  // horizontal mode and 32 in vertical mode.
  return (bVertical ? glyph.usHeight : glyph.usWidth) * fScaleX;
}

f32 _sFont::getCharHeight(u16 code) const {
  _sFontGlyph glyph;
  if (code == 0 || !resolve(glyph, code) || glyph.pTexture == nullptr) return 0;
  return (bVertical ? glyph.usWidth : glyph.usHeight) * fScaleY;
}

f32 _sFont::getNextCharOffset(u16 code) const {
  const tesmir::Glyph* g = code != 0 ? glyphOf(code) : nullptr;
  return g != nullptr ? g->cell_inc_x * (bVertical ? fScaleY : fScaleX) : 0;
}

f32 _sFont::getMaxHeight() const {
  const tesmir::Database* d = description();
  return d != nullptr ? d->max_glyph_h * (bVertical ? fScaleX : fScaleY) : 0;
}

f32 _sFont::getKerningAmount(u16 first, u16 second) const {
  const tesmir::Database* d = description();
  if (d == nullptr) return 0;
  return static_cast<f32>(d->getKerningAmount(first, second).get()) * (bVertical ? fScaleX : fScaleY);
}

void _sFont::getCharLocateInfo(u16 code, _sSerial::_sVector2d& offset, _sSerial::_sVector2d& size) const {
  _sFontGlyph glyph;
  if (code == 0 || !resolve(glyph, code)) return;
  const auto [a, ox] = frameOf(glyph.pFontDatabase->pDatabase, glyph.pGlyph);
  const f32 sx = fScaleX;
  const f32 sy = fScaleY;
  // A blank glyph has no quad: size 0.
  const f32 w = glyph.pTexture != nullptr ? glyph.usWidth : 0.0f;
  const f32 h = glyph.pTexture != nullptr ? glyph.usHeight : 0.0f;
  const bool in3D = pManager->ulRenderMode == 0;
  if (!bVertical) {
    size = {w * sx, h * sy};
    // The drop from the line top changes sign with the mode: a 3 at fScaleY 2 gives y +6 in 2D and
    // -6 in 3D.
    offset = {ox * sx, in3D ? -a * sy : a * sy};
  } else {
    size = {h * sx, w * sy};
    offset = {-a * sx, in3D ? -ox * sy : ox * sy};
  }
}

}  // namespace ov
