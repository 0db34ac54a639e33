/*
 * Builds and tears down the state shared by the layout runtime and forwards settings to the
 * classes that hold them. Two parallel arrays under one count pair each scene manager with a font
 * manager by index; the frame hooks walk them before and after the trunks draw. Render
 * environments are kept by QvEnv and reached by scene manager id, directly or through its camera
 * table. Text tables are found in a map that holds pointers without owning them. The constructor
 * must finish before the arrays and maps may be used.
 */
#include "layout/Vud/VudFenwirthSystem.h"

#include <new>

#include "anim/AnimDatabase.h"
#include "base/reflection/SerializeHandler.h"
#include "base/reflection/Serializer.h"
#include "engine/core/Debug.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/FontManager.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/modules/FnmText.h"
#include "layout/render/QvBlendMode.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"

using ov::_sDebug;
using ov::_sScene;

VudFenwirthSystem* VudFenwirthSystem::_pInstance = nullptr;
u32 g_heapID = 0;

namespace {

// The text-table files: bound once per process; the extension table owns the
// handler from then on.
void bindTextTableExtension() {
  // A second system finds the first one's handler here and adds none. The handler is deleted only
  // when registration refuses it; after a failed allocation the extension stays unbound and the
  // next construction tries again.
  if (palvoren::Serializer::getHandlerByExtension("ttd") != nullptr) return;
  auto* handler = new (std::nothrow) palvoren::SerializeHandlerBinary;
  if (handler != nullptr && !palvoren::Serializer::registerHandler(handler, "ttd")) delete handler;
}

// Whether the pointer is a manager of the engine's table. Only those have an
// id to key an environment by; the check reads nothing through the pointer.
bool isRegistered(const ov::_sSceneManager* manager) {
  // Null is refused before the search, since an empty slot in the list would compare equal to it.
  if (manager == nullptr) return false;
  for (const ov::_sSceneManager* slot : _sScene::pSceneManagerList) {
    if (slot == manager) return true;
  }
  return false;
}

}  // namespace

VudFenwirthSystem* VudFenwirthSystem::initialize(u32 heapId, ov::_sSceneManager* sceneManager,
                                                 ov::_sFontManager* fontManager, u32 deferredDeleteSize) {
  g_heapID = heapId;
  const u32 size = deferredDeleteSize == 0xFFFFFFFFu ? kDefaultDeferredDeleteSize : deferredDeleteSize;
  // The pointer is assigned after the constructor returns, so code called during construction
  // still sees the former value of _pInstance, while g_heapID is already the new id.
  _pInstance = new VudFenwirthSystem(heapId, sceneManager, size, fontManager);
  return _pInstance;
}

VudFenwirthSystem::VudFenwirthSystem(u32 heapId, ov::_sSceneManager* sceneManager, u32 deferredDeleteSize,
                                     ov::_sFontManager* fontManager)
    : m_ulDeferredDeleteSize(deferredDeleteSize) {
  QvContainer::Init(deferredDeleteSize);
  tesmir_text_table_palvoren::Libtesmir_text_table_palvoren::registerLibrary();
  bindTextTableExtension();
  m_pHeap = new ZvHeap(heapId);
  FnkInitFenwirthSystem(m_pHeap);
  FnkSetRuntimeMode(0);
  m_pMomServer = new FnkMomServer;
  // The server is filled before it becomes the default, so nobody fetching the default finds it
  // without its modules.
  initializeMomentums(m_pMomServer);
  FnkSetDefaultMomentumServer(m_pMomServer);
  // The parentheses zero both arrays; a slot never given a font manager therefore reads as null,
  // which postTrunkDraw relies on.
  m_pSceneManager = new ov::_sSceneManager*[kSceneManagers]();
  m_pFontManager = new ov::_sFontManager*[kSceneManagers]();
  m_ulCount = 0;
  // Needs the arrays and the zero count above, because the call writes at index m_ulCount. A null
  // manager is skipped here to avoid the console error.
  if (sceneManager != nullptr) addSceneManager(sceneManager, fontManager, true, 0);
  m_pTextTableMap = new std::map<TextTableKey, tesmir_text_table_palvoren::TesmirTextTable*>;
  delete QvEnv::g_pSceneDatabaseMap;
  QvEnv::g_pSceneDatabaseMap = new std::map<ov::_sSerial::_sSceneDatabase*, u32>;
}

