// The collision data schema: the library and classes registered with their
// fields, a file pack and a collision model written and read back through
// the object library, the pack's name lookup and the printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/FieldObject.h"
#include "base/reflection/Serializer.h"
#include "game/collision/VRBPal.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace {

template <class T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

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
  pack->m_DataTbl.setSize(3);
  // The pack holds its own references to its entries.
  for (auto [index, entry] : {std::pair{0, file("stage1/a.efo", {1, 2, 3})}, {2, file("stage1/b.pvo", {})}}) {
    pack->m_DataTbl.set(index, entry);
    entry->unlink();
  }
  const std::string path = dir.path() + "/pack.pvo";
  {
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(pack, path.c_str()));
  }
  pack->unlink();

  palvoren::Serializer reader;
  palvoren::Object* root = reader.deserialize(path.c_str(), nullptr);
  auto* back = VRBPal::FilePackObject::dynamicCast(root);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_uDataNum, 3);
  EXPECT_EQ(back->getNo("stage1/b.pvo"), 2);
  EXPECT_EQ(back->getNo("stage1/a.efo"), 0);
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
  std::string said = vrtest::captureStdout([&] { EXPECT_EQ(back->getNo("stage1/b.pvo"), 2); });
  EXPECT_EQ(said, "Error??? m_DataTbl.size != m_uDataNum\n");
  root->unlink();

  auto* model = make<VRBPal::CollisionObject>();
  model->m_vecAllmin = {-1, -2, -3};
  model->m_vecAllmax = {4, 5, 6.5f};
  model->m_uMatNum = 2;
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
  EXPECT_EQ(VRBPal::FilePackObject::dynamicCast(modelRoot), nullptr);
  EXPECT_EQ(vrtest::captureStdout([&] { modelBack->print(); }),
            "CollisionObject :\n min:-1.000000 -2.000000 -3.000000\n max:4.000000 5.000000 6.500000\n"
            " matNum: 2\n dataSize:4\n");
  modelRoot->unlink();
}

}  // namespace
