// Animation files: the database and header classes, one file assembled byte
// by byte from the class tables and the chunk layout (independently of the
// writer), the forms a file may carry and the files that do not match the
// classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/tests/ChunkAssembler.h"
#include "testkit/CaptureOutput.h"

namespace anim_database_file_test {

using namespace ixo;
using Bytes = std::vector<u8>;
using Assembler = vrtest::ChunkAssembler;
using Field = vrtest::FieldRow;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

namespace {

// Creates the object through its class object, not with new; the reference it returns belongs to
// the caller, who gives it up with unlink().
template <typename T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// The class tables: name, requirement flag, storage size, in field order.
const Field kDatabaseFields[] = {
    {"_pSceneProperty", 1, 2},           {"_cameraPropertyVector", 1, 0},
    {"_sceneNodePropertyVector", 1, 0},  {"_customParameterSetVector", 1, 0},
    {"_sceneNodePrimitiveVector", 1, 0}, {"_materialColorPrimitiveVector", 1, 0},
    {"_texturePrimitiveVector", 1, 0},
};
// Both tables serve twice: assemble() writes them as the file's class records, and the class test
// compares the registered fields with them row by row. A row moved or resized here also needs its
// value moved or resized in the object bodies that assemble() writes.
const Field kHeaderFields[] = {
    {"_magicWord", 1, 4},          {"_frameNumber", 1, 4},           {"_bQuaternion", 1, 1},
    {"_bIgnoreParentScale", 1, 1}, {"_cameraNumber", 1, 4},          {"_cameraAnimationNumber", 1, 4},
    {"_sceneNodeNumber", 1, 4},    {"_transformAnimationNumber", 1, 4}, {"_customParameterSetNumber", 1, 2},
    {"_animationName", 1, 0},
};

// The samples of one translation component each, for frames 0, 1 and 2, so frame 1 is (0.5, 1,
// -0.25). All values are exact in binary, which lets the tests compare them without a tolerance.
const float kX[] = {0.0f, 0.5f, 1.0f};
const float kY[] = {1.0f, 1.0f, 1.0f};
const float kZ[] = {0.0f, -0.25f, -0.5f};

// What a variant of the file changes.
struct Variant {
  // When false, the class record stops after the first four rows and the database's body leaves
  // out the matching data.
  bool compactFields = true;       // the database's class lists the three compact fields
  // Goes in as the third header field, right after _frameNumber, so that known fields stand on
  // both sides of it.
  const char* extraField = nullptr;  // a header field the classes lack, with a u32 value
  // Decides the outcome for an unknown field: with 1 the load fails, with 0 the reader steps over
  // the value.
  int extraRequired = 1;
  s32 magicWord = SceneProperty::kMagicWord;
};

// The database "walk": a header of 30 frames named "walk" and one compact
// node track "hip" whose translation is sampled (a type-6 curve of three
// sampled components) and whose rotation is the default (0, 0, 0, 1).
Bytes assemble(const Variant& v = Variant()) {
  Assembler a;
  // The writer's output is compared with this file byte for byte, so the libraries and versions
  // named here have to be the ones the writer records.
  a.begin("ixo::AnimDatabase", "walk",
          {{"palvoren", static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion())}, {"ixo", 1002}});
  // Classes are numbered from 1 in the order of these records: Object is 1, AnimDatabase 2 and
  // SceneProperty 3. The two classes below name 1 as their superclass, and the object() calls use
  // 2 and 3.
  a.classRecord("palvoren::Object", 0, nullptr, 0);
  a.classRecord("ixo::AnimDatabase", 1, kDatabaseFields, v.compactFields ? 7 : 4);
  std::vector<Field> header(std::begin(kHeaderFields), std::end(kHeaderFields));
  // Index 2 has to agree with the place where the header's body writes the value 77; otherwise
  // every later field would be read from the wrong bytes.
  if (v.extraField != nullptr) header.insert(header.begin() + 2, Field{v.extraField, v.extraRequired, 4});
  a.classRecord("ixo::SceneProperty", 1, header.data(), header.size());
  a.endClasses();
  a.s16v(2);  // objects: the database, the header

