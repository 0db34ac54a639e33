// The enemy base's angle and turning operations, matrix scales, the Bezier
// curve and the points placed relative to the game camera.
#include <cmath>

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/Rotation.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;
constexpr f32 kPi = ov::_sMath::PI;
// Angles passed as long use 32768 units for half a turn, so pi/2 radians becomes 16384.
constexpr f32 kUnitsPerRadian = 32768.0f / kPi;
constexpr int kDebugLayerBaseGeometry = 8;  // the game view's 3D layer

// Keeps the low 16 bits and reads them as signed, which folds any angle into -32768..32767: 40000
// becomes -25536.
s32 toShort(long angle) { return static_cast<s16>(static_cast<u16>(static_cast<u32>(angle) & 0xFFFFu)); }

f32 determinant3(const _sMatrix34& m) {
  const auto& a = m.m;
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

_sVector3d transform(const _sMatrix34& m, const _sVector3d& p) { return acpCameraMath::transformPoint(m, p); }

// The length of a column is the scale along that axis; the translation column is not meant to be
// passed here.
f32 columnLength(const _sMatrix34& m, int c) {
  return std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
}

const _sVector3d& cameraPos() {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  return camera != nullptr ? *camera : _sVector3d::zero;
}

}  // namespace

// The signed turn that leads from a to b the short way round: from 60000 to 1000 the raw
// difference is -59000, which wraps to 6536. Exactly half a turn comes out as -32768.
int VRBEnemyBase::getAngleDiff(long a, long b) { return toShort(b - a); }

int VRBEnemyBase::getAngleDiff(const _sMatrix34* m, const _sVector3d* point) {
  // The inverse below needs an invertible matrix. Written as a negated comparison, the test also
  // turns away NaN, and it refuses mirrored matrices (negative determinant) and very small scales:
  // a uniform 0.004 gives 6.4e-8.
  if (!(determinant3(*m) > kEpsilon)) {
    g_dbgConsole.errPrintf("cannot get angle diff\n");
    return 0;
  }
  _sMatrix34 inverse;
  inverse.setInverse34(*m);
  const _sVector3d local = transform(inverse, *point);
  // In the matrix's own space +z is straight ahead, so a point on +z gives 0 and one on +x gives
  // 16384.
  return toShort(static_cast<long>(std::atan2(local.x, local.z) * kUnitsPerRadian));
}

// Limits a turn to step units either way: with step 1000, 5000 gives 1000 and -300 stays -300. The
// step is a magnitude and must not be negative.
long VRBEnemyBase::getTurn(long angle, long step) {
  if (std::labs(angle) < step) return angle;
  return angle > 0 ? step : (angle < 0 ? -step : 0);
}

void VRBEnemyBase::directToAng(long angle, long step) {
  if (m_pModules == nullptr) return;
  // The angle is a turn relative to the present heading, added in radians to the yaw; the sum is
  // not wrapped here.
  m_pModules->m_MoveModule.m_vRot.y += static_cast<f32>(getTurn(angle, step)) * kPi / 32768.0f;
}

// Compares only the yaw of the two matrices. The enemy's own heading is read from its model
// matrix, while the turn goes into the move module's rotation.
void VRBEnemyBase::directToAng(const _sMatrix34* m, long step) {
  const _sMatrix34* body = modelMatrix();
  if (body == nullptr || m == nullptr) return;
  _sVector3d target;
  _sVector3d own;
  acpGetRotYXZ(m, target);
  acpGetRotYXZ(body, own);
  directToAng(getAngleDiff(static_cast<long>(own.y * kUnitsPerRadian), static_cast<long>(target.y * kUnitsPerRadian)),
              step);
}

int VRBEnemyBase::directToPos(const _sVector3d* point, long step) {
  const _sMatrix34* body = modelMatrix();
  if (body == nullptr || point == nullptr) return 0;
  const long turn = getTurn(getAngleDiff(body, point), step);
  // The turn is already limited, and limiting it again with the same step leaves it unchanged, so
  // the returned value is the turn really applied.
  directToAng(turn, step);
  return static_cast<int>(turn);
}

// The player's place is the game camera's position; with no camera the enemy turns toward the
// world origin.
int VRBEnemyBase::directToPlayerPos(long step) { return directToPos(&cameraPos(), step); }

// Null until the model flag is set and tree 0 exists; the turning methods then do nothing. The
// pointer leads into the tree itself, so it must not outlive it.
const _sMatrix34* VRBEnemyBase::modelMatrix() const {
  if (!m_bModel || m_pModules == nullptr) return nullptr;
  const ov::_sTree* body = m_pModules->m_SOModule.getTree(0);
  return body != nullptr ? &body->mtxBase : nullptr;
}

void VRBEnemyBase::directToVehicleDir(long step) {
  if (g_pVehicle == nullptr) return;
  directToAng(g_pVehicle->m_angle.y, step);
}

void VRBEnemyBase::getRotYXZ(const _sMatrix34* m, _sVector3d* out) { acpGetRotYXZ(m, *out); }

void VRBEnemyBase::getTransRotYXZ(const _sMatrix34* m, _sVector3d* translation, _sVector3d* angles) {
  *translation = {m->m[0][3], m->m[1][3], m->m[2][3]};
  acpGetRotYXZ(m, *angles);
}

