// The render state cache: the enumeration tables, the start state, the
// viewport and the clear.
#include <iterator>

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

// Translates the engine's small enumeration values into GL ones by table lookup, and keeps a copy
// of GL state in static bk_ fields that code can consult without asking the driver.
// initializeRenderStatus writes the start state to the copy and to the context together, and
// setViewport does so for the viewport. clear then reads the copy to choose a scissor box, lift
// the depth mask and drop a stencil clear that would change nothing. There is one copy, while GL
// state belongs to a context, so the reset has to run with the intended context current.
const GLenum _sRender::bope_list[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                       GL_MIN, GL_MAX};
const GLenum _sRender::bfct_list[13] = {
    GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_ALPHA_SATURATE, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
// Kinds 8 to 11 repeat 4 to 7.
const GLenum _sRender::zcmp_list[12] = {GL_NEVER, GL_ALWAYS, GL_EQUAL,  GL_NOTEQUAL,
                                        GL_LESS,  GL_LEQUAL, GL_GREATER, GL_GEQUAL,
                                        GL_LESS,  GL_LEQUAL, GL_GREATER, GL_GEQUAL};
// The wrapping steps are entries 3 and 4, the clamping ones 6 and 7: on an 8-bit stencil holding
// 255, entry 3 gives 0 while entry 6 leaves 255.
const GLenum _sRender::stencil_op_table[8] = {GL_KEEP,      GL_ZERO,      GL_REPLACE, GL_INCR_WRAP,
                                              GL_DECR_WRAP, GL_INVERT,    GL_INCR,    GL_DECR};
// Entry 0 is no GL fog mode; the absence of fog is expressed by disabling GL_FOG.
const GLenum _sRender::fog_list[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum _sRender::g_PrimitiveTypeList[9] = {
    GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
    GL_QUADS,  GL_LINE_LOOP, GL_QUAD_STRIP};
// Some entries repeat (6, 7 and 11 are one DXT1 format, 16 and 26 are both GL_RGB8), so a GL
// format cannot be mapped back to a single index. convertFormat checks the driver's extensions for
// the paletted and NV float entries, which a direct read of the table would bypass.
const GLenum _sRender::format_table[27] = {
    GL_RGB5, GL_RGBA8, GL_RGBA4, GL_RGB5_A1, GL_LUMINANCE8_ALPHA8, GL_INTENSITY8,
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_ALPHA8,
    GL_COLOR_INDEX8_EXT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT32, GL_RGB8,
    GL_COLOR_INDEX4_EXT, GL_FLOAT_R16_NV, GL_FLOAT_RG16_NV, GL_RGBA16F_ARB, GL_FLOAT_R32_NV,
    GL_FLOAT_RG32_NV, GL_RGBA32F_ARB, GL_DEPTH_COMPONENT24, GL_DEPTH24_STENCIL8_EXT, GL_RGB8};
// Entries 1 and 2 are both linear, in step with getMinFilter, which treats 1 and 2 alike.
const GLenum _sRender::filter_table[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};

// The four wrap tables share one index order (repeat, mirror, clamp, border) and differ in the
// modes they offer; 0 marks a mode without a GL value in that table.
const GLenum _sRender::wrap_tableWithMirrorAndBorder[4] = {GL_REPEAT, GL_MIRRORED_REPEAT,
                                                           GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
const GLenum _sRender::wrap_tableWithBorder[4] = {GL_REPEAT, 0, GL_CLAMP_TO_EDGE,
                                                  GL_CLAMP_TO_BORDER};
const GLenum _sRender::wrap_tableWithMirror[4] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
                                                  0};
// Clamping is GL_CLAMP here, which lets linear filtering mix in the border colour at the edge; the
// other three tables use GL_CLAMP_TO_EDGE.
const GLenum _sRender::wrap_tableNormal[4] = {GL_REPEAT, 0, GL_CLAMP, 0};
const GLenum* _sRender::wrap_table = _sRender::wrap_tableNormal;

// These checks tie a table's length to its last enumerator: with five equations, BLEND_MAX has to
// be 4. A kind added without its entry stops the build instead of reading past the table. Entries
// in the wrong order are not caught, so keep both orders in step.
static_assert(std::size(_sRender::bope_list) == _sScene::BLEND_MAX + 1);
static_assert(std::size(_sRender::bfct_list) == _sScene::BLEND_INV_CONSTANT_COLOR + 1);
static_assert(std::size(_sRender::zcmp_list) == _sScene::CMP_GEQUAL2 + 1);
static_assert(std::size(_sRender::stencil_op_table) == _sScene::STENCIL_DECR + 1);
static_assert(std::size(_sRender::fog_list) == _sScene::FOG_EXP2 + 1);
static_assert(std::size(_sRender::g_PrimitiveTypeList) == _sScene::PRIM_QUAD_STRIP + 1);
static_assert(std::size(_sRender::format_table) == _sScene::TEXFMT_RGB8_2 + 1);

bool _sRender::bk_isAlphaBlend = false;
bool _sRender::bk_isBlendModeSeparate = false;
u8 _sRender::bk_BlendMode = 0;
u8 _sRender::bk_BlendSrc = 1;
u8 _sRender::bk_BlendDst = 0;
u8 _sRender::bk_BlendModeAlpha = 0;
u8 _sRender::bk_BlendSrcAlpha = 1;
u8 _sRender::bk_BlendDstAlpha = 0;
_sSerial::_sColor8 _sRender::bk_BlendColor{0u};
bool _sRender::bk_isPunchThrough = false;
u32 _sRender::bk_AlphaCompareKind = _sScene::CMP_LESS;
u32 _sRender::bk_ulThresholdNumber = 128;
u8 _sRender::bk_CullMode = _sScene::CULL_BACK;
bool _sRender::bk_isEnableDepthTest = true;
u32 _sRender::bk_DepthCompareKind = _sScene::CMP_LEQUAL;
bool _sRender::bk_isWriteDepth = true;
bool _sRender::bk_isPolygonOffsetFill = false;
s32 _sRender::bk_slDepthBias = 0;
f32 _sRender::bk_fDepthBiasSlope = 0.0f;
bool _sRender::bk_isFog = false;
bool _sRender::bk_isWriteR = true;
bool _sRender::bk_isWriteG = true;
bool _sRender::bk_isWriteB = true;
bool _sRender::bk_isWriteA = true;
// ~0u with a zero size means that no viewport has been set yet. With the scissor test off, clear
// would confine itself to that empty box and touch no pixel, so setViewport has to come first.
u32 _sRender::bk_viewportX = ~0u;
u32 _sRender::bk_viewportY = ~0u;
u32 _sRender::bk_viewportWidth = 0;
u32 _sRender::bk_viewportHeight = 0;
bool _sRender::bk_isEnableStencil = false;
u32 _sRender::bk_stencil_op_fail = _sScene::STENCIL_KEEP;
u32 _sRender::bk_stencil_op_zfail = _sScene::STENCIL_KEEP;
u32 _sRender::bk_stencil_op_pass = _sScene::STENCIL_KEEP;
u32 _sRender::bk_stencil_func = _sScene::CMP_ALWAYS;
s32 _sRender::bk_stencil_ref = 0;
u32 _sRender::bk_stencil_mask = ~0u;
// glClear writes the stencil through this mask, so clear keeps track of the stencil's contents
// only while the mask has its 32 bits set.
u32 _sRender::bk_stencil_write_mask = ~0u;
bool _sRender::bk_isEnableScissorTest = false;
bool _sRender::bk_isEnableMultiSample = true;
bool _sRender::bk_vertexProgram = false;
bool _sRender::bk_fragmentProgram = false;
_sModel* _sRender::pCurrentModel = nullptr;
const _sSerial::_sState* _sRender::pCurrentState = nullptr;
const _sSerial::_sDisplayList* _sRender::pCurrentDisplayList = nullptr;
s32 _sRender::currentStateIndex = 0;
// Null stands for the primary frame buffer, which getCurrentFrameBuffer puts in its place.
_sSceneFrameBuffer* _sRender::bk_pFrameBuffer = nullptr;
// 0 stands for the window. setRenderTarget stores 0 here even when windowFrameBuffer() gives it a
// non-zero name to bind, so this is not always the name GL has bound.
u32 _sRender::bk_fb = 0;
// These four fields form one record: the value counts only while the flag is set and both the
// target and the framebuffer match the current ones. Switching targets therefore needs no reset,
// as the comparison in clear fails by itself.
bool _sRender::bk_stencilKnown = false;
const _sSceneFrameBuffer* _sRender::bk_stencilKnownTarget = nullptr;
u32 _sRender::bk_stencilKnownFb = 0;
u32 _sRender::bk_stencilKnownValue = 0;

namespace {

f32 unitChannel(u8 value) { return static_cast<f32>(value) / 255.0f; }

}  // namespace

GLenum _sRender::getNativePrimitiveType(u32 type) {
  return type < std::size(g_PrimitiveTypeList) ? g_PrimitiveTypeList[type] : 0;
}

// A result of 0 means the format is out of range or refused, and is no internal format to allocate
// a texture with.
GLenum _sRender::convertFormat(u32 format) {
  if (format >= std::size(format_table)) {
    return 0;
  }
  const char* extensions = g_glh_helper.getExtensionString();
  switch (format) {
    case _sScene::TEXFMT_INDEX8:
    case _sScene::TEXFMT_INDEX4:
      // A paletted texture without the driver's support would be a texture
      // without storage that samples as black.
      if (!hasExtensionName(extensions, "GL_EXT_paletted_texture")) {
        _sDebug::putConsole("[_sRender] err: TEXTURE_FORMAT %u (paletted) is not supported by this driver.\n",
                            format);
        return 0;
      }
      break;
    case _sScene::TEXFMT_R16F:
    case _sScene::TEXFMT_RG16F:
    case _sScene::TEXFMT_R32F:
    case _sScene::TEXFMT_RG32F:
      // The NV formats stay the choice where the driver reports their extension. A driver with
      // GL_ARB_texture_rg alone gets the standard names, so TEXFMT_RG16F becomes GL_RG16F instead
      // of GL_FLOAT_RG16_NV.
      if (!hasExtensionName(extensions, "GL_NV_float_buffer") &&
          hasExtensionName(extensions, "GL_ARB_texture_rg")) {
        return format == _sScene::TEXFMT_R16F    ? GL_R16F
               : format == _sScene::TEXFMT_RG16F ? GL_RG16F
               : format == _sScene::TEXFMT_R32F  ? GL_R32F
                                                 : GL_RG32F;
      }
      break;
    default:
      break;
  }
  return format_table[format];
}

// Row 3 is filtering without mip levels, and row 2 has no GL counterpart. A minFilter of 2 with a
// mipFilter of 1 reads row 1, column 1 and gives GL_LINEAR_MIPMAP_LINEAR; 0, which is no GL
// filter, answers values outside the table.
GLenum _sRender::getMinFilter(u32 minFilter, u32 mipFilter) {
  // mip filter | nearest, linear minification
  static constexpr GLenum kByMip[4][2] = {
      {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
      {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
      {0, 0},
      {GL_NEAREST, GL_LINEAR},
  };
  if (minFilter > 2 || mipFilter >= std::size(kByMip)) {
    return 0;
  }
  return kByMip[mipFilter][minFilter == 0 ? 0 : 1];
}

// Sets the GL calls and the bk_ fields side by side without comparing them first, because the old
// copy may describe another context. setRenderTarget calls it after making a context current. A
// state added to the cache needs both halves here.
void _sRender::initializeRenderStatus() {
  const GLEntryPoints& gl = g_gl;
  const bool stencilClear = (_sSystem::ulFlags & _sSystem::FLAG_NO_STENCIL_CLEAR) == 0;

  gl.glPolygonMode(GL_FRONT, GL_FILL);
  gl.glClearDepth(1.0);
  gl.glClearStencil(0);
  gl.glDisable(GL_DITHER);

  bk_isAlphaBlend = false;
  gl.glDisable(GL_BLEND);
  bk_isBlendModeSeparate = false;
  bk_BlendMode = bk_BlendModeAlpha = _sScene::BLEND_ADD;
  bk_BlendSrc = bk_BlendSrcAlpha = _sScene::BLEND_ONE;
  bk_BlendDst = bk_BlendDstAlpha = _sScene::BLEND_ZERO;
  // Without the separate entry point one call covers colour and alpha, with the same result, since
  // both start with equal settings. ONE and ZERO make the source replace the destination.
  if (g_glh_helper.has(GLCap::blend_equation_separate)) {
    gl.glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_FUNC_ADD);
  } else {
    gl.glBlendEquationEXT(GL_FUNC_ADD);
  }
  if (g_glh_helper.has(GLCap::blend_func_separate)) {
    gl.glBlendFuncSeparateEXT(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
  } else {
    gl.glBlendFunc(GL_ONE, GL_ZERO);
  }

  bk_isPunchThrough = false;
  bk_AlphaCompareKind = _sScene::CMP_LESS;
  bk_ulThresholdNumber = 128;
  gl.glDisable(GL_ALPHA_TEST);
  gl.glAlphaFunc(GL_GREATER, 0.5f);

  // Clockwise triangles count as front faces, the reverse of GL's default, so the culling below
  // drops counter-clockwise ones.
  gl.glFrontFace(GL_CW);
  bk_CullMode = _sScene::CULL_BACK;
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);

  bk_isEnableDepthTest = true;
  bk_DepthCompareKind = _sScene::CMP_LEQUAL;
  bk_isWriteDepth = true;
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LEQUAL);
  gl.glDepthMask(GL_TRUE);

  bk_isFog = false;
  gl.glDisable(GL_FOG);

  bk_isPolygonOffsetFill = false;
  bk_slDepthBias = 0;
  bk_fDepthBiasSlope = 0.0f;
  gl.glDisable(GL_POLYGON_OFFSET_FILL);
  gl.glPolygonOffset(0.0f, 0.0f);

  bk_isWriteR = bk_isWriteG = bk_isWriteB = bk_isWriteA = true;
  gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  bk_viewportX = ~0u;
  bk_viewportY = ~0u;
  bk_viewportWidth = 0;
  bk_viewportHeight = 0;

  forgetStencilContents();
  bk_isEnableStencil = false;
  bk_stencil_op_fail = bk_stencil_op_zfail = bk_stencil_op_pass = _sScene::STENCIL_KEEP;
  bk_stencil_func = _sScene::CMP_ALWAYS;
  bk_stencil_ref = 0;
  bk_stencil_mask = ~0u;
  bk_stencil_write_mask = ~0u;
  gl.glDisable(GL_STENCIL_TEST);
  if (stencilClear) {
    gl.glStencilMask(~0u);
    gl.glStencilFunc(GL_ALWAYS, 0, ~0u);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }

  bk_isEnableScissorTest = false;
  gl.glDisable(GL_SCISSOR_TEST);
  bk_isEnableMultiSample = true;
  gl.glEnable(GL_MULTISAMPLE);

  bk_vertexProgram = false;
  bk_fragmentProgram = false;
  gl.glUseProgramObjectARB(0);
  gl.glDisable(GL_VERTEX_PROGRAM_ARB);
  gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
  _sShaderManager::clearShadowingShader();

  pCurrentModel = nullptr;
  pCurrentState = nullptr;
  pCurrentDisplayList = nullptr;
  // setRenderTarget stores its target again after calling this, since the reset would otherwise
  // leave the primary frame buffer selected. bk_fb is not reset, because no framebuffer is bound
  // here.
  bk_pFrameBuffer = nullptr;
}

// The origin is passed on unchanged, so y counts from the bottom as in GL, and clear can reuse the
// same numbers for its scissor box.
void _sRender::setViewport(u32 x, u32 y, u32 width, u32 height) {
  bk_viewportX = x;
  bk_viewportY = y;
  bk_viewportWidth = width;
  bk_viewportHeight = height;
  g_gl.glViewport(static_cast<GLint>(x), static_cast<GLint>(y),
                      static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

// Answers from the copy without a GL query; a null pointer skips that value.
void _sRender::getViewport(u32* x, u32* y, u32* width, u32* height) {
  if (x != nullptr) *x = bk_viewportX;
  if (y != nullptr) *y = bk_viewportY;
  if (width != nullptr) *width = bk_viewportWidth;
  if (height != nullptr) *height = bk_viewportHeight;
}

void _sRender::clear(bool color, bool depth, bool stencil, _sSerial::_sColor8 colorValue,
                     f32 depthValue, u32 stencilValue) {
  const _sSceneFrameBuffer* target = getCurrentFrameBuffer();
  // The stencil's contents are followed only while draws cannot write it and
  // a clear writes all of its bits.
  const bool followed = stencil && !bk_isEnableStencil && bk_stencil_write_mask == ~0u &&
                        (_sSystem::ulFlags & _sSystem::FLAG_NO_STENCIL_CLEAR) == 0;
  // True when the stencil is known to hold the requested value already. After a whole clear to 0,
  // a second clear of colour and stencil to 0 on the same target clears the colour alone.
  const bool holdsValue = followed && bk_stencilKnown && bk_stencilKnownTarget == target &&
                          bk_stencilKnownFb == bk_fb && bk_stencilKnownValue == stencilValue;
  // With the depth the stencil stays in: a whole depth-stencil word is
  // written faster than the depth bits alone.
  if (holdsValue && !depth) {
    stencil = false;
  }
  if (!color && !depth && !stencil) {
    return;
  }
  const GLEntryPoints& gl = g_gl;

  // glClear ignores the viewport; a smaller viewport is enforced by a
  // scissor box for the duration of the clear.
  bool scissorForClear = false;
  bool whole = false;
  if (!bk_isEnableScissorTest) {
    // Without a target the size is 0 x 0, so a real viewport never counts as whole and is enforced
    // by the scissor box.
    u32 targetWidth = target != nullptr ? target->getWidth() : 0;
    u32 targetHeight = target != nullptr ? target->getHeight() : 0;
    // On a 1280 x 720 target, a viewport of 0, 0, 1280, 720 is whole, while one 640 wide takes the
    // scissor path.
    whole = bk_viewportX == 0 && targetHeight - bk_viewportY - bk_viewportHeight == 0 &&
            bk_viewportWidth == targetWidth && bk_viewportHeight == targetHeight;
    if (!whole) {
      gl.glScissor(static_cast<GLint>(bk_viewportX), static_cast<GLint>(bk_viewportY),
                   static_cast<GLsizei>(bk_viewportWidth), static_cast<GLsizei>(bk_viewportHeight));
      gl.glEnable(GL_SCISSOR_TEST);
      scissorForClear = true;
    }
  }

  GLbitfield mask = 0;
  if (color) {
    gl.glClearColor(unitChannel(colorValue.r), unitChannel(colorValue.g), unitChannel(colorValue.b),
                    unitChannel(colorValue.a));
    mask |= GL_COLOR_BUFFER_BIT;
  }
  bool depthMaskRaised = false;
  if (depth) {
    // glClear obeys the depth mask, so a masked depth buffer would keep its old contents.
    // bk_isWriteDepth stays false meanwhile, and the mask is lowered again after the clear.
    if (!bk_isWriteDepth) {
      gl.glDepthMask(GL_TRUE);
      depthMaskRaised = true;
    }
    gl.glClearDepth(depthValue);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (stencil) {
    gl.glClearStencil(static_cast<GLint>(stencilValue));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  gl.glClear(mask);
  // When the value was already held, the record stays valid even after a partial clear, since the
  // same value was written again. With the caller's own scissor test on, whole stays false and the
  // contents become unknown.
  if (stencil && !holdsValue) {
    // A part cleared to another value leaves the whole unknown.
    bk_stencilKnown = followed && whole;
    bk_stencilKnownTarget = target;
    bk_stencilKnownFb = bk_fb;
    bk_stencilKnownValue = stencilValue;
  }
  if (depthMaskRaised) {
    gl.glDepthMask(GL_FALSE);
  }
  if (scissorForClear) {
    // Brings GL back in line with bk_isEnableScissorTest, which is false on this path. The box
    // itself keeps the viewport's numbers.
    gl.glDisable(GL_SCISSOR_TEST);
  }
}

}  // namespace ov
