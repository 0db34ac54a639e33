// The swarm manager: slots, formation places, path point sets, waves,
// refills and the boss's requests passed on to the minis.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/presentation/ShadowStates.h"
#include "game/screens/GameParam.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using btfly::r;

namespace {

// Runs the boss's swarm from one pass per frame over the slots. bone raises the wanted size and
// fills slots at once; after that calc refills empty ones, passes sync and recall requests on and
// launches attack waves. setAttack only arms an attack: calc counts it down and calls startWave,
// which draws one set of path points and a launch budget, and the slot loop spends that budget on
// minis in formation. liveCount has to match the filled slots, so make, adopt and destMember
// change both together.
constexpr float kTwoPiSwarm = 2.0f * std::numbers::pi_v<float>;

// The wave table by attack type and players.
// launched  flight step  interval step  interval floor  first flight
struct WaveRow {
  // flightStep shortens the flight from one launch to the next within a wave. For AL with one
  // player at level 0, the first mini flies 330 frames, the second 325 and the 22nd 330 - 21 x 5 =
  // 225.
  int launch, flightStep, intervalStep, intervalFloor, flightBase;
};
constexpr WaveRow kWaves[3][2] = {
    // one player           both players
    {{22, 5, 1, 60, 330}, {28, 4, 2, 40, 330}},  // AL
    {{24, 5, 2, 60, 290}, {32, 4, 4, 40, 290}},  // AR
    {{12, 7, 1, 50, 290}, {16, 6, 2, 40, 290}},  // B
};
// The first wave interval by type (AL, AR, B): one player, both players.
constexpr int kFirstInterval[3][2] = {{180, 160}, {160, 140}, {110, 100}};

// The end point every A set shares: (sin s x m - 4, cos s x 0.4 m - 8, -25), m = 2 r4.
_sVector3d endA(float r4, float s) {
  const float m = 2.0f * r4;
  return {std::sin(s) * m - 4.0f, std::cos(s) * 0.4f * m - 8.0f, -25.0f};
}

// The AR sets: ctrl1 (-280, cos t x 0.8 d1 + y1, sin t x d1 + 80), d1 = 110 + 20 r1;
// ctrl2 (-200, cos t x 0.3 d2 + y2, sin t x d2), d2 = 50 + 20 r3.
void setAR(float y1, float y2, _sVector3d& c1, _sVector3d& c2, _sVector3d& e) {
  const float r1 = r(), r2 = r(), r3 = r(), r4 = r(), r5 = r();
  const float t = kTwoPiSwarm * r2, s = kTwoPiSwarm * r5;
  const float d1 = 110.0f + 20.0f * r1, d2 = 50.0f + 20.0f * r3;
  // One angle t drives y and z, so the point lies on an ellipse at fixed x. With r1 = 0 and y1 =
  // -112, d1 is 110 and y runs from -200 to -24.
  c1 = {-280.0f, std::cos(t) * 0.8f * d1 + y1, std::sin(t) * d1 + 80.0f};
  c2 = {-200.0f, std::cos(t) * 0.3f * d2 + y2, std::sin(t) * d2};
  e = endA(r4, s);
}

}  // namespace

BtflyMiniManager::BtflyMiniManager(TEnemyBossBtfly* owner)
    : _acpTask<BtflyMiniManager>(owner != nullptr ? LINK_AFTER : LINK_GROUP_HEAD,
                                 owner != nullptr ? static_cast<ov::_sTask*>(owner) : nullptr) {
  init(owner);
}

void BtflyMiniManager::init(TEnemyBossBtfly* owner) {
  boss = owner;
  std::fill(std::begin(slots), std::end(slots), nullptr);
  attachProc(_acpTaskManager::LEVEL_CALC, &BtflyMiniManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &BtflyMiniManager::draw);
  refillUnlimited = true;
  terminateRequest = syncToBoss = formationB = false;
  liveCount = wantedCount = 0;
  launchRemaining = 0;
  attackState = STATE_IDLE;
  for (int i = 0; i < 3; ++i) {
    sceneDatabase[i] = g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kModels[i], 0) : nullptr;
    if (sceneDatabase[i] != nullptr) {
      setStateShadowCaster(sceneDatabase[i], false);
    } else {
      // The minis of this colour fly and collide without a picture.
      g_dbgConsole.errPrintf("BtflyMiniManager: no model %s: its minis draw nothing\n", kModels[i]);
    }
  }
}

