// Models: creation values, transparency and colours, switches, binding to a
// shape header made by the scene builder, the handler maps and their override
// arrays, and the instance matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Model.h"

namespace model_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sScene;
using ov::_sStandardModel;
using ov::_sVertexBlendModel;
using ov::_sSerial::_sMatrix34;

// One flag for each of the seven setters called in setEveryOverride, so a model's whole ulFlags
// can be compared after a full round of overrides. A category added to that helper needs its flag
// here too, or the equality in HandlerSettersNeedTheArrays fails.
constexpr u32 kOverrideBits = _sModel::FLAG_UV_OFFSET_BY_HANDLER | _sModel::FLAG_ALPHA_BY_HANDLER |
                              _sModel::FLAG_AMBIENT_BY_HANDLER | _sModel::FLAG_DIFFUSE_BY_HANDLER |
                              _sModel::FLAG_SPECULAR_BY_HANDLER | _sModel::FLAG_EMISSION_BY_HANDLER |
                              _sModel::FLAG_CONSTANT_BY_HANDLER;

// A database with two shape headers: "body" (states "skin" and "cloth", the
// latter with textures "t0" and "t1") and "plain" (state "skin", flagged to
// draw without fog, sort group 7).
class ModelTest : public testing::Test {
 protected:
  // The order of the calls fixes the numbers used below: "body" is header 0 and "plain" header 1
  // in the database, while inside "body" the states and textures get handlers 0 and 1 in the order
  // listed here. Swapping two entries changes the expected handlers.
  ModelTest() : b("models") {
    _sTexture* t0 = b.addTexture("t0", b.addImage("i0", ov::dds::dxtHeader('1', 4, 4, 1)));
    _sTexture* t1 = b.addTexture("t1", b.addImage("i1", ov::dds::dxtHeader('1', 4, 4, 1)));
    _sState* skin = b.addMaterial("skin");
    _sState* cloth = b.addMaterial("cloth", {.fillType = 2, .textures = {t0, t1}});
    body = b.addShapeHeader("body", {{b.addQuad("q0"), skin}, {b.addQuad("q1"), cloth}}, 0, 3);
    plain = b.addShapeHeader("plain", {{b.addQuad("q2"), skin}}, _sShapeHeader::FLAG_NO_FOG, 7);
  }

  // Sets every override category through handler h.
  static void setEveryOverride(_sModel& m, s32 h) {
    // The values differ from the defaults and from one another (no byte occurs in two of the
    // colours), so a setter that writes into another category's array shows up when the values are
    // read back.
    m.setAlphaByHandler(9, h);
    m.setUVOffsetByHandler({0.5f, 0.25f}, h);
    m.setAmbientColorByHandler(_sColor8(0x01020304u), h);
    m.setDiffuseColorByHandler(_sColor8(0x05060708u), h);
    m.setSpecularColorByHandler(_sColor8(0x090A0B0Cu), h);
    m.setEmissionColorByHandler(_sColor8(0x0D0E0F10u), h);
    m.setConstantColorByHandler(_sColor8(0x11121314u), h);
  }
  // Every override of handler h is at its default.
  static void expectDefaults(const _sModel& m, s32 h) {
    // Also called for handler -1 and for a model without arrays, so the getters have to answer
    // with a default where there is no element to return.
    EXPECT_EQ(m.getAlphaByHandler(h), 255);
    EXPECT_EQ(m.getUVOffsetByHandler(h), _sVector2d(0, 0));
    EXPECT_EQ(m.getAmbientColorByHandler(h), _sColor8::white);
    EXPECT_EQ(m.getDiffuseColorByHandler(h), _sColor8::white);
    EXPECT_EQ(m.getSpecularColorByHandler(h), _sColor8::white);
    EXPECT_EQ(m.getEmissionColorByHandler(h), _sColor8::white);
    EXPECT_EQ(m.getConstantColorByHandler(h), _sColor8::white);
  }

  SceneBuilder b;
  _sShapeHeader* body;
  _sShapeHeader* plain;
};

