/*
 * Pins the byte layout and the value rules of user parameters, which pair a name and a user ID
 * with a variant value. Expected bytes are built by hand in a ByteImage, which keeps a
 * little-endian and a big-endian copy side by side, and are compared with what written<Op>
 * produces. Reading goes the other way: readInto<Op> fills a parameter that already holds data, so
 * what a read replaces and what it leaves can be told apart. The remaining tests cover values in
 * memory and the field classes registered for these types.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/database/tests/ByteImage.h"
#include "engine/database/tests/TestRecords.h"

namespace parameter_test {

namespace {

using namespace recordtest;
using ov::_sSerial::_sVector4d;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;

// The variant's 28 bytes: type code, integer, float, colour.
ByteImage& variantImage(ByteImage& b, u32 type, u32 s32Bits, float f, _sVector4d c) {
  // Appends behind whatever b already holds, so a name can be put in front first. The sum is 4 + 4
  // + 4 + 16 bytes.
  return b.word(type).word(s32Bits).real(f).real(c.x).real(c.y).real(c.z).real(c.w);
}

template <typename Op, typename T>
void expectWritten(const T& v, const Bytes& expected) {
  EXPECT_EQ((written<Op>(v)), expected);
}

TEST(UserParameters, StreamLayoutsInBothByteOrders) {
  _sParameter abc;
  abc.setName("abc");
  _sVariant five;
  five.setS32(5);
  abc.setValue(five);
  abc.setUserID(77);
  _sVariant colour;
  colour.setColor({1.0f, 0.5f, 0.25f, 1.0f});
  // setF32 on a copy of a colour must leave no trace of the colour: f32Image expects type 0, 1.5
  // and four zero floats.
  _sVariant fromColour = colour;
  fromColour.setF32(1.5f);
  _sVariant retyped;
  retyped.setS32(7);
  // setVariantType changes the code alone: the 7 stays in the integer member and the colour stays
  // zero, as retypedImage expects.
  retyped.setVariantType(2);
  _sParameter unnamed;

  ByteImage abcImage;
  // The count includes the terminating NUL, so "abc" is written as 4 and an empty name as 1.
  abcImage.half(4).raw({'a', 'b', 'c', 0});
  variantImage(abcImage, 1, 5, 0.0f, _sVector4d::zero);
  ByteImage colourImage, defaultImage, f32Image, retypedImage, unnamedImage;
  variantImage(colourImage, 2, 0, 0.0f, {1.0f, 0.5f, 0.25f, 1.0f});
  variantImage(defaultImage, 1, 0, 0.0f, _sVector4d::zero);
  variantImage(f32Image, 0, 0, 1.5f, _sVector4d::zero);
  variantImage(retypedImage, 2, 7, 0.0f, _sVector4d::zero);
  unnamedImage.half(1).raw({0});
  variantImage(unnamedImage, 1, 0, 0.0f, _sVector4d::zero);

  // Anchors taken byte for byte, so writer and reader cannot share a mistake.
  EXPECT_EQ(abcImage.le, (Bytes{0x04, 0x00, 'a', 'b', 'c', 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(colourImage.le, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                                   0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F}));
  // 1.5f is 0x3FC00000, stored little-endian as 00 00 C0 3F from offset 8, behind the type code
  // and the integer.
  EXPECT_EQ(f32Image.le[8], 0x00);
  EXPECT_EQ(f32Image.le[10], 0xC0);
  EXPECT_EQ(f32Image.le[11], 0x3F);

  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    auto check = [&](const auto& value, const ByteImage& image) {
      if (big) {
        expectWritten<PrimitiveOperatorBE>(value, image.be);
      } else {
        expectWritten<PrimitiveOperatorLE>(value, image.le);
      }
    };
    check(abc, abcImage);  // 34 bytes, no user ID
    check(colour, colourImage);
    check(_sVariant(), defaultImage);
    check(fromColour, f32Image);
    check(retyped, retypedImage);
    check(unnamed, unnamedImage);
  }
  // 2 for the count, 4 for the name with its NUL and 28 for the variant.
  EXPECT_EQ(abcImage.le.size(), 34u);
}

TEST(UserParameters, ReadingTakesTheNameBeforeItsFirstNulAndKeepsTheUserId) {
  struct Row {
    const char* what;
    Bytes name;  // count and bytes, little-endian
    bool ok;
    const char* expected;
  };
  // The count is a signed 16-bit value, so FF FF reads as -1. In the first row all 5 bytes are
  // consumed although the name ends after two, otherwise the variant behind it would start at the
  // wrong offset.
  const Row rows[] = {
      {"inner NUL", {5, 0, 'x', 'y', 0, 'z', 0}, true, "xy"},
      {"count 0", {0, 0}, true, ""},
      {"no NUL: cut within the count and terminated", {3, 0, 'a', 'b', 'c'}, true, "ab"},
      {"negative count", {0xFF, 0xFF}, false, nullptr},
      {"bytes missing", {9, 0, 'a'}, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ByteImage tail;
    // Each member is non-zero, so a reader that filled only the member chosen by the type code
    // would be caught.
    variantImage(tail, 9, 3, 2.0f, {1, 2, 3, 4});
    Bytes image = row.name;
    // Refused rows get no variant: its 28 bytes would satisfy the count of 9 in the last row, and
    // the read would not run short.
    if (row.ok) image.insert(image.end(), tail.le.begin(), tail.le.end());
    _sParameter p;
    p.setName("old");
    p.setUserID(77);
    const bool ok = readInto<PrimitiveOperatorLE>(image, p);
    EXPECT_EQ(ok, row.ok);
    // Checked before refused rows are skipped, because a failed read must leave the user ID alone
    // too.
    EXPECT_EQ(p.getUserID(), 77u);
    if (!row.ok) continue;
    EXPECT_STREQ(p.getName(), row.expected);
    // A type code nobody knows stays as it is, on the way in and out.
    EXPECT_EQ(p.getValue().getVariantType(), 9u);
    EXPECT_EQ(p.getValue().getS32(), 3);
    EXPECT_EQ(p.getValue().getF32(), 2.0f);
    EXPECT_EQ(p.getValue().getColor(), (_sVector4d{1, 2, 3, 4}));
    Bytes again = written<PrimitiveOperatorLE>(p.getValue());
    EXPECT_EQ(again, tail.le);
  }
}

TEST(UserParameters, NamesThatCannotBeCountedAreRefused) {
  // 32766 characters and a NUL make 32767, the largest count a signed 16-bit value holds. One
  // character more needs 32768, which the writer must report as an error.
  for (size_t length : {32766u, 32767u, 40000u}) {
    SCOPED_TRACE(length);
    _sParameter p;
    p.setName(std::string(length, 'n').c_str());
    s32 error = 0;
    const Bytes image = written<PrimitiveOperatorLE>(p, &error);
    if (length < 32767) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(image.size(), 2 + length + 1 + 28);
    } else {
      EXPECT_NE(error, 0);
    }
  }
}

TEST(UserParameters, ArrayElementsStartEmptyWithUserIdZero) {
  Part* part = make<Part>();
  part->userParameter.setSize(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(part->userParameter[i].getName(), "");
    EXPECT_EQ(part->userParameter[i].getUserID(), 0u);
    EXPECT_EQ(part->userParameter[i].getValue(), _sVariant());
  }
  part->unlink();
}

TEST(UserParameters, TypedSettersKeepTheOtherValuesZero) {
  struct Row {
    const char* what;
    _sVariant v;
    u32 type;
    float f;
    s32 s;
    _sVector4d c;
  };
  // The colour constructor sets type 2. The internal setters then change the integer and the float
  // but neither the type nor the colour, whereas setF32 resets both.
  _sVariant internal(_sVector4d{1, 1, 1, 1});
  internal.setInternalValueS32(4);
  internal.setInternalValueF32(0.5f);
  // clear zeroes the 2.5 but leaves type 0, so a cleared variant can differ from a default one,
  // whose type is 1.
  _sVariant cleared(2.5f);
  cleared.clear();
  const Row rows[] = {
      {"default", _sVariant(), 1, 0.0f, 0, _sVector4d::zero},
      {"float", _sVariant(2.5f), 0, 2.5f, 0, _sVector4d::zero},
      {"long", _sVariant(vud::Long(-3)), 1, 0.0f, -3, _sVector4d::zero},
      {"colour", _sVariant(_sVector4d{1, 2, 3, 4}), 2, 0.0f, 0, {1, 2, 3, 4}},
      {"internal setters change one member", internal, 2, 0.5f, 4, {1, 1, 1, 1}},
      {"clear keeps the type", cleared, 0, 0.0f, 0, _sVector4d::zero},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.v.getVariantType(), row.type);
    EXPECT_EQ(row.v.getInternalValueF32(), row.f);
    EXPECT_EQ(row.v.getInternalValueS32(), row.s);
    EXPECT_EQ(row.v.getInternalValueColor(), row.c);
  }
}

TEST(UserParameters, FieldTypesRegisterInTheEngineLibrary) {
  struct Row {
    palvoren::ClassObject* cls;
    const char* name;
    const char* super;
  };
  const Row rows[] = {
      {palvoren::PrimitiveField<_sVariant>::getClassObject(), "palvoren::PrimitiveField<_sSerial::_sVariant>",
       "palvoren::PrimitiveFieldAbstract"},
      {palvoren::ArrayField<_sParameter>::getClassObject(), "palvoren::ArrayField<_sSerial::_sParameter>",
       "palvoren::ArrayFieldAbstract"},
      {palvoren::PrimitiveField<_sParameter>::getClassObject(), "palvoren::PrimitiveField<_sSerial::_sParameter>",
       "palvoren::PrimitiveFieldAbstract"},
  };
  // The array-of-variants class is registered here before its class object is asked for; the
  // classes in the rows are fetched without such a call.
  palvoren::ArrayField<_sVariant>::registerClass();
  EXPECT_STREQ(palvoren::ArrayField<_sVariant>::getClassObject()->getClassName(),
               "palvoren::ArrayField<_sSerial::_sVariant>");
  for (const Row& row : rows) {
    ASSERT_NE(row.cls, nullptr) << row.name;
    EXPECT_STREQ(row.cls->getClassName(), row.name);
    EXPECT_STREQ(row.cls->getSuperClass()->getClassName(), row.super);
    EXPECT_STREQ(row.cls->getLibrary()->getLibraryName(), "_sSerial");
    EXPECT_FALSE(row.cls->isConcrete());
    // Both answers have to agree: a class that is not concrete yields null instead of an object.
    EXPECT_EQ(row.cls->_create(), nullptr);
  }
}

}  // namespace

}  // namespace parameter_test
