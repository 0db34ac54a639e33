// The attract demo's auto-player against test enemies of the enemy
// registry, with the ride camera at the origin looking down -z (tan(fov /
// 2) = 1, aspect 4/3) in a 1360 x 768 window and the seeded generator.
#include "game/player/tests/PlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/player/SightBase.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/ActionSequence.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjOso.h"
#include "game/object/OsoSight.h"
#include "game/screens/GameParam.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/shell/debug/DebugContext.h"

namespace auto_player_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

// No task part of its own: the base is a task already.
struct NoTask {};

// A test species on a boss base: the module container of the test enemies
// (a boss's on a boss base), placed at the matrix's translation; its own
// task part unless the base has one.
template <class Base>
class Species : public Base,
                public std::conditional_t<std::is_base_of_v<ov::_sTask, Base>, NoTask, _acpTask<Species<Base>>> {
  using Modules =
      std::conditional_t<std::is_base_of_v<VRBEnemyBossBase, Base>, VRBEnemyBossModules, VRBEnemyModules>;

 public:
  Species(int kind, const _sMatrix34& m) : m_Collision(initBase()), m_Modules(this) {
    m_Modules.init();
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(kind);
    m_Collision.init({enemytest::TTestEnemy::kSphereRadius, enemytest::TTestEnemy::kSphereType});
    m_mtxWorld = m;
    m_Collision.initMatrixPtr(&m_mtxWorld, 0);
    m_Modules.m_MoveModule.m_vPos = {m.m[0][3], m.m[1][3], m.m[2][3]};
  }
  VRBEnemyCollisionNoModelModule m_Collision;
  Modules m_Modules;
  _sMatrix34 m_mtxWorld = _sMatrix34::unit;

 private:
  VRBEnemyBase* initBase() {
    this->m_pModules = nullptr;
    VRBEnemyBase::init();
    return this;
  }
};

_sMatrix34 at(const _sVector3d& p) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  return m;
}

// One sight following m, switched on, at m's translation.
void show(VRBSightBase& set, _sMatrix34* m) {
  set.init(m);
  set.setON();
  set.sights[0].pos = {m->m[0][3], m->m[1][3], m->m[2][3]};
}

class AutoPlayer : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    acpCameraManager& cameras = *m_main.m_pCameraManager;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(kPi / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    new_EnemyManager();
  }
  void TearDown() override {
    g_pActionSequence = nullptr;
    g_ctxDebug.m_bAutoPlayOption = false;
    g_GameParam = _cGameParam();
    delete_EnemyManager();
    PlayerRig::TearDown();
  }
  // A sequence taking its input with a trial of `kind` and the request
  // words, as the controller publishes them.
  vrbActionSequence& runAction(int kind, int request1 = 0, int request2 = 0) {
    g_pActionSequence = &m_sequence;
    m_sequence.m_iRunState = vrbActionSqBase::STATE_INPUT;
    m_sequence.m_iActionKind = kind;
    m_sequence.m_iRequest[0] = request1;
    m_sequence.m_iRequest[1] = request2;
    return m_sequence;
  }
  vrbActionSequence m_sequence;
  enemytest::TTestEnemy* enemy(const _sVector3d& p, int kind = 3) { return new enemytest::TTestEnemy(kind, at(p)); }
  template <class Base>
  Species<Base>* boss(const _sVector3d& p, int kind) {
    return new Species<Base>(kind, at(p));
  }
  // A plant part of the kind, woken at p with no boss (its task never runs
  // here).
  static VRBEnemyBase* plantPart(int kind, const _sVector3d& p) {
    const _sMatrix34 m = at(p);
    switch (kind) {
      case 25: {
        auto* arm = static_cast<TEnemyPlantArmA*>(new_EnemyPlantArmA(m, nullptr, nullptr, -1, 0));
        arm->world_matrix = m;
        set_wakeup_child_arm_a(arm, -1);
        return arm;
      }
      case 27: {
        auto* flower = static_cast<TEnemyPlantFlowerL*>(new_EnemyPlantFlowerL(m, nullptr, nullptr, -1, 0));
        flower->world_matrix = m;
        set_wakeup_child_flower_l(flower, 0);
        return flower;
      }
      default: {
        auto* flower = static_cast<TEnemyPlantFlowerS*>(new_EnemyPlantFlowerS(m, nullptr, nullptr, -1, 0));
        flower->world_matrix = m;
        set_wakeup_child_flower_s(flower, 0);
        return flower;
      }
    }
  }
  // Ends an enemy's task at once.
  static void end(VRBEnemyBase* e) { dynamic_cast<ov::_sTask*>(e)->terminate(); }
  static _sVector3d search(const acpPlayer& p, bool second = false) {
    _sVector3d t{0, 0, 1};
    bool sided = false;
    if (!p.autoSearch(second, false, &t, &sided)) return {0, 0, 1};
    return t;
  }
};

