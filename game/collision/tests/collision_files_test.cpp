// The collision data files: the schema's grid class and its fields, the
// value bytes of Vector3f, the printers, the copies of the cell tables, files
// written by the collision data writer in both byte orders and compressed,
// and the writer's tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/reflection/ClassObject.h"
#include "base/reflection/FieldObject.h"
#include "base/reflection/PrimitiveOperator.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/tests/ChunkAssembler.h"
#include "base/files/tools/XafWriter.h"
#include "game/collision/CollisionData.h"
#include "game/shell/BankManager.h"
#include "game/collision/VRBPal.h"
#include "game/collision/tools/CollisionWriter.h"
#include "testkit/CaptureOutput.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace collision_files_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrbColliTools::DivisionBuilder;

// Creates the object through its ClassObject instead of with new, so it lives by its reference
// count. The caller owns the result and gives it up with unlink().
template <class T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// The 3 x 2 grid of the tests: flat ground in every cell but entry 4.
VRBPal::CollisionDivObject* grid() {
  // The arguments are the start (-10, 20), the cell size 5 x 4 and the cell counts 3 x 2, so the
  // grid covers x from -10 to 5 and z from 20 to 28.
  DivisionBuilder b(-10, 20, 5, 4, 3, 2);
  for (int i = 0; i < 6; ++i) {
    // Entry 4 is column 1 of row 1. Nothing is put there, so its place in the table stays null,
    // and the tests below rely on that.
    if (i == 4) continue;
    // Entries run along x first: i % 3 is the column and i / 3 the row. Entry 1 starts at x = -10
    // + 5 = -5 and z = 20, which is the minimum the Printers test expects for it.
    const f32 x = -10 + 5.0f * static_cast<f32>(i % 3), z = 20 + 4.0f * static_cast<f32>(i / 3);
    // The height is the entry number, so the cells differ in their bounds and a cell in the wrong
    // place shows up in the printed text.
    b.plane(vrbColliTools::kColourGround, static_cast<f32>(i), x, z, x + 5, z + 4);
  }
  // The wall runs from x -9 to -6 at z 21, inside cell 0, which covers x -10 to -5 and z 20 to 24.
  // It gives that cell a second group with a colour of its own.
  b.wall(vrbColliTools::kColourThrough, -9, 21, -6, 21, 0, 2);
  return b.build();
}

TEST(CollisionFiles, TheGridClassAndItsFields) {
  VRBPal::CollisionDivObject::registerClass();
  palvoren::ClassObject* cls = VRBPal::CollisionDivObject::__pClassObject;
  ASSERT_NE(cls, nullptr);
  // A second registration must keep the class object of the first, since pointers to it are
  // compared as class identity.
  VRBPal::CollisionDivObject::registerClass();
  EXPECT_EQ(VRBPal::CollisionDivObject::__pClassObject, cls);
  EXPECT_STREQ(cls->getClassName(), "VRBPal::CollisionDivObject");
  EXPECT_EQ(cls->getLibrary(), VRBPal::LibVRBPal::getLibrary());
  EXPECT_NE(VRBPal::CollisionObject::__pClassObject, nullptr);
  const struct {
    const char* field;
    const char* type;
    const char* element;
  } rows[] = {
      {"m_fGridSizeX", "float", nullptr},  {"m_fGridSizeZ", "float", nullptr},
      {"m_fGridStartX", "float", nullptr}, {"m_fGridStartZ", "float", nullptr},
      {"m_iGridNumX", "int", nullptr},     {"m_iGridNumZ", "int", nullptr},
      {"m_DataTbl", "ObjectVector", "CollisionObject"},
  };
  // The fields form a linked list, and the rows must come in the same order. The null check after
  // the loop catches a field more than the rows name, the assertion inside it one too few.
  const palvoren::FieldObject* f = cls->getFirstField();
  for (const auto& row : rows) {
    ASSERT_NE(f, nullptr) << row.field;
    EXPECT_STREQ(f->getFieldName(), row.field);
    EXPECT_STREQ(f->getTypeName(), row.type) << row.field;
    // The table of cells is the one row with an element type. Its field must know the class of its
    // elements and hold them by strong links, which is what the reference counts in
    // CopiesOfTheCellTables depend on.
    if (row.element != nullptr) {
      const auto* links = palvoren::ObjectArrayFieldAbstract::dynamicCast(f);
      ASSERT_NE(links, nullptr);
      EXPECT_STREQ(links->getArgTypeName(), row.element);
      EXPECT_EQ(links->getElementClass(), VRBPal::CollisionObject::__pClassObject);
      EXPECT_TRUE(links->isStrongLink());
    }
    f = f->getNext();
  }
  EXPECT_EQ(f, nullptr);
  // A loaded object is taken as a grid only when its class is one.
  VRBPal::CollisionObject* model = make<VRBPal::CollisionObject>();
  VRBPal::CollisionDivObject* division = make<VRBPal::CollisionDivObject>();
  // isSubClassOf() counts a class as its own subclass, so a plain grid passes. A CollisionObject
  // is what a grid holds, not a kind of grid, and fails.
  EXPECT_TRUE(division->getClass()->isSubClassOf(cls));
  EXPECT_FALSE(model->getClass()->isSubClassOf(cls));
  model->unlink();
  division->unlink();
}

