// The small vector and camera helpers the leech's body and modes share.
// Header only, no state; main thread only (the random draws).
#pragma once

#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "game/enemy/ai/EnemyAiHelpers.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace leech {

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

inline float rnd() { return ov::_sRandom::getRandMT_F32(); }
// a + r (b - a), one draw.
inline float uniform(float a, float b) { return a + rnd() * (b - a); }
inline float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
inline Vec3 column(const Mat34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
// R x v, the rotation part only.
inline Vec3 rotate(const Mat34& m, const Vec3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
// The identity rotation at p.
inline Mat34 translation(const Vec3& p) {
  Mat34 m = Mat34::unit;
  vrbAiSetPos(m, p);
  return m;
}
inline void translate(Mat34& m, const Vec3& v) { vrbAiSetPos(m, vrbAiPos(m) + v); }
// The game camera's camera-to-world matrix (camera 2), else the current
// game camera's.
inline Mat34 gameCameraToWorld() {
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pCameraManager != nullptr) {
    if (const acpCamera* c = g_pAcpMain->m_pCameraManager->getCamera(2)) return c->m_mtxViewInv;
  }
  return vrbAiWorldFromCamera(Mat34::unit);
}

}  // namespace leech
