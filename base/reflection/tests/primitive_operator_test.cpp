/*
 * Checks the byte format of the little and big endian primitive operators, first against fixed
 * images and then by reading images back. Writes collect in the operator's own buffer, which
 * written() copies out; reads come from a MemoryStream attached with setStream(). The bytes carry
 * no type tags, so values must be read in the order and with the types they were written. Later
 * tests feed in data that ends early or has bad counts and expect zero or empty results with
 * hasShortRead() set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/PrimitiveOperator.h"

namespace primitive_operator_test {

using palvoren::MemoryStream;
using palvoren::PrimitiveOperator;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorBinary;
using palvoren::PrimitiveOperatorLE;
using palvoren::String;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes written(PrimitiveOperator& op) {
  const auto& b = op.getBuffer();
  return Bytes(b.data(), b.data() + b.getSize());
}

struct Encoding {
  const char* name;
  std::function<void(PrimitiveOperatorBinary&)> write;
  Bytes little;
  Bytes big;
};

std::vector<Encoding> encodings() {
  // Static, so the lambdas below can use it without a capture.
  static const String abc("abc");
  // Texts start with a count that includes the terminator: abc gives 4, an empty string 1 and a
  // null pointer 0, so null and empty stay distinct. The count is one byte in the short form and
  // two otherwise. Raw data has a four byte count and no terminator. Numbers and the wider counts
  // follow the byte order; letters and payload bytes keep theirs.
  return {
      {"int", [](auto& op) { op << 0x12345678; }, {0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}},
      {"negative int", [](auto& op) { op << -2; }, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"unsigned", [](auto& op) { op << 0xA1B2C3D4u; }, {0xD4, 0xC3, 0xB2, 0xA1}, {0xA1, 0xB2, 0xC3, 0xD4}},
      {"short", [](auto& op) { op << static_cast<short>(0x1234); }, {0x34, 0x12}, {0x12, 0x34}},
      {"ushort", [](auto& op) { op << static_cast<unsigned short>(0xBEEF); }, {0xEF, 0xBE}, {0xBE, 0xEF}},
      {"schar", [](auto& op) { op << static_cast<signed char>(-1); }, {0xFF}, {0xFF}},
      {"uchar", [](auto& op) { op << static_cast<unsigned char>(0x7A); }, {0x7A}, {0x7A}},
      {"float 1.0", [](auto& op) { op << 1.0f; }, {0x00, 0x00, 0x80, 0x3F}, {0x3F, 0x80, 0x00, 0x00}},
      {"true", [](auto& op) { op << true; }, {0xFF}, {0xFF}},
      {"false", [](auto& op) { op << false; }, {0x00}, {0x00}},
      {"enum", [](auto& op) { op.writeEnum(nullptr, 3); }, {3, 0, 0, 0}, {0, 0, 0, 3}},
      {"long", [](auto& op) { op << vud::Long(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}},
      {"ulong", [](auto& op) { op << vud::ULong(7u); }, {7, 0, 0, 0}, {0, 0, 0, 7}},
      {"String abc", [](auto& op) { op << abc; }, {0x04, 0x00, 'a', 'b', 'c', 0}, {0x00, 0x04, 'a', 'b', 'c', 0}},
      {"raw string short", [](auto& op) { op.writeRawString("abc", true); }, {4, 'a', 'b', 'c', 0},
       {4, 'a', 'b', 'c', 0}},
      {"raw string null long", [](auto& op) { op.writeRawString(nullptr, false); }, {0, 0}, {0, 0}},
      {"raw string empty short", [](auto& op) { op.writeRawString("", true); }, {1, 0}, {1, 0}},
      {"raw string long", [](auto& op) { op.writeRawString("hi", false); }, {3, 0, 'h', 'i', 0},
       {0, 3, 'h', 'i', 0}},
      {"raw data", [](auto& op) { op.writeRawData("\x01\x02", 2); }, {2, 0, 0, 0, 1, 2}, {0, 0, 0, 2, 1, 2}},
      {"raw data empty", [](auto& op) { op.writeRawData(nullptr, 0); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
}

TEST(PrimitiveOperator, EncodingsInBothByteOrders) {
  for (const Encoding& e : encodings()) {
    PrimitiveOperatorLE le;
    PrimitiveOperatorBE be;
    MemoryStream untouched;
    untouched.initializeWriteBuffer(0);
    le.setStream(&untouched);
    e.write(le);
    e.write(be);
    EXPECT_EQ(written(le), e.little) << e.name;
    EXPECT_EQ(written(be), e.big) << e.name;
    EXPECT_EQ(untouched.getWriteSize(), 0u) << "writes never reach the stream";
  }
}

// Reads the bytes back with the same operator and writes the result again:
// the second image must equal the first.
template <typename Op>
void roundTrip(const Bytes& image, const std::function<void(PrimitiveOperator&, PrimitiveOperator&)>& copy) {
  MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  // out gets no stream, since writing needs only its buffer.
  Op in, out;
  in.setStream(&m);
  copy(in, out);
  EXPECT_FALSE(in.hasShortRead());
  EXPECT_EQ(written(out), image);
}

TEST(PrimitiveOperator, ReadsGiveBackWhatWasWritten) {
  auto copyAll = [](PrimitiveOperator& in, PrimitiveOperator& out) {
    int i; unsigned u; short s; unsigned short us; signed char c; unsigned char uc; float f; bool b;
    String str;
    vud::Long l;
    in >> i >> u >> s >> us >> c >> uc >> f >> b >> str >> l;
    out << i << u << s << us << c << uc << f << b << str << l;
  };
  // written() returns everything in the buffer, so the operator passed in must be fresh.
  auto image = [](PrimitiveOperator& op) {
    op << 0x12345678 << 0xA1B2C3D4u << static_cast<short>(-3) << static_cast<unsigned short>(9)
       << static_cast<signed char>(-7) << static_cast<unsigned char>(200) << 3.5f << true << String("xyz")
       << vud::Long(-9);
    return written(op);
  };
  PrimitiveOperatorLE le;
  PrimitiveOperatorBE be;
  roundTrip<PrimitiveOperatorLE>(image(le), copyAll);
  roundTrip<PrimitiveOperatorBE>(image(be), copyAll);
}

TEST(PrimitiveOperator, AnyNonZeroByteReadsAsTrue) {
  const unsigned char bytes[] = {0x01, 0x80, 0x00};
  MemoryStream m;
  m.initializeReadBuffer(bytes, 3);
  PrimitiveOperatorLE op;
  op.setStream(&m);
  // Each variable starts with the opposite of the expected value, so a read that stores nothing
  // fails the test. Writing true gives 0xFF, but reading accepts other non-zero bytes too.
  bool a = false, b = false, c = true;
  op >> a >> b >> c;
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_FALSE(c);
}

TEST(PrimitiveOperator, RawStringsAndRawData) {
  PrimitiveOperatorBE w;
  w.writeRawString("name", true);
  w.writeRawString(nullptr, false);
  const char payload[] = "payload";
  w.writeRawData(payload, 7);
  // Four zero bytes, which the last readRawData() below takes as a count of zero.
  w << 0;
  Bytes image = written(w);

  MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  PrimitiveOperatorBE r;
  r.setStream(&m);
  String a, b("old");
  // 5 is the four letters plus the terminator. The second argument must match the one used in
  // writing, because it sets the width of the count.
  EXPECT_EQ(r.readRawString(a, true), 5);
  EXPECT_STREQ(a.c_str(), "name");
  EXPECT_EQ(r.readRawString(b, false), 0);
  EXPECT_EQ(b.c_str(), nullptr);  // holding nothing
  unsigned size = 99;
  void* data = r.readRawData(size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::string(static_cast<char*>(data), 7), "payload");
  // The caller owns the block from readRawData() and frees it with raw_free().
  vud::Platform::raw_free(data);
  // Null is also the normal result for empty data; hasShortRead() tells it apart from a failed
  // read.
  EXPECT_EQ(r.readRawData(size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(r.hasShortRead());
}

TEST(PrimitiveOperator, ShortAndHostileDataGiveZerosAndAreReported) {
  // Where a target starts with 5, 1 or "keep", the case also shows that a failed read overwrites
  // it. In little endian FE FF is a count of -2, and 0x80 as one signed byte is -128. The cut
  // String promises five bytes but has two, and FF FF FF 7F promises 2147483647 bytes with three
  // left.
  struct Case {
    const char* name;
    Bytes image;
    std::function<void(PrimitiveOperatorLE&)> read;
  } cases[] = {
      {"int cut in the middle", {1, 2},
       [](auto& op) { int v = 5; op >> v; EXPECT_EQ(v, 0); }},
      {"float from nothing", {},
       [](auto& op) { float v = 5; op >> v; EXPECT_EQ(v, 0.0f); }},
      {"negative String count", {0xFE, 0xFF, 'a'},
       [](auto& op) { String s("keep"); op >> s; EXPECT_STREQ(s.c_str(), ""); }},
      {"negative raw string count", {0x80},
       [](auto& op) { String s("keep"); EXPECT_LT(op.readRawString(s, true), 0); EXPECT_STREQ(s.c_str(), ""); }},
      {"String body cut short", {5, 0, 'a', 'b'},
       [](auto& op) { String s; op >> s; EXPECT_EQ(s.length(), 0u); }},
      {"raw data larger than the stream", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
       [](auto& op) { unsigned n = 1; EXPECT_EQ(op.readRawData(n), nullptr); EXPECT_EQ(n, 0u); }},
      {"raw data count cut", {1, 0},
       [](auto& op) { unsigned n = 1; EXPECT_EQ(op.readRawData(n), nullptr); EXPECT_EQ(n, 0u); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream m;
    m.initializeReadBuffer(c.image.data(), static_cast<u32>(c.image.size()));
    PrimitiveOperatorLE op;
    op.setStream(&m);
    c.read(op);
    EXPECT_TRUE(op.hasShortRead());
    // A short read has its own flag and leaves the error code at 0; the flag is reset with
    // clearShortRead().
    EXPECT_EQ(op.getError(), 0);
    op.clearShortRead();
    EXPECT_FALSE(op.hasShortRead());
  }
}

TEST(PrimitiveOperator, UnterminatedStoredTextIsCut) {
  // The count of 3 normally includes a terminator, but here the third byte is 'c'. The read ends
  // the text there and gives "ab". All three bytes were present, so no short read is reported.
  const Bytes image = {3, 0, 'a', 'b', 'c'};
  MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  PrimitiveOperatorLE op;
  op.setStream(&m);
  String s;
  op >> s;
  EXPECT_STREQ(s.c_str(), "ab");
  EXPECT_FALSE(op.hasShortRead());
}

TEST(PrimitiveOperator, LargeRawDataArrivesWhole) {
  // 3 << 20 is 3145728 bytes. Each byte is i * 31 modulo 256, so byte 9 holds 279 - 256 = 23.
  // Neighbouring bytes differ, which makes a shift by one show up in the comparison.
  Bytes payload(3u << 20);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<unsigned char>(i * 31);
  PrimitiveOperatorLE w;
  w.writeRawData(payload.data(), static_cast<unsigned>(payload.size()));
  Bytes image = written(w);
  MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  PrimitiveOperatorLE r;
  r.setStream(&m);
  unsigned size = 0;
  auto* data = static_cast<unsigned char*>(r.readRawData(size));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, payload.size());
  EXPECT_EQ(Bytes(data, data + size), payload);
  vud::Platform::raw_free(data);
}

}  // namespace

}  // namespace primitive_operator_test
