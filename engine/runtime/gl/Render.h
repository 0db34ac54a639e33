// _sRender: the engine's gateway to the fixed GL state. Every piece of state
// the engine changes is mirrored in a bk_ member, so that a setter can skip
// the GL call when the value is already in place. Also the tables that turn
// the engine's enumerations (_sScene) into GL values, the current render
// target, a whole material in one call (loadState, loadTexture), and the
// current model, state and display list the drawing code and the game's
// callbacks read. Draw submission: vertex data bound to the current vertex
// program's inputs, display lists drawn from their buffers (once per
// instance of an instanced model), immediate primitives, shaders chosen by
// descriptor, and the transforms and per-draw values written into the
// engine shader constants.
//
// Where the members are defined: the tables, the start state, the single
// state setters and the getters here in engine/runtime/gl (RenderStatus.cpp,
// RenderState.cpp); the members that read the scene database's records and
// the scene managers (loadState, loadTexture, executeTexture, setEnableFog)
// in engine/runtime/scene (RenderMaterial.cpp), so a program that calls them
// links that library. Draw submission likewise: the attribute set-up,
// immediate vertices, shader loading and the small per-draw values here
// (RenderSubmit.cpp); what reads display lists, textures, models or the scene
// managers (loadDisplayList, drawPrimitive, the matrix setters) in
// engine/runtime/scene (RenderDraw.cpp, RenderTransform.cpp).
//
// Without a shader manager (or without a shader for a descriptor) the draw
// paths bind nothing and go on; the constant setters then write nothing.
//
// Values outside an enumeration's table (a file's blend factor of 200, say)
// change nothing: the setter leaves GL and the cache as they are.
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
#include "engine/math/Matrix.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLHeaders.h"
#include "engine/runtime/gl/PolyVertex.h"

namespace ov {

class _sSceneFrameBuffer;
class _sModel;
class _sShader;
class _sShaderConstant;
class _sVertexDeclaration;
namespace _sSerial {
class _sState;
class _sDisplayList;
class _sGeometry;
class _sTexture;
}  // namespace _sSerial

// A viewport in pixels with its origin at the top left, and the size of the
// target it lies in (-1, -1: the window).
struct _sViewport {
  s32 x, y, width, height;
  s32 targetWidth, targetHeight;
};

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

  // What the stencil buffer holds, when known: the value of the last stencil
  // clear, on the target it covered whole, while nothing could have written
  // the buffer since (the stencil test stays off, the write mask whole, no
  // other target cleared, no copy or new storage, the frame not shown yet).
  // A clear to that value again leaves the stencil out: the layers of a
  // frame each clear it, and a stencil-only clear rewrites every word of a
  // packed depth-stencil buffer to keep its depth.
  static bool bk_stencilKnown;
  static const _sSceneFrameBuffer* bk_stencilKnownTarget;
  static u32 bk_stencilKnownFb;
  static u32 bk_stencilKnownValue;
  static void forgetStencilContents() { bk_stencilKnown = false; }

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

  // A viewport in top-left coordinates: x, target height - y - height,
  // width, height (a target height of -1 is the window's).
  static void setViewport(const _sViewport* viewport);
  // The recorded viewport into the first four fields (GL coordinates).
  static void getViewport(_sViewport* viewport);

