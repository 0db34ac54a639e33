/*
 * Keeps one environment per scene manager, found by id in a shared map, and routes drawing state
 * through whichever is current. createQvEnv comes first: it builds and enters an environment and
 * fills the shared tables that setCurrent, get and sceneManagerOfCamera read later; TerminateQvEnv
 * undoes this. Within a frame, callers push matrices and attributes, gather vertices in the store
 * and submit them with EntryPrimitiveStore, and the callback queued by AddCallback then frees the
 * primitive slots. Camera registration and index changes both end in selectCamera, which attaches
 * an engine camera to the manager. The matrix stack belongs to the engine and is shared by all
 * environments.
 */
#include "layout/render/QvEnv.h"

#include <cstring>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvBlendMode.h"
#include "layout/render/QvCamera.h"

using ov::_sDebug;
using ov::_sMatrixStack;
using ov::_sScene;

// Moves together with _currentIndex: both are set when a default environment is created and by
// setCurrent, and cleared by TerminateQvEnv.
QvEnv* g_pEnv = nullptr;

namespace {

// Matrices are copied by memcpy and table rows are handed out as ZvMatrix pointers, so one row
// must have exactly the size of a ZvMatrix.
static_assert(sizeof(ZvMatrix) == sizeof(_sMatrixStack::mtx_table[0]));

void resetMatrixStack() {
  std::memcpy(_sMatrixStack::mtx_table[0], &ov::_sSerial::_sMatrix44::unit, sizeof(ZvMatrix));
  _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[0];
  _sMatrixStack::mtx_stack_count = 0;
}

}  // namespace

// Building any environment resets the shared matrix stack, so one created between a PushMatrix and
// its PopMatrix discards the levels pushed so far.
QvEnv::QvEnv() {
  for (QvPrimitive& record : _primitiveRecord) QvPrimitiveClear(&record);
  _pAttributeTop = &_attributeStack[0];
  _pQvCameraMap = new std::map<std::string, QvCamera*>;
  ov::putVerbose("QvEnv::QvEnv() create _pQvCameraMap");
  resetMatrixStack();
}

// Only cameras in the name map are released here; those added through SetCamera, and the default
// camera, sit in the list alone and are left to their owners.
QvEnv::~QvEnv() {
  // Taken out first: Destroy leaves the environment's list, which must not
  // change the map being walked.
  std::map<std::string, QvCamera*>* cameras = _pQvCameraMap;
  _pQvCameraMap = nullptr;
  ov::putVerbose("QvEnv::~QvEnv() destroy _pQvCameraMap");
  for (auto& [name, camera] : *cameras) {
    if (camera != nullptr) camera->Destroy();
  }
  delete cameras;
  _pSceneManager = nullptr;
  _pCurrentCamera = nullptr;
  _cameraCount = 0;
  _pFontManager = nullptr;
}

