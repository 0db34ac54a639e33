// The animation classes as object files: the library, the class table, new
// objects, round trips in both byte orders and files that do not match the
// classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "anim/CustomParameter.h"
#include "anim/ModelNodeProperty.h"
#include "anim/tests/AnimTestKit.h"
#include "engine/database/tests/ByteImage.h"
#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"
#include "testkit/CaptureOutput.h"

namespace anim_file_test {

using namespace ixo;
using animtest::Bytes;
using animtest::make;
using palvoren::ChunkProcessorBinary;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

namespace {

constexpr auto kSpline = AnimSplineKey::kSPLINE;

// The static pointer is read before getLibrary() is called, so the first check rests only on what
// ran before the test. Library, name and version are then looked up through the object system.
TEST(Libixo, RegistersAtStartUpAndReadsVersions1001And1002) {
  ASSERT_NE(Libixo::_pLibrary, nullptr) << "the registrar registered it during start-up";
  palvoren::LibraryBase* library = Libixo::getLibrary();
  EXPECT_EQ(palvoren::Object::getObjectSystem()->getLibraryByName("ixo"), library);
  EXPECT_STREQ(library->getLibraryName(), "ixo");
  EXPECT_EQ(library->getVersion(), 1002);
  // Both readable versions are bracketed by their direct neighbours, 1000 and 1003, and a negative
  // number is tried as well, so a widened range shows up at either end.
  const std::pair<int, bool> versions[] = {{1000, false}, {1001, true}, {1002, true}, {1003, false}, {-1, false}};
  for (const auto& [version, readable] : versions) EXPECT_EQ(library->testVersion(version), readable) << version;
}

// Every class and field as the class table of a file records it. Type names
// keep what follows the last colon.
TEST(AnimClasses, ClassTableCarriesNamesTypesAndStorageSizes) {
  struct Field {
    const char* name;
    const char* type;
    const char* element;  // arrays only
    // The size the field reports: 12 for a vector of three floats, 16 for a quaternion, and 0 for
    // strings and arrays, whose length varies.
    int storage;
  };
  struct Row {
    palvoren::ClassObject* (*cls)();
    const char* name;
    const char* base;
    bool concrete;
    std::vector<Field> fields;
  };
  // Each row lists a class's own fields in the order getNext() gives them. Inherited fields belong
  // to the row of the base class: ModelNodeProperty has two entries here although it also carries
  // _translation from SceneNodeProperty. Element names are compared as they stand, so "AnimCurve"
  // and "ixo::CustomParameter" are both exact expectations. A field added to or moved within a
  // class needs the same change here.
  const Row rows[] = {
      {&AnimCurve::getClassObject, "ixo::AnimCurve", "palvoren::Object", false, {}},
      {&AnimCurveFloat::getClassObject, "ixo::AnimCurveFloat", "ixo::AnimCurve", true,
       {{"_vecKeys", "Vector", "AnimSplineKey", 0}}},
      {&AnimCurveShort::getClassObject, "ixo::AnimCurveShort", "ixo::AnimCurve", true,
       {{"_vecKeys", "Vector", "AnimSplineKeyShort", 0}}},
      {&AnimCurveFloatPlot::getClassObject, "ixo::AnimCurveFloatPlot", "ixo::AnimCurve", true,
       {{"_vecVals", "Vector", "f32", 0}}},
      {&AnimCurveShortPlot::getClassObject, "ixo::AnimCurveShortPlot", "ixo::AnimCurve", true,
       {{"_vecVals", "Vector", "s16", 0}}},
      {&SceneElementProperty::getClassObject, "ixo::SceneElementProperty", "palvoren::Object", true,
       {{"_name", "String", nullptr, 0},
        {"_bHasAnim", "bool", nullptr, 1},
        {"_curveVector", "ObjectVector", "AnimCurve", 0}}},
      {&SceneNodeProperty::getClassObject, "ixo::SceneNodeProperty", "ixo::SceneElementProperty", true,
       {{"_translation", "_sVector3d", nullptr, 12},
        {"_scale", "_sVector3d", nullptr, 12},
        {"_quaternion", "_sQuaternion", nullptr, 16}}},
      {&CameraProperty::getClassObject, "ixo::CameraProperty", "ixo::SceneElementProperty", true,
       {{"_position", "_sVector3d", nullptr, 12},
        {"_upVector", "_sVector3d", nullptr, 12},
        {"_target", "_sVector3d", nullptr, 12},
        {"_fovY", "f32", nullptr, 4}}},
      {&ModelNodeProperty::getClassObject, "ixo::ModelNodeProperty", "ixo::SceneNodeProperty", true,
       {{"_shaderNameVec", "Vector", "String", 0}, {"_defaultRGBAVec", "Vector", "_sVector4d", 0}}},
      {&CustomParameter::getClassObject, "ixo::CustomParameter", "ixo::SceneElementProperty", true,
       {{"_defaultValue", "f32", nullptr, 4}}},
      {&CustomParameterSetProperty::getClassObject, "ixo::CustomParameterSetProperty", "palvoren::Object", true,
       {{"_name", "String", nullptr, 0},
        {"_customParameterVector", "ObjectVector", "ixo::CustomParameter", 0}}},
  };
  palvoren::ObjectSystem* system = palvoren::Object::getObjectSystem();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    palvoren::ClassObject* cls = row.cls();
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->getClassName(), row.name);
    EXPECT_EQ(system->getClassByName(row.name), cls);
    EXPECT_STREQ(cls->getSuperClass()->getClassName(), row.base);
    EXPECT_EQ(cls->getLibrary(), Libixo::getLibrary());
    EXPECT_EQ(cls->isConcrete(), row.concrete);
    EXPECT_EQ(cls->getClassRequirement(), 1);
    const palvoren::FieldObject* field = cls->getFirstField();
    // The expected list and the linked list of fields advance together. The assertion stops a
    // class with too few fields before the null pointer is used, and the check after the loop
    // catches one with too many.
    for (const Field& f : row.fields) {
      ASSERT_NE(field, nullptr) << f.name;
      EXPECT_STREQ(field->getFieldName(), f.name);
      EXPECT_STREQ(field->getTypeName(), f.type) << f.name;
      EXPECT_EQ(field->getStorageSize(), f.storage) << f.name;
      EXPECT_EQ(field->getFieldRequirement(), 1) << f.name;
      // Each field object has a class of its own, named after the field: "_fovY" gives
      // "ixo::_fovYField". Comparing with a std::string compares the characters, not the pointers.
      EXPECT_EQ(field->getClass()->getClassName(), "ixo::" + std::string(f.name) + "Field");
      // Stays null when neither cast succeeds. EXPECT_STREQ takes two null pointers as equal, so a
      // plain field passes only if its row also says nullptr.
      const char* element = nullptr;
      if (const auto* a = dynamic_cast<const palvoren::ArrayFieldAbstract*>(field)) element = a->getArgTypeName();
      if (const auto* a = dynamic_cast<const palvoren::ObjectArrayFieldAbstract*>(field)) element = a->getArgTypeName();
      EXPECT_STREQ(element, f.element) << f.name;
      field = field->getNext();
    }
    EXPECT_EQ(field, nullptr) << "no more fields";
  }
  // An abstract class is still registered and can be found by name, but its creation function
  // returns null instead of an object.
  EXPECT_EQ(AnimCurve::getClassObject()->_create(), nullptr) << "abstract";
  // The array field templates register under names that spell out their element type, so both key
  // types must be found separately.
  for (const char* name : {"palvoren::ArrayField<ixo::AnimSplineKey>", "palvoren::ArrayField<ixo::AnimSplineKeyShort>"}) {
    EXPECT_NE(system->getClassByName(name), nullptr) << name;
  }
}

