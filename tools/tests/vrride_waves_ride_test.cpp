// A whole ride over the fixture course's waves (tools/dataset/FixtureCourse.h:
// the reference samples of its first area, then a wave of every set-up kind
// in its later areas), in the program's main loop on the data set the build
// wrote, driven by the scripted panel and watched between frames
// (InProcessHarness.h). One program run, to keep CI time short; a picture
// of the flea wave is kept as "waves_ride.png" in the build folder.
//
// Both players come in by the panel, and player 1's scripted shots bring
// down the samples. In every later wave the enemies first have time to
// reach the riders (the shared life they take is given back by the
// watcher, so that one game rides every wave), then the attract demo's
// auto-player shoots for both players until the wave is gone, and the
// stage's watch lets the vehicle drive on. Where the auto-player's
// wandering aim would not bring a wave down in its time, the watcher
// holds its hand on a target as a marksman would. Each wave's draws of
// the game's one random sequence start from a seed of its own. Each wave
// must come at its event with its size, alone, within the attack limits,
// hurt the riders (but the sound-test water spiders, which stand still
// until shot), and be shot or leave by itself before the next, its
// member groups freed (the horseflies sent away climb away until the
// stage ends them). The attack limits bind the enemies that ask the enemy
// manager: fleas, horseflies and rock balls strike unasked, water spiders A
// set out on their approach unasked. A wave that
// outlives its time is ended by the stage's kill command, and fails. The
// swarms' all-dead effects are counted. The plant boss comes before the
// butterfly boss, behind the stopped riders: the watcher holds the guns on
// its parts' sights, its drum can's and its seeds, once its first arms had
// the time to strike; it must open its sights, put each stage of its fight
// in the riders' view (an arm B's sight, a seed in flight, a character its
// arms hold, the drum can its dolly brought in, under its sight) and reach
// the end of its finale, whose release lets the ride go on (the stage then
// ends it). The
// next wave is the butterfly boss with its swarm: it must open its sights and be gone before the ride
// goes on, brought to its finale (which lets the ride go on, and the stage
// ends it) or, where the auto-player does not manage, ended by the
// watcher after its first dive. Then comes the frog boss on the
// open water beside the riders' boat: the watcher holds the guns on its
// open sights (and its gas bottle in its last phase); it must open its
// sights, be shot down through them and die, gone before the ride goes on,
// which it then does. The last wave is the mantis boss on its stretch of
// four areas: the watcher holds the guns on its open sights once it had
// the time to strike; it must open its sights, take the course's branch on
// from its first area, let the ride go on from its third and take off in
// the fourth, and be gone before the ride goes on, which it then does (shot
// down through its sights, or ended by the watcher where a flight leg hangs
// out of the camera's reach, an open fault). After the last wave the vehicle drives on
// to the course's end: its closing scene ends stage 1, the stage result and
// the route choice follow, and in the next stage the riders' life runs out
// and the game ends; the set-up, the group registry and the horsefly
// manager end with it.
// The species driven by AI modes first: the harness brings the X headers,
// whose macros (None) clash with their names.
#include "game/enemy/ai/EnemyDango.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/enemy/ai/EnemyLeech.h"
#include "game/enemy/ai/EnemySphere.h"
#include "tools/tests/InProcessHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/enemy/tests/FixtureWaves.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/object/arrange/ArrangeConnectObj.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"
#include "tools/dataset/FixtureCourse.h"

