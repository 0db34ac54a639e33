/*
 * Checks the field objects through which a class describes its members, and the operations that
 * reach a member of an object through them. A test finds a field through its ClassObject, then
 * passes it an object to dump, restore or resize the member in question. Class objects are shared
 * by the whole process, whereas the objects made here are counted references that a test gives
 * back with unlink. The registration test depends on that shared state: it needs a template
 * instance that nothing has registered before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/tests/TestClasses.h"

namespace fields_test {

using palvoren::ClassObject;
using palvoren::FieldObject;
using palvoren::Object;

namespace {

using test::make;

// The cast is unchecked, so F must be the field's real class or one of its bases.
template <typename F = FieldObject>
const F* field(ClassObject* cls, const char* name) {
  return static_cast<const F*>(cls->getFieldByName(name));
}

TEST(Fields, DescribeEachMember) {
  // One expected field of test::Everything. The table is compared in step with the field list, so
  // a new member needs its row at the same position.
  struct Row {
    const char* name;
    FieldObject::Kind kind;
    // Bytes that one value takes when stored: a link takes 2, and 0 marks strings and arrays,
    // whose size depends on their contents.
    int storage;
    const char* typeName;
    // Compared for the two array kinds alone, so the other rows leave it null.
    const char* argTypeName;
    int requirement;
    const char* kindClass;
  };
  const Row rows[] = {
      {"m_long", FieldObject::KIND_PRIMITIVE, 4, "long", nullptr, 1, "palvoren::PrimitiveField<signed long>"},
      {"m_ulong", FieldObject::KIND_PRIMITIVE, 4, "unsigned long", nullptr, 1,
       "palvoren::PrimitiveField<unsigned long>"},
      {"m_s32", FieldObject::KIND_PRIMITIVE, 4, "s32", nullptr, 1, "palvoren::PrimitiveField<s32>"},
      {"m_u32", FieldObject::KIND_PRIMITIVE, 4, "u32", nullptr, 1, "palvoren::PrimitiveField<u32>"},
      {"m_s16", FieldObject::KIND_PRIMITIVE, 2, "s16", nullptr, 1, "palvoren::PrimitiveField<s16>"},
      {"m_u16", FieldObject::KIND_PRIMITIVE, 2, "u16", nullptr, 1, "palvoren::PrimitiveField<u16>"},
      {"m_s8", FieldObject::KIND_PRIMITIVE, 1, "s8", nullptr, 1, "palvoren::PrimitiveField<s8>"},
      {"m_u8", FieldObject::KIND_PRIMITIVE, 1, "u8", nullptr, 1, "palvoren::PrimitiveField<u8>"},
      {"m_float", FieldObject::KIND_PRIMITIVE, 4, "f32", nullptr, 1, "palvoren::PrimitiveField<float>"},
      {"m_bool", FieldObject::KIND_PRIMITIVE, 1, "bool", nullptr, 1, "palvoren::PrimitiveField<bool>"},
      {"m_string", FieldObject::KIND_PRIMITIVE, 0, "String", nullptr, 1,
       "palvoren::PrimitiveField<palvoren::String>"},
      {"m_vec", FieldObject::KIND_PRIMITIVE, 8, "Vec2", nullptr, 1, "palvoren::PrimitiveField<test::Vec2>"},
      {"m_strings", FieldObject::KIND_ARRAY, 0, "Vector", "String", 1, "palvoren::ArrayField<palvoren::String>"},
      {"m_floats", FieldObject::KIND_ARRAY, 0, "Vector", "float", 1, "palvoren::ArrayField<float>"},
      {"m_weakNodes", FieldObject::KIND_OBJECT_ARRAY, 0, "ObjectVector", "test::Node", 1,
       "palvoren::ObjectArrayFieldAbstract"},
      {"m_other", FieldObject::KIND_OBJECT, 2, "ObjectId", nullptr, 1, "palvoren::ObjectFieldAbstract"},
  };
  ClassObject* cls = test::Everything::getClassObject();
  const FieldObject* f = cls->getFirstField();
  for (const Row& row : rows) {
    ASSERT_NE(f, nullptr) << row.name;  // the fields follow the list order
    EXPECT_STREQ(f->getFieldName(), row.name);
    EXPECT_EQ(f->getKind(), row.kind) << row.name;
    EXPECT_EQ(f->getStorageSize(), row.storage) << row.name;
    EXPECT_STREQ(f->getTypeName(), row.typeName) << row.name;
    EXPECT_EQ(f->getFieldRequirement(), row.requirement) << row.name;
    EXPECT_EQ(f->getOwner(), cls);
    // A member has a field class of its own, and the class shared by fields of its type is the
    // super class of that one.
    EXPECT_STREQ(f->getClass()->getSuperClass()->getClassName(), row.kindClass) << row.name;
    // For m_long this gives test::m_longField.
    std::string fieldClass = std::string("test::") + row.name + "Field";
    EXPECT_STREQ(f->getClass()->getClassName(), fieldClass.c_str());
    // The two array kinds are reached through different base classes, so the kind decides which
    // cast is valid.
    if (row.kind == FieldObject::KIND_ARRAY) {
      EXPECT_STREQ(static_cast<const palvoren::ArrayFieldAbstract*>(f)->getArgTypeName(), row.argTypeName);
    } else if (row.kind == FieldObject::KIND_OBJECT_ARRAY) {
      EXPECT_STREQ(static_cast<const palvoren::ObjectArrayFieldAbstract*>(f)->getArgTypeName(), row.argTypeName);
    }
    f = f->getNext();
  }
  // The list must end with the table; a member added without a row fails here.
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(palvoren::ArrayField<float>::getClassObject()->getSuperClass(),
            palvoren::ArrayFieldAbstract::getClassObject());
}

TEST(Fields, TypeNamesAreReducedToTheirLastComponent) {
  // A spare field object to rename: made by an existing field class.
  FieldObject* spare = static_cast<FieldObject*>(
      test::Everything::getClassObject()->getFieldByName("m_strings")->getClass()->_create());
  // The cast holds because the spare comes from the field class of m_strings, which is an array
  // field. One object can therefore test both name setters.
  auto* array = static_cast<palvoren::ArrayFieldAbstract*>(spare);
  // What follows the last "::" is kept, so a::b::c becomes c and a name that ends in "::" becomes
  // empty. Null stays null and is not turned into an empty name.
  struct { const char* given; const char* stored; } cases[] = {
      {"palvoren::String", "String"}, {"palvoren::ObjectVector", "ObjectVector"}, {"u16", "u16"},
      {"a::b::c", "c"},               {"ends::", ""},                            {nullptr, nullptr}};
  for (auto c : cases) {
    spare->setTypeName(c.given);
    array->setArgTypeName(c.given);
    if (c.stored == nullptr) {
      EXPECT_EQ(spare->getTypeName(), nullptr);
      EXPECT_EQ(array->getArgTypeName(), nullptr);
    } else {
      EXPECT_STREQ(spare->getTypeName(), c.stored) << c.given;
      EXPECT_STREQ(array->getArgTypeName(), c.stored) << c.given;
    }
  }
  // The object came from _create and belongs to no class, so the test gives it back itself.
  spare->unlink();

  FieldObject* links = static_cast<FieldObject*>(
      test::Everything::getClassObject()->getFieldByName("m_weakNodes")->getClass()->_create());
  // An object array keeps the name of its element class whole, scope included, unlike the value
  // array above.
  static_cast<palvoren::ObjectArrayFieldAbstract*>(links)->setArgTypeName("game::Track");
  EXPECT_STREQ(static_cast<palvoren::ObjectArrayFieldAbstract*>(links)->getArgTypeName(), "game::Track");
  links->unlink();
}

TEST(Fields, TemplateInstancesRegisterOnceOnFirstUse) {
  using Unused = palvoren::PrimitiveField<test::Unused>;
  // Null shows that naming the template instance does not register it. This holds as long as
  // nothing earlier in the process has registered it.
  EXPECT_EQ(Unused::getClassObject(), nullptr);
  EXPECT_EQ(palvoren::ArrayField<test::Unused>::getClassObject(), nullptr);
  Unused::registerClass();
  ClassObject* cls = Unused::getClassObject();
  ASSERT_NE(cls, nullptr);
  Unused::registerClass();
  EXPECT_EQ(Unused::getClassObject(), cls);
  EXPECT_STREQ(cls->getClassName(), "palvoren::PrimitiveField<test::Unused>");
  EXPECT_EQ(cls->getLibrary(), test::LibTest::getLibrary());
  EXPECT_FALSE(cls->isConcrete());
  // A class that is not concrete makes no object and answers null.
  EXPECT_EQ(cls->_create(), nullptr);
  // Counts how often the class stands among its siblings; a second registration that linked it
  // again would not leave the count at 1.
  int listed = 0;
  for (ClassObject* c = palvoren::PrimitiveFieldAbstract::getClassObject()->getFirstSubClass(); c != nullptr;
       c = c->getNextSibling()) {
    listed += c == cls;
  }
  EXPECT_EQ(listed, 1);
  // A second registration of a class changes nothing either.
  ClassObject* base = test::Base::getClassObject();
  test::Base::registerClass();
  EXPECT_EQ(test::Base::getClassObject(), base);
}

TEST(Fields, LongTypesWriteTheBytesOfTheirIntTwins) {
  auto* e = make<test::Everything>();
  e->m_long = -123456;
  e->m_s32 = -123456;
  // The top bit is set, so a detour through a signed or wider type would show in the bytes.
  e->m_ulong = 0xFEDCBA98u;
  e->m_u32 = 0xFEDCBA98u;
  ClassObject* cls = test::Everything::getClassObject();
  struct { const char* a; const char* b; } pairs[] = {{"m_long", "m_s32"}, {"m_ulong", "m_u32"}};
  for (auto p : pairs) {
    // Both operators start empty, so their buffers hold one value each and can be compared from
    // the first byte.
    palvoren::PrimitiveOperatorBE opA, opB;
    EXPECT_TRUE(field<palvoren::PrimitiveFieldAbstract>(cls, p.a)->dump(e, opA));
    EXPECT_TRUE(field<palvoren::PrimitiveFieldAbstract>(cls, p.b)->dump(e, opB));
    // Stops the test before memcmp could read past a shorter buffer.
    ASSERT_EQ(opA.getBuffer().getSize(), 4u);
    EXPECT_EQ(std::memcmp(opA.getBuffer().data(), opB.getBuffer().data(), 4), 0) << p.a;
  }
  e->unlink();
}

TEST(Fields, DumpAndRestoreRoundTripAndReportErrors) {
  auto* e = make<test::Everything>();
  EXPECT_EQ(e->m_long, -1);
  EXPECT_TRUE(e->m_bool);
  EXPECT_STREQ(e->m_string.c_str(), "none");
  e->m_vec = {0.5f, -2.0f};
  e->m_string = "abc";
  ClassObject* cls = test::Everything::getClassObject();
  const auto* vec = field<palvoren::PrimitiveFieldAbstract>(cls, "m_vec");
  const auto* str = field<palvoren::PrimitiveFieldAbstract>(cls, "m_string");
  palvoren::PrimitiveOperatorLE writer;
  ASSERT_TRUE(vec->dump(e, writer));
  ASSERT_TRUE(str->dump(e, writer));
  // Two floats take 8 bytes; the string takes a 2-byte length and then "abc" with its NUL, 4
  // bytes.
  EXPECT_EQ(writer.getBuffer().getSize(), 8u + 2u + 4u);

  auto* r = make<test::Everything>();
  palvoren::MemoryStream m;
  m.initializeReadBuffer(writer.getBuffer().data(), writer.getBuffer().getSize());
  palvoren::PrimitiveOperatorLE reader;
  reader.setStream(&m);
  // The 14 bytes hold values and no field names, so they must be restored in the order in which
  // they were dumped.
  EXPECT_TRUE(vec->restore(r, reader));
  EXPECT_TRUE(str->restore(r, reader));
  EXPECT_EQ(r->m_vec, e->m_vec);
  EXPECT_STREQ(r->m_string.c_str(), "abc");
  // The stream is used up: the next value runs short.
  EXPECT_FALSE(vec->restore(r, reader));

  palvoren::PrimitiveOperatorLE failing;
  failing.setError(1);
  EXPECT_FALSE(vec->dump(e, failing));
  const auto* floats = field<palvoren::ArrayFieldAbstract>(cls, "m_floats");
  // Index 0 has to exist, so that the failure below comes from the operator's error and not from
  // the index.
  floats->setArraySize(e, 1);
  EXPECT_FALSE(floats->dumpByIndex(e, 0, failing));
  e->unlink();
  r->unlink();
}

TEST(Fields, SetArraySizeReleasesStrongElementsOnly) {
  auto* d = make<test::Derived>();
  auto* e = make<test::Everything>();
  auto* a = make<test::Node>();
  auto* b = make<test::Node>();
  const auto* strong = field<palvoren::ObjectArrayFieldAbstract>(test::Derived::getClassObject(), "m_children");
  const auto* weak = field<palvoren::ObjectArrayFieldAbstract>(test::Everything::getClassObject(), "m_weakNodes");
  EXPECT_TRUE(strong->isStrongLink());
  EXPECT_FALSE(weak->isStrongLink());
  // Both arrays receive the same two nodes. The count of 2 checked below is the reference from
  // make plus one from the strong array; the weak array adds none.
  for (const auto* f : {strong, weak}) {
    // The holder must be an object of the class that owns the field, because the field reaches
    // into it for its member.
    Object* holder = f == strong ? static_cast<Object*>(d) : e;
    f->setArraySize(holder, 2);
    f->setByIndex(holder, 0, a);
    f->setByIndex(holder, 1, b);
  }
  EXPECT_EQ(a->getRefCount(), 2);
  // Resizing from 2 to 3 gives up the old elements instead of moving them: both nodes fall back to
  // a count of 1 and all three slots are null.
  strong->setArraySize(d, 3);
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(b->getRefCount(), 1);
  ASSERT_EQ(strong->getArraySize(d), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strong->getByIndex(d, i), nullptr);
  weak->setArraySize(e, 3);
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(weak->getArraySize(e), 3);
  weak->setArraySize(e, -4);  // a negative count keeps no storage
  // The count reads back as it was given, so callers can meet a negative size and must not use it
  // as an unsigned number.
  EXPECT_EQ(weak->getArraySize(e), -4);
  EXPECT_EQ(e->m_weakNodes.getSize(), -4);

  const auto* values = field<palvoren::ArrayField<u16>>(test::Derived::getClassObject(), "m_values");
  values->setArraySize(d, 2);
  values->setByIndex(d, 1, 77);
  EXPECT_EQ(*values->getByIndex(static_cast<const Object*>(d), 1), 77);
  values->setArraySize(d, 2);  // a resize never keeps old contents
  EXPECT_EQ(d->m_values[1], 0);
  // 2147483647 elements of 2 bytes come to 4294967294 bytes. The size then reads 0, not the count
  // asked for, so a caller can tell from getArraySize that the resize failed.
  values->setArraySize(d, 0x7FFFFFFF);  // memory that cannot be had leaves it empty
  EXPECT_EQ(values->getArraySize(d), 0);
  // The strong array holds nothing but nulls by now, so the nodes still need their own unlink
  // below.
  d->unlink();
  e->unlink();
  a->unlink();
  b->unlink();
}

}  // namespace

}  // namespace fields_test
