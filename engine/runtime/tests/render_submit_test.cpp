// Draw submission on the recording driver: attribute set-up from format bits
// and from declarations, the mask, immediate vertices as generic attributes,
// and the primitive and depth-texture size tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/runtime/shader/VertexDeclaration.h"

namespace render_submit_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sVertexAttribute;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

// A program's inputs: slot -> index, -1 for the slots not listed.
_sVertexAttribute inputs(std::initializer_list<std::pair<u32, s32>> given) {
  _sVertexAttribute a{};
  // Zero-initialising alone would leave every index at 0, which is a real attribute (position uses
  // it here), so the unlisted slots have to be set to -1 by hand.
  for (auto& slot : a.attr) slot = {0, 0, -1};
  for (const auto& [slot, index] : given) a.attr[slot] = {4, 0, index};
  return a;
}

// Builds the text the recorder should hold for one pointer call, so that whole calls compare as
// strings. The flag is narrowed to a byte and the offset goes through the recorder's own
// formatter, because both have to print the way the recorded arguments do.
std::string pointer(u32 index, int size, GLenum type, bool normalized, u32 stride, uintptr_t offset) {
  return GLRecorder::text("glVertexAttribPointerARB", index, size, type, static_cast<u8>(normalized), stride,
                          GLRecorder::offset(offset));
}

class RenderSubmitTest : public testing::Test {
 protected:
  // The strings must be in place before init_extensions() reads them. Clearing the calls
  // afterwards lets tests compare the complete call list without counting any set-up traffic.
  RenderSubmitTest() {
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program";
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
  }
  // The shader manager holds the current inputs in static state, and one test points it at a local
  // variable. Resetting it here keeps the next test from seeing a pointer to a dead object.
  ~RenderSubmitTest() override { ov::_sShaderManager::setVertexAttr(nullptr); }

  Calls callsOf(const char* name) const { return recorder.callsOf(name); }

  GLRecorder recorder;
};

