// The attract demo's auto-player: fires in bursts at the nearest enemy in
// front on its own side of the screen, with a jittered aim that moves a
// bounded step a frame, and wanders firing when nothing is around.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Player.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kFrontZ = -2.5f;     // a target lies at least this far in front
constexpr f32 kNearer = 10.0f;     // the first pass's "much nearer"
constexpr f32 kSide = 0.5f;        // the players' sides of the view
constexpr f32 kAimMargin = 32.0f;  // the aim stays this far inside the window
constexpr f32 kRoamMargin = 50.0f;
constexpr f32 kJitter = 30.0f;
constexpr f32 kStepX = 10.0f, kStepY = 7.0f;
constexpr int kPlantBoss = 24;
constexpr int kNoTargetKind = 28;

u32 rnd() { return ov::_sRandom::getRandMT_U32(); }
s32 rndMod(u32 n) { return static_cast<s32>(rnd() % n); }

_sVector3d transform(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Moves v toward goal by at most step.
f32 approach(f32 v, f32 goal, f32 step) { return v + std::clamp(goal - v, -step, step); }

}  // namespace

void acpPlayer::autoBurst() {
  if (autoFireCount <= 0) {
    trigger = 0;
    if (++autoFireCount >= 0) autoFireCount = 30 + rndMod(150);
  } else {
    trigger = 1;
    if (--autoFireCount <= 0) autoFireCount = -(5 + rndMod(55));
  }
}

bool acpPlayer::autoAimStep() {
  if (autoAimCount > 0) {
    if (--autoAimCount <= 0) autoAimCount = -(10 + rndMod(30));
    return true;
  }
  if (++autoAimCount >= 0) autoAimCount = 40 + rndMod(80);
  return false;
}

bool acpPlayer::autoSearch(bool second, bool sided, _sVector3d* target, bool* replacedBySide) const {
  *replacedBySide = false;
  std::vector<VRBEnemyBase*>* enemies = gEnemyManager_getEnemyBasePtr();
  const _sMatrix34* view = gEnemyManager_getViewMatrix();
  if (enemies == nullptr || view == nullptr) return false;
  bool found = false;
  _sVector3d best{0, 0, 0};
  for (VRBEnemyBase* e : *enemies) {
    if (e == nullptr || !e->isAlive()) continue;
    const int kind = e->getKind();
    if (kind == kPlantBoss || kind == kNoTargetKind) continue;
    const _sVector3d world = e->getCenterPos();
    const _sVector3d v = transform(*view, world);
    if (v.z >= kFrontZ) continue;
    if (!found) {
      found = true;
      best = v;
      *target = world;
      continue;
    }
    const bool inCone = std::fabs(v.x) < -v.z;
    const bool onSide = index == 0 ? v.x < -kSide : v.x > kSide;
    // The second pass takes any nearer one, unless a side preference
    // already chose in the first.
    const bool nearEnough = second && !sided ? v.z > best.z : v.z - best.z > kNearer;
    if (v.z > best.z && inCone && nearEnough && onSide) {
      best = v;
      *target = world;
      *replacedBySide = true;
    }
  }
  return found;
}

void acpPlayer::autoPlayer() {
  autoStart = 1;
  bufShot = 0;
  const f32 w = static_cast<f32>(ov::_sSystem::ulWindowSizeX);
  const f32 h = static_cast<f32>(ov::_sSystem::ulWindowSizeY);
  const bool enemies = !gEnemyManager_isNoEnemy();
  if (enemies) autoBurst();

  _sVector3d target{0, 0, 0};
  bool sided = false;
  const bool found = autoSearch(false, false, &target, &sided);
  if (found) autoBurst();

  bool aimed = false;
  f32 goalX = 0, goalY = 0;
  if (autoAimStep() && found) {
    _sVector3d s;
    VRBEnemyBase::getProjectSprite(&s, &target, 2, &_sMatrix34::unit);
    f32 x = std::clamp(s.x, kAimMargin, w - kAimMargin), y = std::clamp(s.y, kAimMargin, h - kAimMargin);
    if (x != s.x || y != s.y) {
      // Off the screen: a second search, whose point is used clamped.
      bool unused = false;
      autoAimStep();
      if (autoSearch(true, sided, &target, &unused)) {
        VRBEnemyBase::getProjectSprite(&s, &target, 2, &_sMatrix34::unit);
        x = std::clamp(s.x, kAimMargin, w - kAimMargin);
        y = std::clamp(s.y, kAimMargin, h - kAimMargin);
      }
    }
    goalX = x + ov::_sRandom::getRandMT_F32() * 2 * kJitter - kJitter;
    goalY = y + ov::_sRandom::getRandMT_F32() * 2 * kJitter - kJitter;
    aimed = true;
  }
  if (!aimed) {
    if (!enemies && armed) {
      if (++autoActionCount >= 0) {
        autoActionCount = -(10 + rndMod(50));
        autoGoalX = kRoamMargin + ov::_sRandom::getRandMT_F32() * (w - 2 * kRoamMargin);
        autoGoalY = kRoamMargin + ov::_sRandom::getRandMT_F32() * (h - 2 * kRoamMargin);
      }
      trigger = 1;
    }
    goalX = autoGoalX;
    goalY = autoGoalY;
  }
  screenX = approach(screenX, goalX, kStepX);
  screenY = approach(screenY, goalY, kStepY);
  screenX = std::clamp(screenX, w * 0.25f + kAimMargin, w - w * 0.25f - kAimMargin);
  gunX = w > 0 ? screenX / w : 0;
  gunY = h > 0 ? screenY / h : 0;
}
