// The font records and their reflection: every field as the file's class
// descriptions list it, the file value's ownership and raw block, the object
// arrays, the kerning bisection and the library's registration and version
// window.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/PrimitiveOperator.h"
#include "base/reflection/Serializer.h"
#include "engine/text/tesmir/Database.h"

namespace records_test {

namespace {

using namespace tesmir;
using Bytes = std::vector<u8>;

// Creates the record through its class object, the way reflection does, and not with new. The
// caller holds the one reference the record starts with and must give it up with unlink(); the
// reference count of 2 checked in FieldsCopyValuesAndArrays is this one plus an array slot's.
template <typename T>
T* make() {
  return T::dynamicCast(T::getClassObject()->_create());
}

// The result has only the base field type. Callers static_cast it to the field's real template,
// which nothing checks at run time, so the name passed must belong to a field of that template.
const palvoren::FieldObject* fieldOf(const palvoren::ClassObject* cls, const char* name) {
  return cls->getFieldByName(name);
}

// One row per field, in registration (file) order: the field, its type name
// as the class description keeps it, the field template it registers under,
// its storage size and requirement flag, and an array's element class.
struct FieldRow {
  const char* field;
  const char* type;
  const char* kind;
  // 0 for strings and object arrays, which have no fixed size; otherwise the size in bytes.
  int storage;
  int requirement;
  // Null for a field that is not an object array; the test also uses it to decide whether the cast
  // to the array field type is allowed.
  const char* element;
};

// These spellings are compared as text with the registered class names, so they must match to the
// letter: a u32 field has the type name "u32" but registers under the template over "unsigned
// long".
constexpr const char* kString = "palvoren::PrimitiveField<palvoren::String>";
constexpr const char* kU16 = "palvoren::PrimitiveField<u16>";
constexpr const char* kS16 = "palvoren::PrimitiveField<s16>";
constexpr const char* kU32 = "palvoren::PrimitiveField<unsigned long>";
constexpr const char* kLinks = "palvoren::ObjectArrayFieldAbstract";

// The order of the rows is part of what is checked, because the test steps through the table and
// the class's field list side by side.
const FieldRow kDatabaseFields[] = {
    {"id", "String", kString, 0, 1, nullptr},
    {"platform", "String", kString, 0, 1, nullptr},
    {"library", "String", kString, 0, 1, nullptr},
    {"name", "String", kString, 0, 1, nullptr},
    {"comment", "String", kString, 0, 1, nullptr},
    {"flags", "u32", kU32, 4, 1, nullptr},
    {"point", "u16", kU16, 2, 1, nullptr},
    {"max_ascent", "u16", kU16, 2, 1, nullptr},
    {"max_descent", "u16", kU16, 2, 1, nullptr},
    {"max_glyph_w", "u16", kU16, 2, 1, nullptr},
    {"max_glyph_h", "u16", kU16, 2, 1, nullptr},
    {"tex_page", "u32", kU32, 4, 1, nullptr},
    {"tex_w", "u16", kU16, 2, 1, nullptr},
    {"tex_h", "u16", kU16, 2, 1, nullptr},
    {"tex_last_h", "u16", kU16, 2, 1, nullptr},
    {"glyph_margin", "u16", kU16, 2, 1, nullptr},
    {"glyph_cnt", "u16", kU16, 2, 1, nullptr},
    {"glyph", "ObjectVector", kLinks, 0, 1, "Glyph"},
    {"texture", "ObjectVector", kLinks, 0, 1, "TextureResource"},
};
// Only the two origins are signed, and kerning_info is the one field in these tables whose
// requirement flag is 0.
const FieldRow kGlyphFields[] = {
    {"code", "u16", kU16, 2, 1, nullptr},
    {"cell_inc_x", "u16", kU16, 2, 1, nullptr},
    {"cell_inc_y", "u16", kU16, 2, 1, nullptr},
    {"page", "u16", kU16, 2, 1, nullptr},
    {"origin_x", "s16", kS16, 2, 1, nullptr},
    {"origin_y", "s16", kS16, 2, 1, nullptr},
    {"box_x1", "u16", kU16, 2, 1, nullptr},
    {"box_y1", "u16", kU16, 2, 1, nullptr},
    {"box_x2", "u16", kU16, 2, 1, nullptr},
    {"box_y2", "u16", kU16, 2, 1, nullptr},
    {"kerning_info_cnt", "u16", kU16, 2, 1, nullptr},
    {"kerning_info", "ObjectVector", kLinks, 0, 0, "KerningInfo"},
};
const FieldRow kKerningFields[] = {
    {"second", "u16", kU16, 2, 1, nullptr},
    {"amount", "s32", "palvoren::PrimitiveField<signed long>", 4, 1, nullptr},
};
// The 24 is the storage size in the class description, not the length in a file: there the value
// is a 4-byte length and its bytes, so "abc" takes 7.
const FieldRow kTextureFields[] = {
    {"file", "FilePrimitive", "palvoren::PrimitiveField<tesmir::FilePrimitive>", 24, 1, nullptr},
};

struct ClassRow {
  const char* name;
  const palvoren::ClassObject* cls;
  const FieldRow* fields;
  // Carried along because the fields pointer no longer knows the length of its table.
  size_t count;
};

TEST(FontRecords, EveryFieldIsDescribedAsTheFilesListIt) {
  const ClassRow classes[] = {
      {"tesmir::Database", Database::getClassObject(), kDatabaseFields, std::size(kDatabaseFields)},
      {"tesmir::Glyph", Glyph::getClassObject(), kGlyphFields, std::size(kGlyphFields)},
      {"tesmir::KerningInfo", KerningInfo::getClassObject(), kKerningFields, std::size(kKerningFields)},
      {"tesmir::TextureResource", TextureResource::getClassObject(), kTextureFields, std::size(kTextureFields)},
  };
  for (const ClassRow& c : classes) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.cls, nullptr);
    EXPECT_STREQ(c.cls->getClassName(), c.name);
    EXPECT_EQ(c.cls->getLibrary(), Libtesmir::getLibrary());
    EXPECT_EQ(c.cls->getSuperClass(), palvoren::Object::getClassObject());
    EXPECT_TRUE(c.cls->isConcrete());
    const palvoren::FieldObject* f = c.cls->getFirstField();
    // The row and the field advance together. A class with too few fields stops at the null check
    // inside the loop; one with too many leaves f non-null after it.
    for (size_t i = 0; i < c.count; ++i, f = f->getNext()) {
      const FieldRow& row = c.fields[i];
      SCOPED_TRACE(row.field);
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->getFieldName(), row.field);
      EXPECT_STREQ(f->getTypeName(), row.type);
      EXPECT_EQ(f->getStorageSize(), row.storage);
      EXPECT_EQ(f->getFieldRequirement(), row.requirement);
      // The field's class: "tesmir::<field>Field", under its template.
      EXPECT_EQ(std::string(f->getClass()->getClassName()), std::string("tesmir::") + row.field + "Field");
      EXPECT_STREQ(f->getClass()->getSuperClass()->getClassName(), row.kind);
      EXPECT_EQ(f->getClass()->getLibrary(), Libtesmir::getLibrary());
      if (row.element != nullptr) {
        // Only valid for array fields, hence the element test before it. The element is checked
        // twice: as the bare name the field keeps ("Glyph") and as the class it resolves to
        // ("tesmir::Glyph").
        const auto* links = static_cast<const palvoren::ObjectArrayFieldAbstract*>(f);
        EXPECT_STREQ(links->getArgTypeName(), row.element);
        EXPECT_TRUE(links->isStrongLink());
        EXPECT_EQ(std::string(links->getElementClass()->getClassName()), std::string("tesmir::") + row.element);
      }
    }
    EXPECT_EQ(f, nullptr) << "more fields than the table";
  }
}

