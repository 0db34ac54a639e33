// Loading fonts from files and memory images, the fonts a load refuses (and
// that a refusal leaves nothing alive), and the glyph and kerning queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/ReflectionKit.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"
#include "testkit/Compress.h"
#include "testkit/TempDir.h"

namespace database_test {

namespace fontprobe {

// Holder is registered under this library, which belongs to the test alone. It reports version 1
// and accepts no other.
class LibFontProbe : public palvoren::LibraryOf<LibFontProbe> {
 public:
  const char* getLibraryName() const override { return "fontprobe"; }
  int getVersion() const override { return 1; }
  bool testVersion(int version) const override { return version == 1; }
};
PALVOREN_DEFINE_LIBRARY(LibFontProbe)

// A root of another class holding a font; counts the holders alive.
class Holder : public palvoren::Object {
  PALVOREN_CLASS(Holder, palvoren::Object)
 public:
  tesmir::Database* m_font;
  // The two hooks keep s_live in step with the objects, including those the loader creates while
  // reading a file, to which the test never gets a pointer.
  void postCreate() override { ++s_live; }
  void preDestroy() override { --s_live; }
  // Shared by all holders, so a test has to count its own holder when it compares.
  static inline int s_live = 0;
};
PALVOREN_DEFINE_CLASS(Holder, "fontprobe::Holder", LibFontProbe, PALVOREN_LINK(m_font, palvoren::STRONG, 0))

}  // namespace fontprobe

namespace {

using Bytes = std::vector<u8>;
using tesmir::Database;
using tesmir::Glyph;

// Global because the handler below is a lambda without captures and can reach its target only this
// way.
std::string g_reported;

// Collects the reports of one scope.
struct Reports {
  // Starts each scope with an empty text, so a message left by an earlier case cannot satisfy a
  // later search. Messages are appended without a separator, which is why the tests search for
  // parts of the text.
  Reports() {
    g_reported.clear();
    vud::Platform::setDiagnosisHandler([](vud::ErrorLevel, const char* m) { g_reported += m; });
  }
  // Puts back the default handler, not the one that was active before, so two of these must not be
  // nested: the end of the inner one would stop the outer one from collecting.
  ~Reports() { vud::Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler); }
};

// Five glyphs 'A' to 'E'; 'A' kerns with 'B' (-1) and 'C' (2).
ov::mfo::FontOptions abcde() { return fonttest::options("abcde", 64, {{'A', 'B', -1}, {'A', 'C', 2}}); }

// The bytes of the font built from `codes` after `change` edited its records.
Bytes edited(const std::vector<u32>& codes, const ov::mfo::FontOptions& o, const std::function<void(Database*)>& change,
             bool compressed = false) {
  // The font is first built valid and then altered in the builder's own records, so the written
  // file is well formed and differs only in what the change did.
  ov::mfo::FontBuilder b;
  std::string error;
  // A function that returns a value cannot use the ASSERT macros, so a failed build is reported
  // here and the function carries on.
  EXPECT_TRUE(b.build(fonttest::face(codes), o, &error)) << error;
  change(b.database());
  return ov::mfo::writeFont(b.database(), o.name, compressed);
}

TEST(FontLoad, TheIdMustBeTheFontIdByteForByte) {
  // The refused ids differ in case, run one character longer, stop one short or are empty, so
  // neither a prefix match nor a comparison that ignores case would pass.
  const struct {
    const char* id;
    bool loads;
  } cases[] = {{"TSFONTDB", true}, {"tsfontdb", false}, {"TSFONTDBX", false}, {"TSFONTD", false}, {"", false}};
  for (const auto& c : cases) {
    Reports quiet;
    Database* font = fonttest::load(edited({'A'}, fonttest::options("id"), [&](Database* d) { d->id.set(c.id); }));
    EXPECT_EQ(font != nullptr, c.loads) << c.id;
    // A loaded font belongs to the caller, who has to destroy it.
    if (font != nullptr) font->destroy();
  }
}

TEST(FontLoad, FromFilesByTheirExtension) {
  vrtest::TempDir dir("fonts");
  ov::mfo::FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(fonttest::face({'A', 'B', 'C'}), abcde(), &error)) << error;
  for (const char* name : {"f.mfo", "f.mfz"}) {
    ASSERT_TRUE(b.write(dir.file(name)));
    Database* font = Database::createFromFile(dir.file(name).c_str());
    ASSERT_NE(font, nullptr) << name;
    EXPECT_NE(font->getGlyphByUNICODE('B'), nullptr);
    EXPECT_EQ(font->getKerningAmount('A', 'B').get(), -1);
    font->destroy();
  }
  Reports quiet;
  // Renaming keeps the bytes that loaded a moment ago, so the extension alone can be the cause of
  // the failure.
  std::rename(dir.file("f.mfo").c_str(), dir.file("f.txt").c_str());
  EXPECT_EQ(Database::createFromFile(dir.file("f.txt").c_str()), nullptr) << "no handler for the extension";
  EXPECT_EQ(Database::createFromFile(dir.file("none.mfo").c_str()), nullptr);
  EXPECT_EQ(Database::createFromFile(nullptr), nullptr);
}

