// The collision data schema: the library and classes registered with their
// fields (on a fresh object system, by the registrars in any order), a file pack and a collision model written and read back through
// the object library, the pack's name lookup and the printers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/reflection/FieldObject.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "game/collision/VRBPal.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace collision_test {

namespace {

// The object is created through its registered class object, the same way the object system makes
// one by class. The caller holds a reference to the result and gives it up with unlink.
template <class T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// The returned entry still carries the creator's reference, so whoever puts it into a pack must
// unlink it afterwards. An empty word list gives an array of size 0.
VRBPal::FileObject* file(const char* name, std::vector<s32> words) {
  auto* f = make<VRBPal::FileObject>();
  f->m_DataName = name;
  f->m_Data.setSize(static_cast<s32>(words.size()));
  for (size_t i = 0; i < words.size(); ++i) f->m_Data[static_cast<s32>(i)] = words[i];
  return f;
}

TEST(VRBPalSchema, LibraryAndClasses) {
  palvoren::LibraryBase* library = VRBPal::LibVRBPal::getLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_STREQ(library->getLibraryName(), "VRBPal");
  EXPECT_EQ(library->getVersion(), 1000);
  // The version must match exactly; neither an older nor a newer number is accepted.
  EXPECT_TRUE(library->testVersion(1000));
  EXPECT_FALSE(library->testVersion(999));
  EXPECT_FALSE(library->testVersion(1001));
  struct Row {
    palvoren::ClassObject* cls;
    const char* name;
    std::vector<std::string> fields;
  };
  const Row rows[] = {
      {VRBPal::FileObject::getClassObject(), "VRBPal::FileObject", {"m_DataName", "m_Data"}},
      {VRBPal::FilePackObject::getClassObject(), "VRBPal::FilePackObject", {"m_uDataNum", "m_DataTbl"}},
      {VRBPal::CollisionObject::getClassObject(),
       "VRBPal::CollisionObject",
       {"m_vecAllmin", "m_vecAllmax", "m_uMatNum", "m_Data"}},
  };
  for (const Row& r : rows) {
    ASSERT_NE(r.cls, nullptr) << r.name;
    EXPECT_STREQ(r.cls->getClassName(), r.name);
    EXPECT_EQ(r.cls->getLibrary(), library);
    std::vector<std::string> fields;
    // Fields are gathered in the order the class links them, and the comparison below depends on
    // that order as well as on the names.
    for (const palvoren::FieldObject* f = r.cls->getFirstField(); f != nullptr; f = f->getNext()) {
      fields.push_back(f->getFieldName());
    }
    EXPECT_EQ(fields, r.fields) << r.name;
  }
}

TEST(VRBPalSchema, AFilePackAndAModelRoundTripThroughAnObjectFile) {
  vrtest::TempDir dir;
  auto* pack = make<VRBPal::FilePackObject>();
  pack->m_uDataNum = 3;
  // Three slots are made but only 0 and 2 are filled. The empty slot in the middle must survive
  // the file as null, and lookup and printing must step over it.
  pack->m_DataTbl.setSize(3);
  // The pack holds its own references to its entries.
  for (auto [index, entry] : {std::pair{0, file("stage1/a.efo", {1, 2, 3})}, {2, file("stage1/b.pvo", {})}}) {
    pack->m_DataTbl.set(index, entry);
    entry->unlink();
  }
  const std::string path = dir.path() + "/pack.pvo";
  {
    // The inner scope destroys the writer before the reader opens the same path, so the reader
    // never sees a file that is still being written.
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(pack, path.c_str()));
  }
  // The original is released before reading, which leaves the file as the only source of the
  // values checked below.
  pack->unlink();

