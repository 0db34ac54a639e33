/*
 * Drives one leaf from creation to its end. The constructor resolves resources by the control's
 * kind and builds the module chain; each frame then runs exec, draw and post-exec. ServerExec sets
 * _matrix and resets _status, and the modules change both; ServerDraw turns them into matrix and
 * attribute state for drawing; ServerPostExec moves the clocks on and ends the leaf. These passes
 * select a module's record in the data instance before calling the module, so the chain must stay
 * in step with the records of _momlistId.
 */
#include "layout/kernel/FnkLeaf.h"

#include <cmath>
#include <new>

#include "engine/math/Random.h"
#include "engine/text/FontManager.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/kernel/FnkCameraQuery.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkSprite.h"
#include "layout/math/ZvBase.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvPrimLow.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvSprite.h"

namespace {

constexpr float kEpsilonFnkLeaf = 1.1920929e-07f;
constexpr u32 kKindModel = 0, kKindText = 4, kKindCamera = 5, kKindPlain = 7, kKindQuad = 8;

// Testing the sign bit also turns -0.0 into 0.0.
float clamp01(float v) { return std::signbit(v) ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// The span is one wider than b - a so that b itself can come up. With a = 2 and b = 5 the span is
// 4; a second draw of 0.6 gives 2.4, floored to 2, and a positive first draw makes the result 4.
// The first draw only decides whether the step goes up or down.
float _fnkRangeDraw(float a, float b) {
  const float span = b - a + 1.0f;
  if (std::fabs(span) < kEpsilonFnkLeaf) return a;
  const float r1 = ov::_sRandom::getRandMT_F32();
  const float r2 = ov::_sRandom::getRandMT_F32();
  const float step = std::floor(std::fabs(r2 * span));
  return r1 * span > 0.0f ? a + step : a - step;
}

QvTexture* _fnkLeafStatus::GetTexturePtr() const {
  if (_kind == kKindText) return _pSprite != nullptr && _pSprite->_pSprite != nullptr ? _pSprite->_pSprite->_pTexture : nullptr;
  if (_kind == kKindQuad) return _pTexture;
  return nullptr;
}

// The control is taken once from the data instance and kept, so it must be selected before this
// runs. Resources are set up before the chain, because a module is built with a pointer to _status
// and should find them there.
_fnkLeaf::_fnkLeaf(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafSetup* setup)
    : _pControl(trunk->_pDataInst->getCurrentLeaf()),
      _depth(static_cast<u32>(setup->_controlIndex)),
      _pTrunkStatus(trunk),
      _pBranchStatus(branch),
      _pDataInst(trunk->_pDataInst) {
  _status._kind = _pControl->kind;
  _status._pResource = &_pControl->resources[0];
  _status._generation = static_cast<u16>(setup->_generation);
  _status._index = static_cast<u16>(setup->_index);
  _life = drawLife();

  switch (_pControl->kind) {
    case kKindModel:
      _setupObjectiveResource(static_cast<s8>(setup->_modelIndex), static_cast<s8>(setup->_textureIndex));
      break;
    case kKindText:
      _setupSpriteResource(0);
      break;
    case kKindCamera:
      _setupCamera();
      break;
    case kKindQuad:
      _status._pTexture = static_cast<QvTexture*>(resourceOf(0, setup->_textureIndex, FNK_KIND_TEXTURE));
      break;
    default:
      break;
  }
  _makeMomentumList(static_cast<u32>(setup->_generation), static_cast<u32>(setup->_index));
}

// Modules hold a pointer to _status, so they go while the object and sprite it refers to still
// exist.
_fnkLeaf::~_fnkLeaf() {
  _eraseMomentumList();
  _releaseObjectiveResource();
  _releaseSpriteResource();
}

// A negative lifeMin gives -1, which ServerPostExec never treats as reached. A negative lifeMax
// makes lifeMin the exact life: 30 and -1 give 30. Otherwise the life is drawn anew on each call.
float _fnkLeaf::drawLife() const {
  const _fndLeafControl* control = _pDataInst->getCurrentLeaf();
  if (control == nullptr) control = _pControl;
  if (control->lifeMin < 0.0f) return -1.0f;
  if (control->lifeMax < 0.0f) return control->lifeMin;
  return _fnkRangeDraw(control->lifeMin, control->lifeMax);
}

// The slot's kind is compared before its pointer is handed out, because callers cast the void
// pointer straight to the type they asked for.
void* _fnkLeaf::resourceOf(u32 list, s32 index, u32 kind) const {
  const _fndResourceList& l = _pControl->resources[list];
  if (index < 0 || static_cast<u32>(index) >= l.count) return nullptr;
  const s32 slot = l.refs.get()[index].get()->slot;
  if (_pDataInst->GetResourceKind(slot) != kind) return nullptr;
  return _pDataInst->GetResourcePtr(slot);
}

void _fnkLeaf::_setupObjectiveResource(s8 modelIndex, s8 textureIndex) {
  if (_status._pObject != nullptr) return;
  auto* model = static_cast<QvModel*>(resourceOf(0, modelIndex, FNK_KIND_MODEL));
  if (model == nullptr) return;
  QvTexture* texture = nullptr;
  // When list 3 has entries, its texture must resolve or no object is made; when it is empty, the
  // object is built with a null texture.
  if (_pControl->resources[3].count != 0) {
    texture = static_cast<QvTexture*>(resourceOf(3, textureIndex, FNK_KIND_TEXTURE));
    if (texture == nullptr) return;
  }
  _status._pObject = new QvObject3D(model, texture);
}

void _fnkLeaf::_releaseObjectiveResource() {
  if (_status._pObject == nullptr) return;
  _status._pObject->Destroy();
  _status._pObject = nullptr;
}

// A found table replaces _kind and _pResource in _status, while _pControl->kind stays 4, which is
// what ServerDraw tests. No sprite is made here, and until _pSprite is set the leaf's own text
// draw does nothing.
void _fnkLeaf::_setupSpriteResource(s8 index) {
  void* table = resourceOf(0, index, FNK_KIND_FONT);
  if (table == nullptr) return;
  _status._kind = FNK_KIND_FONT;
  _status._pResource = table;
}

void _fnkLeaf::_releaseSpriteResource() {
  delete _status._pSprite;
  _status._pSprite = nullptr;
}

// Acts once, when the leaf is created, and nothing here undoes it when the leaf goes. The id is
// checked before use because it indexes the scene table.
void _fnkLeaf::_setupCamera() {
  auto* camera = static_cast<QvCamera*>(resourceOf(0, 0, FNK_KIND_CAMERA));
  if (camera == nullptr || camera->_pResource == nullptr) return;
  const u32 id = camera->_pResource->_cameraID;
  if (id >= QvEnv::kCameraIds) return;
  _pTrunkStatus->_cameraId = static_cast<u8>(id);
  QvEnv::setCurrent(QvEnv::_cameraID2SceneManIDTable[id]);
}

// Expects an empty chain: the first module is stored over _pMomentum without deleting what was
// there. After that, tail points at the last module's _pNext, which keeps the chain in record
// order.
void _fnkLeaf::_makeMomentumList(u32, u32) {
  FnkMomServer* server = _pTrunkStatus->_pMomServer;
  _fnkMomBase** tail = &_pMomentum;
  const u32 list = static_cast<u32>(static_cast<s32>(_momlistId));
  for (u32 i = 0; i < _pDataInst->GetMomNum(list); ++i) {
    // The record must be current before the setup call, because the module's constructor takes its
    // record from the data instance.
    _pDataInst->SetCurrentMomData(list, i);
    const FnkMomSetUp setUp =
        server != nullptr ? server->_GetMomentumSetup(_pDataInst->getCurrentMomentum()->moduleId) : nullptr;
    _fnkMomBase* module = setUp != nullptr ? setUp(_pTrunkStatus, _pBranchStatus, &_status) : nullptr;
    // One missing module discards those already built; a gap would shift the count by which the
    // passes match modules to records.
    if (module == nullptr) {
      _eraseMomentumList();
      flags |= FLAG_FAILED;
      return;
    }
    *tail = module;
    tail = &module->_pNext;
  }
}

void _fnkLeaf::_eraseMomentumList() {
  while (_pMomentum != nullptr) {
    // Read before the delete, as the link lives in the module itself.
    _fnkMomBase* next = _pMomentum->_pNext;
    delete _pMomentum;
    _pMomentum = next;
  }
}

// The rate counts only while its flag is set, which SetLocalTimeRate does: a _frameStep of 1 with
// a _timeRate of 0.5 gives 0.5.
float _fnkLeaf::_getTimeRate() const {
  const float step = _pTrunkStatus->_frameStep;
  return (_status._flags & _fnkLeafStatus::FLAG_TIME_RATE) != 0 ? step * _status._timeRate : step;
}

// A record with MOM_TIME_BASE advances by the trunk's _timeBase and so ignores the leaf's own
// rate.
float _fnkLeaf::momentumStep(const _fndMomentum* record) const {
  if (record != nullptr && (record->flags & _fnkMomBase::MOM_TIME_BASE) != 0) return _pTrunkStatus->_timeBase;
  return _getTimeRate();
}

float _fnkLeaf::_getTimeRateForMomCall() const { return momentumStep(_pDataInst->getCurrentMomentum()); }

ZvMatrix* _fnkLeaf::_getMlsMatrixPtr() {
  if (_pMlsMatrix == nullptr) {
    _pMlsMatrix.reset(new (std::nothrow) ZvMatrix);
    if (_pMlsMatrix != nullptr) ZvMatrixInit(_pMlsMatrix.get());
  }
  return _pMlsMatrix.get();
}

ZvMatrix* _fnkLeaf::_getCoordMatrixPtr() {
  if (_pCoordMatrix == nullptr) {
    _pCoordMatrix.reset(new (std::nothrow) ZvMatrix);
    if (_pCoordMatrix != nullptr) ZvMatrixInit(_pCoordMatrix.get());
  }
  return _pCoordMatrix.get();
}

void _fnkLeaf::_setMomentumControlId(s32 controlId, s32 a, s32 b) {
  const u32 list = static_cast<u32>(static_cast<s32>(_momlistId));
  // Module i was built from record i, so counting along the chain finds the record again.
  u32 i = 0;
  for (_fnkMomBase* m = _pMomentum; m != nullptr; m = m->_pNext, ++i) {
    _pDataInst->SetCurrentMomData(list, i);
    m->_setMomentumControlId(controlId, a, b);
  }
}

bool _fnkLeaf::clippedXY() const { return !_fnkInsideViewSphere(_matrix, _pControl->radius); }

// A limit of zero or less switches its side off. With nearClip 100 and farClip 0, a d2 of 64 is
// clipped and one of 400 is not. The limits are compared with d2 as it comes, so they must be in
// the same unit.
bool _fnkLeaf::clippedByDistance() const {
  const float d2 = _fnkCameraDistance2(_matrix);
  return (_pControl->farClip > 0.0f && d2 > _pControl->farClip) ||
         (_pControl->nearClip > 0.0f && _pControl->nearClip > d2);
}

void _fnkLeaf::ServerExec(ZvMatrix* coordinate) {
  if ((flags & (FLAG_ENDED | FLAG_FAILED)) != 0) return;
  const u32 cflags = _pControl->flags;
  // On the first frame _matrix has not been placed yet, so clipping waits. Later frames test the
  // matrix left by the frame before.
  if ((_leafFlags & LEAF_FIRST_FRAME) == 0) {
    _leafFlags &= static_cast<u16>(~LEAF_XY_CLIPPED);
    if ((cflags & (CONTROL_XY_SKIP_EXEC | CONTROL_XY_SKIP_DRAW)) != 0 && clippedXY()) _leafFlags |= LEAF_XY_CLIPPED;
    // Leaving here keeps the old _matrix, so the next frame tests the same place again.
    // ServerPostExec does not look at the clip bits, so the clock and the life run on meanwhile.
    if ((cflags & CONTROL_XY_SKIP_EXEC) != 0 && (_leafFlags & LEAF_XY_CLIPPED) != 0) return;
    _leafFlags &= static_cast<u16>(~LEAF_DISTANCE_CLIPPED);
    if ((cflags & (CONTROL_DISTANCE_SKIP_EXEC | CONTROL_DISTANCE_SKIP_DRAW)) != 0 && clippedByDistance()) {
      _leafFlags |= LEAF_DISTANCE_CLIPPED;
    }
    if ((cflags & CONTROL_DISTANCE_SKIP_EXEC) != 0 && (_leafFlags & LEAF_DISTANCE_CLIPPED) != 0) return;
  }

  // A detached leaf ignores the branch's coordinate and starts from the one saved at the end of
  // this method.
  if ((_status._flags & _fnkLeafStatus::FLAG_DETACHED) != 0) {
    if (_pDetachMatrix != nullptr) {
      _matrix = *_pDetachMatrix;
    } else {
      ZvMatrixInit(&_matrix);
    }
  } else {
    _matrix = *coordinate;
  }
  // Comes after the matrix is chosen, so it applies to detached leaves too.
  if (_pControl->inheritRotation == 0) ZvMatrixUnitRotate(&_matrix);

  const _fndMomentumList* list = _pDataInst->GetMomlist(_momlistId);
  // Combines the matrix captured by _setCurrentMomlistId with this frame's translation, which is
  // copied out first because _matrix is the target of the call. If no matrix can be allocated,
  // _matrix stays as placed.
  if (list != nullptr && list->startMatrixMode != 0) {
    if (const ZvMatrix* start = _getMlsMatrixPtr()) {
      KfVector position;
      ZvMatrixGetTranslate(&position, &_matrix);
      ZvMatrixTranslate(&_matrix, &position, start);
    }
  }

  // Colour, UV and the per-frame flags are reset before the modules run, so their changes start
  // afresh each frame instead of adding up.
  _status._color = {_pTrunkStatus->_colorR, _pTrunkStatus->_colorG, _pTrunkStatus->_colorB, _pTrunkStatus->_colorA};
  if (_status._kind == kKindPlain || _status._kind == kKindQuad) {
    _status._ua = 0.0f, _status._va = 0.0f, _status._ub = 1.0f, _status._vb = 1.0f;
  } else if (_status._pObject != nullptr) {
    _status._pObject->SetUvOffset(0, 0.0f, 0.0f);
  }
  _status._color2R = _status._color2G = _status._color2B = _status._color2A = 1.0f;
  _status._motionWord = 0;
  // Only these two bits are dropped; the detached and time rate flags last beyond the frame.
  _status._flags &= static_cast<u16>(~(_fnkLeafStatus::FLAG_ATTRIBUTE_800000 | _fnkLeafStatus::FLAG_COLOR_CHANGED));

  const u32 id = static_cast<u32>(static_cast<s32>(_momlistId));
  u32 i = 0;
  for (_fnkMomBase* m = _pMomentum; m != nullptr; m = m->_pNext, ++i) {
    _pDataInst->SetCurrentMomData(id, i);
    m->_serverExec(&_matrix, momentumStep(m->_pMomentum));
  }

  // Catches the frame in which a module detached the leaf. The branch's coordinate is saved rather
  // than _matrix, which already holds the modules' changes and would have them applied twice next
  // frame. If the allocation fails, the next frame starts from a unit matrix and tries again here.
  if ((_status._flags & _fnkLeafStatus::FLAG_DETACHED) != 0 && _pDetachMatrix == nullptr) {
    _pDetachMatrix.reset(new (std::nothrow) ZvMatrix(*coordinate));
  }
  // ServerDraw uses this same count as the index of the next entry, so a count left standing would
  // push entries up the array or past its capacity.
  if (_status._kind == kKindQuad) ++_pBranchStatus->_primitiveCount;
}

void _fnkLeaf::ServerDraw(ZvMatrix*) {
  if ((flags & (FLAG_ENDED | FLAG_FAILED)) != 0) return;
  const u32 cflags = _pControl->flags;
  if ((cflags & CONTROL_DRAWN_ELSEWHERE) != 0) return;
  // Drawing needs a current environment: its attribute and matrix stacks.
  QvEnv* env = g_pEnv;
  if (env == nullptr) return;

  // A text leaf by its control: its tag says HTFT only when its table was found.
  const bool text = _pControl->kind == kKindText;
  env->PushAttribute();
  if (text && env->_pFontManager != nullptr) {
    env->_pFontManager->usDefaultPriority = env->_sortGroup;
  }
  // The matrix is not pushed yet, so this exit pops only the attribute.
  if (((cflags & CONTROL_XY_SKIP_DRAW) != 0 && (_leafFlags & LEAF_XY_CLIPPED) != 0) ||
      ((cflags & CONTROL_DISTANCE_SKIP_DRAW) != 0 && (_leafFlags & LEAF_DISTANCE_CLIPPED) != 0)) {
    env->PopAttribute();
    return;
  }

  QvEnv::PushMatrix();
  // A relative trunk multiplies the leaf's matrix onto the current one; otherwise the leaf's
  // matrix replaces it.
  if (_pTrunkStatus->_relative != 0) {
    ZvMatrix m;
    ZvMatrixMul(&m, QvEnv::GetCurrentMatrix(), &_matrix);
    QvEnv::SetCurrentMatrix(&m);
  } else {
    QvEnv::SetCurrentMatrix(&_matrix);
  }

  const u32 id = static_cast<u32>(static_cast<s32>(_momlistId));
  u32 i = 0;
  for (_fnkMomBase* m = _pMomentum; m != nullptr; m = m->_pNext, ++i) {
    _pDataInst->SetCurrentMomData(id, i);
    if ((m->_callState & _fnkMomBase::CALL_WANTS_DRAW) != 0) {
      // The current matrix is fetched again for each module, so what one module does to it reaches
      // the next and the leaf's own draw.
      m->_serverDraw(QvEnv::GetCurrentMatrix(), momentumStep(m->_pMomentum));
    }
  }

  if ((cflags & CONTROL_MODULES_DRAW) == 0) {
    QvAttribute* attribute = env->GetAttribute();
    const u32 old = attribute->flags;
    // The new flags are built from zero; of the old ones only bit 0x40 is carried over.
    u32 now = 0;
    const bool colored =
        _pTrunkStatus->_colorOverride != 0 || (_status._flags & _fnkLeafStatus::FLAG_COLOR_CHANGED) != 0;
    QvColorReal color = _status._color;
    if (colored) {
      // Modules can push a colour out of range, so a clamped copy is used and _status._color stays
      // as it is. A red of 1.4 becomes 1, and an alpha of 0.5 selects the first flag value.
      color = {clamp01(color.r), clamp01(color.g), clamp01(color.b), clamp01(color.a)};
      env->_stackAttribute();
      attribute->color = color;
      now = color.a < 1.0f ? 0x10000009u : 0x10000001u;
    }
    now |= _pControl->attributeBits;
    now |= old & 0x40u;
    if ((_status._flags & _fnkLeafStatus::FLAG_ATTRIBUTE_800000) != 0) now |= 0x800000u;
    if ((cflags & CONTROL_BLEND) != 0 && !text) {
      now |= QvAttribute::FLAG_FORCE_BLEND;
      if (_pControl->blendMode != 0) {
        env->_stackAttribute();
        attribute->blendMode = static_cast<u8>(_pControl->blendMode);
      }
    }
    if (now != old) {
      env->_stackAttribute();
      attribute->flags = now;
    }
    env->_stackAttribute();

    if (_pControl->kind == kKindQuad) {
      // The second argument is the inverse of bit 27: flags of 0x10000001 have it clear and pass
      // 1, flags of 0x08000000 pass 0.
      QvPrimitiveSetType(1, 1u - ((attribute->flags >> 27) & 1u));
      // The quad is not drawn here, only entered in the branch's array with its distance. _matrix
      // therefore takes over the final matrix, as the stack is popped below. With no array or no
      // room left, the quad gets no entry.
      _matrix = *QvEnv::GetCurrentMatrix();
      _fnkBranchStatus* b = _pBranchStatus;
      if (b->_pPrimitives != nullptr && b->_primitiveCount < b->_primitiveCapacity) {
        b->_pPrimitives[b->_primitiveCount++] = {this, _fnkCameraDistance2(_matrix)};
      }
    } else if (_pControl->kind == kKindModel) {
      _serverObjectiveDraw();
    } else if (text) {
      if (_status._pSprite != nullptr && colored) _status._pSprite->SetColor(&color);
      _serverSpriteDraw();
    }
  }
  QvEnv::PopMatrix();
  env->PopAttribute();
}

void _fnkLeaf::_serverObjectiveDraw() {
  QvObject3D* object = _status._pObject;
  if (object == nullptr) return;
  switch (_pControl->drawMode) {
    case 0:
      object->Draw();
      break;
    case 1:
      object->DrawVolume();
      break;
    case 2:
      object->DrawVolumeEffector();
      break;
    default:
      break;
  }
}

void _fnkLeaf::_serverSpriteDraw() {
  if (_status._pSprite != nullptr) _status._pSprite->Draw();
}

void _fnkLeaf::ServerPostExec() {
  if ((flags & (FLAG_ENDED | FLAG_FAILED)) != 0) return;
  const u32 id = static_cast<u32>(static_cast<s32>(_momlistId));
  u32 i = 0;
  for (_fnkMomBase* m = _pMomentum; m != nullptr; m = m->_pNext, ++i) {
    _pDataInst->SetCurrentMomData(id, i);
    m->ClearExternControlParam();
    m->_localTime += momentumStep(m->_pMomentum);
  }
  const float step = _getTimeRate();
  // Tested before _time moves: with startTime 2 and a step of 1, the third frame is the first to
  // add to the accumulator.
  if (_time >= _pControl->startTime) _childAccumulator += step;
  _time += step;
  _leafFlags &= static_cast<u16>(~LEAF_FIRST_FRAME);
  // A life of zero or below never ends the leaf. With a life of 3 and a step of 1, the third call
  // sets the flag.
  if (_life > 0.0f && _time >= _life) flags |= FLAG_ENDED;
}

// Unlike the frame passes, this does not select records, so a module's initializeState must rely
// on the record it holds. The life is drawn again from the control selected in the data instance
// and may differ from the last one.
void _fnkLeaf::initializeState(float t) {
  _status._flags = 0;
  _status._color = {};
  _leafFlags = static_cast<u16>((_leafFlags & LEAF_CHILDREN_STARTED) | LEAF_FIRST_FRAME);
  _status._ua = 0.0f, _status._va = 0.0f, _status._ub = 1.0f, _status._vb = 1.0f;
  _status._color2R = _status._color2G = _status._color2B = _status._color2A = 0.0f;
  _status._word = -1;
  _status._timeRate = 1.0f;
  _time = 0.0f;
  _childAccumulator = 0.0f;
  for (_fnkMomBase* m = _pMomentum; m != nullptr; m = m->_pNext) m->initializeState(t);
  _life = drawLife();
  if (_pMlsMatrix != nullptr) ZvMatrixInit(_pMlsMatrix.get());
  if (_pCoordMatrix != nullptr) ZvMatrixInit(_pCoordMatrix.get());
}

// Must not be called while a pass is walking the chain, because it deletes the modules. The list
// is looked up before anything changes, so an unknown id leaves the old chain running.
s32 _fnkLeaf::_setCurrentMomlistId(u32 id) {
  if (isFailed()) return 0;
  const _fndMomentumList* list = _pDataInst->GetMomlist(static_cast<s32>(id));
  if (list == nullptr) return 0;
  _momlistId = static_cast<s16>(id);
  _eraseMomentumList();
  if (list->startMatrixMode != 0) {
    ZvMatrix* start = _getMlsMatrixPtr();
    if (start == nullptr) return 0;
    *start = _matrix;
    // Mode 2 also multiplies in the matrix of the list's node, so the new modules start from that
    // node. If the node is not found, the leaf's own matrix serves alone.
    if (list->startMatrixMode == 2) {
      ZvMatrix node;
      ZvMatrixInit(&node);  // a sprite reports a node without writing it
      const bool found = _status._pObject != nullptr   ? _status._pObject->GetNodeMatrix(&node, list->node) != 0
                         : _status._pSprite != nullptr ? _status._pSprite->GetNodeMatrix(&node, list->node) != 0
                                                       : false;
      if (found) {
        ZvMatrix product;
        ZvMatrixMul(&product, start, &node);
        *start = product;
      }
    }
    if (list->keepRotation == 0) ZvMatrixUnitRotate(start);
  }
  _makeMomentumList(0, 0);
  return 1;
}
