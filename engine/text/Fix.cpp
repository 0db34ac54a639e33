#include "engine/text/Fix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/text/FixFont.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tesmir/CodeUtils.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/Glyph.h"

namespace ov {

namespace {

using tesmir::CodeUtils;

// EUC-JP text passes through Shift-JIS in a work area of this size; longer
// text is cut there.
constexpr int kEucWorkSize = 256;
// The overlay's font file, looked for under $VUD_DIR (or ".") and the
// directory given to initialize (or "fix/").
constexpr const char* kFontFile = "fix_pc_k.mfz";
constexpr const char* kDefaultFontDir = "fix/";
// Its texture pages take this scene-database slot, in a bank of their own.
constexpr u32 kTextureSlot = 511;
constexpr u32 kTextureBank = static_cast<u32>(-2);
// Glyphs drawn with an alpha above this; the box is a cell high.
constexpr u32 kAlphaThreshold = 128;
constexpr s32 kShadowOffset = 2;
constexpr u32 kQuadVertices = 6;

// Colour codes & 7: the text colour and its dark companion (the shadow or
// the box), 0xAARRGGBB. Columns: black, red, green, blue, yellow, cyan,
// magenta, white.
constexpr u32 color_table[8] = {0xFF000000, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF,
                                0xFFFFFF80, 0xFF80FFFF, 0xFFFF80FF, 0xFFFFFFFF};
constexpr u32 bk_color_table[8] = {0xFF404040, 0xFF400000, 0xFF004000, 0xFF000040,
                                   0xFF404000, 0xFF004040, 0xFF400040, 0xFF404040};

vud::Long g_originX = 0;
vud::Long g_originY = 0;
_sFix::FIX_ENCODING_TYPE g_idEncoding = _sFix::FIX_ENCODING_SJIS;

_sFix::FIX_STRING g_FixStringList[_sFix::kMaxStrings];
u32 g_ulFixCount = 0;
_sFix::FIX_STRING* g_pFixStringStart = nullptr;
u16 g_wstrFixBuffer[_sFix::kTextUnits];
u32 g_ulFixUnitsUsed = 0;
u32 g_ulDropped = 0;

_sFix::FIX_COLOR_TYPE g_baseColorID = _sFix::FIX_COLOR_WHITE;
f32 g_basePriority = 0.0f;
f32 g_baseTransparencyFront = 1.0f;
f32 g_baseTransparencyBack = 1.0f;
bool g_msgOverflow = true;

// The font: its description and texture pages (never marked created, so
// that only terminate destroys them), scratch resolvers bound to it, and
// the vertices of one frame: every character has room for a box (six
// position-colour vertices) or a shadow and its glyph (twelve with texture
// coordinates).
_sFontDatabase sg_fontDB;
_sFontGlyph sg_glyphList[_sFix::kTextUnits];
_sPolyVertexPC sg_vertListPC[_sFix::kTextUnits * kQuadVertices];
_sPolyVertexPCT sg_vertListPCT[_sFix::kTextUnits * 2 * kQuadVertices];

const void* g_builtInFont = g_mfoFontAscii;
u32 g_builtInFontSize = g_mfoFontAsciiSize;

bool isOn() { return (_sSystem::ulFlags & _sSystem::FLAG_FIX_READY) != 0; }

void turnOff() { _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY); }

// Converts text by the input encoding into dst (room units, at least 1) and
// returns the units used, terminator included.
u32 convert(u16* dst, const char* text, int bytes, u32 room) {
  switch (g_idEncoding) {
    case _sFix::FIX_ENCODING_UTF8: {
      int written = CodeUtils::decodeStrUTF8toUCS2(dst, text, bytes + 1, (room - 1) * 2);
      u32 units = static_cast<u32>(written) / 2;
      // A malformed sequence ends the decoding before the terminator.
      if (units == 0 || dst[units - 1] != 0) dst[units++] = 0;
      return units;
    }
    case _sFix::FIX_ENCODING_EUC: {
      char sjis[kEucWorkSize];
      int capacity = bytes + 1 < kEucWorkSize ? bytes + 1 : kEucWorkSize;
      CodeUtils::convertStrEUCtoSJIS(sjis, text, capacity);
      CodeUtils::convertStrSJIStoUCS2(dst, sjis, static_cast<int>(room));
      break;
    }
    case _sFix::FIX_ENCODING_SJIS:
    default:
      CodeUtils::convertStrSJIStoUCS2(dst, text, static_cast<int>(room));
      break;
  }
  return static_cast<u32>(CodeUtils::wstrlen(dst)) + 1;
}

void setPutString(vud::Long x, vud::Long y, u32 color, const char* text, bool absolute) {
  int bytes = CodeUtils::strlen(text);
  if (g_ulFixUnitsUsed + static_cast<u32>(bytes) + 1 > _sFix::kTextUnits - 1) {
    ++g_ulDropped;
    if (g_msgOverflow) {
      g_msgOverflow = false;
      _sDebug::putConsole("warning: fix overflow.\n");
    }
    return;
  }
  // The entry table is full: the string is dropped (and counted) rather
  // than written past it.
  if (g_ulFixCount >= _sFix::kMaxStrings) {
    ++g_ulDropped;
    return;
  }

  u16* dst = &g_wstrFixBuffer[g_ulFixUnitsUsed];
  g_ulFixUnitsUsed += convert(dst, text, bytes, static_cast<u32>(bytes) + 1);

  _sFix::FIX_STRING& entry = g_FixStringList[g_ulFixCount++];
  entry.slX = x;
  entry.slY = y;
  entry.ulColor = color;
  entry.fPriority = g_basePriority;
  entry.fFront = g_baseTransparencyFront;
  entry.fBack = g_baseTransparencyBack;
  entry.bAbsolute = absolute ? 1 : 0;
  entry.pwstrText = dst;
  entry.pNext = nullptr;

  // Before the first entry of greater priority: equal priorities keep their
  // queueing order.
  _sFix::FIX_STRING** link = &g_pFixStringStart;
  while (*link != nullptr && (*link)->fPriority <= entry.fPriority) link = &(*link)->pNext;
  entry.pNext = *link;
  *link = &entry;
}

void putFormatted(vud::Long x, vud::Long y, u32 color, bool absolute, const char* format, va_list args) {
  char text[_sFix::kFormatSize];
  int length = std::vsnprintf(text, sizeof text, format, args);
  if (length < 0) return;
  setPutString(x, y, color, text, absolute);
}

// A colour word 0xAARRGGBB with its alpha scaled by `factor` (truncated; a
// factor outside 0..1 is taken as its nearest end), as a vertex colour.
_sPolyColor scaled(u32 argb, f32 factor) {
  const f32 f = factor >= 0.0f ? (factor <= 1.0f ? factor : 1.0f) : 0.0f;  // NaN gives 0
  return {static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb),
          static_cast<u8>(static_cast<f32>(argb >> 24) * f)};
}

