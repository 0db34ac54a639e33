// acpShader (g_pShader): the shader frame. It owns the frame's render targets
// and post effects, holds the parameters that the post effects, the
// per-model constant callbacks and the shadow passes read, and composes the
// finished picture over the whole window, the cabinet's one wide screen. Its
// frame offset (0 the riders face the front, 1 the rear) is kept for those
// who write and read it; it no longer moves the picture into a half of the
// window.
//
// initialize (once, after the render layers): the render sizes from the
// window, the game's extra shaders with the engine shaders they replace, the
// 21 shader globals looked up by name, eleven render textures and eight
// frame buffers (only while a GL context exists), each layer bound to its
// target and viewport, the constant handles, the daylight model and light
// row 0. execute (once per frame, after the layers' begin): the frame offset
// step, the post effects queued as callback packets of their layers (drawn in
// the next frame, PostEffects.cpp), the tone atlases' ping-pong, the daylight
// model, the water phases, the sky scroll and the spot fade.
//
// Main thread only.
#pragma once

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
namespace ov {
class _sSceneFrameBuffer;
namespace _sSerial {
class _sTexture;
}  // namespace _sSerial
}  // namespace ov

// The render sizes: the window-facing layers' size (the window after
// initialize), the back buffer's allocated size, and the lower-left region of
// it that the 3D layers draw into and the post effects read.
extern s32 FRONT_MAP_SIZE_X;
extern s32 FRONT_MAP_SIZE_Y;
extern s32 BACK_MAP_SIZE_X;
extern s32 BACK_MAP_SIZE_Y;
extern s32 BACK_MAP_SIZE_X_NOW;
extern s32 BACK_MAP_SIZE_Y_NOW;

class acpShader {
 public:
  static constexpr u32 kGameRenderWidth = 800;
  static constexpr u32 kGameRenderHeight = 600;

  // The parameters at their defaults and the
  // saved 2D projection that of the camera on layer 1 when the render layers
  // exist (identity otherwise), so that the layers' begin never copies an
  // unset matrix before the layout runtime stores its own.
  acpShader();
  // terminate.
  virtual ~acpShader();
  acpShader(const acpShader&) = delete;
  acpShader& operator=(const acpShader&) = delete;

  // The set-up above; what setLightParams(0, true) returns.
  int initialize();
  void execute();
  // Releases constant handles, textures, daylight model and frame buffers,
  // each once; null ones are skipped.
  void terminate();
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

  // The back buffer's render size: 800 x 600, the back map's size, the given
  // size, or unchanged; held to 1 x 1 .. the back map's size (a larger one
  // would make the passes read outside the scene). Stored into the back
  // colour and depth textures' sides.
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
  vrbLightScattering* m_pLightScattering = nullptr;  // owned
  // The constant handles: 16 post-effect entries, then the blocks; and the
  // table's rows.
  acpShaderConstantParam* m_pShaderConstantParam = nullptr;
  acpShaderConstantParamList* m_pShaderConstantParamList = nullptr;

  bool m_bFrameClear = true;
  // Layer 1's projection; the layout runtime stores its camera's here when
  // it starts, and the layers' begin puts it back every frame.
  ov::_sSerial::_sMatrix44 m_mtxSaved2DProjection = ov::_sSerial::_sMatrix44::unit;
  f32 m_fFrameOffset = 0;
  f32 m_fDrawFrameOffset = 0;
  f32 m_fFrameOffsetTarget = 0;  // written by the screen manager and gun calibration
  bool m_bFlipDraw = false;
  bool m_bFlipPhase = true;

  // Render textures and frame buffers (owned; null without a GL context).
  ov::_sSerial::_sTexture* m_pBackDepthTexture = nullptr;
  ov::_sSerial::_sTexture* m_pDepth128Texture = nullptr;
  ov::_sSerial::_sTexture* m_pShadowDepthTexture = nullptr;
  ov::_sSerial::_sTexture* m_pBackColorTexture = nullptr;
  ov::_sSerial::_sTexture* m_pGlareTexture1 = nullptr;
  ov::_sSerial::_sTexture* m_pGlareTexture2 = nullptr;
  ov::_sSerial::_sTexture* m_pGlareTexture3 = nullptr;
  ov::_sSerial::_sTexture* m_pShadowColorTexture = nullptr;
  bool m_bToneToggle = true;
  ov::_sSerial::_sTexture* m_pToneTextureA = nullptr;
  ov::_sSerial::_sTexture* m_pToneTextureB = nullptr;
  ov::_sSerial::_sTexture* m_pToneDepthTexture = nullptr;
  ov::_sSerial::_sTexture* m_pToneTexture = nullptr;  // the current atlas
  ov::_sSceneFrameBuffer* m_pFrameBufferMain = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferGlare = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferShadow = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferBlurH = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferBlurV = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferGlareHistory = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferToneA = nullptr;
  ov::_sSceneFrameBuffer* m_pFrameBufferToneB = nullptr;