BtflyMiniManager::~BtflyMiniManager() {
  for (TEnemyBtflyMini*& mini : slots) {
    if (mini == nullptr) continue;
    // Cleared because a mini's destructor empties its slot through this pointer and would
    // otherwise reach a manager that is gone.
    mini->manager = nullptr;
    mini->removeRequest = true;
    mini->setTerminate(true);
    mini = nullptr;
  }
  liveCount = 0;
  if (boss != nullptr) boss->miniManager = nullptr;
}

const _sMatrix34& BtflyMiniManager::bossFrame() const {
  return boss != nullptr ? boss->rootWorldMatrix() : _sMatrix34::unit;
}

_sVector3d BtflyMiniManager::getFormatioinPosA() {
  const float u = r();
  // a sets the depth, and the lens narrows as it grows: at a = 0 the half-widths are 80 and 15 at
  // z = -130, at a = 1 both are 5 at z = -320. For u = 0.5, a is 0.25, giving sx = 61.25, sy =
  // 12.5 and z = -177.5.
  const float a = u * u, w = 1.0f - a;
  const float sx = 5.0f + 75.0f * w, sy = 5.0f + 10.0f * w;
  _sVector3d p;
  p.x = r() * 2.0f * sx - sx;
  p.y = r() * 2.0f * sy - sy;
  p.z = -130.0f - 190.0f * a;
  // x is held against the y half-width and y against the x half-width.
  const bool keep = std::fabs(p.x) <= 0.7f * sy && std::fabs(p.y) <= 0.6f * sx && a >= 0.3f && a <= 0.7f;
  // A point that fails the test is scattered instead of drawn again. With a = 0.25, below the 0.3
  // limit, this branch is taken whatever x and y are.
  if (!keep) {
    const float d = 40.0f * r(), e = 30.0f * r(), pa = kTwoPiSwarm * r(), q = kTwoPiSwarm * r();
    p.x += std::cos(pa) * d;
    p.y += std::sin(q) * e;
    p.z += std::sin(pa) * std::cos(q) * d;
  }
  return p;
}

_sVector3d BtflyMiniManager::getFormatioinPosB() {
  const float R = 45.0f * r() + 5.0f, p = kTwoPiSwarm * r(), q = kTwoPiSwarm * r();
  return {std::cos(p) * R, std::sin(q) * R, std::sin(p) * std::cos(q) * R - 250.0f};
}

void BtflyMiniManager::getAttackPosAL(_sVector3d& c1, _sVector3d& c2, _sVector3d& e) {
  const float r1 = r(), r2 = r(), r3 = r(), r4 = r(), r5 = r();
  const float t = kTwoPiSwarm * r2, s = kTwoPiSwarm * r5;
  const float d1 = 130.0f + 20.0f * r1, d2 = 50.0f + 20.0f * r3;
  c1 = {280.0f, std::cos(t) * 0.7f * d1, std::sin(t) * d1 + 70.0f};
  c2 = {200.0f, std::cos(t) * 0.3f * d2, std::sin(t) * d2};
  e = endA(r4, s);
}

void BtflyMiniManager::getAttackPosAR_D(_sVector3d& c1, _sVector3d& c2, _sVector3d& e) {
  setAR(-112.0f, -80.0f, c1, c2, e);
}
void BtflyMiniManager::getAttackPosAR_M(_sVector3d& c1, _sVector3d& c2, _sVector3d& e) { setAR(0.0f, 0.0f, c1, c2, e); }
void BtflyMiniManager::getAttackPosAR_U(_sVector3d& c1, _sVector3d& c2, _sVector3d& e) {
  setAR(74.666664f, 53.333336f, c1, c2, e);
}

