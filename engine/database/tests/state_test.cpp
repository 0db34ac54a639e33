// The render state: values after creation, the colour rule and the sort key
// after reading, whole-record copies, its texture links, and the class
// description a written state carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/ClassObject.h"
#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tests/ClassTable.h"
#include "testkit/TempDir.h"

namespace state_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sState;
using ov::_sSerial::_sTexture;
using ov::_sSerial::_sVector4d;
using recordtest::ClassEntry;
using recordtest::FieldEntry;

// Builds render-state records through their class object, changes them directly or by reading,
// cloning and writing, and compares the fields with literal tables. A record from make() starts
// with one reference, so each test ends by calling unlink() on what it made or cloned. The reading
// tests call postDeserialize() by hand with a chosen version, which exercises its rules without a
// file. Only the last test goes through a real file, where it inspects the class description
// rather than the values.
template <typename T>
T* make() {
  // _create() returns a more general pointer type, so the cast is unchecked; it holds because the
  // object comes from T's own class object.
  return static_cast<T*>(T::getClassObject()->_create());
}

TEST(State, ValuesAfterCreation) {
  _sState* s = make<_sState>();
  struct Row {
    const char* field;
    double value;
    double expected;
  };
  // Small integers, 32-bit values and descriptor handles all become double, which lets one table
  // hold them. Every value up to 32 bits converts exactly, so comparing with EXPECT_EQ loses
  // nothing.
  auto d = [](auto v) { return static_cast<double>(v); };
  const Row rows[] = {
      {"fillType", d(s->fillType), 0},          {"alphaRef", d(s->alphaRef), 0},
      {"depthTest", d(s->depthTest), 1},        {"depthBias", d(s->depthBias), 0},
      {"depthBiasRate", d(s->depthBiasRate), 1}, {"depthBiasSlope", d(s->depthBiasSlope), 0},
      {"cullMode", d(s->cullMode), 1},          {"lightingModel", d(s->lightingModel), 1},
      {"maxInfluence", d(s->maxInfluence), 0},  {"uvSet", d(s->uvSet), 0},
      {"blendMode", d(s->blendMode), 0},        {"blendSrc", d(s->blendSrc), 4},
      {"blendDst", d(s->blendDst), 5},          {"shininess", d(s->shininess), 20},
      {"opacity", d(s->opacity), 255},          {"shaderDesc", d(s->shaderDesc.get()), 0},
      {"extraShaderDesc", d(s->extraShaderDesc.get()), 0},
      {"texture", d(s->texture.getSize()), 0},  {"textureRef", d(s->textureRef.getSize()), 0},
      {"userParameter", d(s->userParameter.getSize()), 0},
      {"ulStateFlags", d(s->ulStateFlags), 0},  {"slSortKey", d(s->slSortKey), 0},
  };
  // A mismatch prints the field name and the loop goes on, so one run shows every wrong default.
  for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.field;
  EXPECT_EQ(s->ambient, (_sColor8{192, 192, 192, 255}));
  for (const _sColor8& white : {s->diffuse, s->specular, s->constant}) {
    EXPECT_EQ(white, (_sColor8{255, 255, 255, 255}));
  }
  EXPECT_EQ(s->emission, (_sColor8{0, 0, 0, 255}));
  EXPECT_STREQ(s->shaderName.c_str(), "");
  EXPECT_EQ(s->shaderParameter0, _sVector4d::zero);
  EXPECT_EQ(s->shaderParameter1, _sVector4d::zero);
  EXPECT_EQ(s->pShader, nullptr);
  EXPECT_EQ(s->fpCallBack, nullptr);
  EXPECT_EQ(s->pCallBackData, nullptr);
  EXPECT_EQ(s->fpPostCallBack, nullptr);
  EXPECT_EQ(s->pPostCallBackData, nullptr);
  EXPECT_EQ(s->pUserData, nullptr);
  s->unlink();
}