  a.object(2, [&] {
    // The number 1 picks the second of the two objects, the header, which is written after the
    // database.
    a.s16v(Assembler::kLink + 1);  // _pSceneProperty
    // The editor forms of the camera, node and parameter set vectors, all empty: this file carries
    // its track in the compact form only.
    for (int editor = 0; editor < 3; ++editor) a.links({});
    // The body has to end where the class record ends, as bytes for unlisted fields would have no
    // field to describe them.
    if (!v.compactFields) return;
    a.sized([&] {  // _sceneNodePrimitiveVector
      a.u32v(1);
      a.longText("hip");
      a.s16v(1);   // flags: translation
      a.u8v(0);    // same-name index
      a.u32v(1);   // holders
      a.u8v(6);    // three curves
      // One curve per component in the order x, y, z, each giving its kind, its sample count and
      // then the samples.
      for (const float* samples : {kX, kY, kZ}) {
        a.u8v(2);  // sampled floats
        a.s16v(3);
        for (int i = 0; i < 3; ++i) a.f32v(samples[i]);
      }
      // Ten floats: translation (0, 0, 0), rotation (0, 0, 0, 1) and scale (1, 1, 1). The flags
      // above announce only a translation curve, so the track's rotation comes from here.
      for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f}) a.f32v(f);  // t, q, s
    });
    // An empty vector still takes its sized block with a count of 0, because the class record
    // lists the field.
    a.sized([&] { a.u32v(0); });  // _materialColorPrimitiveVector
    a.sized([&] { a.u32v(0); });  // _texturePrimitiveVector
  });
  a.object(3, [&] {
    // From here on the values follow kHeaderFields in order and width.
    a.u32v(static_cast<u32>(v.magicWord));
    a.u32v(30);
    if (v.extraField != nullptr) a.u32v(77);
    // True is stored as 0xFF, not 1; the comparison with the writer's bytes depends on it.
    a.u8v(0xFF);  // _bQuaternion
    a.u8v(0);     // _bIgnoreParentScale
    // In field order: no cameras, no camera animations, one scene node and one transform
    // animation, which are the counts for the single track "hip".
    for (u32 count : {0u, 0u, 1u, 1u}) a.u32v(count);
    a.s16v(0);
    a.sized([&] { a.longText("walk"); });
  });
  return a.finish();
}

// The same database made by the writer.
writer::Animation walkTables() {
  // Rotation and scale series stay empty, so the writer has to fill in the same defaults that
  // assemble() spells out. Any change to one of the two functions needs its counterpart in the
  // other.
  writer::Animation walk("walk", 30, writer::kCompact);
  writer::NodeTrack& hip = walk.nodes.emplace_back();
  hip.name = "hip";
  hip.translationKeys[0].samples.assign(std::begin(kX), std::end(kX));
  hip.translationKeys[1].samples.assign(std::begin(kY), std::end(kY));
  hip.translationKeys[2].samples.assign(std::begin(kZ), std::end(kZ));
  return walk;
}

// Holds a database that was read without the registry, so it is released with unlink() and not
// with destroy(). The captured messages stay beside it for the assertions to print.
struct Loaded {
  AnimDatabase* database = nullptr;
  std::string said;
  ~Loaded() {
    if (database != nullptr) database->unlink();
  }
};

// Reads an image with the serializer as the registry does.
void read(const Bytes& file, Loaded& out) {
  out.said = vrtest::captureStderr([&] {
    palvoren::Serializer s;
    palvoren::Object* root =
        s.deserializeFromMemory(file.data(), static_cast<u32>(file.size()), palvoren::Serializer::BUFFER_TYPE_DETECT);
    out.database = AnimDatabase::dynamicCast(root);
    // A root of another class casts to null and would then have no holder, so its reference is
    // given up here.
    if (out.database == nullptr && root != nullptr) root->unlink();
  });
}

