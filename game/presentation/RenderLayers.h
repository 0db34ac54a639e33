// VRBSceneManager (g_pSceneManager): the game's eleven render layers. Layer
// n is engine scene manager n, so the engine draws layer 11 first and layer 1
// last, in the frame after the packets were queued. The layers come from one
// fixed table (packet capacity, camera slot at creation, clear mode): 11 the
// shadow map, 10 the casters that do not shadow themselves seen from the
// camera, 9 the same casters seen from the light, 8 the main 3D scene, 7 to 3
// the post-effect passes, 2 the composition into the window, 1 the 2D
// layouts and sprites.
//
// Every frame: begin (after the cameras and lights ran: layer 1's projection
// is the shader frame's saved one, each layer's packet count of the frame
// before is recorded and its list begun), the game queues its packets,
// then exec (nothing) and end (the frame's shadow casters in layer 8 are
// queued again into the shadow layers, water surfaces get their place in the
// transparent order).
//
// Layer 1 gets an orthographic camera of its own over the window's pixels,
// centred, with ortho scaling over 1360 x 768: a 2D point (x, y) of the game
// text queue's space lands at (x - 680, 384 - y) around the centre of the
// window, the centre of the picture. The layout runtime's camera replaces it.
//
// Ownership: layers 1 to 11 belong to this object; the cameras attached to
// them and the models in the shadow-caster list do not. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"

namespace ov {
class _sModel;
class _sSceneManager;
}  // namespace ov

class VRBSceneManager {
 public:
  static constexpr int kLayers = 12;  // index 0 stays empty
  static constexpr int kLayer2D = 1;
  static constexpr int kLayerFinal = 2;
  static constexpr int kLayerMain = 8;
  static constexpr int kLayerShadowNoSelf = 9;
  static constexpr int kLayerCastersNoSelf = 10;
  static constexpr int kLayerShadowMap = 11;
  static constexpr u32 kOrthoWidth = 1360;
  static constexpr u32 kOrthoHeight = 768;
  static constexpr int kShadowCasters = 1024;  // layer 8's packet capacity

  // A layer's clear mode: the two clear flags, eight render switches in the
  // order of the scene manager's setters, a byte nothing reads, the forced
  // punch-through switch and threshold, and the clear colour. Every switch is
  // zero in the table; only the clear flags and the colour differ.
  struct SViewportClearModeInfo {
    u8 ucClearColor;
    u8 ucClearDepth;
    u8 ucDisableAlphaTestOpaque;
    u8 ucDisableAlphaTestPunchThrough;
    u8 ucDisableAlphaTestTransparent;
    u8 ucDisableDepthTestOpaque;
    u8 ucDisableDepthTestPunchThrough;
    u8 ucDisableDepthTestTransparent;
    u8 ucDisableDepthWriteOpaque;
    u8 ucDisableDepthWritePunchThrough;
    u8 ucUnused;
    u8 ucEnableForcedPunch;
    u8 ucForcedPunchThreshold;
    ov::_sSerial::_sColor8 color;
  };

  // The packets queued into a layer in the frame before; the pass markers
  // its draw added are not counted.
  struct SPerfInfo {
    u32 ulPacketNumber;
  };

  // One row of the create-parameter table.
  struct SCreateParam {
    s32 layer;
    u32 packets;
    s32 cameraSlot;  // of the camera manager; -1: none
    SViewportClearModeInfo clear;
  };
  static constexpr int kCreateParams = 11;
  static const SCreateParam SceneManagerCreateParamTbl[kCreateParams];

  // Everything zero, then init.
  VRBSceneManager();
  // terminate.
  ~VRBSceneManager();
  VRBSceneManager(const VRBSceneManager&) = delete;
  VRBSceneManager& operator=(const VRBSceneManager&) = delete;