void expectAt(const _sVector3d& got, const _sVector3d& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

TEST_F(AutoPlayer, TheFirstEnemyInFrontIsKeptUnlessOneMuchNearerLiesOnThePlayersSide) {
  const acpPlayer& one = *g_pPlayer1;
  const acpPlayer& two = *g_pPlayer2;
  expectAt(search(one), {0, 0, 1});  // nobody
  enemy({0, 0, 5});                  // behind the camera
  enemy({0, 0, -2});                 // too close
  enemy({0, 0, -100});
  expectAt(search(one), {0, 0, -100});
  enemy({-20, 0, -95});  // nearer by 5 only
  enemy({-90, 0, -80});  // outside the cone
  expectAt(search(one), {0, 0, -100});
  expectAt(search(one, true), {-20, 0, -95});  // the second pass takes any nearer one
  enemy({20, 0, -60});                         // player 2's side
  expectAt(search(one), {0, 0, -100});
  expectAt(search(two), {20, 0, -60});
  enemy({-30, 0, -50});
  expectAt(search(one), {-30, 0, -50});
  // A dead one and the kinds without a point of their own are not targets.
  enemy({-10, 0, -20})->setLife(0);
  enemy({-10, 0, -20}, 24);
  enemy({-10, 0, -20}, 28);
  expectAt(search(one), {-30, 0, -50});
}

TEST_F(AutoPlayer, BossesOfferTheirSightsTheirPropsOrTheirPartsTargetPoints) {
  const acpPlayer& one = *g_pPlayer1;
  // Each case alone in the registry, the centre at (0, 0, -100).
  _sMatrix34 prop = at({-20, 5, -50});
  struct Case {
    const char* what;
    int kind;
    bool sightOn, propShown, partPoint;
    _sVector3d want;
  };
  const _sVector3d centre{0, 0, -100}, sight{-30, 0, -60}, propAt{-20, 5, -50}, none{0, 0, 1};
  const Case cases[] = {
      {"a boss shows a sight", 20, true, false, false, sight},
      {"a boss without sights", 22, false, false, false, centre},
      {"the frog's gas bomb over its sight", 21, true, true, false, propAt},
      {"the frog's bomb hidden", 21, true, false, false, sight},
      {"the plant boss's own sight over the drum can", 24, true, true, false, sight},
      {"the plant boss's drum can", 24, false, true, false, propAt},
      {"the plant boss with nothing", 24, false, false, false, none},
      {"a plant arm's target point", 25, false, false, true, propAt},
      {"a flower without one", 27, false, false, false, centre},
      {"the small flower", 28, false, false, false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjOsoGasbombe& bomb = *new_ObjOsoGasbombe_BossFrog(-1);
    TObjOsoDrumcan& can = *new TObjOsoDrumcan("none.efo", 7.0f);
    show(bomb.m_Sight, &prop);
    show(*can.m_pSight, &prop);
    bomb.m_Sight.sights[0].on = can.m_pSight->sights[0].on = c.propShown;
    VRBEnemyBase* made = nullptr;
    VRBEnemySightModule* sights = nullptr;
    if (c.kind == 21) {
      auto* frog = new TEnemyBossFrog(at(centre), nullptr);
      frog->m_ulGasbombeHandle = static_cast<u32>(bomb.m_iID);
      made = frog;
      sights = &frog->m_pBossModules->m_SightModule;
    } else if (c.kind == 24) {
      auto* plant = new TEnemyBossPlant(at(centre), nullptr);
      // It stands at its own spot of the stage: moved to the centre here.
      plant->modules.m_MoveModule.m_vPos = centre;
      plant->drumcan_id = static_cast<u32>(can.m_iID);
      made = plant;
      sights = &plant->m_pBossModules->m_SightModule;
    } else if (c.kind >= 25) {
      made = plantPart(c.kind, centre);
      if (c.partPoint) {
        auto* part = dynamic_cast<TEnemyPlantPart*>(made);
        part->sight = new VRBSightTimeModule;
        part->sight->init(&prop, 600, 300, 1, true, 1);
        part->sight->setON();
      }
    } else {
      auto* b = boss<VRBEnemyBossBase>(centre, c.kind);
      made = b;
      sights = &b->m_pBossModules->m_SightModule;
    }
    if (sights != nullptr) {
      sights->init(&prop);
      sights->sights[0].offset = {-30, 0, 40};
      if (c.sightOn) sights->setON();
    }
    expectAt(search(one), c.want);
    can.setTerminate(true);  // before the plant boss, which ends its drum
    end(made);
    bomb.setTerminate(true);
  }
  // A boss's set that is on but shows no sight gives the centre.
  auto* b = boss<VRBEnemyBossBase>(centre, 20);
  VRBEnemySightModule& sights = b->m_pBossModules->m_SightModule;
  sights.init(&prop);
  sights.setON();
  sights.sights[0].on = false;
  EXPECT_EQ(sights.getEnableSight(), nullptr);
  expectAt(search(one), centre);
}

TEST_F(AutoPlayer, AHeldPlayerMakesTheAutoPlayerPressABossSightOneFrameInTen) {
  _sMatrix34 m = at({0, 0, -100});
  VRBEnemySightModule& sights = boss<VRBEnemyBossBase>({0, 0, -100}, 20)->m_pBossModules->m_SightModule;
  show(sights, &m);
  const acpPlayer& one = *g_pPlayer1;
  for (int i = 0; i < 50; ++i) search(one);
  EXPECT_EQ(sights.scaleStep, 0) << "nobody held";
  // One draw a search while player 2 is held; the seeded generator's draws
  // predicted by a twin.
  g_pPlayer2->kidnapped = 1;
  ov::_sRandom::initRandMT(5489u);
  std::mt19937 twin(5489u);
  int want = 0;
  for (int i = 0; i < 500; ++i) {
    search(one);
    want += twin() % 10 == 0 ? 1 : 0;
  }
  EXPECT_EQ(sights.scaleStep, want);
  EXPECT_GT(want, 25);
  g_pPlayer2->kidnapped = 0;
}

TEST_F(AutoPlayer, TheLastShownScenerySightWinsOverEnemies) {
  const acpPlayer& one = *g_pPlayer1;
  VRBEnemyBase* other = enemy({-30, 0, -50});
  auto* scenery = new VRBOsoManager;
  _sMatrix34 rock = at({40, 0, -80}), board[3] = {at({1, 0, -90}), at({2, 0, -90}), at({3, 0, -90})};
  {
    auto& stalactite = *new TOsoShounyu(0, VRBOso::TYPE_DAINYU, at({40, 0, -80}));
    auto& signs = *new TOsoKanban(1, VRBOso::TYPE_KANBAN);  // no arrangement: no sights of its own
    ASSERT_EQ(scenery->getOsoNum(), 2);
    {
      SCOPED_TRACE("no sight shown");
      expectAt(search(one), {-30, 0, -50});
    }
    show(stalactite.m_Sight, &rock);
    {
      SCOPED_TRACE("on the other player's side too");
      expectAt(search(one), {40, 0, -80});
    }
    for (int i = 0; i < 3; ++i) show(signs.m_Sight[i], &board[i]);
    signs.m_Sight[2].sights[0].on = false;  // hidden
    signs.m_Sight[1].valid = false;         // not valid
    {
      SCOPED_TRACE("the last valid, shown one");
      expectAt(search(one), {1, 0, -90});
    }
    // Nothing else at all: the scenery is still a target.
    end(other);
    expectAt(search(one), {1, 0, -90});
    stalactite.terminate();
    signs.terminate();
  }
  EXPECT_EQ(scenery->getOsoNum(), 0) << "gone with the breakables";
  expectAt(search(one), {0, 0, 1});
  scenery->terminate();
  EXPECT_EQ(g_pOsoManager, nullptr);
}

TEST_F(AutoPlayer, BurstsAndPausesLastWithinTheirBounds) {
  enemy({0, 0, 10});  // enemies exist, none in front
  acpPlayer& p = *g_pPlayer1;
  std::vector<int> bursts, pauses;
  int run = 0;
  bool last = false;
  for (int i = 0; i < 3000; ++i) {
    p.autoPlayer();
    const bool on = p.trigger != 0;
    if (i > 0 && on != last) {
      (last ? bursts : pauses).push_back(run);
      run = 0;
    }
    ++run;
    last = on;
  }
  ASSERT_GT(bursts.size(), 5u);
  pauses.erase(pauses.begin());  // the first pause starts from the cleared counter
  for (int b : bursts) EXPECT_TRUE(b >= 30 && b <= 179) << b;
  for (int q : pauses) EXPECT_TRUE(q >= 5 && q <= 59) << q;
}

TEST_F(AutoPlayer, TheAimMovesABoundedStepTowardTheJitteredTarget) {
  enemy({20, -10, -60});
  acpPlayer& p = *g_pPlayer2;
  // The enemy's sprite point: x = 680 + 512 x 20 / 80, y = 384 + 384 x 10 / 60.
  const float tx = 680 + 128, ty = 384 + 64;
  p.screenX = 600;
  p.screenY = 200;
  p.autoAimCount = 1000;
  for (int i = 0; i < 60; ++i) {
    const float x = p.screenX, y = p.screenY;
    p.autoPlayer();
    EXPECT_LE(std::fabs(p.screenX - x), 10.0f);
    EXPECT_LE(std::fabs(p.screenY - y), 7.0f);
  }
  EXPECT_NEAR(p.screenX, tx, 30.0f);
  EXPECT_NEAR(p.screenY, ty, 30.0f);
  EXPECT_FLOAT_EQ(p.gunX, p.screenX / 1360);
}

TEST_F(AutoPlayer, WithNothingAroundAnArmedPlayerWandersFiring) {
  acpPlayer& p = *g_pPlayer1;
  p.armed = 1;
  std::vector<int> gaps;
  int since = 0;
  float gx = p.autoGoalX, gy = p.autoGoalY;
  bool outside = false;
  for (int i = 0; i < 600; ++i) {
    p.autoPlayer();
    EXPECT_TRUE(p.trigger);
    ++since;
    if (p.autoGoalX != gx || p.autoGoalY != gy) {
      gaps.push_back(since);
      since = 0;
      gx = p.autoGoalX;
      gy = p.autoGoalY;
      EXPECT_TRUE(gx >= 50 && gx <= 1310 && gy >= 50 && gy <= 718) << gx << " " << gy;
    }
    // The aim stays inside the game view, the whole window, 32 pixels in,
    // and roams beyond its middle half.
    EXPECT_TRUE(p.screenX >= 32 && p.screenX <= 1360 - 32) << p.screenX;
    outside = outside || p.screenX < 1360 * 0.25f || p.screenX > 1360 * 0.75f;
  }
  EXPECT_TRUE(outside) << "the aim kept to the middle half of the window";
  ASSERT_GT(gaps.size(), 5u);
  gaps.erase(gaps.begin());
  for (int g : gaps) EXPECT_TRUE(g >= 10 && g <= 59) << g;
  // Unarmed it neither fires nor picks goals.
  p.armed = 0;
  p.trigger = 0;
  const int count = p.autoActionCount;
  p.autoPlayer();
  EXPECT_FALSE(p.trigger);
  EXPECT_EQ(p.autoActionCount, count);
}

TEST_F(AutoPlayer, TheAttractDemoDrivesBothPlayersWithoutARunningGame) {
  // As the demo sets them: no game running, buffered input, both in play.
  g_pCoin->flag = false;
  enemy({-20, 0, -60});
  enemy({20, 0, -45});  // more than 10 nearer: player 2 takes it
  for (acpPlayer** slot : PlayerAddr) {
    acpPlayer& p = **slot;
    p.initStage();
    p.status = acpPlayer::STATUS_PLAY;
    p.plsetInputBuffer(true);
    p.screenX = 680;
    p.screenY = 384;
    p.autoAimCount = 1000;
  }
  frames(40);
  for (acpPlayer** slot : PlayerAddr) {
    const acpPlayer& p = **slot;
    EXPECT_TRUE(p.autoStart);
    // Each has gone to its own side: 680 - 512 x 20 / 80 and 680 + 512 x
    // 20 / 60.
    EXPECT_NEAR(p.screenX, p.index == 0 ? 552 : 850.7f, 30.0f) << p.index;
  }
  g_pCoin->flag = true;
}

// The presses into the trial's button, by the running trial's kind: the
// pacing counter counts up and, once due, reloads by the kind's rule and
// presses (a button trial only for the player it asks for, one due time in
// four, in two with the fast presses switch). Nothing else is around, so
// the counter steps once a frame.
TEST_F(AutoPlayer, ActionSequencePressesFollowTheTrialsKindAndPacing) {
  struct Row {
    const char* what;
    int kind, request1, request2, player;
    bool fast;
    paramtest::Difficulty timeRate;  // the time allowance: 0, 3 or -6
    int reloadLo, reloadHi;  // the reload after a due frame; none when hi < lo
    double share;            // of the due frames that press
  };
  const Row rows[] = {
      {"button, player 1 asked", 0, 1, 0, 0, false, {}, -24, -10, 0.25},
      {"button, player 2 asked", 0, 0, 2, 1, false, {}, -24, -10, 0.25},
      {"button, player 1 not asked", 0, 0, 2, 0, false, {}, 0, -1, 0},
      {"button, player 2 with player 1's word", 0, 1, 1, 1, false, {}, 0, -1, 0},
      {"button, fast", 0, 1, 0, 0, true, {}, -9, 0, 0.5},
      {"rapid fire", 1, 0, 0, 1, false, {}, -14, -5, 1},
      {"rapid fire, fast", 1, 0, 0, 0, true, {}, -9, -5, 1},
      {"rapid fire, time allowance 3", 1, 0, 0, 0, false, paramtest::kActionLongest, -17, -5, 1},
      {"rapid fire, time allowance -6", 1, 0, 0, 1, false, paramtest::kActionShortest, -8, -5, 1},
      {"rapid fire, fast, allowance -6 leaves no divisor", 1, 0, 0, 0, true, paramtest::kActionShortest, -5, -5, 1},
      {"timing", 2, 0, 0, 1, false, {}, -29, -20, 1},
      {"aim", 3, 1, 2, 0, false, {}, 0, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runAction(r.kind, r.request1, r.request2);
    g_ctxDebug.m_bAutoPlayOption = r.fast;
    paramtest::putDifficulty(r.timeRate);
    acpPlayer& p = **PlayerAddr[r.player];
    acpPlayer& other = **PlayerAddr[1 - r.player];
    p.autoActionCount = other.autoActionCount = 0;
    int due = 0, pressed = 0, lo = 1000, hi = -1000;
    for (int i = 0; i < 4000; ++i) {
      const int before = p.autoActionCount;
      p.autoPlayer();
      if (p.bufShot) ++pressed;
      if (before + 1 < 0 && r.reloadHi >= r.reloadLo) {
        ASSERT_EQ(p.autoActionCount, before + 1);
        ASSERT_FALSE(p.bufShot) << "pressed while not due";
      } else if (before + 1 >= 0 && r.reloadHi >= r.reloadLo) {
        ++due;
        lo = std::min(lo, p.autoActionCount);
        hi = std::max(hi, p.autoActionCount);
      }
    }
    if (r.reloadHi < r.reloadLo) {
      EXPECT_EQ(pressed, 0);
      EXPECT_EQ(p.autoActionCount, 0) << "no pacing";
      continue;
    }
    EXPECT_EQ(lo, r.reloadLo);
    EXPECT_EQ(hi, r.reloadHi);
    EXPECT_NEAR(static_cast<double>(pressed) / due, r.share, 0.06) << pressed << " of " << due;
    EXPECT_EQ(other.autoActionCount, 0) << "the other player's pacing is its own";
  }
  // A stopped sequence, or one in its lead-in, takes no presses.
  for (const bool stopped : {true, false}) {
    vrbActionSequence& seq = runAction(1);
    seq.m_bStop = stopped;
    if (!stopped) seq.m_iRunState = vrbActionSqBase::STATE_LEAD_IN;
    g_pPlayer1->autoActionCount = 0;
    for (int i = 0; i < 100; ++i) {
      g_pPlayer1->autoPlayer();
      EXPECT_FALSE(g_pPlayer1->bufShot);
    }
    seq.m_bStop = false;
  }
}

// A rapid-fire or timing trial draws its reload with the press: a frame that
// waits for the next press leaves the game's random sequence untouched.
TEST_F(AutoPlayer, ATrialsWaitingFrameTakesNoRandomNumber) {
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    runAction(kind);
    g_ctxDebug.m_bAutoPlayOption = false;
    paramtest::putDifficulty(paramtest::kActionPlain);
    acpPlayer& p = *g_pPlayer1;
    p.autoActionCount = -5;
    p.bufShot = 0;
    ov::_sRandom::initRandMT(5489u);
    std::mt19937 twin(5489u);
    p.autoActionPress();
    EXPECT_EQ(p.autoActionCount, -4);
    EXPECT_FALSE(p.bufShot);
    EXPECT_EQ(ov::_sRandom::getRandMT_U32(), twin()) << "no draw while waiting";
    ov::_sRandom::initRandMT(5489u);
    twin.seed(5489u);
    p.autoActionCount = -1;
    p.autoActionPress();
    EXPECT_TRUE(p.bufShot);
    EXPECT_EQ(p.autoActionCount,
              kind == 1 ? -(5 + static_cast<int>(twin() % 10)) : -(20 + static_cast<int>(twin() % 10)));
  }
}


// Through an action sequence the aim takes steps of half the window, and an
// armed player with nothing around keeps its last goal without firing.
TEST_F(AutoPlayer, InAnActionSequenceTheAimTakesLargeStepsAndDoesNotWander) {
  runAction(3);
  acpPlayer& p = *g_pPlayer2;
  p.armed = 1;
  p.autoGoalX = 700;
  p.autoGoalY = 300;
  p.screenX = 400;
  p.screenY = 700;
  p.autoAimCount = -1000;  // roaming
  for (int i = 0; i < 100; ++i) {
    p.autoPlayer();
    EXPECT_FALSE(p.trigger);
    EXPECT_EQ(p.autoGoalX, 700);
    EXPECT_EQ(p.autoGoalY, 300);
  }
  EXPECT_EQ(p.screenX, 700);
  EXPECT_EQ(p.screenY, 300);
  // A target: the sprite point 808, 448 (as in the bounded-step test) is
  // reached in one frame, jitter and all.
  enemy({20, -10, -60});
  p.screenX = 400;
  p.screenY = 700;
  p.autoAimCount = 1000;
  p.autoPlayer();
  EXPECT_NEAR(p.screenX, 808, 30.0f);
  EXPECT_NEAR(p.screenY, 448, 30.0f);
}

// A target whose point falls off the window runs the search once more, in
// which any nearer enemy replaces it; the press and aim pacing step again
// with that pass.
TEST_F(AutoPlayer, AClampedPointRunsTheSecondPass) {
  // Sprite x = 680 + 384 x / -z.
  enemy({200, 0, -100});  // first in front: x = 1448, clamped
  enemy({-20, 0, -95});   // only 5 nearer: the first pass keeps the first
  acpPlayer& p = *g_pPlayer1;
  expectAt(search(p), {200, 0, -100});
  runAction(2);
  p.screenX = 600;
  p.screenY = 384;
  p.autoAimCount = 1000;
  p.autoActionCount = -1000;
  for (int i = 0; i < 40; ++i) p.autoPlayer();
  EXPECT_EQ(p.autoActionCount, -1000 + 80) << "two steps a frame";
  EXPECT_EQ(p.autoAimCount, 1000 - 80);
  // 680 - 384 x 20 / 95, not the clamped first target.
  EXPECT_NEAR(p.screenX, 599.2f, 30.0f);
  // Without the clamp the pacing steps once.
  p.autoActionCount = -1000;
  end(gEnemyManager_getEnemyBasePtr()->front());
  for (int i = 0; i < 10; ++i) p.autoPlayer();
  EXPECT_EQ(p.autoActionCount, -990);
}

}  // namespace

}  // namespace auto_player_test
