/*
 * Checks how the math value types behave as reflected fields: which class each field template
 * instance registers, how casts tell the instances apart, and how field values move through the
 * byte-order operators. A small record class supplies real fields, and two helpers walk its field
 * list in the same order, one dumping and one restoring, so that an image written by the first can
 * be read by the second. Instances have to be registered before their class objects are looked up.
 * Registered classes stay in the process-wide object system after a test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/ReflectionKit.h"
#include "engine/math/Matrix.h"
#include "engine/math/ValueStream.h"
#include "engine/math/tests/StreamBytes.h"

namespace value_fields_test {

using namespace ov;

using namespace _sSerial;
using palvoren::ArrayField;
using palvoren::ClassObject;
using palvoren::FieldObject;
using palvoren::Object;
using palvoren::PrimitiveField;
using palvoren::PrimitiveOperator;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;

namespace mathtest {

// A record declaring fields of the value types, as the scene database's
// records do.
class Carrier : public palvoren::Object {
  PALVOREN_CLASS(Carrier, palvoren::Object)
 public:
  _sVector3d m_position;
  _sColor8 m_colour;
  _sQuaternion m_rotation;
  _sMatrix34 m_world;
  palvoren::Vector<_sVector4d> m_planes;
};

// The order of these entries is the order of the field walk, and so of the dumped bytes: the
// position fills bytes 0 to 11 and the colour starts at byte 12.
PALVOREN_DEFINE_CLASS(Carrier, "mathtest::Carrier", _sSerial::Lib_sSerial,
                      PALVOREN_VALUE(m_position, "_sVector3d", 1, _sVector3d::zero),
                      PALVOREN_VALUE(m_colour, "_sColor8", 1, _sColor8::white),
                      PALVOREN_VALUE(m_rotation, "_sQuaternion", 0, _sQuaternion::unit),
                      PALVOREN_VALUE(m_world, "_sMatrix34", 0, _sMatrix34::unit),
                      PALVOREN_ARRAY(m_planes, "_sVector4d", 0))

}  // namespace mathtest

namespace {

using mathtest::Carrier;

// What one field template instance looks like once registered.
struct Instance {
  // Holds the name only up to the opening angle bracket; the test appends the value type and the
  // closing bracket.
  std::string name;
  ClassObject* cls;
  ClassObject* kind;  // the abstract class it must sit under
  int size;           // getStorageSize or getPrimitiveSize
};

// Registers the value and the array field class for T and returns what the test needs to know of
// both. The EXPECT inside reports against whichever test is running.
template <typename T>
std::vector<Instance> instancesOf() {
  PrimitiveField<T>::registerClass();
  ArrayField<T>::registerClass();
  // A second registration changes nothing.
  ClassObject* first = PrimitiveField<T>::getClassObject();
  // The pointer taken before this call must stay valid, since fields and casts compare class
  // objects by address.
  PrimitiveField<T>::registerClass();
  EXPECT_EQ(PrimitiveField<T>::getClassObject(), first);
  // The sizes come from members of the instances; the kit's member classes
  // are concrete and need no registration to answer them.
  const palvoren::FieldDesc none{};
  // An empty descriptor is enough here, as the size depends on T alone.
  const palvoren::ValueMember<T> value(&none);
  const palvoren::ArrayMember<T> array(&none);
  return {
      {"palvoren::PrimitiveField<", PrimitiveField<T>::getClassObject(),
       palvoren::PrimitiveFieldAbstract::getClassObject(), value.getStorageSize()},
      {"palvoren::ArrayField<", ArrayField<T>::getClassObject(), palvoren::ArrayFieldAbstract::getClassObject(),
       array.getPrimitiveSize()},
  };
}

TEST(ValueFields, NamesSizesAndPlaceOfEveryInstance) {
  struct Row {
    const char* type;
    int size;
    std::vector<Instance> instances;
  };
  // Building this table calls instancesOf for each row, so all thirteen types are registered
  // before the first lookup by name. The three-component short vector takes 8 bytes, not 6,
  // because it carries a fourth word.
  const Row rows[] = {
      {"_sSerial::_sVector2d", 8, instancesOf<_sVector2d>()},
      {"_sSerial::_sVector3d", 12, instancesOf<_sVector3d>()},
      {"_sSerial::_sVector4d", 16, instancesOf<_sVector4d>()},
      {"_sSerial::_sVectorStruct2d", 8, instancesOf<_sVectorStruct2d>()},
      {"_sSerial::_sVectorStruct3d", 12, instancesOf<_sVectorStruct3d>()},
      {"_sSerial::_sVectorStruct4d", 16, instancesOf<_sVectorStruct4d>()},
      {"_sSerial::_sShortVectorStruct2d", 4, instancesOf<_sShortVectorStruct2d>()},
      {"_sSerial::_sShortVectorStruct3d", 8, instancesOf<_sShortVectorStruct3d>()},
      {"_sSerial::_sShortVectorStruct4d", 8, instancesOf<_sShortVectorStruct4d>()},
      {"_sSerial::_sQuaternion", 16, instancesOf<_sQuaternion>()},
      {"_sSerial::_sColor8", 4, instancesOf<_sColor8>()},
      {"_sSerial::_sMatrix34", 48, instancesOf<_sMatrix34>()},
      {"_sSerial::_sMatrix44", 64, instancesOf<_sMatrix44>()},
  };
  palvoren::ObjectSystem* system = Object::getObjectSystem();
  for (const Row& row : rows) {
    for (const Instance& i : row.instances) {
      // For the colour row this gives "palvoren::PrimitiveField<_sSerial::_sColor8>" and the same
      // with ArrayField.
      const std::string name = i.name + row.type + ">";
      // Stops the test on null, because the following checks dereference the class object.
      ASSERT_NE(i.cls, nullptr) << name;
      EXPECT_STREQ(i.cls->getClassName(), name.c_str());
      EXPECT_EQ(system->getClassByName(name.c_str()), i.cls) << name;
      EXPECT_EQ(i.cls->getSuperClass(), i.kind) << name;
      EXPECT_STREQ(i.cls->getLibrary()->getLibraryName(), "_sSerial") << name;
      EXPECT_FALSE(i.cls->isConcrete()) << name;
      // A class that is not concrete answers a request to create an object with null.
      EXPECT_EQ(i.cls->_create(), nullptr) << name;
      EXPECT_EQ(i.size, row.size) << name;
    }
  }
}

TEST(ValueFields, DynamicCastFollowsTheFieldClasses) {
  // An instance with no class object also casts to null. Registering this one first means that the
  // null expected below comes from the type mismatch and not from a missing class.
  PrimitiveField<_sVectorStruct3d>::registerClass();
  const FieldObject* position = Carrier::getClassObject()->getFieldByName("m_position");
  const FieldObject* planes = Carrier::getClassObject()->getFieldByName("m_planes");
  ASSERT_NE(position, nullptr);
  ASSERT_NE(planes, nullptr);
  EXPECT_EQ(PrimitiveField<_sVector3d>::dynamicCast(position), position);
  EXPECT_EQ(PrimitiveField<_sVectorStruct3d>::dynamicCast(position), nullptr) << "same layout, other type";
  EXPECT_EQ(ArrayField<_sVector4d>::dynamicCast(planes), planes);
  // The element type matches here but the kind does not: an array field is no value field.
  EXPECT_EQ(PrimitiveField<_sVector4d>::dynamicCast(planes), nullptr);
  EXPECT_EQ(PrimitiveField<_sVector3d>::dynamicCast(static_cast<const Object*>(nullptr)), nullptr);
  // The field reports the type name as its declaration spelled it, without the namespace that the
  // class name carries.
  EXPECT_STREQ(position->getTypeName(), "_sVector3d");
  EXPECT_STREQ(static_cast<const palvoren::ArrayFieldAbstract*>(planes)->getArgTypeName(), "_sVector4d");
}

using ::mathtest::Bytes;
using ::mathtest::imageOf;

// Writes the fields of c in declaration order and returns the bytes gathered in op. The operator
// should be fresh, since anything already in its buffer would stand in front of the image.
Bytes dumpAll(const Carrier* c, PrimitiveOperator& op) {
  for (const FieldObject* f = Carrier::getClassObject()->getFirstField(); f != nullptr; f = f->getNext()) {
    if (const auto* value = palvoren::PrimitiveFieldAbstract::dynamicCast(f)) {
      EXPECT_TRUE(value->dump(c, op)) << f->getFieldName();
    } else {
      // The record declares value and array fields only, so a field that fails the first cast must
      // be an array.
      const auto* array = palvoren::ArrayFieldAbstract::dynamicCast(f);
      const int n = array->getArraySize(c);
      // The count goes out as four bytes ahead of the elements, and restoreAll relies on it to
      // size the array.
      op << n;
      for (int i = 0; i < n; ++i) EXPECT_TRUE(array->dumpByIndex(c, i, op)) << f->getFieldName();
    }
  }
  return imageOf(op);
}

// Reads the fields back in order; false when any transfer reported failure.
bool restoreAll(Carrier* c, PrimitiveOperator& op, const Bytes& image) {
  palvoren::MemoryStream stream;
  stream.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  op.setStream(&stream);
  bool ok = true;
  for (const FieldObject* f = Carrier::getClassObject()->getFirstField(); f != nullptr; f = f->getNext()) {
    if (const auto* value = palvoren::PrimitiveFieldAbstract::dynamicCast(f)) {
      // The transfer stands to the left of the && so that it runs even after an earlier failure.
      // With the operands swapped, the fields after the first failure would be skipped.
      ok = value->restore(c, op) && ok;
    } else {
      const auto* array = palvoren::ArrayFieldAbstract::dynamicCast(f);
      int n = 0;
      op >> n;
      // The array must have its full size before elements are restored by index.
      array->setArraySize(c, n);
      for (int i = 0; i < n; ++i) ok = array->restoreByIndex(c, i, op) && ok;
    }
  }
  return ok;
}

TEST(ValueFields, FieldsTransferTheValuesInBothByteOrders) {
  Carrier* source = static_cast<Carrier*>(Carrier::getClassObject()->_create());
  EXPECT_EQ(source->m_colour, _sColor8::white) << "initial value";
  source->m_position = {1, 2, 3};
  // As 0xAARRGGBB this is alpha 0x44, red 0x33, green 0x22, blue 0x11: four different bytes, so
  // any change of order is visible.
  source->m_colour = _sColor8(0x44332211u);
  source->m_rotation = {0.5f, -0.5f, 0.25f, 0.75f};
  // Runs from -3.5 to 7.5 in steps of one, exact in binary and different in each cell.
  for (int i = 0; i < 12; ++i) source->m_world.m[i / 4][i % 4] = static_cast<f32>(i) - 3.5f;
  source->m_planes.setSize(2);
  source->m_planes[0] = {1, 0, 0, -4};
  source->m_planes[1] = {0, 1, 0, 2};
  for (bool big : {false, true}) {
    PrimitiveOperatorLE le;
    PrimitiveOperatorBE be;
    // The cast gives the conditional the base type, to which the other arm converts.
    PrimitiveOperator& out = big ? static_cast<PrimitiveOperator&>(be) : le;
    const Bytes image = dumpAll(source, out);
    // Position, colour, rotation, matrix, array count and two planes: 116 bytes, with no padding
    // between fields.
    EXPECT_EQ(image.size(), 12u + 4 + 16 + 48 + 4 + 2 * 16);
    // Byte 12 follows the 12-byte position. It is red in both rounds because a colour is sent byte
    // by byte and ignores the byte order.
    EXPECT_EQ(image[12], 0x33) << "colours go out red first";

    PrimitiveOperatorLE leIn;
    PrimitiveOperatorBE beIn;
    Carrier* copy = static_cast<Carrier*>(Carrier::getClassObject()->_create());
    EXPECT_TRUE(restoreAll(copy, big ? static_cast<PrimitiveOperator&>(beIn) : leIn, image));
    EXPECT_EQ(copy->m_position, source->m_position);
    EXPECT_EQ(copy->m_colour, source->m_colour);
    EXPECT_EQ(copy->m_rotation, source->m_rotation);
    EXPECT_EQ(copy->m_world, source->m_world);
    // The size is asserted because the next check indexes the second element.
    ASSERT_EQ(copy->m_planes.getSize(), 2);
    EXPECT_EQ(copy->m_planes[1], source->m_planes[1]);
    copy->unlink();
  }
  source->unlink();
}

TEST(ValueFields, TransfersReportErrorsAndShortData) {
  Carrier* c = static_cast<Carrier*>(Carrier::getClassObject()->_create());
  c->m_position = {1, 2, 3};
  const auto* position =
      palvoren::PrimitiveFieldAbstract::dynamicCast(Carrier::getClassObject()->getFieldByName("m_position"));

  // An operator already in error still receives every member, and the dump
  // reports failure.
  PrimitiveOperatorLE failed;
  failed.setError(1);
  EXPECT_FALSE(position->dump(c, failed));
  // Three floats of four bytes each arrived despite the error set beforehand, so the buffer can
  // feed the short read below.
  EXPECT_EQ(failed.getBuffer().getSize(), 12u);

  // Data that ends inside the value: the restore fails, nothing is left
  // uninitialised.
  const Bytes six(failed.getBuffer().data(), failed.getBuffer().data() + 6);
  palvoren::MemoryStream stream;
  // Six bytes hold the whole of x and half of y.
  stream.initializeReadBuffer(six.data(), 6);
  PrimitiveOperatorLE in;
  in.setStream(&stream);
  EXPECT_FALSE(position->restore(c, in));
  // The record held (1, 2, 3) before this restore, so the zeros in y and z were written by it and
  // are not left over.
  EXPECT_EQ(c->m_position, _sVector3d(1, 0, 0));
  c->unlink();
}

}  // namespace

}  // namespace value_fields_test