  // For each table row in order: an engine scene manager with the row's
  // packet capacity, registered at the row's layer number, with the camera of
  // the row's slot (from the main object's camera manager; none, said on the
  // console, when it does not exist yet), the row's clear mode and the two
  // draw callbacks below (user data: the scene manager); then layer 1's own
  // camera.
  void init();
  // One layer's scene manager, made and registered the same way, without
  // camera, clear mode or callbacks. Null for a layer outside 1..11 or one
  // that exists.
  ov::_sSceneManager* create(int layer, int packets);
  // Terminates and deletes layers 1 to 11.
  void terminate();

  // Layer 1's ortho scaling over 1360 x 768; layer 1's camera takes the
  // shader frame's saved 2D projection as it is (the picture spans the whole
  // window, whatever the frame offset), nothing of it without a camera on
  // layer 1 or a shader frame; then for layers 1 to 11 the packet count of
  // the frame before into SPerfInfo and the list begun.
  void begin();
  void exec() {}
  // Walks layer 8's packets in queue order. A shape packet routes its model
  // (once per frame, see add_shape_model) when the model's own descriptor
  // or, failing that, one of its shapes' states' descriptors casts a shadow,
  // with that descriptor's self-shadow byte. A packet one of whose shapes'
  // states is drawn with a water shader is re-keyed: transparent, group and
  // every lower field zero, so water draws first among the transparent
  // shapes of a depth below 1.
  void end();
  // The model into the shadow layers once per frame: nothing when it is in
  // the shadow-caster list already; else it joins the list and is queued
  // into layer 11 (self-shadowing) or layers 9 and 10. The list holds 1024
  // models: a model beyond them is dropped, said once per frame on the
  // console.
  void add_shape_model(ov::_sModel* model, bool selfShadow);

  // A packet key in the engine's form. Attribute other than 2 (opaque,
  // punch-through): q = depth x 2^27, attribute in bits 63-60, group in
  // 59-44, low & 0x1FFFF in 43-27, q in 26-0. Attribute 2 (transparent): q =
  // (1 - depth) x 2^27 in bits 43-17, low & 0x1FFFF in 16-0. The fields are
  // added, not masked: attribute and group are formed in the upper 32 bits,
  // and a q of 2^27 or more carries into the field above it. q is the integer
  // part of the product; a negative or NaN product counts as 0.
  static u64 getSortKey(f32 depth, u32 attribute, u32 group, u32 low);

  // Null for a layer outside 0..11.
  SViewportClearModeInfo* getViewportClearModeInfo(int layer);
  SPerfInfo* getPerfInfo(int layer);
  const char* getName(int) const { return nullptr; }

  // Menu actions; `arg` points to a 32-bit layer number (nothing for a null
  // one, a layer outside 1..11 or no layers object). They apply the layer's
  // record to its scene manager: the clear mode; the eight render switches;
  // the forced punch-through switch and threshold.
  static void setViewportClearModeDM(void* arg);
  static void setAlphaTestETCDM(void* arg);
  static void setForcedPunch(void* arg);

  ov::_sSceneManager* m_pSceneManager[kLayers];
  SViewportClearModeInfo m_clearMode[kLayers];
  SPerfInfo m_perfInfo[kLayers];
  // The models routed to the shadow layers this frame.
  s32 m_iShadowCasterNum = 0;
  ov::_sModel* m_pShadowCaster[kShadowCasters];

 private:
  static bool validLayer(int layer) { return layer >= 0 && layer < kLayers; }
  // The layer the menu actions' argument names, or null.
  static ov::_sSceneManager* menuLayer(void* arg, SViewportClearModeInfo** record);
  // Layer 1's ortho scaling, and its camera over the layer's viewport.
  void placeCamera2D();
  void restoreProjection2D();

  ov::_sCamera m_camera2D;
  bool m_bCasterOverflowSaid = false;
};

extern VRBSceneManager* g_pSceneManager;

// The layers' draw callbacks: the start one does nothing; the end one runs
// the stage copy's step after layer 8 (the user data is the scene manager).
void vrbSMExecutePacketStartCallback(void* sceneManager);
void vrbSMExecutePacketEndCallback(void* sceneManager);
// The stage copy's step; nothing installs it.
void postSceneCallback(void* data);
