// The render state cache's single-state setters, its getters and the state
// dump. Every setter compares with its bk_ mirror first: a material change
// that changes nothing costs comparisons, not GL calls.
#include <cmath>
#include <iterator>

#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

namespace {

// Maps a colour byte onto GL's 0 to 1 float range: 0 gives 0.0, 51 gives 0.2 and 255 gives exactly
// 1.0.
f32 channel(u8 value) { return static_cast<f32>(value) / 255.0f; }

// N is deduced from the array itself, so the check follows the table when its size changes; a
// table of 8 entries accepts 0 to 7. The parameter is unsigned, so a negative enum value wraps to
// a huge number and is rejected by the same single comparison.
template <typename T, size_t N>
bool inTable(const T (&)[N], u32 value) {
  return value < N;
}

// glEnable or glDisable of a capability, when the mirror differs.
void toggle(bool& mirror, bool on, GLenum capability) {
  // The early return relies on the mirror matching GL. Code that switches the capability directly
  // must put it back, as _sHiddenDraw does, or a later call here may skip a change that is needed.
  if (mirror == on) return;
  mirror = on;
  if (on) {
    g_gl.glEnable(capability);
  } else {
    g_gl.glDisable(capability);
  }
}

// glStencilOp takes the three operations together, so a change to one re-sends the other two from
// their mirrors. The mirrors hold indices into stencil_op_table, not GL enums, and must be in
// range before this runs.
void applyStencilOp() {
  g_gl.glStencilOp(_sRender::stencil_op_table[_sRender::bk_stencil_op_fail],
                   _sRender::stencil_op_table[_sRender::bk_stencil_op_zfail],
                   _sRender::stencil_op_table[_sRender::bk_stencil_op_pass]);
}

// Function, reference and mask share one GL call, so the setter of each stores its own mirror
// first and then sends all three from here.
void applyStencilFunc() {
  g_gl.glStencilFunc(_sRender::zcmp_list[_sRender::bk_stencil_func], _sRender::bk_stencil_ref,
                     _sRender::bk_stencil_mask);
}

// A stencil operation into its mirror; values outside the table are ignored.
void setStencilOp(u32& mirror, u32 op) {
  // The range check comes before the store because applyStencilOp indexes the table with the
  // mirror unchecked. The mirror passed in has to be one of the three that applyStencilOp reads,
  // otherwise the new value would not reach GL.
  if (mirror == op || !inTable(_sRender::stencil_op_table, op)) return;
  mirror = op;
  applyStencilOp();
}

// The reference is kept on a 0 to 255 scale and divided down for GL, so 128 is sent as about
// 0.502. Function and reference travel in one call, hence both setters below end here.
void applyAlphaFunc() {
  g_gl.glAlphaFunc(_sRender::zcmp_list[_sRender::bk_AlphaCompareKind],
                   static_cast<f32>(_sRender::bk_ulThresholdNumber) / 255.0f);
}

}  // namespace

void _sRender::setViewport(const _sViewport* viewport) {
  if (viewport == nullptr) return;
  // A targetHeight of -1 stands for the current window height; another value is taken as the
  // height of the surface being drawn to.
  const s32 frame = viewport->targetHeight == -1 ? static_cast<s32>(_sSystem::ulWindowSizeY)
                                                 : viewport->targetHeight;
  // Flips y from a top-left origin to GL's bottom-left one. With a frame height of 480, y 10 and
  // height 100, the lower edge lands at 480 - 10 - 100 = 370. The four-argument overload takes it
  // from there.
  setViewport(static_cast<u32>(viewport->x), static_cast<u32>(frame - viewport->y - viewport->height),
              static_cast<u32>(viewport->width), static_cast<u32>(viewport->height));
}

void _sRender::getViewport(_sViewport* viewport) {
  if (viewport == nullptr) return;
  viewport->x = static_cast<s32>(bk_viewportX);
  viewport->y = static_cast<s32>(bk_viewportY);
  viewport->width = static_cast<s32>(bk_viewportWidth);
  viewport->height = static_cast<s32>(bk_viewportHeight);
}

void _sRender::setEnableAlphaBlend(bool on) { toggle(bk_isAlphaBlend, on, GL_BLEND); }

