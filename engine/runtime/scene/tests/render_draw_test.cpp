// Draw submission on the recording driver with meshes from the scene
// builder: display lists drawn from their buffers (ranges, restart bounds,
// the element callback, declarations, instances, damaged ranges), immediate
// primitives with textures, and the transforms written into the constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/RecordedDraw.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/VertexDeclaration.h"

namespace render_draw_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sVertexAttribute;
using ov::GLRecorder;
using Calls = std::vector<std::string>;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sPrimitiveList;

// Builds the text the recorder stores for a call, so that expected and recorded calls compare as
// strings. Arguments are given in the driver's own types, as in u8{0} or 12u, to be formatted the
// same way.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// Register writes of ARB programs, recorded among the other calls so that
// their order against the draws shows.
void APIENTRY recordParameter(GLenum target, GLuint index, const GLfloat* v) {
  // A GL entry is a plain function without a context argument, so the recorder is reached through
  // active().
  GLRecorder::active()->calls.push_back(call("parameter", target, index, v[0], v[1], v[2], v[3]));
}

// Used as a shader's constant callback: it puts the shader's name into the call record, which
// makes the moment the shader is loaded visible among the GL calls.
void logShader(void* name) { GLRecorder::active()->calls.push_back(call(static_cast<const char*>(name))); }

// Sets up a vertex program's attribute record and restores the renderer's static state afterwards,
// since tests hand it pointers to their own locals.
class RenderDrawTest : public vrtest::RecordedDraw {
 protected:
  RenderDrawTest() : b("draw") {
    ov::setGLEntry(ov::GLEntry::glProgramLocalParameter4fvARB, reinterpret_cast<void*>(&recordParameter));
    // Index -1 marks an input the program does not read. All are set to it first, then the five
    // used inputs get the indices 0, 2, 3, 8 and 9.
    for (auto& a : program.attr) a = {0, 0, -1};
    program.attr[_sVertexAttribute::kPosition] = {3, 0, 0};
    program.attr[_sVertexAttribute::kNormal] = {3, 0, 2};
    program.attr[_sVertexAttribute::kColor] = {4, 0, 3};
    program.attr[_sVertexAttribute::kTexCoord0] = {2, 0, 8};
    program.attr[_sVertexAttribute::kTexCoord1] = {2, 0, 9};
    ov::_sShaderManager::setVertexAttr(&program);
  }
  ~RenderDrawTest() override {
    // The current model, the callback's data and the current manager may be locals of the test
    // that just ended, so these pointers are dropped here.
    _sRender::setCurrentModel(nullptr);
    _sRender::setSetVertexElementCallBack(nullptr, nullptr);
    _sScene::pCurrentSceneManager = nullptr;
    _sSystem::ulFlags &= ~_sSystem::FLAG_PRIMITIVE_RESTART;
  }

  // A mesh with the GL objects the database's set-up makes.
  Mesh upload(Mesh mesh) {
    EXPECT_TRUE(mesh.geometry->initialize());
    EXPECT_TRUE(mesh.displayList->initialize());
    // The set-up calls are dropped, so what a test finds in the record afterwards comes from its
    // own draws.
    recorder.calls.clear();
    return mesh;
  }
  // The draws of a display list's ranges as loadDisplayList makes them.
  static Calls rangesOf(const _sDisplayList* list, bool restart) {
    Calls out;
    for (s32 i = 0; i < list->primitiveList.getSize(); ++i) {
      const _sPrimitiveList* p = list->primitiveList[i];
      // indexStart counts indices of two bytes each, so a range starting at index 6 is drawn from
      // byte 12. With restart on, the upper bound becomes 0xFFFF, the largest 16-bit index, in
      // place of the list's endNumber.
      out.push_back(call("glDrawRangeElements", _sRender::getNativePrimitiveType(p->primitiveType), p->startNumber,
                         restart ? 0xFFFFu : p->endNumber, p->indexNumber, GL_UNSIGNED_SHORT,
                         GLRecorder::offset(p->indexStart * 2)));
    }
    return out;
  }

  SceneBuilder b;
  _sVertexAttribute program;
  vrtest::ConsoleCapture console;
};