TEST(AnimDatabaseClasses, ANewHeaderAndTheFieldsTheClassesRegister) {
  SceneProperty* header = make<SceneProperty>();
  EXPECT_EQ(header->_magicWord, 0x484D4130);
  EXPECT_EQ(header->_frameNumber, 0);
  EXPECT_TRUE(header->_bQuaternion);
  EXPECT_FALSE(header->_bIgnoreParentScale);
  // The parameter set count is an unsigned short; widening it gives the list the single element
  // type that the loop needs.
  for (s32 count : {header->_cameraNumber, header->_cameraAnimationNumber, header->_sceneNodeNumber,
                    header->_transformAnimationNumber, s32{header->_customParameterSetNumber}}) {
    EXPECT_EQ(count, 0);
  }
  EXPECT_TRUE(header->_animationName.isEmpty());
  header->unlink();

  struct Row {
    palvoren::ClassObject* cls;
    const Field* fields;
    size_t count;
    std::vector<const char*> types;
  };
  const Row rows[] = {
      {AnimDatabase::getClassObject(), kDatabaseFields, std::size(kDatabaseFields),
       {"ObjectId", "ObjectVector", "ObjectVector", "ObjectVector", "Vector", "Vector", "Vector"}},
      {SceneProperty::getClassObject(), kHeaderFields, std::size(kHeaderFields),
       {"int", "int", "bool", "bool", "int", "int", "int", "int", "unsigned short", "String"}},
  };
  // Parallel to kDatabaseFields. The first entry is null because _pSceneProperty is a single
  // reference and has no element type.
  const char* elements[] = {nullptr, "CameraProperty", "SceneNodeProperty", "CustomParameterSetProperty",
                            "SceneNodePropertyPrimitive", "MaterialColorPropertyPrimitive", "TexturePropertyPrimitive"};
  for (const Row& row : rows) {
    ASSERT_NE(row.cls, nullptr);
    SCOPED_TRACE(row.cls->getClassName());
    EXPECT_EQ(row.cls->getLibrary(), Libixo::getLibrary());
    EXPECT_STREQ(row.cls->getSuperClass()->getClassName(), "palvoren::Object");
    EXPECT_TRUE(row.cls->isConcrete());
    const palvoren::FieldObject* field = row.cls->getFirstField();
    // The assertion at the top of the body leaves the test on a null field before getNext() could
    // be called on it, so a class with too few fields fails cleanly.
    for (size_t i = 0; i < row.count; ++i, field = field->getNext()) {
      ASSERT_NE(field, nullptr);
      EXPECT_STREQ(field->getFieldName(), row.fields[i].name);
      EXPECT_EQ(field->getStorageSize(), row.fields[i].storage) << row.fields[i].name;
      EXPECT_STREQ(field->getTypeName(), row.types[i]) << row.fields[i].name;
      EXPECT_EQ(field->getClass()->getClassName(), "ixo::" + std::string(row.fields[i].name) + "Field");
      if (row.cls == AnimDatabase::getClassObject()) {
        const char* element = nullptr;
        // Vectors of plain elements and vectors of object references have different base classes,
        // so both casts are tried. For _pSceneProperty neither should match, and element stays
        // null as the table expects.
        if (const auto* f = dynamic_cast<const palvoren::ArrayFieldAbstract*>(field)) element = f->getArgTypeName();
        if (const auto* f = dynamic_cast<const palvoren::ObjectArrayFieldAbstract*>(field)) element = f->getArgTypeName();
        EXPECT_STREQ(element, elements[i]);
      }
    }
    // After the last expected row the chain has to end, which catches a field registered beyond
    // the table.
    EXPECT_EQ(field, nullptr);
  }
}