TEST(CollisionFiles, Vector3fBytesInBothOrders) {
  const VRBPal::Vector3f v{1, 2, 3};
  // With no stream set, the operators write into buffers of their own, which are copied out below
  // to compare both length and content.
  palvoren::PrimitiveOperatorLE le;
  palvoren::PrimitiveOperatorBE be;
  le << v;
  be << v;
  const std::vector<unsigned char> little(le.getBuffer().data(), le.getBuffer().data() + le.getBuffer().getSize());
  const std::vector<unsigned char> big(be.getBuffer().data(), be.getBuffer().data() + be.getBuffer().getSize());
  // 1.0f is 0x3F800000, 2.0f is 0x40000000 and 3.0f is 0x40400000. The little-endian form puts the
  // low byte of each first. Twelve bytes in x, y, z order leave no room for padding.
  EXPECT_EQ(little, (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}));
  EXPECT_EQ(big, (std::vector<unsigned char>{0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00}));
  // Reading goes through a stream over the same bytes. The binding copies the pair, so the bytes
  // outlive the stream made inside the loop body.
  for (auto [bytes, bigEndian] : {std::pair{little, false}, std::pair{big, true}}) {
    palvoren::MemoryStream stream;
    stream.initializeReadBuffer(bytes.data(), static_cast<u32>(bytes.size()));
    VRBPal::Vector3f back;
    if (bigEndian) {
      palvoren::PrimitiveOperatorBE in;
      in.setStream(&stream);
      in >> back;
    } else {
      palvoren::PrimitiveOperatorLE in;
      in.setStream(&stream);
      in >> back;
    }
    EXPECT_EQ(back, v);
  }
}

// The two %s take vectors that cellText() has already formatted; the other two take the numbers.
constexpr const char* kCell =
    "CollisionObject :\n min:%s\n max:%s\n matNum: %d\n dataSize:%d\n";

// Builds the text expected of print() from the fields themselves, so the printer is not compared
// with its own output. snprintf cuts what does not fit, but the small coordinates of these tests
// stay far below 128 characters.
std::string cellText(const VRBPal::CollisionObject* c) {
  char min[128], max[128], out[512];
  std::snprintf(min, sizeof min, "%f %f %f", c->m_vecAllmin.x, c->m_vecAllmin.y, c->m_vecAllmin.z);
  std::snprintf(max, sizeof max, "%f %f %f", c->m_vecAllmax.x, c->m_vecAllmax.y, c->m_vecAllmax.z);
  std::snprintf(out, sizeof out, kCell, min, max, c->m_uMatNum, c->m_Data.getSize());
  return out;
}

