// The frog boss's spawner: the singleton, the release rhythm and the sides.
#include "game/enemy/group/EnemyFrogManager.h"

#include <cmath>
#include <numbers>

#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/presentation/CameraManager.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kReleaseHeight = 100.0f;
constexpr int kSideRun = 3;  // releases in a row on one side that turn the next
// Releases in a row to the positive and the negative side; shared by every
// spawner.
int random_p_num = 0;
int random_m_num = 0;

}  // namespace

FrogManager* FrogManager::getInstance() {
  if (my == nullptr) my = new FrogManager;
  return my;
}

// `my` is cleared before the old spawner is told to end, so a new one can be made at once while
// the old task winds down.
void FrogManager::deleteInstance() {
  if (my == nullptr) return;
  FrogManager* old = my;
  my = nullptr;
  old->terminate();
}

// Compares first, because by the time this task is destroyed `my` may already hold its successor.
FrogManager::~FrogManager() {
  if (my == this) my = nullptr;
}

void FrogManager::init() {
  m_vPos = _sVector3d::zero;
  m_bStart = false;
  m_bFinish = false;
  m_iAliveMax = kAliveMax;
  m_iFrame = 0;
  m_iWait = 0;
  m_iCount = 0;
  m_iAttackNum = kDefaultAttackNum;
}

void FrogManager::startAttack() {
  m_bStart = true;
  attachProc(_acpTaskManager::LEVEL_CALC, &FrogManager::calc);
}

// For a total of 20, count 0 waits 68 frames, count 10 waits 27 (27.5 cut off), count 18 waits 3
// and count 19 waits 7. total must not be 0; release meets that, since calc gets there only while
// the count is below the total.
int FrogManager::releaseWait(int count, int total) {
  const float q = static_cast<float>(count) / static_cast<float>(total);
  const float rest = 1.0f - q;
  float wait = 0;
  if (count <= 3) {
    wait = rest * 60.0f + 8.0f;
  } else if (count + 2 == total) {
    wait = 3.0f;
  } else {
    wait = rest * 45.0f + 5.0f;
  }
  const int frames = static_cast<int>(wait);
  return frames <= 1 ? 2 : frames;
}

void FrogManager::calc() {
  if (!m_bStart || m_bFinish) return;
  ++m_iFrame;
  const int alive = gEnemyManager_getEnemyNumAlive(TEnemyFrog::kKind, TEnemyFrog::VARIANT_PLAIN);
  // With the maximum alive the wait does not count down either, so a full field delays the next
  // release by its whole remainder.
  if (alive >= m_iAliveMax) return;
  if (m_iCount >= m_iAttackNum) {
    // The number alive covers every plain frog the enemy manager counts, so one made elsewhere
    // also holds back the finish.
    if (alive == 0) m_bFinish = true;
    return;
  }
  if (m_iWait > 0) {
    // The release comes on the call after the wait reaches 0, so a wait of 3 puts releases four
    // calls apart.
    --m_iWait;
    return;
  }
  release();
}

void FrogManager::release() {
  const acpCamera* camera = gEnemyManager_getCam();
  const _sVector3d eye = camera != nullptr ? camera->vPosition : _sVector3d::zero;
  const _sVector3d d = getVecNormalize({eye.x - m_vPos.x, 0, eye.z - m_vPos.z});
  // 20 to 90 degrees off the line to the camera. The wider the angle, the more the distance may
  // vary: up to 25.5 at 20 degrees, up to 29.7 at 90.
  const float a = 70.0f * _sRandom::getRandMT_F32() + 20.0f;
  const float distance = 25.0f + _sRandom::getRandMT_F32() * (0.5f + 0.06f * (a - 20.0f));
  float angle = a;
  if (_sRandom::getRandMT_U32() % 100u % 2u == 0) {
    angle = -a;
    ++random_m_num;
    random_p_num = 0;
  } else {
    ++random_p_num;
    random_m_num = 0;
  }
  // The counts already include this draw, so a third draw in a row for one side is itself turned
  // to the other and starts that side's count at 1.
  if (random_p_num >= kSideRun) {
    angle = -a;
    ++random_m_num;
    random_p_num = 0;
  } else if (random_m_num >= kSideRun) {
    angle = a;
    ++random_p_num;
    random_m_num = 0;
  }
  const float t = angle * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(t), s = std::sin(t);
  const _sVector3d turned{c * d.x + s * d.z, 0, -s * d.x + c * d.z};
  _sMatrix34 matrix = _sMatrix34::unit;
  matrix.m[0][3] = m_vPos.x + turned.x * distance;
  matrix.m[1][3] = m_vPos.y + kReleaseHeight;
  matrix.m[2][3] = m_vPos.z + turned.z * distance;
  auto* frog = new TEnemyFrog(matrix, nullptr, TEnemyFrog::VARIANT_PLAIN);
  frog->m_iAttackWait = 0;
  // Uses the count before it is raised, so the first frog is number 0.
  m_iWait = releaseWait(m_iCount, m_iAttackNum);
  ++m_iCount;
}