// The switch and the threshold are cached separately, so a new threshold is sent even when the
// call turns the test off.
void _sRender::setEnablePunchThrough(bool on, u32 threshold) {
  toggle(bk_isPunchThrough, on, GL_ALPHA_TEST);
  if (threshold != bk_ulThresholdNumber) {
    bk_ulThresholdNumber = threshold;
    bk_AlphaCompareKind = _sScene::CMP_LESS;
    g_gl.glAlphaFunc(GL_GREATER, static_cast<f32>(threshold) / 255.0f);
  }
}

void _sRender::setEnableScissorTest(bool on) { toggle(bk_isEnableScissorTest, on, GL_SCISSOR_TEST); }

// While the object lives, an empty scissor box rejects every fragment, so draws run without
// changing pixels. The old box is read back from GL because setScissor keeps no mirror of it.
_sHiddenDraw::_sHiddenDraw() {
  g_gl.glGetIntegerv(GL_SCISSOR_BOX, m_box);
  g_gl.glScissor(0, 0, 0, 0);
  // Enables the test behind the mirror's back on purpose: bk_isEnableScissorTest keeps the
  // caller's setting, and the destructor reads it to decide whether to disable the test again.
  // Calling setEnableScissorTest during the object's lifetime would upset that pairing, and
  // setScissor would replace the empty box.
  if (!_sRender::bk_isEnableScissorTest) g_gl.glEnable(GL_SCISSOR_TEST);
}

_sHiddenDraw::~_sHiddenDraw() {
  if (!_sRender::bk_isEnableScissorTest) g_gl.glDisable(GL_SCISSOR_TEST);
  g_gl.glScissor(m_box[0], m_box[1], m_box[2], m_box[3]);
}

// The stencil contents are forgotten ahead of the toggle's comparison, so enabling a test that is
// already on still drops what was known about them. Disabling leaves that knowledge alone.
void _sRender::setEnableStencil(bool on) {
  if (on) forgetStencilContents();  // draws may write it from now on
  toggle(bk_isEnableStencil, on, GL_STENCIL_TEST);
}

void _sRender::setEnableMultiSample(bool on) { toggle(bk_isEnableMultiSample, on, GL_MULTISAMPLE); }

// The depth mask is set through its own GL call and is not a glEnable capability, so toggle cannot
// serve here.
void _sRender::setEnableWriteDepth(bool on) {
  if (bk_isWriteDepth == on) return;
  bk_isWriteDepth = on;
  g_gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
}

// Culling off and the culled face are two GL states behind one mirror. Going from CULL_NONE to
// CULL_BACK enables culling and sets the face; going from back to front only changes the face. A
// mode other than CULL_NONE and CULL_BACK culls front faces.
void _sRender::setCullMode(u8 mode) {
  if (mode == bk_CullMode) return;
  if (mode == _sScene::CULL_NONE) {
    g_gl.glDisable(GL_CULL_FACE);
  } else {
    if (bk_CullMode == _sScene::CULL_NONE) g_gl.glEnable(GL_CULL_FACE);
    g_gl.glCullFace(mode == _sScene::CULL_BACK ? GL_BACK : GL_FRONT);
  }
  // Stored last because the branch above needs the previous mode to tell whether culling was off.
  bk_CullMode = mode;
}

void _sRender::setDepthBias(s32 bias, f32 slope) {
  constexpr f32 kEpsilon = 1.1920929e-7f;
  // The slope is compared with a tolerance of one float epsilon, and a difference that small is
  // neither sent nor stored. The bias is an integer and is compared exactly.
  if (bias == bk_slDepthBias && std::fabs(slope - bk_fDepthBiasSlope) <= kEpsilon) return;
  if (bias != 0 || slope != 0) {
    // Both terms change sign and the bias is doubled: bias 3 with slope 1.5 becomes
    // glPolygonOffset(-1.5, -6). Positive inputs therefore lower the depth values, which under the
    // default depth range pulls the surface towards the viewer.
    g_gl.glPolygonOffset(-slope, static_cast<f32>(bias) * -2.0f);
    toggle(bk_isPolygonOffsetFill, true, GL_POLYGON_OFFSET_FILL);
  } else {
    g_gl.glPolygonOffset(0, 0);
    toggle(bk_isPolygonOffsetFill, false, GL_POLYGON_OFFSET_FILL);
  }
  bk_slDepthBias = bias;
  bk_fDepthBiasSlope = slope;
}

