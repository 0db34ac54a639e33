// Damaged and hostile object files, and databases the writer must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/tests/TestClasses.h"
#include "testkit/CaptureOutput.h"

namespace object_file_bad_test {

using palvoren::ChunkProcessorBinary;
using palvoren::MemoryStream;
using palvoren::Object;
using palvoren::ObjectDatabase;
using Bytes = std::vector<unsigned char>;

namespace {

using test::make;

// A failed parse returns null and gives its reason on stderr alone, so both are kept together.
struct Outcome {
  bool parsed;
  std::string printed;
};

// Parses the bytes with stderr captured. The database is deleted inside the capture, so text
// printed while it is released is caught as well; callers see whether one was made, never the
// database itself.
Outcome parse(const Bytes& file) {
  bool parsed = false;
  std::string printed = vrtest::captureStderr([&] {
    MemoryStream in;
    in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
    ObjectDatabase* db = ChunkProcessorBinary().parse(&in);
    parsed = db != nullptr;
    delete db;
  });
  return Outcome{parsed, printed};
}

// Little-endian file body assembled by hand; finish() puts the header in
// front and pads it.
struct Builder {
  // Holds the body alone; the 16 header bytes are added by finish().
  Bytes b;
  // Keeps the low 8 bits of v and returns the builder, so that calls can be chained in file order.
  Builder& s8(int v) {
    b.push_back(static_cast<u8>(v));
    return *this;
  }
  // Low byte first: 10002 is 0x2712 and becomes 12 27 in hex, and -1 becomes FF FF.
  Builder& s16(int v) { return s8(v).s8(v >> 8); }
  Builder& s32(int v) { return s16(v).s16(v >> 16); }
  // The length byte counts the NUL, so "m_id" is written as 5 followed by five bytes.
  Builder& text(const char* s) {
    s8(static_cast<int>(std::strlen(s) + 1));
    b.insert(b.end(), s, s + std::strlen(s) + 1);
    return *this;
  }
  // A zero byte closes a list, and it also stands for an empty text, since a real text has a
  // length of at least 1.
  Builder& end() { return s8(0); }
  // Meta strings, name and libraries left empty, then the root class and
  // test::Node (fields m_id, m_next) as classes 1 and 2.
  Builder& preamble() {
    end().end().end();
    // After the name come the required flag, the index of the super class with 0 for none, and the
    // end of an empty field list.
    text("palvoren::Object").s8(1).s16(0).end();
    // Field entries hold a name, a required flag and a stored size: 4 bytes for the id and 2 for
    // the link, which together make the 6-byte record that node() writes.
    text("test::Node").s8(1).s16(1).text("m_id").s8(1).s16(4).text("m_next").s8(1).s16(2).end();
    return *this;
  }
  // Writes an object of class 2, so it fits files that start with preamble(). A link of 0 is
  // empty, 10001 + n names object n of the file, and negative values name imports, -1 being import
  // 0.
  Builder& node(int id, int link) { return s16(2).s32(6).s32(id).s16(link); }
  // Works on a copy of the body, so the builder itself is left as it was.
  Bytes finish() const {
    Bytes body = b;
    // Pads header and body together to a multiple of 32. A body of 50 bytes makes 66 with the
    // header, 2 past a multiple, so 30 zeros are added; the outer remainder turns 32 into 0 when
    // the size already fits.
    body.resize(body.size() + (32 - (16 + body.size()) % 32) % 32, 0);
    u32 size = static_cast<u32>(body.size());
    // Taken after padding, because the checksum covers the zeros too.
    u32 crc = palvoren::calc_crc(body.data(), size);
    Bytes file = {'P', 'A', 'L', 'X', 1, 0, 0, 0};
    for (u32 v : {size, crc}) {
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<u8>(v >> (8 * i)));
    }
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
};

// Builds a file with a string, a value array, a single link and a link array, so that truncation
// can cut through values of different kinds. The node has no unlink of its own here because the
// derived object holds it through its strong member.
Bytes validGraph() {
  auto* d = make<test::Derived>();
  auto* n = make<test::Node>();
  d->m_strong = n;
  d->m_children.setSize(1);
  d->m_children.set(0, n);
  d->m_name = "name";
  d->m_values.setSize(3);
  ObjectDatabase db;
  db.addObjectRecursive(d);
  // The database took its own reference when it listed the object, so the object lives on until
  // the file is written.
  d->unlink();
  MemoryStream out;
  out.initializeWriteBuffer(0);
  ChunkProcessorBinary().write(&out, &db);
  return Bytes(out.getWriteData(), out.getWriteData() + out.getWriteSize());
}

TEST(ObjectFileBadInput, EveryTruncationFailsCleanly) {
  Bytes file = validGraph();
  for (bool verify : {false, true}) {
    ChunkProcessorBinary::_verifyCRC = verify;
    // The full size means that no shorter length has parsed yet. The first success lowers it once,
    // and from that length on the parse must keep succeeding.
    size_t firstGood = file.size();
    for (size_t length = 0; length <= file.size(); ++length) {
      Outcome o = parse(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
      if (o.parsed && firstGood == file.size()) firstGood = length;
      // The mark is updated before this check, so the first length that parses already counts as
      // good.
      if (length < firstGood) {
        EXPECT_FALSE(o.parsed) << length;
        EXPECT_NE(o.printed, "") << length;  // every failure says why
      } else {
        EXPECT_TRUE(o.parsed) << length;  // only the zero padding may be missing
      }
    }
    // With the checksum on, a missing padding byte breaks the file, so nothing short of the full
    // length may parse. Without it, the bytes that can be missing must be zeros.
    if (verify) {
      EXPECT_EQ(firstGood, file.size());
    } else {
      for (size_t i = firstGood; i < file.size(); ++i) EXPECT_EQ(file[i], 0) << i;
    }
  }
  // The flag is static and would carry over into the tests that follow.
  ChunkProcessorBinary::_verifyCRC = false;
  // Three bytes cannot fill the 4-byte magic number, and the message shows it as 0.
  EXPECT_EQ(parse(Bytes{'P', 'A', 'L'}).printed,
            "Platform : ERROR : Invalid magic-number 0x00000000.\nThis stream is not acceptable.");
}

TEST(ObjectFileBadInput, NumbersAreCheckedAgainstTheirTables) {
  struct Case {
    const char* what;
    Bytes file;
    // A bad number does not fail every file: the out-of-range local id is reported and the load
    // still succeeds.
    bool parsed;
    const char* message;  // part of what is printed
  };
  // Link 5 lies below 10001, so it gives 5 - 10001 = -9996, the number in its message. Link -3 is
  // import 2, because -1 is import 0. Export value 10006 names object 5 in a file that holds one.
  // The array count of 1000000 stands in a record of 8 bytes that has room for no more than its
  // own two numbers.
  const Case cases[] = {
      {"meta index", Builder().s8(9).s16(1).s8(0).finish(), false, "meta string index 9 out of range"},
      {"super class index", Builder().end().end().end().text("palvoren::Object").s8(1).s16(1).end().finish(),
       false, "class dependency has a probrem."},
      {"required class", Builder().end().end().end().text("test::Nope").s8(1).s16(0).end().finish(), false,
       "missing required class [test::Nope]."},
      {"object count", Builder().preamble().end().end().end().s16(-1).finish(), false,
       "object count -1 out of range"},
      {"class index", Builder().preamble().end().end().end().s16(1).s16(5).s32(0).finish(), false,
       "class index 5 out of range"},
      {"record size", Builder().preamble().end().end().end().s16(1).s16(2).s32(5000).finish(), false,
       "record of object #0 runs past the end"},
      {"import number", Builder().preamble().end().end().end().s16(1).node(1, -3).finish(), false,
       "import #2 is out of range"},
      {"export id", Builder().preamble().end().text("x").s16(10001 + 5).end().end().s16(1).node(1, 0).finish(),
       false, "export <x> names object #5, out of range"},
      {"local id", Builder().preamble().end().end().end().s16(1).node(1, 5).finish(), true,
       "get-id(-9996) is out of range"},
      {"field listed twice",
       Builder().end().end().end().text("palvoren::Object").s8(1).s16(0).end()
           .text("test::Node").s8(1).s16(1).text("m_next").s8(1).s16(2).text("m_next").s8(1).s16(2).end().end()
           .end().end().s16(0).finish(),
       false, "field [m_next] listed twice"},
      {"array count",
       Builder().end().end().end().text("palvoren::Object").s8(1).s16(0).end()
           .text("test::Derived").s8(1).s16(1).text("m_values").s8(0).s16(0).end().end().end().end()
           .s16(1).s16(2).s32(8).s32(4).s32(1000000).finish(),
       false, "array count 1000000 out of range"},
      {"unknown field size",
       Builder().preamble().end().end().end().end().s16(0).finish(), true, ""},
      {"negative skip",
       Builder().end().end().end().text("palvoren::Object").s8(1).s16(0).end()
           .text("test::Node").s8(1).s16(1).text("m_gone").s8(0).s16(0).end().end().end().end()
           .s16(1).s16(2).s32(4).s32(-8).finish(),
       false, "value size -8 out of range"},
      {"unknown class without a verified copy",
       Builder().end().end().end().text("test::Nope").s8(0).s16(0).text("m").s8(1).s16(4).end().end().end().end()
           .s16(1).s16(1).s32(4).s32(7).finish(),
       false, "object #0 has no class of the program"},
  };
  for (const Case& c : cases) {
    Outcome o = parse(c.file);
    EXPECT_EQ(o.parsed, c.parsed) << c.what << ": " << o.printed;
    // An empty message is found in whatever was printed, so such a case tests the parse result
    // alone.
    EXPECT_NE(o.printed.find(c.message), std::string::npos) << c.what << ": " << o.printed;
  }
}

// The file's object numbers are the database's ids: an object the program
// cannot make fails the read wherever it stands, whether or not a link waits
// for it, instead of shifting every later object down by one.
TEST(ObjectFileBadInput, AnObjectOfAClassTheProgramLacksFailsTheRead) {
  // Classes: 1 test::Nope (not required, unknown), 2 the root class, 3 Node.
  auto classes = [] {
    // The last three end() calls close the classes, the exports and the imports, so the object
    // count is what a caller must add next.
    return Builder().end().end().end()
        .text("test::Nope").s8(0).s16(0).text("m").s8(1).s16(4).end()
        .text("palvoren::Object").s8(1).s16(0).end()
        .text("test::Node").s8(1).s16(2).text("m_id").s8(1).s16(4).text("m_next").s8(1).s16(2).end()
        .end().end().end();
  };
  // Stands in for Builder::node, which writes class 2; here that is the root class, and Node is
  // class 3.
  auto node = [](Builder& b, int id, int link) -> Builder& { return b.s16(3).s32(6).s32(id).s16(link); };
  auto nope = [](Builder& b) -> Builder& { return b.s16(1).s32(4).s32(7); };
  struct Case {
    const char* what;
    Bytes file;
    int missing;  // the object number the message names
  };
  // The three files hold two objects each and differ in where the unknown one stands. In the
  // second file, link 10002 names object 1, the object that cannot be made.
  Builder root = classes().s16(2);
  nope(root);
  node(root, 42, 0);
  Builder child = classes().s16(2);
  node(child, 42, 10002);
  nope(child);
  Builder unlinked = classes().s16(2);
  node(unlinked, 42, 0);
  nope(unlinked);
  const Case cases[] = {
      {"unknown root", root.finish(), 0},
      {"unknown linked child", child.finish(), 1},
      {"unknown unlinked object", unlinked.finish(), 1},
  };
  for (bool verify : {false, true}) {
    ChunkProcessorBinary::_verifyCRC = verify;
    for (const Case& c : cases) {
      Outcome o = parse(c.file);
      // The same file fails with and without the checksum, but the two modes word the reason
      // differently.
      std::string message = verify ? "local object #" + std::to_string(c.missing) + " missing."
                                   : "object #" + std::to_string(c.missing) + " has no class of the program";
      EXPECT_FALSE(o.parsed) << c.what << " crc " << verify;
      EXPECT_NE(o.printed.find(message), std::string::npos) << c.what << " crc " << verify << ": " << o.printed;
    }
    // The counterpart that must load: the class table still lists the unknown class, but no object
    // uses it. Link 10002 has to reach the second node, which shows that the numbering has not
    // shifted.
    Builder known = classes().s16(2);
    node(known, 41, 10002);
    node(known, 42, 0);
    Bytes file = known.finish();
    MemoryStream in;
    in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
    ObjectDatabase* db = ChunkProcessorBinary().parse(&in);
    ASSERT_NE(db, nullptr) << "crc " << verify;
    ASSERT_EQ(db->getNumObjects(), 2);
    auto* first = test::Node::dynamicCast(db->getObject(0));
    auto* second = test::Node::dynamicCast(db->getObject(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_id, 41);
    EXPECT_EQ(first->m_next, second);
    EXPECT_EQ(second->m_id, 42);
    delete db;
  }
  ChunkProcessorBinary::_verifyCRC = false;
}

TEST(ObjectFileBadInput, LinksOfTheWrongClassFailTheLoad) {
  // Object 0 (a node) links forward to object 1 and object 1 back to object
  // 0; object 1 is a Base, which no node link may hold. The second file
  // turns it round: the node comes second, its link already resolvable.
  Bytes forward = Builder().end().end().end()
                      .text("palvoren::Object").s8(1).s16(0).end()
                      .text("test::Node").s8(1).s16(1).text("m_next").s8(1).s16(2).end()
                      .text("test::Base").s8(1).s16(1).end().end().end().end()
                      .s16(2).s16(2).s32(2).s16(10002)
                      .s16(3).s32(0).finish();
  // The Base is object 0 here, so link 10001 finds its target already made, while the link in the
  // first file has to wait for its target. The class must be checked on both ways.
  Bytes backward = Builder().end().end().end()
                       .text("palvoren::Object").s8(1).s16(0).end()
                       .text("test::Node").s8(1).s16(1).text("m_next").s8(1).s16(2).end()
                       .text("test::Base").s8(1).s16(1).end().end().end().end()
                       .s16(2).s16(3).s32(0)
                       .s16(2).s32(2).s16(10001).finish();
  for (const Bytes& file : {forward, backward}) {
    MemoryStream in;
    in.initializeReadBuffer(file.data(), static_cast<u32>(file.size()));
    ObjectDatabase* db = nullptr;
    std::string printed = vrtest::captureStderr([&] { db = ChunkProcessorBinary().parse(&in); });
    EXPECT_EQ(db, nullptr);
    EXPECT_NE(printed.find("link [test::Node].m_next to class <test::Base> refused, expected <test::Node>"),
              std::string::npos)
        << printed;
    // Null when the parse fails as expected; if it should succeed, the database is still released.
    delete db;
  }
}

TEST(ObjectFileBadInput, AFailedParseLeavesNoWaitingLinks) {
  // Objects 0 and 1 link strongly to object 2, which is still to come when
  // the parse fails on its record: the second waiting slot holds the address
  // of the first, and both must be emptied before the objects are released.
  Bytes file =
      Builder().preamble().end().end().end().s16(3).node(1, 10003).node(2, 10003).s16(9).s32(0).finish();
  // The third object names class 9 where the file lists two, so the parse stops while both links
  // to it are open.
  Outcome o = parse(file);
  EXPECT_FALSE(o.parsed);
  EXPECT_NE(o.printed.find("class index 9 out of range"), std::string::npos);

  // Objects that hold each other strongly (object 0 itself, objects 1 and 2
  // each other) are released all the same when the parse fails: the leak
  // checker of the test build finds any that stays.
  Bytes cycles = Builder().preamble().end().end().end().s16(4).node(1, 10001).node(2, 10003).node(3, 10002)
                     .s16(9).s32(0).finish();
  for (bool verify : {false, true}) {
    ChunkProcessorBinary::_verifyCRC = verify;
    // Link 10001 points object 0 at itself, and 10003 and 10002 join objects 1 and 2. Counted
    // references alone would never free such rings, so the failed parse has to break them.
    o = parse(cycles);
    EXPECT_FALSE(o.parsed);
    EXPECT_NE(o.printed.find("class index 9 out of range"), std::string::npos);
  }
  ChunkProcessorBinary::_verifyCRC = false;
}

struct Refusal {
  bool written;
  std::string printed;
  // What reached the stream; 0 shows that the database was refused before any output.
  size_t bytes;
};

// Writes to a fresh stream and leaves the database with the caller, who can correct it and write
// it again.
Refusal writeDb(ObjectDatabase& db) {
  MemoryStream out;
  out.initializeWriteBuffer(0);
  bool written = false;
  std::string printed = vrtest::captureStderr([&] { written = ChunkProcessorBinary().write(&out, &db); });
  return Refusal{written, printed, out.getWriteSize()};
}

TEST(ObjectFileBadInput, TheWriterRefusesWhatItCannotWriteCorrectly) {
  {
    ObjectDatabase db;
    // The length byte counts the NUL, so 126 characters are stored as 127, and one character more
    // no longer fits the limit.
    db._strName = std::string(127, 'n').c_str();
    Refusal r = writeDb(db);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_NE(r.printed.find("is longer than 126 characters"), std::string::npos) << r.printed;
    db._strName = std::string(126, 'n').c_str();
    EXPECT_TRUE(writeDb(db).written);
  }
  {
    auto* b = make<test::Base>();
    // With its NUL the text comes to 32768, one more than a signed 16-bit length can hold; 32766
    // characters come to exactly 32767.
    b->m_name = std::string(32767, 's').c_str();
    ObjectDatabase db;
    db.addObjectRecursive(b);
    Refusal r = writeDb(db);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_NE(r.printed.find("field [m_name] cannot be written"), std::string::npos) << r.printed;
    // The database lists the object itself and not a copy, so the next write sees the shorter text
    // without listing it again.
    b->m_name = std::string(32766, 's').c_str();
    EXPECT_TRUE(writeDb(db).written);
    db.clear();
    b->unlink();
  }
  {
    // Link values name local objects 0 to 22766 only.
    auto* root = make<test::Derived>();
    // With the root as object 0, the last child is object 22767. Its link would be 10001 + 22767 =
    // 32768, past the signed 16-bit range, whereas 22766 gives exactly 32767.
    root->m_children.setSize(22767);
    for (int i = 0; i < 22767; ++i) {
      auto* n = make<test::Node>();
      root->m_children.set(i, n);
      // The array took a reference of its own, so this gives up the one from make and leaves the
      // array as owner.
      n->unlink();
    }
    ObjectDatabase db;
    db.addObjectRecursive(root);
    Refusal r = writeDb(db);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.printed.find("object #22767 cannot be linked, link ids end at 22766"), std::string::npos)
        << r.printed;
    // The list made for the longer array still contains object 22767, so it is emptied and built
    // anew after the resize.
    db.clear();
    root->m_children.setSize(22766);
    db.addObjectRecursive(root);
    EXPECT_TRUE(writeDb(db).written);
    db.clear();
    // A file holds at most 32767 objects.
    for (int i = 0; i < 32767; ++i) {
      // These nodes have no links, so numbers above 22766 do no harm here and the object count is
      // the one limit under test.
      auto* n = make<test::Node>();
      db.addObjectOne(n);
      n->unlink();
    }
    EXPECT_TRUE(writeDb(db).written);
    // Raises the count to 32768, which a signed 16-bit object count cannot hold.
    auto* extra = make<test::Node>();
    db.addObjectOne(extra);
    extra->unlink();
    r = writeDb(db);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.printed.find("32768 objects, a file holds at most 32767"), std::string::npos) << r.printed;
    root->unlink();
  }
}

}  // namespace

}  // namespace object_file_bad_test