TEST(FontLoad, MemoryImagesAreSniffedByTheirHeader) {
  const Bytes plain = fonttest::fontBytes(fonttest::face({'A', 'B', 'C'}), abcde(), false);
  const Bytes packed = fonttest::fontBytes(fonttest::face({'A', 'B', 'C'}), abcde(), true);
  // The cases below overwrite bytes 2 and 3 of this image, so the layout is checked first: the
  // letters P and S, then the method, then a fourth byte.
  ASSERT_EQ(packed[0], 'P');
  ASSERT_EQ(packed[2], 2);
  // Takes the image by value, so each case alters its own copy and packed stays intact.
  auto withByte = [](Bytes b, size_t at, u8 v) {
    b[at] = v;
    return b;
  };
  // Method 2 is the one that loads, whatever the fourth byte holds. An image shorter than the
  // four-byte header cannot be recognised as compressed and goes to the plain reader, which
  // refuses it. The two cut images copy the first 200 bytes, so both fonts have to be at least
  // that long.
  const struct {
    const char* name;
    Bytes image;
    bool loads;
  } cases[] = {
      {"a plain file", plain, true},
      {"a compressed file", packed, true},
      {"method 2 with fourth byte 0x7F", withByte(packed, 3, 0x7F), true},
      {"method 2 with fourth byte 0xFF", withByte(packed, 3, 0xFF), true},
      {"method 1 (LZSS) fails unparsed", vrtest::compressed<palvoren::StreamAdapterLZSS>(plain), false},
      {"method 3", withByte(packed, 2, 3), false},
      {"method 0", withByte(packed, 2, 0), false},
      {"the header alone", {'P', 'S', 2, 0}, false},
      {"three bytes go to the plain reader", {'P', 'S', 2}, false},
      {"two bytes", {'P', 'S'}, false},
      {"one byte", {'P'}, false},
      {"a cut plain file", Bytes(plain.begin(), plain.begin() + 200), false},
      {"a cut compressed file", Bytes(packed.begin(), packed.begin() + 200), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reports quiet;
    Database* font = fonttest::load(c.image);
    EXPECT_EQ(font != nullptr, c.loads);
    if (font != nullptr) font->destroy();
  }
  EXPECT_EQ(Database::createFromMemory(nullptr, 10), nullptr);
  EXPECT_EQ(Database::createFromMemory(plain.data(), 0), nullptr);
}

// A compressed font with one byte changed, whose codes name dictionary
// entries that start before the expander's buffer: it expands as the plain
// twin of the expander does (without forming a pointer outside the buffer)
// and the font is refused.
TEST(FontLoad, ACorruptCompressedFontExpandsAsThePlainCoderAndFails) {
  std::ifstream in(std::string(FONT_CORPUS_DIR) + "/lzw_entry_before_buffer.mfz", std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), {});
  // The header is skipped below by subtracting 4 from the size, which would wrap around to a huge
  // unsigned number for a shorter file. This also catches a corpus file that could not be opened.
  ASSERT_GT(file.size(), 4u);
  palvoren::CompressedStreamPlain::Bytes plain;
  // The plain expander gets the data behind the four-byte header, whereas the stream adapter is
  // given the whole file.
  palvoren::CompressedStreamPlain::expandLZW(file.data() + 4, static_cast<u32>(file.size() - 4), plain);
  palvoren::MemoryStream coded;
  coded.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
  bool endedWell = false;
  const Bytes fast = vrtest::expand<palvoren::StreamAdapterLZW>(coded, 4096, 1u << 24, endedWell);
  // Both outputs have to be long for the comparison to mean anything; two empty results would be
  // equal as well.
  ASSERT_GT(fast.size(), 200000u);
  EXPECT_EQ(fast, Bytes(plain.data(), plain.data() + plain.getSize()));
  Reports quiet;
  EXPECT_EQ(fonttest::load(file), nullptr);
}