TEST_F(ModelTest, ANewModel) {
  _sStandardModel m;
  EXPECT_EQ(m.ulFlags, 0u);
  EXPECT_FLOAT_EQ(m.getTransparency(), 1.0f);
  EXPECT_EQ(m.getFilterColor(), _sColor8::white);
  EXPECT_EQ(m.getEffectColor(), _sColor8::zero);
  for (u8 set = 0; set < _sModel::kUVSets; ++set) {
    EXPECT_EQ(m.getUVScale(set), _sVector2d(1, 1));
    EXPECT_EQ(m.getUVOffset(set), _sVector2d(0, 0));
  }
  EXPECT_EQ(m.getBlendMode(), _sScene::BLEND_ADD);
  EXPECT_EQ(m.getBlendFactorSrc(), _sScene::BLEND_SRC_ALPHA);
  EXPECT_EQ(m.getBlendFactorDst(), _sScene::BLEND_INV_SRC_ALPHA);
  // The fixture's headers do have these names, but this model is bound to none of them: the lookup
  // has to cope with a null map and answer -1.
  EXPECT_EQ(m.getColorHandler("skin"), -1);
  EXPECT_EQ(m.getUVHandler("t0"), -1);
  EXPECT_EQ(m.pColorHandlerMap, nullptr);
  EXPECT_FALSE(m.isAvailable());
  EXPECT_FALSE(m.isVertexBlendModel());
  EXPECT_EQ(m.getInstanceWorldMatrixList(), nullptr);

  _sVertexBlendModel skinned;
  // The vertex-blend bit comes from construction, not from binding, and there is no matrix list
  // until one is handed to the model.
  EXPECT_EQ(skinned.ulFlags, _sModel::FLAG_VERTEX_BLEND);
  EXPECT_TRUE(skinned.isVertexBlendModel());
  EXPECT_EQ(skinned.getVertexBlendMtxList(), nullptr);
  EXPECT_EQ(skinned.getVertexBlendMtxNumber(), 0u);
}

TEST_F(ModelTest, TransparencyIsTheFilterAlpha) {
  struct Case {
    f32 t;
    u8 alpha;
  };
  // The alpha byte is t * 255 cut off, not rounded: 0.5 gives 127.5 and so 127, 0.999 gives
  // 254.745 and so 254, 0.004 gives 1.02 and so 1.
  for (const Case& c : {Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0}, Case{0.999f, 254}, Case{0.004f, 1}}) {
    SCOPED_TRACE(c.t);
    _sModel m;
    m.setTransparency(c.t);
    EXPECT_EQ(m.getFilterColor().a, c.alpha);
    // The getter works back from the stored byte, so the value set is not returned exactly: 0.5 is
    // kept as 127 and reads as about 0.498.
    EXPECT_FLOAT_EQ(m.getTransparency(), c.alpha * 0.003921569f);
  }
  _sModel m;
  m.setTransparency(0.5f);
  m.setFilterColor(_sColor8(10, 20, 30, 200));
  EXPECT_EQ(m.getFilterColor(), _sColor8(10, 20, 30, 127)) << "the filter colour keeps the transparency";
  m.setEffectColor(_sColor8(1, 2, 3, 4));
  EXPECT_EQ(m.getEffectColor(), _sColor8(1, 2, 3, 4));
}