TEST(FontRecords, NewRecordsStartEmpty) {
  Database* font = make<Database>();
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->id.c_str(), "");
  EXPECT_EQ(font->flags.get(), 0u);
  EXPECT_EQ(font->glyph_cnt, 0);
  EXPECT_EQ(font->glyph.getSize(), 0);
  // Without a code table nothing is found.
  EXPECT_EQ(font->getGlyphByUNICODE(0), nullptr);
  EXPECT_EQ(font->getKerningAmount(0, 0).get(), 0);
  // Gives up the reference from make(), the only one to this record.
  font->unlink();
  TextureResource* t = make<TextureResource>();
  EXPECT_EQ(t->file.size.get(), 0u);
  EXPECT_EQ(t->file.data, nullptr);
  EXPECT_STREQ(t->file.fileName.c_str(), "");
  t->unlink();
}

// Builds a value that owns a heap copy of the text. The length comes from strlen, so the text
// cannot contain a zero byte.
FilePrimitive valueOf(const char* bytes, const char* name) {
  FilePrimitive source;
  const u32 n = static_cast<u32>(std::strlen(bytes));
  // The block is not freed here: attach() hands it to source, which releases it as the value's
  // owner.
  auto* block = static_cast<u8*>(vud::Platform::raw_malloc(n));
  std::memcpy(block, bytes, n);
  source.attach(block, n);
  source.fileName.set(name);
  // A copy takes the name along.
  return FilePrimitive(source);
}

