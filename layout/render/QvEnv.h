// QvEnv: the render environment of one engine scene manager, the centre of
// the layout runtime's render adapter. For the frame being built it holds the
// 1024 engine primitives the immediate primitives are uploaded into, a store
// in which modules collect vertices one at a time, the stack of drawing
// attributes that trunks, branches and leaves push and pop, and the registry
// of the layout cameras of its scene manager with the one that is current.
//
// Statics keep every environment in a map by scene-manager id, name the
// current one (g_pEnv, which every drawing call uses) and the default one,
// and map the layout tool's camera ids (0 to 47) to scene-manager ids.
//
// The current matrix is the top of the engine's matrix stack (_sMatrixStack,
// 16 levels); PushMatrix and the other matrix operations act on it whichever
// environment they are called on, and work without any environment.
//
// Limits are kept, not trusted: a ninth camera, a camera id of 48 or more,
// attribute pushes past 255 or pops below the base, matrix pushes past 15 or
// pops below the base, the store past 204,800 bytes and setCurrent of an id
// without an environment are refused with a "[Fnk][Err]" line on the engine
// console, and nothing changes.
//
// Ownership: the map owns the environments (TerminateQvEnv deletes them); an
// environment releases the cameras of its name map through QvCamera::Destroy
// when it is deleted; _pDefaultCamera is deleted by TerminateQvEnv.
// Main thread only; everything here is an unsynchronised global.
#pragma once

#include <map>
#include <string>

#include "base/platform/Types.h"
#include "engine/runtime/scene/Primitive.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvPrimLow.h"

namespace ov {
class _sCamera;
class _sFontManager;
class _sSceneManager;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov

class QvCamera;
class QvTexture;

// The drawing attribute of one stack level.
struct QvAttribute {
  // Bits of `flags` that the model draw reads; the others belong to trunks,
  // branches, leaves and modules among themselves.
  static constexpr u32 FLAG_FILTER_COLOR = 0x1;
  static constexpr u32 FLAG_FORCE_BLEND = 0x4;  // the attribute's blend mode and forced alpha
  static constexpr u32 FLAG_FORCE_ALPHA = 0x8;
  static constexpr u32 FLAG_NEVER_FORCE_ALPHA = 0x8000000;
  static constexpr u32 FLAG_FILTER_COLOR2 = 0x10000000;

  QvColorReal color;  // channels above 1 are clamped where models use them
  u32 flags = 0;
  // Words that modules keep with the attribute; the adapter reads none.
  u32 _word0 = 0;
  u32 _word1 = 0;
  float _scale = 1.0f;
  s32 _index0 = -1;
  u32 _words[4] = {};
  s32 _index1 = -1;
  u32 _moduleWord = 0;
  u8 blendMode = 0;  // tool blend mode (QvEnv::ExecBlendMode), 0 none
  u8 modeBits = 0;   // small fields some modules set and test
  u8 _byte = 127;
};

class QvEnv {
 public:
  static constexpr u32 QV_ENV_PRIMITIVE_MAX = 1024;
  static constexpr s32 kVertexBudget = 10240;
  static constexpr u32 kStoreBytes = 204800;
  static constexpr u32 kCameraMax = 8;
  static constexpr u32 kAttributeLevels = 256;
  static constexpr u32 kCameraIds = 48;
  static constexpr u32 kCallbackKind = 259;  // after all of the manager's transparent work

  // An environment with no scene manager, the default attribute on every
  // level, no cameras; resets the engine matrix stack to one identity at
  // depth 0.
  QvEnv();
  // Releases the cameras of the name map (QvCamera::Destroy) and frees it.
  ~QvEnv();
  QvEnv(const QvEnv&) = delete;
  QvEnv& operator=(const QvEnv&) = delete;

  // Builds the environment of a scene manager and enters it in the map (made,
  // with the camera-id table zeroed, by the first call). With `isDefault` it
  // becomes the default and current environment, and a new empty QvCamera
  // over the manager's attached camera becomes _pDefaultCamera, appended to
  // its list (and selected when automatic camera attachment is on). The
  // camera-id table maps `cameraId` (0: the manager's own id) to the
  // manager's id. The first call allocates the particle buffer. Returns the
  // environment of the manager's id; null for a null manager. A second
  // environment for an id already in the map is released (reported); the
  // earlier one stays.
  static QvEnv* createQvEnv(ov::_sSceneManager* sceneManager, bool isDefault, u32 cameraId);
  // Frees the particle buffer, deletes every environment and the default
  // camera, and clears the map, the default and current ids and g_pEnv.
  static void TerminateQvEnv();
  // The environment of a scene-manager id, or null.
  static QvEnv* get(u32 id);
  // Makes the environment of `id` (0: the default) current, and its manager
  // the engine's immediate-drawing manager. An id without an environment is
  // refused; the current one stays.
  static void setCurrent(u32 id);
  // Stores the index and selects it in every environment, in id order.
  static void setCameraResourceIndex(u8 index);
  // The scene-manager id of a layout camera id; 0 (reported) for 48 or more.
  static u32 sceneManagerOfCamera(u32 cameraId);

  // The engine's matrix stack (static: any environment, or none).
  static void PushMatrix();
  static void PopMatrix();
  static ZvMatrix* GetCurrentMatrix();
  static void SetCurrentMatrix(const ZvMatrix* m);

  // The attribute stack: a push copies the saved record into the new level;
  // a pop copies the uncovered level into the saved record.
  void PushAttribute();
  void PopAttribute();
  QvAttribute* GetAttribute() { return _pAttributeTop; }
  // Called after every change of the current attribute's blend mode.
  void _stackAttribute() {}