TEST(CollisionFiles, Printers) {
  // A new object must print zero bounds and no data, so the fields have to be set at creation and
  // not left as they were in memory.
  VRBPal::CollisionObject* fresh = make<VRBPal::CollisionObject>();
  EXPECT_EQ(vrtest::captureStdout([&] { fresh->print(); }),
            "CollisionObject :\n min:0.000000 0.000000 0.000000\n max:0.000000 0.000000 0.000000\n"
            " matNum: 0\n dataSize:0\n");
  fresh->unlink();

  VRBPal::CollisionDivObject* g = grid();
  ASSERT_EQ(g->m_DataTbl.getSize(), 6);
  // Cell 0 holds the floor and the THROUGH wall, each a group of two.
  EXPECT_EQ(g->m_DataTbl[0]->m_uMatNum, 2);
  // A block has 7 words of header, then 8 words for a group and 14 for a triangle. Two groups of
  // two triangles make 7 + 2 * 36 = 79 words; a cell with the floor alone has 7 + 36 = 43, the
  // size expected for cell 1 below.
  EXPECT_EQ(g->m_DataTbl[0]->m_Data.getSize(), 7 + 2 * (8 + 2 * 14));
  std::string want =
      "CollisionDivObject :\n startXZ:-10.000000 20.000000\n sizeXZ:5.000000 4.000000\n gridNum:3 2\n";
  // The index and the table size are padded to three places, as in "[  0/  6]". A null entry ends
  // its line with <NULL>, while a cell starts its own text on the same line.
  for (int i = 0; i < 6; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "[%3d/%3d]", i, 6);
    want += head;
    want += i == 4 ? " <NULL>\n" : cellText(g->m_DataTbl[i]);
  }
  EXPECT_EQ(vrtest::captureStdout([&] { g->print(); }), want);
  EXPECT_EQ(cellText(g->m_DataTbl[1]),
            "CollisionObject :\n min:-5.000000 1.000000 20.000000\n max:0.000000 1.000000 24.000000\n"
            " matNum: 1\n dataSize:43\n");

  // Five entries for six cells: the error line, then the five there are.
  g->m_DataTbl.setSize(5);
  want = "CollisionDivObject :\n startXZ:-10.000000 20.000000\n sizeXZ:5.000000 4.000000\n gridNum:3 2\n"
         "Error??? m_DataTbl.size != gridX*gridZ\n";
  // After setSize(5) the entries are null, those that held cells included, so five lines with
  // <NULL> are expected. The second number is the table size, now 5, and not the 6 cells of the
  // grid.
  for (int i = 0; i < 5; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "[%3d/%3d] <NULL>\n", i, 5);
    want += head;
  }
  EXPECT_EQ(vrtest::captureStdout([&] { g->print(); }), want);
  g->unlink();

  VRBPal::FileObject* unnamed = make<VRBPal::FileObject>();
  EXPECT_EQ(vrtest::captureStdout([&] { unnamed->print(); }), "FileObject :\n DataName: \n dataSize:0\n");
  unnamed->unlink();

  VRBPal::FilePackObject* pack = vrbColliTools::makePack({{"a", {1}}, {"b", {}}, {"a", {2, 3}}});
  // The count is lowered to 2 while the table keeps its three files. print() must report the
  // mismatch and then go by the table, so "[  2/  3]" still appears.
  pack->m_uDataNum = 2;
  EXPECT_EQ(vrtest::captureStdout([&] { pack->print(); }),
            "FilePackObject :\nError??? m_DataTbl.size != m_uDataNum\n"
            "[  0/  3]FileObject :\n DataName: a\n dataSize:1\n"
            "[  1/  3]FileObject :\n DataName: b\n dataSize:0\n"
            "[  2/  3]FileObject :\n DataName: a\n dataSize:2\n");
  pack->unlink();
}

TEST(CollisionFiles, FindingFilesInAPack) {
  VRBPal::FilePackObject* pack = vrbColliTools::makePack({{"a", {}}, {"b", {}}, {"a", {}}});
  // The name must match whole and in the same case: "A" and "ab" are not found. Of the two files
  // named "a" the first one, 0, is given. No match is -1.
  const struct {
    const char* name;
    int no;
  } rows[] = {{"a", 0}, {"b", 1}, {"A", -1}, {"c", -1}, {"", -1}, {"ab", -1}};
  for (const auto& row : rows) EXPECT_EQ(pack->getNo(row.name), row.no) << row.name;
  pack->unlink();
  // A pack without files must give -1 as well, with no entry to look at.
  VRBPal::FilePackObject* empty = vrbColliTools::makePack({});
  EXPECT_EQ(empty->getNo("a"), -1);
  empty->unlink();
}

