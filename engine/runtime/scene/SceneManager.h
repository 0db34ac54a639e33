// _sSceneManager: one render layer. A camera, a viewport and render target,
// clear and fog settings, and a list of render packets queued during one
// frame and drawn, sorted, in the next. Up to 48 managers are registered by
// number in _sScene::pSceneManagerList; the draw phase runs every begun one
// from number 47 down to 0.
//
// SceneManager.cpp holds the manager's registration, its packet list's life,
// the per-frame camera snapshot (beginPacketList), every setting with its
// getter, fog, projection of points and the retired operations;
// SceneManagerPackets.cpp the adders, the sort key and the sort;
// SceneManagerDraw.cpp the drawing of a list and the occlusion query.
//
// Sort key (ascending is drawing order), 64 bits: class (bits 60 to 63: 0
// opaque, 1 cut-out, 2 transparent, each further layer of three adding 3;
// the transparent class of each layer, 2, 5, 8, 11, 14, sorts back to front,
// the others front to back), group (bits 44 to 59), then depth d (27 bits,
// floor(depth x 2^27), or of 1 - depth back to front) and a render-state
// number (17 bits): d + state x 2^27 front to back, d x 2^17 + state back to
// front. So opaque work sorts by state, then depth; transparent work by
// depth, then state.
//
// Packets come from the one shared pool (ScenePacket.h). An add that finds
// the pool used up or the list at its capacity drops the packet and sets
// _sScene::bPacketOverflow; without _sScene::bPacketOverflowIgnore the first
// drop of a frame is also reported on the console.
//
// Colours (_sColor8) are words 0xAARRGGBB. Viewports are in pixels with a
// top-left origin; a target size of -1, -1 is the window's.
//
// Ownership: the manager does not own its camera, textures, frame buffer or
// shadow-map manager; it owns its packet list (terminate frees it) and its
// occlusion query (terminate releases it; the destructor touches no GL
// object). Thread rules: main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

namespace _sSerial {
class _sTexture;
}  // namespace _sSerial
class _sCamera;
class _sModel;
class _sPrimitive;
class _sSceneFrameBuffer;
class _sShadowMapSceneManager;
struct scenePacket;

class _sSceneManager {
 public:
  // Bits of the manager flags.
  enum : u32 {
    FLAG_REGISTERED = 0x1,
    FLAG_BEGUN = 0x2,            // packet list begun this frame
    FLAG_FOG = 0x8,              // fog kind not 0
    FLAG_DITHER = 0x10,
    FLAG_WIRE_FRAME = 0x20,
    FLAG_CLEAR_COLOR = 0x40,
    FLAG_CLEAR_DEPTH = 0x80,
    FLAG_COPY_CLEAR = 0x100,     // stored, not read
    FLAG_DEPTH_ONLY = 0x200,     // colour writes off while drawing
    FLAG_NO_DEPTH_BUFFER = 0x800,
    FLAG_NO_EXECUTE = 0x1000,
    FLAG_NO_SORT = 0x2000,
    FLAG_NO_SORT_ATTR = 0x4000,  // shapes and primitives all sort as class 2
    FLAG_ORTHO_SCALE = 0x8000,
    FLAG_CLEAR_STENCIL = 0x10000,
    FLAG_STATE_SORT = 0x20000,
    FLAG_OCCLUSION_QUERY = 0x40000,
  };
  static constexpr u32 kDefaultPacketCapacity = 1024;
  static constexpr u32 kDefaultColor = 0xFF204080u;  // background and fog after initialize

  // The eight switches: setter part, member. Stored and returned; nothing
  // else reads them.
#define OV_SCENE_MANAGER_DISABLE_SWITCHES(X)                  \
  X(DisableAlphaTestOpaque, bDisableAlphaTestOpaque)           \
  X(DisableAlphaTestPunchThrough, bDisableAlphaTestPunchThrough) \
  X(DisableAlphaTestTransparent, bDisableAlphaTestTransparent) \
  X(DisableDepthTestOpaque, bDisableDepthTestOpaque)           \
  X(DisableDepthTestPunchThrough, bDisableDepthTestPunchThrough) \
  X(DisableDepthTestTransparent, bDisableDepthTestTransparent) \
  X(DisableDepthWriteOpaque, bDisableDepthWriteOpaque)         \
  X(DisableDepthWritePunchThrough, bDisableDepthWritePunchThrough)

