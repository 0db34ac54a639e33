#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/tests/TestClasses.h"
#include "testkit/CaptureOutput.h"

namespace object_file_test {

using palvoren::ChunkProcessorBinary;
using palvoren::MemoryStream;
using palvoren::Object;
using palvoren::ObjectDatabase;
using Bytes = std::vector<unsigned char>;

namespace {

using test::make;

Bytes write(ObjectDatabase* db, ChunkProcessorBinary::ENDIAN endian = ChunkProcessorBinary::ENDIAN_DEFAULT,
            bool* ok = nullptr) {
  MemoryStream out;
  out.initializeWriteBuffer(0);
  ChunkProcessorBinary processor(endian);
  bool written = processor.write(&out, db);
  if (ok != nullptr) *ok = written;
  return Bytes(out.getWriteData(), out.getWriteData() + out.getWriteSize());
}

// Lists the graph of `root` in a fresh database and writes it.
Bytes writeGraph(Object* root, const char* name = "db",
                 ChunkProcessorBinary::ENDIAN endian = ChunkProcessorBinary::ENDIAN_DEFAULT) {
  ObjectDatabase db;
  db._strName = name;
  db.addObjectRecursive(root);
  return write(&db, endian);
}

ObjectDatabase* read(const Bytes& file, bool plainWalk = false) {
  MemoryStream in;
  in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
  ChunkProcessorBinary processor;
  processor.setPlainFieldWalk(plainWalk);
  return processor.parse(&in);
}

// The file of one test::One object (value 0x12345678) in a database named
// "db", assembled by hand section by section. Little-endian numbers are
// written low byte first; `big` gives the twin with every number reversed.
Bytes oneObjectFile(bool big) {
  auto n16 = [big](unsigned v) {
    Bytes b{static_cast<u8>(v), static_cast<u8>(v >> 8)};
    if (big) std::swap(b[0], b[1]);
    return b;
  };
  auto n32 = [big](u32 v) {
    Bytes b{static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    if (big) std::reverse(b.begin(), b.end());
    return b;
  };
  auto text = [](const char* s) {  // short string: length with its NUL
    Bytes b{static_cast<u8>(std::strlen(s) + 1)};
    b.insert(b.end(), s, s + std::strlen(s) + 1);
    return b;
  };
  std::vector<Bytes> parts = {
      big ? Bytes{'X', 'L', 'A', 'P'} : Bytes{'P', 'A', 'L', 'X'},
      n16(1), n16(0),
      n32(112),                                   // bytes after the header
      n32(big ? 0x9379063Au : 0x63A545AFu),       // CRC-32/BZIP2 of those bytes
      {0x00},                                     // no meta strings
      text("db"),                                 // database name
      text("palvoren"), n32(1005),                // libraries
      text("test"), n32(7),
      {0x00},
      text("palvoren::Object"), {0x01}, n16(0),   // class 1: no super class
      {0x00},                                     //   no fields
      text("test::One"), {0x01}, n16(1),          // class 2: super class 1
      text("value"), {0x01}, n16(4),              //   required, 4 bytes
      {0x00},
      {0x00},                                     // end of classes
      {0x00},                                     // no exports
      {0x00},                                     // no imports
      n16(1),                                     // one object
      n16(2), n32(4), n32(0x12345678),            // class 2, 4 bytes, the value
  };
  Bytes file;
  for (const Bytes& p : parts) file.insert(file.end(), p.begin(), p.end());
  file.resize(128, 0);  // zeros to a multiple of 32
  return file;
}

TEST(ObjectFile, OneObjectMatchesTheHandWrittenFileInBothByteOrders) {
  for (bool big : {false, true}) {
    auto* one = make<test::One>();
    one->value = 0x12345678;
    Bytes expected = oneObjectFile(big);
    EXPECT_EQ(writeGraph(one, "db", big ? ChunkProcessorBinary::ENDIAN_BIG : ChunkProcessorBinary::ENDIAN_LITTLE),
              expected)
        << big;
    one->unlink();

    ObjectDatabase* db = read(expected);
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->_strName.c_str(), "db");
    ASSERT_EQ(db->getNumObjects(), 1);
    auto* back = test::One::dynamicCast(db->getRootObject());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 0x12345678);
    EXPECT_EQ(back->getRefCount(), 1);  // the database's reference
    delete db;
  }
  EXPECT_EQ(palvoren::calc_crc("123456789", 9), 0xFC891918u);
  EXPECT_TRUE(ChunkProcessorBinary::isMagicNumber(0x584C4150u));
  EXPECT_TRUE(ChunkProcessorBinary::isMagicNumber(0x50414C58u));
  EXPECT_FALSE(ChunkProcessorBinary::isMagicNumber(0));
  EXPECT_EQ(palvoren::createPrimitiveOperator(static_cast<ChunkProcessorBinary::ENDIAN>(3)), nullptr);
}

TEST(ObjectFile, GraphsRoundTripWithTheirLinksAndCounts) {
  for (auto endian : {ChunkProcessorBinary::ENDIAN_LITTLE, ChunkProcessorBinary::ENDIAN_BIG}) {
    auto* d = make<test::Derived>();
    auto* n1 = make<test::Node>();
    auto* n2 = make<test::Node>();
    d->m_name = "root";
    d->m_count = -5;
    d->m_strong = n1;  // forward, strong
    d->m_weak = n2;    // forward, weak
    d->m_children.setSize(3);
    d->m_children.set(0, n2);
    d->m_children.set(1, n1);
    n2->unlink();
    n2->m_next = n1;  // backward, strong
    n1->link();
    n1->m_id = 11;
    n2->m_id = 22;
    Bytes file = writeGraph(d, "graph", endian);
    d->unlink();
    EXPECT_EQ(file.size() % 32, 0u);

    ObjectDatabase* db = read(file);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->getNumObjects(), 3);
    auto* rd = test::Derived::dynamicCast(db->getObject(0));
    auto* r1 = test::Node::dynamicCast(db->getObject(1));
    auto* r2 = test::Node::dynamicCast(db->getObject(2));
    ASSERT_TRUE(rd && r1 && r2);
    EXPECT_STREQ(rd->m_name.c_str(), "root");
    EXPECT_EQ(rd->m_count, -5);
    EXPECT_EQ(rd->m_scale, 1.5f);
    EXPECT_EQ(rd->m_values.getSize(), 0);  // an empty array
    EXPECT_EQ(rd->m_strong, r1);
    EXPECT_EQ(rd->m_weak, r2);
    ASSERT_EQ(rd->m_children.getSize(), 3);
    EXPECT_EQ(rd->m_children[0], r2);
    EXPECT_EQ(rd->m_children[1], r1);
    EXPECT_EQ(rd->m_children[2], nullptr);
    EXPECT_EQ(r2->m_next, r1);
    EXPECT_EQ(r1->m_id, 11);
    // The database's reference plus one per strong link of the file.
    EXPECT_EQ(rd->getRefCount(), 1);
    EXPECT_EQ(r1->getRefCount(), 4);
    EXPECT_EQ(r2->getRefCount(), 2);
    delete db;
  }
}