TEST(CollisionFiles, CopiesOfTheCellTables) {
  palvoren::ClassObject* cls = VRBPal::CollisionDivObject::getClassObject();
  // The table's field is fetched by name so that its copy functions can be called directly further
  // down. The cast gives null if the field is not an array of objects.
  const auto* table = palvoren::ObjectArrayFieldAbstract::dynamicCast(cls->getFieldByName("m_DataTbl"));
  ASSERT_NE(table, nullptr);
  VRBPal::CollisionDivObject* g = grid();
  std::vector<VRBPal::CollisionObject*> cells;
  // These are plain pointers that hold no reference. They stay good as long as g keeps its cells.
  for (int i = 0; i < 6; ++i) cells.push_back(g->m_DataTbl[i]);

  // Deep: cells of its own, one reference each; the empty cell stays null.
  auto* deep = static_cast<VRBPal::CollisionDivObject*>(palvoren::ClassObject::clone(g, true));
  ASSERT_NE(deep, nullptr);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    if (i == 4) {
      EXPECT_EQ(deep->m_DataTbl[i], nullptr);
      continue;
    }
    ASSERT_NE(deep->m_DataTbl[i], nullptr);
    EXPECT_NE(deep->m_DataTbl[i], cells[i]);
    // The copy's table holds the one reference to each new cell, and the source cells still count
    // 1, so neither grid keeps the other's cells alive.
    EXPECT_EQ(deep->m_DataTbl[i]->getRefCount(), 1);
    EXPECT_EQ(cells[i]->getRefCount(), 1);
    EXPECT_EQ(cellText(deep->m_DataTbl[i]), cellText(cells[i]));
  }
  // Shallow: the same cells, one more reference each.
  auto* shallow = static_cast<VRBPal::CollisionDivObject*>(palvoren::ClassObject::clone(g, false));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shallow->m_DataTbl[i], cells[i]);
    if (i != 4) {
      // One reference comes from the table of g and one from the table of the shallow copy.
      // Without the second, releasing either grid would free cells the other still points to.
      EXPECT_EQ(cells[i]->getRefCount(), 2);
    }
  }
  // Onto itself: nothing changes.
  table->shallowCopy(g, g);
  table->deepCopy(g, g);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g->m_DataTbl[i], cells[i]);
    if (i != 4) {
      EXPECT_EQ(cells[i]->getRefCount(), 2);
    }
  }
  // Emptying the table gives up every entry.
  cells[0]->link();
  // With the reference just taken, cell 0 counts 3: g, the shallow copy and the test. Emptying the
  // shallow table must drop its own and leave 2.
  table->setArraySize(shallow, 0);
  EXPECT_EQ(shallow->m_DataTbl.getSize(), 0);
  EXPECT_EQ(cells[0]->getRefCount(), 2);
  // The words are plain values, not objects, so this field is reached through ArrayFieldAbstract,
  // and emptying it involves no reference counts.
  const auto* words = palvoren::ArrayFieldAbstract::dynamicCast(
      VRBPal::CollisionObject::getClassObject()->getFieldByName("m_Data"));
  ASSERT_NE(words, nullptr);
  // This cell is the one in the table of g, so from here on g has no words in its cell 0. The deep
  // copy is not touched.
  words->setArraySize(cells[0], 0);
  EXPECT_EQ(words->getArraySize(cells[0]), 0);
  EXPECT_EQ(cells[0]->m_Data.getSize(), 0);
  // Gives back the reference taken by link() above. The table of g holds the last one, which goes
  // with g.
  cells[0]->unlink();
  shallow->unlink();
  deep->unlink();
  g->unlink();
}