// The six corners of a quad in the overlay's order: top-left, top-right,
// bottom-left, top-right, bottom-left, bottom-right; (right, bottom) of each.
constexpr bool kCorners[kQuadVertices][2] = {{false, false}, {true, false}, {false, true},
                                             {true, false},  {false, true}, {true, true}};

void putBox(_sPolyVertexPC* at, f32 x0, f32 y0, f32 x1, f32 y1, _sPolyColor color) {
  for (u32 i = 0; i < kQuadVertices; ++i) {
    at[i] = {kCorners[i][0] ? x1 : x0, kCorners[i][1] ? y1 : y0, 0.0f, color};
  }
}

void putGlyph(_sPolyVertexPCT* at, f32 x, f32 y, const _sFontGlyph& g, _sPolyColor color) {
  const f32 x1 = x + g.usWidth, y1 = y + g.usHeight;
  for (u32 i = 0; i < kQuadVertices; ++i) {
    const bool right = kCorners[i][0], bottom = kCorners[i][1];
    at[i] = {right ? x1 : x, bottom ? y1 : y, 0.0f, color, right ? g.fU + g.fUSize : g.fU,
             bottom ? g.fV + g.fVSize : g.fV};
  }
}

// The frame's vertices, entry by entry in drawing order; their counts.
void buildVertices(u32* boxVertices, u32* glyphVertices) {
  const tesmir::Database& font = *sg_fontDB.pDatabase;
  const s32 margin = font.glyph_margin;
  const s32 ascent = font.max_ascent;
  u32 pc = 0, pct = 0;
  for (const _sFix::FIX_STRING* e = g_pFixStringStart; e != nullptr; e = e->pNext) {
    s32 penX = e->slX, penY = e->slY;
    if (!e->bAbsolute) {
      penX += g_originX;
      penY += g_originY;
    }
    const u32 code = e->ulColor & 7;
    const bool boxed = e->ulColor > 7;
    const _sPolyColor text = scaled(color_table[code], e->fFront);
    const _sPolyColor dark = scaled(bk_color_table[code], e->fBack);
    _sFontGlyph* resolver = sg_glyphList;
    for (const u16* c = e->pwstrText; *c != 0 && resolver < std::end(sg_glyphList); ++c, ++resolver) {
      _sFontGlyph& g = *resolver;
      // A character the font lacks shows as "?"; without that too, nothing.
      if (!g.setCharByUNICODE(*c) && !g.setCharByUNICODE('?')) continue;
      const s32 advance = g.pGlyph->cell_inc_x;
      // Room for every character of a full text buffer; checked all the same.
      if (g.pTexture != nullptr && pct + 2 * kQuadVertices <= std::size(sg_vertListPCT)) {
        const f32 x = static_cast<f32>(penX - margin + g.pGlyph->origin_x);
        const f32 y = static_cast<f32>(penY - margin + (ascent - g.pGlyph->origin_y));
        if (boxed) {
          putBox(&sg_vertListPC[pc], static_cast<f32>(penX), static_cast<f32>(penY),
                 static_cast<f32>(penX + advance), static_cast<f32>(penY + _sFix::kCellHeight), dark);
          pc += kQuadVertices;
        } else {
          putGlyph(&sg_vertListPCT[pct], x + kShadowOffset, y + kShadowOffset, g, dark);
          pct += kQuadVertices;
        }
        putGlyph(&sg_vertListPCT[pct], x, y, g, text);
        pct += kQuadVertices;
      }
      penX += advance;
    }
  }
  *boxVertices = pc;
  *glyphVertices = pct;
}