  // Cameras. registCamera enters a new name and appends the camera (an
  // existing name keeps its camera and nothing changes); SetCamera appends
  // without a name. Both select when automatic camera attachment is on.
  void registCamera(const char* name, QvCamera* camera);
  QvCamera* getCamera(const char* name) const;
  void SetCamera(QvCamera* camera);
  // Selects entry `index` (entry 0 when not below the count) and attaches its
  // engine camera to the manager; nothing with an empty list.
  void SetCameraByIndex(u32 index);
  // Clears the first entry holding the camera (entries do not move up) and
  // lowers the count by one, never below 0; the name map forgets the camera
  // and a current camera that is removed is current no more.
  void removeCamera(QvCamera* camera);
  // 1 when a listed camera drives that engine camera.
  s32 isRegisted(const ov::_sCamera* engineCamera) const;

  void SetSceneManager(ov::_sSceneManager* sceneManager) { _pSceneManager = sceneManager; }
  void SetSortGroup(u16 group) { _sortGroup = group; }
  s32 SetTexture(QvTexture* texture, s32 index) {
    _pTexture = texture;
    _textureIndex = index;
    return 1;
  }

  // Queues DrawAllPrimitive as a callback packet of the manager.
  void AddCallback();
  // The callback: the frame's slots and vertex count start again.
  static void DrawAllPrimitive(void* environment);
  s32 GetRestVertexCount() const { return kVertexBudget - _vertexCount; }
  // Sets the renderer's blend function at once from a tool blend mode (1 to
  // 9); other modes set nothing.
  static void ExecBlendMode(u32 mode);

  // The primitive store: type 0 holds QvTextureVertex records, any other
  // type QvParticleVertex records.
  void SetPrimitiveStoreType(u32 type) { _storeType = type; }
  void SetPrimitiveStoreCorner(u32 corner) { _storeCorner = corner; }
  void ResetPrimitiveStore() {
    _storeCount = 0;
    _storeCorner = 0;
  }
  // Appends one record (refused past the store's bytes).
  void AddPrimitiveStoreVertex(const void* record);
  // Submits the store as one upload and resets it.
  void EntryPrimitiveStore();
  u32 getStoreRecordSize() const { return _storeType == 0 ? sizeof(QvTextureVertex) : sizeof(QvParticleVertex); }

  QvPrimitive _primitiveRecord[QV_ENV_PRIMITIVE_MAX];
  ov::_sPrimitive _primitive[QV_ENV_PRIMITIVE_MAX];
  s32 _vertexCount = 0;
  u32 _primitiveCount = 0;  // slots used this frame
  alignas(16) u8 _primitiveStore[kStoreBytes];
  QvTexture* _pTexture = nullptr;
  s32 _textureIndex = 0;
  s32 _storeCount = 0;
  u32 _storeCorner = 0;
  u32 _storeType = 0;
  u16 _sortGroup = 0;
  u8 _autoPerPixel = 0;
  QvCamera* _pCameraList[kCameraMax] = {};
  u8 _cameraCount = 0;
  std::map<std::string, QvCamera*>* _pQvCameraMap = nullptr;
  QvCamera* _pCurrentCamera = nullptr;
  ov::_sSceneManager* _pSceneManager = nullptr;
  ov::_sFontManager* _pFontManager = nullptr;
  QvAttribute _savedAttribute;
  QvAttribute* _pAttributeTop = nullptr;
  QvAttribute _attributeStack[kAttributeLevels];
  u32 _attributeDepth = 0;

  static inline std::map<u32, QvEnv*>* _pEnvMap = nullptr;
  static inline u32 _defaultID = 0;
  static inline u32 _currentIndex = 0;
  static inline QvCamera* _pDefaultCamera = nullptr;
  static inline u8 _cameraResourceIndex = 0;
  static inline u32 _cameraID2SceneManIDTable[kCameraIds] = {};
  // Scene databases waiting for their dependencies, kept for the data
  // instances and the system object (database, slot).
  static inline std::map<ov::_sSerial::_sSceneDatabase*, u32>* g_pSceneDatabaseMap = nullptr;
  static inline QvParticleVertex* _pParticleVertexBuffer = nullptr;
  static inline u32 _particleVertexBufferCount = 0;  // records in the buffer
  static inline u32 _particleVtxBufSize = 512;       // records the first environment allocates

 private:
  // Selection with `index` (see SetCameraByIndex).
  void selectCamera(u32 index);
  bool appendCamera(QvCamera* camera);
};

// The current environment.
extern QvEnv* g_pEnv;

// Sets an environment's texture for the draws of one scope and puts back
// the texture it had when the scope ends. The environment's texture is the
// one a strip without a texture of its own takes: left set after a module's
// draw, it would texture every later such strip of the frame.
class QvEnvTextureScope {
 public:
  QvEnvTextureScope(QvEnv* env, QvTexture* texture, s32 index)
      : m_env(env), m_texture(env->_pTexture), m_index(env->_textureIndex) {
    env->SetTexture(texture, index);
  }
  ~QvEnvTextureScope() { m_env->SetTexture(m_texture, m_index); }
  QvEnvTextureScope(const QvEnvTextureScope&) = delete;
  QvEnvTextureScope& operator=(const QvEnvTextureScope&) = delete;

 private:
  QvEnv* m_env;
  QvTexture* m_texture;
  s32 m_index;
};
