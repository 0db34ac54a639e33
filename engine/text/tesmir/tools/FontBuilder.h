// ov::mfo::FontBuilder: makes font databases (".mfo", ".mfz") from a bitmap
// face, for the program's built-in fonts, tests and benchmarks. No font file
// exists here; every font is made by this builder (or the mfobuild command).
//
//   ov::mfo::Face face;                        // or readBdf (BdfFace.h)
//   ov::mfo::FontOptions options;
//   options.name = "hud";
//   ov::mfo::FontBuilder b;
//   std::string error;
//   if (b.build(face, options, &error)) b.write("hud.mfz");
//
// What the font holds:
// - one glyph per face glyph whose code lies in [first, last] (UCS-2 codes
//   only), in ascending code order: advance, image box, origin;
// - the images on square texture pages of `pageSize` texels, in code order,
//   left to right in rows and rows top to bottom, `margin` texels from the
//   page edges and between neighbours; a row is as high as its highest image;
//   a glyph without an image (width or height 0) takes no place and gets the
//   page kNoPage;
// - origins chosen so that the engine draws each image where the face puts
//   it: the engine draws a glyph's box widened by one texel on every side at
//   (pen + origin_x - margin, line top + max_ascent - margin - origin_y), so
//   origin_x = left + margin - 1 and origin_y = bottom + height + 1 - margin,
//   with the baseline max_ascent (the face's ascent) below the line top;
// - cell_inc_y, the vertical advance, is the face's line height (ascent +
//   descent); max_glyph_w and max_glyph_h are the largest image sides;
// - the kerning pairs given (both codes must be glyphs of the font; each
//   pair once), sorted by their second code, and FLAG_KERNING when any;
// - as its only texture resource, a scene database (the font's name) with
//   one texture per page: 32-bit ARGB DDS images, white with the ink as
//   alpha (255) and 0 elsewhere, clamped, nearest or linear filtering, no
//   mipmaps; the images are named "<name>_page<i>.dds".
//
// The same face and options always give the same bytes. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace palvoren {
class Object;
}

namespace tesmir {
class Database;
}

namespace ov::mfo {

// One glyph of a face, in the face's terms: y grows upwards from the
// baseline, x to the right of the pen.
struct FaceGlyph {
  u32 code = 0;
  s32 advance = 0;            // pen advance, pixels
  s32 left = 0, bottom = 0;   // the image's lower-left corner from the pen
  u32 width = 0, height = 0;  // 0 either way: no image
  std::vector<u8> pixels;     // width x height, top row first; non-zero is ink
};

struct Face {
  std::string name;
  u32 point = 0;
  s32 ascent = 0, descent = 0;  // above and below the baseline, pixels
  std::vector<FaceGlyph> glyphs;
};

struct KerningPair {
  u32 first = 0, second = 0;
  s32 amount = 0;
};

struct FontOptions {
  std::string name;  // the font's and its scene database's name; required
  std::string comment;
  std::string platform = "pc";
  u32 first = 0, last = 0xFFFF;  // codes taken from the face
  u32 point = 0;                 // 0: the face's
  u32 pageSize = 256;            // 1 to 8192
  u32 margin = 2;                // at least 1
  bool linearFilter = false;
  std::vector<KerningPair> kerning;
};

class FontBuilder {
 public:
  FontBuilder();
  ~FontBuilder();
  FontBuilder(const FontBuilder&) = delete;
  FontBuilder& operator=(const FontBuilder&) = delete;

  // Builds the font, replacing one built before. False, with a message in
  // *error and no font, for options out of range, no glyph in the range, two
  // face glyphs of one code, an image larger than a page less its margins,
  // metrics outside the fields' ranges, or a kerning pair that names a code
  // the font lacks or repeats another.
  bool build(const Face& face, const FontOptions& options, std::string* error);

  // The font built (owned by the builder), or null.
  tesmir::Database* database() const { return m_font; }
  // The alpha of every texel of page i, row by row (empty past the last).
  const std::vector<u8>& page(u32 i) const;
  u32 pageCount() const { return static_cast<u32>(m_pages.size()); }
  // The embedded scene database file.
  const std::vector<u8>& sceneBytes() const { return m_scene; }

  // The font file, LZW-compressed (".mfz") or plain (".mfo"); empty without
  // a font or when it cannot be written (the object file's limits: at most
  // 32767 objects).
  std::vector<u8> bytes(bool compressed) const;
  // Writes the file; a path ending ".mfz" is compressed. False, with a
  // message on the report channel, when it cannot be written.
  bool write(const std::string& path) const;

 private:
  void clear();

  tesmir::Database* m_font = nullptr;
  std::vector<std::vector<u8>> m_pages;
  std::vector<u8> m_scene;
  std::string m_name;
};

// The file image of a font graph (any root: tests write hostile ones), named
// `name` in its header; empty when it cannot be written.
std::vector<u8> writeFont(palvoren::Object* root, const std::string& name, bool compressed);

}  // namespace ov::mfo