TEST(ObjectFile, WeakCyclesValuesArraysAndStringsRoundTrip) {
  auto* a = make<test::Everything>();
  auto* b = make<test::Everything>();
  auto* node = make<test::Node>();
  a->m_other = b;
  b->m_other = a;  // a cycle through weak links
  a->m_long = -7;
  a->m_ulong = 0xFFFFFFF0u;
  a->m_s16 = -300;
  a->m_u8 = 200;
  a->m_s8 = -3;
  a->m_bool = false;
  a->m_float = 0.25f;
  a->m_vec = {3.0f, 4.0f};
  a->m_string = "";
  a->m_strings.setSize(2);
  a->m_strings[0] = "first";
  a->m_strings[1] = "second";
  a->m_floats.setSize(3);
  a->m_floats[2] = -1.0f;
  a->m_weakNodes.setSize(2);
  a->m_weakNodes.set(1, node);  // the node is listed through a weak link too
  ObjectDatabase out;
  out.addObjectRecursive(a);
  EXPECT_EQ(out.getNumObjects(), 3);
  EXPECT_EQ(b->getRefCount(), 2);  // one reference more: the database's
  Bytes file = write(&out);

  ObjectDatabase* db = read(file);
  ASSERT_NE(db, nullptr);
  auto* ra = test::Everything::dynamicCast(db->getObject(0));
  ASSERT_NE(ra, nullptr);
  auto* rb = test::Everything::dynamicCast(ra->m_other);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(db->getObject(2), rb);  // listed after the node, whose field comes first
  EXPECT_EQ(rb->m_other, ra);
  EXPECT_EQ(ra->getRefCount(), 1);
  EXPECT_EQ(rb->getRefCount(), 1);
  EXPECT_EQ(ra->m_long, -7);
  EXPECT_EQ(ra->m_ulong, 0xFFFFFFF0u);
  EXPECT_EQ(ra->m_s16, -300);
  EXPECT_EQ(ra->m_u8, 200);
  EXPECT_EQ(ra->m_s8, -3);
  EXPECT_FALSE(ra->m_bool);
  EXPECT_EQ(ra->m_float, 0.25f);
  EXPECT_EQ(ra->m_vec, (test::Vec2{3.0f, 4.0f}));
  EXPECT_STREQ(ra->m_string.c_str(), "");
  EXPECT_STREQ(rb->m_string.c_str(), "none");
  ASSERT_EQ(ra->m_strings.getSize(), 2);
  EXPECT_STREQ(ra->m_strings[1].c_str(), "second");
  ASSERT_EQ(ra->m_floats.getSize(), 3);
  EXPECT_EQ(ra->m_floats[2], -1.0f);
  EXPECT_EQ(rb->m_floats.getSize(), 0);
  ASSERT_EQ(ra->m_weakNodes.getSize(), 2);
  EXPECT_EQ(ra->m_weakNodes[0], nullptr);
  EXPECT_EQ(ra->m_weakNodes[1], db->getObject(1));
  EXPECT_EQ(db->getObject(1)->getRefCount(), 1);
  delete db;
  out.clear();
  a->unlink();
  b->unlink();
  node->unlink();
}