QvEnv* QvEnv::createQvEnv(ov::_sSceneManager* sceneManager, bool isDefault, u32 cameraId) {
  if (sceneManager == nullptr) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::createQvEnv: no scene manager");
    return nullptr;
  }
  const u32 id = sceneManager->ulNumber;
  if (_pEnvMap == nullptr) {
    _pEnvMap = new std::map<u32, QvEnv*>;
    for (u32& entry : _cameraID2SceneManIDTable) entry = 0;
    ov::putVerbose("QvEnv::createQvEnv create _pEnvMap");
  }
  auto* built = new QvEnv;
  built->SetSceneManager(sceneManager);
  built->_autoPerPixel = 0;
  // emplace leaves an existing entry alone, so `at` refers to the environment that stays in the
  // map whether or not the new one was accepted, and the rest of the function works on that one.
  const auto [at, inserted] = _pEnvMap->emplace(id, built);
  if (!inserted) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::createQvEnv: scene manager %u has an environment already", id);
    delete built;
  } else {
    ov::putVerbose("qv env insertet id=%d  pointer=%p", static_cast<int>(id), static_cast<void*>(built));
  }
  QvEnv* env = at->second;

  if (isDefault) {
    _defaultID = id;
    _currentIndex = id;
    g_pEnv = env;
    if (_pDefaultCamera == nullptr) {
      _pDefaultCamera = new QvCamera;
      // The engine camera is borrowed from the manager: _bOwnsCamera stays false and no resource
      // is set.
      _pDefaultCamera->_pCamera = sceneManager->getAttachedCamera();
      if (env->appendCamera(_pDefaultCamera) && FnkDataInst::_bAutoAttachCamera) {
        env->selectCamera(_cameraResourceIndex);
      }
    } else {
      _sDebug::putConsole("[Fnk][Err] QvEnv::createQvEnv: a default camera exists already");
    }
  }

  // With manager id 5, cameraId 0 writes entry 5 and cameraId 12 writes entry 12; both then lead
  // to manager 5.
  const u32 slot = cameraId == 0 ? id : cameraId;
  if (slot < kCameraIds) {
    _cameraID2SceneManIDTable[slot] = id;
  } else {
    _sDebug::putConsole("[Fnk][Err] QvEnv::createQvEnv: camera id %u is not below %u", slot, kCameraIds);
  }

  if (_pParticleVertexBuffer == nullptr) {
    // Allocated once and shared by all environments. A change to _particleVtxBufSize after this
    // takes effect only once TerminateQvEnv has freed the buffer, which is why the allocated size
    // is kept separately.
    _pParticleVertexBuffer = new QvParticleVertex[_particleVtxBufSize]();
    _particleVertexBufferCount = _particleVtxBufSize;
  }
  return env;
}

void QvEnv::TerminateQvEnv() {
  delete[] _pParticleVertexBuffer;
  _pParticleVertexBuffer = nullptr;
  _particleVertexBufferCount = 0;
  if (_pEnvMap != nullptr) {
    // Each leaves the map before it is deleted, so its cameras' Destroy finds
    // no environment to leave.
    while (!_pEnvMap->empty()) {
      QvEnv* env = _pEnvMap->begin()->second;
      _pEnvMap->erase(_pEnvMap->begin());
      delete env;
    }
  }
  // Deleted directly rather than through Destroy, after the environments whose lists point at it
  // are gone.
  delete _pDefaultCamera;
  _pDefaultCamera = nullptr;
  _currentIndex = 0;
  delete _pEnvMap;
  _pEnvMap = nullptr;
  _defaultID = 0;
  g_pEnv = nullptr;
  ov::putVerbose("QvEnv::TerminateQvEnv() destroy _pEnvMap");
}

QvEnv* QvEnv::get(u32 id) {
  if (_pEnvMap == nullptr) return nullptr;
  const auto it = _pEnvMap->find(id);
  return it == _pEnvMap->end() ? nullptr : it->second;
}

void QvEnv::setCurrent(u32 id) {
  const u32 target = id == 0 ? _defaultID : id;
  QvEnv* env = get(target);
  if (env == nullptr) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::setCurrent: no environment for scene manager %u", target);
    return;
  }
  _currentIndex = target;
  g_pEnv = env;
  ov::_sPrimitive::pSceneManagerCurrent = env->_pSceneManager;
}

void QvEnv::setCameraResourceIndex(u8 index) {
  // Stored even when no environment exists yet, so that cameras added later with automatic
  // attachment on are selected by it.
  _cameraResourceIndex = index;
  if (_pEnvMap == nullptr) return;
  for (auto& [id, env] : *_pEnvMap) env->selectCamera(index);
}

u32 QvEnv::sceneManagerOfCamera(u32 cameraId) {
  // An id that was never mapped yields 0, which setCurrent takes as the default environment.
  if (cameraId < kCameraIds) return _cameraID2SceneManIDTable[cameraId];
  _sDebug::putConsole("[Fnk][Err] QvEnv: camera id %u is not below %u", cameraId, kCameraIds);
  return 0;
}

