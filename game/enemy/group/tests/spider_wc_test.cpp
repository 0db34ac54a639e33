// The sound-test water spider in the arena over level ground, with the cue
// front end and the sound object's OSQ channels: it stands still facing
// along the world axes, the debug keys of port 1 drive and turn it, its two
// buttons play the sound test's cue and OSQ file where it stands, its kept
// handle follows it, and its handle and channel come back when it goes.
// The angle functions it shares with the bosses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/player/Vehicle.h"
#include "platform/arcade/input/Interface.h"

namespace enemytest {

namespace spider_wc_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using WC = TEnemySpiderWC;

constexpr float kPi = 3.14159265358979f;

_sMatrix34 yawAt(float yaw, const _sVector3d& t) {
  const float c = std::cos(yaw), s = std::sin(yaw);
  return {{{c, 0, s, t.x}, {0, 1, 0, t.y}, {-s, 0, c, t.z}}};
}

class WaterSpiderC : public SpiderBase {
 protected:
  void addSpeciesFiles() override {
    SpiderBase::addSpeciesFiles();
    const SpeciesTables t = tables("tt_water_spider_a.efo", {"j_pelvis", "j_chest"});
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
    for (const VRBEnemyAnimationTable& a : Animation_SpiderWC) {
      bank->add(std::string("system/anim/") + a.file, fixtureAnimationBytes({a.file, 60, "j_pelvis", 0.0f}));
    }
    bank->add(std::string("collision/") + Collision_SpiderWC[0].m_pFileName,
              fixtureCollisionBytes({"wc_chest.pvo", "j_chest", 5.0f}, dir));
  }
  void SetUp() override {
    SpiderBase::SetUp();
    port = _sInterface::getPortInfo(WC::kDebugPort);
    savedPort = *port;
    port->status = port->trigger = 0;
  }
  void TearDown() override {
    *port = savedPort;
    debug_cue_id = 0;
    debug_osq_file_name[0] = 0;
    WC::EnemySpiderWC_Group = WC::EnemySpiderWC_Index = -1;
    endSound();
    SpiderBase::TearDown();
  }
  // The cue front end and the sound object, the arena's camera kept.
  void startSound() {
    acpMain* arena = g_pAcpMain;
    sound = std::make_unique<cuetest::Rig>();
    g_pAcpMain = arena;
  }
  void endSound() {
    if (sound == nullptr) return;
    acpMain* arena = g_pAcpMain;
    sound.reset();
    g_pAcpMain = arena;
  }
  WC* make(const _sMatrix34& m = at(-50, 0, -50)) { return static_cast<WC*>(new_EnemySpiderWC(m, nullptr)); }
  static void end(WC* s) { static_cast<ov::_sTask*>(static_cast<_acpTask<WC>*>(s))->terminate(); }
  // One frame with these switches held (the trigger word: those newly down).
  void frameWith(u32 held, u32 pressed = 0) {
    port->status = held | pressed;
    port->trigger = pressed;
    frame();
    port->status = port->trigger = 0;
  }
  static const _sMatrix34& world(WC* s) { return *s->m_Modules.m_SOModule.getWorldMatrix(0); }
  static _sVector3d pos(WC* s) { return s->m_Modules.m_MoveModule.m_vPos; }
  static void expectYaw(WC* s, float yaw) {
    const _sMatrix34 want = yawAt(yaw, {});
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(world(s).m[r][c], want.m[r][c], 1e-5f) << r << c;
    }
  }

  _sInterface::__sDevInfo* port = nullptr;
  _sInterface::__sDevInfo savedPort{};
  std::unique_ptr<cuetest::Rig> sound;
};

