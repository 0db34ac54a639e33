/*
 * Builds the engine scene managers that draw the picture in layers and prepares their packet lists
 * each frame. A fixed table drives init, which stores one manager and one clear record per layer
 * number; the rest of the class and the menu actions work on those two arrays. Each frame, begin
 * must run before packets are queued and end after them, because end walks the finished main layer
 * to find shadow casters and water. Casters go through add_shape_model into the shadow layers,
 * which draw ahead of the main one. The camera manager should exist before init, or the layers
 * start without its cameras.
 */
#include "game/presentation/RenderLayers.h"

#include <algorithm>

#include "engine/database/ShapeHeader.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/FakeStage.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sModel;
using ov::_sSceneManager;
using ov::scenePacket;
using ov::_sSerial::_sColor8;

// The static menu actions and the shader frame reach the layers through this pointer, so they test
// it for null before use.
VRBSceneManager* g_pSceneManager = nullptr;

namespace {

// Only the two clear flags and the colour differ between rows.
constexpr VRBSceneManager::SViewportClearModeInfo clearMode(bool colour, bool depth, _sColor8 c) {
  // The eleven zeros fill the members between ucClearDepth and color by position, so a member
  // added to the struct or moved in it must be matched here.
  return {colour, depth, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c};
}

constexpr _sColor8 kWhite{255, 255, 255, 255};
constexpr _sColor8 kBlack{0, 0, 0, 255};

// The value getSortKey(1.0f, 2, 0, 0) would give: attribute 2 in bits 63-60 and every lower bit
// zero.
constexpr u64 kTransparentKey = u64{2} << 60;

// Whether a state is drawn with one of the water shaders (none while the
// shader frame has not found them).
bool isWaterShader(const ov::_sShader* shader) {
  // The null test is needed because a water global that was not found is null too; a state without
  // a shader would otherwise compare equal to it.
  return shader != nullptr && (shader == g_pShaderWaterSR || shader == g_pShaderWater ||
                               shader == g_pShaderWaterSR_spot || shader == g_pShaderWater_spot);
}

// A descriptor that casts a shadow, or null.
const ShadowUserData* caster(void* word) {
  const ShadowUserData* d = shadowUserData(word);
  return d != nullptr && d->ucCaster != 0 ? d : nullptr;
}

// The integer part of a non-negative product, saturated; a negative or NaN
// product is 0 (the conversion of those is undefined).
u64 keyDepth(f32 product) {
  // Written as a negated comparison so that NaN, for which every ordering comparison is false,
  // also takes this return.
  if (!(product > 0.0f)) return 0;
  // The constant is 2^64, the first value that no longer fits a u64; converting it or anything
  // larger would be undefined.
  return product >= 18446744073709551616.0f ? ~u64{0} : static_cast<u64>(product);
}

}  // namespace