// Renames every "test::EvoW" of a file to another class of the same length.
Bytes renamed(Bytes file, const char* to) {
  const std::string from = "test::EvoW";
  for (size_t i = 0; i + from.size() <= file.size(); ++i) {
    if (std::memcmp(&file[i], from.data(), from.size()) == 0) std::memcpy(&file[i], to, from.size());
  }
  return file;
}

TEST(ObjectFile, SchemaEvolution) {
  auto* w = make<test::EvoW>();
  w->m_kept = 41;
  w->m_dropFixed = 99;
  w->m_dropText = "dropped text";
  w->m_kept2 = 2.5f;
  Bytes file = writeGraph(w);
  w->unlink();

  // Dropped fields of fixed and of variable size are skipped; the added
  // field keeps its initial value.
  ObjectDatabase* db = read(renamed(file, "test::EvoR"));
  ASSERT_NE(db, nullptr);
  auto* r = test::EvoR::dynamicCast(db->getRootObject());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_kept, 41);
  EXPECT_EQ(r->m_added, 77);
  EXPECT_EQ(r->m_kept2, 2.5f);
  delete db;

  // A changed fixed size fails.
  ObjectDatabase* failed = nullptr;
  std::string out = vrtest::captureStderr([&] { failed = read(renamed(file, "test::EvoS")); });
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(out,
            "Platform : ERROR : in class [test::EvoS] : storage size not match.\n"
            "field [palvoren::PrimitiveField<u16>] : 2 != 4.\n");
}