// Checks that offsets follow from the format bits alone, while the program only decides which of
// the fields get bound. The stride is handed through: the float normal and tangent case adds up to
// 12 + 12 + 16 + 8 = 48 bytes yet must report the 52 it was given.
TEST_F(RenderSubmitTest, FormatBitsPlaceEveryInputWhereItsDataLies) {
  const _sVertexAttribute all = inputs({{_sVertexAttribute::kPosition, 0},
                                        {_sVertexAttribute::kNormal, 2},
                                        {_sVertexAttribute::kTangent, 6},
                                        {_sVertexAttribute::kColor, 3},
                                        {_sVertexAttribute::kTexCoord0, 8},
                                        {_sVertexAttribute::kTexCoord1, 9},
                                        {_sVertexAttribute::kWeight0, 1},
                                        {_sVertexAttribute::kWeight1, 4}});
  const _sVertexAttribute noNormal = inputs({{_sVertexAttribute::kPosition, 0},
                                             {_sVertexAttribute::kColor, 3},
                                             {_sVertexAttribute::kTexCoord0, 8}});
  struct Case {
    const char* what;
    const _sVertexAttribute* program;
    u32 bits, stride;
    Calls pointers;
    u32 mask;
  };
  // In the first case position takes bytes 0 to 11 and the unread normal 12 to 23, so colour
  // starts at 24 and the texture set at 28. In the second, 0x200 lacks its partner 0x400, so the
  // word made by 0x800 and 0x1000 follows position directly at 12. In the third, the short normal
  // takes 8 bytes although only three shorts are bound, which moves the tangent from 12 to 20. The
  // mask 0x357 has bits 0, 1, 2, 4, 6, 8 and 9 set.
  const Case cases[] = {
      {"a normal the program does not read still takes its 12 bytes", &noNormal, 0x1 | 0x2 | 0x8 | 0x20, 36,
       {pointer(0, 3, GL_FLOAT, false, 36, 0), pointer(3, 4, GL_UNSIGNED_BYTE, true, 36, 24),
        pointer(8, 2, GL_FLOAT, false, 36, 28)},
       (1u << 0) | (1u << 3) | (1u << 8)},
      {"half a blend word binds nothing and takes no room", &all, 0x1 | 0x200 | 0x800 | 0x1000, 16,
       {pointer(0, 3, GL_FLOAT, false, 16, 0), pointer(4, 4, GL_UNSIGNED_BYTE, true, 16, 12)},
       (1u << 0) | (1u << 4)},
      {"short normal and tangent, two sets, both blend words", &all, 0x1 | 0x2000 | 0x4000 | 0x20 | 0x40 | 0x1E00, 52,
       {pointer(0, 3, GL_FLOAT, false, 52, 0), pointer(2, 3, GL_SHORT, true, 52, 12),
        pointer(6, 4, GL_SHORT, true, 52, 20), pointer(8, 2, GL_FLOAT, false, 52, 28),
        pointer(9, 2, GL_FLOAT, false, 52, 36), pointer(1, 4, GL_UNSIGNED_BYTE, true, 52, 44),
        pointer(4, 4, GL_UNSIGNED_BYTE, true, 52, 48)},
       0x357},
      {"float normal and tangent", &all, 0x1 | 0x2 | 0x4 | 0x20, 52,
       {pointer(0, 3, GL_FLOAT, false, 52, 0), pointer(2, 3, GL_FLOAT, false, 52, 12),
        pointer(6, 4, GL_FLOAT, false, 52, 24), pointer(8, 2, GL_FLOAT, false, 52, 40)},
       (1u << 0) | (1u << 2) | (1u << 6) | (1u << 8)},
      {"no program inputs", nullptr, 0x1 | 0x2, 24, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mask starts with high bits that no case uses, so a match proves that it was replaced and
    // not merely added to. The case without program inputs must clear it too.
    _sRender::bk_index_mask = 0xFFFF0000u;
    recorder.calls.clear();
    _sRender::setVertexAttr(c.program, c.bits, c.stride, nullptr);
    EXPECT_EQ(callsOf("glVertexAttribPointerARB"), c.pointers);
    EXPECT_EQ(callsOf("glEnableVertexAttribArrayARB").size(), c.pointers.size());
    EXPECT_EQ(_sRender::bk_index_mask, c.mask);

    recorder.calls.clear();
    // Each array that was enabled must be disabled again and the mask must return to 0, or a later
    // draw would start with arrays left over from this one.
    _sRender::unsetVertexAttr();
    EXPECT_EQ(callsOf("glDisableVertexAttribArrayARB").size(), c.pointers.size());
    EXPECT_EQ(_sRender::bk_index_mask, 0u);
  }
}

// The program also reads a normal and a colour that the declaration lacks. Those inputs must be
// skipped, leaving only bits 0 and 8 in the mask.
TEST_F(RenderSubmitTest, ADeclarationGivesLayoutAndStride) {
  // Position and a second texture set; the colour and normal slots stay empty.
  const ov::OVVERTEXDECL elements[] = {{0, 2, 0, 0}, {12, 1, 0, 5}, {ov::kVertexDeclarationEnd, 0, 0, 0}};
  // Stride 20 is the 12 bytes before the second element plus its two floats. The declaration is
  // built on the address of this base, so the base is declared first and outlives it.
  const ov::_sVertexDeclarationBase base("decl", elements, 20);
  const ov::_sVertexDeclaration declaration(&base);
  const _sVertexAttribute program = inputs({{_sVertexAttribute::kPosition, 0},
                                            {_sVertexAttribute::kNormal, 2},
                                            {_sVertexAttribute::kColor, 3},
                                            {_sVertexAttribute::kTexCoord0, 8}});
  const ov::_sVertexDeclaration::Attribute* d = declaration.getDeclArray();
  ASSERT_EQ(d[_sVertexAttribute::kPosition].offset, 0);
  ASSERT_EQ(d[_sVertexAttribute::kTexCoord0].offset, 12);
  _sRender::setVertexAttr(&declaration, &program, nullptr);
  // Component count, type and normalisation are read back from the declaration's own table, so
  // what this pins down is the attribute index, the stride and the offset. The literal subscripts
  // 0 and 4 have to stay in step with the position and first texture slots.
  EXPECT_EQ(callsOf("glVertexAttribPointerARB"),
            (Calls{pointer(0, d[0].componentNum, d[0].type, d[0].normalized != 0, 20, 0),
                   pointer(8, d[4].componentNum, d[4].type, d[4].normalized != 0, 20, 12)}));
  EXPECT_EQ(_sRender::bk_index_mask, (1u << 0) | (1u << 8));
  _sRender::unsetVertexAttr();
}

TEST_F(RenderSubmitTest, ImmediateVerticesGoAsGenericAttributesPositionLast) {
  const _sVertexAttribute program = inputs(
      {{_sVertexAttribute::kPosition, 0}, {_sVertexAttribute::kColor, 3}, {_sVertexAttribute::kTexCoord0, 8}});
  ov::_sShaderManager::setVertexAttr(&program);
  // Colour bytes are expected as fractions of 255: 51 becomes 0.2 and 102 becomes 0.4.
  const ov::_sPolyVertexPCT pct[2] = {{1, 2, 3, {255, 0, 51, 102}, 0.5f, 0.25f}, {4, 5, 6, {0, 255, 0, 255}, 1, 0}};
  // Format 41 is 1 + 8 + 32: position, colour and one texture set.
  _sRender::drawVerticesUP(_sScene::PRIM_LINES, 2, pct, 41);
  // Writing generic attribute 0 is what emits a vertex, so colour and texture must come before
  // position. Sent after it, they would apply to the following vertex.
  EXPECT_EQ(recorder.calls, (Calls{GLRecorder::text("glBegin", GL_LINES),
                                   GLRecorder::text("glVertexAttrib4fARB", 3, 1.0f, 0.0f, 0.2f, 0.4f),
                                   GLRecorder::text("glVertexAttrib2fARB", 8, 0.5f, 0.25f),
                                   GLRecorder::text("glVertexAttrib3fARB", 0, 1.0f, 2.0f, 3.0f),
                                   GLRecorder::text("glVertexAttrib4fARB", 3, 0.0f, 1.0f, 0.0f, 1.0f),
                                   GLRecorder::text("glVertexAttrib2fARB", 8, 1.0f, 0.0f),
                                   GLRecorder::text("glVertexAttrib3fARB", 0, 4.0f, 5.0f, 6.0f),
                                   GLRecorder::text("glEnd")}));

  struct Case {
    const char* what;
    u32 format;
    _sScene::PRIMITIVE_TYPE type;
    size_t calls;
  };
  // The counts are glBegin and glEnd plus one call per attribute for each of two vertices, so
  // position with colour gives 2 + 2 * 2. A refused format or type must record 0 calls, not even
  // an empty begin and end pair.
  const Case cases[] = {
      {"position only", 1, _sScene::PRIM_TRIANGLES, 2 + 2},
      {"a colour", 9, _sScene::PRIM_TRIANGLES, 2 + 4},
      {"a texture set", 33, _sScene::PRIM_TRIANGLES, 2 + 4},
      {"a normal is not an immediate format", 3, _sScene::PRIM_TRIANGLES, 0},
      {"a format with a second set is not either", 0x61, _sScene::PRIM_TRIANGLES, 0},
      {"a type past the table", 41, static_cast<_sScene::PRIMITIVE_TYPE>(9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.calls.clear();
    // The same array is passed under shorter layouts, so the values read from it mean little here
    // and only the number of calls is compared.
    _sRender::drawVerticesUP(c.type, 2, pct, c.format);
    EXPECT_EQ(recorder.calls.size(), c.calls);
  }

  // Without a vertex program the position still emits each vertex.
  ov::_sShaderManager::setVertexAttr(nullptr);
  recorder.calls.clear();
  // With no program inputs there is no index for colour or texture, and both are left out.
  // Position still goes to attribute 0.
  _sRender::drawVerticesUP(_sScene::PRIM_POINTS, 1, pct, 41);
  EXPECT_EQ(recorder.calls, (Calls{GLRecorder::text("glBegin", GL_POINTS),
                                   GLRecorder::text("glVertexAttrib3fARB", 0, 1.0f, 2.0f, 3.0f),
                                   GLRecorder::text("glEnd")}));
}

// Both functions are plain look-ups that need no driver, hence a test without the fixture.
TEST(RenderSubmitTables, PrimitiveCountsAndDepthTextureSizes) {
  struct Prim {
    u32 count;
    GLenum type;
    u32 primitives;
  };
  // Leftover vertices are dropped: 7 vertices make 3 lines or 2 triangles. Quads and line loops
  // count as 0. The last two entries guard the unsigned subtraction, since 0 - 1 or 1 - 2 would
  // wrap round to about four billion primitives.
  const Prim prims[] = {{7, GL_POINTS, 7},         {7, GL_LINES, 3},          {7, GL_LINE_STRIP, 6},
                        {7, GL_TRIANGLES, 2},      {7, GL_TRIANGLE_STRIP, 5}, {7, GL_TRIANGLE_FAN, 5},
                        {8, GL_QUADS, 0},          {7, GL_LINE_LOOP, 0},      {0, GL_LINE_STRIP, 0},
                        {1, GL_TRIANGLE_STRIP, 0}};
  for (const Prim& p : prims) EXPECT_EQ(_sRender::getPrimCount(p.count, p.type), p.primitives) << p.type << " " << p.count;

  // Sizes round up to a power of two, from 2 at the least to 8192 at the most: 640 gives 1024,
  // 4096 stays and 4097 gives 8192. The largest u32 checks that the upper limit holds where
  // further doubling would overflow.
  const std::pair<u32, u32> sizes[] = {{0, 2},      {2, 2},       {3, 4},       {4, 4},     {5, 8},
                                       {9, 16},     {640, 1024},  {1024, 1024}, {4096, 4096}, {4097, 8192},
                                       {9000, 8192}, {0xFFFFFFFFu, 8192}};
  for (const auto& [size, side] : sizes) EXPECT_EQ(_sRender::getDepthTexSize(size), side) << size;
}

}  // namespace

}  // namespace render_submit_test
