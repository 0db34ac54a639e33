// The extra shader list's rows, the installers of the model callbacks, and
// the callbacks on the recording GL: what they write and in which order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "game/presentation/ExtraShader.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/presentation/tests/PresentationTest.h"

namespace shader_constant_test {

namespace {

using ov::_sRender;
using ov::GLRecorder;

// A row is complete only with its fourth token, and any whitespace separates tokens, line ends
// included. Seven tokens therefore give one row, and the three left over are dropped without
// failing the parse. Empty text is accepted and gives no rows.
TEST(ExtraShaderList, TokensMakeRowsOfFour) {
  struct Case {
    std::string text;
    bool accepted;
    std::vector<std::string> shaders;  // token 1 of each row
  };
  // The two lengths sit on either side of the token limit: 1023 characters still make a row, 1024
  // refuse the whole list, even the good row parsed before it.
  const std::string long1023(1023, 'a'), long1024(1024, 'a');
  const Case cases[] = {
      {"s1 v1 p1 r1 s2 v2 p2", true, {"s1"}},          // seven tokens: one row
      {"s1 v1\np1 r1\n", true, {"s1"}},                 // a row over two lines
      {"\t s1 v1 p1 r1\r\n s2 v2 p2 r2 ", true, {"s1", "s2"}},
      {"", true, {}},
      {long1023 + " v p r", true, {long1023}},
      {"s1 v1 p1 r1 " + long1024 + " v p r", false, {}},  // nothing of the list
  };
  for (const Case& c : cases) {
    std::vector<ShaderSetting> rows;
    EXPECT_EQ(ExtraShader::parseShaderSettings(c.text.data(), c.text.size(), rows), c.accepted) << c.text.size();
    // Fatal on a mismatch, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), c.shaders.size()) << c.text.size();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].shader, c.shaders[i]);
  }
  // Four distinct tokens pin the column order: shader, vertex, pixel, reserved.
  std::vector<ShaderSetting> rows;
  const std::string text = "s v p r";
  ASSERT_TRUE(ExtraShader::parseShaderSettings(text.data(), text.size(), rows));
  EXPECT_EQ(rows[0].vertex, "v");
  EXPECT_EQ(rows[0].pixel, "p");
  EXPECT_EQ(rows[0].reserved, "r");
}

// The result stays true when the list file can't be found, and comparing against a one-line vector
// also rules out any further message.
TEST(ExtraShaderList, AMissingListIsNoError) {
  vrtest::ConsoleCapture console;
  EXPECT_TRUE(ExtraShader::init("/nonexistent/extraShader/Cg/shaderList.txt", "vs", "ps"));
  EXPECT_EQ(console.lines(), std::vector<std::string>{"[ExtraShader] warning: can not find shader setting file."});
}

// Stands in as an address to compare; its empty body makes it harmless if a draw ever runs it.
void callback(void*) {}
int g_argument = 0;

class ModelCallbacks : public vrtest::PresentationTest {
 protected:
  // Gives each quad a material of its own, so an installer's reach can be checked state by state.
  // The braced list is evaluated left to right, so the counter rises before the material name
  // reads it: header(2) on a new fixture makes quad1 with state1, quad2 with state2, and names
  // itself header2.
  ov::sdb::_sShapeHeader* header(int shapes) {
    std::vector<ov::sdb::Part> parts;
    for (int i = 0; i < shapes; ++i) {
      parts.push_back({b.addQuad("quad" + std::to_string(++made)), b.addMaterial("state" + std::to_string(made))});
    }
    ov::sdb::_sShapeHeader* h = b.addShapeHeader("header" + std::to_string(made), parts);
    h->initialize();
    return h;
  }
  // The fixture owns the model. Holding it through unique_ptr keeps the returned pointer valid
  // when the vector grows.
  ov::_sStandardModel* model(ov::sdb::_sShapeHeader* h) {
    models.push_back(std::make_unique<ov::_sStandardModel>());
    models.back()->initialize(h);
    models.back()->entryWorldMatrix(&world);
    return models.back().get();
  }
  // True only when all four marks are present: callback, argument, user data and the user draw
  // flag.
  static bool installed(const ov::sdb::_sState& s) {
    return s.fpCallBack == &callback && s.pCallBackData == &g_argument && s.pUserData == &SUD_SCSR &&
           (s.ulStateFlags & ov::sdb::_sState::FLAG_USER_DRAW) != 0;
  }

