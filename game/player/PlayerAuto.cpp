// The attract demo's auto-player: fires in bursts at the nearest enemy in
// front on its own side of the screen (or the sight a boss shows), at any
// shown scenery sight before that, with a jittered aim that moves a bounded
// step a frame, presses its button through a running action sequence, and
// wanders firing when nothing is around.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/layout/ActionSequence.h"
#include "game/object/ArrangeObject.h"
#include "game/object/OsoSight.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/debug/DebugContext.h"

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
// Only the kinds from the butterfly boss to the plant boss's flower are
// bosses or boss parts: the others skip the type tests.
constexpr int kBossKindFirst = 20;
constexpr int kFrogBoss = 21;
constexpr int kPlantBoss = 24;
constexpr int kPlantPartFirst = 25, kPlantPartLast = 27;
constexpr int kNoTargetKind = 28;
constexpr u32 kPressOneIn = 10;  // a held player's presses on a boss's sights
// The action trials the presses answer (the controller's published kind)
// and the request word that gives a button trial's press to each player.
constexpr s32 kActionButton = 0, kActionRapid = 1, kActionTiming = 2;
constexpr s32 kButtonRequest[2] = {1, 2};

u32 rnd() { return ov::_sRandom::getRandMT_U32(); }
s32 rndMod(u32 n) { return static_cast<s32>(rnd() % n); }

