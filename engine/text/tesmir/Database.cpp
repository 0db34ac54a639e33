/*
 * Loads a font database from a file or a memory block and answers glyph and kerning queries on it.
 * Both loaders deserialize an object graph and hand its root to accept, which checks type, id and
 * contents and then builds the code table, so a font is returned ready for lookup or not at all.
 * The table maps each code between the first and last glyph code to a glyph index; lookups depend
 * on it and find nothing once it is freed.
 */
#include "engine/text/tesmir/Database.h"

#include <cstring>

#include "base/platform/Platform.h"
#include "base/reflection/CompressedStream.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "engine/text/tesmir/CodeUtils.h"

namespace tesmir {

namespace {

// Why the glyph array cannot give a code table, or null.
const char* glyphTableFault(const Database& font) {
  const s32 n = font.glyph.getSize();
  if (n == 0 || font.glyph_cnt == 0) return "it has no glyphs";
  // glyph_cnt is a property of its own beside the glyph links, so the two can disagree. The table
  // code uses it as the bound when indexing glyph, and its u16 type also limits the number of
  // glyphs.
  if (n != font.glyph_cnt) return "glyph_cnt differs from the number of glyphs";
  for (s32 i = 0; i < n; ++i) {
    if (font.glyph[i] == nullptr) return "a glyph is missing";
    // Equal neighbours pass. Ascending order makes the first and last glyph carry the lowest and
    // highest code, which keeps the table offsets in range.
    if (i > 0 && font.glyph[i]->code < font.glyph[i - 1]->code) return "the glyph codes do not ascend";
  }
  // The table length is kept in a u16: codes 0x0000 to 0xFFFF would need 65536 entries, which
  // wraps to 0.
  if (font.glyph[n - 1]->code - font.glyph[0]->code + 1 > 0xFFFF) return "its codes span 65536 codes";
  return nullptr;
}

}  // namespace

PALVOREN_DEFINE_CLASS_MEMBERS(
    Database, "tesmir::Database", Libtesmir, PALVOREN_VALUE(id, "palvoren::String", 1, ""),
    PALVOREN_VALUE(platform, "palvoren::String", 1, ""), PALVOREN_VALUE(library, "palvoren::String", 1, ""),
    PALVOREN_VALUE(name, "palvoren::String", 1, ""), PALVOREN_VALUE(comment, "palvoren::String", 1, ""),
    PALVOREN_VALUE(flags, "u32", 1, vud::ULong(0u)), PALVOREN_VALUE(point, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(max_ascent, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(max_descent, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(max_glyph_w, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(max_glyph_h, "u16", 1, static_cast<u16>(0)), PALVOREN_VALUE(tex_page, "u32", 1, vud::ULong(0u)),
    PALVOREN_VALUE(tex_w, "u16", 1, static_cast<u16>(0)), PALVOREN_VALUE(tex_h, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(tex_last_h, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(glyph_margin, "u16", 1, static_cast<u16>(0)),
    PALVOREN_VALUE(glyph_cnt, "u16", 1, static_cast<u16>(0)), PALVOREN_LINKS(glyph, "Glyph", 1),
    PALVOREN_LINKS(texture, "TextureResource", 1))

DatabaseRegister __gDatabaseRegister;

Database::~Database() { freeCodeTable(); }

Database* Database::createFromFile(const char* path) {
  if (path == nullptr) return nullptr;
  palvoren::Object* root = nullptr;
  {
    // The inner scope ends the serializer before accept runs, since accept may drop the root and
    // counts on holding the graph by that one reference.
    palvoren::Serializer serializer;
    root = serializer.deserialize(path);
  }
  return accept(root);
}

Database* Database::createFromMemory(const void* data, vud::ULong size) {
  if (data == nullptr) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const u32 length = size;
  palvoren::Object* root = nullptr;
  {
    palvoren::Serializer serializer;
    const unsigned char* magic = palvoren::CompressedStreamHeader::MAGIC;
    // The length test comes first so that the three header bytes can be read; a shorter block goes
    // to format detection instead.
    if (length > 3 && bytes[0] == magic[0] && bytes[1] == magic[1]) {
      if (bytes[2] != palvoren::CompressedStreamHeader::METHOD_LZW) return nullptr;
      auto* memory = new (std::nothrow) palvoren::MemoryStream;
      auto* lzw = new (std::nothrow) palvoren::StreamAdapterLZW;
      if (memory == nullptr || lzw == nullptr) {
        delete memory;
        delete lzw;
        return nullptr;
      }
      memory->initializeReadBuffer(bytes, length);
      lzw->initialize(palvoren::Stream::MODE_NONE);
      lzw->attach(memory, true);
      lzw->initializeRead();
      // The "mfz" handler supplies the chunk reader; the stream stays ours.
      root = serializer.deserialize(".mfz", lzw);
      delete lzw;
    } else {
      root = serializer.deserializeFromMemory(bytes, length, palvoren::Serializer::BUFFER_TYPE_DETECT);
    }
  }
  return accept(root);
}

Database* Database::accept(palvoren::Object* root) {
  Database* font = dynamicCast(root);
  // The length is compared first, so memcmp stays within the id and its terminator, which sizeof
  // kFontId includes.
  bool ok = font != nullptr && font->id.length() + 1 == sizeof kFontId &&
            std::memcmp(font->id.c_str(), kFontId, sizeof kFontId) == 0;
  if (ok) {
    const char* fault = font->unservable();
    // unservable has already passed the glyph checks, so a failure here means that the allocation
    // failed.
    if (fault == nullptr && !font->createLookupTable()) fault = "its code table could not be made";
    if (fault != nullptr) {
      vud::Platform::diagnosis(vud::EL_ERROR, "[tesmir::Database] err: font <%s> refused: %s.\n",
                               font->name.c_str() != nullptr ? font->name.c_str() : "", fault);
      ok = false;
    }
  }
  if (!ok) {
    // The serializer is gone: this reference holds the whole graph.
    if (root != nullptr) root->unlink();
    return nullptr;
  }
  return font;
}

const char* Database::unservable() const {
  // Must come first: it rules out null glyphs, which the kerning loop dereferences without a test.
  if (const char* fault = glyphTableFault(*this)) return fault;
  for (s32 i = 0; i < texture.getSize(); ++i) {
    if (texture[i] == nullptr) return "a texture resource is missing";
  }
  for (s32 i = 0; i < glyph.getSize(); ++i) {
    if (!glyph[i]->hasServableKerning()) return "a glyph's kerning pairs do not match their count or order";
  }
  return nullptr;
}

bool Database::createLookupTable() {
  // The old table goes first, so a failure further down leaves lookups returning null instead of
  // using stale indexes.
  freeCodeTable();
  if (glyphTableFault(*this) != nullptr) return false;
  const u16 first = glyph[0]->code;
  const u16 last = glyph[glyph_cnt - 1]->code;
  const u16 length = static_cast<u16>(last - first + 1);
  auto* table = static_cast<u16*>(vud::Platform::raw_malloc(length * sizeof(u16)));
  if (table == nullptr) return false;
  // Codes without a glyph keep index 0, which is also the first glyph's index. With glyph codes
  // 0x20 and 0x41, code 0x30 reads 0 and finds the glyph of 0x20, so the lookup must compare
  // codes.
  std::memset(table, 0, length * sizeof(u16));
  // In glyph order, so that of two glyphs with one code the later wins.
  for (u16 i = 0; i < glyph_cnt; ++i) table[glyph[i]->code - first] = i;
  pusCodeTable = table;
  usCodeFirst = first;
  usCodeLast = last;
  usCodeLength = length;
  return true;
}

void Database::freeCodeTable() {
  vud::Platform::raw_free(pusCodeTable);
  // Clearing the pointer matters because destroy and the destructor both come through here.
  pusCodeTable = nullptr;
  usCodeFirst = usCodeLast = usCodeLength = 0;
}

void Database::destroy() {
  freeCodeTable();
  unlink();
}

Glyph* Database::getGlyphByUNICODE(u16 code) const {
  // The pointer test is needed beside the range: with no table both limits are 0, and code 0 would
  // pass.
  if (pusCodeTable == nullptr || code < usCodeFirst || code > usCodeLast) return nullptr;
  Glyph* g = glyph[pusCodeTable[code - usCodeFirst]];
  // A code no glyph carries finds entry 0, whose glyph has another code.
  return g->code == code ? g : nullptr;
}

// An unassigned code converts to 0, so it finds nothing unless the font has a glyph with code 0.
Glyph* Database::getGlyphBySJIS(u16 code) const { return getGlyphByUNICODE(CodeUtils::convertCharSJIStoUCS2(code)); }

vud::Long Database::getKerningAmount(u16 first, u16 second) const {
  if ((flags & FLAG_KERNING) == 0u) return vud::Long(0);
  // The pairs are held by the glyph of the first character; the second is passed on as a code and
  // needs no glyph lookup here.
  const Glyph* g = getGlyphByUNICODE(first);
  if (g == nullptr || g->kerning_info_cnt == 0) return vud::Long(0);
  return g->getKerningAmount(second);
}

}  // namespace tesmir