  palvoren::Serializer reader;
  palvoren::Object* root = reader.deserialize(path.c_str(), nullptr);
  // The cast gives a typed view of the same object and no second owner. The release at the end of
  // this part goes through root, and back must not be used after it.
  auto* back = VRBPal::FilePackObject::dynamicCast(root);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_uDataNum, 3);
  EXPECT_EQ(back->getNo("stage1/b.pvo"), 2);
  EXPECT_EQ(back->getNo("stage1/a.efo"), 0);
  // Names are compared exactly, including upper and lower case, and a name that is not found gives
  // -1. The empty name does not match the null slot.
  EXPECT_EQ(back->getNo(""), -1);
  EXPECT_EQ(back->getNo("stage1/A.efo"), -1);
  ASSERT_NE(back->m_DataTbl[0], nullptr);
  EXPECT_EQ(back->m_DataTbl[0]->m_Data.getSize(), 3);
  EXPECT_EQ(back->m_DataTbl[0]->m_Data[2], 3);
  EXPECT_EQ(back->m_DataTbl[1], nullptr);
  const std::string printed = vrtest::captureStdout([&] { back->print(); });
  EXPECT_EQ(printed,
            "FilePackObject :\n"
            "[  0/  3]FileObject :\n DataName: stage1/a.efo\n dataSize:3\n"
            "[  1/  3] <NULL>\n"
            "[  2/  3]FileObject :\n DataName: stage1/b.pvo\n dataSize:0\n");
  // A count that does not match the table is said, and the table's size
  // is used.
  back->m_uDataNum = 7;
  // The lookup runs inside the capture so that its message and its result are checked together.
  // The entry is still found at 2 although the count claims 7 entries, since the loop is bounded
  // by the real table of 3.
  std::string said = vrtest::captureStdout([&] { EXPECT_EQ(back->getNo("stage1/b.pvo"), 2); });
  EXPECT_EQ(said, "Error??? m_DataTbl.size != m_uDataNum\n");
  root->unlink();

  auto* model = make<VRBPal::CollisionObject>();
  model->m_vecAllmin = {-1, -2, -3};
  model->m_vecAllmax = {4, 5, 6.5f};
  model->m_uMatNum = 2;
  // Only the size of this array matters here; its words are left unset, and the test reads none of
  // them back.
  model->m_Data.setSize(4);
  const std::string modelPath = dir.path() + "/col_colli_test.pvo";
  {
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(model, modelPath.c_str()));
  }
  model->unlink();
  palvoren::Serializer modelReader;
  palvoren::Object* modelRoot = modelReader.deserialize(modelPath.c_str(), nullptr);
  auto* modelBack = VRBPal::CollisionObject::dynamicCast(modelRoot);
  ASSERT_NE(modelBack, nullptr);
  EXPECT_EQ(modelBack->m_vecAllmax, (VRBPal::Vector3f{4, 5, 6.5f}));
  // A cast to an unrelated class gives null, so a collision model cannot pass for a file pack.
  EXPECT_EQ(VRBPal::FilePackObject::dynamicCast(modelRoot), nullptr);
  EXPECT_EQ(vrtest::captureStdout([&] { modelBack->print(); }),
            "CollisionObject :\n min:-1.000000 -2.000000 -3.000000\n max:4.000000 5.000000 6.500000\n"
            " matNum: 2\n dataSize:4\n");
  modelRoot->unlink();
}