VudFenwirthSystem::~VudFenwirthSystem() {
  delete QvEnv::g_pSceneDatabaseMap;
  QvEnv::g_pSceneDatabaseMap = nullptr;
  // Frees the entries only, not the tables they point to. With the pointer null, later lookups
  // return null and later adds and removals do nothing.
  delete m_pTextTableMap;
  m_pTextTableMap = nullptr;
  delete[] m_pSceneManager;
  delete[] m_pFontManager;
  m_pSceneManager = nullptr;
  m_pFontManager = nullptr;
  // A zero count makes the indexed getters return null now that the arrays are gone.
  m_ulCount = 0;
  // A default that is destroyed is a default no more.
  if (_fnkGetDefaultMomentumServer() == m_pMomServer) FnkEraseDefaultMomentumServer();
  delete m_pMomServer;
  m_pMomServer = nullptr;
  QvEnv::TerminateQvEnv();
  FnkExitFenwirthSystem();
  delete m_pHeap;
  m_pHeap = nullptr;
  QvContainer::DeleteAll();
  QvContainer::_ppDestroyList = {};
  ixo::AnimDatabase::terminate();
}

void VudFenwirthSystem::addSceneManager(ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager,
                                        bool makeDefault, u32 cameraId) {
  if (sceneManager == nullptr) {
    _sDebug::putConsole("[Fnk][Err] VudFenwirthSystem::addSceneManager: no scene manager");
    return;
  }
  if (m_ulCount >= kSceneManagers) {
    _sDebug::putConsole("[Fnk][Err] VudFenwirthSystem::addSceneManager: the table holds %u scene managers",
                        kSceneManagers);
    return;
  }
  // With 47 entries the new one goes to index 47 and the count becomes 48; the next add is
  // refused.
  m_pSceneManager[m_ulCount] = sceneManager;
  QvEnv* env = nullptr;
  if (isRegistered(sceneManager)) {
    env = QvEnv::createQvEnv(sceneManager, makeDefault, cameraId);
  } else {
    _sDebug::putConsole("[Fnk][Err] VudFenwirthSystem::addSceneManager: the scene manager is not registered; it "
                        "gets no render environment");
  }
  if (fontManager != nullptr) {
    if (env != nullptr) env->_pFontManager = fontManager;
    m_pFontManager[m_ulCount] = fontManager;
  }
  ++m_ulCount;
}

// Entries are cleared in place, so the indexes of the others hold and the slot is not reused: with
// two entries, removing the first leaves the count at 2 and the next add goes to index 2. Call
// this while the manager is still in the engine's list; ulNumber is read only after that check,
// and an unlisted manager's entry is passed over.
void VudFenwirthSystem::removeSceneManager(u32 sceneManagerId) {
  if (QvEnv* env = QvEnv::get(sceneManagerId)) {
    env->SetSceneManager(nullptr);
    env->_pFontManager = nullptr;
  }
  for (u32 i = 0; i < m_ulCount; ++i) {
    if (isRegistered(m_pSceneManager[i]) && m_pSceneManager[i]->ulNumber == sceneManagerId) {
      m_pSceneManager[i] = nullptr;
      m_pFontManager[i] = nullptr;
    }
  }
}

void VudFenwirthSystem::attachCamera(u32 index) { QvEnv::setCameraResourceIndex(static_cast<u8>(index & 0xFF)); }

void VudFenwirthSystem::preTrunkDraw() {
  for (u32 i = 0; i < m_ulCount; ++i) {
    ov::_sSceneManager* manager = m_pSceneManager[i];
    // Registration is tested first because isBeginPacketList reads through the pointer.
    if (isRegistered(manager) && !manager->isBeginPacketList()) manager->beginPacketList();
  }
}