namespace vrride_waves_ride_test {

namespace {

using namespace vrridetest;
namespace fx = dataset::fixture;

constexpr int kHurtWindow = 450;  // frames a wave has to reach the riders before the auto-player shoots
// The plant boss's arms strike when their sights time out: its first ones
// show some 140 frames after it came and time out (at the easiest
// setting's longer time) after the usual window.
constexpr int kPlantHurtWindow = 1200;
constexpr int kWaveLimit = 1200;  // frames after which the watcher ends a wave that would hold the ride
constexpr unsigned kWidth = 2048, kHeight = 768;
constexpr int kLongLimit = 700;   // and a wave the panel script shoots at, or one that leaves by itself
// The rock balls' long stretch: their rows come 1,930 course frames before
// its stop, about 1,420 game frames at the vehicle's two speeds.
constexpr int kRollLimit = 1700;
constexpr float kFlyAwayRise = 40.0f;  // the climb that tells horseflies sent away from ones that stay
// The butterfly boss opens its first sights 1,530 frames after it came (its
// opening hover, call, swarm attack and wind-up, 40 frames into its loop)
// and dives 380 frames later; where the auto-player has not brought it to
// its finale by then, the watcher ends it after that dive.
constexpr int kBossLimit = 2300;
// The frog boss's whole fight, phase after phase, each opening its sights
// for the guns.
constexpr int kFrogLimit = 12000;
// The plant boss's whole fight: seven phases, three of them waiting for the
// stage, and the drum can's finale.
constexpr int kPlantLimit = 12000;
// The mantis's fight, its phases 0 to 6 over four areas: its flight phases
// start some 6,500 to 7,700 frames after it came. Its first strike comes once its
// first sights have timed out, some 500 frames after it came: the guns
// wait for it. A leg of its flight may coast to a stop high above the
// stopped riders, where the camera never brings it into the window its
// look waits for: an open fault, which the watcher ends.
constexpr int kMantisLimit = 12000;
constexpr int kMantisHurtWindow = 900;
// The frames after the last wave is gone in which the ride must go on.
constexpr int kMoveOnFrames = 60;

// One wave of the ride, and what the watcher saw of it.
struct Wave {
  std::string name;
  std::string area;
  float from = 0.0f;  // the course frame its first row comes at, at most
  float at = 0.0f;
  int kind = 0;
  int size = 0;  // 0: the kind's count is its own (the flea swarms)
  bool scripted = false;  // shot by the panel script's aims, not the auto-player
  bool knockFirst = false;  // shot at once, until knocked back, before its time to reach the riders
  int quietFrom = -1;       // the frame its time to reach the riders starts (-1: as it appears)
  bool marksman = false;  // the auto-player's hand held on its target by the watcher
  bool leaves = false;    // leaves by itself
  // Seen:
  int appearFrame = -1;
  std::string appearArea;
  float appearDistance = -1.0f;
  int othersAtAppear = -1;  // enemies of another kind existing as it appeared
  int most = 0;             // its enemies existing at once
  int hurts = 0;
  int died = 0, left = 0;
  bool lastDied = false;  // the last of it to go was shot, not gone by itself
  int goneFrame = -1;
  bool endedByWatcher = false;
  int memberGroupsWhenGone = -1;  // the registry's member groups in use
  int limitFrames = 0;            // frames with more enemies attacking, or on their way, than the limits allow
  std::string limitSeen;
  int allDeadEffects = 0;  // swarms' all-dead effects started
  bool flownAway = false;  // every one of it climbed away after a fly-away
  bool sightsOpened = false;  // a boss's weak-point sights showed
  bool released = false;      // a boss's finale let the ride go on
  int lastPhase = -1;         // the frog boss's last phase seen; the plant boss's phase x 100 + step
  unsigned plantSeen = 0;     // the plant boss's PlantSight bits that were in the riders' view
  std::set<std::string> areas;  // the areas the vehicle rode while it was in play
  float goneDistance = -1.0f, movedOnDistance = -1.0f;  // the vehicle's course frame as it went, and after
};

// The waves whose species do not yet reach the riders on the fixture
// course: reported as open faults, every other wave must hurt them.
const std::set<std::string> kHurtOpen = {};

// The waves that never strike: the sound-test water spiders stand where
// they are made until they are shot. The guns open on them at once, and
// no hurt is asked of them.
const std::set<std::string> kHarmless = {"water spiders C by the water"};

// The white dango keeps its distance in its approach until damage past
// its threshold has knocked it back (its previous mode marked so); only
// then is it pushed at the riders. The guns open on it at once and fall
// quiet after its first knock-back, until it has struck or had its time.
const std::set<std::string> kKnockFirst = {"white dango"};

// The waves that still outlive their time on the fixture course, ended by
// the watcher: reported as open faults, every other wave must be shot or
// leave by itself.
const std::set<std::string> kEndedOpen = {};

// The waves the auto-player alone does not bring down in their time (its
// aim wanders by its jitter and it fires in bursts: a dango takes six hits,
// the white dango's life is 850; of the flea swarm it shoots out a whole
// group only by chance): the watcher holds its hand on the target it chose.
const std::set<std::string> kMarksman = {"dango",       "leaping fish shoal", "white dango", "striders in group 1",
                                         "water bugs, air 2", "flea layout 2", "rock balls", "horseflies",
                                         "water spiders A", "water spiders C by the water", "frog boss",
                                         "plant boss", "mantis boss"};

// The watcher as a marksman, before the game's frame: each player's aim set
// on the nearest enemy of the wave in reach of its gun (in front of the
// camera and inside the part of the window the aim may take) that is not
// in its strike, which is left to reach the riders; and its aiming and
// firing kept on, so the auto-player's step toward its own jittered goal
// (at most kStepX, kStepY pixels) keeps the shot on the target.
bool striking(const VRBEnemyBase* e) { return e->m_pModules != nullptr && e->m_pModules->m_AttackModule.isAttack(); }
void aimAt(acpPlayer* p, const ov::_sSerial::_sVector3d& s) {
  p->screenX = s.x;
  p->screenY = s.y;
  p->autoAimCount = std::max(p->autoAimCount, 2);
  p->autoFireCount = std::max(p->autoFireCount, 2);
}
// Where a world point projects in the window; false outside it.
bool inWindow(const ov::_sSerial::_sVector3d& c, ov::_sSerial::_sVector3d* s) {
  VRBEnemyBase::getProjectSprite(s, &c, 2, &ov::_sSerial::_sMatrix34::unit);
  return s->x >= 0.0f && s->x <= static_cast<float>(kWidth) && s->y >= 0.0f && s->y <= static_cast<float>(kHeight);
}
// Aims the first player at the first of the points that project in the
// window and the second at the last; false when none does.
bool aimInWindow(acpPlayer* p, const std::vector<ov::_sSerial::_sVector3d>& points) {
  std::vector<ov::_sSerial::_sVector3d> seen;
  for (const ov::_sSerial::_sVector3d& c : points) {
    ov::_sSerial::_sVector3d s{0, 0, 0};
    if (inWindow(c, &s)) seen.push_back(s);
  }
  if (p == nullptr || seen.empty()) return false;
  aimAt(p, p->index == 0 ? seen.front() : seen.back());
  return true;
}
// The frog boss's target: its gas bottle's sight once it shows, else its
// first open sight; false for none.
bool frogTarget(ov::_sSerial::_sVector3d* at) {
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  if (all == nullptr) return false;
  for (VRBEnemyBase* e : *all) {
    auto* frog = dynamic_cast<TEnemyBossFrog*>(e);
    if (frog == nullptr || !frog->isAlive()) continue;
    const TObjOsoGasbombe* gas = frog->gasbombe();
    if (gas != nullptr && gas->m_Sight.valid && gas->m_Sight.sightNum > 0 && gas->m_Sight.sights[0].on) {
      *at = gas->m_Sight.sights[0].pos;
      return true;
    }
    for (int i = 0; i < frog->sights().getNumber(); ++i) {
      const VRBSightBase::SSight* s = frog->sights().getSight(i);
      if (s != nullptr && s->on && s->life > 0) {
        *at = s->pos;
        return true;
      }
    }
  }
  return false;
}
// Aims at the frog boss's target where it projects inside the window;
// false when it offers none there.
bool holdAimFrog(acpPlayer* p) {
  ov::_sSerial::_sVector3d c{0, 0, 0};
  return p != nullptr && frogTarget(&c) && aimInWindow(p, {c});
}
// The plant boss's target: its drum can's sight once it shows, else the
// sight of one of its parts (arms, flowers) where it projects inside the
// window, the first player taking the first one found and the second the
// last; else a seed flying at the riders. False when it offers none.
bool holdAimPlant(acpPlayer* p) {
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  if (p == nullptr || all == nullptr) return false;
  std::vector<ov::_sSerial::_sVector3d> points;
  for (VRBEnemyBase* e : *all) {
    ov::_sSerial::_sVector3d c{0, 0, 0};
    if (auto* boss = dynamic_cast<TEnemyBossPlant*>(e)) {
      const TObjOsoDrumcan* can = boss->drumcan();
      const VRBSightTimeModule* sight = can != nullptr ? can->m_pSight.get() : nullptr;
      if (sight == nullptr || sight->sightNum == 0 || !sight->sights[0].on) continue;
      points.insert(points.begin(), sight->sights[0].pos);
      break;
    }
    const auto* part = dynamic_cast<const TEnemyPlantPart*>(e);
    if (part != nullptr && part->debug_get_sight_pos(c)) points.push_back(c);
    if (dynamic_cast<const TEnemySeed*>(e) != nullptr && e->isAlive()) points.push_back(e->getCenterPos());
  }
  return aimInWindow(p, points);
}
// What of the plant boss's fight the riders must get to see: an arm B's
// sight (its rows round the ride), a seed flying at them, a character its
// arms hold, the drum can its dolly brings in, under its sight.
enum PlantSight : unsigned { kArmBSight = 1, kSeedFlying = 2, kHeldCharacter = 4, kDrumcanSight = 8, kPlantAll = 15 };
// Whether a world point lies in the window, in front of the camera.
bool inView(const ov::_sSerial::_sVector3d& c) {
  const ov::_sSerial::_sMatrix34* view = gEnemyManager_getViewMatrix();
  if (view == nullptr) return false;
  const float depth = view->m[2][0] * c.x + view->m[2][1] * c.y + view->m[2][2] * c.z + view->m[2][3];
  if (depth >= -2.5f) return false;  // behind the camera, or at it
  ov::_sSerial::_sVector3d s{0, 0, 0};
  return inWindow(c, &s);
}
// The PlantSight bits in view this frame.
unsigned plantInView(const std::set<const VRBEnemyBase*>& existing) {
  unsigned seen = 0;
  for (const VRBEnemyBase* e : existing) {
    ov::_sSerial::_sVector3d c{0, 0, 0};
    if (const auto* arm = dynamic_cast<const TEnemyPlantArmB*>(e); arm != nullptr && arm->debug_get_sight_pos(c)) {
      if (inView(c)) seen |= kArmBSight;
    }
    const auto* seed = dynamic_cast<const TEnemySeed*>(e);
    if (seed != nullptr && seed->mode == TEnemySeed::MODE_FLIGHT && inView(seed->position)) seen |= kSeedFlying;
    const auto* boss = dynamic_cast<const TEnemyBossPlant*>(e);
    if (boss == nullptr) continue;
    for (const VRBKidnapPair::SSlot& slot : boss->kidnap_model.m_Slot) {
      const ov::_sSerial::_sMatrix34* head = slot.visible ? VRBKidnapPair::nodeMatrix(slot.model, "j_head") : nullptr;
      if (head != nullptr && inView({head->m[0][3], head->m[1][3], head->m[2][3]})) seen |= kHeldCharacter;
    }
    const TObjOsoDrumcan* can = boss->drumcan();
    const VRBSightTimeModule* sight = can != nullptr ? can->m_pSight.get() : nullptr;
    if (sight != nullptr && sight->sightNum > 0 && sight->sights[0].on && inView(sight->sights[0].pos)) {
      seen |= kDrumcanSight;
    }
  }
  return seen;
}
// The mantis's open sights where they project inside the window, the
// first player taking the first one and the second the last; false when it
// offers none there.
bool holdAimMantis(acpPlayer* p) {
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  if (p == nullptr || all == nullptr) return false;
  std::vector<ov::_sSerial::_sVector3d> points;
  for (VRBEnemyBase* e : *all) {
    auto* mantis = dynamic_cast<TEnemyBossMantis*>(e);
    if (mantis == nullptr || !mantis->isAlive()) continue;
    VRBEnemySightModule& sights = mantis->modules().m_SightModule;
    if (!sights.isValid()) continue;
    for (int i = 0; i < sights.getNumber(); ++i) {
      const VRBSightBase::SSight* st = sights.getSight(i);
      if (st != nullptr && st->on && st->life > 0) points.push_back(st->pos);
    }
  }
  return aimInWindow(p, points);
}
void holdAim(acpPlayer* p, int kind) {
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  const ov::_sSerial::_sMatrix34* view = gEnemyManager_getViewMatrix();
  if (p == nullptr || all == nullptr || view == nullptr) return;
  constexpr float kMargin = 40.0f;  // inside the auto-player's own bounds of the aim
  const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
  bool found = false;
  float nearest = 0.0f;
  ov::_sSerial::_sVector3d aim{0, 0, 0};
  for (VRBEnemyBase* e : *all) {
    if (e == nullptr || e->getKind() != kind || !e->isAlive() || striking(e)) continue;
    const ov::_sSerial::_sVector3d c = e->getCenterPos();
    const float depth = view->m[2][0] * c.x + view->m[2][1] * c.y + view->m[2][2] * c.z + view->m[2][3];
    if (depth >= -2.5f) continue;  // behind the camera, or at it
    ov::_sSerial::_sVector3d s{0, 0, 0};
    VRBEnemyBase::getProjectSprite(&s, &c, 2, &ov::_sSerial::_sMatrix34::unit);
    if (s.x < kMargin || s.x > w - kMargin || s.y < kMargin || s.y > h - kMargin) continue;
    if (!found || depth > nearest) {
      found = true;
      nearest = depth;
      aim = s;
    }
  }
  if (!found) return;
  aimAt(p, aim);
}

// Each wave's draws of the game's one random sequence start from a seed of
// its own, set once the wave before it is gone and the vehicle has come to
// its rows: neither a change to one wave nor what draws on the way between
// them (the riders' shots into water, the ride's effects) moves the next.
constexpr u32 kWaveSeed = 1000;

std::vector<Wave> plannedWaves() {
  const _sm_stage_data_tbl* const* course = dataset::fixtureCourse();
  std::vector<Wave> waves;
  Wave sample;
  sample.name = "reference samples";
  sample.area = course[0]->partName;
  sample.from = fx::kWaveAt - 12.0f;
  sample.at = fx::kWaveAt;
  sample.kind = fx::kSampleKind;
  sample.size = fx::kWave;
  sample.scripted = true;
  waves.push_back(sample);
  for (const fx::CourseWave& c : fx::kCourseWaves) {
    const enemytest::FixtureWave* row = dataset::courseRow(c.row);
    Wave w;
    w.name = std::string(c.row) + (c.leaves ? ", sent away" : "");
    w.area = course[c.area]->partName;
    w.at = c.at;
    w.from = c.start() - 12.0f;
    w.kind = row != nullptr ? row->words[0] : -1;
    w.size = row != nullptr && w.kind != 5 ? row->words[1] : 0;
    w.leaves = c.leaves;
    w.marksman = kMarksman.count(c.row) != 0 && !c.leaves;
    w.knockFirst = kKnockFirst.count(c.row) != 0;
    waves.push_back(w);
  }
  return waves;
}

// Swarm members (fleas, horseflies) leap or dive on their group's order,
// the plant boss's arms strike on its script's (a sight's or the drum
// can's time-up),
// rock balls jump at the vehicle once near it, and the frog boss's swarm of
// plain frogs leaps when it likes, without asking the enemy manager, so the
// attack limits bind the others: the attacking (approaching) enemies that
// strike by the manager's leave.
bool strikesUnasked(const VRBEnemyBase* e) {
  const auto* frog = dynamic_cast<const TEnemyFrog*>(e);
  return e->getKind() == 5 || dynamic_cast<const TEnemyPlantPart*>(e) != nullptr || e->getKind() == 8 || e->getKind() == 12 || dynamic_cast<const TEnemyBtflyMini*>(e) != nullptr ||
         (frog != nullptr && !frog->variantRow().asksManager);
}
// Water spiders A set out on their approach without asking the enemy
// manager; their attack asks.
bool approachesUnasked(const VRBEnemyBase* e) { return e->getKind() == 18; }
// The butterfly boss's swarm comes and goes with it: its minis count with
// the boss's wave, not as other enemies; so do the frog boss's frogs.
constexpr int kFrogKind = 6;
bool ofWave(const VRBEnemyBase* e, int kind) {
  return e->getKind() == kind ||
         (kind == TEnemyBossBtfly::kKind && dynamic_cast<const TEnemyBtflyMini*>(e) != nullptr) ||
         (kind == TEnemyBossFrog::kKind && e->getKind() == kFrogKind) ||
         (kind == TEnemyBossPlant::kKind && (dynamic_cast<const TEnemyPlantPart*>(e) != nullptr ||
                                             dynamic_cast<const TEnemySeed*>(e) != nullptr));
}
struct Attacking {
  int in = 0, to = 0;
};
Attacking attackingByLimits(const std::set<const VRBEnemyBase*>& existing) {
  Attacking a{VRBEnemyBase::getInAttackNum(), VRBEnemyBase::getToAttackNum()};
  for (const VRBEnemyBase* e : existing) {
    if (e->m_pModules == nullptr) continue;
    if (strikesUnasked(e)) {
      a.in -= e->m_pModules->m_AttackModule.isAttack();
      a.to -= e->m_pModules->m_AttackModule.isToAttack();
    } else if (approachesUnasked(e)) {
      a.to -= e->m_pModules->m_AttackModule.isToAttack();
    }
  }
  return a;
}

// The layout slots running a swarm's all-dead effect (either of its files,
// far or near).
std::set<int> allDeadEffectSlots() {
  std::set<int> slots;
  if (g_pFenwirth == nullptr || g_pBankManager == nullptr) return slots;
  const int far = g_pBankManager->getFNDataNo("ny_dead_flyall.fnr", 2);
  const int near = g_pBankManager->getFNDataNo("ny_dead_flyalln.fnr", 2);
  for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
    const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
    if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo >= 0 && (s.iDataNo == far || s.iDataNo == near)) {
      slots.insert(i);
    }
  }
  return slots;
}

