// Model drawing on the recording driver: material colours and opacity with
// the model's overrides, UV animation by handler, lights and camera in the
// object's space, blend matrices, fog, shader selection and the order of one
// shape's draw with its callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/tests/RecordedDraw.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstant.h"

namespace render_model_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sRender;
using ov::_sRenderModel;
using ov::_sStandardModel;
using ov::GLRecorder;
using Calls = std::vector<std::string>;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector4d;

// Compares the four components one by one within 1e-6, since the constants come out of float
// scaling and rotation. EXPECT rather than ASSERT lets one run report each wrong component,
// labelled with `what`.
void expectNear(const _sVector4d& got, const _sVector4d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
  EXPECT_NEAR(got.w, want.w, 1e-6f) << what;
}

// Turns 0..255 channels into the 0..1 floats the constants hold, so a red of 50 becomes about
// 0.196. Without `alpha` the fourth component is 0, which is what setMaterial writes for a state's
// own colours.
_sVector4d unit(const _sColor8& c, bool alpha) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha ? c.a / 255.0f : 0.0f};
}

// Has the void* signature of a shader's constant callback; the data pointer must be a C string.
// Writing into the active recorder's calls puts the mark in sequence with the GL calls.
void log(void* text) { GLRecorder::active()->calls.push_back(static_cast<const char*>(text)); }

// A header of two shapes: "skin" (opaque, its own five colours, opacity
// 200) and "cloth" (translucent, textures t0 and t1 on UV set 0 and t2 on
// set 1).
class RenderModelTest : public vrtest::RecordedDraw {
 protected:
  // The order follows the dependencies: textures need the image, cloth needs the textures, the
  // header needs meshes and materials, and the model takes the header only after it is
  // initialized.
  RenderModelTest() : b("models") {
    _sTextureImage* image = b.addImage("i", ov::dds::dxtHeader('1', 4, 4, 1));
    t0 = b.addTexture("t0", image);
    t1 = b.addTexture("t1", image);
    t2 = b.addTexture("t2", image, {.uvSetIndex = 1});
    // All channels differ from each other, so a colour written to the wrong constant or a swapped
    // channel shows up as a wrong number.
    skin = b.addMaterial("skin", {.ambient = {10, 20, 30, 40},
                                  .diffuse = {50, 60, 70, 80},
                                  .specular = {90, 100, 110, 120},
                                  .emission = {130, 140, 150, 160},
                                  .shininess = 7.5f,
                                  .opacity = 200});
    cloth = b.addMaterial("cloth", {.fillType = 2, .textures = {t0, t1, t2}});
    skinMesh = b.addQuad("q0", {.format = "P"});
    // The order fixes the shape indices the tests pass: 0 is the skin quad, 1 the cloth quad, and
    // 2 is already past the end.
    header = b.addShapeHeader("body", {{skinMesh, skin}, {b.addQuad("q1", {.format = "P"}), cloth}});
    EXPECT_TRUE(header->initialize());
    model.initialize(header);
    // Drops whatever the set-up recorded, so that a test counts its own GL calls.
    recorder.calls.clear();
  }
  // The current state index is static and a draw leaves it at the shape it drew, so it is put back
  // to 0 for the next test.
  ~RenderModelTest() override { _sRender::setCurrentStateIndex(0); }

  SceneBuilder b;
  _sTexture *t0, *t1, *t2;
  _sState *skin, *cloth;
  // Kept apart from the header because the draw test initializes this mesh's geometry and display
  // list itself and hands the list to drawShapeOnes.
  Mesh skinMesh;
  _sShapeHeader* header;
  _sStandardModel model;
  vrtest::ConsoleCapture console;
};