void _sRender::setDepthMode(_sScene::DEPTHBUFFER_KIND kind, _sScene::CMP_KIND compare, bool write) {
  if (kind == _sScene::DEPTHBUFFER_NONE) {
    // Compare function and write flag are ignored here, and their mirrors stay as they are, still
    // describing what GL holds for the next call that turns the test on. GL writes no depth while
    // the test is disabled, whatever the depth mask says.
    toggle(bk_isEnableDepthTest, false, GL_DEPTH_TEST);
    return;
  }
  toggle(bk_isEnableDepthTest, true, GL_DEPTH_TEST);
  // A compare value outside the table keeps the previous function, but the test is still enabled
  // and the write flag below still applied.
  if (compare != bk_DepthCompareKind && inTable(zcmp_list, compare)) {
    bk_DepthCompareKind = compare;
    g_gl.glDepthFunc(zcmp_list[compare]);
  }
  setEnableWriteDepth(write);
}

void _sRender::setBlendMode(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst) {
  // All three values are checked before anything is sent, so a bad one leaves both GL and the
  // mirrors untouched.
  if (!inTable(bope_list, mode) || !inTable(bfct_list, src) || !inTable(bfct_list, dst)) return;
  // With separate blending active, this call changes the colour half and passes the current alpha
  // settings back in, so they survive.
  if (g_glh_helper.has(GLCap::blend_equation_separate) && bk_isBlendModeSeparate) {
    setBlendModeSeparate(mode, src, dst, static_cast<_sScene::BLEND_MODE>(bk_BlendModeAlpha),
                         static_cast<_sScene::BLEND_FACTOR>(bk_BlendSrcAlpha),
                         static_cast<_sScene::BLEND_FACTOR>(bk_BlendDstAlpha));
    return;
  }
  if (mode != bk_BlendMode) {
    g_gl.glBlendEquationEXT(bope_list[mode]);
  }
  // glBlendFunc sets colour and alpha factors alike, so the alpha mirrors are compared too. If
  // colour already matches but alpha was left different by a separate call, the factors must still
  // be sent.
  if (src != bk_BlendSrc || dst != bk_BlendDst || src != bk_BlendSrcAlpha || dst != bk_BlendDstAlpha) {
    g_gl.glBlendFunc(bfct_list[src], bfct_list[dst]);
  }
  bk_BlendMode = bk_BlendModeAlpha = static_cast<u8>(mode);
  bk_BlendSrc = bk_BlendSrcAlpha = static_cast<u8>(src);
  bk_BlendDst = bk_BlendDstAlpha = static_cast<u8>(dst);
}

void _sRender::setBlendModeSeparate(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst,
                                    _sScene::BLEND_MODE modeAlpha, _sScene::BLEND_FACTOR srcAlpha,
                                    _sScene::BLEND_FACTOR dstAlpha) {
  // Without the separate flag the whole call is dropped, colour half included; setBlendMode is the
  // way in then.
  if (!bk_isBlendModeSeparate) return;
  if (!inTable(bope_list, mode) || !inTable(bope_list, modeAlpha) || !inTable(bfct_list, src) ||
      !inTable(bfct_list, dst) || !inTable(bfct_list, srcAlpha) || !inTable(bfct_list, dstAlpha)) {
    return;
  }
  if (mode != bk_BlendMode) {
    bk_BlendMode = static_cast<u8>(mode);
    g_gl.glBlendEquationEXT(bope_list[mode]);
  }
  if (modeAlpha != bk_BlendModeAlpha) {
    bk_BlendModeAlpha = static_cast<u8>(modeAlpha);
    if (g_glh_helper.has(GLCap::blend_equation_separate)) {
      g_gl.glBlendEquationSeparateEXT(bope_list[mode], bope_list[modeAlpha]);
    }
  }
  // The four factors go out in one GL call, so a change to any of them re-sends the rest.
  if (src != bk_BlendSrc || dst != bk_BlendDst || srcAlpha != bk_BlendSrcAlpha || dstAlpha != bk_BlendDstAlpha) {
    bk_BlendSrc = static_cast<u8>(src);
    bk_BlendDst = static_cast<u8>(dst);
    bk_BlendSrcAlpha = static_cast<u8>(srcAlpha);
    bk_BlendDstAlpha = static_cast<u8>(dstAlpha);
    g_gl.glBlendFuncSeparateEXT(bfct_list[src], bfct_list[dst], bfct_list[srcAlpha], bfct_list[dstAlpha]);
  }
}