// An empty value must have a null data pointer as well as size 0. The size is compared first, so
// memcmp runs only when both sides have n bytes.
bool holds(const FilePrimitive& v, const char* bytes) {
  const u32 n = static_cast<u32>(std::strlen(bytes));
  return v.size.get() == n && (n == 0 ? v.data == nullptr : std::memcmp(v.data, bytes, n) == 0);
}

TEST(FilePrimitive, OwnsItsBytesThroughCopiesAndAssignment) {
  FilePrimitive full = valueOf("abc", "pages.efo");
  ASSERT_TRUE(holds(full, "abc"));
  EXPECT_STREQ(full.fileName.c_str(), "pages.efo");

  FilePrimitive copy(full);  // a deep copy
  EXPECT_TRUE(holds(copy, "abc"));
  // Each value frees its own block, so a copy that shared the pointer would leave two owners for
  // one block.
  EXPECT_NE(copy.data, full.data);
  EXPECT_STREQ(copy.fileName.c_str(), "pages.efo");

  const FilePrimitive empty;
  FilePrimitive fromEmpty(empty);
  EXPECT_TRUE(holds(fromEmpty, ""));

  copy = empty;  // frees the bytes, keeps the name
  EXPECT_TRUE(holds(copy, ""));
  EXPECT_STREQ(copy.fileName.c_str(), "pages.efo");

  const FilePrimitive& same = full;
  // Source and target are the same object here; an assignment that freed the old bytes before
  // copying the new ones would lose "abc".
  full = same;  // assigning a value to itself keeps it
  EXPECT_TRUE(holds(full, "abc"));

  EXPECT_EQ(full.readFile("/etc/hostname"), 0);
  EXPECT_TRUE(holds(full, "abc"));

  // Like assigning an empty value, this drops the bytes and leaves the file name.
  full.destroy();
  EXPECT_TRUE(holds(full, ""));
  EXPECT_STREQ(full.fileName.c_str(), "pages.efo");
}

// No stream is set, so the output stays in the operator's own buffer; it is copied out because
// that buffer ends with op.
Bytes written(const FilePrimitive& v) {
  palvoren::PrimitiveOperatorLE op;
  op << v;
  return Bytes(op.getBuffer().data(), op.getBuffer().data() + op.getBuffer().getSize());
}

// Reads into v; true when the read neither ran short nor failed.
bool readInto(const Bytes& image, FilePrimitive& v) {
  palvoren::MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  palvoren::PrimitiveOperatorLE op;
  op.setStream(&m);
  op >> v;
  return !op.hasShortRead() && op.getError() == 0;
}