TEST(FontLoad, ARootOfAnotherClassLeavesNothingAlive) {
  ov::mfo::FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(fonttest::face({'A'}), fonttest::options("held"), &error)) << error;
  auto* holder = fontprobe::Holder::dynamicCast(fontprobe::Holder::getClassObject()->_create());
  ASSERT_NE(holder, nullptr);
  holder->m_font = b.database();
  // Assigning the raw pointer adds no reference. The member is declared a strong link, so the
  // holder needs a reference of its own beside the one the builder has.
  b.database()->link();
  for (bool compressed : {false, true}) {
    const Bytes file = ov::mfo::writeFont(holder, "held", compressed);
    ASSERT_FALSE(file.empty());
    // The one holder alive is the test's own; writing the file must not leave another behind.
    EXPECT_EQ(fontprobe::Holder::s_live, 1);
    EXPECT_EQ(fonttest::load(file), nullptr);
    EXPECT_EQ(fontprobe::Holder::s_live, 1) << "the holder read from the file is gone again";
  }
  // Gives up the test's reference, the last one, so the count has to reach 0.
  holder->unlink();
  EXPECT_EQ(fontprobe::Holder::s_live, 0);
}

TEST(FontLoad, FontsTheCodeTableCannotServeAreRefused) {
  using Change = std::function<void(Database*)>;
  // Each change breaks one rule of a font with five glyphs, in which A has two kerning pairs. A
  // count of 0 is reported as no glyphs, not as a differing count. The span is last code minus
  // first plus one: 0 to 0xFFFF makes 65,536 and is refused, 0 to 0xFFFE makes 65,535 and loads.
  // Equal neighbouring codes are allowed, and so is an empty texture array, though not a null
  // entry in it.
  const struct {
    const char* name;
    Change change;
    const char* reason;  // null: the font loads
  } cases[] = {
      {"no glyphs", [](Database* d) { d->glyph.setSize(0), d->glyph_cnt = 0; }, "no glyphs"},
      {"glyph_cnt 0", [](Database* d) { d->glyph_cnt = 0; }, "no glyphs"},
      {"glyph_cnt above the array", [](Database* d) { d->glyph_cnt = 6; }, "glyph_cnt differs"},
      {"glyph_cnt below the array", [](Database* d) { d->glyph_cnt = 4; }, "glyph_cnt differs"},
      {"codes not ascending", [](Database* d) { d->glyph[1]->code = 'Z'; }, "do not ascend"},
      {"equal neighbours", [](Database* d) { d->glyph[2]->code = 'B'; }, nullptr},
      {"a span of 65536 codes", [](Database* d) { d->glyph[0]->code = 0, d->glyph[4]->code = 0xFFFF; }, "span"},
      {"a span of 65535 codes", [](Database* d) { d->glyph[0]->code = 0, d->glyph[4]->code = 0xFFFE; }, nullptr},
      {"a null glyph", [](Database* d) { d->glyph.set(2, nullptr); }, "a glyph is missing"},
      {"a null texture resource", [](Database* d) { d->texture.set(0, nullptr); }, "texture resource"},
      {"no texture resource", [](Database* d) { d->texture.setSize(0); }, nullptr},
      {"a pair count above", [](Database* d) { d->glyph[0]->kerning_info_cnt = 3; }, "kerning pairs"},
      {"a pair count below", [](Database* d) { d->glyph[0]->kerning_info_cnt = 1; }, "kerning pairs"},
      {"pairs descending", [](Database* d) { d->glyph[0]->kerning_info[0]->second = 'D'; }, "kerning pairs"},
      {"a null pair", [](Database* d) { d->glyph[0]->kerning_info.set(1, nullptr); }, "kerning pairs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same rules must hold whichever way the file is stored.
    for (bool compressed : {false, true}) {
      const Bytes file = edited({'A', 'B', 'C', 'D', 'E'}, abcde(), c.change, compressed);
      // The altered font must still be written, otherwise the load would fail for lack of data and
      // not because of the rule under test.
      ASSERT_FALSE(file.empty());
      // Declared inside the loop so that each load is judged by its own messages.
      Reports reports;
      Database* font = fonttest::load(file);
      EXPECT_EQ(font != nullptr, c.reason == nullptr);
      if (c.reason != nullptr) {
        EXPECT_NE(g_reported.find("[tesmir::Database] err: font <abcde> refused: "), std::string::npos) << g_reported;
        EXPECT_NE(g_reported.find(c.reason), std::string::npos) << g_reported;
      }
      if (font != nullptr) font->destroy();
    }
  }
}

TEST(FontQueries, GlyphsAreFoundThroughTheCodeTable) {
  // Codes 0x30, 0x31, 0x33, 0x40: gaps at 0x32 and 0x34-0x3F.
  Database* font =
      fonttest::load(fonttest::fontBytes(fonttest::face({0x30, 0x31, 0x33, 0x40}), fonttest::options("digits"), false));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getFirstCode(), 0x30);
  EXPECT_EQ(font->getLastCode(), 0x40);
  // The table runs from the first to the last code and includes the gaps: 0x40 - 0x30 + 1 = 17
  // entries for 4 glyphs.
  EXPECT_EQ(font->getCodeTableLength(), 17);
  const struct {
    const char* name;
    u16 code;
    int glyph;  // index, -1: none
  } cases[] = {
      {"the first code", 0x30, 0}, {"first - 1", 0x2F, -1},  {"last", 0x40, 3}, {"last + 1", 0x41, -1},
      {"a gap", 0x32, -1},         {"after a gap", 0x33, 2}, {"0", 0, -1},      {"0xFFFF", 0xFFFF, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font->getGlyphByUNICODE(c.code), c.glyph < 0 ? nullptr : font->glyph[c.glyph]) << c.name;
  }
  // Shift-JIS codes below 0x80 are the UCS-2 codes.
  for (u16 code = 0; code < 0x80; ++code) {
    EXPECT_EQ(font->getGlyphBySJIS(code), font->getGlyphByUNICODE(code)) << code;
  }
  font->destroy();

  // Of two glyphs with one code the later is found.
  font = fonttest::load(
      edited({0x30, 0x31, 0x33, 0x40}, fonttest::options("twice"), [](Database* d) { d->glyph[2]->code = 0x31; }));
  ASSERT_NE(font, nullptr);
  // The change gives glyph 2 the code of glyph 1, so both claim the same table entry.
  EXPECT_EQ(font->getGlyphByUNICODE(0x31), font->glyph[2]);
  font->destroy();
}