TEST(AnimDatabaseFile, TheAssembledFileLoadsAndTheWriterSavesTheSameBytes) {
  const Bytes file = assemble();
  Loaded loaded;
  read(file, loaded);
  AnimDatabase* db = loaded.database;
  ASSERT_NE(db, nullptr) << loaded.said;
  ASSERT_NE(db->_pSceneProperty, nullptr);
  EXPECT_EQ(db->_pSceneProperty->_frameNumber, 30);
  EXPECT_STREQ(db->_pSceneProperty->_animationName.c_str(), "walk");
  EXPECT_EQ(db->_pSceneProperty->_magicWord, 0x484D4130);
  EXPECT_TRUE(db->_pSceneProperty->_bQuaternion);
  EXPECT_EQ(db->_pSceneProperty->_sceneNodeNumber, 1);
  EXPECT_EQ(db->_sceneNodePropertyVector.getSize(), 0);
  ASSERT_EQ(db->_sceneNodePrimitiveVector.getSize(), 1);
  const SceneNodePropertyPrimitive& hip = db->_sceneNodePrimitiveVector[0];
  EXPECT_STREQ(hip._name.c_str(), "hip");
  _sVector3d t;
  // Frame 1 falls on the second sample of each curve, so no interpolation enters the result.
  hip.calcTranslation(t, 1.0f, false);
  EXPECT_EQ(t, _sVector3d(0.5f, 1.0f, -0.25f));
  _sQuaternion q;
  // The track has no rotation curve, so even a frame between samples gives the stored default.
  hip.calcQuaternion(q, 1.5f, false);
  EXPECT_EQ(q, _sQuaternion(0, 0, 0, 1));

  EXPECT_EQ(writer::bytes(db), file) << "the loaded database";
  EXPECT_EQ(writer::bytes(walkTables()), file) << "the database built from the tables";

  // The tag's bytes in either byte order.
  const Bytes big = writer::bytes(db, true);
  const u8 little[] = {0x30, 0x41, 0x4D, 0x48};
  const u8 bigTag[] = {0x48, 0x4D, 0x41, 0x30};
  EXPECT_NE(std::search(file.begin(), file.end(), little, little + 4), file.end());
  EXPECT_NE(std::search(big.begin(), big.end(), bigTag, bigTag + 4), big.end());
  Loaded back;
  // Nothing tells the reader the byte order; it detects it from the image. Saving the result in
  // the default order has to give the first file again.
  read(big, back);
  ASSERT_NE(back.database, nullptr) << back.said;
  EXPECT_EQ(writer::bytes(back.database), file);
}

TEST(AnimDatabaseFile, FilesTheClassesDoNotMatch) {
  struct Case {
    const char* what;
    Variant variant;  // compact fields, extra field, its requirement, tag
    bool loads;
    const char* said;
  };
  // The "_fps" cases differ only in the requirement flag. The last case shows that the loader
  // accepts a foreign tag and keeps it as read.
  const Case cases[] = {
      {"without the compact fields", {false, nullptr, 1, SceneProperty::kMagicWord}, true, nullptr},
      {"a required field the header lacks", {true, "_fps", 1, SceneProperty::kMagicWord}, false,
       "in class [ixo::SceneProperty] : required field [_fps] missing."},
      {"the same field not required", {true, "_fps", 0, SceneProperty::kMagicWord}, true, nullptr},
      {"another tag", {true, nullptr, 1, 0x12345678}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded;
    read(assemble(c.variant), loaded);
    // An assertion, not an expectation, since the checks below dereference the database.
    ASSERT_EQ(loaded.database != nullptr, c.loads) << loaded.said;
    if (c.said != nullptr) {
      EXPECT_NE(loaded.said.find(c.said), std::string::npos) << loaded.said;
    }
    if (!c.loads) continue;
    const AnimDatabase* db = loaded.database;
    EXPECT_EQ(db->_pSceneProperty->_magicWord, c.variant.magicWord);
    // For the file with the optional "_fps" this and the name check show that the reader passed
    // over exactly the four bytes of 77: the frame count lies before them, the name after.
    EXPECT_EQ(db->_pSceneProperty->_frameNumber, 30);
    EXPECT_STREQ(db->_pSceneProperty->_animationName.c_str(), "walk");
    // Fields that the file's class record lacks are left as empty vectors.
    EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), c.variant.compactFields ? 1 : 0);
    EXPECT_EQ(db->_materialColorPrimitiveVector.getSize(), 0);
  }
}

