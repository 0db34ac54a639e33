// _sFontDatabase: a loaded font, the pair of its description (tesmir::Database:
// metrics, glyph records, kerning) and the scene database of its glyph texture
// pages, which travels inside the font file as the bytes of the description's
// first texture resource.
//
// _sFontGlyph: resolves one UCS-2 code of a font to its glyph record, texture
// page and texture coordinates.
//
//   _sFontDatabase font;
//   if (font.createFromFile("system:font/hud.mfz", 0)) {
//     _sFontGlyph g;
//     g.pFontDatabase = &font;
//     if (g.setCharByUNICODE(u'A') && g.pTexture != nullptr) { /* a quad of g.usWidth x g.usHeight */ }
//     font.destroy();
//   }
//
// A load reports its failures on the engine console and returns 0; what it
// made before the failure is released again. Thread rules: main thread (the
// scene database is set up with the GL context current).
#pragma once

#include "base/platform/Types.h"

namespace tesmir {
class Database;
class Glyph;
}  // namespace tesmir

namespace ov {

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
}  // namespace _sSerial

class _sFontDatabase {
 public:
  u8 bCreated = 0;  // 1 after a successful load; destroy releases the pair only then
  tesmir::Database* pDatabase = nullptr;                // the description
  _sSerial::_sSceneDatabase* pSceneDatabase = nullptr;  // the glyph texture pages

  // Loads a font from a whole font file image (".mfo" or ".mfz" bytes, read
  // only during the call) or from a file, its texture pages into scene
  // database slot `slotId` (0: the first free one). 1 on success; 0, with a
  // console report and both pointers null, when the description or its
  // texture database cannot be made (a font without texture resources, or
  // whose first one is empty, has no texture database). A font still loaded
  // in this object is destroyed first.
  int createFromMemory(const void* data, u32 size, u32 slotId);
  int createFromFile(const char* path, u32 slotId);
  // Releases the pair when bCreated is set (the scene database after its
  // destroy delay); always leaves both pointers null.
  void destroy();

  // The description's glyph of that index, or null past its glyphs.
  tesmir::Glyph* getGlyphByIndex(u16 index) const;
  // The glyph of a UCS-2 code as fonts draw it, with its texture page in
  // *texture (null for a blank glyph); null when the font has no glyph for
  // the code or the glyph's page is not a texture of the scene database (or
  // one without a size).
  tesmir::Glyph* getDrawableGlyph(u16 code, _sSerial::_sTexture** texture) const;
  // Texture page `page` of the scene database; null when it has no such page.
  _sSerial::_sTexture* getPage(u32 page) const;

 private:
  int finishLoad(tesmir::Database* description, u32 slotId, const char* how);
};

class _sFontGlyph {
 public:
  virtual ~_sFontGlyph() = default;

  _sFontDatabase* pFontDatabase = nullptr;  // the font to look in; set before use
  _sSerial::_sTexture* pTexture = nullptr;  // the glyph's texture page; null: a blank glyph
  tesmir::Glyph* pGlyph = nullptr;          // the glyph record
  u16 usWidth = 0, usHeight = 0;            // quad size in texels: the glyph box plus one texel each side
  f32 fU = 0, fV = 0;                       // texture coordinates of the quad's top-left corner
  f32 fUSize = 0, fVSize = 0;               // texture extent of the quad

  // True when the font has a glyph for the code: with its page, size and
  // coordinates, or (pTexture null) a blank glyph that only advances. False,
  // with pGlyph and pTexture null, when it has none, or when the glyph's page
  // is not a texture of the font's scene database (or one without a size).
  bool setCharByUNICODE(u16 code);
};

}  // namespace ov