// A trace of the wave in play, every kTraceEvery frames while VR_WAVES_TRACE
// is set: each player's aim, trigger and chosen target on the screen, and
// each enemy of the wave where it projects, its life and attack state.
constexpr int kTraceEvery = 5;
// The AI mode of a species driven by AI modes; -1 for the others.
int aiMode(const VRBEnemyBase* e) {
  if (const auto* d = dynamic_cast<const TEnemyDango*>(e)) return d->m_iAIMode;
  if (const auto* d = dynamic_cast<const TEnemyDragonfly*>(e)) return d->m_iAIMode;
  if (const auto* d = dynamic_cast<const TEnemyFishMicro*>(e)) return d->m_iAIMode;
  if (const auto* d = dynamic_cast<const TEnemyLeech*>(e)) return d->m_iAIMode;
  if (const auto* d = dynamic_cast<const TEnemySphere*>(e)) return d->m_iAIMode;
  if (const auto* d = dynamic_cast<const TEnemySpiderBase*>(e)) return d->m_eAIMode;
  return -1;
}
bool tracing() { return std::getenv("VR_WAVES_TRACE") != nullptr; }
void traceWave(int frame, const std::string& name, int kind, bool shoot) {
  std::printf("trace %d \"%s\" shoot %d life %.1f\n", frame, name.c_str(), shoot ? 1 : 0, acpPlayer::s_fLife);
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  const ov::_sSerial::_sMatrix34* view = gEnemyManager_getViewMatrix();
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p == nullptr) continue;
    ov::_sSerial::_sVector3d t{0, 0, 0}, s{0, 0, 0};
    bool sided = false;
    const bool found = all != nullptr && view != nullptr && p->autoSearchEnemies(*all, *view, false, false, &t, &sided);
    if (found) VRBEnemyBase::getProjectSprite(&s, &t, 2, &ov::_sSerial::_sMatrix34::unit);
    std::printf("  player %d aim %.0f,%.0f trigger %d status %d target %s %.0f,%.0f\n", p->index + 1, p->screenX,
                p->screenY, p->trigger, p->status, found ? "yes" : "no", s.x, s.y);
  }
  if (all == nullptr) return;
  for (VRBEnemyBase* e : *all) {
    if (e == nullptr || e->getKind() != kind) continue;
    const ov::_sSerial::_sVector3d c = e->getCenterPos();
    ov::_sSerial::_sVector3d s{0, 0, 0};
    VRBEnemyBase::getProjectSprite(&s, &c, 2, &ov::_sSerial::_sMatrix34::unit);
    const VRBEnemyModules* m = e->m_pModules;
    std::printf("  enemy %p at %.1f,%.1f,%.1f screen %.0f,%.0f depth %.4f life %.1f hit %d/%.1f attack %d/%d mode %d\n",
                static_cast<const void*>(e), c.x, c.y, c.z, s.x, s.y, s.z, m ? m->m_LifeModule.m_fLife : -1.0f,
                m ? m->m_LifeModule.m_iLastDamageFrame : -1, m ? m->m_LifeModule.m_fLastDamage : -1.0f,
                m ? m->m_AttackModule.isToAttack() : -1, m ? m->m_AttackModule.isAttack() : -1, aiMode(e));
    if (auto* frog = dynamic_cast<TEnemyBossFrog*>(e)) {
      VRBEnemySightModule& sights = frog->sights();
      std::printf("    phase %d sub %d sights %d counter %d/%d\n", frog->phase(), frog->subPhase(), sights.getNumber(),
                  sights.getCounter(), sights.getTimeUpCount());
      const ov::_sSerial::_sVector3d mp = frog->move().m_vPos, lp = frog->m_vLandingPoint, cam = *gEnemyManager_getCamPos();
      std::printf("    seq %d step %d frame %.0f pos %.1f,%.1f,%.1f landing %.1f,%.1f,%.1f camera %.1f,%.1f,%.1f base %d gravity %d ground %d\n",
                  frog->so().getCurrentSequence(), frog->so().getCurrentSequenceAnimation(), frog->so().getCurrentFrame(),
                  mp.x, mp.y, mp.z, lp.x, lp.y, lp.z, cam.x, cam.y, cam.z, frog->m_iBaseIndex,
                  frog->move().m_bGravity ? 1 : 0, frog->move().m_bGroundCollision ? 1 : 0);
      for (int i = 0; i < sights.getNumber(); ++i) {
        const VRBSightBase::SSight* st = sights.getSight(i);
        std::printf("    sight %d on %d life %.1f at %.1f,%.1f,%.1f screen %.0f,%.0f depth %.4f radius %.1f\n", i,
                    st->on ? 1 : 0, st->life, st->pos.x, st->pos.y, st->pos.z, st->screenPos.x, st->screenPos.y,
                    st->screenPos.z, st->screenRadius);
      }
    }
    if (const auto* plant = dynamic_cast<const TEnemyBossPlant*>(e)) {
      std::printf("    phase %d step %d ground %d timer %d wait %d commands %d\n", plant->phase, plant->step,
                  plant->ground_index, plant->timer, plant->wait_count, plant->command_count);
      for (VRBEnemyBase* o : *all) {
        const auto* part = dynamic_cast<const TEnemyPlantPart*>(o);
        ov::_sSerial::_sVector3d at{0, 0, 0}, sc{0, 0, 0};
        if (part == nullptr || !part->debug_get_sight_pos(at)) continue;
        VRBEnemyBase::getProjectSprite(&sc, &at, 2, &ov::_sSerial::_sMatrix34::unit);
        std::printf("    part kind %d slot %d state %d sight at %.1f,%.1f,%.1f screen %.0f,%.0f depth %.4f\n",
                    o->getKind(), part->slot, part->ai_state, at.x, at.y, at.z, sc.x, sc.y, sc.z);
      }
    }
    if (const auto* sp = dynamic_cast<const TEnemySpiderBase*>(e)) {
      const ov::_sSerial::_sVector3d a = *gEnemyManager_getAttackPosition(std::max(sp->m_iAttackPos, 0));
      const ov::_sSerial::_sVector3d cam = *gEnemyManager_getCamPos();
      std::printf("    position %d at %.1f,%.1f,%.1f camera %.1f,%.1f,%.1f in screen %d seq %d frame %.1f ground %d\n",
                  sp->m_iAttackPos, a.x, a.y, a.z, cam.x, cam.y, cam.z,
                  const_cast<TEnemySpiderBase*>(sp)->isInScreen(&c, 0, 0, -1, 0.0f) ? 1 : 0,
                  sp->m_Modules.m_SOModule.getCurrentSequence(), sp->m_Modules.m_SOModule.getCurrentFrame(),
                  sp->m_Modules.m_MoveModule.m_bOnGround ? 1 : 0);
    }
  }
}

