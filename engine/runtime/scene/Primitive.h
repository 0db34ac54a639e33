// Immediate primitives: geometry that lives for one frame (screen-space quads
// and strips of the HUD and effects, lines, debug shapes, billboards).
//
// The game sets the current values (matrix, colour, texture, blending, sort
// group, target scene manager) and hands vertices to
// _sPrimitive::drawPrimitive, which copies them into the per-frame work
// buffer, transforms their positions by the current matrix, captures the
// current settings in an _sAttribute taken from a fixed pool and queues a
// primitive packet on the current scene manager. In the next frame's draw
// phase the attribute sets the GL state (exec) and the vertices go to the
// renderer unindexed (_sRender::drawVerticesUP). The draw phase rewinds the
// buffer and the pool (reset).
//
// Vertex format bits: 0x1 position (12 bytes), 0x2 normal (12), 0x8 colour
// (4), 0x10 second colour (4), 0x20, 0x40, 0x80, 0x100 texture sets 0 to 3
// (8 each); the renderer draws the formats 1, 9, 33 and 41.
//
// Limits: a request beyond the work buffer or the attribute pool (or before
// initializeWorkBuffer) is refused and sets bBufferOverflow until the next
// reset, whether or not bBufferOverflowIgnore is set; without that switch
// the first refusal of a frame is also reported on the console.
//
// Static state and the pool belong to the class; main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Scene.h"

namespace ov {

class _sCamera;
class _sShader;
class _sSceneManager;
namespace _sSerial {
class _sTexture;

// A camera-facing quad: centre and size.
struct _sBillboardVertexP {
  f32 x, y, z;
  f32 width, height;
};
// The same with texture coordinates: left u, top v, right u, bottom v.
struct _sBillboardVertexPT {
  f32 x, y, z;
  f32 width, height;
  f32 left, top, right, bottom;
};
}  // namespace _sSerial

// The render settings of one primitive.
class _sAttribute {
 public:
  // Transform kinds.
  enum : u32 { kCameraProjection = 0, kScreen2D = 1, kUnprojectZWorld = 2, kUnprojectZView = 3 };
  static constexpr u32 kBlendModes = 5;  // an index of 5 or more keeps the current blend mode

  struct BlendMode {
    _sScene::BLEND_MODE mode;
    _sScene::BLEND_FACTOR src, dst;
  };
  static const BlendMode _blendmode_tbl[kBlendModes];

  // The values after initialize: no texture, camera projection, no blending,
  // no alpha test, blend index 0, no culling, white, no format, no shader,
  // threshold 0, group 0, bias 0.
  void initialize();
  // The shader of a vertex format: descriptor 0x2, plus 0x100 with a normal,
  // 0x400 with a colour, 0x10000 with texture set 0; null without one.
  void updateShader(u32 formatBits);
  // The same shader, bound at once.
  void loadShader(u32 formatBits);
  // The transform of the kind (_sRender's camera, 2D screen or unprojected
  // matrices); another kind leaves the matrices.
  void loadTransformMatrix();
  // Blending, alpha test with the threshold, depth test less-or-equal with
  // writes exactly while not blending.
  void loadAlphaBlend();
  // Depth bias (its bias + sort group x 128), culling, UV animation of unit 0
  // back to scale 1 and offset 0.
  void loadState();
  // When the packet is drawn: the texture on unit 0 and none on 1 to 15, fog
  // off, the transform, blending, the blend mode of the table, the state,
  // then the shader.
  void exec();

  _sSerial::_sTexture* pTexture;
  u32 ulTransformKind;
  bool bAlphaBlend;
  bool bPunchThrough;
  u32 ulBlendMode;
  u32 ulCullMode;  // _sScene::CULL_MODE
  u32 ulColor;     // 0xAARRGGBB
  u32 ulFormat;
  _sShader* pShader;
  u32 ulThresholdNumber;
  u16 usSortGroup;
  s8 cDepthBias;
  u32 ulReserved;
};

class _sPrimitive {
 public:
  // An initialised attribute, no vertices, type, count and flag 0.
  _sPrimitive();
  // setup, then the vertices copied in and, with a matrix and vertices, their
  // positions transformed by it. When the space is refused the vertex list
  // stays null.
  _sPrimitive(_sScene::PRIMITIVE_TYPE type, u32 formatBits, u32 count, const void* vertices,
              const _sSerial::_sMatrix34* matrix);
  virtual ~_sPrimitive() = default;

