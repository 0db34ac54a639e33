/*
 * Splits a run of database models into pieces that each follow their own world matrix, and can
 * fling them apart. The explosion's init has the base part build the pieces, then draws a random
 * launch state for each. Its calc advances those states and writes the result into the matrices
 * the models already point at, so draw only has to queue the models. An owner calls init once,
 * then calc and draw each frame.
 */
#include "game/enemy/EnemyModelParticle.h"

#include "engine/math/Random.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/EnemyBase.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

void VRBModelParticleBase::init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const _sMatrix34& matrix) {
  exit();
  m_pModels = std::make_unique<ov::_sStandardModel[]>(n);
  m_pMatrices = std::make_unique<_sMatrix34[]>(n);
  m_ulNum = n;
  for (u32 i = 0; i < n; ++i) {
    m_pMatrices[i] = matrix;
    if (db != nullptr) m_pModels[i].initialize(db, static_cast<s32>(first + i));
    // The model is given the address of its array element, so the matrix array must not be
    // reallocated while the models live.
    m_pModels[i].entryWorldMatrix(&m_pMatrices[i]);
  }
}

void VRBModelParticleBase::draw() {
  for (u32 i = 0; i < m_ulNum; ++i) VRBEnemyBase::addModel(&m_pModels[i]);
}

void VRBModelParticleBase::exit() {
  // The models go first because they point into the matrix array.
  m_pModels.reset();
  m_pMatrices.reset();
  m_ulNum = 0;
}

void VRBModelParticleExplosion::init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const _sMatrix34& matrix,
                                     const _sVector3d& velocity) {
  exit();
  m_Pieces.init(db, first, n, matrix);
  m_ulNum = n;
  m_pStates = std::make_unique<SPieceState[]>(n);
  for (u32 i = 0; i < n; ++i) {
    // Named draws: the order of the seven is part of what a seed gives.
    const f32 r1 = ov::_sRandom::getRandMT_F32();
    const f32 r2 = ov::_sRandom::getRandMT_F32();
    const f32 r3 = ov::_sRandom::getRandMT_F32();
    const f32 r4 = ov::_sRandom::getRandMT_F32();
    const f32 r5 = ov::_sRandom::getRandMT_F32();
    const f32 r6 = ov::_sRandom::getRandMT_F32();
    const f32 r7 = ov::_sRandom::getRandMT_F32();
    SPieceState& s = m_pStates[i];
    s.vPosition = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
    // Only y has a fixed part: with r2 = 0.5 the piece gets 1.5 on top of the given vertical
    // velocity.
    s.vVelocity = velocity + _sVector3d{r1 * s_fSpdBaseXZ, r2 * s_fSpdOffsetY + s_fSpdBaseY, r3 * s_fSpdBaseXZ};
    s.fSpin = r4 * s_fRollSpdRange + s_fRollSpdBase;
    const _sVector3d axis{0.5f * r5, 0.5f * r6, 0.5f * r7};
    const f32 len = ov::_sSerial::length(axis);
    // Three zero draws leave no direction to spin about: turn about y then.
    s.vAxis = len > 0.0f ? axis / len : _sVector3d{0, 1, 0};
  }
}

void VRBModelParticleExplosion::calc() {
  for (u32 i = 0; i < m_ulNum; ++i) {
    SPieceState& s = m_pStates[i];
    // Gravity acts before the move, about 0.19 a frame: a vertical velocity of 1.5 drops to 1.31
    // and the piece rises by 1.31 in the same call.
    s.vVelocity.y -= s_fGravTimes * s_fGravity;
    s.vPosition += s.vVelocity;
    // Dereferenced without a test, which relies on init having given the states and the pieces the
    // same count.
    _sMatrix34& m = *m_Pieces.getPieceMatrix(i);
    // Turning on the right: about the piece's own axis in its local frame.
    const _sMatrix34 turned = m * vrbAxisRotation(s.vAxis, s.fSpin);
    // Takes over the rotation part only; the translation comes from vPosition, which holds the
    // piece's true place.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m.m[r][c] = turned.m[r][c];
    }
    m.m[0][3] = s.vPosition.x;
    m.m[1][3] = s.vPosition.y;
    m.m[2][3] = s.vPosition.z;
  }
}

void VRBModelParticleExplosion::exit() {
  m_pStates.reset();
  m_ulNum = 0;
  m_Pieces.exit();
}