// A division, a model with vertex colours and a pack of three files, saved by
// extension and read back field by field and word by word.
TEST(CollisionFiles, FilesInBothOrdersPlainAndCompressed) {
  vrtest::TempDir dir("collision_files");
  VRBPal::CollisionDivObject* g = grid();
  BlockBuilder coloured;
  // The true asks for vertex colours, and the last three numbers are the colours of the three
  // corners. The third, 0x33, is looked up again in the file read back.
  coloured.group(vrbColliTools::kColourWall, true).triangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, 0x11, 0x22, 0x33);
  // The second argument becomes m_uMatNum. It is 3 here although the block has one group, so
  // reading back 3 shows that the number was stored and not counted anew.
  VRBPal::CollisionObject* model = vrbColliTools::makeCollisionObject(coloured.words(), 3);
  VRBPal::FilePackObject* pack = vrbColliTools::makePack({{"one", {1}}, {"two", {2, -2}}, {"three", {}}});
  // The extension chooses the form of the file: .pvo is little-endian, .pvb big-endian and .pvz
  // compressed. The objects are the same in each round, so a difference points at the form.
  for (const char* extension : {".pvo", ".pvb", ".pvz"}) {
    SCOPED_TRACE(extension);
    const std::string gPath = dir.file(std::string("coldiv_grid_col") + extension);
    const std::string mPath = dir.file(std::string("col_colli_model") + extension);
    const std::string pPath = dir.file(std::string("bank") + extension);
    ASSERT_TRUE(vrbColliTools::saveObject(g, gPath));
    ASSERT_TRUE(vrbColliTools::saveObject(model, mPath));
    ASSERT_TRUE(vrbColliTools::saveObject(pack, pPath));

    palvoren::Serializer gReader, mReader, pReader;
    auto* gBack = VRBPal::CollisionDivObject::dynamicCast(gReader.deserialize(gPath.c_str()));
    auto* mBack = VRBPal::CollisionObject::dynamicCast(mReader.deserialize(mPath.c_str()));
    auto* pBack = VRBPal::FilePackObject::dynamicCast(pReader.deserialize(pPath.c_str()));
    ASSERT_NE(gBack, nullptr);
    ASSERT_NE(mBack, nullptr);
    ASSERT_NE(pBack, nullptr);
    // The printed text covers the start, the sizes, the bounds and the number of words, but not
    // the words, which the loop below compares one by one.
    EXPECT_EQ(vrtest::captureStdout([&] { gBack->print(); }), vrtest::captureStdout([&] { g->print(); }));
    for (int i = 0; i < 6; ++i) {
      if (i == 4) {
        EXPECT_EQ(gBack->m_DataTbl[i], nullptr);
        continue;
      }
      const auto& a = gBack->m_DataTbl[i]->m_Data;
      const auto& b = g->m_DataTbl[i]->m_Data;
      // The sizes are asserted first because the loop indexes both arrays by the size of one.
      ASSERT_EQ(a.getSize(), b.getSize());
      for (s32 k = 0; k < a.getSize(); ++k) ASSERT_EQ(a[k], b[k]) << i << " " << k;
    }
    // The corners (0, 0, 0), (0, 4, 0) and (4, 0, 0) have their maximum at (4, 4, 0). The bounds
    // were worked out from the block, as no one passed them in.
    EXPECT_EQ(mBack->m_vecAllmax, (VRBPal::Vector3f{4, 4, 0}));
    EXPECT_EQ(mBack->m_uMatNum, 3);
    ASSERT_EQ(mBack->m_Data.getSize(), model->m_Data.getSize());
    for (s32 k = 0; k < model->m_Data.getSize(); ++k) EXPECT_EQ(mBack->m_Data[k], model->m_Data[k]) << k;
    // Word 7 is the first after the header and so the first of the group: the low bits hold the
    // number of records, the top bit says that vertex colours follow.
    EXPECT_EQ(static_cast<u32>(mBack->m_Data[7]), 0x80000001u);  // one record, vertex colours
    // The colours follow the triangle record: 7 + 8 + 14 = 29 is the first, so word 31 holds the
    // third.
    EXPECT_EQ(mBack->m_Data[7 + 8 + 14 + 2], 0x33);
    EXPECT_EQ(pBack->getNo("two"), 1);
    // A negative word checks that the sign survives in each form of the file.
    EXPECT_EQ(pBack->m_DataTbl[1]->m_Data[1], -2);
    // The block read back answers queries.
    std::vector<s32> words(mBack->m_Data.getSize());
    for (s32 k = 0; k < mBack->m_Data.getSize(); ++k) words[static_cast<size_t>(k)] = mBack->m_Data[k];
    // The length is given in words, not in bytes.
    ASSERT_TRUE(nlCheckColliData(words.data(), words.size()));
    gBack->unlink();
    mBack->unlink();
    pBack->unlink();
  }
  g->unlink();
  model->unlink();
  pack->unlink();
}