  using Procedure = void (*)(void* data);

  // Every field cleared; identity matrices; camera direction (0, 0, -1);
  // viewport (0, 0, 0, 0, -1, -1).
  _sSceneManager() = default;
  // Frees the packet list and leaves the table when still registered, so
  // that no slot keeps a destroyed manager; the occlusion query (a GL
  // object) is terminate's to release.
  virtual ~_sSceneManager();
  _sSceneManager(const _sSceneManager&) = delete;
  _sSceneManager& operator=(const _sSceneManager&) = delete;

  // Registers the manager under `number` (0: the first free number from 1
  // up), makes a packet list of 1024 when it has none, and sets the start
  // values: the window as viewport and design size, background and fog
  // colour 0xFF204080, fog kind 0, density 0, near 0, far 1, no scissor,
  // switches off, clear colour, depth and stencil on, fog and dither off. A
  // number outside the table, or no free number, is reported on the console
  // and leaves the manager unregistered.
  void initialize(u32 number);
  // Frees the packet list, clears the occlusion flag, and takes the manager
  // out of its slot.
  void terminate();

  // The table; numbers outside it read null and are not written.
  static _sSceneManager* get(u32 number);
  static void entrySceneManager(u32 number, _sSceneManager* manager);
  static void eraseSceneManager(u32 number);
  // The manager being drawn (_sScene::pCurrentSceneManager), or null.
  static _sSceneManager* getCurrent() { return _sScene::pCurrentSceneManager; }

  // A cleared list of `capacity` packet pointers (none for 0), the old one
  // freed.
  void createPacketList(u32 capacity);
  void destroyPacketList();
  // Once per frame, after the camera is set: empties the list, then takes
  // the camera's view, projection, view-projection, position, direction,
  // near and far, and the ortho-scale matrices. A second call in one frame
  // reports "warning: _sSceneManager::beginPacketList() unnecessary call."
  // and only empties the list. Without a camera the snapshot keeps its
  // previous values (reported).
  void beginPacketList();
  bool isBeginPacketList() const { return (ulFlags & FLAG_BEGUN) != 0; }
  // Clears the begun flag (after drawing).
  void initializePacketList() { ulFlags &= ~FLAG_BEGUN; }
  u32 getPacketNumber() const { return ulPacketCount; }
  // The packets queued since the list began, without the pass markers the
  // draw appended to it.
  u32 getQueuedPacketNumber() const { return ulPacketCount - ulMarkerCount; }
  u32 getPacketCapacity() const { return ulPacketCapacity; }

  void attachCamera(_sCamera* camera) { pCamera = camera; }
  _sCamera* getAttachedCamera() const { return pCamera; }
  void attachColorBuffer(_sSerial::_sTexture* texture) { pColorBuffer = texture; }
  // Null clears the texture and the depth-only flag.
  void attachDepthBuffer(_sSerial::_sTexture* texture, bool depthOnly = false);
  // Also takes the frame buffer's size as the viewport's target size; null
  // only detaches.
  void attachFrameBuffer(_sSceneFrameBuffer* frameBuffer);
  _sSceneFrameBuffer* getFrameBuffer() const { return pFrameBuffer; }
  _sSerial::_sTexture* getColorBuffer() const { return pColorBuffer; }
  _sSerial::_sTexture* getDepthBuffer() const { return pDepthBuffer; }
  void attachShadowMapSceneManager(_sShadowMapSceneManager* manager) { pShadowMapSceneManager = manager; }

  // The target size goes back to -1, -1 (the window).
  void setViewport(s32 x, s32 y, s32 width, s32 height);
  void setViewport(const _sViewport* viewport);
  void getViewport(_sViewport* viewport) const;
  // y measured from the bottom of the target (the window when its height is
  // -1).
  void getViewport(s32* x, s32* y, s32* width, s32* height) const;
  // Insets of the clear's scissor box: left, bottom, width and height
  // reductions; all 0: no scissor.
  void setScissor(u32 left, u32 bottom, u32 widthReduction, u32 heightReduction);
  void getScissor(u32* left, u32* bottom, u32* widthReduction, u32* heightReduction) const;

