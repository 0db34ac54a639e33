/*
 * Checks the vertex array classes, one per vertex format: their class and field records, their
 * handling of the vertex block, and the trip through files. A typed suite runs the same checks on
 * each format against a size table kept here, and plain tests cover a few named formats, the
 * abstract base and counts that are too large. Objects are made through their class object's
 * _create(), start with one reference and are given up with unlink(). The file tests fill blocks
 * with known bytes, keep a copy, write with one Serializer, read with another and compare byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ObjectSystem.h"
#include "base/reflection/Serializer.h"
#include "engine/database/VertexArray.h"
#include "engine/math/Matrix.h"
#include "testkit/TempDir.h"

namespace ov::_sSerial {

// Holds one vertex array of every format, for the file round trip.
class _sTestVertexHolder : public palvoren::Object {
  PALVOREN_CLASS(_sTestVertexHolder, palvoren::Object)
 public:
  // The element type is the abstract base, so one vector can hold arrays of different formats, and
  // loading has to bring back the concrete class of each element.
  palvoren::ObjectVector<_sVertexArray, true> arrays;
};

PALVOREN_DEFINE_CLASS(_sTestVertexHolder, "_sSerial::_sTestVertexHolder", Lib_sSerial,
                      PALVOREN_LINKS(arrays, "_sVertexArray", 0))

// Arrays of value types read whole: colours, whose file order (r, g, b, a)
// is not their memory order (b, g, r, a), vectors of shorts with their pad,
// matrices and plain vectors.
class _sTestValueArrays : public palvoren::Object {
  PALVOREN_CLASS(_sTestValueArrays, palvoren::Object)
 public:
  palvoren::Vector<_sColor8> colors;
  palvoren::Vector<_sShortVectorStruct3d> shorts;
  palvoren::Vector<_sMatrix34> matrices;
  palvoren::Vector<_sVector3d> vectors;
};

PALVOREN_DEFINE_CLASS(_sTestValueArrays, "_sSerial::_sTestValueArrays", Lib_sSerial,
                      PALVOREN_ARRAY(colors, "_sColor8", 0),
                      PALVOREN_ARRAY(shorts, "_sShortVectorStruct3d", 0),
                      PALVOREN_ARRAY(matrices, "_sMatrix34", 0),
                      PALVOREN_ARRAY(vectors, "_sVector3d", 0))

}  // namespace ov::_sSerial

namespace vertex_array_test {

using palvoren::ArrayFieldAbstract;
using palvoren::ClassObject;
using palvoren::FieldObject;
using palvoren::Object;

namespace {

using namespace ov::_sSerial;

// The element sizes as the format table states them: base code, alone, with
// W2, with W4.
struct SizeRow {
  const char* base;
  // Bytes per vertex. In each row w2 is bytes + 4 and w4 is bytes + 8.
  u32 bytes, w2, w4;
};
// 26 base codes with three sizes each give the 78 formats that the base class test counts. A new
// format needs a row here, or the typed test stops at its size check.
constexpr SizeRow kSizes[] = {
    {"P", 12, 16, 20},      {"PN", 24, 28, 32},     {"PC", 16, 20, 24},     {"PT", 20, 24, 28},
    {"PT2", 28, 32, 36},    {"Pn", 20, 24, 28},     {"PNC", 28, 32, 36},    {"PNT", 32, 36, 40},
    {"PNT2", 40, 44, 48},   {"PNCT", 36, 40, 44},   {"PNCT2", 44, 48, 52},  {"PnC", 24, 28, 32},
    {"PnT", 28, 32, 36},    {"PnT2", 36, 40, 44},   {"PnCT", 32, 36, 40},   {"PnCT2", 40, 44, 48},
    {"PCT", 24, 28, 32},    {"PCT2", 32, 36, 40},   {"PBT", 48, 52, 56},    {"PBT2", 56, 60, 64},
    {"PBCT", 52, 56, 60},   {"PBCT2", 60, 64, 68},  {"PbT", 36, 40, 44},    {"PbT2", 44, 48, 52},
    {"PbCT", 40, 44, 48},   {"PbCT2", 48, 52, 56},
};

// Compares whole codes, so "PT2" can't match the row "PT". "PNCT2W4" matches the row "PNCT2" with
// "W4" added and gives 52. A code that is not in the table gives 0, which the caller treats as a
// failure.
u32 expectedSize(const std::string& code) {
  for (const SizeRow& row : kSizes) {
    if (code == row.base) return row.bytes;
    if (code == std::string(row.base) + "W2") return row.w2;
    if (code == std::string(row.base) + "W4") return row.w4;
  }
  return 0;
}

// Each entry of the format list expands to a comma and a class name, so the list begins with a
// comma. The void put before it fills the first place, and this template drops it again.
template <typename First, typename... Rest>
struct DropFirst {
  using type = testing::Types<Rest...>;
};
#define VERTEX_ARRAY_TYPE(code, ...) , _sVertexArray##code
using AllFormats = DropFirst<void SSERIAL_VERTEX_FORMATS(VERTEX_ARRAY_TYPE)>::type;
#undef VERTEX_ARRAY_TYPE

// Goes through the class object, as a loader does, rather than through a constructor. The caller
// owns the one reference and gives it up with unlink().
template <typename A>
A* makeArray() {
  return static_cast<A*>(A::getClassObject()->_create());
}

// Fills every 32-bit word of a block with a distinct float, so each format's
// bytes differ from every other's and read back through the float members.
void seed(void* block, u32 bytes, u32 salt) {
  // Works in whole words. The sizes in the table are multiples of 4, so no bytes are left over at
  // the end of a block.
  for (u32 w = 0; w < bytes / 4; ++w) {
    // Salt 7 and word 2 give 7002.5. Salts stay apart as long as a block has fewer than 1000
    // words; the largest here, three vertices of 68 bytes, has 51.
    const float f = static_cast<float>(salt * 1000u + w) + 0.5f;
    // Copied rather than stored through a float pointer, so the raw block is not accessed as
    // another type.
    std::memcpy(static_cast<unsigned char*>(block) + 4 * w, &f, 4);
  }
}

template <typename A>
class VertexArrayFormat : public testing::Test {};
TYPED_TEST_SUITE(VertexArrayFormat, AllFormats);

// Runs once per format. It checks the class record first, then its single field, and then uses
// that field object to size, index and copy real arrays.
TYPED_TEST(VertexArrayFormat, ClassFieldSizeAccessAndCopies) {
  using A = TypeParam;
  const std::string code = A::Vertex::kCode;
  const u32 size = expectedSize(code);
  // Stops on a code the table doesn't know, since the comparisons below would mean nothing with a
  // size of 0.
  ASSERT_NE(size, 0u) << code;

  const ClassObject* cls = A::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->getClassName(), "_sSerial::_sVertexArray" + code);
  EXPECT_EQ(cls->getSuperClass(), _sVertexArray::getClassObject());
  EXPECT_STREQ(cls->getLibrary()->getLibraryName(), "_sSerial");
  EXPECT_TRUE(cls->isConcrete());
  EXPECT_EQ(cls->getClassRequirement(), 1);

  const FieldObject* f = cls->getFirstField();
  ASSERT_NE(f, nullptr);
  // The vertex block is the only field a format class adds.
  EXPECT_EQ(f->getNext(), nullptr);
  EXPECT_STREQ(f->getFieldName(), "array");
  // This has to stop the test on failure, because the cast to ArrayField below is valid only for
  // an array field.
  ASSERT_EQ(f->getKind(), FieldObject::KIND_ARRAY);
  EXPECT_STREQ(f->getTypeName(), "Vector");
  const auto* field = static_cast<const palvoren::ArrayField<typename A::Vertex>*>(f);
  EXPECT_EQ(field->getArgTypeName(), "_sVertex" + code);
  EXPECT_STREQ(f->getClass()->getClassName(), "_sSerial::arrayField");
  EXPECT_EQ(f->getClass()->getSuperClass()->getClassName(), "palvoren::ArrayField<_sSerial::_sVertex" + code + ">");
  EXPECT_EQ(f->getFieldRequirement(), 0);
  // The size is stated in three places, the table, the field object and the class constant, and
  // they have to agree.
  EXPECT_EQ(static_cast<u32>(field->getPrimitiveSize()), size);
  EXPECT_EQ(A::kStrideSize, size);

  A* a = makeArray<A>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(a->getVertexNumber(), 0u);
  EXPECT_EQ(a->getBuffer(), nullptr);
  // Sized through the field object, as reflection code would do it. The array's own count and
  // buffer must show the change.
  field->setArraySize(a, 3);
  ASSERT_EQ(a->getVertexNumber(), 3u);
  auto* block = static_cast<unsigned char*>(a->getBuffer());
  ASSERT_NE(block, nullptr);
  // The const and the non-const overload are both checked. Element 2 lies two strides into the
  // block, so for a 12-byte vertex at byte 24.
  EXPECT_EQ(static_cast<const void*>(field->getByIndex(static_cast<const Object*>(a), 2)), block + 2 * size);
  EXPECT_EQ(static_cast<void*>(field->getByIndex(static_cast<Object*>(a), 2)), block + 2 * size);
  seed(block, 3 * size, 7);

  // For this field a shallow copy must act like a deep one: both give the target a block of its
  // own with equal bytes.
  for (bool deep : {true, false}) {
    A* copy = makeArray<A>();
    // The target starts with one vertex, so the copy has to replace a block that already exists
    // and not just fill an empty array.
    copy->setVertexNumber(1);
    if (deep) {
      field->deepCopy(copy, a);
    } else {
      field->shallowCopy(copy, a);
    }
    ASSERT_EQ(copy->getVertexNumber(), 3u);
    EXPECT_NE(copy->getBuffer(), a->getBuffer());
    EXPECT_EQ(std::memcmp(copy->getBuffer(), block, 3 * size), 0);
    // From an empty source the target is left with no block.
    A* empty = makeArray<A>();
    field->deepCopy(copy, empty);
    EXPECT_EQ(copy->getVertexNumber(), 0u);
    EXPECT_EQ(copy->getBuffer(), nullptr);
    empty->unlink();
    copy->unlink();
  }
  // A copy onto itself keeps the block and its contents.
  field->deepCopy(a, a);
  // The same address shows that the block was not freed and allocated again on the way.
  EXPECT_EQ(a->getBuffer(), block);
  // A count of 0 releases the block, so the buffer is null again, as in a new array.
  a->setVertexNumber(0);
  EXPECT_EQ(a->getBuffer(), nullptr);
  a->unlink();
}

// The address of the third vertex, from the block start, through the
// record's own field object.
template <typename A>
ptrdiff_t offsetOfThird() {
  // The array lives only inside this function. The result is a plain distance, so it stays valid
  // after unlink().
  A* a = makeArray<A>();
  const auto* field = static_cast<const palvoren::ArrayField<typename A::Vertex>*>(A::getClassObject()->getFirstField());
  a->setVertexNumber(3);
  const ptrdiff_t offset = reinterpret_cast<const unsigned char*>(field->getByIndex(static_cast<const Object*>(a), 2)) -
                           static_cast<unsigned char*>(a->getBuffer());
  a->unlink();
  return offset;
}

// Fixes literal numbers for five formats, independent of the size table. For PNCT2W4, at 52 bytes
// a vertex, the third vertex starts at 104 and three vertices take 156 bytes.
TEST(VertexArray, ElementOffsetsAndDescriptorsOfNamedFormats) {
  struct Row {
    const char* code;
    ptrdiff_t offsetOfThird;
    u32 blockOfThree;
    u32 desc;
    ptrdiff_t expectedOffset;
    u32 expectedBlock;
    u32 expectedDesc;
  };
  const Row rows[] = {
      {"P", offsetOfThird<_sVertexArrayP>(), 3 * _sVertexArrayP::kStrideSize, _sVertexArrayP::kVertexDesc, 24, 36, 0x1},
      {"PNCT2W4", offsetOfThird<_sVertexArrayPNCT2W4>(), 3 * _sVertexArrayPNCT2W4::kStrideSize,
       _sVertexArrayPNCT2W4::kVertexDesc, 104, 156, 0x1E6B},
      {"PT2", offsetOfThird<_sVertexArrayPT2>(), 3 * _sVertexArrayPT2::kStrideSize, _sVertexArrayPT2::kVertexDesc, 56,
       84, 0x61},
      {"PbCT", offsetOfThird<_sVertexArrayPbCT>(), 3 * _sVertexArrayPbCT::kStrideSize, _sVertexArrayPbCT::kVertexDesc,
       80, 120, 0x6029},
      {"PBT2W2", offsetOfThird<_sVertexArrayPBT2W2>(), 3 * _sVertexArrayPBT2W2::kStrideSize,
       _sVertexArrayPBT2W2::kVertexDesc, 120, 180, 0x667},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(row.offsetOfThird, row.expectedOffset);
    EXPECT_EQ(row.blockOfThree, row.expectedBlock);
    EXPECT_EQ(row.desc, row.expectedDesc);
  }
}

// Checks the class tree: the base can't be created and has no fields of its own, and the format
// classes are its direct subclasses.
TEST(VertexArray, TheBaseIsAbstractWithEveryFormatBelowIt) {
  ClassObject* base = _sVertexArray::getClassObject();
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base->getClassName(), "_sSerial::_sVertexArray");
  EXPECT_STREQ(base->getSuperClass()->getClassName(), "palvoren::Object");
  EXPECT_EQ(base->_create(), nullptr);
  // The overload that takes a source position must refuse as well.
  EXPECT_EQ(base->_create(__FILE__, __LINE__), nullptr);
  EXPECT_FALSE(base->isConcrete());
  EXPECT_EQ(base->getFirstField(), nullptr);
  int subclasses = 0;
  // Walks the sibling list, so a class that was not linked in, or was linked in twice, changes the
  // count.
  for (const ClassObject* c = base->getFirstSubClass(); c != nullptr; c = c->getNextSibling()) ++subclasses;
  EXPECT_EQ(subclasses, 78);
  for (int i = 0; i < kVertexFormatCount; ++i) EXPECT_EQ(vertexArrayClass(i)->getSuperClass(), base);
  // Valid indexes run from 0 to 77, and the first one past the end gives null rather than a class.
  EXPECT_EQ(vertexArrayClass(78), nullptr);

  auto* p = makeArray<_sVertexArrayP>();
  auto* pn = makeArray<_sVertexArrayPN>();
  // A cast to a sibling format must fail although both classes share the base. Casts to the
  // object's own class and to the base return the same object.
  EXPECT_EQ(_sVertexArrayPN::dynamicCast(static_cast<Object*>(p)), nullptr);
  EXPECT_EQ(_sVertexArrayP::dynamicCast(static_cast<Object*>(p)), p);
  EXPECT_EQ(_sVertexArray::dynamicCast(static_cast<Object*>(pn)), pn);
  pn->unlink();
  p->unlink();
}

// At 52 bytes a vertex these counts need far more than 4 GB, so a byte size computed in 32 bits
// would wrap to a small number. The array must end up empty instead.
TEST(VertexArray, ACountBeyondWhatAFileCanHoldLeavesNoBlock) {
  auto* a = makeArray<_sVertexArrayPNCT2W4>();
  // Starts with a real block, so the first refused count also has to drop the old block and not
  // keep it.
  a->setVertexNumber(4);
  // 0x7FFFFFFF still fits a signed 32-bit count and the other two do not, so a test for a negative
  // count alone would miss it.
  for (vud::ULong n : {vud::ULong(0x80000000u), vud::ULong(0xFFFFFFFFu), vud::ULong(0x7FFFFFFFu)}) {
    SCOPED_TRACE(n);
    a->setVertexNumber(n);
    EXPECT_EQ(a->getVertexNumber(), 0u);
    EXPECT_EQ(a->getBuffer(), nullptr);
  }
  a->unlink();
}

TEST(VertexArray, EveryFormatGoesThroughFilesOfBothByteOrdersAndCompressed) {
  vrtest::TempDir dir;
  auto* holder = static_cast<_sTestVertexHolder*>(_sTestVertexHolder::getClassObject()->_create());
  holder->arrays.setSize(kVertexFormatCount);
  std::vector<std::vector<unsigned char>> images;
  for (int i = 0; i < kVertexFormatCount; ++i) {
    auto* a = static_cast<_sVertexArray*>(vertexArrayClass(i)->_create());
    a->setVertexNumber(3);
    const u32 bytes = 3 * a->getStrideSize();
    // The salt is the format's index plus one, so no two arrays hold the same bytes and a mix-up
    // between them would show.
    seed(a->getBuffer(), bytes, static_cast<u32>(i) + 1);
    const auto* start = static_cast<const unsigned char*>(a->getBuffer());
    images.emplace_back(start, start + bytes);
    holder->arrays.set(i, a);
    // Gives up the local reference and leaves the holder's vector to keep the array alive.
    a->unlink();
  }
  // .pvb is the object library's big-endian binary handler.
  for (const char* ext : {"efo", "pvb", "efz"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.file(std::string("vertices.") + ext);
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(holder, path.c_str(), "vertices"));
    // Only this file can be searched for the memory image: the big-endian one has its words
    // swapped and the third is compressed.
    if (std::string(ext) == "efo") {
      const std::vector<unsigned char> file = vrtest::readFile(path);
      for (const auto& image : images) {
        EXPECT_NE(std::search(file.begin(), file.end(), image.begin(), image.end()), file.end());
      }
    }
    palvoren::Serializer reader;
    Object* root = reader.deserialize(path.c_str());
    const auto* loaded = _sTestVertexHolder::dynamicCast(root);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->arrays.getSize(), kVertexFormatCount);
    for (int i = 0; i < kVertexFormatCount; ++i) {
      _sVertexArray* a = loaded->arrays[i];
      ASSERT_NE(a, nullptr);
      // The class is compared as well as the bytes, since the vector alone promises no more than
      // the base type.
      EXPECT_EQ(a->getClass(), vertexArrayClass(i));
      ASSERT_EQ(a->getVertexNumber(), 3u);
      EXPECT_EQ(std::memcmp(a->getBuffer(), images[i].data(), images[i].size()), 0) << i;
    }
    root->unlink();
  }
  holder->unlink();
}

// Each element's bytes come back where they were in memory, from files of
// both byte orders and a compressed one, whatever order the file keeps its
// scalars in: the whole-array read puts every scalar in its place.
TEST(VertexArray, ValueArraysReadWholeComeBackInPlaceFromEveryFile) {
  vrtest::TempDir dir;
  auto* values = static_cast<_sTestValueArrays*>(_sTestValueArrays::getClassObject()->_create());
  values->colors.setSize(5);
  values->shorts.setSize(4);
  values->matrices.setSize(3);
  values->vectors.setSize(6);
  // Shared by the four fills through the capture, so the byte pattern runs on from one array into
  // the next and does not restart.
  u32 salt = 0;
  auto fill = [&salt](auto& vector) {
    // Counts bytes with sizeof, so the pad of the short vectors is filled and later compared too.
    const u32 bytes = static_cast<u32>(vector.getSize() * sizeof(vector[0]));
    auto* at = reinterpret_cast<unsigned char*>(&vector[0]);
    // The first byte is 0x11 and the second 0x22. Byte 4 of the first array is 5 * 0x11 + 1 = 86.
    // Values wrap at 256, but neighbouring bytes still differ, so a swap inside an element is
    // noticed.
    for (u32 i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(0x11 * ++salt + i / 4);
    return std::vector<unsigned char>(at, at + bytes);
  };
  // A braced list is evaluated from left to right, so the salts are handed out in this order and
  // images[0] to images[3] match the checks below.
  const std::vector<std::vector<unsigned char>> images = {fill(values->colors), fill(values->shorts),
                                                          fill(values->matrices), fill(values->vectors)};
  for (const char* ext : {"efo", "pvb", "efz"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.file(std::string("values.") + ext);
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(values, path.c_str(), "values"));
    palvoren::Serializer reader;
    Object* root = reader.deserialize(path.c_str());
    auto* loaded = _sTestValueArrays::dynamicCast(root);
    ASSERT_NE(loaded, nullptr);
    auto bytesOf = [](auto& vector) {
      // An empty vector has no element 0 to take the address of. It gives an empty result here, so
      // a failed load shows up as a mismatch and not as a bad access.
      auto* at = reinterpret_cast<const unsigned char*>(vector.getSize() > 0 ? &vector[0] : nullptr);
      return std::vector<unsigned char>(at, at + vector.getSize() * sizeof(vector[0]));
    };
    EXPECT_EQ(bytesOf(loaded->colors), images[0]);
    EXPECT_EQ(bytesOf(loaded->shorts), images[1]);
    EXPECT_EQ(bytesOf(loaded->matrices), images[2]);
    EXPECT_EQ(bytesOf(loaded->vectors), images[3]);
    // The colour's file order is r, g, b, a.
    EXPECT_EQ(loaded->colors[2].r, values->colors[2].r);
    EXPECT_EQ(loaded->colors[2].b, values->colors[2].b);
    root->unlink();
  }
  values->unlink();
}

}  // namespace

}  // namespace vertex_array_test