TEST_F(RenderDrawTest, ADisplayListDrawsEachRangeFromItsBuffers) {
  const Mesh grid = upload(b.addGrid("g", {.format = "PNCT", .cellsX = 2, .cellsY = 3, .strips = true}));
  const _sDisplayList* list = grid.displayList;
  ASSERT_EQ(list->primitiveList.getSize(), 3);
  const u32 vbo = grid.geometry->getVertexBufferObjectID(), ibo = list->getIndexBufferObject();
  const u32 stride = grid.geometry->strideSize;
  // Position, normal, colour and one texture coordinate pair, so the fields start at bytes 0, 12,
  // 24 and 28. The program also reads index 9, but this format has no second pair and no pointer
  // is expected for it.
  ASSERT_EQ(stride, 12u + 12u + 4u + 8u);

  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart on" : "restart off");
    _sSystem::ulFlags = restart ? _sSystem::ulFlags | _sSystem::FLAG_PRIMITIVE_RESTART
                                : _sSystem::ulFlags & ~_sSystem::FLAG_PRIMITIVE_RESTART;
    recorder.calls.clear();
    _sRender::loadDisplayList(list, nullptr);
    // The whole sequence is compared, so an extra or reordered call fails: bind the vertices,
    // enable and point each input, bind the indices, draw the ranges, then disable the same
    // inputs.
    Calls expected = {call("glBindBufferARB", GL_ARRAY_BUFFER_ARB, vbo)};
    const std::pair<u32, std::string> pointers[] = {
        {0, call("glVertexAttribPointerARB", 0, 3, GL_FLOAT, u8{0}, stride, GLRecorder::offset(0))},
        {2, call("glVertexAttribPointerARB", 2, 3, GL_FLOAT, u8{0}, stride, GLRecorder::offset(12))},
        {3, call("glVertexAttribPointerARB", 3, 4, GL_UNSIGNED_BYTE, u8{1}, stride, GLRecorder::offset(24))},
        {8, call("glVertexAttribPointerARB", 8, 2, GL_FLOAT, u8{0}, stride, GLRecorder::offset(28))}};
    for (const auto& [index, pointer] : pointers) {
      expected.push_back(call("glEnableVertexAttribArrayARB", index));
      expected.push_back(pointer);
    }
    expected.push_back(call("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, ibo));
    for (const std::string& range : rangesOf(list, restart)) expected.push_back(range);
    // The inputs are switched off after the last range, so a later draw with fewer inputs does not
    // read from these arrays.
    for (const u32 index : {0u, 2u, 3u, 8u}) expected.push_back(call("glDisableVertexAttribArrayARB", index));
    EXPECT_EQ(recorder.calls, expected);
  }

  // A list drawing another's indices binds the owner's buffer; the given
  // attribute record replaces the program's.
  Mesh shared = upload(b.addSharedMesh("s", grid, {.format = "P"}));
  // A copy with the normal taken out, so the fixture's own record stays as it was.
  _sVertexAttribute positionOnly = program;
  positionOnly.attr[_sVertexAttribute::kNormal].index = -1;
  _sRender::loadDisplayList(shared.displayList, &positionOnly);
  EXPECT_EQ(recorder.count(call("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, ibo)), 1u);
  // The mesh has positions alone, hence one pointer with a stride of 12. The upload cleared the
  // record, so this call belongs to the shared list's draw.
  EXPECT_EQ(callsOf("glVertexAttribPointerARB"),
            (Calls{call("glVertexAttribPointerARB", 0, 3, GL_FLOAT, u8{0}, 12u, GLRecorder::offset(0))}));
}

// The data pointer is the test's own list of calls, which must live as long as the callback is
// set.
void setUpByCallback(void* calls) { static_cast<Calls*>(calls)->push_back("set up"); }

// With a callback set, the renderer makes no attribute calls of its own. With a declaration, the
// offsets and the stride come from it and not from the geometry's format.
TEST_F(RenderDrawTest, TheElementCallbackOrADeclarationReplacesTheFormatBits) {
  const Mesh quad = upload(b.addQuad("q", {.format = "PNT"}));
  Calls seen;
  _sRender::setSetVertexElementCallBack(&setUpByCallback, &seen);
  _sRender::loadDisplayList(quad.displayList, nullptr);
  EXPECT_EQ(seen, Calls{"set up"});
  EXPECT_TRUE(callsOf("glVertexAttribPointerARB").empty());
  EXPECT_TRUE(callsOf("glDisableVertexAttribArrayARB").empty());
  // One call precedes the push and the pop comes last, so array state that the callback changes is
  // restored once the list is drawn.
  ASSERT_EQ(recorder.calls.size(), 5u);
  EXPECT_EQ(recorder.calls[1], call("glPushClientAttrib", GL_CLIENT_VERTEX_ARRAY_BIT));
  EXPECT_EQ(recorder.calls.back(), call("glPopClientAttrib"));

  _sRender::setSetVertexElementCallBack(nullptr, nullptr);
  recorder.calls.clear();
  // Offset 4 and stride 40 differ from the mesh's own layout (offset 0, stride 32), so the pointer
  // call shows which of the two was used.
  const ov::OVVERTEXDECL elements[] = {{4, 2, 0, 0}, {ov::kVertexDeclarationEnd, 0, 0, 0}};
  const ov::_sVertexDeclarationBase base("positions", elements, 40);
  ov::_sVertexDeclaration declaration(&base);
  quad.geometry->setVertexDeclaration(&declaration);
  _sRender::loadDisplayList(quad.displayList, nullptr);
  // The declaration is a local and the geometry outlives it, so it is detached as soon as the draw
  // is done.
  quad.geometry->setVertexDeclaration(nullptr);
  EXPECT_EQ(callsOf("glVertexAttribPointerARB"),
            (Calls{call("glVertexAttribPointerARB", 0, 3, GL_FLOAT, u8{0}, 40u, GLRecorder::offset(4))}));
}

TEST_F(RenderDrawTest, AnInstancedModelDrawsOncePerInstanceWithItsWorldMatrix) {
  // The matrix takes registers 0 to 3. Register 3 receives the translation, as the expected values
  // (x, 0, 0, 1) below show, so this one register is enough to tell instances apart.
  ASSERT_NE(shaders->addShader("inst", "#var float4x4 mtxWorld :  : c[0], 4 : 1 : 1\n"), nullptr);
  shaders->manager().loadShader(shaders->manager().getShaderByName("inst"));
  const Mesh quad = upload(b.addQuad("q", {.format = "P"}));
  const std::string range = rangesOf(quad.displayList, false)[0];

  // max is how many matrices the model holds, and number is how many instances are asked for.
  struct Case {
    const char* what;
    u32 max, number;
    u32 draws;
  };
  // The draws are the smaller of the two: 5 asked of 2 matrices gives 2. With no matrices the list
  // is still drawn once.
  const Case cases[] = {
      {"no instances: one draw with the world matrix already set", 0, 0, 1},
      {"three instances", 3, 3, 3},
      {"a number past the matrices draws the matrices there are", 2, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ov::_sStandardModel model;
    model.setInstanceMaxNumber(c.max);
    model.setInstanceNumber(c.number);
    // Instance i is moved by i + 1 in x, so each register write names its instance.
    for (u32 i = 0; i < c.max; ++i) model.getInstanceWorldMatrixList()[i].m[0][3] = static_cast<f32>(i + 1);
    _sRender::setCurrentModel(&model);
    recorder.calls.clear();
    _sRender::loadDisplayList(quad.displayList, nullptr);
    Calls seen;
    for (const std::string& c : recorder.calls) {
      // Keeps the draw and the writes to register 3 of the vertex program. The comma after the 3
      // keeps registers such as 30 out, and a match at position 0 makes it a prefix test.
      if (c == range || c.rfind("parameter(" + std::to_string(GL_VERTEX_PROGRAM_ARB) + ", 3,", 0) == 0) {
        seen.push_back(c);
      }
    }
    Calls expected;
    for (u32 i = 0; i < c.draws; ++i) {
      // Each instance's matrix must be written before its own draw. Without instances no write to
      // the register is expected.
      if (c.max > 0) expected.push_back(call("parameter", GL_VERTEX_PROGRAM_ARB, 3u, i + 1.0f, 0.0f, 0.0f, 1.0f));
      expected.push_back(range);
    }
    EXPECT_EQ(seen, expected);
    if (c.max > 0) {
      // The constants are left with the last instance drawn: after three instances the translation
      // is 3 and its inverse -3.
      EXPECT_EQ(constants->worldInverseMatrix.m[0][3], -static_cast<f32>(c.draws));
    }
  }
}

// A range that cannot be drawn is skipped on its own and reported, and the sound ranges of the
// same list are still drawn.
TEST_F(RenderDrawTest, WhatADamagedListCannotDrawIsLeftOut) {
  const Mesh grid = upload(b.addGrid("g", {.format = "P", .cellsX = 1, .cellsY = 3, .strips = true}));
  _sPrimitiveList* past = grid.displayList->primitiveList[1];
  _sPrimitiveList* unknown = grid.displayList->primitiveList[2];
  // This range does not start at the first index, so asking for as many indices as the whole
  // buffer holds takes it past the end.
  past->indexNumber = grid.displayList->getIndexBufferNumber();
  unknown->primitiveType = 9;
  _sRender::loadDisplayList(grid.displayList, nullptr);
  EXPECT_EQ(callsOf("glDrawRangeElements"), Calls{rangesOf(grid.displayList, false)[0]});
  EXPECT_TRUE(console.contains("is not drawn"));

  // Without its vertex buffer (a geometry flagged to have none) nothing is
  // bound or drawn: the offsets would be taken as addresses.
  const Mesh bare = b.addQuad("bare", {.format = "P"});
  // The flag has to be set before the upload, because initialize is what makes the buffer.
  bare.geometry->flag = _sGeometry::kNoVertexBuffer;
  upload(bare);
  _sRender::loadDisplayList(bare.displayList, nullptr);
  _sRender::loadDisplayList(nullptr, nullptr);
  EXPECT_TRUE(recorder.calls.empty());
}

// The two overloads send their pairs differently. With the plain pair of textures, pair 0 goes to
// set 0 and pair 1 to set 1; with the array, each pair goes to the set its texture names.
TEST_F(RenderDrawTest, ImmediatePrimitivesSendTheirPairsToTheirSetsAndKeepTheTexturesSets) {
  // Programs reading the inputs at the indices the engine's set gives them.
  auto input = [](const char* name, int index) {
    // Makes one line of a shader's variable list, binding a named vertex input to the attribute of
    // the given index.
    return "#var float4 _Input." + std::string(name) + " : $vin.ATTR" + std::to_string(index) + " : ATTR" +
           std::to_string(index) + " : 0 : 1\n";
  };
  const std::string inputs =
      input("Position", 0) + input("Color", 3) + input("TexCoord0", 8) + input("TexCoord1", 9);
  // These are the shader names looked up for the kinds of vertices drawn below. The plain "s" is
  // left out on purpose for the last part of the test.
  const std::string names[] = {"s_T2", "s_C_T2", "s_C"};
  for (const std::string& name : names) {
    ov::_sShader* s = shaders->addShader(name, inputs);
    ASSERT_NE(s, nullptr) << name;
    // The callback's data is the shader's own name, so it stays valid for as long as the shader
    // does.
    s->setConstantCallback(&logShader, const_cast<char*>(s->getName()));
  }
  _sTextureImage* image = b.addImage("i", ov::dds::dxtHeader('1', 4, 4, 1));
  // The textures name their sets in reverse order, first 1 and second 0. With sets equal to the
  // units, a mix-up of the two would not show.
  _sTexture* first = b.addTexture("first", image, {.uvSetIndex = 1});
  _sTexture* second = b.addTexture("second", image, {.uvSetIndex = 0});
  // The texture names are filled in by hand, so that the two bind calls can be told apart.
  first->glTextureID = 5;
  second->glTextureID = 6;
  recorder.calls.clear();

  const ov::_sPolyVertexPT2 pt2 = {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f};
  _sRender::drawPrimitive(_sScene::PRIM_POINTS, 1, &pt2, first, second);
  // The position comes last because writing attribute 0 is what emits a vertex in GL, so the other
  // attributes must already be set by then.
  const Calls pt2Expected = {call("s_T2"), call("glBegin", GL_POINTS), call("glVertexAttrib2fARB", 8, 0.1f, 0.2f),
                             call("glVertexAttrib2fARB", 9, 0.3f, 0.4f), call("glVertexAttrib3fARB", 0, 1.0f, 2.0f, 3.0f),
                             call("glEnd")};
  // The binds and state changes before the shader load vary in number, so the last six calls are
  // compared here.
  const Calls tail(recorder.calls.end() - 6, recorder.calls.end());
  EXPECT_EQ(tail, pt2Expected);
  // The textures are bound before the shader, whose load uploads their UV
  // constants: unit 0 with set 0, unit 1 with set 1.
  EXPECT_EQ(recorder.count(call("glBindTexture", GL_TEXTURE_2D, 5u)), 1u);
  EXPECT_EQ(recorder.count(call("glBindTexture", GL_TEXTURE_2D, 6u)), 1u);
  EXPECT_EQ(constants->uvSetIndex[0], 0);
  EXPECT_EQ(constants->uvSetIndex[1], 1);
  // The constants held sets 0 and 1 for this draw, yet the textures keep the sets they were
  // created with.
  EXPECT_EQ(first->uvSetIndex, 1);
  EXPECT_EQ(second->uvSetIndex, 0);

  recorder.calls.clear();
  const ov::_sPolyVertexPCT2 pct2 = {1, 2, 3, {0, 0, 255, 255}, 0.1f, 0.2f, 0.3f, 0.4f};
  _sTexture* const both[2] = {first, second};
  _sRender::drawPrimitive(_sScene::PRIM_POINTS, 1, &pct2, both);
  // The pairs are crossed: the first texture names set 1, so its pair 0.1, 0.2 goes to input 9,
  // and the second pair goes to input 8. Colour bytes are scaled by 255, so 255 arrives as 1.
  const Calls pct2Expected = {call("s_C_T2"), call("glBegin", GL_POINTS),
                              call("glVertexAttrib4fARB", 3, 0.0f, 0.0f, 1.0f, 1.0f),
                              call("glVertexAttrib2fARB", 9, 0.1f, 0.2f), call("glVertexAttrib2fARB", 8, 0.3f, 0.4f),
                              call("glVertexAttrib3fARB", 0, 1.0f, 2.0f, 3.0f), call("glEnd")};
  EXPECT_EQ(Calls(recorder.calls.end() - 7, recorder.calls.end()), pct2Expected);
  EXPECT_EQ(first->uvSetIndex, 1);
  EXPECT_EQ(second->uvSetIndex, 0);

  // A kind whose shader the manager lacks leaves the bound one in place.
  recorder.calls.clear();
  const ov::_sPolyVertexP p = {1, 2, 3};
  _sRender::drawPrimitive(_sScene::PRIM_POINTS, 1, &p);
  EXPECT_EQ(recorder.count(call("s")), 0u);
  EXPECT_EQ(recorder.count(call("glDisable", GL_TEXTURE_2D)), 1u);
  EXPECT_EQ(recorder.calls.back(), call("glEnd"));
}

TEST_F(RenderDrawTest, TransformsIntoTheConstants) {
  using ov::_sSerial::_sMatrix34;
  // A singular world matrix: the inverse's 3x3 part is the identity and its
  // translation still -t.
  _sMatrix34 flat = _sMatrix34::unit;
  // A zero x scale makes the 3x3 part impossible to invert.
  flat.m[0][0] = 0;
  flat.m[0][3] = 2;
  flat.m[1][3] = -3;
  flat.m[2][3] = 4;
  _sRender::setMatrix(flat, _sMatrix34::unit, _sMatrix44::unit);
  _sMatrix34 expected = _sMatrix34::unit;
  expected.m[0][3] = -2;
  expected.m[1][3] = 3;
  expected.m[2][3] = -4;
  EXPECT_EQ(constants->worldInverseMatrix, expected);
  EXPECT_EQ(constants->worldMatrix, flat);

  _sSystem::ulWindowSizeX = 640;
  _sSystem::ulWindowSizeY = 480;
  _sSceneManager manager;
  // The viewport's size differs from the window's, which shows which of them a projection uses.
  // Its origin of 10, 20 does not enter the expected matrices.
  manager.viewport = {10, 20, 200, 100, -1, -1};
  manager.fNear = 1;
  manager.fFar = 11;
  manager.mtxView = _sMatrix34::unit;
  manager.mtxView.m[2][3] = -5;
  // Has to be set before the case table is built, because the table copies this matrix as an
  // expected value.
  manager.mtxOrthoScaleScreen.m[0][0] = 3;

  // Fills a matrix row by row; entries that are not given stay 0.
  auto rows = [](std::initializer_list<std::initializer_list<f32>> r) {
    _sMatrix44 m{};
    int i = 0;
    for (const auto& row : r) {
      int j = 0;
      for (f32 v : row) m.m[i][j++] = v;
      ++i;
    }
    return m;
  };
  struct Case {
    const char* what;
    bool withManager, orthoScale;
    void (*set)();
    _sMatrix44 projection;
    _sMatrix34 world;
  };
  // In view space z is mapped by 0.2 * z + 1.2, from near 1 and far 11: z = -1 gives 1 and z = -11
  // gives -1. In world space the view's -5 is folded in, so z = 5 gives 0 and z = -6 gives 1. Both
  // of these use the window's size even though a manager is set.
  const Case cases[] = {
      {"screen pixels of the window", false, false, &_sRender::set2DScreenMatrix,
       rows({{2 / 640.0f, 0, 0, -1}, {0, -2 / 480.0f, 0, 1}, {0, 0, 2, -1}, {0, 0, 0, 1}}), _sMatrix34::unit},
      {"screen pixels of the viewport", true, false, &_sRender::set2DScreenMatrix,
       rows({{2 / 200.0f, 0, 0, -1}, {0, -2 / 100.0f, 0, 1}, {0, 0, 2, -1}, {0, 0, 0, 1}}), _sMatrix34::unit},
      {"screen pixels through the ortho scale", true, true, &_sRender::set2DScreenMatrix,
       rows({{2 / 200.0f, 0, 0, -1}, {0, -2 / 100.0f, 0, 1}, {0, 0, 2, -1}, {0, 0, 0, 1}}),
       manager.mtxOrthoScaleScreen},
      {"unprojected z in view space", true, false, &_sRender::setUnprojectZViewMatrix,
       rows({{2 / 640.0f, 0, 0, -1}, {0, -2 / 480.0f, 0, 1}, {0, 0, 2 / 10.0f, 12 / 10.0f}, {0, 0, 0, 1}}),
       _sMatrix34::unit},
      {"unprojected z in world space", true, false, &_sRender::setUnprojectZWorldMatrix,
       rows({{2 / 640.0f, 0, 0, -1}, {0, -2 / 480.0f, 0, 1}, {0, 0, -1 / 11.0f, 5 / 11.0f}, {0, 0, 0, 1}}),
       _sMatrix34::unit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _sScene::pCurrentSceneManager = c.withManager ? &manager : nullptr;
    manager.enableOrthoScale(c.orthoScale);
    // Stale values go in first, a zero projection and the flat world matrix, so a function that
    // leaves one of them unwritten fails the case.
    constants->projectionMatrix = _sMatrix44::zero;
    constants->worldMatrix = flat;
    c.set();
    EXPECT_EQ(constants->projectionMatrix, c.projection);
    EXPECT_EQ(constants->worldMatrix, c.world);
    EXPECT_EQ(constants->viewMatrix, _sMatrix34::unit);
  }

  // The camera of this frame: projection x view as one matrix.
  _sScene::pCurrentSceneManager = &manager;
  manager.enableOrthoScale(false);
  // Sixteen different numbers, so a transposed or partly copied matrix would be noticed.
  manager.mtxViewProj = rows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  _sRender::setProjectCameraMatrix();
  EXPECT_EQ(constants->projectionMatrix, manager.mtxViewProj);
  EXPECT_EQ(constants->worldInverseMatrix, _sMatrix34::unit);

  // The material colour and the screen offset.
  _sRender::setMaterialColor({0.25f, 0.5f, 0.75f, 0.125f});
  EXPECT_EQ(constants->constantColor, (ov::_sSerial::_sVector4d{0.25f, 0.5f, 0.75f, 0.125f}));
  // The alpha of the colour is also stored on its own as the opacity.
  EXPECT_EQ(constants->opacity, 0.125f);
  _sRender::setScreenOffset({0.5f, -0.5f});
  EXPECT_EQ(constants->screenOffset, (ov::_sSerial::_sVector2d{0.5f, -0.5f}));
}

}  // namespace

}  // namespace render_draw_test
