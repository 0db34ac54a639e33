// _sRender: the engine's gateway to the fixed GL state. Every piece of state
// the engine changes is mirrored in a bk_ member, so that a setter can skip
// the GL call when the value is already in place. Also the tables that turn
// the engine's enumerations (_sScene) into GL values, and the current render
// target.
//
// The cache is valid only while it mirrors the current context:
// initializeRenderStatus must run whenever a context becomes current for the
// first time. Code that changes cached state behind its back restores it or
// updates the mirror.
//
// Thread rules: main thread only; no locks.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov {

class _sSceneFrameBuffer;
class _sModel;
namespace _sSerial {
class _sState;
class _sDisplayList;
}  // namespace _sSerial

class _sRender {
 public:
  // Enumeration tables, indexed by _sScene's enumerations.
  static const GLenum bope_list[5];          // BLEND_MODE
  static const GLenum bfct_list[13];         // BLEND_FACTOR
  static const GLenum zcmp_list[12];         // CMP_KIND
  static const GLenum stencil_op_table[8];   // STENCIL_OP_MODE
  static const GLenum fog_list[4];           // FOG_KIND (0: no fog)
  static const GLenum g_PrimitiveTypeList[9];  // PRIMITIVE_TYPE
  static const GLenum format_table[27];      // TEXTURE_FORMAT
  static const GLenum filter_table[3];       // magnification filter

  // Wrap tables by texture wrap value (0 repeat, 1 mirrored repeat, 2 clamp,
  // 3 border); 0 marks a mode the driver lacks. The loader makes one current.
  static const GLenum wrap_tableWithMirrorAndBorder[4];
  static const GLenum wrap_tableWithBorder[4];
  static const GLenum wrap_tableWithMirror[4];
  static const GLenum wrap_tableNormal[4];
  static const GLenum* wrap_table;

  // Table look-ups; 0 for a value outside the table.
  static GLenum getNativePrimitiveType(u32 type);
  // The GL internal format of a texture format, as the driver can make it.
  // Without the vendor float extension (GL_NV_float_buffer) but with
  // red-green textures (GL_ARB_texture_rg) the one- and two-channel float
  // formats 18, 19, 21 and 22 become GL_R16F, GL_RG16F, GL_R32F and
  // GL_RG32F. A paletted format (13, 17) on a driver without paletted
  // textures is refused: 0, with a console message. 0 for a value outside
  // the table.
  static GLenum convertFormat(u32 format);
  // The minification filter of a texture's minFilter and mipFilter (mip 0:
  // nearest level, 1: linear between levels, 3: no mipmapping; min 0
  // nearest, 1 and 2 linear). 0 for a pair that sets no filter (mip 2 or
  // another value, min above 2).
  static GLenum getMinFilter(u32 minFilter, u32 mipFilter);

  // The cache (the values initializeRenderStatus sets are in RenderStatus.cpp).
  static bool bk_isAlphaBlend;
  static bool bk_isBlendModeSeparate;
  static u8 bk_BlendMode, bk_BlendSrc, bk_BlendDst;
  static u8 bk_BlendModeAlpha, bk_BlendSrcAlpha, bk_BlendDstAlpha;
  static _sSerial::_sColor8 bk_BlendColor;
  static bool bk_isPunchThrough;
  static u32 bk_AlphaCompareKind;
  static u32 bk_ulThresholdNumber;
  static u8 bk_CullMode;
  static bool bk_isEnableDepthTest;
  static u32 bk_DepthCompareKind;
  static bool bk_isWriteDepth;
  static bool bk_isPolygonOffsetFill;
  static s32 bk_slDepthBias;
  static f32 bk_fDepthBiasSlope;
  static bool bk_isFog;
  static bool bk_isWriteR, bk_isWriteG, bk_isWriteB, bk_isWriteA;
  // GL window coordinates (origin bottom left); x and y are ~0 until set.
  static u32 bk_viewportX, bk_viewportY, bk_viewportWidth, bk_viewportHeight;
  static bool bk_isEnableStencil;
  static u32 bk_stencil_op_fail, bk_stencil_op_zfail, bk_stencil_op_pass;
  static u32 bk_stencil_func;
  static s32 bk_stencil_ref;
  static u32 bk_stencil_mask, bk_stencil_write_mask;
  static bool bk_isEnableScissorTest;
  static bool bk_isEnableMultiSample;
  static bool bk_vertexProgram, bk_fragmentProgram;
  static _sModel* pCurrentModel;
  static const _sSerial::_sState* pCurrentState;
  static const _sSerial::_sDisplayList* pCurrentDisplayList;
  static s32 currentStateIndex;
  static _sSceneFrameBuffer* bk_pFrameBuffer;  // current target; null: the primary
  static u32 bk_fb;                            // framebuffer object bound now; 0: none

  // Sets the cache to its start values and GL to match.
  static void initializeRenderStatus();

  // Records the viewport (GL coordinates) and sets it.
  static void setViewport(u32 x, u32 y, u32 width, u32 height);
  static void getViewport(u32* x, u32* y, u32* width, u32* height);

  // Clears the requested buffers of the current target. A viewport smaller
  // than the target limits the clear (through a scissor box while the scissor
  // test is off). The depth mask is restored afterwards.
  static void clear(bool color, bool depth, bool stencil, _sSerial::_sColor8 colorValue,
                    f32 depthValue, u32 stencilValue);

  // Makes a target current (null: the primary frame buffer). With
  // reinitialize, a context that becomes current gets the cache re-initialised.
  static void setRenderTarget(_sSceneFrameBuffer* target, bool unused, bool reinitialize);
  // The current target, or the primary frame buffer when none is set.
  static _sSceneFrameBuffer* getCurrentFrameBuffer();

  static bool getEnableScissorTest() { return bk_isEnableScissorTest; }
  static bool getEnableWriteDepth() { return bk_isWriteDepth; }
};

}  // namespace ov
