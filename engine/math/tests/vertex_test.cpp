/*
 * Holds the family of vertex formats to one hand-written layout table. A format macro list expands
 * into the compiled structures' sizes and offsets, the run-time format list is read as it stands,
 * and both are compared with the table by format code. The same macro drives stream tests for each
 * format: round trips in both byte orders, field sizes, and the bulk array read against its plain
 * counterpart. The field tests share the process-wide class registry, so the order in which they
 * register classes matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/ReflectionKit.h"
#include "engine/math/Vertex.h"
#include "engine/math/VertexArrayRead.h"
#include "engine/math/tests/StreamBytes.h"

namespace vertex_test {

using namespace ov;

using namespace _sSerial;
using palvoren::MemoryStream;
using palvoren::PrimitiveOperator;
using palvoren::PrimitiveOperatorBE;
using palvoren::ClassObject;
using palvoren::PrimitiveOperatorLE;

namespace mathtest {

// A record holding vertex arrays, as the vertex-array records do.
class Meshes : public palvoren::Object {
  PALVOREN_CLASS(Meshes, palvoren::Object)
 public:
  palvoren::Vector<_sVertexP> m_points;
  palvoren::Vector<_sVertexPN> m_lit;
  palvoren::Vector<_sVertexPNCT> m_textured;
};

PALVOREN_DEFINE_CLASS(Meshes, "mathtest::Meshes", _sSerial::Lib_sSerial, PALVOREN_ARRAY(m_points, "_sVertexP", 0),
                      PALVOREN_ARRAY(m_lit, "_sVertexPN", 0), PALVOREN_ARRAY(m_textured, "_sVertexPNCT", 0))

}  // namespace mathtest

namespace {

using ::mathtest::Bytes;
using ::mathtest::imageOf;
using ::mathtest::readBack;

// kShort stands for a normal of four 16-bit words. Where such a format has a tangent, the tangent
// is stored the same way, and bigEndianImage depends on that.
enum Normal { kNone, kFloat, kShort };

// The layout of every format as the format table states it: size, then the
// offsets of position, normal, tangent, colour, uv0, uv1, blend0, blend1
// (-1 where the format has no such member).
struct TableRow {
  // The part of the structure's name after _sVertex, as in PnCT for _sVertexPnCT. It is the key
  // that joins this table with the compiled and listed formats.
  const char* code;
  u32 size;
  Normal normal;
  s32 offset[8];
};

// The numbers are literals and do not come from the structures, so a changed member shows as a
// mismatch. PNCT adds up as 12 for position, 12 for normal, 4 for colour and 8 for uv0, giving 36.
// PnCT has an 8-byte short normal in place of the 12-byte one and comes to 32.
const TableRow kTable[] = {
    {"P", 12, kNone, {0, -1, -1, -1, -1, -1, -1, -1}},
    {"PN", 24, kFloat, {0, 12, -1, -1, -1, -1, -1, -1}},
    {"PC", 16, kNone, {0, -1, -1, 12, -1, -1, -1, -1}},
    {"PT", 20, kNone, {0, -1, -1, -1, 12, -1, -1, -1}},
    {"PT2", 28, kNone, {0, -1, -1, -1, 12, 20, -1, -1}},
    {"Pn", 20, kShort, {0, 12, -1, -1, -1, -1, -1, -1}},
    {"PNC", 28, kFloat, {0, 12, -1, 24, -1, -1, -1, -1}},
    {"PNT", 32, kFloat, {0, 12, -1, -1, 24, -1, -1, -1}},
    {"PNT2", 40, kFloat, {0, 12, -1, -1, 24, 32, -1, -1}},
    {"PNCT", 36, kFloat, {0, 12, -1, 24, 28, -1, -1, -1}},
    {"PNCT2", 44, kFloat, {0, 12, -1, 24, 28, 36, -1, -1}},
    {"PnC", 24, kShort, {0, 12, -1, 20, -1, -1, -1, -1}},
    {"PnT", 28, kShort, {0, 12, -1, -1, 20, -1, -1, -1}},
    {"PnT2", 36, kShort, {0, 12, -1, -1, 20, 28, -1, -1}},
    {"PnCT", 32, kShort, {0, 12, -1, 20, 24, -1, -1, -1}},
    {"PnCT2", 40, kShort, {0, 12, -1, 20, 24, 32, -1, -1}},
    {"PCT", 24, kNone, {0, -1, -1, 12, 16, -1, -1, -1}},
    {"PCT2", 32, kNone, {0, -1, -1, 12, 16, 24, -1, -1}},
    {"PW2", 16, kNone, {0, -1, -1, -1, -1, -1, 12, -1}},
    {"PNW2", 28, kFloat, {0, 12, -1, -1, -1, -1, 24, -1}},
    {"PCW2", 20, kNone, {0, -1, -1, 12, -1, -1, 16, -1}},
    {"PTW2", 24, kNone, {0, -1, -1, -1, 12, -1, 20, -1}},
    {"PT2W2", 32, kNone, {0, -1, -1, -1, 12, 20, 28, -1}},
    {"PnW2", 24, kShort, {0, 12, -1, -1, -1, -1, 20, -1}},
    {"PNCW2", 32, kFloat, {0, 12, -1, 24, -1, -1, 28, -1}},
    {"PNTW2", 36, kFloat, {0, 12, -1, -1, 24, -1, 32, -1}},
    {"PNT2W2", 44, kFloat, {0, 12, -1, -1, 24, 32, 40, -1}},
    {"PNCTW2", 40, kFloat, {0, 12, -1, 24, 28, -1, 36, -1}},
    {"PNCT2W2", 48, kFloat, {0, 12, -1, 24, 28, 36, 44, -1}},
    {"PnCW2", 28, kShort, {0, 12, -1, 20, -1, -1, 24, -1}},
    {"PnTW2", 32, kShort, {0, 12, -1, -1, 20, -1, 28, -1}},
    {"PnT2W2", 40, kShort, {0, 12, -1, -1, 20, 28, 36, -1}},
    {"PnCTW2", 36, kShort, {0, 12, -1, 20, 24, -1, 32, -1}},
    {"PnCT2W2", 44, kShort, {0, 12, -1, 20, 24, 32, 40, -1}},
    {"PCTW2", 28, kNone, {0, -1, -1, 12, 16, -1, 24, -1}},
    {"PCT2W2", 36, kNone, {0, -1, -1, 12, 16, 24, 32, -1}},
    {"PW4", 20, kNone, {0, -1, -1, -1, -1, -1, 12, 16}},
    {"PNW4", 32, kFloat, {0, 12, -1, -1, -1, -1, 24, 28}},
    {"PCW4", 24, kNone, {0, -1, -1, 12, -1, -1, 16, 20}},
    {"PTW4", 28, kNone, {0, -1, -1, -1, 12, -1, 20, 24}},
    {"PT2W4", 36, kNone, {0, -1, -1, -1, 12, 20, 28, 32}},
    {"PnW4", 28, kShort, {0, 12, -1, -1, -1, -1, 20, 24}},
    {"PNCW4", 36, kFloat, {0, 12, -1, 24, -1, -1, 28, 32}},
    {"PNTW4", 40, kFloat, {0, 12, -1, -1, 24, -1, 32, 36}},
    {"PNT2W4", 48, kFloat, {0, 12, -1, -1, 24, 32, 40, 44}},
    {"PNCTW4", 44, kFloat, {0, 12, -1, 24, 28, -1, 36, 40}},
    {"PNCT2W4", 52, kFloat, {0, 12, -1, 24, 28, 36, 44, 48}},
    {"PnCW4", 32, kShort, {0, 12, -1, 20, -1, -1, 24, 28}},
    {"PnTW4", 36, kShort, {0, 12, -1, -1, 20, -1, 28, 32}},
    {"PnT2W4", 44, kShort, {0, 12, -1, -1, 20, 28, 36, 40}},
    {"PnCTW4", 40, kShort, {0, 12, -1, 20, 24, -1, 32, 36}},
    {"PnCT2W4", 48, kShort, {0, 12, -1, 20, 24, 32, 40, 44}},
    {"PCTW4", 32, kNone, {0, -1, -1, 12, 16, -1, 24, 28}},
    {"PCT2W4", 40, kNone, {0, -1, -1, 12, 16, 24, 32, 36}},
    {"PBT", 48, kFloat, {0, 12, 24, -1, 40, -1, -1, -1}},
    {"PBT2", 56, kFloat, {0, 12, 24, -1, 40, 48, -1, -1}},
    {"PBCT", 52, kFloat, {0, 12, 24, 40, 44, -1, -1, -1}},
    {"PBCT2", 60, kFloat, {0, 12, 24, 40, 44, 52, -1, -1}},
    {"PbT", 36, kShort, {0, 12, 20, -1, 28, -1, -1, -1}},
    {"PbT2", 44, kShort, {0, 12, 20, -1, 28, 36, -1, -1}},
    {"PbCT", 40, kShort, {0, 12, 20, 28, 32, -1, -1, -1}},
    {"PbCT2", 48, kShort, {0, 12, 20, 28, 32, 40, -1, -1}},
    {"PBTW2", 52, kFloat, {0, 12, 24, -1, 40, -1, 48, -1}},
    {"PBT2W2", 60, kFloat, {0, 12, 24, -1, 40, 48, 56, -1}},
    {"PBCTW2", 56, kFloat, {0, 12, 24, 40, 44, -1, 52, -1}},
    {"PBCT2W2", 64, kFloat, {0, 12, 24, 40, 44, 52, 60, -1}},
    {"PbTW2", 40, kShort, {0, 12, 20, -1, 28, -1, 36, -1}},
    {"PbT2W2", 48, kShort, {0, 12, 20, -1, 28, 36, 44, -1}},
    {"PbCTW2", 44, kShort, {0, 12, 20, 28, 32, -1, 40, -1}},
    {"PbCT2W2", 52, kShort, {0, 12, 20, 28, 32, 40, 48, -1}},
    {"PBTW4", 56, kFloat, {0, 12, 24, -1, 40, -1, 48, 52}},
    {"PBT2W4", 64, kFloat, {0, 12, 24, -1, 40, 48, 56, 60}},
    {"PBCTW4", 60, kFloat, {0, 12, 24, 40, 44, -1, 52, 56}},
    {"PBCT2W4", 68, kFloat, {0, 12, 24, 40, 44, 52, 60, 64}},
    {"PbTW4", 44, kShort, {0, 12, 20, -1, 28, -1, 36, 40}},
    {"PbT2W4", 52, kShort, {0, 12, 20, -1, 28, 36, 44, 48}},
    {"PbCTW4", 48, kShort, {0, 12, 20, 28, 32, -1, 40, 44}},
    {"PbCT2W4", 56, kShort, {0, 12, 20, 28, 32, 40, 48, 52}},};

// What the compiled structure actually is, found from its members alone.
struct Compiled {
  const char* code;
  u32 size, align;
  Normal normal;
  s32 offset[8];
};

// Collects the layout of V by asking which members exist. The requires checks depend on the
// template parameter, so for a format without the member the branch is discarded and its offsetof
// is not compiled.
template <typename V>
Compiled compiled(const char* code) {
  // Offsets start at -1, the table's mark for an absent member, and are replaced only where a
  // member is found.
  Compiled c{code, sizeof(V), alignof(V), kNone, {-1, -1, -1, -1, -1, -1, -1, -1}};
  // Position has no check in front of it: a format without one would not compile.
  c.offset[0] = offsetof(V, position);
  if constexpr (requires { &V::normal; }) {
    c.offset[1] = offsetof(V, normal);
    // A normal of any type other than the short vector counts as a float normal.
    c.normal = std::is_same_v<decltype(V::normal), _sShortVectorStruct3d> ? kShort : kFloat;
  }
  if constexpr (requires { &V::tangent; }) c.offset[2] = offsetof(V, tangent);
  if constexpr (requires { &V::color; }) c.offset[3] = offsetof(V, color);
  if constexpr (requires { &V::uv0; }) c.offset[4] = offsetof(V, uv0);
  if constexpr (requires { &V::uv1; }) c.offset[5] = offsetof(V, uv1);
  if constexpr (requires { &V::blend0; }) c.offset[6] = offsetof(V, blend0);
  if constexpr (requires { &V::blend1; }) c.offset[7] = offsetof(V, blend1);
  return c;
}

// Pastes the code onto the type name and also turns it into a string, so PNCT becomes
// compiled<_sVertexPNCT>("PNCT"). The variadic part absorbs the list's remaining arguments, and
// the trailing comma separates the array elements.
#define COMPILED(code, ...) compiled<_sVertex##code>(#code),
const Compiled kCompiled[] = {SSERIAL_VERTEX_FORMATS(COMPILED)};
#undef COMPILED

// Finds the table row for a code. The map is built on the first call and points into kTable, which
// lives as long as the program, so the returned reference stays valid. An unknown code makes at()
// throw, and the test fails.
const TableRow& tableRow(const std::string& code) {
  static const std::map<std::string, const TableRow*> byCode = [] {
    std::map<std::string, const TableRow*> m;
    for (const TableRow& r : kTable) m[r.code] = &r;
    return m;
  }();
  return *byCode.at(code);
}

// Compares the three sources as sets of codes, so their order does not matter.
TEST(Vertex, EveryFormatOfTheTableExistsOnce) {
  std::set<std::string> table, built, listed;
  for (const TableRow& r : kTable) table.insert(r.code);
  for (const Compiled& c : kCompiled) built.insert(c.code);
  for (const VertexFormatInfo& f : kVertexFormats) listed.insert(f.code);
  EXPECT_EQ(table.size(), 78u);
  EXPECT_EQ(built, table);
  EXPECT_EQ(listed, table);
  // A set hides repeats: a code listed twice would leave the sets equal but raise this count to
  // 79.
  EXPECT_EQ(std::size(kCompiled), 78u);
}

TEST(Vertex, StructuresHaveTheSizesAndOffsetsOfTheTable) {
  for (const Compiled& c : kCompiled) {
    const TableRow& row = tableRow(c.code);
    EXPECT_EQ(c.size, row.size) << c.code;
    // Four-byte alignment means the compiler adds no tail padding to these layouts, whose sizes
    // are multiples of 4.
    EXPECT_EQ(c.align, 4u) << c.code;
    EXPECT_EQ(c.normal, row.normal) << c.code;
    for (int m = 0; m < 8; ++m) EXPECT_EQ(c.offset[m], row.offset[m]) << c.code << " member " << m;
  }
}

// Does for the run-time format list what the previous test does for the compiled structures.
// Together they show that the two descriptions agree.
TEST(Vertex, FormatListHasTheLayoutsOfTheTable) {
  for (const VertexFormatInfo& f : kVertexFormats) {
    const TableRow& row = tableRow(f.code);
    EXPECT_EQ(f.layout.size, row.size) << f.code;
    // Translates the library's enumeration into the one the table uses, so that the two can be
    // compared.
    const Normal normal = f.components.normal == VertexNormal::Short   ? kShort
                          : f.components.normal == VertexNormal::Float ? kFloat
                                                                       : kNone;
    EXPECT_EQ(normal, row.normal) << f.code;
    for (int m = 0; m < 8; ++m) EXPECT_EQ(f.layout.offset[m], row.offset[m]) << f.code << " member " << m;
  }
}

// The big-endian image of a vertex: every scalar of the memory image
// reversed, 2-byte words inside short normals and tangents, 4 bytes elsewhere.
Bytes bigEndianImage(const Bytes& memory, const TableRow& row) {
  Bytes out(memory.size());
  // The header has no increment because the step depends on what lies at this offset, 2 or 4
  // bytes.
  for (u32 at = 0; at < row.size;) {
    u32 width = 4;
    if (row.normal == kShort) {
      // Indices 1 and 2 are the normal and the tangent.
      for (int m : {1, 2}) {
        // Each short vector covers 8 bytes from its offset. In Pn, bytes 12 to 19 are taken as
        // four 2-byte words, and everything before them as 4-byte ones. An absent member, at -1,
        // is passed over before the cast to unsigned.
        if (row.offset[m] >= 0 && at >= static_cast<u32>(row.offset[m]) && at < static_cast<u32>(row.offset[m]) + 8) {
          width = 2;
        }
      }
    }
    // Mirrors one scalar in place: with width 2 at offset 12, bytes 12 and 13 change places. A
    // vertex colour is turned round as one 4-byte word, unlike a _sColor8, which has a fixed byte
    // order in the stream.
    for (u32 i = 0; i < width; ++i) out[at + i] = memory[at + width - 1 - i];
    at += width;
  }
  return out;
}

// Fills a vertex with patterned bytes, writes it in both byte orders, checks each image against an
// independently built one, and reads both back.
template <typename V>
void roundTrip(const char* code) {
  SCOPED_TRACE(code);
  const TableRow& row = tableRow(code);
  // Distinct bytes below 0x7F, so no float is a NaN and every byte is
  // traceable; the pad words of short normals hold data like the rest.
  V v;
  Bytes memory(sizeof(V));
  // Gives 1, 38, 75, 112, 24 and so on, within 1 to 125. As 37 and 125 share no factor, values
  // repeat only after 125 bytes, and the largest format has 68.
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(1 + (i * 37) % 125);
  std::memcpy(&v, memory.data(), sizeof v);

  PrimitiveOperatorLE le;
  PrimitiveOperatorBE be;
  le << v;
  be << v;
  EXPECT_EQ(imageOf(le), memory) << "little-endian image equals the memory image";
  EXPECT_EQ(imageOf(be), bigEndianImage(memory, row));

  // Starts as true, so the false expected below must have been written by readBack.
  bool shortRead = true;
  V back = readBack<PrimitiveOperatorLE, V>(imageOf(le), &shortRead);
  // Compares raw bytes, so the pad words and the exact float bits count as well.
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
  EXPECT_FALSE(shortRead);
  back = readBack<PrimitiveOperatorBE, V>(imageOf(be), &shortRead);
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
  EXPECT_FALSE(shortRead);
}

TEST(Vertex, EveryFormatRoundTripsInBothByteOrders) {
// Expands to one call per format, and the code string goes into the failure trace.
#define ROUND_TRIP(code, ...) roundTrip<_sVertex##code>(#code);
  SSERIAL_VERTEX_FORMATS(ROUND_TRIP)
#undef ROUND_TRIP
}

TEST(Vertex, PadWordOfAShortNormalSurvives) {
  _sVertexPn v{};
  // The two bytes of the pad differ, so a swap or a dropped word is noticed.
  v.normal = {1, 2, 3, 0x7A5B};
  PrimitiveOperatorBE be;
  be << v;
  ASSERT_EQ(be.getBuffer().getSize(), 20u);
  // The pad begins at byte 18, after 12 bytes of position and three 2-byte words, and big-endian
  // order puts its high byte first.
  EXPECT_EQ(be.getBuffer().data()[18], 0x7A);
  EXPECT_EQ(be.getBuffer().data()[19], 0x5B);
  bool shortRead = true;
  const _sVertexPn back = readBack<PrimitiveOperatorBE, _sVertexPn>(imageOf(be), &shortRead);
  EXPECT_EQ(back.normal.pad, 0x7A5B);
  EXPECT_EQ(back, v);
}

TEST(Vertex, ShortDataReadsEveryMemberAndIsReported) {
  _sVertexPNCT v{{1, 2, 3}, {4, 5, 6}, 0xAABBCCDD, {7, 8}};
  PrimitiveOperatorLE le;
  le << v;
  ASSERT_EQ(le.getBuffer().getSize(), 36u);
  // Five whole floats and half of the sixth: the rest reads as zeros.
  Bytes truncated = imageOf(le);
  // Twenty bytes hold the floats 1 to 5, and two more are half of the 6.
  truncated.resize(22);
  bool shortRead = false;
  const _sVertexPNCT back = readBack<PrimitiveOperatorLE, _sVertexPNCT>(truncated, &shortRead);
  EXPECT_TRUE(shortRead);
  // The half-read sixth float becomes 0 and does not keep a partial value. Colour and uv0 lie
  // wholly past the end and are 0 too.
  const _sVertexPNCT expected{{1, 2, 3}, {4, 5, 0}, 0, {0, 0}};
  EXPECT_EQ(back, expected);
}

// Asks the member classes for their sizes through an empty descriptor, which works without
// registering a field class.
template <typename V>
void fieldSizes(const char* code) {
  const palvoren::FieldDesc none{};
  const palvoren::ValueMember<V> value(&none);
  const palvoren::ArrayMember<V> array(&none);
  EXPECT_EQ(value.getStorageSize(), static_cast<int>(tableRow(code).size)) << code;
  EXPECT_EQ(array.getPrimitiveSize(), static_cast<int>(tableRow(code).size)) << code;
  // Holds only while nothing in the process has registered this instance. A later test leaves the
  // _sVertexPBT one registered, so it has to run after this check.
  EXPECT_EQ(palvoren::PrimitiveField<V>::getClassObject(), nullptr) << code << ": nothing registers these";
}

TEST(VertexFields, SizesOfEveryInstance) {
#define FIELD_SIZES(code, ...) fieldSizes<_sVertex##code>(#code);
  SSERIAL_VERTEX_FORMATS(FIELD_SIZES)
#undef FIELD_SIZES
  const palvoren::FieldDesc none{};
  // Literal sizes for the widest format of each normal and tangent kind, checked without going
  // through the table.
  EXPECT_EQ(palvoren::ArrayMember<_sVertexPNCT2W4>(&none).getPrimitiveSize(), 52);
  EXPECT_EQ(palvoren::ArrayMember<_sVertexPBCT2W4>(&none).getPrimitiveSize(), 68);
  EXPECT_EQ(palvoren::ArrayMember<_sVertexPbCT2W4>(&none).getPrimitiveSize(), 56);
}

TEST(VertexFields, ArrayInstanceRegistersOnceUnderItsKind) {
  using Points = palvoren::ArrayField<_sVertexP>;
  Points::registerClass();
  ClassObject* cls = Points::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->getClassName(), "palvoren::ArrayField<_sSerial::_sVertexP>");
  EXPECT_EQ(cls->getSuperClass(), palvoren::ArrayFieldAbstract::getClassObject());
  EXPECT_STREQ(cls->getLibrary()->getLibraryName(), "_sSerial");
  EXPECT_FALSE(cls->isConcrete());
  // A repeated registration must keep the existing class object, because its address is what
  // identifies the class.
  Points::registerClass();
  EXPECT_EQ(Points::getClassObject(), cls);
}

// Both fields are vertex arrays under the same abstract class, so the element type alone tells
// them apart.
TEST(VertexFields, DynamicCastAcceptsOnlyItsOwnFormat) {
  const ClassObject* meshes = mathtest::Meshes::getClassObject();
  const palvoren::FieldObject* points = meshes->getFieldByName("m_points");
  const palvoren::FieldObject* lit = meshes->getFieldByName("m_lit");
  ASSERT_NE(points, nullptr);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(palvoren::ArrayField<_sVertexP>::dynamicCast(points), points);
  EXPECT_EQ(palvoren::ArrayField<_sVertexP>::dynamicCast(lit), nullptr);
  EXPECT_EQ(palvoren::ArrayField<_sVertexPN>::dynamicCast(lit), lit);
  EXPECT_EQ(palvoren::ArrayField<_sVertexP>::dynamicCast(static_cast<const palvoren::Object*>(nullptr)), nullptr);
}

// Follows one field class through its whole life: absent, registered, destroyed, registered again.
// It uses a format that no record here declares as a single value, so that nothing else brings the
// class into being.
TEST(VertexFields, UnregisteredUntilAskedAndFreshAfterDestruction) {
  using Single = palvoren::PrimitiveField<_sVertexPBT>;
  mathtest::Meshes* record = static_cast<mathtest::Meshes*>(mathtest::Meshes::getClassObject()->_create());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Single::getClassObject(), nullptr);
  // With no class object to match, the cast gives null even for a live object.
  EXPECT_EQ(Single::dynamicCast(static_cast<palvoren::Object*>(record)), nullptr);
  record->unlink();

  Single::registerClass();
  ClassObject* cls = Single::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->getClassName(), "palvoren::PrimitiveField<_sSerial::_sVertexPBT>");
  EXPECT_EQ(cls->getSuperClass(), palvoren::PrimitiveFieldAbstract::getClassObject());

  // This destroys the class object, so cls must not be used afterwards. The checks below fetch the
  // pointer afresh and compare names, not addresses.
  palvoren::Object::getObjectSystem()->unregisterClass(cls);
  EXPECT_EQ(Single::getClassObject(), nullptr) << "the destroyed class object let go of its holder";
  Single::registerClass();
  ASSERT_NE(Single::getClassObject(), nullptr);
  EXPECT_STREQ(Single::getClassObject()->getClassName(), "palvoren::PrimitiveField<_sSerial::_sVertexPBT>");
  // The new class object has to take its place under the abstract class again, not just carry the
  // right name.
  EXPECT_TRUE(Single::getClassObject()->isSubClassOf(palvoren::PrimitiveFieldAbstract::getClassObject()));
}

TEST(VertexFields, ArrayTransfersRoundTripAndReportShortData) {
  auto* source = static_cast<mathtest::Meshes*>(mathtest::Meshes::getClassObject()->_create());
  auto* copy = static_cast<mathtest::Meshes*>(mathtest::Meshes::getClassObject()->_create());
  const auto* field =
      palvoren::ArrayFieldAbstract::dynamicCast(mathtest::Meshes::getClassObject()->getFieldByName("m_textured"));
  ASSERT_NE(field, nullptr);
  source->m_textured.setSize(2);
  source->m_textured[0] = {{1, 2, 3}, {0, 1, 0}, 0xFF336699u, {0.25f, 0.75f}};
  source->m_textured[1] = {{-1, -2, -3}, {0, 0, 1}, 0x11223344u, {1, 0}};
  for (bool big : {false, true}) {
    PrimitiveOperatorLE le;
    PrimitiveOperatorBE be;
    PrimitiveOperator& out = big ? static_cast<PrimitiveOperator&>(be) : le;
    // Elements are dumped without a count in front, so two 36-byte vertices make exactly 72 bytes.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(field->dumpByIndex(source, i, out));
    const Bytes image = imageOf(out);
    ASSERT_EQ(image.size(), 72u);

    // Whole data reads back; data cut inside the second vertex fails that
    // element only after every member of it was attempted.
    for (size_t length : {image.size(), image.size() - 10}) {
      MemoryStream stream;
      stream.initializeReadBuffer(image.data(), static_cast<u32>(length));
      PrimitiveOperatorLE leIn;
      PrimitiveOperatorBE beIn;
      PrimitiveOperator& in = big ? static_cast<PrimitiveOperator&>(beIn) : leIn;
      in.setStream(&stream);
      // The image carries no count, so the array is sized by hand before elements are restored
      // into it.
      field->setArraySize(copy, 2);
      // Must succeed for both lengths, since the first vertex ends at byte 36, well before the cut
      // at 62.
      EXPECT_TRUE(field->restoreByIndex(copy, 0, in));
      EXPECT_EQ(copy->m_textured[0], source->m_textured[0]);
      const bool whole = length == image.size();
      // The cut leaves 26 bytes for the second vertex: position, normal and half of the colour.
      // Its uv0 gets no data at all.
      EXPECT_EQ(field->restoreByIndex(copy, 1, in), whole) << length;
      if (whole) {
        EXPECT_EQ(copy->m_textured[1], source->m_textured[1]);
      } else {
        EXPECT_EQ(copy->m_textured[1].uv0.y, 0.0f) << "missing data reads as zero";
      }
    }
  }
  source->unlink();
  copy->unlink();
}

// The bulk read and its plain twin, on the same bytes: whole data, data
// ending inside a member, inside a short word, at a vertex boundary, with a
// byte already peeked, and through the other byte order.
template <typename V>
void bulkMatchesPlain(const char* code) {
  SCOPED_TRACE(code);
  constexpr u32 kCount = 5;
  Bytes image(kCount * sizeof(V));
  // Yields values from 3 to 122. None is 0x7F or 0xFF, so no float formed from these bytes is a
  // NaN or an infinity.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(3 + (i * 29) % 120);
  // The fourth length ends on a vertex boundary. The fifth ends one byte past a 12-byte position:
  // for Pn that is 40 + 13 = 53, in the middle of the normal's first short word. The last offers
  // no data at all.
  const size_t lengths[] = {image.size(), image.size() - 1, image.size() - 3, 3 * sizeof(V), 2 * sizeof(V) + 13, 0};
  for (bool big : {false, true}) {
    for (size_t length : lengths) {
      for (bool peeked : {false, true}) {
        V bulk[kCount], plain[kCount];
        // Both arrays start from the same fill, whose byte does not occur in the image. If one
        // path leaves a member untouched while the other zeroes it, the comparison fails.
        std::memset(bulk, 0xCD, sizeof bulk);
        std::memset(plain, 0xCD, sizeof plain);
        bool results[2];
        bool shortReads[2];
        // Each way gets its own stream and operator, so neither the read position nor an error
        // carries over from one to the other.
        for (int way = 0; way < 2; ++way) {
          MemoryStream m;
          m.initializeReadBuffer(image.data(), static_cast<u32>(length));
          // The peek comes before any read, so a bulk path that ignored the peeked byte would
          // start one byte off.
          if (peeked) m.peek();
          PrimitiveOperatorLE le;
          PrimitiveOperatorBE be;
          PrimitiveOperator& op = big ? static_cast<PrimitiveOperator&>(be) : le;
          op.setStream(&m);
          results[way] = way == 0 ? restoreVertices(op, bulk, kCount) : restoreVerticesPlain(op, plain, kCount);
          shortReads[way] = op.hasShortRead();
        }
        EXPECT_EQ(std::memcmp(bulk, plain, sizeof bulk), 0) << length << (big ? " big" : " little") << peeked;
        EXPECT_EQ(results[0], results[1]) << length;
        // Agreement alone is not enough, as both ways could fail alike. This ties success to
        // complete data.
        EXPECT_EQ(results[0], length == image.size()) << length;
        EXPECT_EQ(shortReads[0], shortReads[1]) << length;
      }
    }
  }
}

TEST(Vertex, BulkReadMatchesThePlainPath) {
// For each format this makes 24 comparisons: six lengths, two byte orders, with and without a
// peeked byte.
#define BULK(code, ...) bulkMatchesPlain<_sVertex##code>(#code);
  SSERIAL_VERTEX_FORMATS(BULK)
#undef BULK
}

}  // namespace

}  // namespace vertex_test