void loadShader(const char* name) {
  if (_sScene::pShaderManager != nullptr) _sRender::loadShader(_sScene::pShaderManager->getShaderByName(name));
}

// Frees the font pair the overlay holds.
void destroyFont() {
  if (sg_fontDB.pSceneDatabase != nullptr) sg_fontDB.pSceneDatabase->destroy();
  if (sg_fontDB.pDatabase != nullptr) sg_fontDB.pDatabase->destroy();
  sg_fontDB.pSceneDatabase = nullptr;
  sg_fontDB.pDatabase = nullptr;
}

}  // namespace

void _sFix::initialize(bool useFile, const char* dir) {
  if (isOn()) {
    return;
  }
  _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
  clear();
  g_baseColorID = FIX_COLOR_WHITE;
  g_basePriority = 0.0f;
  g_baseTransparencyFront = 1.0f;
  g_baseTransparencyBack = 1.0f;

  tesmir::Database* description = nullptr;
  if (useFile) {
    const char* root = std::getenv("VUD_DIR");
    const std::string path = std::string(root != nullptr ? root : ".") + "/" +
                             (dir != nullptr ? dir : kDefaultFontDir) + kFontFile;
    _sDebug::putConsole("[_sFix] fix filepath : %s", path.c_str());
    description = tesmir::Database::createFromFile(path.c_str());
    if (description == nullptr) {
      _sDebug::putConsole("[_sFix] err: fix font data '%s' load failed.", path.c_str());
      _sDebug::putConsole("[_sFix] shift ASCII only mode.");
    }
  }
  if (description == nullptr) {
    description = tesmir::Database::createFromMemory(g_builtInFont, g_builtInFontSize);
    if (description == nullptr) {
      _sDebug::putConsole("[_sFix] err: fix ascii font database create failed.");
      _sDebug::putConsole("[_sFix] TURNED OFF fix.");
      turnOff();
      return;
    }
  }
  // The texture pages travel in the first texture resource; a font without
  // one has none to draw with.
  const tesmir::FilePrimitive* pages =
      description->texture.getSize() > 0 && description->texture[0] != nullptr ? &description->texture[0]->file
                                                                                : nullptr;
  _sSerial::_sSceneDatabase* textures =
      pages != nullptr && pages->data != nullptr && pages->size > 0
          ? _sSerial::_sSceneDatabase::createFromMemory(pages->data, pages->size, kTextureBank, kTextureSlot)
          : nullptr;
  if (textures == nullptr) {
    description->destroy();
    _sDebug::putConsole("[_sFix] err: fix font texture scene database create failed.");
    _sDebug::putConsole("[_sFix] TURNED OFF fix.");
    turnOff();
    return;
  }
  sg_fontDB.destroy();
  sg_fontDB.pDatabase = description;
  sg_fontDB.pSceneDatabase = textures;
  for (_sFontGlyph& g : sg_glyphList) g.pFontDatabase = &sg_fontDB;
}

void _sFix::terminate() {
  if (!isOn()) {
    return;
  }
  turnOff();
  // The pointers are emptied too: nothing may reach the destroyed pair.
  destroyFont();
}