TEST_F(RenderModelTest, MaterialColoursAndOpacityWithTheModelsOverrides) {
  const _sColor8 handler{1, 2, 3, 4};
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything; the handler colour reaches
    // them as an argument instead.
    void (*setUp)(_sModel&, const _sColor8&);
    s32 shapeIndex;
    bool fromHandler;  // the colours are the handler's, alpha included
    // A value below 0 is no scale but a mark for the last case, whose filter differs per channel.
    f32 filter;        // scale of red, green and blue
    f32 opacity;
  };
  const Case cases[] = {
      {"no overrides: the state's colours with alpha 0 and its opacity", [](_sModel&, const _sColor8&) {}, 0, false, 1,
       200 / 255.0f},
      {"filter colour 128: colours x 128/255, alpha kept",
       [](_sModel& m, const _sColor8&) {
         m.enableFilterColor(true);
         m.setFilterColor({128, 128, 128, 255});
       },
       0, false, 128 / 255.0f, 200 / 255.0f},
      {"forced alpha with transparency 0.5",
       [](_sModel& m, const _sColor8&) {
         m.enableForcedAlpha(true);
         // Forced alpha takes its factor from the filter colour's alpha: 200/255 x 128/255 is
         // about 0.394. The filter itself stays off, so red, green and blue are not scaled.
         m.getFilterColor().a = 128;
       },
       0, false, 1, 200 / 255.0f * (128 / 255.0f)},
      {"every colour and the alpha by handler",
       [](_sModel& m, const _sColor8& h) {
         m.setEmissionColorByHandler(h, 0);
         m.setConstantColorByHandler(h, 0);
         m.setAmbientColorByHandler(h, 0);
         m.setDiffuseColorByHandler(h, 0);
         m.setSpecularColorByHandler(h, 0);
         // The handler's alpha replaces the state's opacity instead of multiplying it: 51/255 =
         // 0.2, with no trace of the 200.
         m.setAlphaByHandler(51, 0);
       },
       0, true, 1, 0.2f},
      {"shape index -1 ignores every override by handler",
       [](_sModel& m, const _sColor8& h) {
         // The overrides are stored for shape 0, but the material is then set with index -1, so
         // the state's own colours and opacity must come through.
         m.setEmissionColorByHandler(h, 0);
         m.setDiffuseColorByHandler(h, 0);
         m.setAlphaByHandler(51, 0);
       },
       -1, false, 1, 200 / 255.0f},
      {"handler colours under the filter: alpha untouched",
       [](_sModel& m, const _sColor8& h) {
         m.setDiffuseColorByHandler(h, 0);
         m.setEmissionColorByHandler(h, 0);
         m.setConstantColorByHandler(h, 0);
         m.setAmbientColorByHandler(h, 0);
         m.setSpecularColorByHandler(h, 0);
         m.enableFilterColor(true);
         // The scales are 0, 1 and 0.2, so the handler's {1, 2, 3, 4} becomes {0, 2, 0.6, 4} /
         // 255. The filter's alpha of 9 must not reach the opacity, because forced alpha is off.
         m.setFilterColor({0, 255, 51, 9});
       },
       0, true, -1, 200 / 255.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model per case keeps one case's overrides out of the next.
    _sStandardModel m;
    m.initialize(header);
    c.setUp(m, handler);
    _sRenderModel::setMaterial(skin, &m, c.shapeIndex);
    // Builds the expected constant: first the base colour, the handler's with its alpha or the
    // state's with alpha 0, then the filter on x, y and z. The fourth component is never scaled.
    auto expect = [&](const _sColor8& own) {
      _sVector4d v = c.fromHandler ? unit(handler, true) : unit(own, false);
      if (c.filter >= 0) {
        v.x *= c.filter;
        v.y *= c.filter;
        v.z *= c.filter;
      } else {
        // The per-channel filter {0, 255, 51}: red vanishes, green is multiplied by 1 and needs no
        // line, blue is multiplied by 0.2.
        v.x *= 0;
        v.z *= 51 / 255.0f;
      }
      return v;
    };
    expectNear(constants->ambientAddend, expect(skin->emission), "emission");
    expectNear(constants->constantColor, expect(skin->constant), "constant");
    expectNear(constants->materialAmbient, expect(skin->ambient), "ambient");
    expectNear(constants->materialDiffuse, expect(skin->diffuse), "diffuse");
    expectNear(constants->materialSpecular, expect(skin->specular), "specular");
    EXPECT_NEAR(constants->opacity, c.opacity, 1e-6f);
    EXPECT_EQ(constants->shininess, 7.5f);
  }
}