TEST(FilePrimitive, IsOneRawBlockInAFile) {
  // The length comes first as four little-endian bytes, 3 0 0 0, followed by the data. The name
  // "x" does not appear in the output.
  EXPECT_EQ(written(valueOf("abc", "x")), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(written(FilePrimitive()), (Bytes{0, 0, 0, 0}));

  struct Case {
    const char* name;
    Bytes image;
    bool ok;
    const char* after;  // what the value, "old" before, holds afterwards
  };
  // In the failing cases the old bytes must survive, so a read may replace them only once the
  // whole block has arrived: a length of 4 with two bytes behind it leaves "old". The last image
  // announces 0x7FFFFFFF bytes and holds one.
  const Case cases[] = {
      {"a block", {2, 0, 0, 0, 'h', 'i'}, true, "hi"},
      {"a block of length 0 is an empty value", {0, 0, 0, 0}, true, ""},
      {"bytes cut short", {4, 0, 0, 0, 'h', 'i'}, false, "old"},
      {"the length cut short", {4, 0}, false, "old"},
      {"a hostile length", {0xFF, 0xFF, 0xFF, 0x7F, 'h'}, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilePrimitive v = valueOf("old", "keep");
    EXPECT_EQ(readInto(c.image, v), c.ok);
    EXPECT_TRUE(holds(v, c.after));
    // The name is not part of the block, so neither a good nor a failed read touches it.
    EXPECT_STREQ(v.fileName.c_str(), "keep");
  }
}

TEST(FontRecords, FieldsCopyValuesAndArrays) {
  const auto* file =
      static_cast<const palvoren::PrimitiveField<FilePrimitive>*>(fieldOf(TextureResource::getClassObject(), "file"));
  TextureResource* a = make<TextureResource>();
  TextureResource* b = make<TextureResource>();
  file->set(a, valueOf("xyz", "n"));
  // Even the shallow copy duplicates a file value's bytes; only object arrays share anything, as
  // shown below.
  file->shallowCopy(b, a);
  EXPECT_TRUE(holds(b->file, "xyz"));
  EXPECT_NE(b->file.data, a->file.data);
  file->cultivate(b);  // an empty value is assigned: the bytes go
  EXPECT_TRUE(holds(b->file, ""));
  a->unlink();
  b->unlink();

  // Object arrays: a null element copies as null, shallow copies share,
  // deep copies clone.
  const auto* pairs =
      static_cast<const palvoren::ObjectArrayFieldAbstract*>(fieldOf(Glyph::getClassObject(), "kerning_info"));
  Glyph* g = make<Glyph>();
  KerningInfo* k = make<KerningInfo>();
  k->second = 7;
  // Slot 0 stays null on purpose, to see how the copies treat an empty slot.
  pairs->setArraySize(g, 2);
  pairs->setByIndex(g, 1, k);
  // One reference from make() and one from slot 1 of g.
  EXPECT_EQ(k->getRefCount(), 2);
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "deep" : "shallow");
    Glyph* c = make<Glyph>();
    // The target starts with more slots than the source, so the copy has to shrink it from 5 to 2
    // and not just fill the first two.
    pairs->setArraySize(c, 5);
    deep ? pairs->deepCopy(c, g) : pairs->shallowCopy(c, g);
    ASSERT_EQ(pairs->getArraySize(c), 2);
    EXPECT_EQ(pairs->getByIndex(c, 0), nullptr);
    ASSERT_NE(pairs->getByIndex(c, 1), nullptr);
    // The shallow copy holds the very same pair, the deep copy a clone with the same contents.
    EXPECT_EQ(pairs->getByIndex(c, 1) == k, !deep);
    EXPECT_EQ(static_cast<KerningInfo*>(pairs->getByIndex(c, 1))->second, 7);
    c->unlink();
  }
  // Releasing the copies has given back the reference the shallow one took; a leak would show as
  // 3.
  EXPECT_EQ(k->getRefCount(), 2);
  for (int n : {0, -3}) {
    Glyph* c = make<Glyph>();
    pairs->shallowCopy(c, g);
    // The slot holding k is dropped by the resize or, at the latest, by the unlink of c; the count
    // checked after the loop proves it.
    pairs->setArraySize(c, n);
    // No slots: a negative count stays as the object model keeps it.
    EXPECT_EQ(pairs->getArraySize(c), n);
    EXPECT_EQ(c->kerning_info.slot(0), nullptr);
    c->unlink();
  }
  EXPECT_EQ(k->getRefCount(), 2);
  k->unlink();
  g->unlink();
}

// A glyph holding pairs of these seconds; pair i's amount is i + 1.
Glyph* glyphWithPairs(std::vector<u16> seconds, u16 count) {
  Glyph* g = make<Glyph>();
  g->kerning_info.setSize(static_cast<s32>(seconds.size()));
  for (size_t i = 0; i < seconds.size(); ++i) {
    KerningInfo* k = make<KerningInfo>();
    k->second = seconds[i];
    // Starting at 1 keeps 0 free to mean "no pair found", and the amount tells which index the
    // search hit.
    k->amount = static_cast<s32>(i + 1);
    g->kerning_info.set(static_cast<s32>(i), k);
    // The slot keeps its own reference, so after this the glyph alone owns the pair.
    k->unlink();
  }
  // Set apart from the array's size, so that a case can make the two disagree.
  g->kerning_info_cnt = count;
  return g;
}