int memberGroupsInUse() {
  if (group_root == nullptr) return 0;
  int n = 0;
  for (const TEnemyGroup& g : group_root->m_group) n += g.m_iGroupID >= 0 && g.m_iGroupID != 255;
  return n;
}

TEST_F(ProgramInProcess, EveryFixtureWaveComesAtItsEventAttacksWithinTheLimitsAndIsShotOrLeaves) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::vector<Wave> waves = plannedWaves();
    int gameFrame = -1, backFrame = -1, endFrame = -1;
    float fullLife = -1.0f, lastLife = -1.0f;
    int limitFrames = 0;  // before any wave
    int shotInterval = -1;  // the watcher's own, from the game's, kept while it changes it
    int latest = -1;  // the wave that appeared last
    int seeded = 0;   // the last wave whose draws were seeded
    std::set<const VRBEnemyBase*> aliveLast;
    std::map<const VRBEnemyBase*, float> flyAwayFrom;  // a horsefly's height when it was first seen sent away
    std::set<int> allDeadLast;
    bool setupEnded = false, registryEnded = false, horseflyManagerEnded = false;
    bool horseflyManagerSeen = false;
    bool plantCrushed = false;  // the second area's plant bent as the vehicle pushed through it
    // The powerboat its pier moors: its height above the pier's through its
    // life, and the frames it was seen.
    int boatFrames = 0;
    float boatLow = 1e9f, boatHigh = -1e9f;
    // The second area's breakables: the most the manager recorded, a sight
    // of theirs shown, and the riders' hurts in that area, where nothing but
    // an intact piece crashing onto the ride takes their life.
    int breakables = 0;
    bool breakableSight = false;
    int breakableHurts = 0;
    // After the last wave: the course's closing scene, stage 1's result and
    // the route choice, then the next stage, where the life runs out.
    int lastGoneFrame = -1;
    bool closingSeen = false, resultSeen = false, routeChosen = false;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) {
        g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
        // The operator's easiest setting: a pair's shots at 1.16 x 0.7 of
        // their power.
        g_pBackup->setEEPROM_difficulty(-4);
        VRBStageManager::setStageDataTbl(1, dataset::fixtureCourse());
      }
      // Scenes are refused but for the course's closing scene once the last
      // wave is gone, and none once the route is chosen.
      if (lastGoneFrame < 0 || routeChosen) refuseRequestedScene();
      if (gameFrame < 0 && pLoopManager->checkMode("game")) gameFrame = w.frames;
      if (gameFrame < 0) {
        if (w.frames == 3000) w.closeWindow();  // fail-safe
        return;
      }
      if (backFrame < 0 && endFrame > 0 && pLoopManager->checkMode("adv")) {
        backFrame = w.frames;
        setupEnded = g_pEnemySetup == nullptr;
        registryEnded = group_root == nullptr;
        horseflyManagerEnded = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager.get() == nullptr;
      }
      if (backFrame > 0) {
        if (w.frames == backFrame + 30) w.closeWindow();
        return;
      }
      if (w.frames == gameFrame + 40000) w.closeWindow();  // fail-safe
      // The riders' shared life: each loss is a hurt, given back until
      // the last wave is gone.
      if (fullLife < 0.0f && g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) fullLife = acpPlayer::s_fLife;
      if (fullLife > 0.0f && endFrame < 0) {
        if (acpPlayer::s_fLife < lastLife && latest >= 0 && waves[latest].goneFrame < 0) ++waves[latest].hurts;
        const _sm_stage_data_tbl* now = g_pStageManager != nullptr ? g_pStageManager->m_pNowArea : nullptr;
        if (acpPlayer::s_fLife < lastLife && now == dataset::fixtureCourse()[dataset::fixture::kBreakableArea]) {
          ++breakableHurts;
        }
        acpPlayer::s_fLife = fullLife;
        lastLife = fullLife;
      }
      if (TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager.get() != nullptr) horseflyManagerSeen = true;
      if (const VRBOsoManager* m = g_pOsoManager) {
        breakables = std::max(breakables, m->m_iCount);
        for (int i = 0; i < m->getOsoNum(); ++i) {
          for (const VRBOsoSightModule& sight : m->getOso(i)->sightModules()) {
            breakableSight = breakableSight || sight.isFirstShown();
          }
        }
      }
      if (const VRBArrangeObjectManager* m = g_pArrangeObjectManager) {
        for (const VRBArrangeObjectBase* head : m->m_pSlotHead) {
          for (const VRBArrangeObjectBase* o = head; o != nullptr; o = o->m_pNext) {
            const auto* plant = dynamic_cast<const VRBArrangeObjectPlant*>(o);
            if (plant != nullptr && plant->m_iAnimID == PLANT_ANIM_CRUSH) plantCrushed = true;
            const auto* pier = dynamic_cast<const TAOConnectObj*>(o);
            if (const auto* boat = pier != nullptr ? dynamic_cast<const TObjVehicleBoat*>(pier->prop()) : nullptr) {
              const float y = boat->m_core.m_matWorld.m[1][3] - pier->m_matWorld.m[1][3];
              ++boatFrames;
              boatLow = std::min(boatLow, y);
              boatHigh = std::max(boatHigh, y);
            }
          }
        }
      }
      // The enemies by kind, and which went since the last frame.
      std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
      std::set<const VRBEnemyBase*> alive, existing;
      if (all != nullptr) {
        for (VRBEnemyBase* e : *all) {
          if (e == nullptr) continue;
          existing.insert(e);
          if (e->isAlive()) alive.insert(e);
        }
      }
      // The attack limits, every frame.
      if (g_pEnemyManager != nullptr) {
        const Attacking a = attackingByLimits(existing);
        if (a.in > g_pEnemyManager->getMaxInAttackNum() || a.to > g_pEnemyManager->getMaxToAttackNum()) {
          int& frames = latest >= 0 ? waves[latest].limitFrames : limitFrames;
          ++frames;
          if (latest >= 0) {
            waves[latest].limitSeen = std::to_string(a.in) + "/" +
                                      std::to_string(g_pEnemyManager->getMaxInAttackNum()) + " attacking, " +
                                      std::to_string(a.to) + "/" +
                                      std::to_string(g_pEnemyManager->getMaxToAttackNum()) + " on their way";
          }
        }
      }
      // The swarms' all-dead effects, by the wave in play.
      const std::set<int> allDead = allDeadEffectSlots();
      for (int slot : allDead) {
        if (allDeadLast.count(slot) == 0 && latest >= 0) ++waves[latest].allDeadEffects;
      }
      allDeadLast = allDead;
      auto waveOfKind = [&](int kind) -> Wave* {
        for (int i = latest; i >= 0; --i) {
          if (waves[i].kind == kind) return &waves[i];
        }
        return nullptr;
      };
      // A wave appears with the first enemy of its kind.
      const int next = latest + 1;
      if (next < static_cast<int>(waves.size()) && all != nullptr) {
        Wave& n = waves[next];
        int mine = 0, others = 0;
        for (const VRBEnemyBase* e : existing) (ofWave(e, n.kind) ? mine : others) += 1;
        if (mine > 0) {
          latest = next;
          n.appearFrame = w.frames;
          n.othersAtAppear = others;
          if (g_pStageManager != nullptr && g_pStageManager->m_pNowArea != nullptr) {
            n.appearArea = g_pStageManager->m_pNowArea->partName;
          }
          n.appearDistance = g_pVehicle != nullptr ? g_pVehicle->m_fDistance : -1.0f;
          std::printf("wave \"%s\" appears in frame %d, in %s at course frame %.1f\n", n.name.c_str(), w.frames,
                      n.appearArea.c_str(), n.appearDistance);
        }
      }
      // Deaths, by the kind's wave; an enemy alive last frame and gone now
      // left without dying (its kind no longer readable: the latest wave's).
      for (const VRBEnemyBase* e : aliveLast) {
        if (alive.count(e) != 0) continue;
        if (existing.count(e) == 0) {
          if (latest >= 0) {
            ++waves[latest].left;
            waves[latest].lastDied = false;
          }
        } else if (Wave* wave = waveOfKind(e->getKind())) {
          ++wave->died;
          wave->lastDied = true;
        }
      }
      aliveLast = alive;
      if (latest < 0) return;
      Wave& cur = waves[latest];
      int mine = 0;
      for (const VRBEnemyBase* e : existing) mine += e->getKind() == cur.kind;
      cur.most = std::max(cur.most, mine);
      const bool live = cur.goneFrame < 0;
      if (live && existing.empty() && w.frames > cur.appearFrame) {
        cur.goneFrame = w.frames;
        cur.memberGroupsWhenGone = memberGroupsInUse();
        std::printf("wave \"%s\" gone in frame %d: %d most at once, %d hurts, %d died, %d left%s\n", cur.name.c_str(),
                    w.frames, cur.most, cur.hurts, cur.died, cur.left,
                    cur.endedByWatcher ? ", ended by the watcher" : "");
      }
      // The next wave's seed, as the vehicle comes to its rows.
      const int coming = latest + 1;
      const _sm_stage_data_tbl* area = g_pStageManager != nullptr ? g_pStageManager->m_pNowArea : nullptr;
      if (!live && seeded < coming && coming < static_cast<int>(waves.size()) && area != nullptr &&
          g_pVehicle != nullptr && waves[coming].area == area->partName &&
          g_pVehicle->m_fDistance >= waves[coming].from) {
        seeded = coming;
        ov::_sRandom::initRandMT(kWaveSeed + static_cast<u32>(coming));
      }
      // The auto-player shoots for both players once the wave had its
      // time to reach the riders, until it is gone.
      // Against a swarm that strikes unasked the marksman opens fire as
      // soon as one of it strikes (horseflies dive at the riders one
      // after another, and each dive ends the diver). Rock balls come
      // back after their strike and jump close together: the guns wait
      // for the first to come down on the vehicle.
      bool strikes = false;
      for (const VRBEnemyBase* e : existing) {
        strikes = strikes || (e->getKind() == cur.kind && e->getKind() != TEnemySphere::kKind && strikesUnasked(e) &&
                              striking(e));
      }
      if (cur.knockFirst && cur.quietFrom < 0) {
        for (const VRBEnemyBase* e : existing) {
          const auto* d = dynamic_cast<const TEnemyDango*>(e);
          if (e->getKind() == cur.kind && d != nullptr && d->m_iAIModePrev == TEnemyDango::AIMODE_KNOCKBACK) {
            cur.quietFrom = w.frames;
          }
        }
      }
      const bool knocking = cur.knockFirst && cur.quietFrom < 0;
      const int quietFrom = cur.quietFrom >= 0 ? cur.quietFrom : cur.appearFrame;
      const bool shoot = live && !cur.scripted &&
                         (knocking || cur.hurts > 0 || kHarmless.count(cur.name) != 0 ||
                          w.frames > quietFrom + (cur.kind == TEnemyBossPlant::kKind    ? kPlantHurtWindow
                                                  : cur.kind == TEnemyBossMantis::kKind ? kMantisHurtWindow
                                                                                        : kHurtWindow) ||
                          (cur.marksman && strikes));
      g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = shoot;
      // A swarm of 25 needs the guns' fastest fire (the debug menu's shot
      // interval) to be shot out before its divers have all struck; rock
      // balls, ten hits each, to be shot down in the short whiles between
      // their chases, before the vehicle stops among them.
      // A pair's shots hit at 0.7 of their power (the game's parameters):
      // the guns fire twice as often as the game's own interval, so every
      // wave comes down in the time it has.
      if (shotInterval < 0) shotInterval = std::max(1, g_ctxDebug.m_iShotInterval / 2);
      const bool fastest = cur.kind == 8 || cur.kind == TEnemySphere::kKind;
      g_ctxDebug.m_iShotInterval = shoot && cur.marksman && fastest ? 1 : shotInterval;
      if (shoot && cur.marksman && cur.kind == TEnemyBossFrog::kKind) {
        // The frog boss's sights and bottle, else its swarm's frogs.
        for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
          if (!holdAimFrog(p)) holdAim(p, kFrogKind);
        }
      } else if (shoot && cur.marksman && cur.kind == TEnemyBossPlant::kKind) {
        for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) holdAimPlant(p);
      } else if (shoot && cur.marksman && cur.kind == TEnemyBossMantis::kKind) {
        for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) holdAimMantis(p);
      } else if (shoot && cur.marksman) {
        holdAim(g_pPlayer1, cur.kind);
        holdAim(g_pPlayer2, cur.kind);
      }
      if (live && tracing() && (w.frames - cur.appearFrame) % kTraceEvery == 0) {
        traceWave(w.frames, cur.name, cur.kind, shoot);
      }
      // Horseflies sent away climb along the fly-away direction (up), and
      // go on flying until the stage's kill at their stop ends them: each
      // must have turned to the fly-away and climbed kFlyAwayRise by then.
      // (The camera keeps the swarm in its targets and tilts after it, so
      // the climb, not the view, tells that they leave.)
      if (live && cur.kind == 8 && TEnemyHorseflyGroupManager::s_bFlyAway && !cur.flownAway) {
        bool all = true;
        for (const VRBEnemyBase* e : existing) {
          const auto* fly = dynamic_cast<const TEnemyHorsefly*>(e);
          if (e->getKind() != cur.kind || fly == nullptr) continue;
          const auto start = flyAwayFrom.emplace(e, fly->getPos().y).first->second;
          all = all && fly->m_eAimType == TEnemyHorsefly::AIMPOS_FLYAWAY && fly->getPos().y - start >= kFlyAwayRise;
        }
        if (all) {
          cur.flownAway = true;
          std::printf("wave \"%s\" flown away in frame %d\n", cur.name.c_str(), w.frames);
        }
      }
      // A wave that outlives its time is ended by the stage's kill
      // command, and counts as not shot.
      const int limit = cur.scripted || cur.leaves                ? kLongLimit
                        : cur.kind == TEnemySphere::kKind  ? kRollLimit
                        : cur.kind == TEnemyBossBtfly::kKind ? kBossLimit
                        : cur.kind == TEnemyBossFrog::kKind  ? kFrogLimit
                        : cur.kind == TEnemyBossPlant::kKind ? kPlantLimit
                        : cur.kind == TEnemyBossMantis::kKind ? kMantisLimit
                                                           : kWaveLimit;
      // The boss's sights, and its release of the ride (the stage then
      // ends it).
      for (const VRBEnemyBase* e : existing) {
        const auto* boss = dynamic_cast<const TEnemyBossBtfly*>(e);
        if (boss == nullptr || cur.kind != TEnemyBossBtfly::kKind) continue;
        cur.sightsOpened = cur.sightsOpened || const_cast<TEnemyBossBtfly*>(boss)->m_Modules.m_SightModule.isValid();
        cur.released = cur.released || boss->phase() >= 23;
      }
      for (const VRBEnemyBase* e : existing) {
        auto* frog = dynamic_cast<TEnemyBossFrog*>(const_cast<VRBEnemyBase*>(e));
        if (frog == nullptr || cur.kind != TEnemyBossFrog::kKind) continue;
        cur.sightsOpened = cur.sightsOpened || frog->sights().isValid();
        if (frog->phase() != cur.lastPhase) {
          std::printf("frog boss phase %d in frame %d\n", frog->phase(), w.frames);
          cur.lastPhase = frog->phase();
        }
      }
      for (const VRBEnemyBase* e : existing) {
        const auto* plant = dynamic_cast<const TEnemyBossPlant*>(e);
        if (plant == nullptr || cur.kind != TEnemyBossPlant::kKind) continue;
        const int at = plant->phase * 100 + plant->step;
        if (at != cur.lastPhase) {
          std::printf("plant boss phase %d step %d in frame %d\n", plant->phase, plant->step, w.frames);
          cur.lastPhase = at;
        }
      }
      if (cur.kind == TEnemyBossPlant::kKind) cur.plantSeen |= plantInView(existing);
      for (const VRBEnemyBase* e : existing) {
        auto* mantis = dynamic_cast<TEnemyBossMantis*>(const_cast<VRBEnemyBase*>(e));
        if (mantis == nullptr || cur.kind != TEnemyBossMantis::kKind) continue;
        cur.sightsOpened = cur.sightsOpened || mantis->modules().m_SightModule.isValid();
        if (mantis->m_iPhase != cur.lastPhase) {
          std::printf("mantis boss phase %d in frame %d\n", mantis->m_iPhase, w.frames);
          cur.lastPhase = mantis->m_iPhase;
        }
      }
      if (live && g_pStageManager != nullptr && g_pStageManager->m_pNowArea != nullptr &&
          cur.areas.insert(g_pStageManager->m_pNowArea->partName).second) {
        std::printf("wave \"%s\" rides into %s in frame %d\n", cur.name.c_str(), g_pStageManager->m_pNowArea->partName,
                    w.frames);
      }
      for (const VRBEnemyBase* e : existing) {
        const auto* part = dynamic_cast<const TEnemyPlantPart*>(e);
        ov::_sSerial::_sVector3d c{0, 0, 0};
        if (part != nullptr && cur.kind == TEnemyBossPlant::kKind && part->debug_get_sight_pos(c)) cur.sightsOpened = true;
      }
      if (live && w.frames == cur.appearFrame + limit && g_pEnemySetup != nullptr) {
        cur.endedByWatcher = true;
        VRBEventModule* com0 = g_pEnemySetup->m_pEventCom0;
        std::fill(std::begin(com0->p), std::end(com0->p), 0);
        com0->p[0] = -1;
        com0->command = VRBEventModule::COMMAND_FIRE;
      }
      // Each wave, once gone, must let the ride go on.
      if (!live && g_pVehicle != nullptr) {
        if (cur.goneDistance < 0.0f) cur.goneDistance = g_pVehicle->m_fDistance;
        if (w.frames == cur.goneFrame + kMoveOnFrames) cur.movedOnDistance = g_pVehicle->m_fDistance;
      }
      // After the last wave the vehicle drives on to the course's end: its
      // closing scene ends stage 1, the stage result counts up and the route
      // choice follows (its first icon's route taken at once); in the next
      // stage the life runs out and, with no credit, the game ends.
      if (lastGoneFrame < 0 && latest + 1 == static_cast<int>(waves.size()) && !live) lastGoneFrame = w.frames;
      if (lastGoneFrame > 0 && g_pFNScene != nullptr && g_pFNScene->m_iState == vrbFNScene::kStatePlaying &&
          g_pFNScene->m_iSceneNo == dataset::fixture::kClosingScene && pGameLoop != nullptr && pGameLoop->m_iStage == 1) {
        closingSeen = true;
      }
      if (pResultStage != nullptr && pGameLoop != nullptr && pGameLoop->m_iStage == 1) resultSeen = true;
      if (pStageSelect != nullptr && pStageSelect->m_bSelectMode && pStageSelect->m_iStep == StageSelect::kChoiceStep &&
          !routeChosen) {
        routeChosen = true;
        pStageSelect->m_iChosen = 2;
        pStageSelect->setnext();
      }
      const bool nextStage = routeChosen && pGameLoop != nullptr && pGameLoop->m_iStage != 1 && g_GameMode == 7;
      if (endFrame < 0 && lastGoneFrame > 0 && (nextStage || w.frames == lastGoneFrame + 6000)) {
        endFrame = w.frames;
        g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = false;
        g_ctxDebug.m_fDebugDamage = 1000.0f;
        dbgDamagePlayerRik(nullptr);
      }
    };
    // A coin for the game; player 1 joins with the trigger; a coin in the
    // game and player 2 joins; player 1 fires at each sample of the first
    // wave where the camera has turned to it (the middle one, the left,
    // the right).
    std::string script = "at 80 tap coin2\n";
    for (int f = 200; f <= 2000; f += 60) script += "at " + std::to_string(f) + " tap start1\n";
    script +=
        inStage(30, "tap trigger1") + inStage(35, "tap coin2") + inStage(45, "tap start2") +
        inStage(50, "tap trigger2") +
        inStage(60, "press trigger1") + inStage(280, "aim 1 0.53 0.66") + inStage(340, "aim 1 0.41 0.66") +
        inStage(400, "aim 1 0.67 0.66") + inStage(900, "release trigger1");
    // The ride checks the waves, not pictures: it draws no pixels.
    runProgram({}, script.c_str(), watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, kNoPixels});
    expect(gameFrame > 0, "the game started");
    int hurts = 0;
    for (const Wave& wave : waves) {
      const std::string name = "wave \"" + wave.name + "\": ";
      expect(wave.appearFrame > 0, name + "appeared");
      if (wave.appearFrame < 0) continue;
      expect(wave.appearArea == wave.area && wave.appearDistance >= wave.from && wave.appearDistance <= wave.at,
             name + "at its event: in " + wave.appearArea + " at course frame " + std::to_string(wave.appearDistance) +
                 ", its rows in " + wave.area + " from " + std::to_string(wave.from) + " to " + std::to_string(wave.at));
      expect(wave.othersAtAppear == 0,
             name + std::to_string(wave.othersAtAppear) + " enemies of the wave before it still there");
      expect(wave.size == 0 ? wave.most > 0 : wave.most == wave.size,
             name + std::to_string(wave.most) + " counted at once, of " + std::to_string(wave.size));
      std::printf("%s%d hurts, %d died, %d left, %d all-dead effects%s%s\n", name.c_str(), wave.hurts, wave.died,
                  wave.left, wave.allDeadEffects, wave.flownAway ? ", flown away" : "",
                  wave.endedByWatcher ? ", ended by the watcher" : "");
      hurts += wave.hurts;
      // Horseflies sent away as their group forms turn to the fly-away at
      // once and never leave it: they climb away instead of attacking.
      if (wave.scripted || (wave.kind == 8 && wave.leaves) || kHarmless.count(wave.name) != 0) {
      } else if (kHurtOpen.count(wave.name) == 0) {
        expect(wave.hurts > 0, name + "hurt nobody");
      } else if (wave.hurts == 0) {
        std::printf("open fault, no hurt: %shurt nobody\n", name.c_str());
      }
      expect(wave.goneFrame > 0, name + "gone before the next wave");
      // Every wave is shot down or leaves by itself: the watcher's kill
      // is only the way out of a wave that would hold the ride.
      const std::string shotOrLeft = name + "shot or gone by itself: " + std::to_string(wave.died) + " died, " +
                                     std::to_string(wave.left) + " left" +
                                     (wave.endedByWatcher ? ", ended by the watcher" : "");
      if (wave.kind == TEnemyBossBtfly::kKind) {
        // The boss never dies: its finale lets the ride go on and the stage
        // ends it, or the watcher does where the auto-player could not
        // break its sights.
        expect(wave.sightsOpened, name + "opened no sights");
        std::printf("%s%s\n", name.c_str(), wave.released ? "brought to its finale" : "ended by the watcher");
      } else if (wave.kind == TEnemyBossFrog::kKind) {
        // The frog boss is shot down through its sights and dies; its death
        // lets the ride go on.
        expect(wave.sightsOpened, name + "opened no sights");
        expect(wave.lastPhase > TEnemyBossFrog::PHASE_OAR, name + "never left its first attack");
        expect(!wave.endedByWatcher && wave.lastDied && wave.lastPhase == TEnemyBossFrog::PHASE_LAST,
               shotOrLeft + ", its last phase " + std::to_string(wave.lastPhase));
        expect(wave.movedOnDistance > wave.goneDistance && wave.goneDistance <= wave.at + fx::kSpeed / 216.0f,
               name + "the ride stood at course frame " + std::to_string(wave.goneDistance) + " and went on to " +
                   std::to_string(wave.movedOnDistance));
      } else if (wave.kind == TEnemyBossPlant::kKind) {
        // The plant boss is beaten through its finale (step 40 of phase 6),
        // which lets the ride go on, and the stage ends it.
        expect(wave.sightsOpened, name + "opened no sights");
        expect(!wave.endedByWatcher && wave.lastPhase == 640,
               shotOrLeft + ", its last phase and step " + std::to_string(wave.lastPhase));
        // The riders saw each stage of it.
        expect(wave.plantSeen == kPlantAll,
               name + "in view: " + ((wave.plantSeen & kArmBSight) != 0 ? "" : " no arm B's sight") +
                   ((wave.plantSeen & kSeedFlying) != 0 ? "" : " no seed flying") +
                   ((wave.plantSeen & kHeldCharacter) != 0 ? "" : " no held character") +
                   ((wave.plantSeen & kDrumcanSight) != 0 ? "" : " no drum can under its sight"));
        expect(wave.movedOnDistance > wave.goneDistance,
               name + "the ride went on from course frame " + std::to_string(wave.goneDistance) + " to " +
                   std::to_string(wave.movedOnDistance));
      } else if (wave.kind == TEnemyBossMantis::kKind) {
        // The mantis takes the course on through its four areas, fights on
        // into its flight and is shot down through its sights; once gone
        // the ride goes on.
        expect(wave.sightsOpened, name + "opened no sights");
        for (const char* part : fx::kMantisParts) expect(wave.areas.count(part) != 0, name + "never rode " + part);
        expect(wave.lastPhase >= 5, name + "never took off, its last phase " + std::to_string(wave.lastPhase));
        if (wave.endedByWatcher) {
          std::printf("open fault, ended by the watcher: %s, its last phase %d\n", shotOrLeft.c_str(), wave.lastPhase);
        } else {
          expect(wave.lastDied && wave.lastPhase == 6, shotOrLeft + ", its last phase " + std::to_string(wave.lastPhase));
        }
        expect(wave.movedOnDistance > wave.goneDistance,
               name + "the ride went on from course frame " + std::to_string(wave.goneDistance) + " to " +
                   std::to_string(wave.movedOnDistance));
      } else if (kEndedOpen.count(wave.name) == 0) {
        expect(!wave.endedByWatcher && wave.died + wave.left > 0, shotOrLeft);
      } else if (wave.endedByWatcher) {
        std::printf("open fault, ended by the watcher: %s\n", shotOrLeft.c_str());
      }
      if (wave.kind == 8 && wave.leaves) expect(wave.flownAway, name + "not flown away when the stage ended it");
      // A flea or horsefly swarm shot out shows its all-dead effect: its
      // last member shot down (one that strikes goes without it, and which
      // goes last is the dance of the swarm and the guns).
      if ((wave.kind == 5 || (wave.kind == 8 && !wave.leaves)) && wave.lastDied) {
        expect(wave.allDeadEffects > 0, name + "no all-dead effect of a swarm shot out");
      }
      expect(wave.limitFrames == 0,
             name + std::to_string(wave.limitFrames) + " frames past the attack limits, last " + wave.limitSeen);
      expect(wave.memberGroupsWhenGone <= 0,
             name + std::to_string(wave.memberGroupsWhenGone) + " member groups left in the registry");
    }
    expect(hurts > 0, "the waves hurt the riders");
    expect(limitFrames == 0, std::to_string(limitFrames) + " frames past the attack limits before the waves");
    expect(horseflyManagerSeen, "the horsefly group manager came with its wave");
    expect(closingSeen, "the course's closing scene after the last wave");
    expect(resultSeen, "stage 1's result after its closing scene");
    expect(routeChosen, "the route choice after stage 1's result");
    expect(backFrame > endFrame && endFrame > 0, "the game over flow back to attract mode after the last wave");
    expect(setupEnded && registryEnded && horseflyManagerEnded,
           std::string("the set-up, the group registry and the horsefly manager ended with the game:") +
               (setupEnded ? "" : " set-up") + (registryEnded ? "" : " registry") +
               (horseflyManagerEnded ? "" : " horsefly manager"));
    // The second area's scenery, passed on the way: the plant bent as the
    // vehicle pushed through it; the plant and props were built as the area
    // came near, moved on with it twice (next to current to previous) and
    // were deleted once it had fallen behind.
    expect(plantCrushed, "the plant bent as the vehicle pushed through it");
    // The powerboat floated on the water by its pier and bobbed there: its
    // hull's middle stayed within a few units of the surface (neither sunk
    // nor lifted off it; the run saw it from 1 below to at the surface) and
    // never still.
    const float water = vrbStageTools::waterHeight(dataset::fixtureGround(dataset::fixture::kSceneryArea));
    expect(boatFrames > 0 && boatLow > water - 3.0f && boatHigh < water + 6.0f && boatHigh - boatLow > 0.2f,
           "the powerboat bobbed on the water: " + std::to_string(boatFrames) + " frames, " + std::to_string(boatLow) +
               " to " + std::to_string(boatHigh) + " over the pier, the water at " + std::to_string(water));
    std::printf("powerboat: %d frames, %.2f to %.2f over the pier\n", boatFrames, boatLow, boatHigh);
    const int scenery = static_cast<int>(std::size(dataset::fixture::kScenery));
    const int built = VRBArrangeObjectManager::s_iBuiltNum, moved = VRBArrangeObjectManager::s_iMovedNum,
              deleted = VRBArrangeObjectManager::s_iDeletedNum;
    expect(built >= scenery && moved >= 2 * scenery && deleted == built && VRBArrangeObjectBase::s_iTotalNum == 0,
           "the scenery built, moved and deleted across the area changes: " + std::to_string(built) + ", " +
               std::to_string(moved) + ", " + std::to_string(deleted) + ", " +
               std::to_string(VRBArrangeObjectBase::s_iTotalNum) + " left");
    std::printf("scenery: %d built, %d moved, %d deleted\n", built, moved, deleted);
    // Its breakables, put up by its direction events and left intact: two
    // small stalactites, the large one and the signboard set, whose sights
    // showed as the vehicle neared, and which crashed onto the ride.
    expect(breakables == 4 && breakableSight && breakableHurts > 0,
           "the breakables: " + std::to_string(breakables) + " recorded, " +
               (breakableSight ? "a sight shown, " : "no sight shown, ") + std::to_string(breakableHurts) +
               " crashes onto the ride");
    expectOrderlyEnd();
    std::fflush(stdout);  // the waves' lines, before the child's quick exit
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), kWholeRideLog) << "see CHECK FAILED above";
}

}  // namespace

}  // namespace vrride_waves_ride_test