TEST(State, ColourRuleAfterReading) {
  // The emission and stored colours differ from each other and from white, so the resulting
  // constant colour tells which branch ran.
  const _sColor8 emission{10, 20, 30, 255};
  const _sColor8 stored{1, 2, 3, 4};
  struct Case {
    const char* name;
    int version;
    u8 lightingModel;
    _sColor8 constant;
  };
  // From version 0x20050222 on, the constant colour is replaced: by white for lighting model 3, by
  // the emission colour for models 1 and 2. One version lower, 0x20050221, the stored colour stays
  // even for model 3. The version is compared as a signed number, so -5 counts as old and not as a
  // huge new version.
  const Case cases[] = {
      {"this library, lighting model 3", 0x20050222, 3, {255, 255, 255, 255}},
      {"this library, lighting model 1", 0x20050222, 1, emission},
      {"lighting model 2", 0x7FFFFFFF, 2, emission},
      {"the version before", 0x20050221, 3, stored},
      {"version 0", 0, 1, stored},
      {"a negative version", -5, 1, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sState* s = make<_sState>();
    s->lightingModel = c.lightingModel;
    s->emission = emission;
    s->constant = stored;
    EXPECT_EQ(s->postDeserialize(c.version), 1);
    EXPECT_EQ(s->constant, c.constant);
    // Emission is only the source of the rule, so reading must leave it as it was.
    EXPECT_EQ(s->emission, emission);
    s->unlink();
  }
}

TEST(State, SortKeyIsTheSumOfTheFullNamesSignedBytes) {
  struct Case {
    const char* name;
    palvoren::String fullName;
    s32 key;
  };
  std::vector<Case> cases;
  // 97 + 98 + 99 = 294.
  cases.push_back({"abc", palvoren::String("abc"), 294});
  // The byte 0xFF counts as -1, which gives 96; summed as unsigned it would give 97 + 255 = 352.
  // The cast to a signed char type must not depend on the platform's plain char.
  cases.push_back({"a byte 0xFF", palvoren::String("a\xFF"), 97 - 1});
  cases.push_back({"empty", palvoren::String(""), 0});
  // A string that was never given characters must give the same key as an empty one.
  cases.push_back({"no characters at all", palvoren::String(), 0});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sState* s = make<_sState>();
    s->fullName = c.fullName;
    // A different short name shows that the key is taken from fullName alone.
    s->name.set("not the full name");
    // Version 0 is enough here, since the sort key does not depend on the version that enables the
    // colour rule.
    s->postDeserialize(0);
    EXPECT_EQ(s->slSortKey, c.key);
    s->unlink();
  }
}

// Serves as both callbacks, and its address also fills pShader, where the test needs just a
// recognisable non-null pointer to compare.
void drawNothing(void*) {}