TEST_F(ModelTest, SwitchesAndTheirBits) {
  struct Switch {
    const char* name;
    void (_sModel::*enable)(bool);
    bool (_sModel::*reader)() const;  // null: no reader
    u32 bit;
    // For the view matrix and fog the sense is reversed, so a flag word of 0 means that both are
    // in use.
    bool bitMeansOff;  // the bit is set by enable(false)
  };
  const Switch switches[] = {
      {"view matrix", &_sModel::enableUseViewMatrix, &_sModel::isEnableUseViewMatrix, 0x80, true},
      {"fog", &_sModel::enableUseFog, &_sModel::isEnableUseFog, 0x200, true},
      {"inverted cull mode", &_sModel::enableInvCullMode, &_sModel::isEnableInvCullMode, 0x400, false},
      {"effect colour", &_sModel::enableEffectColor, &_sModel::isEnableEffectColor, 0x20, false},
      {"forced alpha", &_sModel::enableForcedAlpha, nullptr, 0x8, false},
      {"filter colour", &_sModel::enableFilterColor, nullptr, 0x10, false},
      {"user draw", &_sModel::enableUserDraw, nullptr, 0x8000, false},
      {"hide", &_sModel::enableHide, nullptr, 0x10000, false},
      {"forced blend mode", &_sModel::enableForcedBlendMode, nullptr, 0x4000, false},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    _sModel m;
    // Starting with one unrelated bit set exposes a switch that assigns the whole word instead of
    // changing its own bit.
    m.ulFlags = _sModel::FLAG_AVAILABLE;
    for (bool on : {true, false, true}) {
      (m.*s.enable)(on);
      // Worked through: fog on is true != true, so bit 0x200 must be clear; hide on is true !=
      // false, so bit 0x10000 must be set.
      EXPECT_EQ((m.ulFlags & s.bit) != 0, on != s.bitMeansOff);
      EXPECT_EQ(m.ulFlags & ~s.bit, _sModel::FLAG_AVAILABLE) << "no other bit moves";
      if (s.reader != nullptr) {
        EXPECT_EQ((m.*s.reader)(), on);
      }
    }
  }
}

TEST_F(ModelTest, InitializeBindsTheHeader) {
  _sModel m;
  m.initialize(body);
  EXPECT_TRUE(m.isAvailable());
  EXPECT_EQ(m.getShapeHeader(), body);
  EXPECT_STREQ(m.getName(), "body");
  EXPECT_EQ(m.getName(), body->name.c_str()) << "the header's text, not a copy";
  EXPECT_EQ(m.getSortGroup(), 3);
  EXPECT_TRUE(m.isEnableUseFog());
  EXPECT_EQ(m.getColorHandler("skin"), 0);
  EXPECT_EQ(m.getColorHandler("cloth"), 1);
  // A mere prefix of "cloth" must not match; names are compared whole.
  EXPECT_EQ(m.getColorHandler("clot"), -1);
  EXPECT_EQ(m.getUVHandler("t0"), 0);
  EXPECT_EQ(m.getUVHandler("t1"), 1);
  // State names and texture names are looked up separately, so a state's name finds no UV handler.
  EXPECT_EQ(m.getUVHandler("skin"), -1);
  ASSERT_NE(m.pAlphaList, nullptr);
  // Alpha follows the number of states and UV offsets the number of textures. Both are 2 for this
  // header; the rebinding to "plain" and the repeated names further down tell the two sizes apart.
  EXPECT_EQ(m.pAlphaList->size(), 2u);
  EXPECT_EQ(m.pUVOffsetList->size(), 2u);
  for (s32 h = 0; h < 2; ++h) expectDefaults(m, h);

  _sModel foggy;
  foggy.initialize(plain);
  EXPECT_FALSE(foggy.isEnableUseFog()) << "a header with flag 0x100 draws without fog";
  EXPECT_EQ(foggy.getSortGroup(), 7);

  // This empties the name of `body` itself, as header 0 is the same object. It has to come after
  // the checks above that read "body" from it.
  b.database()->shapeHeader[0]->name.set("");
  _sModel unnamed;
  unnamed.initialize(b.database(), 0);
  EXPECT_EQ(unnamed.getShapeHeader(), body);
  EXPECT_EQ(unnamed.getName(), nullptr) << "an empty name gives no text";
}