void BtflyMiniManager::getAttackPosB(_sVector3d& c1, _sVector3d& c2, _sVector3d& e) {
  const float r1 = r(), r2 = r(), r3 = r(), r4 = r(), r5 = r();
  const float t = kTwoPiSwarm * r2, s = kTwoPiSwarm * r5;
  const float d1 = 400.0f + 20.0f * r1, d2 = 160.0f + 20.0f * r3;
  const float k = r4 + 7.0f;
  c1 = {330.0f, std::cos(t) * 0.4f * d1, std::sin(t) * d1};
  // Half a turn from ctrl1, so the path swings across to the other side. With t = pi/2 and r1 = r3
  // = 0, ctrl1 has z = 400 and ctrl2 has z = -160.
  c2 = {130.0f, std::cos(t + std::numbers::pi_v<float>) * 0.3f * d2, std::sin(t + std::numbers::pi_v<float>) * d2};
  e = {std::sin(s) * k, std::cos(s) * 0.3f * k, -25.0f};
}

void BtflyMiniManager::setAttack(int type, int frames, int pattern) {
  attackType = type;
  attackPattern = pattern;
  attackFrames = frames;
  // Zero starts a wave on the next calc, which decrements before it tests. attackFrames is
  // decremented first, so frames = 1 ends the attack with no wave and 2 is the least that gives
  // one.
  waveCountdown = 0;
  launchRemaining = 0;
  attackCtrl1 = attackCtrl2 = attackEnd = _sVector3d::zero;
  attackState = STATE_ATTACK;
  const int row = type == ATTACK_B ? 2 : type == ATTACK_AR ? 1 : 0;
  waveInterval = kFirstInterval[row][IsBothPlayerInPlay() ? 1 : 0];
}

void BtflyMiniManager::startWave() {
  const float level = g_GameParam.m_fDynamicLevel;
  switch (attackType) {
    case ATTACK_AL: getAttackPosAL(attackCtrl1, attackCtrl2, attackEnd); break;
    case ATTACK_AR:
      if (attackPattern == PATTERN_LOW) {
        getAttackPosAR_D(attackCtrl1, attackCtrl2, attackEnd);
      } else if (attackPattern == PATTERN_HIGH) {
        getAttackPosAR_U(attackCtrl1, attackCtrl2, attackEnd);
      } else if (attackPattern == PATTERN_MIDDLE) {
        getAttackPosAR_M(attackCtrl1, attackCtrl2, attackEnd);
      }
      break;
    case ATTACK_B: getAttackPosB(attackCtrl1, attackCtrl2, attackEnd); break;
    default: break;
  }
  // Taken before the interval shrinks below, so the first gap is the full first interval. For AL
  // with one player the gaps run 180, 179, 178 and so on down to 60.
  waveCountdown = waveInterval;
  // Types other than 0 to 2 take the AL row of the table, as their first
  // interval does.
  const int row = attackType == ATTACK_B ? 2 : attackType == ATTACK_AR ? 1 : 0;
  const WaveRow& w = kWaves[row][IsBothPlayerInPlay() ? 1 : 0];
  // Overwrites what is left of the last wave's budget; launches that found no mini in formation
  // are not carried over.
  launchRemaining = w.launch;
  flightStep = w.flightStep;
  waveInterval = std::max(waveInterval - w.intervalStep, w.intervalFloor);
  flightFrames = w.flightBase - static_cast<int>(5.0f * level);
}

TEnemyBtflyMini* BtflyMiniManager::make(int i, const _sVector3d& offset, const _sVector3d& start, bool memberOfB) {
  auto* mini = new TEnemyBtflyMini(start, offset, this);
  mini->inFormationB = memberOfB;
  slots[i] = mini;
  ++liveCount;
  return mini;
}

