// One scene database file assembled byte by byte from the record field
// tables and the object file's chunk layout (a database holding one render
// state), independently of the writer: it reads back as expected, and the
// builder writes exactly these bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/LibraryBase.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/tests/ChunkAssembler.h"
#include "engine/database/tools/SceneBuilder.h"

namespace scene_file_bytes_test {

namespace {

using Bytes = std::vector<u8>;
using Assembler = vrtest::ChunkAssembler;
using Field = vrtest::FieldRow;

// The class tables: name, requirement flag, storage size, in field order.
const Field kResource[] = {{"name", 0, 0}, {"fullName", 0, 0}};
const Field kDatabase[] = {
    {"magic", 0, 4},          {"fileSize", 0, 4},        {"version", 0, 4},         {"platform", 0, 4},
    {"shapeHeader", 0, 0},    {"state", 0, 0},           {"geometry", 0, 0},        {"displayList", 0, 0},
    {"texture", 0, 0},        {"skeleton", 0, 0},        {"textureImage", 0, 0},    {"textureSize", 0, 4},
    {"textureImageSize", 0, 4}, {"shapeHeaderSize", 0, 4}, {"geometrySize", 0, 4},  {"displayListSize", 0, 4},
    {"skeletonSize", 0, 4},   {"userFile", 0, 0},        {"userFileName", 0, 0},
};
const Field kState[] = {
    {"fillType", 0, 1},        {"alphaRef", 0, 1},      {"depthTest", 0, 1},        {"depthBias", 0, 1},
    {"depthBiasRate", 0, 4},   {"depthBiasSlope", 0, 4}, {"cullMode", 0, 1},        {"lightingModel", 0, 1},
    {"maxInfluence", 0, 1},    {"uvSet", 0, 1},         {"blendMode", 0, 1},        {"blendSrc", 0, 1},
    {"blendDst", 0, 1},        {"shininess", 0, 4},     {"opacity", 0, 1},          {"ambient", 0, 4},
    {"diffuse", 0, 4},         {"specular", 0, 4},      {"emission", 0, 4},         {"constant", 0, 4},
    {"shaderDesc", 1, 4},      {"extraShaderDesc", 1, 4}, {"shaderName", 1, 0},     {"texture", 0, 0},
    {"textureRef", 0, 0},      {"shaderParameter0", 0, 16}, {"shaderParameter1", 0, 16}, {"userParameter", 0, 0},
};

// The resource part of a record: its name and full name.
void names(Assembler& a, const char* name) {
  a.sized([&] { a.longText(name); });
  a.sized([&] { a.longText(name); });
}

// The database "one" (fileSize as given) holding the state "m" with every
// value after creation, its constant already following the colour rule.
Bytes assemble(u32 fileSize) {
  Assembler a;
  a.begin("_sSerial::_sSceneDatabase", "one",
          {{"palvoren", static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion())}, {"_sSerial", 0x20050222u}});
  a.classRecord("palvoren::Object", 0, nullptr, 0);
  a.classRecord("_sSerial::_sResource", 1, kResource, std::size(kResource));
  a.classRecord("_sSerial::_sSceneDatabase", 2, kDatabase, std::size(kDatabase));
  a.classRecord("_sSerial::_sState", 2, kState, std::size(kState));
  a.endClasses();
  a.s16v(2);  // objects

  a.object(3, [&] {
    a.u32v(0);  // magic
    a.u32v(fileSize);
    a.u32v(0x04112904u);
    a.u32v(1);  // platform
    for (int array = 0; array < 7; ++array) {  // shapeHeader .. textureImage
      a.sized([&] {
        const bool states = array == 1;
        a.u32v(states ? 1 : 0);
        if (states) a.s16v(Assembler::kLink + 1);
      });
    }
    for (int size = 0; size < 6; ++size) a.u32v(0);  // textureSize .. skeletonSize
    a.sized([&] { a.u32v(0); });                      // userFile
    a.sized([&] { a.u32v(0); });                      // userFileName
    names(a, "one");
  });
  a.object(4, [&] {
    for (u8 v : {0, 0, 1, 0}) a.u8v(v);  // fillType, alphaRef, depthTest, depthBias
    a.f32v(1.0f);                        // depthBiasRate
    a.f32v(0.0f);                        // depthBiasSlope
    for (u8 v : {1, 1, 0, 0, 0, 4, 5}) a.u8v(v);  // cullMode .. blendDst
    a.f32v(20.0f);                                // shininess
    a.u8v(255);                                   // opacity
    // ambient, diffuse, specular, emission, constant: red, green, blue, alpha
    for (u32 rgba : {0xC0C0C0FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x000000FFu, 0x000000FFu}) {
      for (int c = 3; c >= 0; --c) a.u8v(static_cast<u8>(rgba >> (8 * c)));
    }
    a.u32v(0);                            // shaderDesc
    a.u32v(0);                            // extraShaderDesc
    a.sized([&] { a.longText(""); });     // shaderName
    a.sized([&] { a.u32v(0); });          // texture
    a.sized([&] { a.u32v(0); });          // textureRef
    for (int f = 0; f < 8; ++f) a.f32v(0.0f);  // shaderParameter0, shaderParameter1
    a.sized([&] { a.u32v(0); });          // userParameter
    names(a, "m");
  });
  return a.finish();
}

TEST(SceneFileBytes, AssembledFileReadsAndEqualsTheWritersOutput) {
  const Bytes first = assemble(0);
  const Bytes file = assemble(static_cast<u32>(first.size()));
  ASSERT_EQ(file.size(), first.size());

  palvoren::Serializer s;
  palvoren::Object* root = s.deserializeFromMemory(file.data(), static_cast<u32>(file.size()),
                                                   palvoren::Serializer::BUFFER_TYPE_DETECT);
  auto* db = ov::_sSerial::_sSceneDatabase::dynamicCast(root);
  ASSERT_NE(db, nullptr);
  EXPECT_STREQ(db->name.c_str(), "one");
  EXPECT_EQ(db->getVersion(), 0x04112904u);
  EXPECT_EQ(db->getPlatform(), 1u);
  EXPECT_EQ(db->getFileSize(), file.size());
  EXPECT_TRUE(db->checkAcceptance());
  ASSERT_EQ(db->getStateNumber(), 1);
  const ov::_sSerial::_sState* state = db->getState(0);
  EXPECT_STREQ(state->name.c_str(), "m");
  EXPECT_EQ(state->slSortKey, 'm');
  EXPECT_EQ(state->ambient, (ov::_sSerial::_sColor8{192, 192, 192, 255}));
  EXPECT_EQ(state->constant, (ov::_sSerial::_sColor8{0, 0, 0, 255}));
  EXPECT_EQ(state->shininess, 20.0f);
  EXPECT_EQ(state->blendDst, 5);
  EXPECT_EQ(db->getTextureNumber(), 0);
  root->unlink();

  ov::sdb::SceneBuilder b("one");
  b.addMaterial("m");
  EXPECT_EQ(b.bytes(), file);
}

}  // namespace

}  // namespace scene_file_bytes_test