TEST_F(ModelTest, InitializeRefusesWhatIsNotThere) {
  vrtest::ConsoleCapture console;
  struct Case {
    const char* name;
    _sSceneDatabase* database;
    s32 index;
  };
  // Index 2 equals the number of headers and is thus the first one out of range; -1 covers the
  // other end, since the index is signed.
  for (const Case& c : {Case{"no database", nullptr, 0}, Case{"index past the headers", b.database(), 2},
                        Case{"negative index", b.database(), -1}}) {
    SCOPED_TRACE(c.name);
    // Without this a message printed by an earlier case would satisfy the check for the current
    // one.
    console.clear();
    _sModel m;
    m.initialize(c.database, c.index);
    EXPECT_FALSE(m.isAvailable());
    EXPECT_EQ(m.getShapeHeader(), nullptr);
    EXPECT_TRUE(console.contains("[_sModel] err: initialize() finds no shape header"));
  }
  _sModel m;
  m.initialize(static_cast<_sShapeHeader*>(nullptr));
  EXPECT_EQ(m.ulFlags, 0u);
  EXPECT_TRUE(console.contains("[_sModel] err: initialize() without a shape header."));

  // A refused initialize leaves the model usable: the same object binds normally afterwards.
  m.initialize(b.database(), 1);
  EXPECT_EQ(m.getShapeHeader(), plain);
}

TEST_F(ModelTest, HandlerSettersNeedTheArrays) {
  _sModel m;
  // No arrays exist yet, so the setters must neither write nor raise their flag; a raised flag
  // would announce overrides that have no storage.
  setEveryOverride(m, 0);
  EXPECT_EQ(m.ulFlags, 0u) << "a model never initialized changes nothing";
  expectDefaults(m, 0);

  m.initialize(body);
  const u32 bound = m.ulFlags;
  // With two states and two textures the valid handlers are 0 and 1, so -1 and 2 are the nearest
  // ones outside on either side.
  setEveryOverride(m, -1);
  setEveryOverride(m, 2);
  EXPECT_EQ(m.ulFlags, bound) << "handlers outside the arrays store nothing";
  expectDefaults(m, -1);
  // The getter returns a reference even for a bad handler. The 3 written here must not be seen by
  // the next call, which has to read 255 again, so the default cannot simply be a shared variable
  // left as it was last written.
  m.getAlphaByHandler(-1) = 3;  // a writable default, not an element
  expectDefaults(m, -1);

  setEveryOverride(m, 1);
  // The bits belong to the model as a whole and not to a handler: overriding handler 1 raises them
  // although handler 0 stays at its defaults.
  EXPECT_EQ(m.ulFlags, bound | kOverrideBits);
  EXPECT_EQ(m.getAlphaByHandler(1), 9);
  EXPECT_EQ(m.getUVOffsetByHandler(1), _sVector2d(0.5f, 0.25f));
  EXPECT_EQ(m.getAmbientColorByHandler(1).argb(), 0x01020304u);
  EXPECT_EQ(m.getDiffuseColorByHandler(1).argb(), 0x05060708u);
  EXPECT_EQ(m.getSpecularColorByHandler(1).argb(), 0x090A0B0Cu);
  EXPECT_EQ(m.getEmissionColorByHandler(1).argb(), 0x0D0E0F10u);
  EXPECT_EQ(m.getConstantColorByHandler(1).argb(), 0x11121314u);
  expectDefaults(m, 0);
  m.getDiffuseColorByHandler(0) = _sColor8::red;  // the non-const getters reach the element
  // The cast selects the const getter, which shows that both forms of the getter address the same
  // element.
  EXPECT_EQ(static_cast<const _sModel&>(m).getDiffuseColorByHandler(0), _sColor8::red);

  // Rebinding rebuilds the arrays at their defaults; the override bits stay.
  m.initialize(plain);
  // Since the bits outlive the arrays, a raised bit after a rebinding does not mean that a value
  // was set for the new header; handler 0 below reads its defaults.
  EXPECT_EQ(m.ulFlags & kOverrideBits, kOverrideBits);
  EXPECT_EQ(m.pAlphaList->size(), 1u);
  EXPECT_EQ(m.pUVOffsetList->size(), 0u);
  EXPECT_EQ(m.getColorHandler("cloth"), -1);
  expectDefaults(m, 0);
}

