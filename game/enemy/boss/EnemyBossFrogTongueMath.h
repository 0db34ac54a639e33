// The frog boss's tongue chain as plain functions over matrices, so that
// the chain can be computed and tested without a model: the bone record of
// a joint, the matrix-quaternion conversions and one pass of the chain.
//
// The chain runs from the tip (index 0) to the joint next to the base
// (last index); chain matrices are the joints' frames relative to the base,
// which stands at the origin with the identity frame. Any thread.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace frogboss {

inline constexpr float kTongueLenMax = 0.48f;  // the longest link between neighbouring joints

// A joint's bone record: its local matrix, its frame relative to the base
// (a scratch of the pass), scale (column lengths), translation and
// rotation quaternion (x, y, z, w).
struct TongueBone {
  ov::_sSerial::_sMatrix34 local = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 chain = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sVector3d scale = ov::_sSerial::_sVector3d::one;
  ov::_sSerial::_sVector3d translation = ov::_sSerial::_sVector3d::zero;
  float quat[4] = {0, 0, 0, 1};
};

// The record from a local matrix: translation, column lengths and the
// rotation of the columns divided by them (a zero column counts as
// length 1, so no NaN comes of it).
void tongueSetRecord(TongueBone& bone, const ov::_sSerial::_sMatrix34& local);
// The local matrix from the record's quaternion, scale and translation.
ov::_sSerial::_sMatrix34 tongueRecordMatrix(const TongueBone& bone);
// The usual conversion of a rotation matrix: by the trace when it is not
// negative, else by the largest diagonal element; and back.
void tongueMatrixToQuat(const ov::_sSerial::_sMatrix34& m, float q[4]);
ov::_sSerial::_sMatrix34 tongueQuatToMatrix(const float q[4]);

// One pass of the chain over the bones' local matrices: chain matrices
// from the base, each joint behind the tip pulled to within kTongueLenMax
// of its tip-side neighbour (a joint whose base-side link is overstretched
// takes the mean of both links), then the local matrices and records
// again. hasTip false: the first joint is no tip and follows a point just
// ahead of itself along its X axis.
void tongueSolve(std::vector<TongueBone>& bones, bool hasTip);

}  // namespace frogboss