_sVector3d transformPlayerAuto(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

bool anyKidnapped() {
  for (acpPlayer** slot : PlayerAddr) {
    if (*slot != nullptr && (*slot)->isKidnap()) return true;
  }
  return false;
}

// The point a boss or boss part offers: its enabled sight, the frog's gas
// bomb sight, the plant boss's drum can sight or a part's target point.
// False when it offers none (the enemy's centre is taken then).
bool bossPoint(VRBEnemyBase* e, int kind, _sVector3d* point) {
  bool found = false;
  if (auto* boss = dynamic_cast<VRBEnemyBossBase*>(e)) {
    VRBEnemySightModule* sights = boss->m_pBossModules != nullptr ? &boss->m_pBossModules->m_SightModule : nullptr;
    if (sights != nullptr && sights->isValid()) {
      if (const VRBSightBase::SSight* s = sights->getEnableSight()) {
        const _sVector3d c = e->getCenterPos();
        *point = {c.x + s->offset.x, c.y + s->offset.y, c.z + s->offset.z};
        found = true;
      }
      if (anyKidnapped() && rnd() % kPressOneIn == 0) ++sights->scaleStep;
    }
    if (kind == kFrogBoss) {
      const auto* frog = dynamic_cast<TEnemyBossFrog*>(boss);
      // Through the handle: a bottle ended since the frog's last frame is not read.
      const TObjOsoGasbombe* gas = frog != nullptr ? frog->gasbombe() : nullptr;
      if (gas != nullptr && gas->m_Sight.valid && gas->m_Sight.sightNum > 0 && gas->m_Sight.sights[0].on) {
        *point = gas->m_Sight.sights[0].pos;
        found = true;
      }
    } else if (kind == kPlantBoss && !found) {
      const auto* plant = dynamic_cast<TEnemyBossPlant*>(boss);
      // Through the handle: a drum ended since the boss's last frame is not read.
      const TObjOsoDrumcan* can = plant != nullptr ? plant->drumcan() : nullptr;
      const VRBSightTimeModule* sight = can != nullptr ? can->m_pSight.get() : nullptr;
      if (sight != nullptr && sight->sightNum > 0 && sight->sights[0].on) {
        *point = sight->sights[0].pos;
        found = true;
      }
    }
  } else if (kind >= kPlantPartFirst && kind <= kPlantPartLast) {
    if (const auto* part = dynamic_cast<TEnemyPlantPart*>(e)) found = part->debug_get_sight_pos(*point);
  }
  return found;
}

// The last valid, shown sight of the breakable scenery.
bool sceneryPoint(_sVector3d* point) {
  if (g_pOsoManager == nullptr) return false;
  bool found = false;
  for (int i = 0; i < g_pOsoManager->getOsoNum(); ++i) {
    for (VRBOsoSightModule& m : g_pOsoManager->getOso(i)->sightModules()) {
      if (m.getValidNumber() > 0 && m.isFirstShown()) {
        *point = m.sights[0].pos;
        found = true;
      }
    }
  }
  return found;
}

// An action sequence takes its input: the auto-player presses and aims in
// large steps.
bool actionRuns() {
  const vrbActionSequence* seq = g_pActionSequence;
  return seq != nullptr && seq->m_iRunState == vrbActionSqBase::STATE_INPUT && !seq->m_bStop;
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

void acpPlayer::autoActionPress() {
  const vrbActionSequence& seq = *g_pActionSequence;
  const bool fast = g_ctxDebug.m_bAutoPlayOption;
  switch (seq.m_iActionKind) {
    case kActionButton:
      // Only the player the trial asks for presses, and not every time.
      if (seq.m_iRequest[index] != kButtonRequest[index]) return;
      if (++autoActionCount < 0) return;
      autoActionCount = fast ? -rndMod(10) : -(10 + rndMod(15));
      if (rnd() % (fast ? 2u : 4u) == 0) bufShot = 1;
      return;
    case kActionRapid:
    case kActionTiming: break;
    default: return;  // the aim trials take no presses
  }
  if (++autoActionCount < 0) return;
  // The reload is drawn with the press only: a waiting frame leaves the
  // game's one random sequence where it is.
  if (seq.m_iActionKind == kActionRapid) {
    // A time allowance far below zero would leave no divisor.
    const s32 span = std::max<s32>(1, static_cast<s32>(g_GameParam.getActionTimeRate()) + (fast ? 5 : 10));
    autoActionCount = -(5 + rndMod(static_cast<u32>(span)));
  } else {
    autoActionCount = -(20 + rndMod(10));
  }
  bufShot = 1;
}

bool acpPlayer::autoSearch(bool second, bool sided, _sVector3d* target, bool* replacedBySide) const {
  *replacedBySide = false;
  bool found = false;
  std::vector<VRBEnemyBase*>* enemies = gEnemyManager_getEnemyBasePtr();
  const _sMatrix34* view = gEnemyManager_getViewMatrix();
  if (enemies != nullptr && view != nullptr)
    found = autoSearchEnemies(*enemies, *view, second, sided, target, replacedBySide);
  // A shown scenery sight wins over any enemy.
  return sceneryPoint(target) || found;
}

bool acpPlayer::autoSearchEnemies(const std::vector<VRBEnemyBase*>& enemies, const _sMatrix34& view, bool second,
                                  bool sided, _sVector3d* target, bool* replacedBySide) const {
  bool found = false;
  _sVector3d best{0, 0, 0};
  for (VRBEnemyBase* e : enemies) {
    if (e == nullptr || !e->isAlive()) continue;
    const int kind = e->getKind();
    _sVector3d world;
    if (kind < kBossKindFirst || !bossPoint(e, kind, &world)) {
      if (kind == kPlantBoss || kind == kNoTargetKind) continue;
      world = e->getCenterPos();
    }
    const _sVector3d v = transformPlayerAuto(view, world);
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
  const bool action = actionRuns();
  if (action) autoActionPress();

  bool aimed = false;
  f32 goalX = 0, goalY = 0;
  if (autoAimStep() && found) {
    _sVector3d s;
    VRBEnemyBase::getProjectSprite(&s, &target, 2, &_sMatrix34::unit);
    f32 x = std::clamp(s.x, kAimMargin, w - kAimMargin), y = std::clamp(s.y, kAimMargin, h - kAimMargin);
    if (x != s.x || y != s.y) {
      // Off the screen: a second search, whose point is used clamped; the
      // press and aim pacing step again with it.
      bool unused = false;
      if (action) autoActionPress();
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
    if (!enemies && !action && armed) {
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
  screenX = approach(screenX, goalX, action ? w * 0.5f : kStepX);
  screenY = approach(screenY, goalY, action ? h * 0.5f : kStepY);
  // Within the game view, the whole window, as the gun's swing.
  screenX = std::clamp(screenX, kAimMargin, w - kAimMargin);
  gunX = w > 0 ? screenX / w : 0;
  gunY = h > 0 ? screenY / h : 0;
}
