// A program whose render-state class lacks one field (LACKING_FIELD, set by
// the build: "uvSet" or "shaderName") reads a database that sdbbuild wrote
// with the engine's own records: a field the file marks optional is skipped,
// a required one refuses the file.
//
// The program has its own small record classes under the engine's class
// names, so it links the record library object but not the engine's records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/reflection/ReflectionKit.h"
#include "base/reflection/Serializer.h"
#include "engine/database/Parameter.h"
#include "engine/math/ValueStream.h"
#include "engine/math/Vector.h"
#include "engine/serial/Lib_sSerial.h"
#include "testkit/CaptureOutput.h"
#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"

namespace lacking_field_test {

#ifndef LACKING_FIELD
#error "the build names the field the state class lacks"
#endif
// Two steps are needed because # turns its argument into text unexpanded. LACKING_TEXT lets
// LACKING_FIELD expand to the field's name first; calling LACKING_TEXT_ directly would give the
// text "LACKING_FIELD", which matches neither name the test knows.
#define LACKING_TEXT_(x) #x
#define LACKING_TEXT(x) LACKING_TEXT_(x)

namespace lacking {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sParameter;
using ov::_sSerial::_sVector4d;
using ov::_sSerial::Lib_sSerial;

class Resource : public palvoren::Object {
  PALVOREN_CLASS(Resource, palvoren::Object)
 public:
  palvoren::String name, fullName;
};

class Texture : public Resource {
  PALVOREN_CLASS(Texture, Resource)
};

// The render state with every field but one.
class State : public Resource {
  PALVOREN_CLASS(State, Resource)
 public:
  // Both uvSet and shaderName stay members in either build. What a build lacks is the field's row
  // in the PALVOREN_DEFINE_CLASS table, since that table is what reading goes by, so the test body
  // compiles the same way both times.
  u8 fillType, alphaRef, depthTest;
  s8 depthBias;
  f32 depthBiasRate, depthBiasSlope;
  u8 cullMode, lightingModel, maxInfluence, uvSet, blendMode, blendSrc, blendDst;
  f32 shininess;
  u8 opacity;
  _sColor8 ambient, diffuse, specular, emission, constant;
  vud::ULong shaderDesc, extraShaderDesc;
  palvoren::String shaderName;
  palvoren::ObjectVector<Texture, false> texture, textureRef;
  _sVector4d shaderParameter0, shaderParameter1;
  palvoren::Vector<_sParameter> userParameter;
};

// Only the state list is declared. The file's database record has many more fields (magic,
// fileSize, the other lists), so reading it already leans on optional fields being skipped,
// whichever field State lacks.
class Database : public Resource {
  PALVOREN_CLASS(Database, Resource)
 public:
  palvoren::ObjectVector<State, true> state;
};

// The quoted class name is what ties this class to the file and must match what sdbbuild wrote;
// the C++ name is free. The number after a field's type is its requirement flag: shaderName has 1,
// uvSet has 0, and that difference decides which outcome the test expects.
PALVOREN_DEFINE_CLASS(Resource, "_sSerial::_sResource", Lib_sSerial,
                      PALVOREN_VALUE(name, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(fullName, "palvoren::String", 0, ""))
PALVOREN_DEFINE_CLASS(Texture, "_sSerial::_sTexture", Lib_sSerial)

#if defined(LACKING_UVSET)
#define UVSET_FIELD
#else
#define UVSET_FIELD PALVOREN_VALUE(uvSet, "u8", 0, u8(0)),
#endif
#if defined(LACKING_SHADERNAME)
#define SHADERNAME_FIELD
#else
#define SHADERNAME_FIELD PALVOREN_VALUE(shaderName, "palvoren::String", 1, ""),
#endif
PALVOREN_DEFINE_CLASS(State, "_sSerial::_sState", Lib_sSerial,
                      PALVOREN_VALUE(fillType, "u8", 0, u8(0)), PALVOREN_VALUE(alphaRef, "u8", 0, u8(0)),
                      PALVOREN_VALUE(depthTest, "u8", 0, u8(1)), PALVOREN_VALUE(depthBias, "s8", 0, s8(0)),
                      PALVOREN_VALUE(depthBiasRate, "f32", 0, 1.0f), PALVOREN_VALUE(depthBiasSlope, "f32", 0, 0.0f),
                      PALVOREN_VALUE(cullMode, "u8", 0, u8(1)), PALVOREN_VALUE(lightingModel, "u8", 0, u8(1)),
                      PALVOREN_VALUE(maxInfluence, "u8", 0, u8(0)),
                      UVSET_FIELD
                      PALVOREN_VALUE(blendMode, "u8", 0, u8(0)), PALVOREN_VALUE(blendSrc, "u8", 0, u8(4)),
                      PALVOREN_VALUE(blendDst, "u8", 0, u8(5)), PALVOREN_VALUE(shininess, "f32", 0, 20.0f),
                      PALVOREN_VALUE(opacity, "u8", 0, u8(255)),
                      PALVOREN_VALUE(ambient, "_sColor8", 0, _sColor8(0u)),
                      PALVOREN_VALUE(diffuse, "_sColor8", 0, _sColor8(0u)),
                      PALVOREN_VALUE(specular, "_sColor8", 0, _sColor8(0u)),
                      PALVOREN_VALUE(emission, "_sColor8", 0, _sColor8(0u)),
                      PALVOREN_VALUE(constant, "_sColor8", 0, _sColor8(0u)),
                      PALVOREN_VALUE(shaderDesc, "u32", 1, vud::ULong(0u)),
                      PALVOREN_VALUE(extraShaderDesc, "u32", 1, vud::ULong(0u)),
                      SHADERNAME_FIELD
                      PALVOREN_LINKS(texture, "_sTexture", 0), PALVOREN_LINKS(textureRef, "_sTexture", 0),
                      PALVOREN_VALUE(shaderParameter0, "_sVector4d", 0, _sVector4d::zero),
                      PALVOREN_VALUE(shaderParameter1, "_sVector4d", 0, _sVector4d::zero),
                      PALVOREN_ARRAY(userParameter, "_sParameter", 0))
PALVOREN_DEFINE_CLASS(Database, "_sSerial::_sSceneDatabase", Lib_sSerial, PALVOREN_LINKS(state, "_sState", 0))

}  // namespace lacking

namespace {

// One body serves both builds: the tool writes a database, the small classes read it, and
// LACKING_FIELD picks whether a refusal or a partly filled state is expected.
TEST(LackingStateField, ReadsWhatTheClassHas) {
  vrtest::TempDir dir;
  // Most values differ from the defaults in State's table (lighting 3 against 1, cull 2 against 1,
  // alpharef 9 against 0), so a value that was not read shows up as a mismatch.
  const std::string recipe = "material m lighting 3 fill 1 alpharef 9 cull 2 emission 10203040 shader fancy desc 7\n";
  dir.write("m.txt", std::vector<unsigned char>(recipe.begin(), recipe.end()));
  // The tool runs as a process of its own because it writes with the engine's records, whose class
  // names this program has taken for its own classes.
  vrtest::ChildProcess tool(SDBBUILD_PATH, {dir.file("m.txt"), dir.file("m.efo")}, {}, {});
  ASSERT_EQ(tool.waitExit(300), 0) << tool.errors();

  palvoren::Serializer s;
  palvoren::Object* root = nullptr;
  const std::string said = vrtest::captureStderr([&] { root = s.deserialize(dir.file("m.efo").c_str()); });
  // LACKING_FIELD only selects the expectation. The row itself is dropped by LACKING_UVSET or
  // LACKING_SHADERNAME, so the build has to define the matching pair.
  const std::string lacking = LACKING_TEXT(LACKING_FIELD);
  if (lacking == "shaderName") {
    // A missing required field yields no root at all, not a state with a default in that place, so
    // there is nothing to unlink before returning.
    EXPECT_EQ(root, nullptr);
    EXPECT_NE(said.find("in class [_sSerial::_sState] : required field [shaderName] missing."), std::string::npos)
        << said;
    return;
  }
  // Stops a build that passes some third field name, which would otherwise run the uvSet checks
  // without meaning to.
  ASSERT_EQ(lacking, "uvSet");
  auto* db = lacking::Database::dynamicCast(root);
  ASSERT_NE(db, nullptr) << said;
  ASSERT_EQ(db->state.getSize(), 1);
  const lacking::State* m = db->state[0];
  EXPECT_STREQ(m->name.c_str(), "m");
  EXPECT_EQ(m->lightingModel, 3);
  EXPECT_EQ(m->fillType, 1);
  EXPECT_EQ(m->alphaRef, 9);
  EXPECT_EQ(m->cullMode, 2);
  // The file holds uvSet 0, blendMode 0, blendSrc 4, blendDst 5, one byte each. If the byte of
  // uvSet were not consumed, the later fields would shift by one and blendDst would read 4.
  EXPECT_EQ(m->blendDst, 5);  // read after the skipped field
  EXPECT_EQ(m->emission, (ov::_sSerial::_sColor8{0x10, 0x20, 0x30, 0x40}));
  // The default in this program's table is _sColor8(0u), so the four 255s can only have come from
  // the file.
  EXPECT_EQ(m->constant, (ov::_sSerial::_sColor8{255, 255, 255, 255}));  // as the builder wrote it
  EXPECT_STREQ(m->shaderName.c_str(), "fancy");
  EXPECT_EQ(m->shaderDesc.get(), 7u);
  // Gives back the reference that deserialize returned, after the last use of db and m.
  root->unlink();
}

}  // namespace

}  // namespace lacking_field_test