// The comparison is made on the packed bytes, and the conversion to floats happens only for a
// colour that differs.
void _sRender::setBlendColor(_sSerial::_sColor8 color) {
  if (color == bk_BlendColor) return;
  bk_BlendColor = color;
  g_gl.glBlendColorEXT(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

void _sRender::setStencilFail(_sScene::STENCIL_OP_MODE op) { setStencilOp(bk_stencil_op_fail, op); }

void _sRender::setStencilZFail(_sScene::STENCIL_OP_MODE op) { setStencilOp(bk_stencil_op_zfail, op); }

void _sRender::setStencilPass(_sScene::STENCIL_OP_MODE op) { setStencilOp(bk_stencil_op_pass, op); }

// An out-of-range compare value is dropped before the store, since applyStencilFunc uses the
// mirror as an index into zcmp_list.
void _sRender::setStencilFunc(_sScene::CMP_KIND compare) {
  if (compare == bk_stencil_func || !inTable(zcmp_list, compare)) return;
  bk_stencil_func = compare;
  applyStencilFunc();
}

void _sRender::setStencilRef(s32 ref) {
  if (ref == bk_stencil_ref) return;
  bk_stencil_ref = ref;
  applyStencilFunc();
}

void _sRender::setStencilMask(u32 mask) {
  if (mask == bk_stencil_mask) return;
  bk_stencil_mask = mask;
  applyStencilFunc();
}

// Selects the bits that stencil writes may change. It is independent of bk_stencil_mask, which is
// applied to the reference and the stored value during the comparison.
void _sRender::setStencilWriteMask(u32 mask) {
  if (mask == bk_stencil_write_mask) return;
  bk_stencil_write_mask = mask;
  g_gl.glStencilMask(mask);
}

// Shares bk_ulThresholdNumber with setEnablePunchThrough, so a reference set here is what
// getEnablePunchThrough reports, and passing the same threshold there sends no new alpha function.
void _sRender::setAlphaTestRef(u32 ref) {
  if (ref == bk_ulThresholdNumber) return;
  bk_ulThresholdNumber = ref;
  applyAlphaFunc();
}

void _sRender::setAlphaTestFunc(_sScene::CMP_KIND compare) {
  if (compare == bk_AlphaCompareKind || !inTable(zcmp_list, compare)) return;
  bk_AlphaCompareKind = compare;
  applyAlphaFunc();
}

// Sends the mask on each call without comparing; the four mirrors are there for getColorMask to
// read.
void _sRender::setColorMask(bool r, bool g, bool b, bool a) {
  bk_isWriteR = r;
  bk_isWriteG = g;
  bk_isWriteB = b;
  bk_isWriteA = a;
  g_gl.glColorMask(r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE, a ? GL_TRUE : GL_FALSE);
}

// Neither compared nor mirrored. The coordinates go to GL unchanged, so y counts from the bottom,
// unlike the y of a _sViewport, which setViewport flips.
void _sRender::setScissor(s32 x, s32 y, s32 width, s32 height) { g_gl.glScissor(x, y, width, height); }

// Returns the engine's table indices, not GL enums, so the results can be cast back and handed to
// setBlendMode. Null pointers mark values the caller does not want.
void _sRender::getBlendMode(u32* mode, u32* src, u32* dst) {
  if (mode != nullptr) *mode = bk_BlendMode;
  if (src != nullptr) *src = bk_BlendSrc;
  if (dst != nullptr) *dst = bk_BlendDst;
}

void _sRender::getBlendModeSeparate(u32* mode, u32* src, u32* dst, u32* modeAlpha, u32* srcAlpha, u32* dstAlpha) {
  getBlendMode(mode, src, dst);
  if (modeAlpha != nullptr) *modeAlpha = bk_BlendModeAlpha;
  if (srcAlpha != nullptr) *srcAlpha = bk_BlendSrcAlpha;
  if (dstAlpha != nullptr) *dstAlpha = bk_BlendDstAlpha;
}

bool _sRender::getEnablePunchThrough(u32* threshold) {
  if (threshold != nullptr) *threshold = bk_ulThresholdNumber;
  return bk_isPunchThrough;
}

// The kind is rebuilt from the depth test switch alone. Compare and write keep their last stored
// values while the test is off, so they can be read back even then.
void _sRender::getDepthMode(u32* kind, u32* compare, bool* write) {
  if (kind != nullptr) *kind = bk_isEnableDepthTest ? _sScene::DEPTHBUFFER_ON : _sScene::DEPTHBUFFER_NONE;
  if (compare != nullptr) *compare = bk_DepthCompareKind;
  if (write != nullptr) *write = bk_isWriteDepth;
}

void _sRender::getColorMask(bool* r, bool* g, bool* b, bool* a) {
  if (r != nullptr) *r = bk_isWriteR;
  if (g != nullptr) *g = bk_isWriteG;
  if (b != nullptr) *b = bk_isWriteB;
  if (a != nullptr) *a = bk_isWriteA;
}

// Gives back the values as the caller passed them to setDepthBias, before the negation and
// doubling applied for GL.
void _sRender::getDepthBias(s32* bias, f32* slope) {
  if (bias != nullptr) *bias = bk_slDepthBias;
  if (slope != nullptr) *slope = bk_fDepthBiasSlope;
}

void _sRender::getScissor(s32*, s32*, s32*, s32*) {}

namespace {

struct EnumName {
  GLenum value;
  const char* name;
};

// The values the dump meets: switches' companions, compare functions, blend
// factors from source alpha on, logic operations and stencil operations.
constexpr EnumName kEnumNames[] = {
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_NEVER, "GL_NEVER"},
    {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
    {GL_CLEAR, "GL_CLEAR"},
    {GL_AND, "GL_AND"},
    {GL_AND_REVERSE, "GL_AND_REVERSE"},
    {GL_COPY, "GL_COPY"},
    {GL_AND_INVERTED, "GL_AND_INVERTED"},
    {GL_NOOP, "GL_NOOP"},
    {GL_XOR, "GL_XOR"},
    {GL_OR, "GL_OR"},
    {GL_NOR, "GL_NOR"},
    {GL_EQUIV, "GL_EQUIV"},
    {GL_INVERT, "GL_INVERT"},
    {GL_OR_REVERSE, "GL_OR_REVERSE"},
    {GL_COPY_INVERTED, "GL_COPY_INVERTED"},
    {GL_OR_INVERTED, "GL_OR_INVERTED"},
    {GL_NAND, "GL_NAND"},
    {GL_SET, "GL_SET"},
    {GL_KEEP, "GL_KEEP"},
    {GL_REPLACE, "GL_REPLACE"},
    {GL_INCR, "GL_INCR"},
    {GL_DECR, "GL_DECR"},
};

// GL reports booleans through integer queries as 0 or 1; any nonzero value counts as true.
const char* truth(GLint value) { return value != 0 ? "TRUE" : "FALSE"; }

// GL's answer to an integer query; 0 where GL writes nothing.
GLint integer(GLenum name) {
  // Four slots leave room for queries that answer with up to four values, though just the first is
  // returned. Queries whose other components matter are made directly in putCurrentRenderState.
  GLint values[4] = {};
  g_gl.glGetIntegerv(name, values);
  return values[0];
}

}  // namespace

// A linear search where the first match wins. The result is a string literal, never null, so it
// can go straight into a %s and must not be freed. A value missing from the table, such as
// GL_SRC_COLOR, gives "UNKNOWN".
const char* _sRender::getGLEnumToString(s32 value) {
  for (const EnumName& e : kEnumNames) {
    if (static_cast<s32>(e.value) == value) return e.name;
  }
  return "UNKNOWN";
}

// Asks GL itself and not the bk_ mirrors, so the output can be held against the getters to find a
// mirror that has drifted. It changes no render state.
void _sRender::putCurrentRenderState() {
  // A query that GL leaves unanswered comes back from integer as 0, which prints as "GL_ZERO"
  // through this lambda and as "FALSE" through the next.
  auto name = [](GLenum query) { return getGLEnumToString(integer(query)); };
  auto on = [](GLenum query) { return truth(integer(query)); };
  GLint box[4] = {};
  g_gl.glGetIntegerv(GL_SCISSOR_BOX, box);
  GLint colorMask[4] = {};
  g_gl.glGetIntegerv(GL_COLOR_WRITEMASK, colorMask);
  GLint depthMask[4] = {};
  g_gl.glGetIntegerv(GL_DEPTH_WRITEMASK, depthMask);
  GLfloat clearColor[4] = {};
  g_gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
  GLfloat indexClear = 0;
  g_gl.glGetFloatv(GL_INDEX_CLEAR_VALUE, &indexClear);
  GLfloat accumClear[4] = {};
  g_gl.glGetFloatv(GL_ACCUM_CLEAR_VALUE, accumClear);

  _sDebug::putConsole("GL_SCISSOR_TEST = %s", on(GL_SCISSOR_TEST));
  _sDebug::putConsole("GL_SCISSOR_BOX = %d, %d, %d, %d", box[0], box[1], box[2], box[3]);
  _sDebug::putConsole("GL_ALPHA_TEST = %s", on(GL_ALPHA_TEST));
  _sDebug::putConsole("GL_ALPHA_TEST_FUNC = %s", name(GL_ALPHA_TEST_FUNC));
  // GL maps this fractional state linearly onto the integer range, so a reference of 1.0 prints as
  // 2147483647 and not as 255 or 1.
  _sDebug::putConsole("GL_ALPHA_TEST_REF = %d", integer(GL_ALPHA_TEST_REF));
  _sDebug::putConsole("GL_STENCIL_TEST = %s", on(GL_STENCIL_TEST));
  _sDebug::putConsole("GL_STENCIL_FUNC = %s", name(GL_STENCIL_FUNC));
  _sDebug::putConsole("GL_STENCIL_VALUE_MASK = %d", integer(GL_STENCIL_VALUE_MASK));
  _sDebug::putConsole("GL_STENCIL_REF = %d", integer(GL_STENCIL_REF));
  _sDebug::putConsole("GL_STENCIL_FAIL = %s", name(GL_STENCIL_FAIL));
  _sDebug::putConsole("GL_STENCIL_PASS_DEPTH_FAIL = %s", name(GL_STENCIL_PASS_DEPTH_FAIL));
  _sDebug::putConsole("GL_STENCIL_PASS_DEPTH_PASS = %s", name(GL_STENCIL_PASS_DEPTH_PASS));
  _sDebug::putConsole("GL_DEPTH_TEST = %s", on(GL_DEPTH_TEST));
  _sDebug::putConsole("GL_DEPTH_FUNC = %s", name(GL_DEPTH_FUNC));
  _sDebug::putConsole("GL_BLEND = %s", on(GL_BLEND));
  _sDebug::putConsole("GL_BLEND_SRC = %s", name(GL_BLEND_SRC));
  _sDebug::putConsole("GL_BLEND_DST = %s", name(GL_BLEND_DST));
  _sDebug::putConsole("GL_DITHER = %s", on(GL_DITHER));
  _sDebug::putConsole("GL_INDEX_LOGIC_OP = %s", on(GL_INDEX_LOGIC_OP));
  _sDebug::putConsole("GL_COLOR_LOGIC_OP = %s", on(GL_COLOR_LOGIC_OP));
  _sDebug::putConsole("GL_LOGIC_OP_MODE = %s", name(GL_LOGIC_OP_MODE));
  // Printed as a number because kEnumNames holds no draw buffer names; GL_BACK shows up as 1029.
  _sDebug::putConsole("GL_DRAW_BUFFER = %d", integer(GL_DRAW_BUFFER));
  _sDebug::putConsole("GL_INDEX_WRITEMASK = %d", integer(GL_INDEX_WRITEMASK));
  _sDebug::putConsole("GL_COLOR_WRITEMASK = %s, %s, %s, %s", truth(colorMask[0]), truth(colorMask[1]),
                      truth(colorMask[2]), truth(colorMask[3]));
  _sDebug::putConsole("GL_DEPTH_WRITEMASK = %s, %s, %s, %s", truth(depthMask[0]), truth(depthMask[1]),
                      truth(depthMask[2]), truth(depthMask[3]));
  _sDebug::putConsole("GL_STENCIL_WRITEMASK = %d", integer(GL_STENCIL_WRITEMASK));
  _sDebug::putConsole("GL_COLOR_CLEAR_VALUE = %f, %f, %f, %f", clearColor[0], clearColor[1], clearColor[2],
                      clearColor[3]);
  _sDebug::putConsole("GL_INDEX_CLEAR_VALUE = %f", indexClear);
  // Scaled like the alpha reference: a clear depth of 1.0 prints as 2147483647.
  _sDebug::putConsole("GL_DEPTH_CLEAR_VALUE = %d", integer(GL_DEPTH_CLEAR_VALUE));
  _sDebug::putConsole("GL_STENCIL_CLEAR_VALUE = %d", integer(GL_STENCIL_CLEAR_VALUE));
  _sDebug::putConsole("GL_ACCUM_CLEAR_VALUE = %f, %f, %f, %f", accumClear[0], accumClear[1], accumClear[2],
                      accumClear[3]);
}

}  // namespace ov
