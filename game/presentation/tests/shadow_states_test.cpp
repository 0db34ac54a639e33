// The shadow roles through the recording GL: what a caster sets (colour
// mask, polygon offset by the bias select, alpha test), which callback a
// combined role runs on which layer, the layers the roles without
// self-shadow draw on, and the 24 installers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/tests/BankFixtures.h"

namespace shadow_states_test {

namespace {

using ov::GLRecorder;
using ov::_sRender;
using ov::_sSerial::_sState;

// One model of one quad, its state installed as a caster and receiver,
// drawn "now" by the engine (the render registers hold it); the shadow
// depth texture a record of GL name 5.
class ShadowStates : public vrtest::PresentationTest {
 protected:
  // The base fixture goes first, then the header is initialized before the model takes it. The
  // installer called on the model afterwards reaches the one state through the model's shapes,
  // giving it the callback, the descriptor and the user-draw flag that the casting tests rely on.
  void SetUp() override {
    PresentationTest::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
    state = b.addMaterial("state");
    auto* header = b.addShapeHeader("header", {{b.addQuad("quad"), state}});
    header->initialize();
    model.initialize(header);
    setStateShadowCasterReceiver(&model, false);
    shadowTexture = static_cast<ov::_sSerial::_sTexture*>(ov::_sSerial::_sTexture::getClassObject()->_create());
    // The name is written by hand, not generated by GL. It only has to be a number the test can
    // recognise in a recorded glBindTexture call.
    shadowTexture->glTextureID = 5;
    g_pShader->m_pShadowDepthTexture = shadowTexture;
  }
  // The engine's static registers and the shader's texture pointer outlive this fixture's members,
  // so they are cleared before the objects they point at go. The made-up texture name is zeroed
  // before the reference to the record is dropped.
  void TearDown() override {
    _sRender::setCurrentModel(nullptr);
    _sRender::setCurrentState(nullptr);
    ov::_sScene::pCurrentSceneManager = nullptr;
    g_pShader->m_pShadowDepthTexture = nullptr;
    shadowTexture->glTextureID = 0;
    shadowTexture->unlink();
    stack.reset();
    PresentationTest::TearDown();
  }
  // What a callback did on a layer (0: outside any layer's draw).
  enum Did { kNothing, kCast, kReceived, kPlain };
  // Stages one draw by hand and classifies it from the recorded calls. The callback gets a null
  // argument, so it has to work from the scene manager, model and state set here. The recorder
  // keeps this draw's calls until the next run, so a test can go on to inspect them.
  Did run(acpCallBack fn, int layer) {
    ov::_sScene::pCurrentSceneManager = layer != 0 ? stack->layer(layer) : nullptr;
    _sRender::initializeRenderStatus();
    _sRender::setCurrentModel(&model);
    _sRender::setCurrentState(state);
    // Cleared after the render status is reset, so that calls made by the preparation cannot be
    // mistaken for the callback's own.
    recorder.calls.clear();
    fn(nullptr);
    if (recorder.calls.empty()) return kNothing;
    // A caster is known by its very first call, the colour mask with all four channels off. This
    // also holds for a caster that then draws nothing, so kCast alone does not prove that depth
    // was written.
    if (recorder.calls.front() == GLRecorder::text("glColorMask", 0, 0, 0, 0)) return kCast;
    // Setting the border colour is what tells a receiver from a plain draw, since both make GL
    // calls without masking colour first.
    return recorder.countOf("glTexParameterfv") > 0 ? kReceived : kPlain;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  GLRecorder recorder;
  std::unique_ptr<vrtest::PresentationStack> stack;
  ov::sdb::SceneBuilder b{"shadow_states"};
  _sState* state = nullptr;
  ov::_sStandardModel model;
  ov::_sSerial::_sTexture* shadowTexture = nullptr;
};

TEST_F(ShadowStates, CastersOffsetTheirDepthByTheBiasSelectAndWriteNoColour) {
  // The first three values of a row after the select go into the state; factor and units are the
  // arguments expected in glPolygonOffset. In the third row the state's terms lower the base: 6 -
  // 0.5 gives factor 5.5, and units drop from 140 to 126, which is twice the truncated 7. An
  // untruncated 7.5 would not give 126 at that scale.
  struct Row {
    bool select;
    s8 bias;
    f32 rate, slope;
    f32 factor, units;
  };
  const Row rows[] = {
      {false, 0, 1, 0, 6, 140},      // the orthographic fit: ten times the shadow depth bias
      {true, 0, 1, 0, 6, 14},        // the trapezoid
      {false, 3, 2.5f, 0.5f, 5.5f, 126},  // the state's own bias trunc(7.5) and slope on top
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.select << " " << int(row.bias));
    // The select belongs to the shared shader object and the bias fields to the shared state, so
    // each row sets all four and inherits nothing from the row before.
    g_pShader->m_bShadowBiasSelect = row.select;
    state->depthBias = row.bias;
    state->depthBiasRate = row.rate;
    state->depthBiasSlope = row.slope;
    ASSERT_EQ(run(procCallBackSC, VRBSceneManager::kLayerShadowMap), kCast);
    // The whole call is compared as text, so factor and units must both match, and a count of one
    // also rules out a second offset.
    EXPECT_EQ(recorder.count(GLRecorder::text("glPolygonOffset", row.factor, row.units)), 1u);
    EXPECT_EQ(recorder.count(GLRecorder::text("glEnable", GL_POLYGON_OFFSET_FILL)), 1u);
    EXPECT_EQ(recorder.countOf("glColorMask"), 1u);  // and nothing turns it back on
  }
  // Punch-through casters test alpha at the state's reference.
  state->fillType = 1;
  // The reference is stored on a 0 to 255 scale and reaches GL as a fraction: 100 becomes 100 /
  // 255, about 0.39.
  state->alphaRef = 100;
  ASSERT_EQ(run(procCallBackSC, VRBSceneManager::kLayerShadowMap), kCast);
  EXPECT_EQ(recorder.count(GLRecorder::text("glEnable", GL_ALPHA_TEST)), 1u);
  EXPECT_EQ(recorder.count(GLRecorder::text("glAlphaFunc", GL_GREATER, 100.0f / 255.0f)), 1u);
}

// The colour mask goes out before the caster decides whether to draw, so run would report kCast
// here. The tests therefore compare the complete call list: the mask and nothing after it.
TEST_F(ShadowStates, BlendedStatesAndStatesWithoutTheUserFlagCastNothing) {
  state->fillType = 2;
  run(procCallBackSC, VRBSceneManager::kLayerShadowMap);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{GLRecorder::text("glColorMask", 0, 0, 0, 0)}));
  state->fillType = 0;
  // Clears the flag that the installer in SetUp had set, with the fill type back at opaque so that
  // only the missing flag can stop the cast.
  state->ulStateFlags &= ~_sState::FLAG_USER_DRAW;
  run(procCallBackSC, VRBSceneManager::kLayerShadowMap);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{GLRecorder::text("glColorMask", 0, 0, 0, 0)}));
  // The state's flag is still clear here, so the polygon offset seen next shows that either flag
  // is enough.
  model.enableUserDraw(true);  // the model's flag does as well
  run(procCallBackSC, VRBSceneManager::kLayerShadowMap);
  EXPECT_EQ(recorder.countOf("glPolygonOffset"), 1u);
}

