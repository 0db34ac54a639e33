/*
 * Builds a font database from a face and serializes it. build checks the options, selects and
 * sorts the glyphs, places their images with layOut, then fills the glyph records, the alpha
 * pages, the kerning records and finally a scene database holding the pages as textures. The
 * sorted glyph list, the placements and the font's glyph records share one index throughout. A
 * failure once the font object exists goes through clear, which leaves the builder empty. bytes
 * and write work on the result of the last successful build and pass it to writeFont.
 */
#include "engine/text/tesmir/tools/FontBuilder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/platform/Platform.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "engine/database/RecordArrays.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/text/tesmir/Database.h"

namespace ov::mfo {

namespace {

using tesmir::Database;
using tesmir::Glyph;
using tesmir::KerningInfo;

// The 32-bit ARGB row of the DDS pixel table: bytes blue, green, red, alpha.
constexpr u32 kArgbRow = 7;
// Texture sampler values: clamp both ways, no mipmaps.
constexpr u8 kWrapClamp = 2;
constexpr u8 kFilterNearest = 0, kFilterLinear = 1, kMipNone = 3;

std::string codeName(u32 code) {
  // Enough for any u32: "U+", eight hex digits and the terminator take 11 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", code);
  return text;
}

template <typename T>
bool fits(s64 v) {
  // Takes s64 so that a wider value arrives whole before the narrowing cast that follows a
  // successful check. For u16, both -1 and 65536 are refused.
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// Where each image goes: page and top-left texel.
struct Placement {
  // Stays kNoPage for a glyph without an image, which is how build tells the two kinds apart.
  u32 page = Glyph::kNoPage;
  u32 x = 0, y = 0;
};

struct Layout {
  std::vector<Placement> places;
  u32 pages = 0;
  u32 lastHeight = 0;  // used on the last page
};

// Fills rows from left to right and opens a new row or page when the next image does not fit. With
// size 256, margin 2 and images of 8 x 12, x runs 2, 12, up to 242, so 25 fit in a row and the
// next row starts at y = 2 + 12 + 2 = 16.
bool layOut(const std::vector<const FaceGlyph*>& glyphs, u32 size, u32 margin, Layout* out, std::string* error) {
  u32 x = margin, y = margin, rowHeight = 0;
  out->places.assign(glyphs.size(), Placement{});
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const FaceGlyph& g = *glyphs[i];
    if (g.width == 0 || g.height == 0) continue;
    if (static_cast<u64>(g.width) + 2 * margin > size || static_cast<u64>(g.height) + 2 * margin > size) {
      *error = "the image of " + codeName(g.code) + " (" + std::to_string(g.width) + " x " + std::to_string(g.height) +
               ") does not fit a page of " + std::to_string(size) + " with margin " + std::to_string(margin);
      return false;
    }
    // The first page is opened only when an image needs it, so a face of blank glyphs has no
    // pages.
    if (out->pages == 0) out->pages = 1;
    if (x + g.width + margin > size) {
      x = margin;
      y += rowHeight + margin;
      rowHeight = 0;
    }
    // Tested after the row break, against the possibly new y. A tall image can also trigger it in
    // the middle of a row, and the rest of that row then stays empty.
    if (y + g.height + margin > size) {
      ++out->pages;
      x = margin;
      y = margin;
      rowHeight = 0;
    }
    out->places[i] = {out->pages - 1, x, y};
    x += g.width + margin;
    rowHeight = std::max(rowHeight, g.height);
  }
  // The bottom margin counts as used: a single row of height 12 with margin 2 gives 2 + 12 + 2 =
  // 16.
  out->lastHeight = out->pages == 0 ? 0 : y + rowHeight + margin;
  // Page indices run to pages - 1, so this limit keeps a real index from equalling kNoPage.
  if (out->pages > Glyph::kNoPage) {
    *error = "the images need more than " + std::to_string(Glyph::kNoPage) + " pages";
    return false;
  }
  return true;
}

// The file bytes of a page: the DDS header, then white texels whose alpha is
// the page's.
std::vector<u8> pageImage(const std::vector<u8>& alpha, u32 size) {
  // The vector starts at header size so writeHeader can fill it in place; the texels are appended
  // behind it.
  std::vector<u8> file(dds::kHeaderBytes);
  dds::writeHeader(dds::pixelHeader(kArgbRow, size, size, 1), file.data());
  file.reserve(file.size() + alpha.size() * 4);
  for (u8 a : alpha) file.insert(file.end(), {0xFF, 0xFF, 0xFF, a});
  return file;
}

// Makes an object through its class object. Null when T has no class object or the result is not a
// T; build reports either as the library not running.
template <typename T>
T* create() {
  palvoren::Object* made = T::getClassObject() != nullptr ? T::getClassObject()->_create() : nullptr;
  return T::dynamicCast(made);
}

}  // namespace

FontBuilder::FontBuilder() = default;

FontBuilder::~FontBuilder() { clear(); }

// Runs at the start of build, on its later failures and from the destructor, so it must also work
// on a builder that holds no font.
void FontBuilder::clear() {
  if (m_font != nullptr) m_font->unlink();
  m_font = nullptr;
  m_pages.clear();
  m_scene.clear();
  m_name.clear();
}

const std::vector<u8>& FontBuilder::page(u32 i) const {
  // Static, so the reference returned for an index past the end stays valid.
  static const std::vector<u8> none;
  return i < m_pages.size() ? m_pages[i] : none;
}

bool FontBuilder::build(const Face& face, const FontOptions& options, std::string* error) {
  clear();
  // The comma form sets the message and then returns false; the same form is used throughout this
  // function.
  if (options.name.empty()) return *error = "the font needs a name", false;
  if (options.pageSize == 0 || options.pageSize > dds::kMaxSide) {
    return *error = "the page size must be 1 to " + std::to_string(dds::kMaxSide), false;
  }
  // The engine draws each box one texel wider on every side, so without a margin it would pick up
  // texels of neighbouring images.
  if (options.margin == 0) return *error = "the margin must be at least 1", false;
  // The upper limit lets the codes be cast to u16 below without loss.
  if (options.first > options.last || options.last > 0xFFFF) {
    return *error = "the code range must lie in U+0000..U+FFFF, first to last", false;
  }

  std::vector<const FaceGlyph*> glyphs;
  for (const FaceGlyph& g : face.glyphs) {
    if (g.code >= options.first && g.code <= options.last) glyphs.push_back(&g);
  }
  // Sorts pointers and leaves the face untouched. The order puts equal codes side by side for the
  // duplicate test and allows the binary search in glyphOf.
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const FaceGlyph* a, const FaceGlyph* b) { return a->code < b->code; });
  if (glyphs.empty()) {
    return *error = "the face has no glyph in " + codeName(options.first) + ".." + codeName(options.last), false;
  }
  // The full range has 65536 codes, one more than the 16-bit glyph_cnt can hold.
  if (glyphs.size() > 0xFFFF) return *error = "a font holds at most 65535 glyphs", false;
  for (size_t i = 1; i < glyphs.size(); ++i) {
    if (glyphs[i]->code == glyphs[i - 1]->code) {
      return *error = "the face has two glyphs for " + codeName(glyphs[i]->code), false;
    }
  }
  const u32 point = options.point != 0 ? options.point : face.point;
  // Added in s64 because two large s32 values could overflow. The sum is checked separately below,
  // as two values that fit u16 may add up to one that does not.
  const s64 lineHeight = static_cast<s64>(face.ascent) + face.descent;
  if (!fits<u16>(face.ascent) || !fits<u16>(face.descent) || !fits<u16>(lineHeight) || !fits<u16>(point)) {
    return *error = "the face's ascent, descent or point size is out of range", false;
  }

  Layout layout;
  // Placed before the font object is created, so a failure here has nothing to release.
  if (!layOut(glyphs, options.pageSize, options.margin, &layout, error)) return false;

  Database* font = create<Database>();
  if (font == nullptr) return *error = "the font library is not running", false;
  m_font = font;
  font->id.set(Database::kFontId);
  font->platform.set(options.platform.c_str());
  font->library.set("tesmir");
  font->name.set(options.name.c_str());
  font->comment.set(options.comment.c_str());
  font->flags = options.kerning.empty() ? 0u : Database::FLAG_KERNING;
  font->point = static_cast<u16>(point);
  font->max_ascent = static_cast<u16>(face.ascent);
  font->max_descent = static_cast<u16>(face.descent);
  font->tex_page = layout.pages;
  font->tex_w = static_cast<u16>(options.pageSize);
  font->tex_h = static_cast<u16>(options.pageSize);
  font->tex_last_h = static_cast<u16>(layout.lastHeight);
  font->glyph_margin = static_cast<u16>(options.margin);
  font->glyph_cnt = static_cast<u16>(glyphs.size());

  const u32 size = options.pageSize;
  // Alpha starts at 0, so margins and unused space stay transparent and only the images are
  // written below.
  m_pages.assign(layout.pages, std::vector<u8>(static_cast<size_t>(size) * size, 0));
  _sSerial::createRecords(font->glyph, static_cast<s32>(glyphs.size()));
  const s32 margin = static_cast<s32>(options.margin);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const FaceGlyph& f = *glyphs[i];
    const Placement& at = layout.places[i];
    Glyph* g = font->glyph[static_cast<s32>(i)];
    if (g == nullptr) return clear(), *error = "memory ran out", false;
    // With left 0 and margin 2 this is 1. The engine draws from pen + 1 - 2 = -1, and its extra
    // texel puts the image itself at 0.
    const s64 originX = static_cast<s64>(f.left) + margin - 1;
    const bool image = at.page != Glyph::kNoPage;
    // With bottom -3, height 12 and margin 2 this is 8. The widened box then starts 10 above the
    // baseline and the image 9 above it, which is bottom + height.
    const s64 originY = static_cast<s64>(f.bottom) + (image ? f.height : 0) + 1 - margin;
    if (!fits<u16>(f.advance) || !fits<s16>(originX) || !fits<s16>(originY)) {
      clear();
      return *error = "the advance or offsets of " + codeName(f.code) + " are out of range", false;
    }
    g->code = static_cast<u16>(f.code);
    g->cell_inc_x = static_cast<u16>(f.advance);
    g->cell_inc_y = static_cast<u16>(lineHeight);
    g->page = static_cast<u16>(at.page);
    g->origin_x = static_cast<s16>(originX);
    g->origin_y = static_cast<s16>(originY);
    // Glyphs without an image keep their advance and origin, but set no box and do not count
    // towards the largest sides.
    if (!image) continue;
    g->box_x1 = static_cast<u16>(at.x);
    g->box_y1 = static_cast<u16>(at.y);
    g->box_x2 = static_cast<u16>(at.x + f.width);
    g->box_y2 = static_cast<u16>(at.y + f.height);
    font->max_glyph_w = std::max<u16>(font->max_glyph_w, static_cast<u16>(f.width));
    font->max_glyph_h = std::max<u16>(font->max_glyph_h, static_cast<u16>(f.height));
    std::vector<u8>& texels = m_pages[at.page];
    for (u32 y = 0; y < f.height; ++y) {
      for (u32 x = 0; x < f.width; ++x) {
        const size_t from = static_cast<size_t>(y) * f.width + x;
        // A face filled in by hand may hold fewer pixels than width x height; those absent count
        // as no ink.
        const u8 ink = from < f.pixels.size() && f.pixels[from] != 0 ? 0xFF : 0x00;
        texels[static_cast<size_t>(at.y + y) * size + at.x + x] = ink;
      }
    }
  }

  // Kerning pairs, each under its first glyph, in ascending order of second.
  std::vector<KerningPair> pairs = options.kerning;
  // Brings pairs with the same first code together as one run and puts repeated pairs next to each
  // other, which the loop below relies on.
  std::stable_sort(pairs.begin(), pairs.end(), [](const KerningPair& a, const KerningPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  // Finds a code by binary search in the sorted list. The position found is also the index of the
  // font's record; null when the font lacks the code.
  auto glyphOf = [&](u32 code) -> Glyph* {
    auto it =
        std::lower_bound(glyphs.begin(), glyphs.end(), code, [](const FaceGlyph* g, u32 c) { return g->code < c; });
    return it != glyphs.end() && (*it)->code == code ? font->glyph[static_cast<s32>(it - glyphs.begin())] : nullptr;
  };
  // Handles one run of equal first codes per pass. For (65,86), (65,87), (84,65) the runs are 0 to
  // 2 and 2 to 3.
  for (size_t i = 0; i < pairs.size();) {
    size_t end = i;
    while (end < pairs.size() && pairs[end].first == pairs[i].first) ++end;
    Glyph* first = glyphOf(pairs[i].first);
    for (size_t k = i; k < end; ++k) {
      const std::string pair = "the kerning pair " + codeName(pairs[k].first) + " " + codeName(pairs[k].second);
      // A run has at least one pair, so first is tested here before it is used after the loop.
      if (first == nullptr || glyphOf(pairs[k].second) == nullptr) {
        clear();
        return *error = pair + " names a code the font lacks", false;
      }
      // A repeat is refused even when both amounts are equal.
      if (k > i && pairs[k].second == pairs[k - 1].second) return clear(), *error = pair + " is given twice", false;
    }
    if (end - i > 0xFFFF) return clear(), *error = "a glyph holds at most 65535 kerning pairs", false;
    first->kerning_info_cnt = static_cast<u16>(end - i);
    _sSerial::createRecords(first->kerning_info, static_cast<s32>(end - i));
    for (size_t k = i; k < end; ++k) {
      // Records are numbered from the start of the run, so pair k goes to k - i.
      KerningInfo* info = first->kerning_info[static_cast<s32>(k - i)];
      if (info == nullptr) return clear(), *error = "memory ran out", false;
      info->second = static_cast<u16>(pairs[k].second);
      info->amount = pairs[k].amount;
    }
    i = end;
  }

  // The texture pages travel as a scene database in the first resource.
  sdb::SceneBuilder scene(options.name);
  sdb::TextureOptions sampling;
  sampling.wrapU = sampling.wrapV = kWrapClamp;
  sampling.minFilter = sampling.magFilter = options.linearFilter ? kFilterLinear : kFilterNearest;
  sampling.mipFilter = kMipNone;
  for (u32 p = 0; p < layout.pages; ++p) {
    const std::string page = "page" + std::to_string(p);
    sdb::ImageOptions file;
    file.fileName = options.name + "_" + page + ".dds";
    scene.addTexture(page, scene.addImage(page, pageImage(m_pages[p], size), file), sampling);
  }
  m_scene = scene.bytes();
  _sSerial::createRecords(font->texture, 1);
  // The font's file field gets its own raw_malloc copy, while m_scene stays with the builder for
  // sceneBytes. Until attach is called the copy belongs to this function, so the failure path
  // frees it.
  u8* copy = m_scene.empty() ? nullptr : static_cast<u8*>(vud::Platform::raw_malloc(m_scene.size()));
  if (font->texture[0] == nullptr || copy == nullptr) {
    vud::Platform::raw_free(copy);
    clear();
    return *error = "the texture pages could not be written", false;
  }
  std::copy(m_scene.begin(), m_scene.end(), copy);
  font->texture[0]->file.attach(copy, static_cast<u32>(m_scene.size()));
  // Set last; bytes uses it as the name in the file header.
  m_name = options.name;
  return true;
}

std::vector<u8> FontBuilder::bytes(bool compressed) const {
  return m_font != nullptr ? writeFont(m_font, m_name, compressed) : std::vector<u8>{};
}

bool FontBuilder::write(const std::string& path) const {
  // The length test comes first because size() - 4 would wrap round on a shorter path. The match
  // is case-sensitive.
  const bool compressed = path.size() >= 4 && path.compare(path.size() - 4, 4, ".mfz") == 0;
  const std::vector<u8> file = bytes(compressed);
  // With no bytes to write the file is not opened, so one already at that path is not truncated.
  std::FILE* f = file.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands before ok in the condition so the file is closed even after a short write. Its
  // result counts because buffered data may fail only at this point.
  ok = f != nullptr && std::fclose(f) == 0 && ok;
  if (!ok) vud::Platform::diagnosis(vud::EL_ERROR, "[FontBuilder] err: can not write <%s>.\n", path.c_str());
  return ok;
}

// Serializes the graph into memory. The path is built here only to carry the ending and is handed
// to the stream chain and the serializer; the bytes are collected from the memory stream.
std::vector<u8> writeFont(palvoren::Object* root, const std::string& name, bool compressed) {
  auto* memory = new palvoren::MemoryStream;
  memory->initializeWriteBuffer(0);
  const std::string path = name + (compressed ? ".mfz" : ".mfo");
  palvoren::Stream* chain = palvoren::Serializer::createStreamChain(path.c_str(), true, memory);
  if (chain == nullptr) {
    // No chain was made to take over the memory stream, so it is deleted by hand.
    delete memory;
    return {};
  }
  bool ok = false;
  {
    palvoren::Serializer serializer;
    ok = serializer.serialize(root, path.c_str(), name.c_str(), chain);
  }
  // Must come before the bytes are read, as the chain may still hold some back. The state is
  // tested afterwards so that a failed flush also gives an empty result.
  chain->flush();
  ok = ok && chain->isAvailable();
  std::vector<u8> out;
  // Copied out before the chain is deleted, since the memory stream's buffer goes with it.
  if (ok) out.assign(memory->getWriteData(), memory->getWriteData() + memory->getWriteSize());
  delete chain;  // the memory stream itself, or the adapter that owns it
  return out;
}

}  // namespace ov::mfo