  void setViewportClearMode(bool clearColor, bool clearDepth, _sSerial::_sColor8 color);
  void setBackgroundColor(_sSerial::_sColor8 color) { colBackground = color; }
  _sSerial::_sColor8 getBackgroundColor() const { return colBackground; }
  void setCopyClearMode(bool on, _sSerial::_sColor8 color);
  void setEnableClearColor(bool on) { setFlag(FLAG_CLEAR_COLOR, on); }
  void setEnableClearDepth(bool on) { setFlag(FLAG_CLEAR_DEPTH, on); }
  void setEnableClearStencil(bool on) { setFlag(FLAG_CLEAR_STENCIL, on); }
  bool isEnableClearColor() const { return (ulFlags & FLAG_CLEAR_COLOR) != 0; }
  bool isEnableClearDepth() const { return (ulFlags & FLAG_CLEAR_DEPTH) != 0; }
  bool isEnableClearStencil() const { return (ulFlags & FLAG_CLEAR_STENCIL) != 0; }
  void setClearStencilValue(u32 value) { ulClearStencil = value; }
  u32 getClearStencilValue() const { return ulClearStencil; }
  void enableDither(bool on) { setFlag(FLAG_DITHER, on); }
  void enableWireFrame(bool on) { setFlag(FLAG_WIRE_FRAME, on); }
  void enableDepthBuffer(bool on) { setFlag(FLAG_NO_DEPTH_BUFFER, !on); }
  void enableSortAttr(bool on) { setFlag(FLAG_NO_SORT_ATTR, !on); }
  void setEnableStateSort(bool on) { setFlag(FLAG_STATE_SORT, on); }
  void setEnableExecutePacket(bool on) { setFlag(FLAG_NO_EXECUTE, !on); }
  void setEnableSortPacket(bool on) { setFlag(FLAG_NO_SORT, !on); }
  void enableOrthoScale(bool on) { setFlag(FLAG_ORTHO_SCALE, on); }
  bool isEnableOrthoScale() const { return (ulFlags & FLAG_ORTHO_SCALE) != 0; }
  // The design size that the ortho scale maps onto the viewport's height.
  void setOrthoScaleWindowSize(u32 width, u32 height);
  // True when element (3, 3) of the projection taken by beginPacketList
  // exceeds 2^-23.
  bool isOrthoProjectionCamera() const;

  // Fog. Every setter (and updateFog) keeps the invariant: far equal to near
  // becomes 0.1; scale = far / (far - near); bias = -1 / (far - near); the
  // fog flag follows the kind.
  void setFog(_sScene::FOG_KIND kind, f32 density, f32 fogNear, f32 fogFar, _sSerial::_sColor8 color);
  void getFog(_sScene::FOG_KIND* kind, f32* density, f32* fogNear, f32* fogFar, _sSerial::_sColor8* color) const;
  void setFogType(_sScene::FOG_KIND kind);
  _sScene::FOG_KIND getFogType() const { return eFogKind; }
  void setFogDensity(f32 density);
  f32 getFogDensity() const { return fFogDensity; }
  void setFogNear(f32 fogNear);
  f32 getFogNear() const { return fFogNear; }
  void setFogFar(f32 fogFar);
  f32 getFogFar() const { return fFogFar; }
  void setFogColor(_sSerial::_sColor8 color);
  _sSerial::_sColor8 getFogColor() const { return colFog; }
  f32 getFogScale() const { return fFogScale; }
  f32 getFogBias() const { return fFogBias; }
  void updateFog();