// The schema as the object system holds it: per class its name, super class,
// library and kind; per field its names, requirement, storage size and the
// field's own class with that class's super class and library.
std::string describeSchema() {
  const palvoren::ObjectSystem* system = palvoren::Object::getObjectSystem();
  // A dash stands for no class at all and a question mark for a class without a name, so a broken
  // registration appears in the text instead of crashing the test.
  const auto name = [](const palvoren::ClassObject* c) -> std::string {
    return c == nullptr ? "-" : c->getClassName() != nullptr ? c->getClassName() : "?";
  };
  const auto library = [](const palvoren::ClassObject* c) -> std::string {
    return c != nullptr && c->getLibrary() != nullptr ? c->getLibrary()->getLibraryName() : "-";
  };
  std::string out;
  // The class names are listed here in a fixed order, so the text does not depend on the order in
  // which the classes were registered.
  for (const char* className :
       {"VRBPal::FileObject", "VRBPal::FilePackObject", "VRBPal::CollisionObject", "VRBPal::CollisionDivObject"}) {
    const palvoren::ClassObject* c = system->getClassByName(className);
    out += name(c);
    // A class that is not registered leaves a line with just a dash, which lets this function also
    // describe a partly registered schema.
    if (c == nullptr) {
      out += "\n";
      continue;
    }
    out += " < " + name(c->getSuperClass()) + ", " + library(c) + (c->isConcrete() ? ", concrete\n" : ", abstract\n");
    for (const palvoren::FieldObject* f = c->getFirstField(); f != nullptr; f = f->getNext()) {
      std::string element = "-";
      // A plain field keeps the dash. An array of values shows its element type, and an array of
      // objects, handled next, also shows the element's class and whether the link is strong.
      if (const auto* a = palvoren::ArrayFieldAbstract::dynamicCast(f)) element = a->getArgTypeName();
      if (const auto* a = palvoren::ObjectArrayFieldAbstract::dynamicCast(f)) {
        element = std::string(a->getArgTypeName()) + "=" + name(a->getElementClass()) + (a->isStrongLink() ? " strong" : "");
      }
      // Each field is itself an object with a class of its own, so its name, super class and
      // library are part of the schema too.
      const palvoren::ClassObject* fc = f->getClass();
      out += std::string(" ") + f->getFieldName() + " " + f->getTypeName() + " " + element + " req " +
             std::to_string(f->getFieldRequirement()) + " size " + std::to_string(f->getStorageSize()) + ": " +
             name(fc) + " < " + name(fc->getSuperClass()) + ", " + library(fc) + "\n";
    }
  }
  return out;
}

// This is the exact text describeSchema must produce for a complete registration, so a renamed,
// reordered or retyped field shows up as a difference. Strings and arrays report the storage size
// 0, while a Vector3f reports 12 and a single number 4.
constexpr const char* kSchema =
    "VRBPal::FileObject < palvoren::Object, VRBPal, concrete\n"
    " m_DataName String - req 1 size 0: VRBPal::m_DataNameField < palvoren::PrimitiveField<palvoren::String>, VRBPal\n"
    " m_Data Vector int req 1 size 0: VRBPal::m_DataField < palvoren::ArrayField<s32>, VRBPal\n"
    "VRBPal::FilePackObject < palvoren::Object, VRBPal, concrete\n"
    " m_uDataNum int - req 1 size 4: VRBPal::m_uDataNumField < palvoren::PrimitiveField<s32>, VRBPal\n"
    " m_DataTbl ObjectVector FileObject=VRBPal::FileObject strong req 1 size 0: VRBPal::m_DataTblField"
    " < palvoren::ObjectArrayFieldAbstract, VRBPal\n"
    "VRBPal::CollisionObject < palvoren::Object, VRBPal, concrete\n"
    " m_vecAllmin Vector3f - req 1 size 12: VRBPal::m_vecAllminField < palvoren::PrimitiveField<VRBPal::Vector3f>, VRBPal\n"
    " m_vecAllmax Vector3f - req 1 size 12: VRBPal::m_vecAllmaxField < palvoren::PrimitiveField<VRBPal::Vector3f>, VRBPal\n"
    " m_uMatNum int - req 1 size 4: VRBPal::m_uMatNumField < palvoren::PrimitiveField<s32>, VRBPal\n"
    " m_Data Vector int req 1 size 0: VRBPal::m_DataField < palvoren::ArrayField<s32>, VRBPal\n"
    "VRBPal::CollisionDivObject < palvoren::Object, VRBPal, concrete\n"
    " m_fGridSizeX float - req 1 size 4: VRBPal::m_fGridSizeXField < palvoren::PrimitiveField<float>, VRBPal\n"
    " m_fGridSizeZ float - req 1 size 4: VRBPal::m_fGridSizeZField < palvoren::PrimitiveField<float>, VRBPal\n"
    " m_fGridStartX float - req 1 size 4: VRBPal::m_fGridStartXField < palvoren::PrimitiveField<float>, VRBPal\n"
    " m_fGridStartZ float - req 1 size 4: VRBPal::m_fGridStartZField < palvoren::PrimitiveField<float>, VRBPal\n"
    " m_iGridNumX int - req 1 size 4: VRBPal::m_iGridNumXField < palvoren::PrimitiveField<s32>, VRBPal\n"
    " m_iGridNumZ int - req 1 size 4: VRBPal::m_iGridNumZField < palvoren::PrimitiveField<s32>, VRBPal\n"
    " m_DataTbl ObjectVector CollisionObject=VRBPal::CollisionObject strong req 1 size 0: VRBPal::m_DataTblField"
    " < palvoren::ObjectArrayFieldAbstract, VRBPal\n";