// Columns: layer, packet capacity, camera slot at creation, clear mode
// (clears colour, clears depth, clear colour as red, green, blue, alpha).
const VRBSceneManager::SCreateParam VRBSceneManager::SceneManagerCreateParamTbl[kCreateParams] = {
    {11, 1024, acpCameraManager::CAMERA_SHADOW, clearMode(true, true, kWhite)},  // shadow map
    {10, 512, acpCameraManager::CAMERA_NORM, clearMode(true, true, kBlack)},     // main buffer, cleared
    {9, 512, acpCameraManager::CAMERA_SHADOW, clearMode(false, false, kWhite)},  // casters seen from the light
    {8, 1024, acpCameraManager::CAMERA_NORM, clearMode(false, false, {30, 30, 30, 255})},  // the 3D scene
    {7, 32, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // tone pass
    {6, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // glare history
    {5, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, {128, 0, 0, 255})},  // glare
    {4, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // horizontal blur
    {3, 16, acpCameraManager::CAMERA_NORM, clearMode(false, false, kBlack)},     // vertical blur
    {2, 64, acpCameraManager::CAMERA_NORM, clearMode(true, false, {0, 0, 0, 0})},  // composition
    {1, 1024, -1, clearMode(false, false, kBlack)},                               // 2D layouts
};

// The arrays must be zeroed before init runs, because create refuses a layer whose slot is not
// null.
VRBSceneManager::VRBSceneManager() : m_pSceneManager{}, m_clearMode{}, m_perfInfo{}, m_pShadowCaster{} { init(); }

// The destructor body runs before the members are destroyed, so layer 1 is gone before m_camera2D,
// which it may still have attached.
VRBSceneManager::~VRBSceneManager() { terminate(); }

void VRBSceneManager::init() {
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (cameras == nullptr) {
    g_dbgConsole.errPrintf("[VRBSceneManager] the render layers are made before the camera manager\n");
  }
  for (const SCreateParam& row : SceneManagerCreateParamTbl) {
    _sSceneManager* m = create(row.layer, static_cast<int>(row.packets));
    // A row whose layer already exists is skipped whole, so a repeated init leaves the settings of
    // that layer alone in this loop.
    if (m == nullptr) continue;
    if (row.cameraSlot >= 0 && cameras != nullptr) m->attachCamera(cameras->getCamera(row.cameraSlot));
    m->setViewportClearMode(row.clear.ucClearColor != 0, row.clear.ucClearDepth != 0, row.clear.color);
    // The record is kept beside the engine's own setting because the menu actions and
    // acpShader::setColorClear edit it and then apply it again.
    m_clearMode[row.layer] = row.clear;
    // acpShader::bindLayers later replaces both callbacks on layer 1 with the sprite ones.
    m->setExecutePacketListStartCallback(vrbSMExecutePacketStartCallback, m);
    m->setExecutePacketListEndCallback(vrbSMExecutePacketEndCallback, m);
  }
  // Layer 1 has camera slot -1 in the table, so the loop attached nothing to it and it gets the
  // member camera here.
  if (_sSceneManager* layer2D = m_pSceneManager[kLayer2D]) {
    layer2D->attachCamera(&m_camera2D);
    placeCamera2D();
  }
}

_sSceneManager* VRBSceneManager::create(int layer, int packets) {
  // Refusing an occupied slot keeps the existing manager from being overwritten and leaked.
  if (layer < 1 || layer >= kLayers || m_pSceneManager[layer] != nullptr) return nullptr;
  auto* m = new _sSceneManager;
  // A negative count becomes 0 first, since a direct conversion to u32 would wrap to a huge
  // capacity.
  m->createPacketList(packets > 0 ? static_cast<u32>(packets) : 0u);
  m->initialize(static_cast<u32>(layer));
  m_pSceneManager[layer] = m;
  return m;
}

void VRBSceneManager::terminate() {
  for (int layer = 1; layer < kLayers; ++layer) {
    if (m_pSceneManager[layer] == nullptr) continue;
    m_pSceneManager[layer]->terminate();
    delete m_pSceneManager[layer];
    // The cleared slot makes a second terminate skip this layer and lets create fill it again.
    m_pSceneManager[layer] = nullptr;
  }
}

// Layer 1 must exist: the pointer is used without a test, and init checks it before calling.
void VRBSceneManager::placeCamera2D() {
  _sSceneManager* layer2D = m_pSceneManager[kLayer2D];
  layer2D->enableOrthoScale(true);
  layer2D->setOrthoScaleWindowSize(kOrthoWidth, kOrthoHeight);
  // The camera spans the viewport's pixels around its centre; the ortho
  // scale maps the 1360 x 768 design space onto them. Depth: z = 0 lies
  // just behind the near plane, so 2D drawn into the window's depth buffer
  // stays in front of the 3D scene there.
  s32 x = 0, y = 0, w = 0, h = 0;
  layer2D->getViewport(&x, &y, &w, &h);
  // An empty viewport counts as one pixel, which keeps the ortho box from having no extent. A 1920
  // x 1080 viewport gives halfW 960 and halfH 540.
  const f32 halfW = static_cast<f32>(w > 0 ? w : 1) * 0.5f;
  const f32 halfH = static_cast<f32>(h > 0 ? h : 1) * 0.5f;
  // The vertical bounds come before the horizontal ones in this call.
  m_camera2D.setOrtho(-halfH, halfH, -halfW, halfW, -1.0f, 1000.0f);
}

// Overwrites the projection of whatever camera is attached to layer 1 with the matrix the
// acpShader constructor saved, so other changes to it last only until the next begin. The caller
// must have checked that layer 1 exists.
void VRBSceneManager::restoreProjection2D() {
  _sSceneManager* layer2D = m_pSceneManager[kLayer2D];
  ov::_sCamera* camera = layer2D->getAttachedCamera();
  if (camera == nullptr || g_pShader == nullptr) return;
  // Not shifted by the frame offset: the picture spans the whole window, so
  // the 2D centre stays on the window's centre.
  camera->mtxProj = g_pShader->m_mtxSaved2DProjection;
}

void VRBSceneManager::begin() {
  if (_sSceneManager* layer2D = m_pSceneManager[kLayer2D]) {
    layer2D->enableOrthoScale(true);
    layer2D->setOrthoScaleWindowSize(kOrthoWidth, kOrthoHeight);
    restoreProjection2D();
  }
  for (int layer = 1; layer < kLayers; ++layer) {
    _sSceneManager* m = m_pSceneManager[layer];
    if (m == nullptr) continue;
    // Read before the new list is begun, because the count belongs to the frame before.
    m_perfInfo[layer].ulPacketNumber = m->getQueuedPacketNumber();
    m->beginPacketList();
  }
}

void VRBSceneManager::add_shape_model(_sModel* model, bool selfShadow) {
  if (model == nullptr) return;
  _sModel** const end = m_pShadowCaster + m_iShadowCasterNum;
  // The first call for a model decides its layers: once it was added with selfShadow true, a later
  // call with false changes nothing until end empties the list.
  if (std::find(m_pShadowCaster, end, model) != end) return;
  if (m_iShadowCasterNum >= kShadowCasters) {
    if (!m_bCasterOverflowSaid) {
      g_dbgConsole.errPrintf("[VRBSceneManager] the shadow casters of this frame pass %d: [%s] casts no shadow\n",
                             kShadowCasters, model->getName() != nullptr ? model->getName() : "");
      m_bCasterOverflowSaid = true;
    }
    return;
  }
  // The model is recorded even when a shadow layer is absent, so it also takes one of the list's
  // places then.
  m_pShadowCaster[m_iShadowCasterNum++] = model;
  if (selfShadow) {
    if (_sSceneManager* m = m_pSceneManager[kLayerShadowMap]) m->addModel(model);
  } else {
    for (int layer : {kLayerShadowNoSelf, kLayerCastersNoSelf}) {
      if (_sSceneManager* m = m_pSceneManager[layer]) m->addModel(model);
    }
  }
}

void VRBSceneManager::end() {
  // Emptied here rather than in begin, so what the walk collects stays readable until the next
  // end.
  m_iShadowCasterNum = 0;
  m_bCasterOverflowSaid = false;
  const _sSceneManager* main = m_pSceneManager[kLayerMain];
  if (main == nullptr) return;
  // Routing adds models to layers 9 to 11 only, so the list being walked does not grow under the
  // loop.
  for (u32 i = 0; i < main->getPacketNumber(); ++i) {
    scenePacket* p = main->getPacket(i);
    if (p->kind != scenePacket::kShapeList || p->shape.model == nullptr) continue;
    _sModel* model = p->shape.model;
    bool routed = false, waterKeyed = false;
    // The model's own descriptor is asked first and wins; the descriptors of its states count only
    // when this one casts nothing.
    if (const ShadowUserData* d = caster(model->pUserData)) {
      add_shape_model(model, d->ucSelfShadow != 0);
      routed = true;
    }
    const ov::_sSerial::_sShapeHeader* header = model->getShapeHeader();
    const s32 shapes = header != nullptr ? header->getShapeNumber() : 0;
    // Clamps the packet's range to the shapes the model has: first 4 and count 10 on a model of 8
    // shapes visits 4 to 7. Without a header the number is 0 and the loop does not run.
    const s32 last = std::min<s32>(p->shape.first + p->shape.count, shapes);
    // Ends early once both questions are answered; a packet with no caster or no water surface is
    // searched to its last shape.
    for (s32 s = p->shape.first; s < last && !(routed && waterKeyed); ++s) {
      const ov::_sSerial::_sState* state = header->getShape(s) != nullptr ? header->getShape(s)->state : nullptr;
      if (state == nullptr) continue;
      if (!routed) {
        if (const ShadowUserData* d = caster(state->pUserData)) {
          add_shape_model(model, d->ucSelfShadow != 0);
          routed = true;
        }
      }
      if (!waterKeyed && isWaterShader(state->pShader)) {
        // The engine's packets carry no group word of their own, so the
        // group field stays zero.
        p->sortKey = kTransparentKey;
        waterKeyed = true;
      }
    }
  }
}

// The depth runs the opposite way for transparent shapes. With attribute 2, depth 0.75 gives
// 33554432 and depth 0.25 gives 100663296, so the farther shape has the smaller key; with other
// attributes the nearer one has.
u64 VRBSceneManager::getSortKey(f32 depth, u32 attribute, u32 group, u32 low) {
  // Formed in 32 bits, so attribute bits above the lowest four are shifted out.
  const u32 high = (attribute << 28) + (group << 12);
  const u64 l = low & 0x1FFFFu;
  const u64 key = static_cast<u64>(high) << 32;
  if (attribute == 2) return key + (keyDepth((1.0f - depth) * 134217728.0f) << 17) + l;
  return key + (l << 27) + keyDepth(depth * 134217728.0f);
}

// Points into this object. Changing the record does not reach the engine until something passes it
// to the scene manager, as setViewportClearModeDM does. Index 0 is accepted and yields a record no
// layer uses.
VRBSceneManager::SViewportClearModeInfo* VRBSceneManager::getViewportClearModeInfo(int layer) {
  return validLayer(layer) ? &m_clearMode[layer] : nullptr;
}

VRBSceneManager::SPerfInfo* VRBSceneManager::getPerfInfo(int layer) {
  return validLayer(layer) ? &m_perfInfo[layer] : nullptr;
}

// Callers must test the returned manager, not the record: the record is set for every valid
// number, even when that layer does not exist.
_sSceneManager* VRBSceneManager::menuLayer(void* arg, SViewportClearModeInfo** record) {
  if (arg == nullptr || g_pSceneManager == nullptr) return nullptr;
  const s32 layer = *static_cast<const s32*>(arg);
  if (layer < 1 || layer >= kLayers) return nullptr;
  *record = &g_pSceneManager->m_clearMode[layer];
  return g_pSceneManager->m_pSceneManager[layer];
}

void VRBSceneManager::setViewportClearModeDM(void* arg) {
  SViewportClearModeInfo* r = nullptr;
  if (_sSceneManager* m = menuLayer(arg, &r)) m->setViewportClearMode(r->ucClearColor != 0, r->ucClearDepth != 0, r->color);
}

// init applies only the clear part of a record, so the eight switches take effect through this
// action.
void VRBSceneManager::setAlphaTestETCDM(void* arg) {
  SViewportClearModeInfo* r = nullptr;
  _sSceneManager* m = menuLayer(arg, &r);
  if (m == nullptr) return;
  m->setDisableAlphaTestOpaque(r->ucDisableAlphaTestOpaque != 0);
  m->setDisableAlphaTestPunchThrough(r->ucDisableAlphaTestPunchThrough != 0);
  m->setDisableAlphaTestTransparent(r->ucDisableAlphaTestTransparent != 0);
  m->setDisableDepthTestOpaque(r->ucDisableDepthTestOpaque != 0);
  m->setDisableDepthTestPunchThrough(r->ucDisableDepthTestPunchThrough != 0);
  m->setDisableDepthTestTransparent(r->ucDisableDepthTestTransparent != 0);
  m->setDisableDepthWriteOpaque(r->ucDisableDepthWriteOpaque != 0);
  m->setDisableDepthWritePunchThrough(r->ucDisableDepthWritePunchThrough != 0);
}

void VRBSceneManager::setForcedPunch(void* arg) {
  SViewportClearModeInfo* r = nullptr;
  if (_sSceneManager* m = menuLayer(arg, &r)) {
    m->setEnableForcedPunchThrough(r->ucEnableForcedPunch != 0);
    // The threshold is passed on even when the switch is off.
    m->setForcedPunchThroughThresholdNumber(r->ucForcedPunchThreshold);
  }
}

void vrbSMExecutePacketStartCallback(void*) {}

void vrbSMExecutePacketEndCallback(void* sceneManager) {
  const auto* m = static_cast<const _sSceneManager*>(sceneManager);
  // init installs this callback on every layer it makes, so the number given to initialize in
  // create has to pick out the main one.
  if (m != nullptr && m->ulNumber == static_cast<u32>(VRBSceneManager::kLayerMain)) FakeStageExecCallBack();
}

void postSceneCallback(void*) { FakeStageExecCallBack(); }