 private:
  static void setColorClear(int layer, bool on);
  void createRenderTargets();
  void bindLayers();
  void storeRenderSize();
};

// Gives the engine shader `name` the vertex and pixel programs of the shader
// `source`; when either is missing says "replaceShader: %s(%x) %s(%x)\n".
void replaceShader(const char* name, const char* source);
// The debug switch back to the previous programs.
void dbgKeep60Shader();

// The game's shader globals (null when the engine has no such shader).
extern ov::_sShader* g_pShaderSCT;
extern ov::_sShader* g_pShaderSC;
extern ov::_sShader* g_pShaderSCTW2;
extern ov::_sShader* g_pShaderSCW2;
extern ov::_sShader* g_pShaderSCTW4;
extern ov::_sShader* g_pShaderSCW4;
extern ov::_sShader* g_pShaderToneInitial;
extern ov::_sShader* g_pShaderToneIterative;
extern ov::_sShader* g_pShaderToneFinal;
extern ov::_sShader* g_pShaderSkyDome;
extern ov::_sShader* g_pShaderSkyDomeN;
extern ov::_sShader* g_pShaderAddFrameT2;
extern ov::_sShader* g_pShaderGlare;
extern ov::_sShader* g_pShaderTexCopy;
extern ov::_sShader* g_pShaderTexClear;
extern ov::_sShader* g_pShaderGaussianBlurH;
extern ov::_sShader* g_pShaderGaussianBlurV;

// The post effects (PostEffects.cpp), registered by execute as callback
// packets; the user data is not read.
extern s32 ToneInitFlag;  // 4 at start: the first frames clear the atlases
extern bool GlareInitFlag;  // false: the next history pass clears to black
extern bool g_bTonePause;  // story scenes: the tone toggle stands still
extern s32 g_iTonePauseFlag;  // frames the toggle may still flip while paused
void procDrawToneAll(void*);
void procDrawGlare0(void*);
void procDrawGlare(void*);
void procDrawGBH(void*);
void procDrawGBV(void*);
void procDrawFF(void*);
void procSetViewport(void*);
void procSpritePacketListStart(void*);
void procSpritePacketListEnd(void*);
void procGenShadowMapStart(void*);
void procGenShadowMapEnd(void*);
// The blur's eight weights for sigma: exp(-(2i+1)^2 / (2 sigma^2)),
// normalised so that both sides together sum to 1.
void calcGaussianWeights(f32 sigma, f32 weights[8]);
// Continue pause, stage-score pause or the debug pause.
bool isGamePaused();

// Texture state of the current GL texture (sampler codes of the engine).
void VRBsetTexture(u32 unit, u32 target, u32 name);
void VRBsetTextureMagFilter(u32 target, u32 index);
int VRBsetTextureMinMipFilter(u32 target, u32 filter, u32 mip);
void VRBsetTextureWrapModeUV(u32 target, u32 u, u32 v);
void VRBsetTextureAnisoNum(u32 target, u32 n);
void VRBsetTextureLODBias(u32 target, f32 bias);
void VRBcreateRenderTexture(ov::_sSerial::_sTexture* texture, u32 width, u32 height, u32 internalFormat,
                            u32 format, u32 type, u32 engineFormat);

extern acpShader* g_pShader;

// The engine's water shaders, looked up by name when the shader frame sets
// up its shaders (null until then and when the engine lacks one). The render
// layers give packets drawn with them their place in the transparent order.
extern ov::_sShader* g_pShaderWater;
extern ov::_sShader* g_pShaderWaterSR;
extern ov::_sShader* g_pShaderWater_spot;
extern ov::_sShader* g_pShaderWaterSR_spot;