TEST_F(RenderModelTest, UVOffsetsByHandlerAddUpPerSet) {
  // The model's own scale and offsets are the base the handler offsets are added to. The offsets
  // are sums of powers of two, so they add up without rounding.
  model.setUVScale({2, 3}, 0);
  model.setUVOffset({0.5f, 0}, 0);
  model.setUVOffset({0, 0.25f}, 1);
  // A handler is looked up by texture name. t0 and t1 share set 0, giving 0.5 + 0.125 = 0.625 in x
  // and 0.0625 in y; t2 alone moves set 1 to 0 + 1 and 0.25 + 1.
  model.setUVOffsetByHandler({0.125f, 0}, model.getUVHandler("t0"));
  model.setUVOffsetByHandler({0, 0.0625f}, model.getUVHandler("t1"));
  model.setUVOffsetByHandler({1, 1}, model.getUVHandler("t2"));
  struct Case {
    const char* what;
    bool byHandler;
    s32 shapeIndex;
    _sVector4d set0, set1;
  };
  // The cases share one model, and the last one clears its flag for good, so the case with the
  // switch off has to stay at the end.
  const Case cases[] = {
      {"t0 and t1 add to set 0, t2 to set 1", true, 1, {0.625f, 0.0625f, 0, 0}, {1, 1.25f, 0, 0}},
      {"a shape without textures adds nothing", true, 0, {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}},
      {"shape index -1 adds nothing", true, -1, {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}},
      {"a shape index past the header adds nothing", true, 2, {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}},
      {"the switch off adds nothing", false, 1, {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.byHandler) model.ulFlags &= ~_sModel::FLAG_UV_OFFSET_BY_HANDLER;
    // The cloth state is passed in each case, even with shape index 0. The textures that add
    // offsets are therefore found through the model's header and the index, not through the state
    // argument.
    _sRenderModel::setUVAnim(cloth, &model, c.shapeIndex);
    expectNear(constants->uvOffset[0], c.set0, "set 0");
    expectNear(constants->uvOffset[1], c.set1, "set 1");
    // Handlers change offsets only: set 0 keeps the model's scale, and set 1, which was never
    // given one, stays at 1.
    expectNear(constants->uvScale[0], {2, 3, 0, 0}, "scale 0");
    expectNear(constants->uvScale[1], {1, 1, 0, 0}, "scale 1");
  }
}

TEST_F(RenderModelTest, LightsAndCameraInTheObjectsSpace) {
  // The object turned a quarter about y and moved by (1, 0, 0): its +x looks
  // down world -z.
  _sMatrix34 world = {{{0, 0, 1, 1}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
  // Must come before the camera and light calls, which are given world-space values and no matrix
  // of their own; they work with the world matrix set here.
  _sRenderModel::setMatrix(world, _sMatrix34::unit, _sMatrix44::unit);
  // Camera minus translation is (0, 0, 5), and the transposed rotation turns that into (-5, 0, 0).
  // The view direction is negated to (0, 0, 1) first and then becomes (-1, 0, 0). Positions carry
  // w = 1, this direction w = 0.
  _sRenderModel::setCamera({1, 0, 5}, {0, 0, -1});
  expectNear(constants->cameraPosition, {-5, 0, 0, 1}, "camera position");
  expectNear(constants->cameraDirection, {-1, 0, 0, 0}, "towards the camera");

  _sRenderModel::setLight(&model);
  EXPECT_EQ(constants->lightNum, 0);
  expectNear(constants->lightAmbient, {1, 1, 1, 1}, "no light: white ambient");

  ov::_sLight sun;
  sun.initialize(1, 3);
  // The constant holds the opposite direction, from the object to the light, so (0, -1, 0) is
  // expected as (0, 1, 0). A turn about y leaves it unchanged.
  sun.vDirection = {0, -1, 0};  // shining down
  sun.vAmbient = {0.1f, 0.2f, 0.3f, 1};
  sun.vDiffuse = {0.5f, 0.5f, 0.5f, 1};
  sun.vSpecular = {0.25f, 0.25f, 0.25f, 1};
  sun.enable(true);
  // Copied after the light is enabled. The model draws with its own light info, not directly with
  // the class's.
  model.getLightInfo() = ov::_sLight::LightInfo;
  _sRenderModel::setLight(&model);
  EXPECT_EQ(constants->lightNum, 1);
  expectNear(constants->lightAmbient, sun.vAmbient, "the light's ambient");
  expectNear(constants->lightDirection[0], {0, 1, 0, 1}, "towards the light");
  expectNear(constants->lightDiffuse[0], sun.vDiffuse, "diffuse");
  expectNear(constants->lightSpecular[0], sun.vSpecular, "specular");

  // Seen by the next setLight without copying the info again. Negated it is (-1, 0, 0), and the
  // object's z axis points along world +x, so the result is (0, 0, -1).
  sun.vDirection = {1, 0, 0};
  _sRenderModel::setLight(&model);
  expectNear(constants->lightDirection[0], {0, 0, -1, 1}, "the light turned with the object");
  // The light is a local object while LightInfo belongs to the class, so the light is ended before
  // it goes out of scope.
  sun.terminate();
}

TEST_F(RenderModelTest, BlendMatricesFogAndTheShader) {
  std::vector<_sMatrix34> matrices(100, _sMatrix34::unit);
  // Each matrix carries its index as its x translation, so a comparison tells which source matrix
  // landed in a slot.
  for (size_t i = 0; i < matrices.size(); ++i) matrices[i].m[0][3] = static_cast<f32>(i);
  ov::_sVertexBlendModel skinned;
  console.clear();
  skinned.setVertexBlendMtx(matrices.data(), 2);
  _sRenderModel::setVertexBlend(&skinned);
  EXPECT_EQ(constants->blendMatrixNum, 2);
  EXPECT_EQ(constants->blendMatrix[1], matrices[1]);
  // Four more than the 96 the constants take: the first 96 are kept, the rest dropped. The second
  // setVertexBlend must not add a second console line.
  skinned.setVertexBlendMtx(matrices.data(), 100);
  _sRenderModel::setVertexBlend(&skinned);
  _sRenderModel::setVertexBlend(&skinned);
  EXPECT_EQ(constants->blendMatrixNum, 96);
  EXPECT_EQ(constants->blendMatrix[95], matrices[95]);
  EXPECT_EQ(console.lines().size(), 1u);

  // Records fog as switched on, so that turning the model's fog off below has a state to change
  // and glDisable is counted once.
  _sRender::bk_isFog = true;
  _sRenderModel::setFog(&model, 2.0f, -0.5f);
  EXPECT_EQ(constants->fogOffset, 2.0f);
  EXPECT_EQ(constants->fogScale, -0.5f);
  model.enableUseFog(false);
  _sRenderModel::setFog(&model, 2.0f, -0.5f);
  EXPECT_EQ(constants->fogOffset, 0.0f);
  EXPECT_EQ(constants->fogScale, 0.0f);
  EXPECT_EQ(recorder.count(GLRecorder::text("glDisable", GL_FOG)), 1u);

  // The state's shader, or descriptor 2's without one.
  ov::_sShader* own = shaders->addShader("own");
  ov::_sShader* plain = shaders->addShader("s");
  ASSERT_TRUE(own != nullptr && plain != nullptr);
  // The callback's text names the shader whose constants are being loaded, which tells the two
  // apart without looking at GL program ids.
  own->setConstantCallback(&log, const_cast<char*>("own"));
  plain->setConstantCallback(&log, const_cast<char*>("s"));
  skin->maxInfluence = 3;
  skin->pShader = own;
  recorder.calls.clear();
  _sRenderModel::execShader(skin);
  skin->pShader = nullptr;
  _sRenderModel::execShader(skin);
  Calls loaded;
  for (const std::string& c : recorder.calls) {
    // Keeps just the two callback marks; the GL calls around them are of no interest here.
    if (c == "own" || c == "s") loaded.push_back(c);
  }
  EXPECT_EQ(loaded, (Calls{"own", "s"}));
  EXPECT_EQ(constants->maxInfluence, 3);
}

// What one shape's draw runs, logged among the GL calls, with the registers
// each callback sees.
struct Seen {
  Calls* calls;
  const char* name;
};
// Writes a line such as "pre model state list 0": each word appears only if that register is set
// at the time of the call, followed by the state index. The Seen object must outlive the draw.
void logWithRegisters(void* data) {
  const auto* seen = static_cast<const Seen*>(data);
  seen->calls->push_back(std::string(seen->name) + (_sRender::getCurrentModel() != nullptr ? " model" : "") +
                         (_sRender::getCurrentState() != nullptr ? " state" : "") +
                         (_sRender::getCurrentDisplayList() != nullptr ? " list" : "") + " " +
                         std::to_string(_sRender::getCurrentStateIndex()));
}

TEST_F(RenderModelTest, OneShapeRunsItsCallbacksAroundItsDraw) {
  // The draw is called directly with this display list, so its geometry and the list have to be
  // ready first; without them the rest would test nothing.
  ASSERT_TRUE(skinMesh.geometry->initialize());
  ASSERT_TRUE(skinMesh.displayList->initialize());
  Calls order;
  const Seen pre{&order, "pre"}, call{&order, "call"}, post{&order, "post"}, after{&order, "after"};
  // The model's callbacks form the outer pair and the state's the inner one, which gives the order
  // pre, call, post, after.
  model.setCallBack(&logWithRegisters, const_cast<Seen*>(&pre));
  model.setPostCallBack(&logWithRegisters, const_cast<Seen*>(&after));
  skin->fpCallBack = &logWithRegisters;
  skin->pCallBackData = const_cast<Seen*>(&call);
  skin->fpPostCallBack = &logWithRegisters;
  skin->pPostCallBackData = const_cast<Seen*>(&post);

  struct Case {
    const char* what;
    bool stateDraws, modelDraws;
    bool engineDraws;
  };
  const Case cases[] = {
      {"the engine draws", false, false, true},
      {"a state with the user-draw bit", true, false, false},
      {"a model with the user-draw bit", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Either user-draw switch is enough to keep the engine from drawing, while the four callbacks
    // still run.
    skin->ulStateFlags = c.stateDraws ? u32{_sState::FLAG_USER_DRAW} : 0u;
    model.enableUserDraw(c.modelDraws);
    order.clear();
    recorder.calls.clear();
    // A sentinel: it becomes 200/255 if the engine sets the material and stays 0 if the drawing is
    // left to the user.
    constants->opacity = 0.0f;
    _sRenderModel::drawShapeOnes(&model, skin, skinMesh.displayList, 0);
    Calls expected = {"pre model state list 0", "call model state list 0", "post model state list 0",
                      "after model state list 0"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(recorder.countOf("glDrawRangeElements"), c.engineDraws ? 1u : 0u);
    EXPECT_EQ(constants->opacity, c.engineDraws ? 200 / 255.0f : 0.0f);
    // The three pointers are cleared after the draw, but the state index is not; the draw with
    // index 1 further down shows that it stays.
    EXPECT_EQ(_sRender::getCurrentModel(), nullptr);
    EXPECT_EQ(_sRender::getCurrentState(), nullptr);
    EXPECT_EQ(_sRender::getCurrentDisplayList(), nullptr);
    EXPECT_EQ(_sRender::getCurrentStateIndex(), 0);
  }
  // The draw comes between the state's two callbacks.
  skin->ulStateFlags = 0;
  model.enableUserDraw(false);
  skin->pCallBackData = nullptr;
  // Logs into the recorder instead of `order`, because the place of the GL draw call between the
  // two marks is what counts now.
  skin->fpCallBack = [](void*) { GLRecorder::active()->calls.push_back("call"); };
  skin->fpPostCallBack = [](void*) { GLRecorder::active()->calls.push_back("post"); };
  recorder.calls.clear();
  _sRenderModel::drawShapeOnes(&model, skin, skinMesh.displayList, 1);
  Calls marks;
  for (const std::string& c : recorder.calls) {
    // rfind with position 0 is a prefix test, as the recorded draw call carries its arguments.
    // Cutting to four characters leaves "call" and "post" whole and turns the draw into "glDr".
    if (c == "call" || c == "post" || c.rfind("glDrawRangeElements", 0) == 0) marks.push_back(c.substr(0, 4));
  }
  EXPECT_EQ(marks, (Calls{"call", "glDr", "post"}));
  EXPECT_EQ(_sRender::getCurrentStateIndex(), 1);

  // Without a shader manager nothing is written or bound, and the shape is
  // still drawn.
  shaders.reset();
  recorder.calls.clear();
  _sRenderModel::drawShapeOnes(&model, skin, skinMesh.displayList, 0);
  // These two calls have no result to compare; they must simply return when there is no manager to
  // write to.
  _sRenderModel::setLight(&model);
  _sRenderModel::setCamera({0, 0, 0}, {0, 0, -1});
  EXPECT_EQ(recorder.countOf("glDrawRangeElements"), 1u);
}

}  // namespace

}  // namespace render_model_test