TEST_F(WaterSpiderC, ItsTablesAndSounds) {
  EXPECT_EQ(EnemySpiderWCData.kind, 30);
  EXPECT_STREQ(EnemySpiderWCData.model, "tt_water_spider_a.efo");
  EXPECT_EQ(EnemySpiderWCData.sequenceCount, 3);
  EXPECT_EQ(EnemySpiderWCData.animationCount, 31);
  EXPECT_EQ(EnemySpiderWCData.collisionCount, 1);
  const struct {
    const char* name;
    s32 category, priority, animation, blend;
    bool loop;
  } sequences[] = {{"WAIT", 0, 0, 29, -1, true}, {"DAMAGE_P01", 4, 0x40000, 6, 0, false},
                   {"DEAD_SC01", 5, 0x50000, 20, 0, false}};
  for (int i = 0; i < 3; ++i) {
    const SSequence& sq = *Sequence_SpiderWC[i];
    EXPECT_STREQ(Sequence_SpiderWC_NameTbl[i], sequences[i].name);
    EXPECT_EQ(sq.category, sequences[i].category) << i;
    EXPECT_EQ(sq.priority, sequences[i].priority) << i;
    ASSERT_EQ(sq.stepNum, 1) << i;
    EXPECT_EQ(sq.steps[0].animation, sequences[i].animation) << i;
    EXPECT_EQ(sq.steps[0].speed, 1.0f) << i;
    EXPECT_EQ(sq.steps[0].blend, sequences[i].blend) << i;
    EXPECT_EQ(sq.steps[0].options, nullptr) << i;
    EXPECT_EQ(sq.steps[0].loop.get(), sequences[i].loop) << i;
  }
  const struct {
    int row;
    const char* file;
  } files[] = {{0, "kw_wspa_attack_01aa.ixo"}, {6, "kw_wspa_damage_p01.ixo"}, {9, "kw_wspa_run01.ixo"},
               {13, "kw_wspa_shattack03a.ixo"}, {20, "kw_wspa_shattack05b.ixo"}, {22, "kw_wspa_shattack05d.ixo"},
               {28, "kw_wspa_turn01.ixo"}, {29, "kw_wspa_wait01.ixo"}, {30, "kw_wspa_walk01.ixo"}};
  for (const auto& f : files) EXPECT_STREQ(Animation_SpiderWC[f.row].file, f.file) << f.row;
  std::set<std::string> distinct;
  for (int i = 0; i < Animation_SpiderWC_Size; ++i) {
    distinct.insert(Animation_SpiderWC[i].file);
    EXPECT_FALSE(Animation_SpiderWC[i].mirror.get()) << i;
    EXPECT_EQ("kw_wspa_" + std::string(Anim_SpiderWC_NameTbl[i]) + ".ixo", Animation_SpiderWC[i].file) << i;
  }
  EXPECT_EQ(distinct.size(), 31u);
  EXPECT_STREQ(Collision_SpiderWC[0].m_pFileName, "col_colli_j_chest.pvo");
  EXPECT_STREQ(Collision_SpiderWC[0].m_pJointName, "j_chest");
  const int sizes[kSpiderWCPosTables] = {2, 3, 2, 2, 1, 1};
  for (int g = 0; g < kSpiderWCPosTables; ++g) EXPECT_EQ(pos_table_all[g].count, sizes[g]) << g;
  EXPECT_EQ(pos_table_all[0].positions[0], (_sVector3d{67, -15, -106.8f}));
  EXPECT_EQ(pos_table_all[5].positions[0], (_sVector3d{95, 0, -470}));

  WC* s = make();
  using SM = VRBEnemySoundModule;
  const struct {
    int item;
    int code;
  } sounds[] = {{0, 0x12f4205}, {1, -1}, {2, 0xff4206}, {3, -1}, {4, -1}, {5, 0xff4209},
                {6, 0xff4209}, {7, 0xff4209}, {8, -1}, {11, -1}, {13, -1}};
  for (const auto& c : sounds) EXPECT_EQ(s->getSoundCodeFunc(static_cast<SM::ITEM_SE>(c.item)), c.code) << c.item;
  std::set<int> deaths;
  ov::_sRandom::initRandMT(3);
  for (int i = 0; i < 32; ++i) deaths.insert(s->getSoundCodeFunc(static_cast<SM::ITEM_SE>(12)));
  EXPECT_EQ(deaths, (std::set<int>{0x432420e, 0x432420f}));
  end(s);
}

// Made with a turned matrix it faces along the world axes where the matrix
// put it, and without input it stays there.
TEST_F(WaterSpiderC, ItFacesAlongTheWorldAxesAndStandsStill) {
  WC* s = make(yawAt(0.7f, {-50, 0, -40}));
  EXPECT_EQ(s->getKind(), 30);
  EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLife, 60.0f);
  EXPECT_EQ(s->position, (_sVector3d{-50, 0, -40}));
  EXPECT_EQ(s->rotation, _sMatrix34::unit);
  EXPECT_NE(s->m_Collision.m_CheckModule.m_iType & WC::kWaterSurface, 0);
  EXPECT_TRUE(s->m_Modules.m_SOModule.m_bRootMotionOff);
  expectYaw(s, 0.0f);
  frames(30);
  expectYaw(s, 0.0f);
  EXPECT_NEAR(pos(s).x, -50.0f, 1e-5f);
  EXPECT_NEAR(pos(s).z, -40.0f, 1e-5f);
  EXPECT_NEAR(s->position.x, -50.0f, 1e-5f);
  EXPECT_NEAR(s->position.z, -40.0f, 1e-5f);
  EXPECT_EQ(s->angle, _sVector3d::zero);
  end(s);
}

