// The game's own shader constants, and the draw callbacks that write them.
//
// The shader frame looks up, once, a parameter handle for every constant of
// the game's shaders that the engine's per-draw constants do not provide:
// first 16 post-effect handles, then one block per model shader of the
// 27-row table shader_param_top_list (17 full blocks of 26 handles, 5 shadow
// blocks of 2, 5 spot blocks of 4). At draw time a callback installed on a
// render state or a model loads the state, binds its shader, finds the block
// of that shader (a scan of the 27 rows by pointer) and writes the constants
// through the handles' constant tables; then it draws the display list.
//
// A handle whose program lacks the parameter holds index -1 and writing it
// does nothing. A shader of the table that the engine does not have (no
// extra shader list, a failed compile) leaves its whole block at -1, said
// once on the engine console; a state whose shader has no row is drawn
// without game constants.
//
// Main thread, in the engine's draw phase.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "game/presentation/ShadowStates.h"

namespace ov {
class _sShader;
class _sModel;
class _sTree;
namespace _sSerial {
class _sSceneDatabase;
class _sState;
}  // namespace _sSerial
}  // namespace ov

// One parameter handle and the constant table it was looked up in. The
// index is -2 until the lookup, -1 when the program lacks the parameter.
class acpShaderConstantParam {
 public:
  virtual ~acpShaderConstantParam() = default;
  // One vector, then count vectors from the handle's register on; nothing
  // while the index is negative.
  void set(const ov::_sSerial::_sVector4d& value) const;
  void setArray(u32 count, const ov::_sSerial::_sVector4d* values) const;

  ov::_sShaderConstantTable::ShaderParam m_param{-2, 0, 0, 0, ov::_sShaderConstantTable::kUnfilled};
  ov::_sShaderConstantTable* m_pTable = nullptr;
};

// One row of the table: a shader and its block's first handle.
class acpShaderConstantParamList {
 public:
  virtual ~acpShaderConstantParamList() = default;
  const ov::_sShader* m_pShader = nullptr;
  acpShaderConstantParam* m_pTop = nullptr;
};

// The table's rows: shader name and first handle of its block.
struct ShaderParamTop {
  const char* name;
  int top;
};

namespace shader_param {
// Sizes of the parameter array.
constexpr int kPostEffects = 16;
constexpr int kFull = 26;
constexpr int kShadow = 2;
constexpr int kSpot = 4;
constexpr int kFullRows = 17;
constexpr int kShadowRows = 5;
constexpr int kSpotRows = 5;
constexpr int kRows = kFullRows + kShadowRows + kSpotRows;
constexpr int kEntries = kPostEffects + kFullRows * kFull + kShadowRows * kShadow + kSpotRows * kSpot;
// Positions in a full block.
enum : int {
  kShadowTexBiasVS = 0,
  kShadowTexBiasPS = 1,
  kWorldVS = 2,
  kWorldPS = 3,
  kWorldViewVS = 4,
  kWorldViewPS = 5,
  kLSDataVS = 6,   // cvsData0 to 4
  kLSDataPS = 11,  // cpsData0 to 4
  kWaterWaveVS = 16,
  kWaterWavePS = 18,
  kSpotParam0 = 20,
  kSpotParam1 = 21,
  kWorldLightDir = 22,
  kWaterLevel = 23,
  kSkyParam = 25,
};
// The rows of the sky domes.
constexpr int kRowSkyDome = 4;
constexpr int kRowSkyDomeN = 5;
}  // namespace shader_param

extern const ShaderParamTop shader_param_top_list[shader_param::kRows];

// One lookup: the named shader's vertex (pixel) program's table into the
// record and the parameter's handle. False, with the index -1, when the
// shader or its program is missing.
bool getVertexShaderParam(const char* shader, const char* parameter, acpShaderConstantParam* record);
bool getPixelShaderParam(const char* shader, const char* parameter, acpShaderConstantParam* record);

// The constant writers: (shader, its block).
void setWorldMatrixConstant(const ov::_sShader* shader, acpShaderConstantParam* block);
void setLSPixelConstant(const ov::_sShader* shader, acpShaderConstantParam* block);
void setWaterWaveConstant(const ov::_sShader* shader, acpShaderConstantParam* block);
void setSpotParamConstant(const ov::_sShader* shader, acpShaderConstantParam* block);
void setSpotParamConstant2(const ov::_sShader* shader, acpShaderConstantParam* block);
void setWaterLevelConstant(const ov::_sShader* shader, acpShaderConstantParam* block);

// Draw callbacks (the argument is not read).
void procCallBackND(void* data);
void procCallBackND_Const(void* data);
void procCallBackNDLSG(void* data);
void procCallBackSkyDome(void* data);
void procCallBackSkyDomeN(void* data);
void checkCallBackErr(ov::_sModel* model, ov::_sSerial::_sState* state);

// Installers. The state forms set callback, argument, descriptor (the state's
// user word) and the user-draw flag; setStateCallBack only callback and
// argument. The model forms set the model's callback, user drawing and
// descriptor (the model's user word).
using acpCallBack = void (*)(void* data);
void setStateCallBackByDB(ov::_sSerial::_sSceneDatabase* database, acpCallBack fn, void* data, const ShadowUserData* descriptor);
void setStateCallBackByModel(ov::_sModel* model, acpCallBack fn, void* data, const ShadowUserData* descriptor);
void setStateCallBackByTree(ov::_sTree* tree, acpCallBack fn, void* data, const ShadowUserData* descriptor);
void setStateCallBack(ov::_sModel* model, acpCallBack fn, void* data);
void setModelCallBackByModel(ov::_sModel* model, acpCallBack fn, void* data, const ShadowUserData* descriptor);
void setModelCallBackByTree(ov::_sTree* tree, acpCallBack fn, void* data, const ShadowUserData* descriptor);
