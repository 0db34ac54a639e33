// acpShader (g_pShader): the shader frame. It owns the frame's render targets
// and post effects, holds the parameters that the post effects, the
// per-model constant callbacks and the shadow passes read, and places the
// finished picture into one half of the wide window through its frame
// offset: 0 the left half, 1 the right half.
//
// What works: the parameters with their defaults (below); the saved 2D
// projection that the render layers' begin copies into layer 1's camera
// every frame; the frame clear of layer 10 (setFrameClear) and the flip
// drawing that stops layer 2's clear (setFlipDrawMode), both through the
// layers' clear-mode records; the frame offset, which execute takes from its
// target clamped to 0..1 or, while flip drawing, alternates between 0 and 1;
// the render size the game asks for.
//
// Stand-in: what it leaves out. No render targets, shader variants, extra
// shaders, post effects, light scattering or per-model constants: the
// parameters are held but nothing draws with them yet, the shader globals
// stay null, initialize only starts the frame-offset state, and the render
// size calls record the size without resizing anything. The setters of the
// shadow states record their calls only.
//
// Main thread only.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

namespace ov {
class _sShader;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov
class vrbLightScattering;
class acpShaderConstantParam;
class acpShaderConstantParamList;

class acpShader {
 public:
  static constexpr u32 kGameRenderWidth = 800;
  static constexpr u32 kGameRenderHeight = 600;

  // The parameters at their defaults, render size the maximum, and the
  // saved 2D projection that of the camera on layer 1 when the render layers
  // exist (identity otherwise), so that the layers' begin never copies an
  // unset matrix before the layout runtime stores its own.
  acpShader();
  // Releases the constant handles when they were built.
  virtual ~acpShader();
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

  // The game shaders' constant handles (ShaderConstantParam.h). The rows:
  // each shader of shader_param_top_list looked up by name with its block.
  void initConstantTableParamList();
  // The parameter array (every index -2), the rows, then every handle
  // looked up: a shader the engine lacks leaves its entries at -1, said
  // once per shader on the engine console.
  void initConstantTableParam();
  // The block of the first row whose shader is the given one; null when no
  // row has it (or for null). By name: the engine's shader of that name.
  acpShaderConstantParam* getShaderConstantParamTop(const ov::_sShader* shader) const;
  acpShaderConstantParam* getShaderConstantParamTop(const char* name) const;
  void terminateConstantTableParamList();
  void terminateConstantTableParam();

  // Post effects: tone mapping, blur and glare.
  f32 m_fToneRate = 0.018f;  // written by the light parameters
  f32 m_fToneKey = 0.24f;    // written by the light parameters
  f32 m_fBlurWidth = 9.0f;   // Gaussian sigma in taps
  f32 m_fGlareScale[3] = {1.0f, 1.0f, 1.0f};
  f32 m_fGlareBias[3] = {0.0f, 0.0f, 0.0f};
  f32 m_fGlarePersistence = 0.98f;  // history blend of the vertical blur
  // Sky-dome scroll, advanced by execute.
  f32 m_fSkyScroll[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Shadows: the world-to-shadow-map texture matrix and the bias select,
  // both written by the shadow camera every frame; the caster's biases.
  ov::_sSerial::_sMatrix44 m_mtxShadowTexture = ov::_sSerial::_sMatrix44::unit;
  bool m_bShadowBiasSelect = false;
  f32 m_fShadowDepthBias = -7.0f;
  f32 m_fShadowSlopeBias = -6.0f;
  // Water waves: phases advanced by execute at the speeds, and the pixel
  // and vertex data of the water presets.
  f32 m_fWaterWavePhase[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  f32 m_fWaterWaveSpeed[4] = {0.001f, 0.0004f, 0.002f, 0.0008f};
  f32 m_fWaterPixelData1[4] = {0.3f, 0.6f, 0.1f, 0.2f};
  f32 m_fWaterVertexData1W = 0.24f;
  f32 m_fWaterPixelData0[4] = {0.2f, 4.0f, 0.6f, 0.9f};
  f32 m_fWaterVertexData1X = 0.2f;
  // The spot light: angle and length terms, and the length's fade towards
  // its target over a number of frames.
  f32 m_fSpotAngleAdd = 0.1f;
  f32 m_fSpotAngleMul = 1.25f;
  f32 m_fSpotAngleMax = 1.01f;
  f32 m_fSpotAnglePow = 20.0f;
  f32 m_fSpotLengthSub = 100.0f;
  f32 m_fSpotLengthMul = 0.01f;
  f32 m_fSpotLengthPow = 2.0f;
  f32 m_fSpotLengthTarget = 100.0f;
  f32 m_fSpotLengthStep = 0.0f;
  s32 m_iSpotFadeFrames = 0;
  vrbLightScattering* m_pLightScattering = nullptr;  // owned; none yet
  // The constant handles: 16 post-effect entries, then the blocks; and the
  // table's rows.
  acpShaderConstantParam* m_pShaderConstantParam = nullptr;
  acpShaderConstantParamList* m_pShaderConstantParamList = nullptr;

  bool m_bFrameClear = true;
  // Layer 1's projection before the frame offset's shift; the layout
  // runtime stores its camera's here when it starts.
  ov::_sSerial::_sMatrix44 m_mtxSaved2DProjection = ov::_sSerial::_sMatrix44::unit;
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

// The engine's water shaders, looked up by name when the shader frame sets
// up its shaders (null until then and when the engine lacks one). The render
// layers give packets drawn with them their place in the transparent order.
extern ov::_sShader* g_pShaderWater;
extern ov::_sShader* g_pShaderWaterSR;
extern ov::_sShader* g_pShaderWater_spot;
extern ov::_sShader* g_pShaderWaterSR_spot;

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