  ov::sdb::SceneBuilder b{"callbacks"};
  std::vector<std::unique_ptr<ov::_sStandardModel>> models;
  ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
  int made = 0;
};

TEST_F(ModelCallbacks, StateInstallers) {
  ov::sdb::_sShapeHeader* two = header(2);
  ov::sdb::_sShapeHeader* one = header(1);
  // Installing through a model reaches every state of its own shape header and no others, so the
  // state of the second header stays bare until the whole database is walked.
  setStateCallBackByModel(model(two), &callback, &g_argument, &SUD_SCSR);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(installed(*two->getShape(i)->state)) << i;
  EXPECT_FALSE(installed(*one->getShape(0)->state));
  setStateCallBackByDB(b.database(), &callback, &g_argument, &SUD_SCSR);
  for (s32 i = 0; i < b.database()->getStateNumber(); ++i) EXPECT_TRUE(installed(*b.database()->getState(i))) << i;

  // Only callback and argument.
  ov::sdb::_sShapeHeader* three = header(1);
  setStateCallBack(model(three), &callback, &g_argument);
  const ov::sdb::_sState& s = *three->getShape(0)->state;
  EXPECT_EQ(s.fpCallBack, &callback);
  EXPECT_EQ(s.pUserData, nullptr);
  EXPECT_EQ(s.ulStateFlags & ov::sdb::_sState::FLAG_USER_DRAW, 0u);

  // A database without states, a header without shapes: nothing.
  ov::sdb::SceneBuilder empty{"empty"};
  setStateCallBackByDB(empty.database(), &callback, &g_argument, &SUD_SCSR);
  EXPECT_EQ(empty.database()->getStateNumber(), 0);
  ov::sdb::_sShapeHeader* none = b.addShapeHeader("none", {});
  ov::_sStandardModel* bare = model(none);
  setStateCallBackByModel(bare, &callback, &g_argument, &SUD_SCSR);
  setStateCallBackByModel(nullptr, &callback, &g_argument, &SUD_SCSR);
}

// Here the marks land on the model itself rather than on the states of its shapes.
TEST_F(ModelCallbacks, ModelInstaller) {
  ov::_sStandardModel* m = model(header(1));
  setModelCallBackByModel(m, &callback, &g_argument, &SUD_NDSR);
  EXPECT_EQ(m->pCallBack, &callback);
  EXPECT_EQ(m->pCallBackData, &g_argument);
  EXPECT_NE(m->ulFlags & ov::_sModel::FLAG_USER_DRAW, 0u);
  EXPECT_EQ(m->getUserData(), &SUD_NDSR);
}

// The sky dome on the shadow-map layer draws and changes nothing; elsewhere
// it takes the state's culling and blending and its polygon offset only
// when that differs from the cache.
TEST_F(ModelCallbacks, SkyDomeState) {
  vrtest::PresentationStack stack;
  ov::sdb::_sShapeHeader* h = header(1);
  ov::sdb::_sState* s = h->getShape(0)->state;
  s->cullMode = 2;
  s->depthBias = 3;
  s->depthBiasRate = 1.5f;  // trunc(4.5) = 4: units -8
  s->depthBiasSlope = 0.25f;
  _sRender::setCurrentState(s);
  // The recorder starts after the current state is set, so the empty call list below speaks for
  // the callback alone.
  GLRecorder recorder;
  // The cached bias and slope are set to differ from the state's 3 and 0.25, which forces the
  // first callback on layer 8 to send the polygon offset.
  _sRender::bk_slDepthBias = 0;
  _sRender::bk_fDepthBiasSlope = 0;
  _sRender::bk_CullMode = 1;
  ov::_sScene::pCurrentSceneManager = stack.layer(11);
  procCallBackSkyDome(nullptr);
  EXPECT_TRUE(recorder.calls.empty());
  ov::_sScene::pCurrentSceneManager = stack.layer(8);
  procCallBackSkyDomeN(nullptr);
  EXPECT_EQ(recorder.count(GLRecorder::text("glDisable", GL_CULL_FACE)), 1u);
  EXPECT_EQ(recorder.count(GLRecorder::text("glPolygonOffset", -0.25f, -8.0f)), 1u);
  // Cleared so that the count covers the second call alone: the cache now matches the state, and
  // no offset is sent.
  recorder.calls.clear();
  procCallBackSkyDomeN(nullptr);
  EXPECT_EQ(recorder.countOf("glPolygonOffset"), 0u);
  // Both globals point at objects that end with this test, the stack's layer and the builder's
  // state, so they are reset before later tests can read them.
  ov::_sScene::pCurrentSceneManager = nullptr;
  _sRender::setCurrentState(nullptr);
}

// A handle its program lacks writes nothing.
TEST(ShaderConstantParam, AnAbsentParameterWritesNothing) {
  GLRecorder recorder;
  ov::_sShaderConstantTable table;
  table.initialize("", true);
  acpShaderConstantParam handle;
  handle.m_pTable = &table;
  // Index -1 marks a parameter the program lacks; both the single and the array setter must then
  // return without a GL call.
  handle.m_param.index = -1;
  handle.set({1, 2, 3, 4});
  const ov::_sSerial::_sVector4d four[4] = {};
  handle.setArray(4, four);
  EXPECT_TRUE(recorder.calls.empty());
  // The same handle with a valid index makes exactly one GL call, which proves that the silence
  // above came from the index and not from the table or the recorder.
  handle.m_param.index = 5;
  handle.set({1, 2, 3, 4});
  EXPECT_EQ(recorder.calls.size(), 1u);
}

}  // namespace

}  // namespace shader_constant_test