TEST_F(ShadowStates, EachCombinedRoleCastsOnItsLayerAndDrawsItsOtherCallbackElsewhere) {
  constexpr int kMap = VRBSceneManager::kLayerShadowMap, kNoSelf = VRBSceneManager::kLayerShadowNoSelf,
                kFrame = VRBSceneManager::kLayerCastersNoSelf, kMain = VRBSceneManager::kLayerMain;
  // Each Did is the result expected on one of the four layers. For the roles without self-shadow
  // the fill type moves the last two: with fill 0 or 1 the shape draws on onFrame and not on
  // onMain, with fill 2 the other way round.
  struct Row {
    const char* name;
    acpCallBack fn;
    u8 fill;
    Did onMap, onNoSelf, onFrame, onMain;
  };
  const Row rows[] = {
      {"SCSR", procCallBackSCSR, 0, kCast, kReceived, kReceived, kReceived},
      {"SCSRLSG", procCallBackSCSRLSG, 0, kCast, kReceived, kReceived, kReceived},
      {"SCND", procCallBackSCND, 0, kCast, kPlain, kPlain, kPlain},
      {"SCNDLSG", procCallBackSCNDLSG, 0, kCast, kPlain, kPlain, kPlain},
      {"SR", procCallBackSR, 0, kReceived, kReceived, kReceived, kReceived},
      {"SRLSG", procCallBackSRLSG, 0, kReceived, kReceived, kReceived, kReceived},
      // Without self-shadow: opaque shapes on layer 10, blended ones on 8.
      {"SCSR_NS", procCallBackSCSR_NS, 0, kReceived, kCast, kReceived, kNothing},
      {"SCSR_NS blended", procCallBackSCSR_NS, 2, kReceived, kCast, kNothing, kReceived},
      {"SCSRLSG_NS", procCallBackSCSRLSG_NS, 1, kReceived, kCast, kReceived, kNothing},
      {"SCSRLSG_NS blended", procCallBackSCSRLSG_NS, 2, kReceived, kCast, kNothing, kReceived},
      {"SR_NS", procCallBackSR_NS, 0, kReceived, kReceived, kReceived, kNothing},
      {"SRLSG_NS blended", procCallBackSRLSG_NS, 2, kReceived, kReceived, kNothing, kReceived},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before the four runs because the _NS callbacks choose their layer by it; the other roles
    // are tried with fill 0 only.
    state->fillType = row.fill;
    EXPECT_EQ(run(row.fn, kMap), row.onMap);
    EXPECT_EQ(run(row.fn, kNoSelf), row.onNoSelf);
    EXPECT_EQ(run(row.fn, kFrame), row.onFrame);
    EXPECT_EQ(run(row.fn, kMain), row.onMain);
  }
  // The receivers bind the shadow depth texture on unit 7 with the far
  // depth as its border.
  state->fillType = 0;
  // Runs again because the recorder now holds the table's last draw, not this receiver's.
  run(procCallBackSR, kMain);
  EXPECT_EQ(recorder.count(GLRecorder::text("glBindTexture", GL_TEXTURE_2D, 5u)), 1u);
  const std::vector<std::string> border = recorder.callsOf("glTexParameterfv");
  ASSERT_EQ(border.size(), 1u);
  // A pointer argument is recorded as the word ptr, so this fixes the target and the parameter
  // name but not the border values themselves.
  EXPECT_EQ(border[0], GLRecorder::text("glTexParameterfv", GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, "ptr"));
  // This state's shader is in no row of the constant table: no matrix.
  for (const std::string& call : recorder.calls) EXPECT_EQ(call.rfind("glUniform", 0), std::string::npos) << call;
}