// A file that cannot be opened gives no bytes, the same as an empty one. The caller compares with
// a filled vector, so either case fails there.
std::vector<u8> fileBytes(const std::string& path) {
  std::vector<u8> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // The result of fgetc is kept as an int, since a byte 0xFF in a char could be taken for EOF
    // and end the reading early.
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return out;
}

// A 2 x 1 division of 8-unit cells whose first cell holds one ground
// triangle and whose second is empty, assembled from the chunk layout and
// the field tables.
std::vector<u8> handDivision(const std::vector<s32>& block) {
  // The last column agrees with the bytes written for the field below: 4 for a number, 12 for a
  // vector of three floats, and 0 for the arrays, whose length is part of the data.
  const vrtest::FieldRow division[] = {{"m_fGridSizeX", 1, 4}, {"m_fGridSizeZ", 1, 4}, {"m_fGridStartX", 1, 4},
                                       {"m_fGridStartZ", 1, 4}, {"m_iGridNumX", 1, 4},  {"m_iGridNumZ", 1, 4},
                                       {"m_DataTbl", 1, 0}};
  const vrtest::FieldRow cell[] = {{"m_vecAllmin", 1, 12}, {"m_vecAllmax", 1, 12}, {"m_uMatNum", 1, 4}, {"m_Data", 1, 0}};
  vrtest::ChunkAssembler a;
  // The version of palvoren is asked of the library, so the expected bytes follow it. That of
  // VRBPal is fixed at 1000, and a change there must be made here too.
  a.begin("VRBPal::CollisionDivObject", "coldiv_hand_col",
          {{"palvoren", static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion())}, {"VRBPal", 1000}});
  // Classes are numbered from 1 in the order they are recorded. The next two give 1,
  // palvoren::Object, as their parent, and object(2) and object(3) below mean the division and the
  // cell. Another order here would break those numbers.
  a.classRecord("palvoren::Object", 0, nullptr, 0);
  a.classRecord("VRBPal::CollisionDivObject", 1, division, std::size(division));
  a.classRecord("VRBPal::CollisionObject", 1, cell, std::size(cell));
  a.endClasses();
  a.s16v(2);
  // The values follow the order of the field table without names: cell size 8 x 8, start (0, 0),
  // counts 2 and 1, then the links.
  a.object(2, [&] {
    for (f32 f : {8.0f, 8.0f, 0.0f, 0.0f}) a.f32v(f);
    a.u32v(2);
    a.u32v(1);
    // Links name objects by their place in the file, counted from 0. The division is 0, so 1 is
    // the cell that follows, and -1 is the empty second entry.
    a.links({1, -1});
  });
  // The six floats are the bounds of the triangle, (0, 0, 0) to (4, 0, 4), followed by a m_uMatNum
  // of 1 for its one group.
  a.object(3, [&] {
    for (f32 f : {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 4.0f}) a.f32v(f);
    a.u32v(1);
    // An array is written as a sized part: first the number of words, then the words.
    a.sized([&] {
      a.u32v(static_cast<u32>(block.size()));
      for (s32 w : block) a.u32v(static_cast<u32>(w));
    });
  });
  return a.finish();
}