// The keys move it 1 a frame along its own facing and, with 0x100, turn it
// 1/16 a frame about its place; the pitch keys do nothing.
TEST_F(WaterSpiderC, ThePortOneKeysDriveAndTurnIt) {
  WC* s = make();
  frame();
  _sVector3d before = pos(s);
  for (int i = 0; i < 5; ++i) frameWith(0x1);  // forward
  EXPECT_NEAR(pos(s).x - before.x, 0.0f, 1e-4f);
  EXPECT_NEAR(pos(s).z - before.z, 5.0f, 1e-4f);
  before = pos(s);
  for (int i = 0; i < 8; ++i) frameWith(WC::kTurnKey | 0x4);
  EXPECT_NEAR(s->angle.y, 0.5f, 1e-6f);
  expectYaw(s, 0.5f);
  EXPECT_NEAR(pos(s).x, before.x, 1e-4f);
  EXPECT_NEAR(pos(s).z, before.z, 1e-4f);
  for (int i = 0; i < 4; ++i) frameWith(WC::kTurnKey | 0x1);  // pitch up
  for (int i = 0; i < 4; ++i) frameWith(WC::kTurnKey | 0x2);  // pitch down
  EXPECT_EQ(s->angle.x, 0.0f);
  expectYaw(s, 0.5f);
  EXPECT_NEAR(pos(s).z, before.z, 1e-4f);
  for (int i = 0; i < 3; ++i) frameWith(0x2 | 0x4);  // back and to its own +x
  const float c = std::cos(0.5f), sn = std::sin(0.5f);
  // move (1, 0, -1) turned by the yaw: x = c + -1 * sn, z = -sn + -1 * c.
  EXPECT_NEAR(pos(s).x - before.x, 3 * (c - sn), 1e-4f);
  EXPECT_NEAR(pos(s).z - before.z, 3 * (-sn - c), 1e-4f);
  expectYaw(s, 0.5f);
  end(s);
}

// The two buttons play the sound test's cue on the kept handle and its OSQ
// file on the reserved channel, both where the spider stands; the handle
// follows it every frame.
TEST_F(WaterSpiderC, TheSoundTestButtonsPlayWhereItStands) {
  startSound();
  audiotest::RequestLogScope log;
  WC* s = make();
  ASSERT_GT(s->soundHandle, 0);
  ASSERT_EQ(s->osqChannel, 10);  // the highest free
  EXPECT_EQ(g_pSound->m_osq[10].m_bLock, 1);
  debug_cue_id = 0x00010005;
  std::snprintf(debug_osq_file_name, sizeof debug_osq_file_name, "%s", "mono.osq");
  for (int i = 0; i < 4; ++i) {
    frameWith(0x1);
    EXPECT_EQ(test_sound->find_handle(s->soundHandle)->m_pPlayer[0].m_vPos, s->position) << i;
  }
  EXPECT_TRUE(log.of("vrbAudio_request3d_id_add_base").empty());
  EXPECT_TRUE(log.of("test_request3d_osq_locked").empty());
  frameWith(0, WC::kCueButton);
  frameWith(WC::kCueButton);  // held, not pressed again
  const std::vector<vrbRequestLogEntry> cues = log.of("vrbAudio_request3d_id_add_base");
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].id, 0x00010005u);
  EXPECT_TRUE(cues[0].positional);
  EXPECT_EQ(cues[0].position, s->position);
  frameWith(0, WC::kOsqButton);
  frameWith(WC::kOsqButton);
  const std::vector<vrbRequestLogEntry> files = log.of("test_request3d_osq_locked");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].file, "mono.osq");
  EXPECT_EQ(files[0].position, s->position);
  EXPECT_TRUE(log.of("test_request_osq").empty()) << "on its own channel only";
  const int handle = s->soundHandle;
  end(s);
  EXPECT_NE(test_sound->find_handle(handle)->m_iFlags & AU_HANDLE_RELEASED, 0);
  EXPECT_EQ(g_pSound->m_osq[10].m_bLock, 0);
  const std::vector<vrbRequestLogEntry> stops = log.of("test_request_osq_locked");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].file, "");
}

