// The spider boss's lanterns: placed at their arrangement points, each a
// tree and a collision entry under the tree's base matrix; broken by the
// boss, drawn two more frames, their entries left standing.
#include "engine/database/SceneDatabase.h"

#include "game/collision/VRBPal.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyBossSpiderProps.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

namespace spiderprops {

// A collision object of the bank's, or null with one console line when the
// bank has none under the name or what it has is not a collision object.
VRBPal::CollisionObject* collisionObject(const char* path) {
  palvoren::Object* object = g_pBankManager != nullptr && path != nullptr ? g_pBankManager->getPalvorenObject(path, 0)
                                                                          : nullptr;
  auto* model = VRBPal::CollisionObject::dynamicCast(object);
  if (model == nullptr) {
    g_dbgConsole.errPrintf("%s: no collision object: the entry stays without a body\n", path != nullptr ? path : "");
  }
  return model;
}

// The tree of a named skeleton of a scene database, at the matrix, updated,
// casting and receiving shadows. False (said) without the database or the
// skeleton: the tree stays empty.
bool buildTree(ov::_sTree& tree, const char* model, const char* skeleton, const ov::_sSerial::_sMatrix34& matrix) {
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  ov::_sSerial::_sSkeleton* bones = database != nullptr ? database->getSkeletonByName(skeleton) : nullptr;
  if (bones == nullptr) {
    if (database != nullptr) {
      g_dbgConsole.errPrintf("%s: no skeleton \"%s\"\n", model, skeleton != nullptr ? skeleton : "");
    }
    return false;
  }
  tree.initialize(VRBEnemyBase::getSceneManager(), database, bones);
  tree.mtxBase = matrix;
  tree.update();
  setStateShadowCasterReceiver(&tree, false);
  return true;
}

}  // namespace spiderprops

TPlacedObject::TPlacedObject(VRBEnemyBase* owner, int n) : VRBCollisionModelModule(n), m_pOwner(owner) {}

TPlacedObject::~TPlacedObject() { terminate(); }

void TPlacedObject::init(int count, const SDataTable* table) {
  m_pTable = table;
  m_iCount = table != nullptr && count > 0 ? (count < m_iDataNum ? count : m_iDataNum) : 0;
  m_iRemain = m_iCount;
  m_pRecord.reset(new SRecord[m_iCount > 0 ? m_iCount : 1]);
  for (int n = 0; n < m_iCount; ++n) {
    const SDataTable& row = table[n];
    SRecord& record = m_pRecord[n];
    ov::_sSerial::_sMatrix34 placement = ov::_sSerial::_sMatrix34::unit;
    if (VRBEnemyArrange_getMatrix(&placement, row.arrange, 1, TEnemyArrange::kFar) == 0) {
      g_dbgConsole.printf("cannot get arrange[%s]\n", row.arrange);
      placement = ov::_sSerial::_sMatrix34::unit;
    }
    record.tree.mtxBase = placement;
    spiderprops::buildTree(record.tree, row.model, row.skeleton, placement);
    record.alive = true;
    record.brokenFrames = 0;
    initObject(spiderprops::collisionObject(row.collision), n);
    initMatrixPtr(&record.tree.mtxBase, n);
  }
  attachProc(_acpTaskManager::LEVEL_CALC, &TPlacedObject::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TPlacedObject::draw);
}

void TPlacedObject::calc() {
  if (m_iRemain <= 0) {
    static_cast<ov::_sTask*>(this)->terminate();
    return;
  }
  for (int n = 0; n < m_iCount; ++n) {
    if (!m_pRecord[n].alive) ++m_pRecord[n].brokenFrames;
  }
  for (int n = 0; n < m_iDataNum; ++n) {
    m_pData[n].unlink();
    m_pData[n].link();
  }
}

bool TPlacedObject::isDrawn(int i) const {
  if (i < 0 || i >= m_iCount) return false;
  const SRecord& record = m_pRecord[i];
  return record.alive || record.brokenFrames < kBrokenDrawFrames;
}

void TPlacedObject::draw() {
  for (int n = 0; n < m_iCount; ++n) {
    if (isDrawn(n)) m_pRecord[n].tree.addScene();
  }
}

void TPlacedObject::terminate() {
  // The entries point at the trees' matrices: they go first.
  VRBCollisionGridModule::terminate();
  m_pRecord.reset();
  m_iCount = 0;
}

bool TPlacedObject::breakLantern(int i) {
  if (!isAlive(i)) return false;
  m_pRecord[i].alive = false;
  m_pRecord[i].brokenFrames = 0;
  if (m_iRemain > 0) --m_iRemain;
  return true;
}

const ov::_sSerial::_sMatrix34* TPlacedObject::getMatrix(int i) const {
  return i >= 0 && i < m_iCount ? &m_pRecord[i].tree.mtxBase : nullptr;
}

TPlacedObject* new_Tourou(VRBEnemyBase* owner) {
  if (_acpTaskManager::getCurrentTaskManagerPtr() == nullptr) {
    g_dbgConsole.errPrintf("new_Tourou: no game task manager\n");
    return nullptr;
  }
  auto* lanterns = new TPlacedObject(owner, kTourouTableSize);
  lanterns->init(kTourouTableSize, TourouTable);
  return lanterns;
}
