// Models of one scene database as separate pieces: VRBModelParticleBase
// holds n consecutive models, each at its own world matrix;
// VRBModelParticleExplosion throws such pieces apart with gravity and spin
// (a breakable prop's splinters). Both queue their pieces in the game's main
// render layer through VRBEnemyBase::addModel.
//
//   VRBModelParticleExplosion burst;
//   burst.init(db, 4, 6, propMatrix, {0, 0, 0});   // models 4..9
//   ... each frame: burst.calc(); burst.draw();
//
// The explosion has no end of its own: its owner stops drawing it. A null
// database gives pieces that fly but have no shape. Main thread only (the
// set-up draws from the program's one random sequence).
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class VRBModelParticleBase {
 public:
  VRBModelParticleBase() = default;
  virtual ~VRBModelParticleBase() { exit(); }
  VRBModelParticleBase(const VRBModelParticleBase&) = delete;
  VRBModelParticleBase& operator=(const VRBModelParticleBase&) = delete;

  // n pieces, piece i model first + i of db, each at its own copy of the
  // matrix. A second init replaces the first.
  void init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix);
  // Queues every piece.
  void draw();
  // Destroys the pieces.
  void exit();

  u32 getPieceNum() const { return m_ulNum; }
  // Piece i's model and world matrix; null outside the pieces.
  ov::_sStandardModel* getPiece(u32 i) const { return i < m_ulNum ? &m_pModels[i] : nullptr; }
  ov::_sSerial::_sMatrix34* getPieceMatrix(u32 i) const { return i < m_ulNum ? &m_pMatrices[i] : nullptr; }

 private:
  u32 m_ulNum = 0;
  std::unique_ptr<ov::_sStandardModel[]> m_pModels;
  std::unique_ptr<ov::_sSerial::_sMatrix34[]> m_pMatrices;
};

class VRBModelParticleExplosion {
 public:
  // Each frame the vertical velocity drops by s_fGravTimes x 9.8 / 360.
  static constexpr f32 s_fGravTimes = 7.0f;
  static constexpr f32 s_fGravity = 0.027222222f;  // 9.8 / 360
  // Ranges of the random velocity added at set-up (x and z, y) and the
  // vertical velocity always added.
  static constexpr f32 s_fSpdBaseXZ = 1.0f;
  static constexpr f32 s_fSpdOffsetY = 1.0f;
  static constexpr f32 s_fSpdBaseY = 1.0f;
  // Spin speed, radians a frame: the smallest and the random range above it.
  static constexpr f32 s_fRollSpdBase = 0.3f;
  static constexpr f32 s_fRollSpdRange = 0.6f;

  // One piece in flight.
  struct SPieceState {
    ov::_sSerial::_sVector3d vVelocity;
    ov::_sSerial::_sVector3d vPosition;
    ov::_sSerial::_sVector3d vAxis;  // unit length
    f32 fSpin;                       // radians a frame
  };

  VRBModelParticleExplosion() = default;
  virtual ~VRBModelParticleExplosion() { exit(); }
  VRBModelParticleExplosion(const VRBModelParticleExplosion&) = delete;
  VRBModelParticleExplosion& operator=(const VRBModelParticleExplosion&) = delete;

  // The pieces at the matrix, each launched with the velocity plus a random
  // part, spinning about a random axis: seven draws a piece, in piece order
  // (x, y and z velocity, spin speed, axis x, y and z).
  void init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
            const ov::_sSerial::_sVector3d& velocity);
  // One frame of flight of every piece: gravity, move, turn by its spin
  // about its own axis in its local frame.
  void calc();
  void draw() { m_Pieces.draw(); }
  // Frees the states and the pieces.
  void exit();

  u32 getPieceNum() const { return m_ulNum; }
  const SPieceState* getState(u32 i) const { return i < m_ulNum ? &m_pStates[i] : nullptr; }
  SPieceState* getState(u32 i) { return i < m_ulNum ? &m_pStates[i] : nullptr; }
  VRBModelParticleBase& getPieces() { return m_Pieces; }

 private:
  VRBModelParticleBase m_Pieces;
  u32 m_ulNum = 0;
  std::unique_ptr<SPieceState[]> m_pStates;
};
