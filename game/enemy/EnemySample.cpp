/*
 * Makes the sample enemy from a matrix, or from a bare position that the manager first turns into
 * a matrix.
 */
#include "game/enemy/EnemySample.h"

#include "game/enemy/EnemyManager.h"

VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemySample(matrix, option);
}

VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemySample(gEnemyManager_getCreateMatrixFromPos(position), option);
}
