// The texture-state functions through the recording GL: the unit's filter,
// mip and wrap tables, and what happens without the extensions (the
// recorder's capability state is clear: no multitexture, no anisotropy, no
// depth textures, no packed depth-stencil).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/Texture.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/presentation/Shader.h"

namespace texture_state_test {

namespace {

using ov::GLRecorder;
using Calls = std::vector<std::string>;
constexpr u32 k2D = GL_TEXTURE_2D;

// Builds the text the recorder should hold for one glTexParameteri call on the 2D target. The cast
// gives the enum the signed type that the GL call takes for its value.
std::string param(GLenum name, GLenum value) {
  return GLRecorder::text("glTexParameteri", k2D, name, static_cast<GLint>(value));
}

TEST(TextureState, FilterMipAndWrapTables) {
  GLRecorder recorder;
  struct Min {
    u32 filter, mip;
    int result;
    GLenum set;  // 0: nothing
  };
  // The return value and the recorded call are separate expectations. {0, 3} and {1, 3} return 0
  // yet still set a filter without mipmaps, while {3, 0} and {1, 2} return 0 and must leave GL
  // untouched.
  const Min mins[] = {
      {0, 0, 1, GL_NEAREST_MIPMAP_NEAREST}, {1, 0, 1, GL_LINEAR_MIPMAP_NEAREST}, {2, 0, 1, GL_LINEAR_MIPMAP_NEAREST},
      {0, 1, 1, GL_NEAREST_MIPMAP_LINEAR},  {2, 1, 1, GL_LINEAR_MIPMAP_LINEAR},  {3, 0, 0, 0},
      {3, 1, 0, 0},                         {0, 3, 0, GL_NEAREST},               {1, 3, 0, GL_LINEAR},
      {1, 2, 0, 0},                         {1, 4, 0, 0},
  };
  for (const Min& m : mins) {
    // Without the clear, the calls of earlier rows would still be in the list and the comparison
    // below would fail from the second row on.
    recorder.calls.clear();
    EXPECT_EQ(VRBsetTextureMinMipFilter(k2D, m.filter, m.mip), m.result) << m.filter << " " << m.mip;
    // Comparing the whole list makes a surplus call fail just as a missing one does, so a row
    // whose set is 0 proves that nothing reached GL.
    EXPECT_EQ(recorder.calls, m.set != 0 ? Calls{param(GL_TEXTURE_MIN_FILTER, m.set)} : Calls{})
        << m.filter << " " << m.mip;
  }
  struct Mag {
    u32 index;
    GLenum set;
  };
  // Indices 1 and 2 both expect GL_LINEAR: magnification has no mip variants to tell them apart.
  for (Mag m : {Mag{0, GL_NEAREST}, Mag{1, GL_LINEAR}, Mag{2, GL_LINEAR}}) {
    recorder.calls.clear();
    VRBsetTextureMagFilter(k2D, m.index);
    EXPECT_EQ(recorder.calls, Calls{param(GL_TEXTURE_MAG_FILTER, m.set)}) << m.index;
  }
  struct Wrap {
    u32 u, v;
    Calls calls;
  };
  // The two axes are accepted or refused together. In {1, 0} the v index 0 is repeat, which the
  // first row accepts, but the unknown u index keeps the T call from being made as well.
  const Wrap wraps[] = {
      {0, 2, {param(GL_TEXTURE_WRAP_S, GL_REPEAT), param(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)}},
      {2, 0, {param(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE), param(GL_TEXTURE_WRAP_T, GL_REPEAT)}},
      {1, 0, {}},  // mirrored repeat: not in the unit's table
      {0, 3, {}},  // border: neither
      {0, 7, {}},
  };
  for (const Wrap& w : wraps) {
    recorder.calls.clear();
    VRBsetTextureWrapModeUV(k2D, w.u, w.v);
    EXPECT_EQ(recorder.calls, w.calls) << w.u << " " << w.v;
  }
  // Without multitexture no unit is selected; without anisotropy nothing.
  recorder.calls.clear();
  // Four calls give four records: texture 7 enables the target and binds, texture 0 disables it
  // without a bind, the anisotropy call leaves no trace and the bias goes through as a float.
  VRBsetTexture(1, k2D, 7);
  VRBsetTexture(1, k2D, 0);
  VRBsetTextureAnisoNum(k2D, 4);
  VRBsetTextureLODBias(k2D, -0.5f);
  EXPECT_EQ(recorder.calls,
            (Calls{GLRecorder::text("glEnable", k2D), GLRecorder::text("glBindTexture", k2D, 7u),
                   GLRecorder::text("glDisable", k2D),
                   GLRecorder::text("glTexParameterf", k2D, GL_TEXTURE_LOD_BIAS, -0.5f)}));
}

TEST(TextureState, RenderTexturesMadeDirectly) {
  GLRecorder recorder;
  struct Case {
    GLenum internal, format, type;
    GLenum madeInternal;  // after the packed depth-stencil fall back
    u8 flags;
  };
  // The third row asks for a packed format and expects the plain depth one, so its flags must
  // equal those of the second row (60). The colour row differs in both.
  const Case cases[] = {
      {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, 36},
      {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT24, 60},
      {GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, GL_DEPTH_COMPONENT24, 60},
  };
  for (const Case& c : cases) {
    auto* t = static_cast<ov::_sSerial::_sTexture*>(ov::_sSerial::_sTexture::getClassObject()->_create());
    // Cleared after the object is made, so the counts below cover VRBcreateRenderTexture alone.
    recorder.calls.clear();
    VRBcreateRenderTexture(t, 64, 32, c.internal, c.format, c.type, 1);
    EXPECT_NE(t->glTextureID, 0u);
    EXPECT_EQ(t->glTarget, k2D);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 32);
    EXPECT_EQ(t->runtimeFlag, c.flags);
    EXPECT_EQ(recorder.count(GLRecorder::text("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)), 1u);
    const std::vector<std::string> images = recorder.callsOf("glTexImage2D");
    // ASSERT rather than EXPECT, because images[0] is read next and would be out of range on an
    // empty list.
    ASSERT_EQ(images.size(), 1u);
    // The leading comma and space tie the match to a whole argument: internal format, width,
    // height, then border 0. A longer number ending in the same digits would not match.
    EXPECT_NE(images[0].find(", " + std::to_string(c.madeInternal) + ", 64, 32, 0, "), std::string::npos) << images[0];
    t->glTextureID = 0;  // the recorder's name is no real texture
    t->unlink();
  }
}

}  // namespace

namespace {

// The 2D layer's scissor is the whole window, the picture's place, whatever
// the draw frame offset; the shadow map's packets switch colour writes off
// and on.
TEST(TextureState, SpriteScissorAndShadowMapColourWrites) {
  GLRecorder recorder;
  // The global points at this local object, so it has to be cleared before the test returns or it
  // would dangle.
  acpShader shader;
  g_pShader = &shader;
  // The window size is static state shared with the rest of the process; both values are put back
  // after the loop.
  const u32 width = ov::_sSystem::ulWindowSizeX, height = ov::_sSystem::ulWindowSizeY;
  ov::_sSystem::ulWindowSizeY = 768;
  struct Row {
    u32 window;
    f32 offset;
  };
  // Width 2048 is tried with three offsets, and 2047 adds an odd width. Each row expects its own
  // width unchanged, so an offset that leaked into the scissor would show up.
  for (Row r : {Row{2048, 0}, Row{2048, 1}, Row{2047, 1}, Row{2048, 0.5f}, Row{640, 0}}) {
    ov::_sSystem::ulWindowSizeX = r.window;
    shader.m_fDrawFrameOffset = r.offset;
    recorder.calls.clear();
    procSpritePacketListStart(nullptr);
    // Only the scissor text is counted, which leaves the start function free to make other GL
    // calls. The shadow map check below compares the whole list instead.
    EXPECT_EQ(recorder.count(GLRecorder::text("glScissor", 0, 0, static_cast<s32>(r.window), 768)), 1u)
        << r.window << " " << r.offset;
    procSpritePacketListEnd(nullptr);
    EXPECT_EQ(recorder.count(GLRecorder::text("glDisable", GL_SCISSOR_TEST)), 1u);
  }
  ov::_sSystem::ulWindowSizeX = width;
  ov::_sSystem::ulWindowSizeY = height;
  recorder.calls.clear();
  procGenShadowMapStart(nullptr);
  procGenShadowMapEnd(nullptr);
  EXPECT_EQ(recorder.calls, (Calls{GLRecorder::text("glColorMask", GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE),
                                   GLRecorder::text("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)}));
  g_pShader = nullptr;
}

}  // namespace

}  // namespace texture_state_test
