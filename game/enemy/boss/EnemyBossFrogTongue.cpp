// The frog's tongue: the chain that follows its animated tip, and its
// attachment to the mouth every frame.
#include <cmath>
#include <cstring>

#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogTongueMath.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace frogboss {

constexpr float kEpsilon = 1.1920929e-7f;

_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

void setColumn(_sMatrix34& m, int c, const _sVector3d& v) {
  m.m[0][c] = v.x;
  m.m[1][c] = v.y;
  m.m[2][c] = v.z;
}

float tongueLength(const _sVector3d& v) { return std::sqrt(ov::_sSerial::dot(v, v)); }

// Expects unit-length columns, which tongueSetRecord provides. Each branch divides by four times
// the component it takes from the diagonal, so picking a large one keeps the division stable. The
// identity has trace 3, so s is 4 and w is 1; a half turn about X has trace -1, takes the second
// branch with s again 4, and gives x = 1, w = 0.
void tongueMatrixToQuat(const _sMatrix34& m, float q[4]) {
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace >= 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q[3] = 0.25f * s;
    q[0] = (m.m[2][1] - m.m[1][2]) / s;
    q[1] = (m.m[0][2] - m.m[2][0]) / s;
    q[2] = (m.m[1][0] - m.m[0][1]) / s;
  } else if (m.m[0][0] >= m.m[1][1] && m.m[0][0] >= m.m[2][2]) {
    // The floor keeps rounding from putting a negative number under the root or a zero into the
    // divisions below.
    const float s = std::sqrt(std::fmax(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2], kEpsilon)) * 2.0f;
    q[3] = (m.m[2][1] - m.m[1][2]) / s;
    q[0] = 0.25f * s;
    q[1] = (m.m[0][1] + m.m[1][0]) / s;
    q[2] = (m.m[0][2] + m.m[2][0]) / s;
  } else if (m.m[1][1] >= m.m[2][2]) {
    const float s = std::sqrt(std::fmax(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2], kEpsilon)) * 2.0f;
    q[3] = (m.m[0][2] - m.m[2][0]) / s;
    q[0] = (m.m[0][1] + m.m[1][0]) / s;
    q[1] = 0.25f * s;
    q[2] = (m.m[1][2] + m.m[2][1]) / s;
  } else {
    const float s = std::sqrt(std::fmax(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1], kEpsilon)) * 2.0f;
    q[3] = (m.m[1][0] - m.m[0][1]) / s;
    q[0] = (m.m[0][2] + m.m[2][0]) / s;
    q[1] = (m.m[1][2] + m.m[2][1]) / s;
    q[2] = 0.25f * s;
  }
}

// Assumes a unit quaternion and does not normalise it. Only the 3x3 part is written; the
// translation column stays that of the unit matrix.
_sMatrix34 tongueQuatToMatrix(const float q[4]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][0] = 1 - 2 * (y * y + z * z);
  m.m[0][1] = 2 * (x * y - z * w);
  m.m[0][2] = 2 * (x * z + y * w);
  m.m[1][0] = 2 * (x * y + z * w);
  m.m[1][1] = 1 - 2 * (x * x + z * z);
  m.m[1][2] = 2 * (y * z - x * w);
  m.m[2][0] = 2 * (x * z - y * w);
  m.m[2][1] = 2 * (y * z + x * w);
  m.m[2][2] = 1 - 2 * (x * x + y * y);
  return m;
}

void tongueSetRecord(TongueBone& bone, const _sMatrix34& local) {
  bone.local = local;
  bone.translation = column(local, 3);
  _sMatrix34 rotation = _sMatrix34::unit;
  float scale[3];
  for (int c = 0; c < 3; ++c) {
    const float len = tongueLength(column(local, c));
    scale[c] = len;
    // The scale keeps the true length even when the column is too short to divide by, so a
    // collapsed axis is still collapsed when tongueRecordMatrix multiplies the scale back in.
    setColumn(rotation, c, column(local, c) * (len > kEpsilon ? 1.0f / len : 1.0f));
  }
  bone.scale = {scale[0], scale[1], scale[2]};
  tongueMatrixToQuat(rotation, bone.quat);
}

_sMatrix34 tongueRecordMatrix(const TongueBone& bone) {
  _sMatrix34 m = tongueQuatToMatrix(bone.quat);
  setColumn(m, 0, column(m, 0) * bone.scale.x);
  setColumn(m, 1, column(m, 1) * bone.scale.y);
  setColumn(m, 2, column(m, 2) * bone.scale.z);
  setColumn(m, 3, bone.translation);
  return m;
}