  void setEnableForcedPunchThrough(bool on) { bForcedPunchThrough = on; }
  bool getEnableForcedPunchThrough() const { return bForcedPunchThrough; }
  void setForcedPunchThroughThresholdNumber(u32 threshold) { ulForcedPunchThroughThreshold = threshold; }
  u32 getForcedPunchThroughThresholdNumber() const { return ulForcedPunchThroughThreshold; }

#define OV_SCENE_MANAGER_SWITCH_ACCESS(Name, member) \
  void set##Name(bool on) { member = on ? 1 : 0; }   \
  bool get##Name() const { return member != 0; }
  OV_SCENE_MANAGER_DISABLE_SWITCHES(OV_SCENE_MANAGER_SWITCH_ACCESS)
#undef OV_SCENE_MANAGER_SWITCH_ACCESS

  // Screen position of a point: the viewport's pixels from its top-left
  // corner in x and y, w / 16777215 in z, through the projection, view and
  // `world` taken by beginPacketList (null world: unit).
  void getProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d* in,
                  const _sSerial::_sMatrix34* world) const;
  // Back from the screen: the point on the near side under (x, y), moved
  // towards it from the camera by (far - near) x z. `world` is not used.
  void getUnProject(_sSerial::_sVector3d* out, const _sSerial::_sVector3d* in,
                    const _sSerial::_sMatrix34* world) const;

  // Render packets. The adders queue work during the game phase; the draw
  // phase runs executePacketList.
  static constexpr f32 kDepthEpsilon = 1.1920929e-7f;
  static constexpr u32 kStateBits = 17;
  static u64 getSortKey(f32 depth, u32 sortClass, u32 group, u32 state);
  // A packet's class (key bits 60 to 63).
  static u32 getPacketSortAttr(const scenePacket* packet);
  // A packet whose ignore is set is skipped when drawn, and stays queued.
  static void enablePacketIgnore(scenePacket* packet, bool on);
  // A model's shapes in their three fill-type runs (opaque, cut-out,
  // transparent; all class 2 under forced alpha), one packet per run, or per
  // shape with state sort. A hidden model is not queued; a queued one is
  // flagged and takes the current light record.
  void addModel(_sModel* model);
  // Where a model sorts, 0 near to 1 far: a screen-space header's world z,
  // else (ordering bias - view z of its bounding sphere's centre) / far.
  f32 getCameraDistance(const _sModel* model) const;
  void addShapeList(_sModel* model, u32 first, u32 count, f32 depth, u32 sortClass);
  // The primitive being built (its vertices and attribute from the immediate
  // buffers): class 0 or 2 by blending, 3 or 5 in screen space, sorted by
  // its first vertex; it ends queued (no vertex list). Refused when the list,
  // the packet pool or the attribute pool is full: then it takes no attribute
  // and gives its vertices' room back (_sPrimitive::release), so what a full
  // list drops does not also crowd out the primitives after it.
  void addPrimitive(_sPrimitive* primitive);
  // A callback placed by type: 0 to 4 at the start of class layer 1 to 5,
  // 256 first of class 0, 257 first of class 2, 258 after the class-0 work of
  // the groups below 0xFFFF, 259 after all of class 2; others as 256.
  void addCallBack(u32 type, Procedure proc, void* data);
  // Sorts the list in place into ascending keys (the quicksort whose order
  // of equal keys drawing relies on).
  void sortPacket();
  // Draws the list: the occlusion query around it, the user procedure
  // instead when set, three marker callbacks for the transparent pass, the
  // sort, the target's set-up, every packet in order (the count read again
  // after each, so callbacks may append), then the end.
  void executePacketList();
  void executePacketListStart();
  void executePacketListEnd();
  // A run of a model's shapes through the model drawing (fog, blend
  // matrices, matrices by the header's space, camera, lights, each shape).
  void drawShape(_sModel* model, u32 first, u32 count);
  void drawPrimitivePacket(const scenePacket* packet);
  void setUserExecutePacketList(Procedure proc, void* data);
  void setExecutePacketListStartCallback(Procedure proc, void* data);
  void setExecutePacketListEndCallback(Procedure proc, void* data);
  // On makes the query (when there is none) and counts the samples each
  // execution passes; off destroys it.
  void setOcclusionQuery(bool on);
  // The samples of the last execution while the query is on, else 0.
  u64 getOcclusionResult() const;
  scenePacket* getPacket(u32 index) const { return index < ulPacketCount ? pPacketList[index] : nullptr; }
  // The transparent-pass markers: clear and set _sSystem::FLAG_TRANSPARENT_PASS.
  static void callbackOpaqueProc(void* data);
  static void callbackTransparentProc(void* data);

  // Retired: each only reports on the console which operation replaced it.
  void createDepthList(u32 capacity);
  void destroyDepthList();
  void initializeDepthList();
  void setDepthSortNumber(u32 number);
  u32 getDepthSortNumber();

  u32 ulNumber = 0;
  u32 ulFlags = 0;
  scenePacket** pPacketList = nullptr;
  u32 ulPacketCapacity = 0;
  u32 ulPacketCount = 0;
  u32 ulMarkerCount = 0;  // of ulPacketCount: the draw's pass markers
  _sSerial::_sTexture* pColorBuffer = nullptr;
  _sSerial::_sTexture* pDepthBuffer = nullptr;
  _sSceneFrameBuffer* pFrameBuffer = nullptr;
  _sCamera* pCamera = nullptr;
  _sSerial::_sMatrix34 mtxView = _sSerial::_sMatrix34::unit;
  _sSerial::_sMatrix44 mtxProj = _sSerial::_sMatrix44::unit;
  _sSerial::_sMatrix44 mtxViewProj = _sSerial::_sMatrix44::unit;
  _sSerial::_sMatrix34 mtxOrthoScale = _sSerial::_sMatrix34::unit;
  _sSerial::_sMatrix34 mtxOrthoScaleScreen = _sSerial::_sMatrix34::unit;
  _sSerial::_sVector3d vCameraPosition = _sSerial::_sVector3d::zero;
  _sSerial::_sVector3d vCameraDirection = _sSerial::_sVector3d::unitNZ;
  f32 fNear = 0;
  f32 fFar = 0;
  u32 ulOrthoScaleWidth = 0;
  u32 ulOrthoScaleHeight = 0;
  _sViewport viewport = {0, 0, 0, 0, -1, -1};
  u32 ulScissor[4] = {};
  _sSerial::_sColor8 colBackground = _sSerial::_sColor8::zero;
  _sSerial::_sColor8 colCopyClear = _sSerial::_sColor8::zero;
  u32 ulClearStencil = 0;
  _sScene::FOG_KIND eFogKind = _sScene::FOG_NONE;
  _sSerial::_sColor8 colFog = _sSerial::_sColor8::zero;
  f32 fFogNear = 0;
  f32 fFogFar = 0;
  f32 fFogScale = 0;
  f32 fFogBias = 0;
  f32 fFogDensity = 0;
  _sShadowMapSceneManager* pShadowMapSceneManager = nullptr;
  Procedure pUserExecuteProc = nullptr;
  void* pUserExecuteData = nullptr;
  Procedure pStartCallBack = nullptr;
  void* pStartCallBackData = nullptr;
  Procedure pEndCallBack = nullptr;
  void* pEndCallBackData = nullptr;
  u64 ullOcclusionResult = 0;
  u32 ulOcclusionQueryID = 0;
  bool bForcedPunchThrough = false;
  u32 ulForcedPunchThroughThreshold = 0;
#define OV_SCENE_MANAGER_SWITCH_MEMBER(Name, member) u8 member = 0;
  OV_SCENE_MANAGER_DISABLE_SWITCHES(OV_SCENE_MANAGER_SWITCH_MEMBER)
#undef OV_SCENE_MANAGER_SWITCH_MEMBER

 private:
  void setFlag(u32 bit, bool on) { ulFlags = on ? ulFlags | bit : ulFlags & ~bit; }
  void takeCameraSnapshot();
  // The next pool packet appended to the list with its key and kind; null
  // (the packet dropped, the overflow flag set) when pool or list is full.
  scenePacket* appendPacket(u64 key, u32 kind);
  // Whether appendPacket would succeed now.
  bool hasPacketRoom() const;
  // Sets the overflow flag and reports the first drop of a frame (unless the
  // switch says otherwise).
  void refusePacket() const;
  void computeOrthoScale();
  // The target height the viewport's y is measured against.
  s32 frameHeight() const;
};

}  // namespace ov
