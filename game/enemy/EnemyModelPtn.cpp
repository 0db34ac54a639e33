#include "game/enemy/EnemyModelPtn.h"

#include "engine/math/Random.h"

VRBModelPtnChg::VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* database, u32 first, u32 n,
                               const ov::_sSerial::_sMatrix34& matrix, PLAY_MODE mode) {
  init(database, first, n, matrix, mode);
}

void VRBModelPtnChg::init(ov::_sSerial::_sSceneDatabase* database, u32 first, u32 n,
                          const ov::_sSerial::_sMatrix34& matrix, PLAY_MODE mode) {
  m_Matrix = matrix;
  m_pDatabase = database;
  m_ulFirst = first;
  m_iNum = static_cast<s32>(n);
  m_eMode = mode;
  m_iStep = 1;
  const u32 r = ov::_sRandom::getRandMT_U32();
  m_iNow = n > 0 ? static_cast<s32>(r % n) : 0;
}

void VRBModelPtnChg::update() {
  if (m_iNum <= 0) return;
  int next = m_iNow + m_iStep;
  switch (m_eMode) {
    case PLAY_STOP:
      if (next < 0 || next >= m_iNum) next = m_iNow;
      break;
    case PLAY_LOOP:
      next = (next % m_iNum + m_iNum) % m_iNum;
      break;
    case PLAY_PINGPONG:
      if (next < 0 || next >= m_iNum) {
        m_iStep = -m_iStep;
        next = m_iNum > 1 ? m_iNow + m_iStep : m_iNow;
      }
      break;
  }
  m_iNow = next;
}

void VRBModelPtnChg::draw() {}