void VudFenwirthSystem::postTrunkDraw() {
  for (u32 i = 0; i < m_ulCount; ++i) {
    // The scene manager pointer only shows that the entry has not been cleared; nothing is read
    // through it.
    if (m_pSceneManager[i] != nullptr && m_pFontManager[i] != nullptr) m_pFontManager[i]->draw();
  }
  QvContainer::DeleteCheck();
}

void VudFenwirthSystem::toOVBlendModeAndFactor(u8 toolBlendMode, _sScene::BLEND_MODE& operation,
                                               _sScene::BLEND_FACTOR& source, _sScene::BLEND_FACTOR& destination) {
  const QvBlendFactors* f = QvBlendFactorsOf(toolBlendMode);
  // The outputs stay untouched here, so callers must set them beforehand.
  if (f == nullptr) return;
  operation = _sScene::BLEND_ADD;
  source = f->source;
  destination = f->destination;
}

void VudFenwirthSystem::setColorPalleteMax(u8 max) { _fnmTextBox::setColorPalleteMax(max); }

u8 VudFenwirthSystem::getColorPalleteMax() { return _fnmTextBox::getColorPalleteMax(); }

u32 VudFenwirthSystem::initializeMomentums(FnkMomServer* server) { return FnkAttachAllMomentums(server); }

u32 VudFenwirthSystem::initializeMomentums() { return initializeMomentums(m_pMomServer); }

void VudFenwirthSystem::setEnableAutoAttachCamera(bool on) { FnkDataInst::_bAutoAttachCamera = on; }
bool VudFenwirthSystem::isEnableAutoAttachCamera() { return FnkDataInst::_bAutoAttachCamera; }
void VudFenwirthSystem::setParticleVertexBufferSize(u32 size) { QvEnv::_particleVtxBufSize = size; }
u32 VudFenwirthSystem::getParticleVertexBufferSize() { return QvEnv::_particleVtxBufSize; }

namespace {
// The range test guards the table index. Camera ids mapped to the same scene manager id share one
// environment, and so one per-pixel flag.
QvEnv* envOfCamera(u32 cameraId) {
  return cameraId < QvEnv::kCameraIds ? QvEnv::get(QvEnv::_cameraID2SceneManIDTable[cameraId]) : nullptr;
}
}  // namespace

void VudFenwirthSystem::setAutoPerPixel(u32 cameraId, bool on) {
  if (QvEnv* env = envOfCamera(cameraId)) {
    env->_autoPerPixel = on ? 1 : 0;
  } else {
    _sDebug::putConsole("[Fnk][Err] VudFenwirthSystem::setAutoPerPixel: camera id %u has no environment", cameraId);
  }
}

bool VudFenwirthSystem::isEnableAutoPerPixel(u32 cameraId) {
  const QvEnv* env = envOfCamera(cameraId);
  return env != nullptr && env->_autoPerPixel != 0;
}

void VudFenwirthSystem::addTesmirTextTable(FnkDataInst* instance, tesmir_text_table_palvoren::TesmirTextTable* table) {
  if (table == nullptr || m_pTextTableMap == nullptr) return;
  // The key copies the name as it is now: after a later setName the table is still found and
  // removed under the old name. The map keeps a bare pointer, so remove the entry before
  // destroying the table.
  m_pTextTableMap->emplace(TextTableKey{table->getName(), instance}, table);
}

tesmir_text_table_palvoren::TesmirTextTable* VudFenwirthSystem::getTesmirTextTable(const char* name,
                                                                                    FnkDataInst* instance) const {
  if (m_pTextTableMap == nullptr) return nullptr;
  // Name and instance must both match; a null instance is a key of its own, not a wildcard. A null
  // name is looked up as the empty name.
  const auto it = m_pTextTableMap->find(TextTableKey{name != nullptr ? name : "", instance});
  return it == m_pTextTableMap->end() ? nullptr : it->second;
}

void VudFenwirthSystem::removeTesmirTextTable(const char* name, FnkDataInst* instance) {
  if (m_pTextTableMap != nullptr) m_pTextTableMap->erase(TextTableKey{name != nullptr ? name : "", instance});
}