ZvMatrix* QvEnv::GetCurrentMatrix() {
  if (_sMatrixStack::pCurrentMtxStack == nullptr) resetMatrixStack();
  return reinterpret_cast<ZvMatrix*>(_sMatrixStack::pCurrentMtxStack);
}

void QvEnv::PushMatrix() {
  // Fetched before the pointer moves, since this is the source of the copy below; the call also
  // sets up the stack if nothing has yet.
  const ZvMatrix* top = GetCurrentMatrix();
  // The base occupies row 0, so with 16 rows a push at count 14 moves to row 15 and a push at
  // count 15 is refused.
  if (_sMatrixStack::mtx_stack_count + 1 >= static_cast<s32>(_sMatrixStack::kDepth)) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::PushMatrix: the matrix stack holds %u levels", _sMatrixStack::kDepth);
    return;
  }
  ++_sMatrixStack::mtx_stack_count;
  _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[_sMatrixStack::mtx_stack_count];
  std::memcpy(_sMatrixStack::pCurrentMtxStack, top, sizeof(ZvMatrix));
}

void QvEnv::PopMatrix() {
  if (_sMatrixStack::mtx_stack_count <= 0) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::PopMatrix: the matrix stack is at its base");
    return;
  }
  --_sMatrixStack::mtx_stack_count;
  _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[_sMatrixStack::mtx_stack_count];
}

void QvEnv::SetCurrentMatrix(const ZvMatrix* m) {
  if (m != nullptr) std::memcpy(GetCurrentMatrix(), m, sizeof(ZvMatrix));
}

void QvEnv::PushAttribute() {
  if (_attributeDepth + 1 >= kAttributeLevels) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::PushAttribute: the attribute stack holds %u levels", kAttributeLevels);
    return;
  }
  // The depth and the top pointer must move together: the limits are tested on the depth, while
  // GetAttribute returns the pointer.
  ++_attributeDepth;
  ++_pAttributeTop;
  *_pAttributeTop = _savedAttribute;
}

void QvEnv::PopAttribute() {
  if (_attributeDepth == 0) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::PopAttribute: the attribute stack is at its base");
    return;
  }
  --_attributeDepth;
  --_pAttributeTop;
  // The saved record follows the uncovered level, so the next push starts from that level's
  // attribute and not from the one just dropped.
  _savedAttribute = *_pAttributeTop;
}

bool QvEnv::appendCamera(QvCamera* camera) {
  if (_cameraCount >= kCameraMax) {
    _sDebug::putConsole("[Fnk][Err] QvEnv: an environment holds %u cameras", kCameraMax);
    return false;
  }
  _pCameraList[_cameraCount++] = camera;
  return true;
}

void QvEnv::selectCamera(u32 index) {
  if (_cameraCount == 0) return;
  // With three cameras, index 5 falls back to entry 0. The current camera changes even when
  // nothing can be attached below.
  _pCurrentCamera = _pCameraList[index < _cameraCount ? index : 0];
  // An entry emptied by removeCamera, or a camera without an engine camera,
  // leaves the manager's camera as it is.
  if (_pCurrentCamera == nullptr || _pCurrentCamera->_pCamera == nullptr || _pSceneManager == nullptr) return;
  if (_pSceneManager->getAttachedCamera() != _pCurrentCamera->_pCamera) {
    _pSceneManager->attachCamera(_pCurrentCamera->_pCamera);
  }
}

void QvEnv::registCamera(const char* name, QvCamera* camera) {
  const std::string key = name != nullptr ? name : "";
  if (_pQvCameraMap == nullptr || _pQvCameraMap->count(key) != 0) return;
  // Appended before the name is entered, so a camera refused by a full list leaves its name free.
  if (!appendCamera(camera)) return;
  _pQvCameraMap->emplace(key, camera);
  if (FnkDataInst::_bAutoAttachCamera) selectCamera(_cameraResourceIndex);
}

