/*
 * Writes whole record graphs to files and reads them back, checking fields, links, reference
 * counts and the bytes themselves. makeRoot extends a PartGraph with values and hangs it under a
 * root record; the fixture's save writes that root, a Serializer loads it, and expectSameGraph
 * compares the two graphs. Other tests feed in truncated images and a link to a record of the
 * wrong class, both of which must give a null root and a message on stderr. Roots, whether made or
 * loaded, are released with unlink.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/reflection/Serializer.h"
#include "engine/database/PrimitiveList.h"
#include "engine/database/tests/ByteImage.h"
#include "engine/database/tests/TestRecords.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace record_files_test {

namespace {

using namespace recordtest;
using ov::_sSerial::_sPrimitiveList;
using palvoren::Object;
using palvoren::Serializer;

// root (Other) -> the graph's part, with a value in every other field.
Other* makeRoot(PartGraph& g) {
  Other* root = make<Other>();
  root->alphaRef = 0x33;
  root->name = "root";
  root->part = g.part;
  // The member is assigned directly, which takes no reference, so the root's strong link has to be
  // counted by hand. Without this, releasing the root would use up the reference that belongs to
  // the graph.
  g.part->link();
  Part* p = g.part;
  p->alphaRef = 0x44;
  p->name = "part";
  p->fullName = "scene/part";
  p->label = "label";
  p->tint.setColor({1.0f, 0.5f, 0.25f, 1.0f});
  p->param.setName("p");
  p->param.setValue(_sVariant(2.0f));
  p->userParameter.setSize(2);
  p->userParameter[0].setName("gloss");
  p->userParameter[0].setValue(_sVariant(vud::Long(12)));
  // The name of this element is never set, so the graph also carries an empty name through the
  // file.
  p->userParameter[1].setValue(_sVariant(ov::_sSerial::_sVector4d{0, 1, 0, 1}));
  p->file.readFileFromMemory("blob", 4);
  p->userFile.setSize(2);
  // Element 1 gets no contents on purpose: it must come back with a null buffer.
  p->userFile[0].readFileFromMemory("x", 1);
  return root;
}

// Returns void because the ASSERT macros leave the function with a plain return. A fatal failure
// therefore ends only this comparison, and the caller carries on.
void expectSameGraph(const Other* a, const Other* b) {
  EXPECT_EQ(b->alphaRef, a->alphaRef);
  EXPECT_STREQ(b->name.c_str(), a->name.c_str());
  const Part* x = a->part;
  const Part* y = b->part;
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->getClass(), Part::getClassObject());
  EXPECT_EQ(y->alphaRef, x->alphaRef);
  EXPECT_STREQ(y->name.c_str(), x->name.c_str());
  EXPECT_STREQ(y->fullName.c_str(), x->fullName.c_str());
  EXPECT_STREQ(y->label.c_str(), x->label.c_str());
  ASSERT_EQ(y->index.getSize(), x->index.getSize());
  for (int i = 0; i < x->index.getSize(); ++i) EXPECT_EQ(y->index[i], x->index[i]);
  ASSERT_NE(y->owned, nullptr);
  EXPECT_EQ(y->owned->value, 1);
  ASSERT_NE(y->ref, nullptr);
  EXPECT_EQ(y->ref->getClass(), Leaf::getClassObject());
  // The part links to itself. The loaded link must lead to the new part, not to the original or to
  // a second copy.
  EXPECT_EQ(y->sibling, y);
  ASSERT_EQ(y->children.getSize(), 3);
  EXPECT_EQ(y->children[0]->value, 2);
  // A null element keeps its place, so the record after it stays at index 2.
  EXPECT_EQ(y->children[1], nullptr);
  EXPECT_EQ(y->children[2]->value, 3);
  ASSERT_EQ(y->others.getSize(), 1);
  // Two links to one record must meet in one object again, hence the comparison of addresses
  // rather than values.
  EXPECT_EQ(y->others[0], y->children[0]);
  EXPECT_EQ(y->tint, x->tint);
  EXPECT_STREQ(y->param.getName(), "p");
  EXPECT_EQ(y->param.getValue(), x->param.getValue());
  ASSERT_EQ(y->userParameter.getSize(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(y->userParameter[i].getName(), x->userParameter[i].getName());
    EXPECT_EQ(y->userParameter[i].getValue(), x->userParameter[i].getValue());
  }
  // Fatal on a wrong size, since memcmp below reads 4 bytes from the buffer.
  ASSERT_EQ(y->file.getFileSize(), 4u);
  EXPECT_EQ(std::memcmp(y->file.getBuffer(), "blob", 4), 0);
  ASSERT_EQ(y->userFile.getSize(), 2);
  ASSERT_EQ(y->userFile[0].getFileSize(), 1u);
  EXPECT_EQ(y->userFile[0].getBuffer()[0], 'x');
  EXPECT_EQ(y->userFile[1].getBuffer(), nullptr);
  // Each loaded strong link holds one reference, the load's database another;
  // the weak ones hold none.
  EXPECT_EQ(y->owned->getRefCount(), 2);
  EXPECT_EQ(y->children[0]->getRefCount(), 2);
  EXPECT_EQ(y->ref->getRefCount(), 1);
}

class RecordFiles : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.file(name); }
  Bytes bytes(const std::string& name) const { return vrtest::readFile(path(name)); }
  // A new Serializer for each save, so no state carries over from one file to the next. Only the
  // path tells it which format to write.
  bool save(Object* root, const std::string& name) {
    Serializer writer;
    return writer.serialize(root, path(name).c_str(), "graph");
  }

  // GoogleTest builds a new fixture object for each test, so each test has a TempDir object of its
  // own.
  vrtest::TempDir dir;
};

TEST_F(RecordFiles, AGraphReadsBackFieldForFieldAndWritesTheSameBytesAgain) {
  PartGraph g;
  Other* original = makeRoot(g);
  // .pvb: the object library's big-endian binary handler.
  for (const char* ext : {"efo", "efs", "efz", "pvb"}) {
    SCOPED_TRACE(ext);
    const std::string first = std::string("first.") + ext;
    const std::string second = std::string("second.") + ext;
    ASSERT_TRUE(save(original, first));
    Serializer reader;
    Object* root = reader.deserialize(path(first).c_str());
    const Other* loaded = Other::dynamicCast(root);
    ASSERT_NE(loaded, nullptr);
    expectSameGraph(original, loaded);
    ASSERT_TRUE(save(root, second));
    // Comparing bytes also covers what expectSameGraph does not look at, such as the contents of
    // the record behind ref.
    EXPECT_EQ(bytes(second), bytes(first));
    root->unlink();
  }
  original->unlink();
}

TEST_F(RecordFiles, EveryCutOfAGraphFileIsRefused) {
  PartGraph g;
  Other* original = makeRoot(g);
  ASSERT_TRUE(save(original, "whole.efo"));
  original->unlink();
  const Bytes image = bytes("whole.efo");
  // The file ends in zero bytes up to a multiple of 32; a cut that loses
  // only those takes nothing from the records.
  size_t content = image.size();
  while (content > 0 && image[content - 1] == 0) --content;
  // Each cut loses at least the last non-zero byte: with 100 bytes of content the cuts run from 0
  // to 99. Zeros that belong to the last record are trimmed along with the padding, so cuts that
  // lose nothing but those are not tried.
  for (size_t cut = 0; cut < content; ++cut) {
    Serializer reader;
    Object* root = nullptr;
    const std::string said = vrtest::captureStderr([&] {
      root = reader.deserializeFromMemory(image.data(), static_cast<u32>(cut), Serializer::BUFFER_TYPE_BINARY);
    });
    EXPECT_EQ(root, nullptr) << cut;
    // Only a file cut before its first byte has nothing to complain about.
    if (cut > 0) {
      EXPECT_FALSE(said.empty()) << cut;
    }
    // The expectation above is not fatal, so a root that was returned after all is released before
    // the next cut.
    if (root != nullptr) root->unlink();
  }
}

TEST_F(RecordFiles, APrimitiveListKeepsItsSevenCounts) {
  auto* list = static_cast<_sPrimitiveList*>(_sPrimitiveList::getClassObject()->_create());
  list->name = "strip";
  u32* fields[] = {&list->primitiveType, &list->primitiveNumber, &list->indexStart, &list->indexNumber,
                   &list->startNumber,   &list->endNumber,       &list->vertexNumber};
  // Seven different values, 100 to 106, so that two fields swapped on the way show up. The array
  // got below must list the fields in this same order.
  for (u32 i = 0; i < 7; ++i) *fields[i] = 100 + i;
  ASSERT_TRUE(save(list, "list.efo"));
  Serializer reader;
  Object* root = reader.deserialize(path("list.efo").c_str());
  const _sPrimitiveList* back = _sPrimitiveList::dynamicCast(root);
  ASSERT_NE(back, nullptr);
  const u32 got[] = {back->primitiveType, back->primitiveNumber, back->indexStart, back->indexNumber,
                     back->startNumber,   back->endNumber,       back->vertexNumber};
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(got[i], 100 + i) << i;
  EXPECT_STREQ(back->name.c_str(), "strip");
  root->unlink();
  list->unlink();
}

TEST_F(RecordFiles, ALinkToARecordOfAnotherClassFailsTheLoad) {
  // The root's "part" link names a leaf: written as it stands, refused on
  // the way back in.
  Other* root = make<Other>();
  Leaf* stranger = make<Leaf>();
  // Set through the field object, because the typed member would not accept a Leaf pointer at
  // compile time.
  static_cast<const palvoren::ObjectFieldAbstract*>(Other::getClassObject()->getFieldByName("part"))
      ->set(root, stranger);
  // Drops the local reference before saving, which relies on the link set above holding its own.
  stranger->unlink();
  ASSERT_TRUE(save(root, "mixed.efo"));
  root->unlink();
  Serializer reader;
  Object* loaded = nullptr;
  const std::string said = vrtest::captureStderr([&] { loaded = reader.deserialize(path("mixed.efo").c_str()); });
  EXPECT_EQ(loaded, nullptr);
  // The message has to name the record, the field and the class of the refused target.
  EXPECT_NE(said.find("link [_sSerial::_sTestOther].part to class <_sSerial::_sTestLeaf> refused"),
            std::string::npos)
      << said;
}

}  // namespace

}  // namespace record_files_test