// Eleven channels for twelve spiders: the twelfth has none and its OSQ
// button asks for nothing; their ends give handles and channels back.
TEST_F(WaterSpiderC, TwelveSpidersShareElevenChannels) {
  startSound();
  audiotest::RequestLogScope log;
  std::vector<WC*> spiders;
  for (int i = 0; i < 12; ++i) spiders.push_back(make(at(-90.0f + 7.0f * static_cast<float>(i), 0, -50)));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(spiders[static_cast<size_t>(i)]->osqChannel, 10 - i) << i;
  WC* last = spiders.back();
  EXPECT_EQ(last->osqChannel, -1);
  EXPECT_GT(last->soundHandle, 0);
  std::snprintf(debug_osq_file_name, sizeof debug_osq_file_name, "%s", "mono.osq");
  frame();
  port->trigger = port->status = WC::kOsqButton;
  frame();
  port->trigger = port->status = 0;
  // Every spider reads port 1: the eleven with a channel asked, the last not.
  EXPECT_EQ(log.of("test_request3d_osq_locked").size(), 11u);
  std::vector<int> handles;
  for (WC* s : spiders) {
    handles.push_back(s->soundHandle);
    end(s);
  }
  for (int h : handles) EXPECT_NE(test_sound->find_handle(h)->m_iFlags & AU_HANDLE_RELEASED, 0);
  for (int ch = 0; ch < 11; ++ch) EXPECT_EQ(g_pSound->m_osq[ch].m_bLock, 0) << ch;
  EXPECT_EQ(log.of("test_request_osq_locked").size(), 11u) << "the last had no channel to stop";
  WC* again = make();
  EXPECT_EQ(again->osqChannel, 10);
  end(again);
}

// The set-up's choice in the tables is placed and then replaced by the
// creation matrix; a choice outside the tables is said and places nothing.
TEST_F(WaterSpiderC, TheCreationMatrixWinsOverTheTableChoice) {
  struct Case {
    int group, index;
    bool said;
  };
  const Case cases[] = {{2, 1, false}, {0, 0, false}, {-1, 4, false}, {5, 1, true}, {6, 0, true}, {1, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.index));
    console.clear();
    WC::EnemySpiderWC_Group = c.group;
    WC::EnemySpiderWC_Index = c.index;
    WC* s = make(yawAt(1.0f, {-30, 0, -60}));
    EXPECT_EQ(WC::EnemySpiderWC_Group, -1);
    EXPECT_EQ(WC::EnemySpiderWC_Index, -1);
    EXPECT_EQ(s->tableGroup, c.group);
    EXPECT_EQ(s->tableIndex, c.index);
    EXPECT_EQ(pos(s), (_sVector3d{-30, 0, -60}));
    EXPECT_EQ(world(s), yawAt(0.0f, {-30, 0, -60}));
    EXPECT_EQ(said("TEnemySpiderWC: no position"), c.said ? 1 : 0);
    end(s);
  }
}

// The yaw toward the camera (at the origin) and toward a point in the ride
// vehicle's frame.
TEST_F(WaterSpiderC, TheSharedAngles) {
  EXPECT_EQ(get_to_camera_angleY({0, -10, 0}, 0), 0.0f);
  EXPECT_NEAR(get_to_camera_angleY({-10, 0, -10}, 7), kPi / 4, 1e-6f);
  EXPECT_NEAR(get_to_camera_angleY({0, 3, 20}, 0), kPi, 1e-6f);

  acpVehicle* saved = g_pVehicle;
  acpVehicle ride;
  ride.m_mtxPlaced = yawAt(kPi / 2, {30, 5, 40});  // its +z along world +x
  g_pVehicle = &ride;
  const _sVector3d from{0, 0, 0};
  float distance = 0;
  // Mode -1: the base shifted 10 further along the line from `from`.
  const float yaw = get_angY_with_distance(0, from, {0, 0, 10}, distance, -1);
  EXPECT_NEAR(yaw, std::atan2(30.0f, 40.0f), 1e-6f);
  EXPECT_NEAR(distance, 60.0f, 1e-4f);
  EXPECT_NEAR(get_angY_with_distance(0, from, {0, 0, 0}, distance, -1), std::atan2(30.0f, 40.0f), 1e-6f);
  EXPECT_NEAR(distance, 50.0f, 1e-4f);
  // Mode 0: the vehicle's own frame, so its +z is world +x.
  const float own = get_angY_with_distance(5, from, {0, 0, 10}, distance, 0);
  EXPECT_NEAR(own, std::atan2(40.0f, 40.0f), 1e-5f);
  EXPECT_NEAR(distance, std::sqrt(40.0f * 40.0f * 2), 1e-4f);
  g_pVehicle = nullptr;
  // Without a vehicle its pose is the identity at the origin.
  EXPECT_NEAR(get_angY_with_distance(0, {0, 0, -5}, {0, 0, 10}, distance, 0), 0.0f, 1e-6f);
  EXPECT_NEAR(distance, 15.0f, 1e-5f);
  g_pVehicle = saved;
}

}  // namespace
}  // namespace spider_wc_test

}  // namespace enemytest