// The test program's object system is stopped for the test and started again
// after it, registrars and all; start() makes one on which no registrar has
// run.
class FreshObjectSystem : public testing::Test {
 protected:
  void SetUp() override {
    // The running system has to go first, since the tests need to see the classes before anything
    // has registered them.
    palvoren::System::terminateSystem();
    ASSERT_EQ(palvoren::Object::getObjectSystem(), nullptr);
  }
  void TearDown() override {
    // A test that ends early through a failed ASSERT leaves its own system running, while one that
    // finished has already stopped it. Both cases must end with a system on which the queued
    // registrars have run, as the tests after this one expect.
    if (palvoren::Object::getObjectSystem() != nullptr) palvoren::System::terminateSystem();
    palvoren::System::initializeSystem(0, nullptr);
  }
  static void start() {
    // The list of registrars is hidden while the system starts, so none of them runs, and is put
    // back straight afterwards. If it were not restored, TearDown would start a system without
    // classes for the rest of the program.
    palvoren::SelfRegister* const queued = palvoren::SelfRegister::_pRoot;
    palvoren::SelfRegister::_pRoot = nullptr;
    palvoren::System::initializeSystem(0, nullptr);
    palvoren::SelfRegister::_pRoot = queued;
  }
  static void stop() { palvoren::System::terminateSystem(); }
};

TEST_F(FreshObjectSystem, TheGridRegistersItsLibraryAndCellClassOnce) {
  start();
  const palvoren::ObjectSystem* system = palvoren::Object::getObjectSystem();
  EXPECT_EQ(VRBPal::LibVRBPal::_pLibrary, nullptr);
  EXPECT_EQ(system->getClassByName("VRBPal::CollisionDivObject"), nullptr);
  // Registering the grid class alone must bring in what it refers to: the library and the cell
  // class CollisionObject. The two file classes are not needed by it and must stay unregistered.
  VRBPal::CollisionDivObject::registerClass();
  ASSERT_NE(VRBPal::LibVRBPal::_pLibrary, nullptr);
  EXPECT_EQ(system->getLibraryByName("VRBPal"), VRBPal::LibVRBPal::_pLibrary);
  EXPECT_EQ(system->getClassByName("VRBPal::CollisionObject"), VRBPal::CollisionObject::__pClassObject);
  EXPECT_EQ(system->getClassByName("VRBPal::CollisionDivObject"), VRBPal::CollisionDivObject::__pClassObject);
  EXPECT_EQ(system->getClassByName("VRBPal::FileObject"), nullptr);
  EXPECT_EQ(system->getClassByName("VRBPal::FilePackObject"), nullptr);
  const std::string once = describeSchema();
  // A second registration must change nothing; comparing the whole description would reveal a
  // field or class added twice.
  VRBPal::CollisionDivObject::registerClass();
  EXPECT_EQ(describeSchema(), once);
  for (auto [version, accepted] : {std::pair{999, false}, {1000, true}, {1001, false}}) {
    EXPECT_EQ(VRBPal::LibVRBPal::_pLibrary->testVersion(version), accepted) << version;
  }
  stop();
  // Stopping the system must reset the static pointers. Otherwise a later start would find them
  // set and could take the classes for registered although the new system does not know them.
  EXPECT_EQ(VRBPal::LibVRBPal::_pLibrary, nullptr);
  EXPECT_EQ(VRBPal::CollisionDivObject::__pClassObject, nullptr);
}