void tongueSolve(std::vector<TongueBone>& bones, bool hasTip) {
  const int n = static_cast<int>(bones.size());
  if (n == 0) return;
  // Chain matrices from the base toward the tip.
  _sMatrix34 m = _sMatrix34::unit;
  // Walks down from the last index because each frame builds on its base-side neighbour: with
  // three bones, chain[0] is local[2] * local[1] * local[0].
  for (int i = n - 1; i >= 0; --i) {
    m = m * bones[i].local;
    bones[i].chain = m;
  }
  // Each joint behind the tip follows its tip-side neighbour.
  for (int i = hasTip ? 1 : 0; i < n; ++i) {
    TongueBone& joint = bones[i];
    const _sVector3d own = column(joint.chain, 3);
    // Goes from the tip side toward the base, so bones[i - 1] already has its corrected frame
    // while bones[i + 1] still has the animated one. Without a tip, the first joint follows a
    // point 0.048 along its own X axis.
    const _sVector3d prev = i > 0 ? column(bones[i - 1].chain, 3)
                                  : own + column(joint.chain, 0) * (kTongueLenMax * 0.1f);
    // The last joint's base-side neighbour is the base itself, at the origin.
    const _sVector3d next = i + 1 < n ? column(bones[i + 1].chain, 3) : _sVector3d::zero;
    _sVector3d d = own - prev;
    const float lenD = tongueLength(d);
    const float lenE = tongueLength(next - own);
    // With links of 0.3 ahead and 0.6 behind, the joint is set 0.45 from its tip-side neighbour;
    // this mean is not clamped. With 0.6 ahead and 0.4 behind, the link is cut to 0.48.
    if (lenE > kTongueLenMax) {
      if (lenD > kEpsilon) d = d * (((lenD + lenE) * 0.5f) / lenD);
    } else if (lenD > kTongueLenMax) {
      d = d * (kTongueLenMax / lenD);
    }
    const float len = tongueLength(d);
    if (!(len > kEpsilon)) continue;  // a link of no length keeps its frame
    const _sVector3d f = d * (1.0f / len);
    // Taking the neighbour's Y axis carries the twist along the chain. If it is nearly parallel to
    // the link the cross product vanishes, so the joint's own Y and then the world-style Y axis
    // stand in.
    _sVector3d up = i > 0 ? column(bones[i - 1].chain, 1) : column(joint.chain, 1);
    if (ov::_sSerial::lengthSq(ov::_sSerial::cross(up, f)) < kEpsilon) up = column(joint.chain, 1);
    if (ov::_sSerial::lengthSq(ov::_sSerial::cross(up, f)) < kEpsilon) up = {0, 1, 0};
    _sVector3d x0 = ov::_sSerial::cross(up, f);
    const float lenX = tongueLength(x0);
    if (!(lenX > kEpsilon)) continue;
    x0 = x0 * (1.0f / lenX);
    const _sVector3d y0 = ov::_sSerial::cross(f, x0);
    // The link direction f points toward the base, so X is its reverse and points at the tip. Y
    // and Z complete a right-handed frame of unit length.
    setColumn(joint.chain, 0, f * -1.0f);
    setColumn(joint.chain, 1, y0);
    setColumn(joint.chain, 2, x0);
    setColumn(joint.chain, 3, prev + d);
  }
  // Local matrices again, from the base.
  for (int i = n - 1; i >= 0; --i) {
    _sMatrix34 inverse = _sMatrix34::unit;
    // Needs the corrected chain matrix of the base-side neighbour, so this loop can only run after
    // the pass above has finished. The last joint hangs on the base, whose frame is the identity.
    if (i + 1 < n) inverse.setInverse34(bones[i + 1].chain);
    tongueSetRecord(bones[i], inverse * bones[i].chain);
  }
}

}  // namespace frogboss

// Works on the records alone: updateParam or calcInitTongue must have read the nodes before it,
// and updateTongue writes the result back after it.
void TEnemyBossFrog::calcTongue() {
  const size_t n = m_TongueJoints.size();
  m_TongueBones.resize(n);
  bool hasTip = false;
  if (n > 0) hasTip = std::strcmp(m_TongueJoints[0]->getName(), "j_tongue1") == 0;
  frogboss::tongueSolve(m_TongueBones, hasTip);
}

void TEnemyBossFrog::updateParam(size_t joint) {
  if (joint >= m_TongueJoints.size()) return;
  m_TongueBones.resize(m_TongueJoints.size());
  if (auto* node = dynamic_cast<ov::_sSceneNode*>(m_TongueJoints[joint])) {
    frogboss::tongueSetRecord(m_TongueBones[joint], node->mtxL);
  }
}

void TEnemyBossFrog::updateMatrix(size_t joint) {
  if (joint >= m_TongueJoints.size() || joint >= m_TongueBones.size()) return;
  if (auto* node = dynamic_cast<ov::_sSceneNode*>(m_TongueJoints[joint])) {
    // Rebuilt from quaternion, scale and translation rather than copied from the record's local
    // matrix.
    const _sMatrix34 m = frogboss::tongueRecordMatrix(m_TongueBones[joint]);
    node->setLocalMatrix(&m);
  }
}

void TEnemyBossFrog::calcInitTongue() {
  for (size_t i = 0; i < m_TongueJoints.size(); ++i) updateParam(i);
}

void TEnemyBossFrog::updateTongue() {
  for (size_t i = 0; i < m_TongueJoints.size(); ++i) updateMatrix(i);
}

void TEnemyBossFrog::ebProcessTransformPostFunc() {
  // A cleared flag skips the attachment for just one call and is then set again.
  if (!m_bTongueAttach) {
    m_bTongueAttach = true;
    return;
  }
  ov::_sTree* tongue = so().getTree(1);
  auto* base = dynamic_cast<ov::_sSceneNode*>(so().getSceneNode("j_tongue26"));
  auto* mouth = dynamic_cast<ov::_sSceneNode*>(so().getSceneNode("j_tongue"));
  if (tongue != nullptr && base != nullptr && mouth != nullptr) {
    // The tongue's base onto the mouth: the singular case takes the
    // identity rotation (setInverse34).
    _sMatrix34 inverse;
    inverse.setInverse34(base->mtxW);
    // Taking the base's world matrix out and putting the mouth's in moves the whole tree so that
    // the two joints coincide; update then carries the new base matrix through the tree.
    tongue->mtxBase = mouth->mtxW * inverse * tongue->mtxBase;
    tongue->update();
  }
  m_bTongueAttach = true;
}