TEST(CollisionFiles, TheWriterSavesTheAssembledDivision) {
  vrtest::TempDir dir("collision_hand");
  BlockBuilder b;
  b.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  const std::vector<u8> hand = handDivision(b.words());
  DivisionBuilder d(0, 0, 8, 8, 2, 1);
  // The builder has to find the cell by itself. The triangle lies within x 0 to 4 and z 0 to 4, so
  // it belongs to cell 0 alone; cell 1 begins at x = 8.
  d.triangle(vrbColliTools::kColourGround, {0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  VRBPal::CollisionDivObject* division = d.build();
  // The file name without its extension is the name handDivision() puts in the header. Another
  // name here would make the byte comparison fail.
  const std::string path = dir.file("coldiv_hand_col.pvo");
  ASSERT_TRUE(vrbColliTools::saveObject(division, path));
  division->unlink();
  EXPECT_EQ(fileBytes(path), hand);

  palvoren::Serializer reader;
  // The assembled bytes are read as well, so that the expected layout is checked by the reader and
  // not just against the writer. The byte order is left for the reader to detect.
  palvoren::Object* root =
      reader.deserializeFromMemory(hand.data(), static_cast<u32>(hand.size()), palvoren::Serializer::BUFFER_TYPE_DETECT);
  auto* back = VRBPal::CollisionDivObject::dynamicCast(root);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_iGridNumX, 2);
  EXPECT_EQ(back->m_fGridSizeZ, 8.0f);
  ASSERT_EQ(back->m_DataTbl.getSize(), 2);
  EXPECT_EQ(back->m_DataTbl[1], nullptr);
  ASSERT_NE(back->m_DataTbl[0], nullptr);
  // One group of one triangle: 7 + 8 + 14 = 29 words.
  EXPECT_EQ(back->m_DataTbl[0]->m_Data.getSize(), 29);
  // The group's eight words are 7 to 14, and the last of them is its colour.
  EXPECT_EQ(back->m_DataTbl[0]->m_Data[14], static_cast<s32>(vrbColliTools::kColourGround));
  root->unlink();
}

// A stage bank: an archive holding a pack and a division, the pack taken as
// the bank's file list.
TEST(CollisionFiles, TheBankManagerHandsOutADivision) {
  vrtest::TempDir dir("collision_bank");
  VRBPal::CollisionDivObject* g = grid();
  // The path below src is the name the pack uses, since src is the folder that gets packed into
  // the archive.
  const std::string divisionPath = dir.file("src/stage1/coldiv_grid_col.pvo");
  dir.makeDirectory("src/stage1");
  ASSERT_TRUE(vrbColliTools::saveObject(g, divisionPath));
  g->unlink();
  // The pack's entry for the division has no data, so the grid fetched at the end must come from
  // the archive. The second entry has two words but no file in the archive.
  VRBPal::FilePackObject* pack = vrbColliTools::makePack({{"stage1/coldiv_grid_col.pvo", {}}, {"stage1/b.efo", {1, 2}}});
  const std::string packPath = dir.file("bank_stage00.pvz");
  ASSERT_TRUE(vrbColliTools::saveObject(pack, packPath));
  // The same pack is saved twice: once beside the archive, where loadFilePack() reads it by path,
  // and once inside the archive with the division.
  ASSERT_TRUE(vrbColliTools::saveObject(pack, dir.file("src/stage1/bank_stage00.pvz")));
  pack->unlink();
  const std::string archive = dir.file("stage1.xaf");
  char error[256] = {};
  ASSERT_TRUE(brevo::xaf::packDirectory(dir.file("src").c_str(), archive.c_str(), {}, error, sizeof error)) << error;

  vrbBankManager banks;
  constexpr int kBank = vrbBankManager::BANK_STAGE1;
  ASSERT_TRUE(banks.openFileXaf(kBank, archive.c_str()));
  // Loading prints the pack. The output is captured so that the list the bank took over can be
  // compared with what was saved.
  const std::string printed = vrtest::captureStdout([&] { banks.loadFilePack(kBank, packPath.c_str()); });
  EXPECT_EQ(printed,
            "FilePackObject :\n"
            "[  0/  2]FileObject :\n DataName: stage1/coldiv_grid_col.pvo\n dataSize:0\n"
            "[  1/  2]FileObject :\n DataName: stage1/b.efo\n dataSize:2\n");
  EXPECT_TRUE(banks.checkFilePack(kBank));
  // The file is asked for by its bare name, without the stage1/ folder that the pack and the
  // archive have in front of it.
  palvoren::Object* object = banks.getPalvorenObject("coldiv_grid_col.pvo", 2);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->getClass()->isSubClassOf(VRBPal::CollisionDivObject::__pClassObject));
  auto* division = VRBPal::CollisionDivObject::dynamicCast(object);
  ASSERT_NE(division, nullptr);
  EXPECT_EQ(division->m_iGridNumX, 3);
  // The empty cell must come through the archive as null too.
  EXPECT_EQ(division->m_DataTbl[4], nullptr);
  VRBPal::CollisionObject* model = make<VRBPal::CollisionObject>();
  EXPECT_FALSE(model->getClass()->isSubClassOf(VRBPal::CollisionDivObject::__pClassObject));
  model->unlink();
  // Closed last, after the final use of the division the bank handed out.
  banks.closeFileXaf(kBank);
}