TEST(AnimClasses, NewObjectsHoldTheirInitialValues) {
  auto* camera = make<CameraProperty>();
  EXPECT_TRUE(camera->_name.isEmpty());
  EXPECT_FALSE(camera->_bHasAnim);
  EXPECT_EQ(camera->_curveVector.getSize(), 0);
  EXPECT_EQ(camera->_fovY, 0.0f);
  auto* model = make<ModelNodeProperty>();
  EXPECT_EQ(model->_shaderNameVec.getSize(), 0);
  EXPECT_EQ(model->_defaultRGBAVec.getSize(), 0);
  // _sameNameIndex is in no row of the class table test: it is a member without a stored field, so
  // its starting value matters after loading too.
  EXPECT_EQ(model->_sameNameIndex, 0);
  EXPECT_FALSE(model->_bHasAnim);
  auto* set = make<CustomParameterSetProperty>();
  EXPECT_TRUE(set->_name.isEmpty());
  EXPECT_EQ(set->_customParameterVector.getSize(), 0);
  auto* parameter = make<CustomParameter>();
  EXPECT_EQ(parameter->_defaultValue, 0.0f);
  auto* keys = make<AnimCurveShort>();
  EXPECT_EQ(keys->_vecKeys.getSize(), 0);
  // The list is typed as base pointers so that five different classes can be released in one loop.
  for (palvoren::Object* o : std::initializer_list<palvoren::Object*>{camera, model, set, parameter, keys}) o->unlink();
}