TEST_F(ShadowStates, TheInstallersPutEachRoleOnStatesOrModels) {
  // Most installers are overloads sharing one name. The parameter type of each field picks the
  // right overload when the table is filled, so the order of the entries in a row matters.
  struct Role {
    const char* name;
    void (*byDatabase)(ov::_sSerial::_sSceneDatabase*, bool);
    void (*byModelStates)(ov::_sModel*, bool);
    void (*byTreeStates)(ov::_sTree*, bool);
    void (*byName)(const char*, bool);
    void (*model)(ov::_sModel*, bool);
    void (*tree)(ov::_sTree*, bool);
    // The callback expected for the flag false and for the flag true. The descriptor is the same
    // for both.
    acpCallBack plain, lsg;
    const ShadowUserData* descriptor;
  };
  const Role roles[] = {
      {"caster and receiver", setStateShadowCasterReceiver, setStateShadowCasterReceiver,
       setStateShadowCasterReceiver, setStateShadowCasterReceiver, setModelShadowCasterReceiver,
       setModelShadowCasterReceiver, procCallBackSCSR, procCallBackSCSRLSG, &SUD_SCSR},
      {"caster", setStateShadowCaster, setStateShadowCaster, setStateShadowCaster, setStateShadowCaster,
       setModelShadowCaster, setModelShadowCaster, procCallBackSCND, procCallBackSCNDLSG, &SUD_SCND},
      {"receiver", setStateShadowReceiver, setStateShadowReceiver, setStateShadowReceiver, setStateShadowReceiver,
       setModelShadowReceiver, setModelShadowReceiver, procCallBackSR, procCallBackSRLSG, &SUD_NDSR},
      {"without self-shadow", setStateShadowCasterReceiverNoSelf, setStateShadowCasterReceiverNoSelf,
       setStateShadowCasterReceiverNoSelf, setStateShadowCasterReceiverNoSelf, setModelShadowCasterReceiverNoSelf,
       setModelShadowCasterReceiverNoSelf, procCallBackSCSR_NS, procCallBackSCSRLSG_NS, &SUD_SCSR_NS},
  };
  // A database of two states, a tree of one model on a third.
  ov::sdb::SceneBuilder db("installers");
  _sState* a = db.addMaterial("a");
  _sState* c = db.addMaterial("c");
  ov::_sSerial::_sSceneDatabase* database = db.database();
  ASSERT_NE(database, nullptr);
  // An installed state has the role's callback, no callback data, the role's own descriptor by
  // address, and the user-draw flag.
  auto expectState = [](const _sState* s, acpCallBack fn, const ShadowUserData* d, const char* how) {
    EXPECT_EQ(s->fpCallBack, fn) << how;
    EXPECT_EQ(s->pCallBackData, nullptr) << how;
    EXPECT_EQ(s->pUserData, d) << how;
    EXPECT_NE(s->ulStateFlags & _sState::FLAG_USER_DRAW, 0u) << how;
  };
  for (const Role& role : roles) {
    SCOPED_TRACE(role.name);
    for (bool flag : {false, true}) {
      const acpCallBack fn = flag ? role.lsg : role.plain;
      // Callback data is made non-null first, so that finding null afterwards proves the installer
      // cleared it.
      a->pCallBackData = c->pCallBackData = &model;
      role.byDatabase(database, flag);
      expectState(a, fn, role.descriptor, "database");
      expectState(c, fn, role.descriptor, "database");
      role.byModelStates(&model, flag);
      expectState(state, fn, role.descriptor, "model's states");
      // Wipes the model's callback and flag left by the previous pass; otherwise an installer that
      // set neither could still pass the checks below.
      model.setCallBack(nullptr, nullptr);
      model.enableUserDraw(false);
      role.model(&model, flag);
      EXPECT_EQ(model.pCallBack, fn);
      EXPECT_EQ(model.pCallBackData, nullptr);
      EXPECT_EQ(model.getUserData(), role.descriptor);
      EXPECT_NE(model.ulFlags & ov::_sModel::FLAG_USER_DRAW, 0u);
      // These null calls only have to return; no result is checked after them.
      role.byName(nullptr, flag);  // nothing to find: nothing happens
      role.byTreeStates(nullptr, flag);
      role.tree(nullptr, flag);
    }
  }
}

