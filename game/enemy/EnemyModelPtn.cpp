#include "game/enemy/EnemyModelPtn.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "game/enemy/EnemyBase.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;

namespace {

// Model first + i of the database; without a database the model stays
// unbound (it keeps its matrices and counts but has no shape to queue).
void bindModel(ov::_sModel& model, ov::_sSerial::_sSceneDatabase* db, u32 first, u32 i) {
  if (db != nullptr) model.initialize(db, static_cast<s32>(first + i));
}

}  // namespace

void VRBModelPtnInst::init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, u32 maxInstances) {
  terminate();
  m_pVariants = std::make_unique<ov::_sModel[]>(2 * n);
  m_iVariantNum = static_cast<int>(n);
  m_iSet = 0;
  for (u32 i = 0; i < 2 * n; ++i) {
    ov::_sModel& v = m_pVariants[i];
    bindModel(v, db, first, i % n);
    v.setInstanceMaxNumber(maxInstances);
    // The variant is drawn once per instance matrix; its own list doubles
    // as its world matrix for the scene manager's depth sort.
    v.entryWorldMatrix(v.getInstanceWorldMatrixList());
  }
}

void VRBModelPtnInst::clearInstance() {
  m_iSet ^= 1;
  for (int i = 0; i < m_iVariantNum; ++i) getVariant(i)->setInstanceNumber(0);
}

void VRBModelPtnInst::addModel(int variant, const _sMatrix34* matrix) {
  if (variant < 0 || variant >= m_iVariantNum || matrix == nullptr) {
    g_dbgConsole.printf("illegal index %d\n", variant);
    return;
  }
  ov::_sModel& v = *getVariant(variant);
  const u32 count = v.getInstanceNumber();
  // A variant holds at most limit - 1 instances: the last slot stays free.
  if (count + 1 >= v.getInstanceMaxNumber()) {
    g_dbgConsole.printf("ModelPtnInst:over max %d\n", static_cast<int>(count) + 1);
    return;
  }
  v.getInstanceWorldMatrixList()[count] = *matrix;
  v.setInstanceNumber(count + 1);
}

void VRBModelPtnInst::draw() {
  for (int i = 0; i < m_iVariantNum; ++i) {
    if (getVariant(i)->getInstanceNumber() > 0) VRBEnemyBase::addModel(getVariant(i));
  }
}

void VRBModelPtnInst::terminate() {
  m_pVariants.reset();
  m_iVariantNum = 0;
}

ov::_sModel* VRBModelPtnInst::getVariant(int variant) const {
  return variant >= 0 && variant < m_iVariantNum ? &m_pVariants[m_iSet * m_iVariantNum + variant] : nullptr;
}

int VRBModelPtnInst::getInstanceNum(int variant) const {
  const ov::_sModel* v = getVariant(variant);
  return v != nullptr ? static_cast<int>(v->getInstanceNumber()) : 0;
}

const _sMatrix34* VRBModelPtnInst::getInstance(int variant, int i) const {
  if (i < 0 || i >= getInstanceNum(variant)) return nullptr;
  return &getVariant(variant)->getInstanceWorldMatrixList()[i];
}

VRBModelPtnChg::VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const _sMatrix34& matrix,
                               PLAY_MODE mode) {
  init(db, first, n, matrix, mode);
}

void VRBModelPtnChg::init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const _sMatrix34& matrix,
                          PLAY_MODE mode) {
  exit();
  m_Matrix = matrix;
  m_pDatabase = db;
  m_ulFirst = first;
  m_eMode = mode;
  m_iStep = 1;
  m_iNow = 0;
  if (n == 0) {
    // The start page is a draw modulo n: a book of no pages has none.
    g_dbgConsole.printf("ModelPtnChg:no model\n");
    return;
  }
  m_iNum = m_iPages = static_cast<int>(n);
  m_iNow = static_cast<int>(ov::_sRandom::getRandMT_U32() % n);
  m_pModels = std::make_unique<ov::_sModel[]>(n);
  for (u32 i = 0; i < n; ++i) {
    bindModel(m_pModels[i], db, first, i);
    m_pModels[i].entryWorldMatrix(&m_Matrix);
  }
}

void VRBModelPtnChg::update() {
  if (m_iNum <= 0) return;
  const int next = m_iNow + m_iStep;
  if (next >= 0 && next < m_iNum) {
    m_iNow = next;
    return;
  }
  switch (m_eMode) {
    case PLAY_STOP:
      m_iNow = next < 0 ? 0 : m_iNum - 1;
      break;
    case PLAY_LOOP:
      m_iNow = next < 0 ? (next + m_iNum) % m_iNum : next % m_iNum;
      break;
    case PLAY_PINGPONG: {
      const int old = m_iStep;
      m_iStep = -m_iStep;
      // One page back; a book of one page has no other page to go to.
      m_iNow = std::clamp(m_iNow - old, 0, m_iNum - 1);
      break;
    }
    default:
      m_iNow = next;
      break;
  }
}

void VRBModelPtnChg::draw() {
  // An unbounded book may have run past its pages; it shows nothing there.
  if (ov::_sModel* page = getModel(m_iNow)) VRBEnemyBase::addModel(page);
}

void VRBModelPtnChg::exit() {
  m_pModels.reset();
  m_iNum = m_iPages = 0;
}

ov::_sModel* VRBModelPtnChg::getModel(int i) const {
  return i >= 0 && i < m_iPages ? &m_pModels[i] : nullptr;
}
