// tesmir::Database: a bitmap font as the engine loads it: metrics, glyph
// records with their texture boxes, kerning pairs, and texture resources
// whose first one carries the scene database of the texture pages.
//
//   tesmir::Database* font = tesmir::Database::createFromFile("hud.mfz");
//   if (font != nullptr) {
//     const tesmir::Glyph* g = font->getGlyphByUNICODE(u'A');
//     vud::Long k = font->getKerningAmount(u'A', u'V');
//     font->destroy();  // the caller's reference
//   }
//
// Fields, in file order, every one required:
//   id, platform, library, name, comment   String  id is "TSFONTDB"
//   flags          u32  bit 2 (FLAG_KERNING): the glyphs carry kerning pairs
//   point          u16  point size the font was made at
//   max_ascent     u16  baseline below the line top, font pixels
//   max_descent    u16  largest descent below the baseline
//   max_glyph_w    u16  largest glyph width
//   max_glyph_h    u16  largest glyph height: the engine's line height
//   tex_page       u32  number of texture pages
//   tex_w, tex_h   u16  page size in texels
//   tex_last_h     u16  height used on the last page
//   glyph_margin   u16  texels kept around each glyph image on its page
//   glyph_cnt      u16  number of glyphs: the length of `glyph`
//   glyph          strong links to Glyph, ascending by code
//   texture        strong links to TextureResource
//
// Loading (createFromFile, createFromMemory) reads the object file, checks
// that its root is a Database with the id "TSFONTDB", and builds the code
// table that the queries use: one 16-bit glyph index per code from the first
// glyph's code to the last one's. A font the table cannot serve is refused:
// no glyphs, glyph_cnt other than the array's length, codes not ascending
// (equal neighbours allowed: the later one is found), a span of 65536 codes,
// a null glyph or texture resource, or a glyph whose kerning pairs do not
// match its count, hold a null pair or do not ascend by `second`. Any refusal
// returns null and leaves no object of the file alive; the object model
// reports why it could not read a file, the load itself reports only the
// fonts the table cannot serve (on vud::Platform::diagnosis).
//
// Thread rules: a load builds the whole font on the calling thread (the
// serializer's extension table is locked by the platform); a loaded font
// does not change and may be queried from any thread.
#pragma once

#include "base/reflection/ReflectionKit.h"
#include "base/reflection/String.h"
#include "engine/text/tesmir/Glyph.h"
#include "engine/text/tesmir/Libtesmir.h"
#include "engine/text/tesmir/TextureResource.h"

namespace tesmir {

class Database : public palvoren::Object {
  PALVOREN_CLASS(Database, palvoren::Object)
 public:
  static constexpr u32 FLAG_KERNING = 0x4u;
  // The id every font carries, compared byte for byte.
  static constexpr char kFontId[] = "TSFONTDB";

  // Members in the order of the memory image; `library` and `platform`
  // stand swapped against the file order, which the field list gives.
  palvoren::String id;
  palvoren::String library;
  palvoren::String platform;
  palvoren::String name;
  palvoren::String comment;
  vud::ULong flags;
  u16 point;
  u16 max_ascent;
  u16 max_descent;
  u16 max_glyph_w;
  u16 max_glyph_h;
  vud::ULong tex_page;
  u16 tex_w;
  u16 tex_h;
  u16 tex_last_h;
  u16 glyph_margin;
  u16 glyph_cnt;
  palvoren::ObjectVector<Glyph, true> glyph;
  palvoren::ObjectVector<TextureResource, true> texture;

  // A font with one reference for the caller, or null. The file's extension
  // picks its reading: "mfo" plain, "mfz" through the LZW decoder.
  static Database* createFromFile(const char* path);
  // The same from a memory image of a whole font file, read only during the
  // call: an image of more than 3 bytes beginning "PS" is compressed, and
  // must use method 2 (LZW; any other method fails without parsing); any
  // other image is read as a plain object file.
  static Database* createFromMemory(const void* data, vud::ULong size);

  // Frees the code table and drops the caller's reference; the font is
  // destroyed with its last reference, and with it its glyphs, pairs and
  // texture resources.
  void destroy();

  // The glyph of a UCS-2 code, or null. Null for every code on a font
  // without a code table (one not made by the two create operations).
  Glyph* getGlyphByUNICODE(u16 code) const;
  // The same for a Shift-JIS code, converted to UCS-2 first (codes below
  // 0x80 are the same in both).
  Glyph* getGlyphBySJIS(u16 code) const;
  // The kerning of the pair, 0 when there is none or the font does not set
  // FLAG_KERNING.
  vud::Long getKerningAmount(u16 first, u16 second) const;

  // Builds the code table from the glyphs (both create operations call it).
  // False, with no table, for a font the table cannot serve (see above; the
  // kerning pairs are not examined here) or when memory ran out.
  bool createLookupTable();

  // The code table: the codes it covers and its length (0 without one).
  u16 getFirstCode() const { return usCodeFirst; }
  u16 getLastCode() const { return usCodeLast; }
  u16 getCodeTableLength() const { return pusCodeTable != nullptr ? usCodeLength : 0; }

 private:
  Database() = default;
  ~Database() override;

  // Takes the root of a read (with its one reference) and returns it as a
  // servable font, or drops the reference and returns null.
  static Database* accept(palvoren::Object* root);
  // Why the font cannot be served, or null.
  const char* unservable() const;
  void freeCodeTable();

  u16* pusCodeTable = nullptr;
  u16 usCodeFirst = 0;
  u16 usCodeLast = 0;
  u16 usCodeLength = 0;
};

using DatabaseRegister = palvoren::ClassRegister<Database>;

}  // namespace tesmir