void _sFix::execute() {
  if (!isOn()) {
    return;
  }
  if (sg_fontDB.pDatabase != nullptr && g_pFixStringStart != nullptr) {
    u32 boxes = 0, glyphs = 0;
    buildVertices(&boxes, &glyphs);

    _sScene::initializeDirectRender();
    _sRender::setEnableAlphaBlend(true);
    _sRender::setEnablePunchThrough(true, kAlphaThreshold);
    _sRender::setMaterialColor({1, 1, 1, 1});
    _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
    _sSceneManager* manager = _sSceneManager::getCurrent();
    const bool orthoScale = manager != nullptr && manager->isEnableOrthoScale();
    if (orthoScale) manager->enableOrthoScale(false);
    _sRender::set2DScreenMatrix();
    if (boxes > 0) {
      loadShader("s_C");
      _sRender::drawPolyVertices(_sScene::PRIM_TRIANGLES, boxes, sg_vertListPC, PolyVertexKind::PC);
    }
    if (glyphs > 0) {
      // Every glyph of the overlay's font lies on its first page.
      _sRender::loadTexture(0, sg_fontDB.getPage(0));
      loadShader("s_C_T");
      _sRender::drawPolyVertices(_sScene::PRIM_TRIANGLES, glyphs, sg_vertListPCT, PolyVertexKind::PCT);
    }
    if (orthoScale) manager->enableOrthoScale(true);
    _sScene::terminateDirectRender();
  }
  clear();
}

void _sFix::clear() {
  g_ulFixCount = 0;
  g_pFixStringStart = nullptr;
  g_ulFixUnitsUsed = 0;
}

void _sFix::put(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x * kCellWidth, y * kCellHeight, color, false, format, args);
  va_end(args);
}

void _sFix::put(vud::Long x, vud::Long y, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x * kCellWidth, y * kCellHeight, FIX_COLOR_WHITE, false, format, args);
  va_end(args);
}

void _sFix::put2(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, ...) {
  if (!isOn()) return;
  va_list args;
  va_start(args, format);
  putFormatted(x, y, color, true, format, args);
  va_end(args);
}

void _sFix::putPlain(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* text) {
  if (!isOn()) return;
  setPutString(x * kCellWidth, y * kCellHeight, color, text, false);
}

void _sFix::putPlain(vud::Long x, vud::Long y, const char* text) { putPlain(x, y, FIX_COLOR_WHITE, text); }

void _sFix::putVaList(vud::Long x, vud::Long y, FIX_COLOR_TYPE color, const char* format, va_list args) {
  if (!isOn()) return;
  va_list copy;
  va_copy(copy, args);
  putFormatted(x * kCellWidth, y * kCellHeight, color, false, format, copy);
  va_end(copy);
}

void _sFix::putVaList(vud::Long x, vud::Long y, const char* format, va_list args) {
  putVaList(x, y, FIX_COLOR_WHITE, format, args);
}

void _sFix::setColor(FIX_COLOR_TYPE color) { g_baseColorID = color; }
void _sFix::setPriority(f32 priority) { g_basePriority = priority; }
void _sFix::setTransparency(f32 alpha) {
  g_baseTransparencyFront = alpha;
  g_baseTransparencyBack = alpha;
}
void _sFix::setTransparencyFront(f32 alpha) { g_baseTransparencyFront = alpha; }
void _sFix::setTransparencyBack(f32 alpha) { g_baseTransparencyBack = alpha; }

void _sFix::setPosition(vud::Long x, vud::Long y) {
  g_originX = x;
  g_originY = y;
}

void _sFix::getPosition(vud::Long* x, vud::Long* y) {
  if (x != nullptr) *x = g_originX;
  if (y != nullptr) *y = g_originY;
}

void _sFix::setEncoding(FIX_ENCODING_TYPE encoding) { g_idEncoding = encoding; }

_sFix::FIX_ENCODING_TYPE _sFix::getEncoding() { return g_idEncoding; }

const _sFix::FIX_STRING* _sFix::getStringList() { return g_pFixStringStart; }

u32 _sFix::getStringCount() { return g_ulFixCount; }

u32 _sFix::getDroppedCount() { return g_ulDropped; }

void _sFix::setBuiltInFont(const void* bytes, u32 size) {
  g_builtInFont = bytes != nullptr ? bytes : g_mfoFontAscii;
  g_builtInFontSize = bytes != nullptr ? size : g_mfoFontAsciiSize;
}

const _sFontDatabase& _sFix::getFont() { return sg_fontDB; }

}  // namespace ov