  // Single-state setters; each is a no-op when the value equals the cache.
  static void setEnableAlphaBlend(bool on);
  // The alpha test switch and its threshold (0..255); a new threshold records
  // compare kind 4 and calls glAlphaFunc(GL_GREATER, threshold / 255).
  static void setEnablePunchThrough(bool on, u32 threshold);
  static void setEnableScissorTest(bool on);
  static void setEnableStencil(bool on);
  static void setEnableMultiSample(bool on);
  static void setEnableWriteDepth(bool on);
  // Kind 0 only turns the depth test off (function and mask stay); other
  // kinds turn it on, then set the function and the mask as needed.
  static void setDepthMode(_sScene::DEPTHBUFFER_KIND kind, _sScene::CMP_KIND compare, bool write);
  // Culling: CULL_NONE turns it off; front or back turns it on (when it was
  // off) and culls that side. Nothing when the mode is the cached one.
  static void setCullMode(u8 mode);
  // Polygon offset of `bias` x -2 units and -slope factor, on while either is
  // not 0; nothing when both equal the cache (the slope within 2^-23).
  static void setDepthBias(s32 bias, f32 slope);
  // Only records the switch that setBlendMode consults.
  static void setEnableBlendModeSeparate(bool on) { bk_isBlendModeSeparate = on; }
  // With the separate switch on and GL_EXT_blend_equation_separate, the
  // separate form with the current alpha settings; otherwise the colour
  // equation and factors, the alpha ones following them.
  static void setBlendMode(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst);
  // Nothing unless the separate switch is on.
  static void setBlendModeSeparate(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst,
                                   _sScene::BLEND_MODE modeAlpha, _sScene::BLEND_FACTOR srcAlpha,
                                   _sScene::BLEND_FACTOR dstAlpha);
  static void setBlendColor(_sSerial::_sColor8 color);
  // Each calls glStencilOp with all three cached operations.
  static void setStencilFail(_sScene::STENCIL_OP_MODE op);
  static void setStencilZFail(_sScene::STENCIL_OP_MODE op);
  static void setStencilPass(_sScene::STENCIL_OP_MODE op);
  // Each calls glStencilFunc with the cached function, reference and mask.
  static void setStencilFunc(_sScene::CMP_KIND compare);
  static void setStencilRef(s32 ref);
  static void setStencilMask(u32 mask);
  static void setStencilWriteMask(u32 mask);
  // The alpha test's reference (0..255) and compare kind, each applied with
  // the other through the compare table (the engine's own paths use
  // setEnablePunchThrough: kind 4, GL_GREATER).
  static void setAlphaTestRef(u32 ref);
  static void setAlphaTestFunc(_sScene::CMP_KIND compare);
  // Always calls glColorMask.
  static void setColorMask(bool r, bool g, bool b, bool a);
  // glScissor, not cached.
  static void setScissor(s32 x, s32 y, s32 width, s32 height);

  // Fog from the current scene manager: on, with its kind, density, range
  // and colour set on every call (a kind of 0 changes nothing); off (or no
  // manager): GL_FOG off.
  static void setEnableFog(bool on);

  // A material in one call, in this order: culling, depth test, blend mode
  // (the model's when it forces its blend mode), fill type (forced alpha
  // only turns blending on; opaque, cut-out and translucent set the alpha
  // test, blending and depth writes), the current scene manager's forced
  // cut-out while blending, the textures (units 0 to 15, the rest
  // disabled), the depth bias. A state with more than 16 textures binds the
  // first 16 and is reported. A null state does nothing; a null model
  // forces nothing.
  static void loadState(const _sSerial::_sState* state, const _sModel* model);
  // Binds the texture on the unit (null: disables the unit), applies the
  // sampler settings its image's cache says changed (all of them, once,
  // when it has no image and its sampler is pending) and sets the unit's UV
  // constants in the shader manager's constant block. A unit above 15 is
  // refused with a console report.
  static void loadTexture(u32 unit, const _sSerial::_sTexture* texture);
  // loadState's texture step alone.
  static void executeTexture(const _sSerial::_sState* state);

  // The registers the model drawing sets and the game's callbacks read.
  static void setCurrentModel(_sModel* model) { pCurrentModel = model; }
  static _sModel* getCurrentModel() { return pCurrentModel; }
  static void setCurrentState(const _sSerial::_sState* state) { pCurrentState = state; }
  static const _sSerial::_sState* getCurrentState() { return pCurrentState; }
  static void setCurrentDisplayList(const _sSerial::_sDisplayList* list) { pCurrentDisplayList = list; }
  static const _sSerial::_sDisplayList* getCurrentDisplayList() { return pCurrentDisplayList; }
  static void setCurrentStateIndex(s32 index) { currentStateIndex = index; }
  static s32 getCurrentStateIndex() { return currentStateIndex; }

  // Draw submission.
  using VertexElementCallBack = void (*)(void* data);
  // One bit per generic attribute index the last attribute set-up enabled.
  static u32 bk_index_mask;
  // Replaces the attribute set-up of loadDisplayList while installed.
  static VertexElementCallBack pSetVertexElementCallbackProc;
  static void* pSetVertexElementCallbackData;