void VRBEnemyBase::setMatrixScale(_sMatrix34* matrix, const _sVector3d* scale) {
  const f32 want[3] = {scale->x, scale->y, scale->z};
  for (int c = 0; c < 3; ++c) {
    // Stretches the column to the wanted length and keeps its direction: length 2 with 3 wanted
    // gives 1.5. The column must not have zero length, as it is the divisor. Translation stays
    // untouched.
    const f32 factor = want[c] / columnLength(*matrix, c);
    for (int r = 0; r < 3; ++r) matrix->m[r][c] *= factor;
  }
}

// Lengths carry no sign, so a mirrored axis reports a positive scale.
_sVector3d VRBEnemyBase::getMatrixScale(const _sMatrix34* matrix) {
  return {columnLength(*matrix, 0), columnLength(*matrix, 1), columnLength(*matrix, 2)};
}

float VRBEnemyBase::getMatrixScaleLength(const _sMatrix34* matrix) { return vrbGetMatrixScaleLength(*matrix); }

void VRBEnemyBase::getBezierPos(_sVector3d* out, const _sVector3d* p0, const _sVector3d* p3, float t,
                                const _sVector3d* offset1, const _sVector3d* offset2) {
  const f32 u = 1.0f - t;
  const f32 w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
  // The inner control points are offsets from the ends, the first from p0 and the second from p3,
  // so moving an end carries its handle along.
  const _sVector3d p1{p0->x + offset1->x, p0->y + offset1->y, p0->z + offset1->z};
  const _sVector3d p2{p3->x + offset2->x, p3->y + offset2->y, p3->z + offset2->z};
  out->x = w0 * p0->x + w1 * p1.x + w2 * p2.x + w3 * p3->x;
  out->y = w0 * p0->y + w1 * p1.y + w2 * p2.y + w3 * p3->y;
  out->z = w0 * p0->z + w1 * p1.z + w2 * p2.z + w3 * p3->z;
}

void VRBEnemyBase::drawBezier(const _sVector3d* p0, const _sVector3d* p3, const _sVector3d* offset1,
                              const _sVector3d* offset2, int n, float t) {
  if (n > 0) {
    _sVector3d from;
    getBezierPos(&from, p0, p3, 0.0f, offset1, offset2);
    // Draws n chords; n = 4 samples t at 0.25, 0.5, 0.75 and 1, so the last chord ends on p3.
    for (int i = 1; i <= n; ++i) {
      _sVector3d to;
      getBezierPos(&to, p0, p3, static_cast<f32>(i) / static_cast<f32>(n), offset1, offset2);
      putLine3D(from, to, _sColor8::yellow, _sMatrix34::unit, kDebugLayerBaseGeometry);
      from = to;
    }
  }
  // A t of 0 means no marker. The circle does not depend on n, so it can be drawn without the
  // curve.
  if (t != 0.0f) {
    _sVector3d centre;
    getBezierPos(&centre, p0, p3, t, offset1, offset2);
    _sMatrix34 at = _sMatrix34::unit;
    at.m[0][3] = centre.x;
    at.m[1][3] = centre.y;
    at.m[2][3] = centre.z;
    putCircle3D(at, 1.0f, 10, _sColor8::red, kDebugLayerBaseGeometry);
  }
}

float VRBEnemyBase::getSqDistToCamera() const {
  const _sVector3d& c = cameraPos();
  // Without modules the enemy counts as standing at the world origin.
  const _sVector3d p = m_pModules != nullptr ? m_pModules->m_MoveModule.m_vPos : _sVector3d::zero;
  const f32 dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
  return dx * dx + dy * dy + dz * dz;
}

float VRBEnemyBase::getDistToCamera() const { return std::sqrt(getSqDistToCamera()); }

void VRBEnemyBase::toGround(_sVector3d* point) const {
  const VRBCollisionCheckModule* check = m_pModules != nullptr ? m_pModules->m_pCheckModule : nullptr;
  if (check == nullptr) return;
  // The query leaves its contact point in shared collision state, so it must be read before
  // another query runs. On a miss the point stays as it was.
  if (check->getCollisionV(*point) != 0) *point = *vrbGetColliPosRef();
}

void VRBEnemyBase::getPlayerPos0(_sVector3d* out, const _sMatrix34* m, const _sVector3d* offset, bool ground) const {
  *out = transform(*m, *offset);
  if (ground) toGround(out);
}

void VRBEnemyBase::getPlayerPos(_sVector3d* out, const _sVector3d* offset, bool ground) const {
  const _sMatrix34* inverse = gEnemyManager_getViewMatrixInv();
  // The inverse view matrix carries the offset from camera space to the world; without it the
  // offset is used as a world position.
  getPlayerPos0(out, inverse != nullptr ? inverse : &_sMatrix34::unit, offset, ground);
}

void VRBEnemyBase::getPlayerPosFromYRot(_sVector3d* out, const _sVector3d* offset, bool ground) const {
  const _sVector3d* angles = gEnemyManager_getViewMatrixInvRotate();
  // Only the camera's yaw counts, so looking up or down does not tilt the offset. The half turn
  // makes +z point ahead: at yaw 0 an offset of z = 10 lands at camera z - 10, and the camera
  // looks along -z.
  const f32 theta = kPi + (angles != nullptr ? angles->y : 0.0f);
  const f32 c = std::cos(theta), s = std::sin(theta);
  const _sVector3d& camera = cameraPos();
  out->x = c * offset->x + s * offset->z + camera.x;
  out->y = offset->y + camera.y;
  out->z = -s * offset->x + c * offset->z + camera.z;
  if (ground) toGround(out);
}