TEST(FontQueries, KerningNeedsTheFontsFlag) {
  Database* font = fonttest::load(fonttest::fontBytes(fonttest::face({'A', 'B', 'C', 'D', 'E'}), abcde(), false));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->flags.get(), Database::FLAG_KERNING);
  // Pairs are ordered: A before B has -1, but B before A has none and gives 0. A first code
  // without a glyph, such as Z, also gives 0 instead of failing.
  const struct {
    u16 first, second;
    s32 amount;
  } cases[] = {{'A', 'B', -1}, {'A', 'C', 2}, {'A', 'D', 0}, {'B', 'A', 0}, {'Z', 'A', 0}, {'A', 'A', 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(font->getKerningAmount(c.first, c.second).get(), c.amount) << c.first << " " << c.second;
  }
  font->destroy();

  font = fonttest::load(edited({'A', 'B', 'C', 'D', 'E'}, abcde(), [](Database* d) { d->flags = 0u; }));
  ASSERT_NE(font, nullptr);
  // Shows that the pair is still stored in the glyph, so the 0 below can come only from the
  // cleared flag.
  ASSERT_EQ(font->getGlyphByUNICODE('A')->getKerningAmount('B').get(), -1);
  EXPECT_EQ(font->getKerningAmount('A', 'B').get(), 0) << "flag bit 2 clear";
  font->destroy();
}

}  // namespace

}  // namespace database_test
