// TFakeStage: the frame-buffer stage copy, a game task that would keep a
// picture of a rectangle of the main layer's image in a render texture and
// show it in the world as a quad facing the camera, a backdrop standing in
// for scenery that is not drawn.
//
// The game never creates one: new_FakeStage and delete_FakeStage, which the
// play loop calls as a stage starts and ends, do nothing, so g_pFakeStage
// stays null, layer 8's end-of-draw hook (FakeStageExecCallBack) returns at
// once and FakeStageIsRequestCopyFrameBuffer is false.
//
// What an instance does (a task with calc at level 1 and draw at level 2):
// calc raises the copy request (one shot or every `period` frames) and
// rebuilds the quad through the current game camera; the end-of-draw hook
// counts the request down over two frames and picks the dump file names.
// Copying the rectangle into the texture, writing the dumps and drawing the
// quad are not part of this system (an implementer who creates the task
// decides them), so draw queues nothing.
//
// Units: the rectangle is in the 2D layer's pixels, the quad in world units.
// Ownership: an instance owns its render texture. Main thread only.
#pragma once

#include <string>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

namespace ov {
class _sSceneFrameBuffer;
namespace _sSerial {
class _sTexture;
}  // namespace _sSerial
}  // namespace ov

class TFakeStage : public _acpTask<TFakeStage> {
 public:
  // The copied rectangle in the 2D layer and the render texture's size.
  static s32 s_iTexLeft;
  static s32 s_iTexTop;
  static s32 s_iTexWidth;
  static s32 s_iTexHeight;
  static constexpr f32 kDefaultDepth = 600.0f;
  static constexpr int kCopyDelay = 2;  // frames from the request to the copy
  static constexpr int kDumpNames = 1000;

  struct Vertex {
    ov::_sSerial::_sVector3d position;
    ov::_sSerial::_sVector2d uv;
  };

  // Joins the current game task system; init does the rest.
  TFakeStage() = default;
  // Releases the render texture; g_pFakeStage becomes null when it names
  // this task.
  ~TFakeStage() override;

  // Layer 8's frame buffer and its scale to the 2D layer's viewport, the
  // 512 x 256 render texture (GL only with a frame buffer), the defaults, the
  // calc and draw procedures.
  void init();
  void calc();
  void draw() {}
  // The texture destroyed and released, g_pFakeStage null.
  void release();
  // The end-of-draw step (see the top of this file).
  void execCallBack();

  void setRequestCopyFrameBuffer(bool request);
  bool isRequestCopyFrameBuffer() const { return m_bRequestCopy; }

  // The first free "<prefix>NNN.dds" (000 to 999) in the working directory;
  // when all thousand exist, "overwrite(%s)" with number 000 on the debug
  // console, and number 000.
  static std::string dumpName(const char* prefix);
  // The quad's corners around the rectangle's centre at the quad depth,
  // seen through the camera of `slot`.
  void buildQuad(int slot);
  // The camera slot calc uses: 3 during play (game status 1), otherwise 2,
  // or 5 while a story scene plays.
  static int cameraSlot();

  ov::_sSerial::_sTexture* m_pTexture = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBuffer = nullptr;
  f32 m_fScaleX = 1.0f;  // 2D viewport width / frame buffer width
  f32 m_fScaleY = 1.0f;
  Vertex m_vertex[4] = {};
  ov::_sSerial::_sVector2d m_vCenter = ov::_sSerial::_sVector2d::zero;  // screen centre of the quad
  f32 m_fDepth = kDefaultDepth;
  bool m_bRequestCopy = false;
  s32 m_iCopyCountdown = 0;
  s32 m_iCopyPeriod = 0;  // frames; 0: no periodic copy
  bool m_bCopyOnce = false;
  bool m_bRebuildQuad = true;
  bool m_bDrawQuad = true;
  bool m_bDrawQuad2 = false;
  bool m_bDrawOutline = false;
  bool m_bDumpFrameBuffer = false;
  bool m_bDumpTexture = false;
};

extern TFakeStage* g_pFakeStage;

// The stage's start and end: nothing is created or deleted.
void new_FakeStage();
void delete_FakeStage();
// Layer 8's end-of-draw step: the instance's execCallBack, nothing without
// one (always in this system).
void FakeStageExecCallBack();
// The instance's copy request; false without one.
bool FakeStageIsRequestCopyFrameBuffer();

// The world size of one pixel at `distance` in front of the camera of the
// slot: xAxis = its right axis x distance x tan(fovY / 2) x aspect / (half
// layer 8's viewport width), yAxis = its up axis x distance x tan(fovY / 2)
// / (half the viewport height). Zero vectors without that camera or layer 8.
void getScreenAxisByZ(ov::_sSerial::_sVector3d* xAxis, ov::_sSerial::_sVector3d* yAxis, f32 distance, int cameraSlot);