// The by-name forms find the database through the bank manager, which
// loads a missing one.
class ShadowStatesByName : public banktest::BankSuite {
 protected:
  // The global is cleared before the base fixture tears down, so it cannot be left pointing at a
  // bank manager that goes away there.
  void TearDown() override {
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
};

TEST_F(ShadowStatesByName, AMissingDatabaseIsLoadedAndItsStatesInstalled) {
  g_pBankManager = openSystem();
  // Called before anything else asks for the database, so the installer itself has to get it
  // loaded. The lookup that follows must then find states already carrying the receiver's
  // callback, in its true-flag form.
  setStateShadowReceiver("box.efo", true);
  ov::_sSerial::_sSceneDatabase* database = g_pBankManager->getSceneDatabase("box.efo", 0);
  ASSERT_NE(database, nullptr);
  // Without this the loop below would pass on an empty database.
  ASSERT_GT(database->getStateNumber(), 0);
  for (s32 i = 0; i < database->getStateNumber(); ++i) {
    const _sState* s = database->getState(i);
    EXPECT_EQ(s->fpCallBack, &procCallBackSRLSG);
    EXPECT_EQ(s->pUserData, &SUD_NDSR);
    EXPECT_NE(s->ulStateFlags & _sState::FLAG_USER_DRAW, 0u);
  }
  setStateShadowCaster("nothing_by_this_name.efo", false);  // nothing found: nothing changes
}

}  // namespace

}  // namespace shadow_states_test