// Runs the tool with the arguments; its exit status and output.
int runTool(const std::string& arguments, std::string* output) {
  // COLWRITE_PATH is a macro that the build must define as the path of the tool.
  return vrtest::runTool(COLWRITE_PATH, arguments, output);
}

TEST(CollisionFiles, TheWriterToolWritesAndPrintsADivision) {
  vrtest::TempDir dir("colwrite");
  const std::string path = dir.file("coldiv_small_col.pvz");
  std::string out;
  // The first three numbers are the cell counts 2 and 1 and the cell size 8. The print below shows
  // one group of two triangles, 7 + 8 + 2 * 14 = 43 words, across the first cell and nothing in
  // the second.
  ASSERT_EQ(runTool("division " + path + " 2 1 8 1", &out), 0) << out;
  ASSERT_EQ(runTool("print " + path, &out), 0) << out;
  EXPECT_EQ(out,
            "CollisionDivObject :\n startXZ:0.000000 0.000000\n sizeXZ:8.000000 8.000000\n gridNum:2 1\n"
            "[  0/  2]CollisionObject :\n min:0.000000 0.000000 0.000000\n max:8.000000 0.000000 8.000000\n"
            " matNum: 1\n dataSize:43\n"
            "[  1/  2] <NULL>\n");
  EXPECT_EQ(runTool("division " + path + " 0 1 8", &out), 1);
  // A failure comes back as exit status 1. For a file that is not there the output must also say
  // so, which the next line checks.
  EXPECT_EQ(runTool("print " + dir.file("missing.pvo"), &out), 1);
  EXPECT_NE(out.find("cannot read"), std::string::npos);
}

// Writes the seed corpus of the file fuzz target into the folder named by
// COLLISION_FUZZ_CORPUS, and only then; the seeds in the source tree were
// made this way.
TEST(CollisionFiles, WriteFuzzCorpus) {
  const char* dir = std::getenv("COLLISION_FUZZ_CORPUS");
  // GTEST_SKIP() returns from the test, so an ordinary run writes no files.
  if (dir == nullptr) GTEST_SKIP() << "COLLISION_FUZZ_CORPUS names no folder";
  // Takes over the caller's reference: the object is unlinked after saving, also when saving
  // failed, so the results of the make functions can be passed straight in.
  const auto save = [dir](palvoren::Object* root, const char* name) {
    EXPECT_TRUE(vrbColliTools::saveObject(root, std::string(dir) + "/" + name)) << name;
    root->unlink();
  };
  BlockBuilder coloured;
  // One group with vertex colours and one without, so that the seed holds both forms of a group.
  coloured.group(vrbColliTools::kColourWall, true).triangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, 0x11, 0x22, 0x33);
  coloured.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  save(vrbColliTools::makeCollisionObject(coloured.words(), 2), "model_le.pvo");
  // Together the three seeds use the three extensions, so the target starts from each form of
  // file.
  save(vrbColliTools::makePack({{"one", {1}}, {"two", {2, -2}}, {"three", {}}}), "pack_be.pvb");
  save(vrbColliTools::makePack({{"stage1/coldiv_grid_col.pvo", {}}, {"stage1/b.efo", {1, 2}}}), "pack_compressed.pvz");
}

}  // namespace

}  // namespace collision_files_test