// One object of each stored kind, every field set, curves of all four kinds.
ModelNodeProperty* makeModel() {
  auto* m = make<ModelNodeProperty>();
  m->_name = "arm_L";
  m->_bHasAnim = true;
  m->_translation = {1, 2, 3};
  m->_scale = {1, 1, 2};
  m->_quaternion = {0, 0.6f, 0, 0.8f};
  // Only slots 0, 4, 8 and 13 receive a curve, one of each kind. The last used slot is also the
  // last index, so an array that loses its tail or closes its gaps does not compare equal.
  animtest::setSlotCount(m, 14);
  animtest::putCurve(m, 0, animtest::floatKeys({{0, 1.0f, 0.5f, kSpline}, {30, -2.0f, -1.0f, AnimSplineKey::kCONSTANT}}));
  // The short form keeps values as 16-bit integers, so 0.25 is not stored exactly; the round trip
  // test looks at the integer this key turns into.
  animtest::putCurve(m, 4, animtest::shortKeys({{2, 0.25f, 2.0f, AnimSplineKey::kPOINT}, {9, -0.5f, 0, kSpline}}));
  animtest::putCurve(m, 8, animtest::floatPlot({1.0f, 1.5f, 2.0f}));
  // The samples are both ends of the signed 16-bit range with zero between them, which shows up
  // errors in sign or byte order.
  animtest::putCurve(m, 13, animtest::shortPlot({-32768, 0, 32767}));
  m->_shaderNameVec.setSize(2);
  m->_shaderNameVec[0] = "VRB_skin";
  m->_shaderNameVec[1] = "VRB_cloth";
  m->_defaultRGBAVec.setSize(1);
  m->_defaultRGBAVec[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  return m;
}

CameraProperty* makeCamera() {
  auto* c = make<CameraProperty>();
  c->_name = "camera1";
  c->_bHasAnim = true;
  c->_position = {0, 5, -10};
  c->_upVector = {0, 1, 0};
  c->_target = {0, 0, 3};
  c->_fovY = 0.785f;
  // Nine empty slots come before the only curve, so the position of a curve has to survive as well
  // as its content.
  animtest::setSlotCount(c, 10);
  animtest::putCurve(c, 9, animtest::floatPlot({0.5f, 0.6f}));
  return c;
}

CustomParameterSetProperty* makeParameterSet() {
  auto* set = make<CustomParameterSetProperty>();
  set->_name = "effects";
  set->_customParameterVector.setSize(2);
  // The two parameters differ in name, flag and default value (2.5 and 3.5) but have equal curves.
  // A mix-up between them is therefore visible, and so is the effect of _bHasAnim alone.
  for (s32 i = 0; i < 2; ++i) {
    auto* p = make<CustomParameter>();
    p->_name = i == 0 ? "glow" : "shake";
    p->_bHasAnim = i == 1;
    p->_defaultValue = 2.5f + i;
    animtest::setSlotCount(p, 1);
    animtest::putCurve(p, 0, animtest::floatPlot({0.0f, 10.0f}));
    // The parameter goes into the vector before unlink(), because from then on it is reached only
    // through the set. Reversing the two lines would give up the last hold on it too early.
    set->_customParameterVector.set(i, p);
    p->unlink();
  }
  return set;
}

void expectSameCurve(const AnimCurve* a, const AnimCurve* b) {
  // One side null and the other not is a failure. If both are null the slot is empty in both
  // objects and there is nothing to compare. A fatal failure leaves only this helper, so the
  // caller goes on with the next slot.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  // Curves of different kinds can give the same values, so the class is compared before the values
  // are.
  ASSERT_EQ(a->getClass(), b->getClass());
  // Whatever their kind, two curves that agree on these frames hold the same
  // keys or samples here.
  for (float frame : {0.0f, 0.5f, 1.0f, 2.0f, 2.5f, 5.0f, 9.0f, 29.5f, 30.0f, 30.5f}) {
    // Equality is exact, without a tolerance: equal stored data put through the same calculation
    // must give equal floats. The frames cover the keys at 0, 2, 9 and 30, points between them and
    // one frame past the end.
    EXPECT_EQ(a->calcValue(frame), b->calcValue(frame)) << frame;
  }
}

void expectSameElement(const SceneElementProperty* a, const SceneElementProperty* b) {
  EXPECT_TRUE(a->_name == b->_name);
  EXPECT_EQ(a->_bHasAnim, b->_bHasAnim);
  // The sizes must agree before the loop, which uses the index range of the first vector on both.
  ASSERT_EQ(a->_curveVector.getSize(), b->_curveVector.getSize());
  for (s32 i = 0; i < a->_curveVector.getSize(); ++i) expectSameCurve(a->_curveVector[i], b->_curveVector[i]);
}

// Reads the file back, hands the root to `check` and writes it again.
template <typename T, typename Check>
void roundTrip(T* original, Check&& check) {
  // Both byte orders run from the same original object, which writing must therefore leave
  // unchanged.
  for (auto endian : {ChunkProcessorBinary::ENDIAN_LITTLE, ChunkProcessorBinary::ENDIAN_BIG}) {
    SCOPED_TRACE(endian);
    const Bytes file = animtest::writeFile(original, endian);
    ASSERT_FALSE(file.empty());
    palvoren::ObjectDatabase* db = animtest::readFile(file);
    ASSERT_NE(db, nullptr);
    // The cast yields null if the root is of another class, so `check` can use the typed pointer
    // without testing it.
    T* back = T::dynamicCast(db->getRootObject());
    ASSERT_NE(back, nullptr);
    // The cast shows that the root is a T; comparing the classes shows that it is exactly the
    // class that was written.
    EXPECT_EQ(back->getClass(), original->getClass());
    check(original, back);
    // Writing the loaded object again also covers what `check` does not look at: a value lost in
    // loading would change the bytes.
    EXPECT_EQ(animtest::writeFile(back, endian), file) << "written again: the same bytes";
    // The loaded root came out of this database, so everything that reads it has to happen before
    // the delete.
    delete db;
  }
  // The function takes over the caller's hold on the object, which is why the tests pass the
  // result of makeModel() and its like directly and never unlink it themselves.
  original->unlink();
}

TEST(AnimFiles, PropertiesComeBackFieldByFieldAndWriteTheSameBytes) {
  roundTrip(makeModel(), [](const ModelNodeProperty* a, const ModelNodeProperty* b) {
    expectSameElement(a, b);
    EXPECT_EQ(a->_translation, b->_translation);
    EXPECT_EQ(a->_scale, b->_scale);
    EXPECT_EQ(a->_quaternion, b->_quaternion);
    // The size is asserted before the elements are read, so a short vector ends the check instead
    // of being indexed past its end.
    ASSERT_EQ(b->_shaderNameVec.getSize(), 2);
    EXPECT_STREQ(b->_shaderNameVec[0].c_str(), "VRB_skin");
    EXPECT_STREQ(b->_shaderNameVec[1].c_str(), "VRB_cloth");
    ASSERT_EQ(b->_defaultRGBAVec.getSize(), 1);
    EXPECT_EQ(b->_defaultRGBAVec[0], a->_defaultRGBAVec[0]);
    // Slot 4 was filled with short keys. The cast shows that the curve's own class came back, not
    // merely something with the same values.
    const auto* keys = AnimCurveShort::dynamicCast(b->_curveVector[4]);
    ASSERT_NE(keys, nullptr);
    // 0.25 * 32767 is 8191.75, and the fraction is dropped, leaving 8191. Rounding, or a scale of
    // 32768, would give 8192.
    EXPECT_EQ(keys->_vecKeys[0]._value, 8191);
    EXPECT_EQ(keys->_vecKeys[0]._attribute, AnimSplineKey::kPOINT);
  });
  roundTrip(makeCamera(), [](const CameraProperty* a, const CameraProperty* b) {
    expectSameElement(a, b);
    EXPECT_EQ(a->_position, b->_position);
    EXPECT_EQ(a->_upVector, b->_upVector);
    EXPECT_EQ(a->_target, b->_target);
    EXPECT_EQ(a->_fovY, b->_fovY);
  });
  roundTrip(makeParameterSet(), [](const CustomParameterSetProperty* a, const CustomParameterSetProperty* b) {
    EXPECT_STREQ(b->_name.c_str(), "effects");
    ASSERT_EQ(b->_customParameterVector.getSize(), 2);
    for (s32 i = 0; i < 2; ++i) {
      expectSameElement(a->_customParameterVector[i], b->_customParameterVector[i]);
      EXPECT_EQ(a->_customParameterVector[i]->_defaultValue, b->_customParameterVector[i]->_defaultValue);
    }
    // The constructor takes a non-const property, while the check receives the loaded one as
    // const.
    const CustomParameterSet set(const_cast<CustomParameterSetProperty*>(b));
    // "glow" has a curve but its _bHasAnim is false, so the answer is its default, 2.5. "shake" is
    // animated: frame 0.5 lies halfway between its samples 0 and 10, which gives 5 and not its
    // default of 3.5.
    EXPECT_EQ(set.getValue("glow", 0.5f), 2.5f);
    EXPECT_EQ(set.getValue("shake", 0.5f), 5.0f);
  });
}

// The camera's file with one field entry of its class table changed. In a
// class table a field is its name (a length byte, the characters, a zero),
// its required flag and its 16-bit stored size.
struct FieldEntry {
  Bytes file;
  size_t at;  // the first character of the name
  // Five characters and the closing zero follow `at`, so the flag is at `at` + 6 and the size
  // starts one byte later. This stays valid for a changed name only while its length is the same.
  size_t flag() const { return at + std::strlen("_fovY") + 1; }
};

FieldEntry cameraFile() {
  CameraProperty* camera = makeCamera();
  FieldEntry e{animtest::writeFile(camera), 0};
  camera->unlink();
  // The length byte is 6 because it counts the closing zero. The literal supplies that zero
  // itself, so the pattern is 1 + 5 + 1 = 7 bytes, and including the zero keeps it from matching a
  // longer name.
  const char name[] = "\x06_fovY";
  const auto found = std::search(e.file.begin(), e.file.end(), name, name + 7);
  // The 1 steps over the length byte. If nothing is found, the search returns the end and `at`
  // lies past the file, which the test's first assertion catches before any byte is read.
  e.at = static_cast<size_t>(found - e.file.begin()) + 1;
  return e;
}

// The result of one load: `db` is null if the file was refused, and otherwise the caller deletes
// it. `said` holds what was printed to stderr meanwhile.
struct Outcome {
  palvoren::ObjectDatabase* db;
  std::string said;
};

Outcome load(const Bytes& file) {
  Outcome o{nullptr, {}};
  // The load runs inside the capture and hands its database out through the captured reference, so
  // result and message come from the same call.
  o.said = vrtest::captureStderr([&] { o.db = animtest::readFile(file); });
  return o;
}

TEST(AnimFiles, FieldsTheClassLacksOrSizesItDisagreesWithAreCaught) {
  FieldEntry e = cameraFile();
  // The flag and both bytes of the size must lie inside the file before they are read or changed
  // below.
  ASSERT_LT(e.flag() + 2, e.file.size());
  ASSERT_EQ(e.file[e.flag()], 1) << "written as required";
  // The low byte of the size comes first here, so changing this one byte from 4 to 8 later changes
  // the whole size from 4 to 8.
  ASSERT_EQ(e.file[e.flag() + 1], 4);

  Bytes unknown = e.file;
  // Index 4 of "_fovY" is the Y. Replacing one letter keeps the length byte right, so the name is
  // the only thing that no longer fits the class.
  unknown[e.at + 4] = 'Z';  // "_fovZ"
  Outcome o = load(unknown);
  EXPECT_EQ(o.db, nullptr);
  EXPECT_NE(o.said.find("in class [ixo::CameraProperty] : required field [_fovZ] missing."), std::string::npos)
      << o.said;

  // The edit is made on the already renamed bytes, so the required flag is the only difference
  // between the file that is refused and the one that loads.
  unknown[e.flag()] = 0;  // the same field, optional: skipped
  o = load(unknown);
  ASSERT_NE(o.db, nullptr) << o.said;
  const auto* camera = CameraProperty::dynamicCast(o.db->getRootObject());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->_fovY, 0.0f) << "the value of a new object";
  // The other fields still have the values from makeCamera(), so the bytes of the skipped value
  // were passed over and did not shift what was read around them.
  EXPECT_EQ(camera->_target, _sVector3d(0, 0, 3));
  EXPECT_STREQ(camera->_name.c_str(), "camera1");
  delete o.db;

  Bytes resized = e.file;
  resized[e.flag() + 1] = 8;
  o = load(resized);
  EXPECT_EQ(o.db, nullptr);
  EXPECT_NE(o.said.find("in class [ixo::CameraProperty] : storage size not match."), std::string::npos) << o.said;
  // The message gives the size the class has first and the size from the file second.
  EXPECT_NE(o.said.find("] : 4 != 8."), std::string::npos) << o.said;
}