void BtflyMiniManager::bone(int n) {
  if (n <= 0) return;
  if (wantedCount + n > kSlots) {
    n = kSlots - wantedCount;
    wantedCount = kSlots;
  } else {
    wantedCount += n;
  }
  for (int k = 0; k < n; ++k) {
    const auto free = std::find(std::begin(slots), std::end(slots), nullptr);
    // adopt fills slots without raising wantedCount, so they can run out here. The wanted size
    // stays raised, and calc can make up the difference as slots empty.
    if (free == std::end(slots)) continue;
    const _sVector3d offset = getFormatioinPosA();
    make(static_cast<int>(free - std::begin(slots)), offset, btfly::apply(bossFrame(), offset), false);
  }
}

bool BtflyMiniManager::adopt(TEnemyBtflyMini* mini) {
  if (mini == nullptr) return false;
  const auto free = std::find(std::begin(slots), std::end(slots), nullptr);
  if (free == std::end(slots)) {
    mini->manager = nullptr;
    return false;
  }
  *free = mini;
  // wantedCount stays as it is, so an adopted mini takes the place of one refill.
  ++liveCount;
  return true;
}

void BtflyMiniManager::destMember(TEnemyBtflyMini* mini) {
  if (mini == nullptr) return;
  for (TEnemyBtflyMini*& slot : slots) {
    if (slot != mini) continue;
    slot = nullptr;
    // Reached only when the mini was found, so a second call for it cannot lower the count twice.
    --liveCount;
    return;
  }
}

void BtflyMiniManager::calc() {
  if (terminateRequest) {
    static_cast<ov::_sTask*>(this)->terminate();
    return;
  }
  if (attackState == STATE_ATTACK) {
    if (--attackFrames <= 0) {
      // Leftover launches stop here too, because the loop below launches only in STATE_ATTACK.
      // Minis already on a path are left to finish it.
      attackState = STATE_IDLE;
    } else if (--waveCountdown <= 0) {
      startWave();
    }
  }
  const _sMatrix34 frame = bossFrame();
  attackingCount = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (TEnemyBtflyMini* mini = slots[i]) {
      const int st = mini->state;
      if (syncToBoss) {
        mini->sync = true;
        const bool dying = st == TEnemyBtflyMini::STATE_FALL || st == TEnemyBtflyMini::STATE_FALL_PATH;
        // The move to B happens only in a sync pass, and inFormationB keeps a mini from being
        // given a new place at every later sync.
        if (formationB && !mini->inFormationB && !dying) {
          mini->formationOffset = getFormatioinPosB();
          mini->inFormationB = true;
        }
      }
      // Slots are served in index order. When too few minis are in formation, the rest of the
      // budget waits for later frames, until the next wave resets it.
      if (attackState == STATE_ATTACK && launchRemaining > 0 && st == TEnemyBtflyMini::STATE_FORMATION) {
        mini->setAttack(attackCtrl1, attackCtrl2, attackEnd, flightFrames, attackType);
        flightFrames -= flightStep;
        --launchRemaining;
      }
      if (attackState == STATE_RECALL &&
          (mini->state == TEnemyBtflyMini::STATE_JOIN || mini->state == TEnemyBtflyMini::STATE_FORMATION)) {
        mini->recall = true;
      }
    } else if ((refillUnlimited || liveCount < kRefillFloor) && attackState != STATE_RECALL &&
               liveCount < wantedCount) {
      // New members of A fly in from far away; of B from the ball's centre.
      const _sVector3d offset = formationB ? getFormatioinPosB() : getFormatioinPosA();
      // An A place of (10, 5, -200) gives a start of (10, 305, 600) in the boss frame, on the far
      // side of the boss from the places.
      const _sVector3d start = formationB ? btfly::apply(frame, {0.0f, 0.0f, -250.0f})
                                          : btfly::apply(frame, {offset.x, offset.y + 300.0f, offset.z + 800.0f});
      // make raises liveCount, so the limits are tested afresh for each slot. With refillUnlimited
      // off, 97 live and 300 wanted, the pass fills three slots and stops at 100.
      make(i, offset, start, formationB);
    }
    if (const TEnemyBtflyMini* mini = slots[i]) {
      if (mini->state == TEnemyBtflyMini::STATE_PATH || mini->state == TEnemyBtflyMini::STATE_SCREEN) {
        ++attackingCount;
      }
    }
  }
  syncToBoss = false;
}
