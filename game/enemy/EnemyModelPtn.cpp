#include "game/enemy/EnemyModelPtn.h"

#include "engine/math/Random.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;

void VRBModelPtnInst::init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, u32 maxInstances) {
  terminate();
  m_pDatabase = db;
  m_variants.resize(n);
  for (u32 i = 0; i < n; ++i) {
    m_variants[i].model = first + i;
    m_variants[i].limit = maxInstances;
    m_variants[i].instances.reserve(maxInstances);
  }
}

void VRBModelPtnInst::clearInstance() {
  for (Variant& v : m_variants) v.instances.clear();
}

void VRBModelPtnInst::addModel(int variant, const _sMatrix34* matrix) {
  if (variant < 0 || variant >= getVariantNum() || matrix == nullptr) {
    g_dbgConsole.printf("illegal index %d\n", variant);
    return;
  }
  Variant& v = m_variants[static_cast<size_t>(variant)];
  // A variant holds at most limit - 1 instances: the last slot stays free.
  if (v.instances.size() + 1 >= v.limit) {
    g_dbgConsole.printf("ModelPtnInst:over max %d\n", static_cast<int>(v.instances.size()) + 1);
    return;
  }
  v.instances.push_back(*matrix);
}

void VRBModelPtnInst::draw() {
  for (size_t i = 0; i < m_variants.size(); ++i) {
    if (m_variants[i].instances.empty()) continue;
    g_standInLog.add(this, "VRBModelPtnInst::draw(variant %d, %d instances)", static_cast<int>(i),
                     static_cast<int>(m_variants[i].instances.size()));
  }
}

void VRBModelPtnInst::terminate() {
  m_variants.clear();
  m_pDatabase = nullptr;
}

int VRBModelPtnInst::getInstanceNum(int variant) const {
  if (variant < 0 || variant >= getVariantNum()) return 0;
  return static_cast<int>(m_variants[static_cast<size_t>(variant)].instances.size());
}

const _sMatrix34* VRBModelPtnInst::getInstance(int variant, int i) const {
  if (i < 0 || i >= getInstanceNum(variant)) return nullptr;
  return &m_variants[static_cast<size_t>(variant)].instances[static_cast<size_t>(i)];
}

VRBModelPtnChg::VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const _sMatrix34& matrix,
                               PLAY_MODE mode)
    : m_Matrix(matrix), m_pDatabase(db), m_ulFirst(first), m_iNum(static_cast<int>(n)), m_eMode(mode) {
  // Books of one swarm start apart, so their wings do not beat in step.
  const u32 draw = ov::_sRandom::getRandMT_U32();
  m_iNow = n > 0 ? static_cast<int>(draw % n) : 0;
}

void VRBModelPtnChg::update() {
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
      m_iNow = m_iNum > 0 ? (next % m_iNum + m_iNum) % m_iNum : 0;
      break;
    case PLAY_PINGPONG: {
      const int old = m_iStep;
      m_iStep = -m_iStep;
      m_iNow -= old;
      break;
    }
    default:
      m_iNow = next;
      break;
  }
}

void VRBModelPtnChg::draw() {}