TEST(Glyph, KerningIsFoundByBisection) {
  struct Case {
    const char* name;
    std::vector<u16> seconds;
    u16 count;
    u16 asked;
    s32 amount;
  };
  // With seconds 10, 20, 20, 20, 30 the answer for 20 is amount 2, which is index 1. A search that
  // stopped at the first match in the middle, index 2, would return 3, so it has to go on towards
  // the lower end.
  const Case cases[] = {
      {"no pairs counted: the array is not looked at", {5}, 0, 5, 0},
      {"pairs counted, none held", {}, 2, 5, 0},
      {"one pair, its code", {5}, 1, 5, 1},
      {"one pair, another code", {5}, 1, 6, 0},
      {"below every second", {10, 20, 30}, 3, 5, 0},
      {"above every second", {10, 20, 30}, 3, 40, 0},
      {"the first", {10, 20, 30}, 3, 10, 1},
      {"the last", {10, 20, 30}, 3, 30, 3},
      {"between two", {10, 20, 30}, 3, 25, 0},
      {"equal seconds: the lowest index", {10, 20, 20, 20, 30}, 5, 20, 2},
      {"equal seconds at the start", {20, 20, 30, 40}, 4, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Glyph* g = glyphWithPairs(c.seconds, c.count);
    EXPECT_EQ(g->getKerningAmount(c.asked).get(), c.amount);
    g->unlink();
  }
}

TEST(Glyph, ServableKerningMatchesItsCountAndAscends) {
  struct Case {
    const char* name;
    std::vector<u16> seconds;
    u16 count;
    bool servable;
  };
  // Servable means the count equals the array's size, no slot is null and the seconds never
  // descend, which the bisection relies on. Equal neighbours are allowed.
  const Case cases[] = {
      {"none", {}, 0, true},
      {"ascending, equal neighbours", {1, 4, 4, 9}, 4, true},
      {"count above the array", {1, 4}, 3, false},
      {"count below the array", {1, 4}, 1, false},
      {"descending", {4, 1}, 2, false},
  };
  for (const Case& c : cases) {
    Glyph* g = glyphWithPairs(c.seconds, c.count);
    EXPECT_EQ(g->hasServableKerning(), c.servable) << c.name;
    g->unlink();
  }
  Glyph* g = glyphWithPairs({1, 2}, 2);
  // Size and count still agree at 2, so the null slot is the only reason left to refuse the glyph.
  g->kerning_info.set(0, nullptr);
  EXPECT_FALSE(g->hasServableKerning()) << "a null pair";
  g->unlink();
}

TEST(Libtesmir, RegistersOnceAndBindsBothExtensions) {
  palvoren::LibraryBase* library = Libtesmir::getLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_STREQ(library->getLibraryName(), "tesmir");
  EXPECT_EQ(library->getVersion(), 0x20051031);
  // Taken before the second registration, so that a handler added twice would show in the
  // comparison below.
  const s32 handlers = palvoren::Serializer::getNumHandler();
  const palvoren::SerializeHandler* mfo = palvoren::Serializer::getHandlerByExtension("mfo");
  const palvoren::SerializeHandler* mfz = palvoren::Serializer::getHandlerByExtension("mfz");
  EXPECT_NE(mfo, nullptr);
  EXPECT_NE(mfz, nullptr);
  EXPECT_NE(mfo, mfz);
  Libtesmir::registerLibrary();  // a second time: nothing new
  EXPECT_EQ(Libtesmir::getLibrary(), library);
  EXPECT_EQ(palvoren::Serializer::getNumHandler(), handlers);
  EXPECT_EQ(palvoren::Serializer::getHandlerByExtension("mfo"), mfo);
}

TEST(Libtesmir, ReadsTheVersionsOfItsWindow) {
  // Both ends of the window are included, so each is tested with its outer neighbour. The values
  // -1 and INT_MIN must fail whether compared as signed, where they lie below the window, or as
  // unsigned, where they lie above it.
  const struct {
    int version;
    bool read;
  } cases[] = {
      {0x20050322, false}, {0x20050323, true}, {0x20050801, true}, {0x20051031, true},
      {0x20051032, false}, {-1, false},        {INT_MIN, false},   {0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Libtesmir::getLibrary()->testVersion(c.version), c.read) << c.version;
}

}  // namespace

}  // namespace records_test