TEST(AnimDatabaseFile, EachFormKeepsWhatItCarries) {
  writer::Animation tables = walkTables();
  writer::MaterialTrack& skin = tables.materials.emplace_back();
  skin.name = "skin";
  skin.alphaKeys.keys = {{0, 1.0f, 0.0f, AnimSplineKey::kSPLINE}, {29, 0.0f, 0.0f, AnimSplineKey::kSPLINE}};
  tables.textures.emplace_back().name = "water";
  tables.textures.back().offsetUKeys.samples = {0.0f, 0.25f};
  writer::CameraTrack& eye = tables.cameras.emplace_back();
  eye.name = "eye";
  eye.keys[9].samples = {0.5f, 0.7f};
  struct Case {
    u8 form;
    s32 editorNodes, compactNodes;
  };
  // The last form, 0, asks for neither node array, so the node track is dropped while the other
  // tracks remain.
  for (const Case& c : {Case{writer::kCompact, 0, 1}, Case{writer::kBoth, 1, 1}, Case{writer::kEditor, 1, 0},
                        Case{0, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.form));
    tables.form = c.form;
    const Bytes file = writer::bytes(tables);
    Loaded loaded;
    read(file, loaded);
    ASSERT_NE(loaded.database, nullptr) << loaded.said;
    const AnimDatabase* db = loaded.database;
    EXPECT_EQ(db->_sceneNodePropertyVector.getSize(), c.editorNodes);
    EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), c.compactNodes);
    if (c.editorNodes != 0) {
      _sVector3d t;
      db->_sceneNodePropertyVector[0]->calcTranslation(t, 2.0f, true);
      // The last sample is (1, 1, -0.5); passing true turns the sign of z, giving 0.5. The calls
      // with false elsewhere return z as stored.
      EXPECT_EQ(t, _sVector3d(1.0f, 1.0f, 0.5f));
    }
    // Material, texture, camera and parameter tracks stand whichever node
    // form the file carries.
    ASSERT_EQ(db->_materialColorPrimitiveVector.getSize(), 1);
    float alpha = 0;
    db->_materialColorPrimitiveVector[0].calcAlpha(alpha, 29.0f);
    EXPECT_EQ(alpha, 0.0f);
    ASSERT_EQ(db->_texturePrimitiveVector.getSize(), 1);
    ov::_sSerial::_sVector2d uv;
    db->_texturePrimitiveVector[0].calcUVOffset(uv, 1.0f);
    EXPECT_EQ(uv.x, 0.25f);
    ASSERT_EQ(db->_cameraPropertyVector.getSize(), 1);
    EXPECT_EQ(db->_cameraPropertyVector[0]->calcChannel(9, 1.0f, 0.0f), 0.7f);
    EXPECT_EQ(db->_pSceneProperty->_cameraAnimationNumber, 1);
    // Saving again without naming a form gives the same bytes, so the loaded database keeps the
    // form it came in.
    EXPECT_EQ(writer::bytes(loaded.database), file);
  }
}