TEST_F(FreshObjectSystem, AnyOrderOfTheRegistrarsGivesTheSameClasses) {
  palvoren::SelfRegister* const inStartUpOrder[] = {&VRBPal::__gLibVRBPalRegister, &VRBPal::__gFileObjectRegister,
                                                    &VRBPal::__gFilePackObjectRegister,
                                                    &VRBPal::__gCollisionObjectRegister,
                                                    &VRBPal::__gCollisionDivObjectRegister};
  // next_permutation goes through all orders only when it begins with the sorted one. Five
  // registrars give 5 * 4 * 3 * 2 * 1 = 120 orders, which the count at the end confirms.
  std::vector<int> order{0, 1, 2, 3, 4};
  int orders = 0;
  do {
    SCOPED_TRACE(testing::PrintToString(order));
    // Each order gets its own system, because classes left over from the previous round would hide
    // a dependency that a registrar fails to fetch itself.
    start();
    // The registrars are called by hand since start() left them out. Whichever comes first has to
    // register the library and any class it builds on.
    for (int i : order) inStartUpOrder[i]->doRegister();
    EXPECT_EQ(describeSchema(), kSchema);
    // The value type's field class is abstract; its array twin exists but
    // nothing of the schema registers it.
    const palvoren::ClassObject* vector = palvoren::PrimitiveField<VRBPal::Vector3f>::getClassObject();
    ASSERT_NE(vector, nullptr);
    EXPECT_FALSE(vector->isConcrete());
    EXPECT_EQ(palvoren::ArrayField<VRBPal::Vector3f>::getClassObject(), nullptr);
    stop();
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 120);
}

TEST_F(FreshObjectSystem, TheValueTypeFieldClassesAreAbstract) {
  start();
  // Both field classes are registered directly, the array one because nothing in the schema asks
  // for it. This comes before the table, as getClassObject gives null for a class that is not yet
  // registered.
  palvoren::PrimitiveField<VRBPal::Vector3f>::registerClass();
  palvoren::ArrayField<VRBPal::Vector3f>::registerClass();
  const struct {
    palvoren::ClassObject* cls;
    const char* name;
    palvoren::ClassObject* super;
  } rows[] = {
      {palvoren::PrimitiveField<VRBPal::Vector3f>::getClassObject(), "palvoren::PrimitiveField<VRBPal::Vector3f>",
       palvoren::PrimitiveFieldAbstract::getClassObject()},
      {palvoren::ArrayField<VRBPal::Vector3f>::getClassObject(), "palvoren::ArrayField<VRBPal::Vector3f>",
       palvoren::ArrayFieldAbstract::getClassObject()},
  };
  for (const auto& row : rows) {
    ASSERT_NE(row.cls, nullptr) << row.name;
    EXPECT_STREQ(row.cls->getClassName(), row.name);
    EXPECT_EQ(row.cls->getSuperClass(), row.super) << row.name;
    EXPECT_EQ(row.cls->getLibrary(), VRBPal::LibVRBPal::_pLibrary) << row.name;
    EXPECT_FALSE(row.cls->isConcrete()) << row.name;
    // An abstract class has a class object but creates no instances: both forms of _create, with
    // and without a source position, return null.
    EXPECT_EQ(row.cls->_create(), nullptr) << row.name;
    EXPECT_EQ(row.cls->_create(__FILE__, __LINE__), nullptr) << row.name;
  }
  // Three floats of 4 bytes make the 12 that the schema text lists for the two box corners.
  EXPECT_EQ(palvoren::ValueTypeInfo<VRBPal::Vector3f>::kStorageSize, 12);
  stop();
}

}  // namespace

}  // namespace collision_test
