/*
 * Pins down the plain value types: their named constants, memory layout, stream encoding and
 * arithmetic. Tables of hand-written expectations drive most tests, one row per constant, type or
 * encoding, and each failure prints the row's name. Encodings are checked in both directions and
 * both byte orders: a value is written through a temporary operator and compared with literal
 * bytes, then those bytes are read back and compared with the value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "engine/math/ValueStream.h"
#include "engine/math/Vector.h"
#include "engine/math/tests/StreamBytes.h"

namespace value_types_test {

using namespace ov;

using namespace _sSerial;
using palvoren::MemoryStream;
using palvoren::PrimitiveOperator;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;

namespace {

using mathtest::Bytes;
using mathtest::imageOf;
using mathtest::readBack;

// Takes the operator as a temporary, so each image starts from an empty buffer and holds v alone.
template <typename T>
Bytes write(PrimitiveOperator&& op, const T& v) {
  op << v;
  return imageOf(op);
}

// Constants are usable in constant expressions (and so hold their values
// before any other module's static initialisation reads them).
static_assert(_sVector3d::unitNZ == _sVector3d(0, 0, -1));
static_assert(_sVector4d::half.w == 0.5f);
static_assert(_sColor8::white.argb() == 0xFFFFFFFFu);
// constinit makes the compiler reject an initialiser that would have to run at start-up. The
// pointer must therefore be a link-time address, which a test below compares again at run time.
constinit const _sVector3d* zeroAddress = &_sVector3d::zero;

// Pairs a constant with its expected value. The constant is held by reference, so the check reads
// the object itself, while the expectation is a separate copy spelled out in the row.
template <typename V>
struct NamedConstant {
  const char* name;
  const V& value;
  V expected;
};

TEST(ValueTypes, VectorAndQuaternionConstants) {
  const NamedConstant<_sVector2d> v2[] = {
      {"zero", _sVector2d::zero, {0, 0}},         {"one", _sVector2d::one, {1, 1}},
      {"half", _sVector2d::half, {0.5f, 0.5f}},   {"unitPX", _sVector2d::unitPX, {1, 0}},
      {"unitNX", _sVector2d::unitNX, {-1, 0}},    {"unitPY", _sVector2d::unitPY, {0, 1}},
      {"unitNY", _sVector2d::unitNY, {0, -1}},
  };
  for (const auto& c : v2) EXPECT_EQ(c.value, c.expected) << "_sVector2d::" << c.name;
  const NamedConstant<_sVector3d> v3[] = {
      {"zero", _sVector3d::zero, {0, 0, 0}},         {"one", _sVector3d::one, {1, 1, 1}},
      {"half", _sVector3d::half, {0.5f, 0.5f, 0.5f}}, {"unitPX", _sVector3d::unitPX, {1, 0, 0}},
      {"unitNX", _sVector3d::unitNX, {-1, 0, 0}},    {"unitPY", _sVector3d::unitPY, {0, 1, 0}},
      {"unitNY", _sVector3d::unitNY, {0, -1, 0}},    {"unitPZ", _sVector3d::unitPZ, {0, 0, 1}},
      {"unitNZ", _sVector3d::unitNZ, {0, 0, -1}},
  };
  for (const auto& c : v3) EXPECT_EQ(c.value, c.expected) << "_sVector3d::" << c.name;
  const NamedConstant<_sVector4d> v4[] = {
      {"zero", _sVector4d::zero, {0, 0, 0, 0}},
      {"one", _sVector4d::one, {1, 1, 1, 1}},
      {"half", _sVector4d::half, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"unitPX", _sVector4d::unitPX, {1, 0, 0, 0}},
      {"unitNX", _sVector4d::unitNX, {-1, 0, 0, 0}},
      {"unitPY", _sVector4d::unitPY, {0, 1, 0, 0}},
      {"unitNY", _sVector4d::unitNY, {0, -1, 0, 0}},
      {"unitPZ", _sVector4d::unitPZ, {0, 0, 1, 0}},
      {"unitNZ", _sVector4d::unitNZ, {0, 0, -1, 0}},
      {"unitPW", _sVector4d::unitPW, {0, 0, 0, 1}},
      {"unitNW", _sVector4d::unitNW, {0, 0, 0, -1}},
  };
  for (const auto& c : v4) EXPECT_EQ(c.value, c.expected) << "_sVector4d::" << c.name;
  // The unit rotation has its 1 in w, the last component.
  EXPECT_EQ(_sQuaternion::unit, _sQuaternion(0, 0, 0, 1));
  EXPECT_EQ(zeroAddress, &_sVector3d::zero);
}

// Checks each named colour twice, by member and as a raw word. The word would expose a change in
// member order that the checks by name cannot see.
TEST(ValueTypes, ColourConstantsAndMemoryOrder) {
  struct Row {
    const char* name;
    const _sColor8& value;
    u8 r, g, b, a;
    u32 word;
  };
  const Row rows[] = {
      {"zero", _sColor8::zero, 0, 0, 0, 0, 0x00000000},
      {"one", _sColor8::one, 255, 255, 255, 255, 0xFFFFFFFF},
      {"half", _sColor8::half, 128, 128, 128, 128, 0x80808080},
      {"black", _sColor8::black, 0, 0, 0, 255, 0xFF000000},
      {"red", _sColor8::red, 255, 0, 0, 255, 0xFFFF0000},
      {"green", _sColor8::green, 0, 255, 0, 255, 0xFF00FF00},
      {"blue", _sColor8::blue, 0, 0, 255, 255, 0xFF0000FF},
      {"yellow", _sColor8::yellow, 255, 255, 0, 255, 0xFFFFFF00},
      {"skyblue", _sColor8::skyblue, 0, 255, 255, 255, 0xFF00FFFF},
      {"purple", _sColor8::purple, 255, 0, 255, 255, 0xFFFF00FF},
      {"white", _sColor8::white, 255, 255, 255, 255, 0xFFFFFFFF},
      {"magenta", _sColor8::magenta, 255, 0, 255, 255, 0xFFFF00FF},
      {"cyan", _sColor8::cyan, 0, 255, 255, 255, 0xFF00FFFF},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.value.r, row.r) << row.name;
    EXPECT_EQ(row.value.g, row.g) << row.name;
    EXPECT_EQ(row.value.b, row.b) << row.name;
    EXPECT_EQ(row.value.a, row.a) << row.name;
    // Read as one little-endian word, memory B G R A is 0xAARRGGBB.
    u32 word;
    // Copies the bytes instead of casting the pointer, which avoids aliasing trouble. On a
    // little-endian host skyblue lies in memory as FF FF 00 FF and reads as 0xFF00FFFF.
    std::memcpy(&word, &row.value, 4);
    EXPECT_EQ(word, row.word) << row.name;
  }
  // Three pairs of names share one value each.
  EXPECT_EQ(_sColor8::skyblue, _sColor8::cyan);
  EXPECT_EQ(_sColor8::purple, _sColor8::magenta);
  EXPECT_EQ(_sColor8::white, _sColor8::one);
}

TEST(ValueTypes, SizesAndAlignment) {
  struct Row {
    const char* name;
    size_t size, align, stream;
    size_t expected;
  };
// Name, size, alignment and stream size all come from the one type argument, so a row cannot mix
// two types.
#define ROW(T, bytes) {#T, sizeof(T), alignof(T), kStreamSize<T>, bytes}
  const Row rows[] = {
      ROW(_sVector2d, 8),        ROW(_sVector3d, 12),           ROW(_sVector4d, 16),
      ROW(_sVectorStruct2d, 8),  ROW(_sVectorStruct3d, 12),     ROW(_sVectorStruct4d, 16),
      ROW(_sShortVectorStruct2d, 4), ROW(_sShortVectorStruct3d, 8), ROW(_sShortVectorStruct4d, 8),
      ROW(_sQuaternion, 16),     ROW(_sColor8, 4),
  };
#undef ROW
  for (const Row& row : rows) {
    EXPECT_EQ(row.size, row.expected) << row.name;
    // The stream size equals the memory size, so no member is left out or widened on the way, the
    // pad word of the short vectors included.
    EXPECT_EQ(row.stream, row.expected) << row.name;
    EXPECT_LE(row.align, 4u) << row.name << ": records hold it at offsets that are not multiples of 16";
  }
}

// One encoding case with its type hidden behind two functions, which lets cases of different types
// share an array.
struct Encoding {
  const char* name;
  // Takes the base class by rvalue reference, so a temporary of either byte order binds to it.
  std::function<Bytes(PrimitiveOperator&&)> write;
  Bytes little, big;
  std::function<bool(const Bytes&, bool bigEndian)> readsBack;
};

// Builds a case from a value and its two images. T is fixed here and lives on only inside the two
// lambdas.
template <typename T>
Encoding encoding(const char* name, T value, Bytes little, Bytes big) {
  // Both lambdas capture the value by copy, because they are called after this function's
  // parameter is gone.
  return {name, [value](PrimitiveOperator&& op) { return write(std::move(op), value); }, little, big,
          [value](const Bytes& image, bool bigEndian) {
            // readBack needs the operator type at compile time, so the run-time flag chooses
            // between two instantiations.
            return (bigEndian ? readBack<PrimitiveOperatorBE, T>(image) : readBack<PrimitiveOperatorLE, T>(image)) ==
                   value;
          }};
}

// The float 1 is 0x3F800000, so it appears as 00 00 80 3F in little-endian and 3F 80 00 00 in
// big-endian order. The short -2 is 0xFFFE and appears as FE FF or FF FE. Only the bytes within a
// scalar turn round; the members keep their order.
TEST(ValueTypes, StreamImagesInBothByteOrders) {
  const Encoding encodings[] = {
      encoding("vector3d", _sVector3d(1, 2, 3), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40},
               {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}),
      encoding("vector2d", _sVector2d(1, -2), {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}, {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0}),
      encoding("vector4d one", _sVector4d::one,
               {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F},
               {0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0}),
      encoding("vector struct 3d", _sVectorStruct3d{1, 2, 3}, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40},
               {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}),
      encoding("quaternion unit", _sQuaternion::unit, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F},
               {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}),
      encoding("short 4d", _sShortVectorStruct4d{1, -2, 3, -4}, {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0xFC, 0xFF},
               {0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 0xFF, 0xFC}),
      // The fourth word goes to the stream whatever it holds.
      encoding("short 3d with pad", _sShortVectorStruct3d{1, 2, 3, 0x1234},
               {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x34, 0x12}, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x12, 0x34}),
      encoding("short 2d", _sShortVectorStruct2d{-1, 2}, {0xFF, 0xFF, 0x02, 0x00}, {0xFF, 0xFF, 0x00, 0x02}),
      // Memory B G R A = 11 22 33 44 goes out as R G B A in either order.
      encoding("colour", _sColor8(0x44332211u), {0x33, 0x22, 0x11, 0x44}, {0x33, 0x22, 0x11, 0x44}),
  };
  for (const Encoding& e : encodings) {
    EXPECT_EQ(e.write(PrimitiveOperatorLE()), e.little) << e.name;
    EXPECT_EQ(e.write(PrimitiveOperatorBE()), e.big) << e.name;
    // Reads the literal bytes and not the ones just written, so a mistake made equally by writer
    // and reader cannot cancel out.
    EXPECT_TRUE(e.readsBack(e.little, false)) << e.name;
    EXPECT_TRUE(e.readsBack(e.big, true)) << e.name;
  }
}

// Looks at the raw bytes after reading. The stream's R G B A of 33 22 11 44 must land in memory as
// B G R A, 11 22 33 44, which is the word 0x44332211.
TEST(ValueTypes, ColourReadBackRestoresMemoryOrder) {
  const _sColor8 c = readBack<PrimitiveOperatorBE, _sColor8>({0x33, 0x22, 0x11, 0x44});
  const unsigned char expected[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(std::memcmp(&c, expected, 4), 0);
  EXPECT_EQ(c.argb(), 0x44332211u);
}

TEST(ValueTypes, ShortDataZeroesTheMissingMembersAndIsReported) {
  bool shortRead = false;
  // One whole float and half of the second: x arrives, y and z read as 0.
  const _sVector3d v = readBack<PrimitiveOperatorLE, _sVector3d>({0, 0, 0x80, 0x3F, 0, 0}, &shortRead);
  EXPECT_TRUE(shortRead);
  EXPECT_EQ(v, _sVector3d(1, 0, 0));
  // The flag is still true from the short read above, so this also shows that readBack clears it
  // on complete data.
  readBack<PrimitiveOperatorLE, _sVector3d>({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}, &shortRead);
  EXPECT_FALSE(shortRead);
}

// The operands are small numbers with exact float results, so plain equality is sound. The dot
// product, for instance, is 4 - 10 + 18 = 12.
TEST(ValueTypes, VectorArithmetic) {
  const _sVector3d a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(a + b, _sVector3d(5, -3, 9));
  EXPECT_EQ(a - b, _sVector3d(-3, 7, -3));
  EXPECT_EQ(-a, _sVector3d(-1, -2, -3));
  EXPECT_EQ(a * 2.0f, _sVector3d(2, 4, 6));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ(b / 2.0f, _sVector3d(2, -2.5f, 3));
  EXPECT_EQ(dot(a, b), 12.0f);
  // Fixes the sign convention: x cross y is plus z, and swapped operands would give minus z.
  EXPECT_EQ(cross(_sVector3d::unitPX, _sVector3d::unitPY), _sVector3d::unitPZ);
  EXPECT_EQ(length(_sVector2d(3, 4)), 5.0f);
  EXPECT_EQ(lengthSq(_sVector4d::one), 4.0f);
}

}  // namespace

}  // namespace value_types_test
