// The status blocks a running layout hands down its tree: the trunk's, the
// branch's and the leaf's, each a member of its owner and living as long as
// it. Pointers in them are not owned by the block. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"

class FnkDataInst;
class FnkMomServer;
class FnkLightServer;
class QvObject3D;
class QvTexture;
class _fnkSprite;
class _fnkLeaf;

// Message kinds sent through a trunk's callback.
enum FnkMessageKind : u32 {
  FNK_MESSAGE_NOTICE = 0,      // a timed notice of the trunk
  FNK_MESSAGE_BRANCH = 1,      // a branch was created
  FNK_MESSAGE_GENERATION = 2,  // a leaf generation
  FNK_MESSAGE_MODULE = 3,      // a notice module
};

// A colour of four floats, red, green, blue, alpha.
struct QvColorReal {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// The trunk's context. Game code writes the coordinate matrix (usually with
// ZvMatrixCopy) before ServerExec, and the colour: override 1 and the four
// channels (a packed 0xAARRGGBB colour divided by 255 per channel).
struct _fnkTrunkStatus {
  using MessageCallBack = void (*)(u32 kind, float time, s32 value1, s32 value2);

  ZvMatrix _coordinate{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  FnkDataInst* _pDataInst = nullptr;
  FnkLightServer* _pLightServer = nullptr;  // may be null
  FnkMomServer* _pMomServer = nullptr;
  QvObject3D* _pCoordinateObject = nullptr;  // at most one of the two is set
  _fnkSprite* _pCoordinateSprite = nullptr;
  MessageCallBack _pCallBack = nullptr;
  float _timeBase = 1.0f;
  float _frameStep = 1.0f;  // the last step given to ServerExec
  s32 _colorOverride = 0;
  float _colorR = 1.0f, _colorG = 1.0f, _colorB = 1.0f, _colorA = 1.0f;
  s32 _relative = 0;   // leaves draw relative to the environment's matrix
  s32 _debugMode = 0;  // the trunk record's debug flag
  u8 _cameraId = 0;
};

// A quad leaf to draw this frame, with the squared distance from the camera.
struct _fnkPrimitiveControl {
  _fnkLeaf* _pLeaf = nullptr;
  float _key = 0.0f;
};

struct _fnkBranchStatus {
  ZvMatrix _placement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  float _counter = 0.0f;   // the branch clock
  s32 _repeat = 0;         // remaining repeats
  s32 _keepAttribute = 0;  // branch record flag bit 2
  s32 _attribute40 = 0;    // branch record flag bit 9
  QvObject3D* _pCoordinateObject = nullptr;
  _fnkSprite* _pCoordinateSprite = nullptr;
  u32 _primitiveCount = 0;
  u32 _primitiveCapacity = 0;
  _fnkPrimitiveControl* _pPrimitives = nullptr;
};

// Filled for each new leaf.
struct _fnkLeafSetup {
  s32 _generation = 0;
  s32 _index = 0;  // within the generation
  s32 _controlIndex = 0;
  u8 _modelIndex = 0;
  u8 _textureIndex = 0;
};

struct _fnkLeafStatus {
  // Status flag bits.
  static constexpr u16 FLAG_ATTRIBUTE_800000 = 0x0001;  // adds attribute 0x800000 when drawing
  static constexpr u16 FLAG_COLOR_CHANGED = 0x0002;
  static constexpr u16 FLAG_DETACHED = 0x0004;   // detached from the coordinate
  static constexpr u16 FLAG_TIME_RATE = 0x0010;  // the local time rate is in force

  QvColorReal _color;
  float _color2R = 0.0f, _color2G = 0.0f, _color2B = 0.0f, _color2A = 0.0f;
  QvObject3D* _pObject = nullptr;
  s32 _motionWord = 0;  // reset to 0 before the modules run
  _fnkSprite* _pSprite = nullptr;
  u32 _kind = 0;
  const void* _pResource = nullptr;
  QvTexture* _pTexture = nullptr;
  s32 _textureParam = 0;
  float _ua = 0.0f, _va = 0.0f, _ub = 1.0f, _vb = 1.0f;
  s32 _word = -1;
  float _timeRate = 1.0f;
  u16 _generation = 0;
  u16 _index = 0;
  u16 _flags = 0;

  // The texture a module draws with: a text leaf's (kind tag 4) that of its
  // sprite's bound node, a quad leaf's (8) its own; null otherwise, and for
  // a text leaf without a sprite.
  QvTexture* GetTexturePtr() const;
};
