// acpShader (g_pShader): the shader frame. It owns the frame's render targets
// and post effects and places the finished picture into one half of the wide
// window through its frame offset: 0 the left half, 1 the right half.
//
// What works: the frame clear of layer 10 (setFrameClear) and the flip
// drawing that stops layer 2's clear (setFlipDrawMode), both through the
// layers' clear-mode records; the frame offset, which execute takes from
// its target clamped to 0..1 or, while flip drawing, alternates between 0
// and 1; the render size the game asks for.
//
// Stand-in: what it leaves out. No render targets, shader variants, extra
// shaders, post effects, light scattering or per-model constants: initialize
// only starts the frame-offset state, and the render size calls record the
// size without resizing anything. The setters of the shadow states record
// their calls only.
//
// Main thread only.
#pragma once

#include <vector>

#include "base/platform/Types.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class acpShader {
 public:
  static constexpr u32 kGameRenderWidth = 800;
  static constexpr u32 kGameRenderHeight = 600;

  // Frame clear on, frame offsets and target 0, flip drawing off (phase
  // true), render size the maximum.
  acpShader();
  virtual ~acpShader() = default;
  acpShader(const acpShader&) = delete;
  acpShader& operator=(const acpShader&) = delete;

  // The set-up of the shader frame; true.
  int initialize();
  // Per frame: the draw frame offset takes the frame offset, then the frame
  // offset steps (see above).
  void execute();
  void initFrameOffset();
  void exeFrameOffset();

  // Layer 10's colour clear (record and layer); nothing without the layers.
  void setFrameClear(bool on);
  // Layer 2's colour clear, the same way.
  void setFrameClearFinal(bool on);
  // On (when not active): layer 2's colour clear off, flip drawing active,
  // phase true when the frame offset is below 0.5. Off (when active): layer
  // 2's colour clear on, flip drawing inactive. Otherwise nothing.
  void setFlipDrawMode(bool on);

  // The back buffer's render size: 800 x 600, the maximum, the given size,
  // or unchanged.
  void setGameRenderSize();
  void setMaxRenderSize();
  void setRenderSize(int width, int height);
  void reconfigureBackBuffer();

  bool m_bFrameClear = true;
  f32 m_fFrameOffset = 0;
  f32 m_fDrawFrameOffset = 0;
  f32 m_fFrameOffsetTarget = 0;  // written by the screen manager and gun calibration
  bool m_bFlipDraw = false;
  bool m_bFlipPhase = true;
  int m_iRenderSizeX = 0;
  int m_iRenderSizeY = 0;
  int m_iRenderSizeCalls = 0;  // render size requests so far

 private:
  static void setColorClear(int layer, bool on);
};

extern acpShader* g_pShader;

// The shadow states of a database's render states: caster and receiver (with
// the light-scattering ground variant when the flag is set), or receiver
// only. Stand-in: the calls are recorded, the states stay as they are.
void setStateShadowCasterReceiver(ov::_sSerial::_sSceneDatabase* database, bool flag);
void setStateShadowReceiver(ov::_sSerial::_sSceneDatabase* database, bool flag);

struct ShadowStateCall {
  ov::_sSerial::_sSceneDatabase* database;
  bool flag;
  bool casterReceiver;  // false: receiver only
};
// The calls so far, oldest first; clearShadowStateCalls empties the list.
const std::vector<ShadowStateCall>& getShadowStateCalls();
void clearShadowStateCalls();
