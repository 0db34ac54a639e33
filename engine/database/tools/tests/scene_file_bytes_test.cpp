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
#include "engine/database/tools/SceneBuilder.h"

namespace {

using Bytes = std::vector<u8>;

// Little-endian pieces of the chunk layout.
struct Assembler {
  Bytes out;
  void u8v(u8 v) { out.push_back(v); }
  void s16v(s32 v) { u8v(static_cast<u8>(v)), u8v(static_cast<u8>(v >> 8)); }
  void u32v(u32 v) {
    for (int i = 0; i < 4; ++i) u8v(static_cast<u8>(v >> (8 * i)));
  }
  void f32v(float f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    u32v(v);
  }
  // A short string: s8 length with its zero, the bytes and the zero; none: 0.
  void shortText(const char* text) {
    if (text == nullptr) return u8v(0);
    u8v(static_cast<u8>(std::strlen(text) + 1));
    out.insert(out.end(), text, text + std::strlen(text) + 1);
  }
  // A long string (meta strings) and a value string: s16 length with the zero.
  void longText(const char* text) {
    s16v(static_cast<s32>(std::strlen(text) + 1));
    out.insert(out.end(), text, text + std::strlen(text) + 1);
  }
  // A field of storage size 0: its value's byte count first.
  template <typename F>
  void sized(F value) {
    const size_t at = out.size();
    u32v(0);
    value();
    const u32 n = static_cast<u32>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<u8>(n >> (8 * i));
  }
};

// CRC-32/BZIP2: polynomial 0x04C11DB7, most significant bit first, initial
// value and final xor all ones.
u32 crc32bzip2(const u8* data, size_t n) {
  u32 crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<u32>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

struct Field {
  const char* name;
  int flag;
  int storage;
};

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

void classRecord(Assembler& a, const char* name, int super, const Field* fields, size_t count) {
  a.shortText(name);
  a.u8v(1);  // a class the reader must have
  a.s16v(super);
  for (size_t i = 0; i < count; ++i) {
    a.shortText(fields[i].name);
    a.u8v(static_cast<u8>(fields[i].flag));
    a.s16v(fields[i].storage);
  }
  a.shortText(nullptr);
}

constexpr s32 kLink = 10001;  // the link value of object 0

// The resource part of a record: its name and full name.
void names(Assembler& a, const char* name) {
  a.sized([&] { a.longText(name); });
  a.sized([&] { a.longText(name); });
}

// An object: class index, its record size, then its fields.
template <typename F>
void object(Assembler& a, int classIndex, F fields) {
  a.s16v(classIndex);
  a.sized(fields);
}

// The database "one" (fileSize as given) holding the state "m" with every
// value after creation, its constant already following the colour rule.
Bytes assemble(u32 fileSize) {
  Assembler a;
  a.u32v(0x584C4150u);  // "PALX"
  a.s16v(1);
  a.s16v(0);
  a.u32v(0);  // size of the rest, patched below
  a.u32v(0);  // CRC of the rest, patched below
  a.u8v(7);   // the root class meta string
  a.longText("_sSerial::_sSceneDatabase");
  a.u8v(0);
  a.shortText("one");
  a.shortText("palvoren");
  a.u32v(static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion()));
  a.shortText("_sSerial");
  a.u32v(0x20050222u);
  a.shortText(nullptr);
  classRecord(a, "palvoren::Object", 0, nullptr, 0);
  classRecord(a, "_sSerial::_sResource", 1, kResource, std::size(kResource));
  classRecord(a, "_sSerial::_sSceneDatabase", 2, kDatabase, std::size(kDatabase));
  classRecord(a, "_sSerial::_sState", 2, kState, std::size(kState));
  a.shortText(nullptr);  // end of the classes
  a.shortText(nullptr);  // no exports
  a.shortText(nullptr);  // no imports
  a.s16v(2);             // objects

  object(a, 3, [&] {
    a.u32v(0);  // magic
    a.u32v(fileSize);
    a.u32v(0x04112904u);
    a.u32v(1);  // platform
    for (int array = 0; array < 7; ++array) {  // shapeHeader .. textureImage
      a.sized([&] {
        const bool states = array == 1;
        a.u32v(states ? 1 : 0);
        if (states) a.s16v(kLink + 1);
      });
    }
    for (int size = 0; size < 6; ++size) a.u32v(0);  // textureSize .. skeletonSize
    a.sized([&] { a.u32v(0); });                      // userFile
    a.sized([&] { a.u32v(0); });                      // userFileName
    names(a, "one");
  });
  object(a, 4, [&] {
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
  while (a.out.size() % 32 != 0) a.u8v(0);
  const u32 rest = static_cast<u32>(a.out.size() - 16);
  std::memcpy(&a.out[8], &rest, 4);  // little-endian machine
  const u32 crc = crc32bzip2(a.out.data() + 16, rest);
  for (int i = 0; i < 4; ++i) a.out[12 + static_cast<size_t>(i)] = static_cast<u8>(crc >> (8 * i));
  return a.out;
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