  // Reserves count x vertex size bytes of the work buffer and chooses the
  // shader; false when refused.
  bool setup(_sScene::PRIMITIVE_TYPE type, u32 formatBits, u32 count);
  // Transforms the positions of the vertices in place.
  void mulMatrix(const _sSerial::_sMatrix34* matrix);
  // Copies the attribute into the next pool entry; null when the pool is
  // used up (refused as the work buffer is).
  _sAttribute* entryAttribute();
  // Drops the vertex list (the primitive is queued).
  void terminate() { pVertexList = nullptr; }
  // Drops the vertex list of a primitive that was not queued, giving its
  // room back to the work buffer when it is the last taken there (as it is
  // between setup and addPrimitive).
  void release();
  void* getVertexList() const { return pVertexList; }
  u32 getVertexNumber() const { return ulVertexNumber; }
  _sScene::PRIMITIVE_TYPE getPrimitiveType() const { return ePrimitiveType; }
  void setFlag(u32 flag) { ulFlag = flag; }
  u32 getFlag() const { return ulFlag; }

  // The work buffer of `size` bytes and the pool of `number` attributes, and
  // the current settings reset. Again: the old ones are replaced.
  static void initializeWorkBuffer(u32 size, u32 number);
  static void terminateWorkBuffer();
  // Rewinds buffer and pool and clears bBufferOverflow (draw phase end).
  static void reset();
  static void resetCurrentState();
  static void setBufferOverflowIgnore(bool on) { bBufferOverflowIgnore = on; }
  static bool getBufferOverflowIgnore() { return bBufferOverflowIgnore; }
  static bool getBufferOverflow() { return bBufferOverflow; }
  static u32 getVertexMaxSize() { return uVertexMaxSize; }
  static u32 getUsedVertexSize() { return uUsedVertexSize; }
  static u32 getAttributeMaxNumber() { return uAttributeMaxNumber; }
  static u32 getUsedAttributeNumber() { return uUsedAttributeNumber; }
  // Bytes of one vertex of the format bits.
  static u32 getVertexSize(u32 formatBits);

  // Queues `count` vertices with the current settings on the current scene
  // manager (nothing without one). Transform kind: _sAttribute's kinds.
  static void drawPrimitive(const void* vertices, u32 count, u32 transformKind, _sScene::PRIMITIVE_TYPE type,
                            u32 formatBits);
  // Camera-facing quads (two triangles each) around their centres, facing
  // the camera of the current scene manager.
  static void drawPolyBillboard3D(const _sSerial::_sBillboardVertexP* billboards, u32 count);
  static void drawPolyTexBillboard3D(const _sSerial::_sBillboardVertexPT* billboards, u32 count);
  // The rotation from billboard space to world space: the inverse of the
  // camera view's rotation (identity without a camera or for a singular
  // view), no translation.
  static _sSerial::_sMatrix34 getBillboardMatrix(const _sCamera* camera);

  // The current settings the game writes before drawPrimitive.
  static _sSerial::_sMatrix34 matrixCurrent;
  static u32 uColorCurrent;
  static _sSerial::_sTexture* pTextureCurrent;
  static bool bEnableAlphaBlendCurrent;
  static bool bEnablePunchThroughCurrent;
  static u32 ulThresholdNumberCurrent;
  static u16 usSortGroupCurrent;
  static u32 uBlendModeCurrent;
  static _sSceneManager* pSceneManagerCurrent;

  static u8* pVertexBuffer;
  static u32 uVertexMaxSize;
  static u32 uUsedVertexSize;
  static _sAttribute* pAttributeBuffer;
  static u32 uAttributeMaxNumber;
  static u32 uUsedAttributeNumber;
  static bool bBufferOverflowIgnore;
  static bool bBufferOverflow;

  void* pVertexList = nullptr;
  _sAttribute attribute;
  _sScene::PRIMITIVE_TYPE ePrimitiveType = _sScene::PRIM_POINTS;
  u32 ulVertexNumber = 0;
  u32 ulFlag = 0;

  // Marks a refused request (bBufferOverflow); the first of a frame without
  // the ignore switch is reported on the console.
  static void refuse(const char* what, u32 asked, u32 left);
};

}  // namespace ov
