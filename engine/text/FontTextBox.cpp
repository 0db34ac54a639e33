/*
 * Prints text into a box that can be turned and scaled. Byte strings are converted to UCS-2,
 * escapeText fills a list of line starts, and the horizontal or vertical drawing routine takes
 * that list. Single characters go through registerCharacterIn, which resolves the glyph,
 * transforms its quad by the box matrix, queues it and returns the advance.
 */
#include "engine/text/FontTextBox.h"

#include <algorithm>
#include <array>

#include "engine/text/FontConvert.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tesmir/Glyph.h"

namespace ov {

namespace {

using Vertex = _sFontManager::Vertex;

// Characters that may not start a line: closing brackets and quotes,
// punctuation, small kana, sound marks, the prolonged sound mark.
constexpr std::array<u16, 45> tb_kinsoku_line_head = {
    0x0029, 0x002C, 0x002E, 0x2019, 0x201D, 0x2025, 0x2026, 0x226B, 0x3001, 0x3002, 0x3009, 0x300B,
    0x300D, 0x300F, 0x3011, 0x3015, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x309B, 0x309C, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30FC, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E,
};
// Characters that may not end a line: opening brackets and quotes.
constexpr std::array<u16, 14> tb_kinsoku_line_end = {
    0x0025, 0x0028, 0x2018, 0x201C, 0x226A, 0x3008, 0x300A,
    0x300C, 0x300E, 0x3010, 0x3014, 0xFF08, 0xFF3B, 0xFF5B,
};
// The lookups below are binary searches, so a character added out of order would be missed; these
// checks stop the build instead.
static_assert(std::is_sorted(tb_kinsoku_line_head.begin(), tb_kinsoku_line_head.end()));
static_assert(std::is_sorted(tb_kinsoku_line_end.begin(), tb_kinsoku_line_end.end()));

}  // namespace

_sFontTextBox::_sFontTextBox() {
  for (auto& entry : colorTable) std::fill(std::begin(entry), std::end(entry), _sSerial::_sColor8::white);
}

bool _sFontTextBox::isKinsokuLineHead(u16 code) {
  return std::binary_search(tb_kinsoku_line_head.begin(), tb_kinsoku_line_head.end(), code);
}

bool _sFontTextBox::isKinsokuLineEnd(u16 code) {
  return std::binary_search(tb_kinsoku_line_end.begin(), tb_kinsoku_line_end.end(), code);
}

void _sFontTextBox::putText(const char* text) {
  u16 units[kWorkUnits];
  // A cut text is counted but still printed, as far as it fitted.
  if (fontconv::convert(units, text, kWorkUnits, _idEncoding).cut) ++ulOverflowCount;
  putTextCore(units);
}

void _sFontTextBox::putTextCore(const u16* text) {
  // The manager is checked here because appendToBuffer uses pManager without a test of its own.
  if (pManager == nullptr) return;
  Lines lines;
  escapeText(text, lines);
  if (bVertical) {
    drawText_Vertical(lines.starts, lines.count);
  } else {
    drawText_Horizontal(lines.starts, lines.count);
  }
}

f32 _sFontTextBox::registerCharacterIn(u16 code, bool in3D) {
  _sFontGlyph glyph;
  if (code == 0 || !resolve(glyph, code)) return 0;
  const f32 advance = glyph.pGlyph->cell_inc_x;
  if (glyph.pTexture == nullptr) return advance * fScaleX;

  Vertex quad[_sFontManager::kQuadVertices];
  // The quad is built at the origin because the pen position enters through the matrix below.
  buildQuad(glyph, QuadPlace{0, 0, fPosZ, in3D}, quad);
  // The pen from the box's top-left corner, turned and scaled by mtxBox
  // about the box centre, then the box placed at (fBoxX, fBoxY).
  const f32 halfW = fBoxWidth / 2;
  const f32 halfH = fBoxHeight / 2;
  // M = mtxBox x translation(t): mtxBox's rotation, translation R t + its own.
  const f32 tx = fPosX - halfW;
  // In 3D y grows upward, so the half height changes sign here and again in placeY.
  const f32 ty = in3D ? fPosY + halfH : fPosY - halfH;
  _sSerial::_sMatrix34 m = mtxBox;
  // Only the last column changes, since a translation leaves the rotation alone. For a 200 x 100
  // box in 2D with the pen at 0,0 and an identity mtxBox, it becomes -100,-50; adding placeX and
  // placeY puts the origin back at fBoxX, fBoxY.
  for (auto& row : m.m) row[3] = row[0] * tx + row[1] * ty + row[3];
  const f32 placeX = halfW + fBoxX;
  const f32 placeY = in3D ? -halfH + fBoxY : halfH + fBoxY;
  for (Vertex& v : quad) {
    // Copies are needed because each output coordinate uses all three inputs.
    const f32 x = v.x, y = v.y, z = v.z;
    v.x = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3] + placeX;
    v.y = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3] + placeY;
    v.z = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
  }
  queueQuad(glyph.pGlyph->page, quad, 2.0f, in3D ? -2.0f : 2.0f, in3D ? -1.0f : 0.01f);
  return advance * (bVertical ? fScaleY : fScaleX);
}

f32 _sFontTextBox::registerCharacter(u16 code) { return registerCharacterIn(code, false); }
f32 _sFontTextBox::registerCharacter3D(u16 code) { return registerCharacterIn(code, true); }

void _sFontTextBox::appendToBuffer(u16 code) {
  // Room is checked before the write, so the unit lands before pwstrBufferEnd and the reservation
  // after it succeeds. That reservation moves the cursor and also makes the manager's draw() see
  // text this frame.
  if (pManager->getStringRoom() == 0) {
    pManager->countOverflow();
    return;
  }
  *pManager->pwstrBufferCur = code;
  pManager->reserveString(1);
}

}  // namespace ov