QvCamera* QvEnv::getCamera(const char* name) const {
  if (_pQvCameraMap == nullptr) return nullptr;
  const auto it = _pQvCameraMap->find(name != nullptr ? name : "");
  return it == _pQvCameraMap->end() ? nullptr : it->second;
}

void QvEnv::SetCamera(QvCamera* camera) {
  if (appendCamera(camera) && FnkDataInst::_bAutoAttachCamera) selectCamera(_cameraResourceIndex);
}

void QvEnv::SetCameraByIndex(u32 index) { selectCamera(index); }

void QvEnv::removeCamera(QvCamera* camera) {
  for (u32 i = 0; i < _cameraCount; ++i) {
    if (_pCameraList[i] == camera) {
      _pCameraList[i] = nullptr;
      break;
    }
  }
  if (_cameraCount > 0) --_cameraCount;
  if (_pCurrentCamera == camera) _pCurrentCamera = nullptr;
  if (_pQvCameraMap == nullptr) return;
  // One camera may be registered under several names, so the whole map is walked; erase returns
  // the next valid iterator.
  for (auto it = _pQvCameraMap->begin(); it != _pQvCameraMap->end();) {
    it = it->second == camera ? _pQvCameraMap->erase(it) : std::next(it);
  }
}

s32 QvEnv::isRegisted(const ov::_sCamera* engineCamera) const {
  for (u32 i = 0; i < _cameraCount; ++i) {
    if (_pCameraList[i] != nullptr && _pCameraList[i]->_pCamera == engineCamera) return 1;
  }
  return 0;
}

void QvEnv::AddCallback() {
  if (_pSceneManager != nullptr) _pSceneManager->addCallBack(kCallbackKind, &QvEnv::DrawAllPrimitive, this);
}

void QvEnv::DrawAllPrimitive(void* environment) {
  auto* env = static_cast<QvEnv*>(environment);
  // Clears just the slots used this frame; the second bound keeps the walk inside the array should
  // the count exceed 1024.
  for (u32 i = 0; i < env->_primitiveCount && i < QV_ENV_PRIMITIVE_MAX; ++i) QvPrimitiveClear(&env->_primitiveRecord[i]);
  env->_primitiveCount = 0;
  env->_vertexCount = 0;
}

void QvEnv::ExecBlendMode(u32 mode) {
  if (const QvBlendFactors* f = QvBlendFactorsOf(mode)) {
    // The blend operation is the same for each mode; modes differ only in their two factors.
    ov::_sRender::setBlendMode(_sScene::BLEND_ADD, f->source, f->destination);
  }
}

void QvEnv::AddPrimitiveStoreVertex(const void* record) {
  const u32 size = getStoreRecordSize();
  // The offset is computed from the current record size, so the store type must not change between
  // the first vertex and EntryPrimitiveStore. With records of 40 bytes, for example, the 5120th
  // would start at 204,760 and end exactly at the limit, and the next would be refused.
  const u32 at = static_cast<u32>(_storeCount) * size;
  if (record == nullptr || at + size > kStoreBytes) {
    _sDebug::putConsole("[Fnk][Err] QvEnv::AddPrimitiveStoreVertex: the store holds %u bytes", kStoreBytes);
    return;
  }
  std::memcpy(&_primitiveStore[at], record, size);
  ++_storeCount;
}

void QvEnv::EntryPrimitiveStore() {
  if (_storeType == 0) {
    QvPrimitiveSetTextureVertex(reinterpret_cast<const QvTextureVertex*>(_primitiveStore), _storeCount,
                                static_cast<s32>(_storeCorner), nullptr);
  } else {
    QvPrimitiveSetParticleVertex(reinterpret_cast<const QvParticleVertex*>(_primitiveStore), _storeCount);
  }
  // The store type survives the reset, but the corner does not and has to be set again for the
  // next batch of texture vertices.
  _storeCount = 0;
  _storeCorner = 0;
}