TEST(State, CopiesShareTexturesAndTakeTheRunTimeSettings) {
  _sTexture* t = make<_sTexture>();
  _sState* s = make<_sState>();
  // Two slots with one filled: the copy must keep the length and the empty second slot as well as
  // the link.
  s->texture.setSize(2);
  s->texture.set(0, t);
  s->textureRef.setSize(1);
  s->textureRef.set(0, t);
  s->userParameter.setSize(1);
  s->userParameter[0].setName("gloss");
  s->pShader = reinterpret_cast<ov::_sShader*>(&drawNothing);
  s->fpCallBack = &drawNothing;
  s->pCallBackData = s;
  s->fpPostCallBack = &drawNothing;
  s->pPostCallBackData = t;
  s->pUserData = t;
  s->ulStateFlags = _sState::FLAG_USER_DRAW;
  s->slSortKey = 77;
  // Deep and shallow copies must agree on every point below; the texture links are shared even by
  // a deep copy.
  for (bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "deep" : "shallow");
    auto* c = static_cast<_sState*>(palvoren::ClassObject::clone(s, deep));
    // The lines below dereference the copy, so a failed clone has to end the test here.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pShader, s->pShader);
    EXPECT_EQ(c->fpCallBack, s->fpCallBack);
    EXPECT_EQ(c->pCallBackData, s->pCallBackData);
    EXPECT_EQ(c->fpPostCallBack, s->fpPostCallBack);
    EXPECT_EQ(c->pPostCallBackData, s->pPostCallBackData);
    EXPECT_EQ(c->ulStateFlags, s->ulStateFlags);
    // User data and the sort key belong to the one record: the source holds t and 77, while the
    // copy starts again with null and 0.
    EXPECT_EQ(c->pUserData, nullptr);
    EXPECT_EQ(c->slSortKey, 0);
    ASSERT_EQ(c->texture.getSize(), 2);
    EXPECT_EQ(c->texture[0], t);
    EXPECT_EQ(c->texture[1], nullptr);
    EXPECT_EQ(c->textureRef[0], t);
    ASSERT_EQ(c->userParameter.getSize(), 1);
    // User parameters are held by value, so even a shallow copy gets its own element with an equal
    // name.
    EXPECT_NE(&c->userParameter[0], &s->userParameter[0]);
    EXPECT_STREQ(c->userParameter[0].getName(), "gloss");
    // The links are not counted. The texture stays at the one reference from make(), however many
    // states point to it.
    EXPECT_EQ(t->getRefCount(), 1);
    c->unlink();
  }
  // Resizing the links and destroying the state leave the texture alone.
  s->texture.setSize(1);
  // Setting a new size drops the old links, even the one in a slot that still exists, so it has to
  // be set again.
  EXPECT_EQ(s->texture[0], nullptr);
  s->texture.set(0, t);
  EXPECT_EQ(t->getRefCount(), 1);
  s->unlink();
  EXPECT_EQ(t->getRefCount(), 1);
  t->unlink();
}

TEST(State, WrittenClassDescription) {
  vrtest::TempDir dir;
  auto* db = make<ov::_sSerial::_sSceneDatabase>();
  db->createState(1);
  const std::string path = dir.file("state.efo");
  ASSERT_TRUE(ov::_sSerial::_sSceneDatabase::write(db, path.c_str()));
  // The database can go before the check, because everything below is read from the file.
  db->unlink();
  recordtest::ClassTableReader reader(vrtest::readFile(path));
  const std::vector<ClassEntry> classes = reader.classes();
  const ClassEntry* state = nullptr;
  for (const ClassEntry& c : classes) {
    // The description is found by its registered name, which has no "ov::" in front. The pointer
    // stays valid because classes is not changed afterwards.
    if (c.name == "_sSerial::_sState") state = &c;
  }
  ASSERT_NE(state, nullptr);
  // name | requirement flag | storage size
  const std::vector<FieldEntry> expected = {
      {"fillType", 0, 1},        {"alphaRef", 0, 1},         {"depthTest", 0, 1},
      {"depthBias", 0, 1},       {"depthBiasRate", 0, 4},    {"depthBiasSlope", 0, 4},
      {"cullMode", 0, 1},        {"lightingModel", 0, 1},    {"maxInfluence", 0, 1},
      {"uvSet", 0, 1},           {"blendMode", 0, 1},        {"blendSrc", 0, 1},
      {"blendDst", 0, 1},        {"shininess", 0, 4},        {"opacity", 0, 1},
      {"ambient", 0, 4},         {"diffuse", 0, 4},          {"specular", 0, 4},
      {"emission", 0, 4},        {"constant", 0, 4},         {"shaderDesc", 1, 4},
      {"extraShaderDesc", 1, 4}, {"shaderName", 1, 0},       {"texture", 0, 0},
      {"textureRef", 0, 0},      {"shaderParameter0", 0, 16}, {"shaderParameter1", 0, 16},
      {"userParameter", 0, 0},
  };
  // The vectors are compared element by element, so order counts too: a field added, removed,
  // moved or resized fails here. Run-time members such as pShader, ulStateFlags and slSortKey must
  // not appear in the written description.
  EXPECT_EQ(state->fields, expected);
}

}  // namespace

}  // namespace state_test