  // Points the attribute arrays of the inputs the program has at the data of
  // a vertex laid out by `formatBits` (VertexBinding.h): `base` plus each
  // present row's offset, `stride` bytes apart. A present row advances the
  // offset whether or not the program reads its input. The mask starts from
  // 0. A null attribute record binds nothing.
  static void setVertexAttr(const _sVertexAttribute* attribute, u32 formatBits, u32 stride, const void* base);
  // The same from a declaration: each input the program has and the
  // declaration describes (its slot not empty) takes the declaration's size,
  // type, normalisation and offset, and its stride.
  static void setVertexAttr(const _sVertexDeclaration* declaration, const _sVertexAttribute* attribute,
                            const void* base);
  // Disables the arrays of the mask, and clears it.
  static void unsetVertexAttr();
  // Installs the element callback (null removes it).
  static void setSetVertexElementCallBack(VertexElementCallBack proc, void* data);

  // Draws a display list from its geometry's vertex buffer and its index
  // buffer (the owner's for a list drawing another's indices): the
  // attributes of `attribute` (null: the bound vertex program's), then each
  // primitive list as an indexed range, its upper bound 0xFFFF while
  // primitive restart is on. With the element callback installed the client
  // state is pushed, the callback does the set-up, and the state is popped.
  // When the current model has instances, the ranges are drawn once per
  // instance, each with its world matrix uploaded. A list without geometry, a
  // range of an unknown primitive type or one reaching past the index buffer
  // draws nothing.
  static void loadDisplayList(const _sSerial::_sDisplayList* list, const _sVertexAttribute* attribute);

  // Binds a shader through the shader manager (with the engine constants);
  // 1 when one was bound, 0 for null or without a manager.
  static u32 loadShader(const _sShader* shader, u32 reserved = 0);
  // The shader manager's shader for a descriptor, bound; 0 when there is
  // none (the previous shader stays bound).
  static u32 loadShader(u32 desc, u32 reserved = 0);

