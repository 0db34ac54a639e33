// VRBSceneManager (g_pSceneManager): the game's eleven render layers. Layer
// n is engine scene manager n, so the engine draws layer 11 first and layer 1
// last, in the frame after the packets were queued. The layers come from one
// fixed table (packet capacity, camera slot at creation, clear mode); layer 8
// holds the main 3D scene, layer 1 the 2D layouts and sprites.
//
// Every frame: begin (after the cameras and lights ran: each layer's packet
// count of the frame before is recorded and its list begun), the game queues
// its packets, then exec and end.
//
// Stand-in: what it leaves out.
//  - end does not route the frame's shadow casters into layers 9 to 11, nor
//    give water surfaces their sort keys (the shadow states come with the
//    presentation subsystem); exec and end do nothing.
//  - No render targets exist yet: every layer draws into the window.
//  - Layer 1 gets an orthographic camera of its own over the window's pixels,
//    centred, with ortho scaling over 1360 x 768: a 2D point (x, y) of the
//    game text queue's space lands at (x - 680, 384 - y) around the window
//    centre, scaled to the window's height. The layout runtime's camera and
//    the shader frame's frame-offset shift of the 2D projection replace it.
//  - The debug-menu callbacks, the sort-key builder and the start and end
//    callbacks of the layers are not provided.
//
// Ownership: layers 1 to 11 belong to this object; the cameras attached to
// them do not. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"

namespace ov {
class _sSceneManager;
}  // namespace ov

class VRBSceneManager {
 public:
  static constexpr int kLayers = 12;  // index 0 stays empty
  static constexpr int kLayer2D = 1;
  static constexpr int kLayerMain = 8;
  static constexpr u32 kOrthoWidth = 1360;
  static constexpr u32 kOrthoHeight = 768;

  // A layer's clear mode. The eight render switches and the forced
  // punch-through are zero for every layer; only the two clear flags and the
  // colour differ.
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

  // The packets a layer held at the end of the frame before.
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
  // the row's slot (from the main object's camera manager; none when it does
  // not exist yet) and the row's clear mode; then layer 1's own camera.
  void init();
  // One layer's scene manager, made and registered the same way, without
  // camera or clear mode. Null for a layer outside 1..11 or one that exists.
  ov::_sSceneManager* create(int layer, int packets);
  // Terminates and deletes layers 1 to 11.
  void terminate();

  // Layer 1's ortho scaling and camera, then for layers 1 to 11 the packet
  // count of the frame before into SPerfInfo and the list begun.
  void begin();
  void exec() {}
  void end() {}

  // Null for a layer outside 0..11.
  SViewportClearModeInfo* getViewportClearModeInfo(int layer);
  SPerfInfo* getPerfInfo(int layer);
  const char* getName(int) const { return nullptr; }

  ov::_sSceneManager* m_pSceneManager[kLayers];
  SViewportClearModeInfo m_clearMode[kLayers];
  SPerfInfo m_perfInfo[kLayers];

 private:
  static bool validLayer(int layer) { return layer >= 0 && layer < kLayers; }
  // Layer 1's ortho scaling and its camera over the layer's viewport.
  void placeCamera2D();

  ov::_sCamera m_camera2D;
};

extern VRBSceneManager* g_pSceneManager;