// Writes the seed corpus of the fuzz target into the folder named by
// ANIM_FUZZ_CORPUS, and only then; the corpus in the source tree was made
// this way.
TEST(AnimFiles, WriteFuzzCorpus) {
  const char* dir = std::getenv("ANIM_FUZZ_CORPUS");
  if (dir == nullptr) GTEST_SKIP() << "ANIM_FUZZ_CORPUS names no folder";
  // Writes one object file and then releases the root, so each call needs an object that is not
  // used afterwards.
  const auto save = [dir](const char* name, palvoren::Object* root, ChunkProcessorBinary::ENDIAN endian) {
    const Bytes file = animtest::writeFile(root, endian);
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    root->unlink();
  };
  save("model_node_le", makeModel(), ChunkProcessorBinary::ENDIAN_LITTLE);
  save("camera_be", makeCamera(), ChunkProcessorBinary::ENDIAN_BIG);
  save("parameter_set_le", makeParameterSet(), ChunkProcessorBinary::ENDIAN_LITTLE);
  auto* node = make<SceneNodeProperty>();
  node->_bHasAnim = true;
  animtest::setSlotCount(node, 10);
  // Four neighbouring slots get equal plots, while the three before and the three after stay
  // without a curve.
  for (s32 slot = 3; slot < 7; ++slot) animtest::putCurve(node, slot, animtest::floatPlot({0.0f, 0.5f, -0.5f, 1.0f}));
  save("node_rotation_be", node, ChunkProcessorBinary::ENDIAN_BIG);

  // Compact tracks as their bare stream images, one per kind and byte order.
  const auto saveTrack = [dir](const char* name, const auto& track, bool big) {
    // The byte order is a template argument, fixed at compile time, so a run-time flag has to
    // choose between two instantiations.
    const Bytes image = big ? recordtest::written<palvoren::PrimitiveOperatorBE>(track)
                            : recordtest::written<palvoren::PrimitiveOperatorLE>(track);
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  };
  // Makes one curve per id, in the order of the list. The static casts further down rely on it:
  // the entry at an index must have been made from the id whose class is cast to. In the four
  // tracks here, _flags has as many bits set as there are ids: 7 goes with three, 2 with one, 17
  // and 3 with two.
  const auto holders = [](PropertyPrimitive& track, std::initializer_list<int> ids) {
    track._delegaterVector.setSize(static_cast<s32>(ids.size()));
    s32 i = 0;
    for (int id : ids) track._delegaterVector[i++]._pCurve = makeCurve(id);
  };
  SceneNodePropertyPrimitive ranged;
  ranged._name = "ranged";
  ranged._flags = 7;
  holders(ranged, {5, 7, 6});
  auto* v3 = static_cast<AnimCurveVec3Primitive*>(ranged._delegaterVector[0]._pCurve);
  animtest::fill(v3->_data, {AnimSplineKey(0, 1, 0, kSpline), AnimSplineKey(3, 2, 1, kSpline),
                             AnimSplineKey(0, 3, 0, kSpline)});
  // The three keys share one array and the frame falls back to 0 at index 2, which is where both
  // starts point.
  v3->_yStart = 2;
  v3->_zStart = 2;
  auto* q = static_cast<AnimCurveQuaternionPrimitive*>(ranged._delegaterVector[1]._pCurve);
  animtest::fill(q->_data, {AnimSplineKeyShort(0, 0.5f, 0, kSpline), AnimSplineKeyShort(2, -0.5f, 0, kSpline),
                            AnimSplineKeyShort(0, 1, 0, kSpline)});
  // The shift binds tighter than the `|`, so this is 2 + 1024 = 1026: a 2 in the low ten bits and
  // a 1 above them, which together match the three keys just filled in.
  q->_packedCounts = 2 | 1 << 10;
  saveTrack("node_ranged_le", ranged, false);
  SceneNodePropertyPrimitive compound;
  compound._name = "compound";
  compound._flags = 2;
  holders(compound, {8});
  saveTrack("node_compound_be", compound, true);
  MaterialColorPropertyPrimitive material;
  material._flags = 1 | 16;
  holders(material, {1, 6});
  saveTrack("material_be", material, true);
  TexturePropertyPrimitive texture;
  texture._flags = 3;
  holders(texture, {2, 4});
  animtest::fill(static_cast<AnimCurveShortPlotPrimitive*>(texture._delegaterVector[1]._pCurve)->_data,
                 {s16{-32768}, s16{7}});
  saveTrack("texture_le", texture, false);
}

}  // namespace

}  // namespace anim_file_test