  // Immediate primitives: the shader of the vertex kind (PolyVertex.h) is
  // bound when the manager has one, the textures are bound (P and PC turn
  // unit 0 off), and the vertices are sent one by one, every component as a
  // generic attribute at the index the bound vertex program gives it, the
  // position last. The two-texture kinds draw their first texture on unit 0
  // with UV set 0 and the second on unit 1 with set 1, putting back the
  // textures' own sets afterwards. An unknown primitive type draws nothing.
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexP* vertices);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPC* vertices);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT* vertices,
                            const _sSerial::_sTexture* texture);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT* vertices,
                            const _sSerial::_sTexture* texture);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT2* vertices,
                            _sSerial::_sTexture* texture0, _sSerial::_sTexture* texture1);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT2* vertices,
                            _sSerial::_sTexture* const textures[2]);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT2* vertices,
                            _sSerial::_sTexture* texture0, _sSerial::_sTexture* texture1);
  static void drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT2* vertices,
                            _sSerial::_sTexture* const textures[2]);
  // Immediate vertices of format 1, 9, 33 or 41 (position, colour 0x8,
  // texture set 0x20) with the shader and textures bound now; another format
  // draws nothing.
  static void drawVerticesUP(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, u32 formatBits);
  // The sending step of both: one glBegin/glEnd of `count` vertices of the
  // kind, at the inputs of the bound vertex program (without one, the
  // position alone at index 0).
  static void drawPolyVertices(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, PolyVertexKind kind);

  // Transforms, into the engine shader constants. setMatrix stores world,
  // view and projection, and the world's inverse (its 3x3 part the identity
  // when the determinant is not above 2^-23; translation -(inverse x t)).
  static void setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                        const _sSerial::_sMatrix44& projection);
  // World, view and inverse the identity, projection the given matrix (the
  // kind is not used); the three-argument form passes projection x view.
  static void setViewProjMatrix(const _sSerial::_sMatrix44& viewProjection, _sCamera::PROJ_KIND kind);
  static void setViewProjMatrix(const _sSerial::_sMatrix34& view, const _sSerial::_sMatrix44& projection,
                                _sCamera::PROJ_KIND kind);
  // The current scene manager's camera of this frame (its ortho-scale matrix
  // as world for an orthographic camera with ortho scaling). Nothing without
  // a current manager.
  static void setProjectCameraMatrix();
  // Pixels of the current manager's viewport (the window without a manager)
  // with (0, 0) at the top left and z 0..1 to -1..1; through the manager's
  // screen ortho-scale matrix when it scales.
  static void set2DScreenMatrix();
  // Pixels of the window in x and y; z between the current manager's near
  // and far, in view space or (WorldMatrix) against its view's z
  // translation. Nothing without a current manager.
  static void setUnprojectZViewMatrix();
  static void setUnprojectZWorldMatrix();
  // The shader manager's constant block; null without a manager.
  static _sShaderConstant* getShaderConstant();
  // constantColor = colour, opacity = its w.
  static void setMaterialColor(const _sSerial::_sVector4d& color);
  static void setScreenOffset(const _sSerial::_sVector2d& offset);

  // Primitives drawn by `count` vertices of a GL primitive type (0 for a type
  // other than points, lines, line strips, triangles, strips and fans).
  static u32 getPrimCount(u32 count, u32 nativeType);
  // The power of two from 2 to 8192 at or above `size` (8192 above 4096).
  static u32 getDepthTexSize(u32 size);
  // Kept for callers; they do nothing.
  static void drawModel(const _sModel*) {}
  static void setVertexBuffer(_sSerial::_sGeometry*) {}

  // Getters of the cache; null outputs are skipped.
  static bool getEnableAlphaBlend() { return bk_isAlphaBlend; }
  static void getBlendMode(u32* mode, u32* src, u32* dst);
  static bool getEnableBlendModeSeparate() { return bk_isBlendModeSeparate; }
  static void getBlendModeSeparate(u32* mode, u32* src, u32* dst, u32* modeAlpha, u32* srcAlpha, u32* dstAlpha);
  static _sSerial::_sColor8 getBlendColor() { return bk_BlendColor; }
  static bool getEnablePunchThrough(u32* threshold = nullptr);
  static u32 getAlphaTestRef() { return bk_ulThresholdNumber; }
  static u32 getAlphaTestFunc() { return bk_AlphaCompareKind; }
  static u8 getCullMode() { return bk_CullMode; }
  static bool getEnableDepthTest() { return bk_isEnableDepthTest; }
  // Kind 1 while the depth test is on, else 0.
  static void getDepthMode(u32* kind, u32* compare, bool* write);
  static bool getEnableScissorTest() { return bk_isEnableScissorTest; }
  static bool getEnableWriteDepth() { return bk_isWriteDepth; }
  static void getColorMask(bool* r, bool* g, bool* b, bool* a);
  static s32 getDepthBias() { return bk_slDepthBias; }
  static void getDepthBias(s32* bias, f32* slope);
  static bool getEnableFog() { return bk_isFog; }
  static bool getEnableMultiSample() { return bk_isEnableMultiSample; }
  // Leaves its outputs untouched: the scissor box is not cached.
  static void getScissor(s32* x, s32* y, s32* width, s32* height);

  // The dump: a GL value's name (the values the dump meets; "UNKNOWN"
  // otherwise), and the state read back from GL, one console line each.
  static const char* getGLEnumToString(s32 value);
  static void putCurrentRenderState();
};

// Draws that make the driver ready without drawing anything. Drivers finish a
// program for the state it draws with only at its first draw, which would
// otherwise fall in the first frame that shows it; a draw made while one of
// these lives runs that work with nothing reaching any pixel: the scissor
// test is on with an empty box. The test and the box are put back as they
// were at its end. Main thread, GL context current.
class _sHiddenDraw {
 public:
  _sHiddenDraw();
  ~_sHiddenDraw();
  _sHiddenDraw(const _sHiddenDraw&) = delete;
  _sHiddenDraw& operator=(const _sHiddenDraw&) = delete;

 private:
  GLint m_box[4] = {0, 0, 0, 0};
};

}  // namespace ov