// A list repeating a name gives the name its last position, and the arrays
// one element per position so that every handler addresses an element. An
// empty name is entered under the empty text.
TEST_F(ModelTest, RepeatedAndEmptyNames) {
  // The lists are rewritten after the header was built, while it keeps its two quads. The handlers
  // and array sizes below therefore follow these name lists and not the number of shapes.
  body->stateNameList.setSize(4);
  body->stateNameList[0].set("skin");
  body->stateNameList[1].set("cloth");
  body->stateNameList[2].set("skin");
  body->stateNameList[3].set(nullptr);
  body->textureNameList.setSize(3);
  body->textureNameList[0].set("t0");
  body->textureNameList[1].set("t0");
  body->textureNameList[2].set("");

  _sModel m;
  m.initialize(body);
  EXPECT_EQ(m.getColorHandler("skin"), 2);
  EXPECT_EQ(m.getColorHandler("cloth"), 1);
  // A name set from null is found under "" just like one set from an empty string, as the UV
  // lookup below shows.
  EXPECT_EQ(m.getColorHandler(""), 3);
  EXPECT_EQ(m.getUVHandler("t0"), 1);
  EXPECT_EQ(m.getUVHandler(""), 2);
  // Four positions give three distinct names. Arrays sized by the map would have 3 elements, and
  // handler 3, that of the empty name, would point past their end.
  EXPECT_EQ(m.pColorHandlerMap->size(), 3u);
  EXPECT_EQ(m.pAlphaList->size(), 4u);
  EXPECT_EQ(m.pConstantList->size(), 4u);
  EXPECT_EQ(m.pUVOffsetList->size(), 3u);

  const s32 skin = m.getColorHandler("skin");
  m.setAlphaByHandler(17, skin);
  m.setEmissionColorByHandler(_sColor8::blue, skin);
  m.setUVOffsetByHandler({1, 2}, m.getUVHandler(""));
  EXPECT_EQ(m.getAlphaByHandler(skin), 17);
  EXPECT_EQ(m.getEmissionColorByHandler(skin), _sColor8::blue);
  EXPECT_EQ(m.getUVOffsetByHandler(2), _sVector2d(1, 2));
}

TEST_F(ModelTest, MatricesCallbacksAndInstances) {
  _sModel m;
  _sMatrix34 world = _sMatrix34::unit;
  m.setWorldMatrix(_sMatrix34::zero);  // nothing to copy into yet
  // The model keeps the address, not a copy: setWorldMatrix below writes through it into `world`,
  // which must therefore live as long as the model uses it.
  m.entryWorldMatrix(&world);
  _sMatrix34 moved = _sMatrix34::unit;
  moved.m[1][3] = 5;
  m.setWorldMatrix(moved);
  EXPECT_EQ(world, moved);
  EXPECT_EQ(m.getWorldMatrix(), &world);

  std::vector<int> calls;
  // With no callback set both calls must do nothing.
  m.precall();
  m.postcall();
  m.setCallBack([](void* d) { static_cast<std::vector<int>*>(d)->push_back(1); }, &calls);
  m.setPostCallBack([](void* d) { static_cast<std::vector<int>*>(d)->push_back(2); }, &calls);
  m.precall();
  m.postcall();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  // The maximum sizes the list and fills it with unit matrices; the number in use is set
  // separately and leaves the maximum alone. A maximum of 0 gives the list up, so a pointer
  // fetched earlier must not be used after that.
  m.setInstanceMaxNumber(3);
  ASSERT_NE(m.getInstanceWorldMatrixList(), nullptr);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(m.getInstanceWorldMatrixList()[i], _sMatrix34::unit);
  m.setInstanceNumber(2);
  EXPECT_EQ(m.getInstanceNumber(), 2u);
  EXPECT_EQ(m.getInstanceMaxNumber(), 3u);
  m.setInstanceMaxNumber(0);
  EXPECT_EQ(m.getInstanceWorldMatrixList(), nullptr);
  EXPECT_EQ(m.getInstanceMaxNumber(), 0u);
}

}  // namespace

}  // namespace model_test
