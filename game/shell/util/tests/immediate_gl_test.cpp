// The immediate GL submitter on the recording driver: every descriptor's
// layout read in order (colour bytes in memory order, the coordinate pairs
// set by set, the position last), each value on the bound program's input,
// and nothing between begin and end for another descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/scene/tests/RecordedDraw.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/shell/util/ImmediateGL.h"

namespace immediate_gl_test {

namespace {

using ov::_sScene;
using ov::_sVertexAttribute;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

class ImmediateGL : public vrtest::RecordedDraw {
 protected:
  ImmediateGL() {
    for (auto& a : program.attr) a = {0, 0, -1};
    program.attr[_sVertexAttribute::kPosition] = {3, 0, 0};
    program.attr[_sVertexAttribute::kColor] = {4, 0, 3};
    for (u32 i = 0; i < 4; ++i) program.attr[_sVertexAttribute::kTexCoord0 + i] = {2, 0, static_cast<s32>(8 + i)};
    ov::_sShaderManager::setVertexAttr(&program);
  }
  _sVertexAttribute program;
};

// One vertex: position (1, 2, 3), colour bytes 0, 51, 255, 102, pairs
// (0.25 k, 0.5 k) for k = 1 to 4, packed as the descriptor lays them out.
std::vector<u8> vertexOf(bool colour, u32 pairs) {
  std::vector<u8> v;
  auto put = [&v](const void* p, size_t n) {
    v.insert(v.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
  };
  const f32 position[3] = {1, 2, 3};
  put(position, sizeof position);
  const u8 rgba[4] = {0, 51, 255, 102};
  if (colour) put(rgba, 4);
  for (u32 k = 1; k <= pairs; ++k) {
    const f32 uv[2] = {0.25f * k, 0.5f * k};
    put(uv, sizeof uv);
  }
  return v;
}

TEST_F(ImmediateGL, EveryDescriptorLayout) {
  struct Row {
    u32 descriptor;
    bool colour;
    u32 pairs;
  };
  const Row rows[] = {{1, false, 0},  {9, true, 0},    {33, false, 1}, {41, true, 1},
                      {97, false, 2}, {225, false, 3}, {481, false, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.descriptor);
    std::vector<u8> two = vertexOf(r.colour, r.pairs);
    const std::vector<u8> one = two;
    two.insert(two.end(), one.begin(), one.end());
    recorder.calls.clear();
    drawVerticesUP_GLDX(_sScene::PRIM_LINES, 2, two.data(), r.descriptor);
    Calls vertex;
    if (r.colour) vertex.push_back(GLRecorder::text("glVertexAttrib4fARB", 3u, 0.0f, 0.2f, 1.0f, 0.4f));
    for (u32 k = 1; k <= r.pairs; ++k) {
      vertex.push_back(GLRecorder::text("glVertexAttrib2fARB", 7u + k, 0.25f * k, 0.5f * k));
    }
    vertex.push_back(GLRecorder::text("glVertexAttrib3fARB", 0u, 1.0f, 2.0f, 3.0f));
    Calls expected = {GLRecorder::text("glBegin", GL_LINES)};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), vertex.begin(), vertex.end());
    expected.push_back(GLRecorder::text("glEnd"));
    EXPECT_EQ(recorder.calls, expected);
  }
}

TEST_F(ImmediateGL, OtherDescriptorsAndMissingInputs) {
  const std::vector<u8> v = vertexOf(true, 2);
  for (u32 descriptor : {0u, 0x21u | 0x8u | 0x40u, 3u}) {
    recorder.calls.clear();
    drawVerticesUP_GLDX(_sScene::PRIM_TRIANGLE_STRIP, 1, v.data(), descriptor);
    EXPECT_EQ(recorder.calls, (Calls{GLRecorder::text("glBegin", GL_TRIANGLE_STRIP), GLRecorder::text("glEnd")}))
        << descriptor;
  }
  recorder.calls.clear();
  drawVerticesUP_GLDX(_sScene::PRIM_POINTS, 4, nullptr, 9);
  EXPECT_EQ(recorder.calls.size(), 2u);

  // A program without a colour input and without any position: the colour
  // is left out and the position goes to attribute 0.
  program.attr[_sVertexAttribute::kColor].index = -1;
  program.attr[_sVertexAttribute::kPosition].index = -1;
  recorder.calls.clear();
  const std::vector<u8> coloured = vertexOf(true, 0);
  drawVerticesUP_GLDX(_sScene::PRIM_POINTS, 1, coloured.data(), 9);
  EXPECT_EQ(recorder.calls,
            (Calls{GLRecorder::text("glBegin", GL_POINTS),
                   GLRecorder::text("glVertexAttrib3fARB", 0u, 1.0f, 2.0f, 3.0f), GLRecorder::text("glEnd")}));
}

}  // namespace

}  // namespace immediate_gl_test