// The bulk array reads and per-class field plans against the plain walk,
// value by value: files of both byte orders read into the same objects, bit
// for bit (a NaN's payload and a negative zero included), and so write the
// same file again.
TEST(ObjectFile, BulkArraysAndFieldPlansReadAsThePlainWalk) {
  ObjectDatabase out;
  std::vector<test::Numbers*> made;
  for (int k = 0; k < 3; ++k) {
    auto* n = make<test::Numbers>();
    const int count = k == 1 ? 0 : 37 + k;  // an object with every array empty
    n->m_longs.setSize(count);
    n->m_ulongs.setSize(count);
    n->m_s32s.setSize(count);
    n->m_u32s.setSize(count);
    n->m_s16s.setSize(count);
    n->m_u16s.setSize(count);
    n->m_s8s.setSize(count);
    n->m_u8s.setSize(count);
    n->m_floats.setSize(count);
    n->m_bools.setSize(count);
    n->m_points.setSize(count);
    for (int i = 0; i < count; ++i) {
      const u32 bits = 0x9E3779B9u * static_cast<u32>(i + 1) + static_cast<u32>(k);
      n->m_longs[i] = static_cast<s32>(bits);
      n->m_ulongs[i] = bits ^ 0xFFu;
      n->m_s32s[i] = -static_cast<s32>(bits >> 1);
      n->m_u32s[i] = bits;
      n->m_s16s[i] = static_cast<s16>(bits);
      n->m_u16s[i] = static_cast<u16>(bits >> 16);
      n->m_s8s[i] = static_cast<s8>(bits);
      n->m_u8s[i] = static_cast<u8>(bits >> 24);
      std::memcpy(&n->m_floats[i], &bits, 4);  // NaNs with payloads among them
      n->m_bools[i] = (bits & 4) != 0;
      n->m_points[i] = {static_cast<float>(i), -0.0f};
    }
    out.addObjectRecursive(n);
    made.push_back(n);
  }
  // A bulk array on a sub class, its super class's fields before it.
  auto* derived = make<test::Derived>();
  derived->m_count = 9;
  derived->m_name = "derived";
  derived->m_values.setSize(5);
  for (s32 i = 0; i < 5; ++i) derived->m_values[i] = static_cast<u16>(0x1234 * (i + 1));
  out.addObjectRecursive(derived);
  u32 nan = 0x7FC01234u;
  std::memcpy(&made[0]->m_floats[0], &nan, 4);
  const Bytes expected = write(&out);
  for (const auto endian : {ChunkProcessorBinary::ENDIAN_LITTLE, ChunkProcessorBinary::ENDIAN_BIG}) {
    SCOPED_TRACE(endian);
    const Bytes file = write(&out, endian);
    ObjectDatabase* planned = read(file);
    ObjectDatabase* plain = read(file, true);
    ASSERT_NE(planned, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(write(planned), expected);
    EXPECT_EQ(write(plain), expected);
    auto* first = test::Numbers::dynamicCast(planned->getObject(0));
    ASSERT_NE(first, nullptr);
    u32 bits = 0;
    std::memcpy(&bits, &first->m_floats[0], 4);
    EXPECT_EQ(bits, nan);
    delete planned;
    delete plain;
  }
  out.clear();
  for (test::Numbers* n : made) n->unlink();
  derived->unlink();

  // A file of another version of a class: its dropped fields are passed over
  // alike.
  auto* w = make<test::EvoW>();
  w->m_kept = 5;
  w->m_dropText = "text";
  const Bytes evolved = writeGraph(w);
  w->unlink();
  const Bytes file = renamed(evolved, "test::EvoR");
  ObjectDatabase* planned = read(file);
  ObjectDatabase* plain = read(file, true);
  ASSERT_NE(planned, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(write(planned), write(plain));
  delete planned;
  delete plain;
}

TEST(ObjectFile, ImportsStayOpenUntilResolvedAgainstAnExporter) {
  // The exporting database, named "lib", exports a node as "shared"; the
  // importing file links to it by symbol.
  ObjectDatabase exporter;
  auto [shared, d] = test::exportSharedNode(exporter);
  ASSERT_EQ(exporter.getExportObject("shared"), shared);
  ObjectDatabase out;
  ASSERT_TRUE(out.setImportSymbol(shared, "shared", "lib"));
  out.addObjectRecursive(d);
  EXPECT_EQ(out.getNumObjects(), 1);  // the imported node is not listed
  EXPECT_STREQ(out.generateDependMetaString().c_str(), "lib");
  Bytes file = write(&out);
  out.clear();
  d->unlink();

  ObjectDatabase* db = read(file);
  ASSERT_NE(db, nullptr);
  EXPECT_FALSE(db->_bSolved);
  EXPECT_EQ(db->getRootObject(), nullptr);
  auto* rd = test::Derived::dynamicCast(db->getObject(0));
  EXPECT_EQ(rd->m_strong, nullptr);
  ASSERT_EQ(db->getNumUnsolvedSymbols(), 1);
  EXPECT_STREQ(db->getUnsolvedSymbol(0).symbol.c_str(), "lib/shared");
  EXPECT_EQ(db->getUnsolvedSymbol(0).requiredClass, test::Node::getClassObject());
  EXPECT_FALSE(db->resolve(nullptr, 0));

  s32 before = shared->getRefCount();
  const ObjectDatabase* refs[] = {nullptr, &exporter};
  EXPECT_TRUE(db->resolve(refs, 2));
  EXPECT_TRUE(db->_bSolved);
  EXPECT_EQ(db->getRootObject(), rd);
  EXPECT_EQ(rd->m_strong, shared);
  EXPECT_EQ(shared->getRefCount(), before + 2);  // the link and the import entry
  EXPECT_STREQ(db->getImportSymbol(0), "lib/shared");
  delete db;

  // A target of the wrong class is reported and left out.
  auto* wrong = make<test::Base>();
  ObjectDatabase other;
  other._strName = "lib";
  other.addObjectRecursive(wrong);
  other.setExportSymbol(wrong, "shared");
  db = read(file);
  ASSERT_NE(db, nullptr);
  const ObjectDatabase* wrongRefs[] = {&other};
  bool solved = false;
  std::string out2 = vrtest::captureStderr([&] { solved = db->resolve(wrongRefs, 1); });
  EXPECT_TRUE(solved);
  EXPECT_EQ(out2,
            "Platform : ERROR : ObjectDatabase : type mismatch lib/shared = class <test::Base>, expected "
            "<test::Node>\n");
  EXPECT_EQ(test::Derived::dynamicCast(db->getObject(0))->m_strong, nullptr);
  delete db;
  other.clear();
  wrong->unlink();
  exporter.clear();
  shared->unlink();
}

// An import symbol is bounded as a whole "database/name" text: a long name
// is never cut short (no export could match it, and a database read,
// resolved and written again would lose the link), and a text past the bound
// is refused, not stored. A file holds texts of up to 126 characters; the
// writer refuses a longer one rather than cut it.
TEST(ObjectFile, LongImportSymbolsKeepTheirLinkThroughAWriteAndRead) {
  struct Case {
    const char* database;
    size_t nameLength;
  };
  const Case cases[] = {{"*", 1},   {"*", 124},   {"*", 127},   {"*", 128},   {"*", 200},   {"*", 253},
                        {"*", 254}, {"lib", 1},   {"lib", 122}, {"lib", 127}, {"lib", 128}, {"lib", 200},
                        {"lib", 251}, {"lib", 253}};
  for (const Case& c : cases) {
    std::string name(c.nameLength, 'n');
    name.back() = 'z';
    std::string text = std::string(c.database) + "/" + name;
    bool fits = text.size() <= ObjectDatabase::kMaxSymbolLength;
    SCOPED_TRACE(text.size());

    ObjectDatabase exporter;
    auto [shared, d] = test::exportSharedNode(exporter);
    exporter.setExportSymbol(shared, name.c_str());
    ObjectDatabase out;
    bool recorded = false;
    std::string printed =
        vrtest::captureStderr([&] { recorded = out.setImportSymbol(shared, name.c_str(), c.database); });
    EXPECT_EQ(recorded, fits) << c.database;
    if (!fits) {
      EXPECT_EQ(out.getNumImportSymbols(), 0);
      EXPECT_NE(printed.find("is longer than 255 characters"), std::string::npos) << printed;
    } else {
      EXPECT_STREQ(out.getImportSymbol(0), text.c_str());
      // Written, read and resolved twice over: the link holds each time.
      out.addObjectRecursive(d);
      bool written = false;
      Bytes file;
      printed = vrtest::captureStderr([&] { file = write(&out, ChunkProcessorBinary::ENDIAN_DEFAULT, &written); });
      out.clear();
      EXPECT_EQ(written, text.size() <= 126) << printed;
      for (int round = 0; written && round < 2; ++round) {
        ObjectDatabase* db = read(file);
        ASSERT_NE(db, nullptr);
        const ObjectDatabase* refs[] = {&exporter};
        EXPECT_TRUE(db->resolve(refs, 1)) << round;
        EXPECT_EQ(test::Derived::dynamicCast(db->getObject(0))->m_strong, shared) << round;
        ASSERT_EQ(db->getNumImportSymbols(), 1);
        EXPECT_STREQ(db->getImportSymbol(0), text.c_str()) << round;
        file = write(db);
        delete db;
      }
    }
    d->unlink();
    exporter.clear();
    shared->unlink();
  }
}

TEST(ObjectFile, HeaderOnlyThenTheRestWithTheSameDatabase) {
  auto* one = make<test::One>();
  one->value = 3;
  ObjectDatabase out;
  out._strName = "named";
  out.setMetaInfo("author", "someone");
  out.setMetaInfo("rootclass", "test::One");
  out.addObjectRecursive(one);
  Bytes file = write(&out);
  out.clear();
  one->unlink();

  MemoryStream in;
  in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
  ChunkProcessorBinary processor;
  ObjectDatabase* header = processor.parseHeaderOnly(&in);
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->_strName.c_str(), "named");
  EXPECT_STREQ(header->_strMetaInfo[ObjectDatabase::METAINFO_AUTHOR].c_str(), "someone");
  EXPECT_STREQ(header->_strMetaInfo[ObjectDatabase::METAINFO_ROOTCLASS].c_str(), "test::One");
  EXPECT_EQ(header->getNumObjects(), 0);
  ObjectDatabase* whole = processor.parse(nullptr);
  EXPECT_EQ(whole, header);
  ASSERT_EQ(whole->getNumObjects(), 1);
  EXPECT_EQ(test::One::dynamicCast(whole->getObject(0))->value, 3);
  delete whole;
}

TEST(ObjectFile, CrcVerificationFindsAFlippedByte) {
  auto* one = make<test::One>();
  Bytes file = writeGraph(one);
  one->unlink();
  ChunkProcessorBinary::_verifyCRC = true;
  ObjectDatabase* good = read(file);
  EXPECT_NE(good, nullptr);
  delete good;
  file[40] ^= 0x01;
  ObjectDatabase* bad = nullptr;
  std::string out = vrtest::captureStderr([&] { bad = read(file); });
  ChunkProcessorBinary::_verifyCRC = false;
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(out, "Platform : ERROR : Broken CRC");
}

TEST(ObjectFile, HooksAroundWritingAndReading) {
  auto* h = make<test::Hooked>();
  Bytes file = writeGraph(h);
  h->unlink();
  test::hookLog().clear();
  ObjectDatabase* db = read(file);
  ASSERT_NE(db, nullptr);
  delete db;
  EXPECT_EQ(test::hookLog(), (std::vector<std::string>{"postCreate", "postDeserialize 0", "preDestroy"}));

  test::Hooked::s_accept = 0;
  std::string out = vrtest::captureStderr([&] { db = read(file); });
  test::Hooked::s_accept = 1;
  EXPECT_EQ(db, nullptr);
  EXPECT_EQ(out, "Platform : ERROR : postDeserialize rejected by test::Hooked.\n");

  // With class verification the library version of the file is handed over.
  ChunkProcessorBinary::_verifyClass = true;
  test::hookLog().clear();
  db = read(file);
  ChunkProcessorBinary::_verifyClass = false;
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(test::hookLog()[1], "postDeserialize 7");
  delete db;
}

}  // namespace

}  // namespace object_file_test