// Writes the seed corpus of the registry's fuzz target into the folder named
// by ANIM_DATABASE_FUZZ_CORPUS, and only then; the corpus in the source tree
// was made this way: the assembled file, and writer-made files of each form
// and byte order.
TEST(AnimDatabaseFile, WriteFuzzCorpus) {
  const char* dir = std::getenv("ANIM_DATABASE_FUZZ_CORPUS");
  if (dir == nullptr) GTEST_SKIP() << "ANIM_DATABASE_FUZZ_CORPUS names no folder";
  // The assertion inside returns from this lambda only, so an empty image fails the test but the
  // later files are still written. The folder has to exist, as opening a stream does not create
  // it.
  const auto save = [dir](const char* name, const Bytes& file) {
    ASSERT_FALSE(file.empty()) << name;
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  };
  save("assembled_le", assemble());
  // Combines both mismatches that still load: no compact fields, and an unknown header field that
  // is not required.
  Variant lacking;
  lacking.compactFields = false;
  lacking.extraField = "_fps";
  lacking.extraRequired = 0;
  save("assembled_lacking_le", assemble(lacking));

  writer::Animation tables("run", 4, writer::kBoth);
  // The repeated "A" gives the registry two tracks of one name to number.
  for (const char* name : {"A", "B", "A"}) {
    writer::NodeTrack& node = tables.nodes.emplace_back();
    node.name = name;
    // The three components use different key kinds, and z has its only key at frame 1, not at the
    // start. With the samples below and the series left empty, one node covers many curve forms.
    node.translationKeys[0].keys = {{0, 0.0f, 1.0f, AnimSplineKey::kSPLINE}, {3, 3.0f, 1.0f, AnimSplineKey::kSPLINE}};
    node.translationKeys[1].keys = {{0, 1.0f, 0.0f, AnimSplineKey::kCONSTANT}};
    node.translationKeys[2].keys = {{1, 2.0f, 0.0f, AnimSplineKey::kPOINT}};
    // Components 1 and 3 are y and w, a turn about the y axis. Each pair is close to unit length:
    // 0.38 and 0.92 give 0.14 + 0.85 = 0.99.
    node.rotationKeys[1].samples = {0.0f, 0.38f, 0.7f, 0.92f};
    node.rotationKeys[3].samples = {1.0f, 0.92f, 0.7f, 0.38f};
    // Two samples in an animation of four frames, so the series ends before the animation does.
    node.scaleKeys[2].samples = {1.0f, 2.0f};
  }
  // Clears the samples that the loop gave "B", so that they do not stand beside the single keys
  // set next. Four components of 0.5 make a unit quaternion: 4 * 0.25 = 1.
  tables.nodes[1].rotationKeys = {};
  for (writer::Series& s : tables.nodes[1].rotationKeys) s.keys = {{0, 0.5f, 0.0f, AnimSplineKey::kSPLINE}};
  writer::MaterialTrack& skin = tables.materials.emplace_back();
  skin.name = "skin";
  skin.alphaKeys.samples = {1.0f, 0.5f};
  skin.colorKeys[0][1].keys = {{0, 0.25f, 0.0f, AnimSplineKey::kSPLINE}};
  writer::TextureTrack& water = tables.textures.emplace_back();
  water.name = "water";
  water.offsetVKeys.keys = {{0, 0.0f, 0.1f, AnimSplineKey::kSPLINE}, {3, 0.3f, 0.1f, AnimSplineKey::kSPLINE}};
  writer::CameraTrack& eye = tables.cameras.emplace_back();
  eye.name = "eye";
  eye.keys[0].samples = {0.0f, 1.0f};
  eye.keys[9].keys = {{0, 0.8f, 0.0f, AnimSplineKey::kSPLINE}};
  writer::ParameterSet& set = tables.parameterSets.emplace_back();
  set.name = "effects";
  set.parameters.push_back({"glow", 2.0f, {}});
  // Unlike "glow", which has a value and no curves, this parameter has two curves, the second of
  // them empty.
  set.parameters.push_back({"shake", 0.0f, {{0.0f, 1.0f}, {}}});
  save("both_forms_be", writer::bytes(tables, true));
  // Only the node form changes between the saves; the material, texture, camera and parameter
  // tracks go into all three files.
  tables.form = writer::kCompact;
  save("compact_le", writer::bytes(tables));
  tables.form = writer::kEditor;
  save("editor_le", writer::bytes(tables));
}

}  // namespace

}  // namespace anim_database_file_test
