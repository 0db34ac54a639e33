// The spider boss's lanterns, their flying debris and its jaw chains on the
// boss rig, owned by a test boss.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "game/enemy/boss/tests/SpiderPropsFixture.h"
#include "game/object/ObjBase.h"
#include "game/presentation/ShadowStates.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

float len(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class SpiderProps : public SpiderPropsRig {
 protected:
  TFlyingObject* debris(float z = -100.0f) { return new_FlyingObject(owner, at(0, 0, z)); }
  TFlyingObject::SPiece& piece(TFlyingObject* d, int i) { return d->m_pPiece[i]; }
  _sVector3d piecePos(TFlyingObject* d, int i) { return where(piece(d, i).node->mtxW); }
  // Pieces that keep facing the camera, so that a shot meets them.
  static void stopSpin(TFlyingObject* d) {
    for (u32 i = 0; i < d->m_uPieceNum; ++i) d->m_pPiece[i].spin = {0, 0, 0};
  }
  // The cues played (without position) since the log began.
  static std::vector<u32> cues(const audiotest::RequestLogScope& log) {
    std::vector<u32> out;
    for (const auto& e : log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }
  static int count(const std::vector<u32>& cues, u32 cue) {
    int n = 0;
    for (u32 c : cues) n += c == cue ? 1 : 0;
    return n;
  }

  void SetUp() override {
    SpiderPropsRig::SetUp();
    owner = sideBoss();
  }
  // The owner stands aside, out of the shots' way.
  static TTestBoss* sideBoss() { return new TTestBoss(20, at(300, 0, -50)); }

  TTestBoss* owner = nullptr;
};

// 22 lanterns at their points; a missing key is said and leaves that
// lantern at the origin with the unit matrix. A shot meets a lantern's entry
// under its matrix, and the entry follows the matrix when it moves.
TEST_F(SpiderProps, LanternsStandAtTheirPointsAndTheirEntriesFollowTheirMatrices) {
  TPlacedObject* lanterns = new_Tourou(owner);
  ASSERT_NE(lanterns, nullptr);
  ASSERT_EQ(lanterns->getCount(), 22);
  EXPECT_EQ(lanterns->getRemaining(), 22);
  for (int n = 0; n < 22; ++n) {
    SCOPED_TRACE(TourouTable[n].arrange);
    const _sMatrix34& m = *lanterns->getMatrix(n);
    if (missingKey(TourouTable[n].arrange)) {
      EXPECT_EQ(m, _sMatrix34::unit);
      EXPECT_EQ(said(std::string("cannot get arrange[") + TourouTable[n].arrange + "]"), 1);
    } else {
      EXPECT_EQ(where(m), lanternAt(n));
    }
    EXPECT_TRUE(lanterns->isAlive(n));
    EXPECT_NE(lanterns->getObject(n), nullptr) << "its collision file";
    EXPECT_NE(lanterns->m_pRecord[n].tree.getNodeByName("body"), nullptr) << "its skeleton";
  }
  // Shadow caster and receiver: its model's states draw through that role.
  const auto* state = g_pBankManager->getSceneDatabase(kTourouModel, 0)->getStateByName("tourou_material");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fpCallBack, procCallBackSCSR);
  frame();
  EXPECT_NE(shootAt(lanternAt(3), 10.0f), 0);
  EXPECT_TRUE(lanterns->m_bHit);
  EXPECT_EQ(lanterns->m_iHitID, 3);

  // Lantern 3 moved up by 50: the next frame's relink carries its entry.
  lanterns->m_pRecord[3].tree.mtxBase.m[1][3] = 50.0f;
  frame();
  lanterns->m_bHit = false;
  EXPECT_EQ(shootAt(lanternAt(3), 10.0f), 0);
  EXPECT_NE(shootAt(lanternAt(3) + _sVector3d{0, 50, 0}, 10.0f), 0);
  EXPECT_EQ(lanterns->m_iHitID, 3);
}

// A broken lantern is drawn two more frames, then not; its entry stays and
// a second break is refused. The task ends once none remains.
TEST_F(SpiderProps, BrokenLanternsFadeAndTheTaskEndsWithTheLast) {
  TPlacedObject* lanterns = new_Tourou(owner);
  const u32 handle = handleOf(lanterns);
  frame();
  ASSERT_TRUE(lanterns->breakLantern(0));
  EXPECT_FALSE(lanterns->breakLantern(0));
  EXPECT_EQ(lanterns->getRemaining(), 21);
  std::vector<bool> drawn;
  for (int f = 0; f < 4; ++f) {
    drawn.push_back(lanterns->isDrawn(0));
    frame();
  }
  EXPECT_EQ(drawn, (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(lanterns->isDrawn(1));
  EXPECT_NE(shootAt(lanternAt(0), 10.0f), 0) << "the broken lantern's entry stays";

  for (int n = 1; n < 22; ++n) lanterns->breakLantern(n);
  EXPECT_EQ(lanterns->getRemaining(), 0);
  frame();
  EXPECT_FALSE(alive(handle));
  EXPECT_EQ(shootAt(lanternAt(0), 10.0f), 0) << "its entries went with it";
}

// A collision file the bank does not have leaves that entry without a body,
// said once; the other entries keep theirs.
TEST_F(SpiderProps, AMissingCollisionFileLeavesItsEntryEmpty) {
  static const TPlacedObject::SDataTable rows[2] = {
      {kTourouModel, "tourou01", "accessories/stage1/col_colli_nothing.pvo", "tourou01_01a"},
      {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_01a"},
  };
  auto* lanterns = new TPlacedObject(owner, 2);
  lanterns->init(2, rows);
  EXPECT_EQ(lanterns->getObject(0), nullptr);
  EXPECT_NE(lanterns->getObject(1), nullptr);
  EXPECT_EQ(said("col_colli_nothing.pvo: no collision object"), 1);
  frame();
  EXPECT_EQ(shootAt(lanternAt(0), 10.0f), 0);
  EXPECT_NE(shootAt(lanternAt(12), 10.0f), 0);
}

// The first set attacks: its statics, cue, air and seat swing, sights on
// pieces 0 to 4 with their timings; a set made while it attacks only falls,
// silently and without sights. The base never moves and keeps its life.
TEST_F(SpiderProps, TheFirstSetAttacksAndASecondOnlyFalls) {
  audiotest::RequestLogScope log;
  g_pAirManager->m_iType = 0;
  TFlyingObject* first = debris();
  EXPECT_EQ(first->m_iRole, TFlyingObject::ROLE_ATTACK);
  EXPECT_EQ(TFlyingObject::s_iNumber, 1);
  EXPECT_EQ(cues(log), (std::vector<u32>{0x4131809}));
  EXPECT_EQ(log.of("vrbAudio_request3d_keep_add_base").size(), 6u) << "a kept sound per piece";
  EXPECT_EQ(g_pAirManager->m_iType, 4);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, 30);
  EXPECT_EQ(TFlyingObject::s_vecAttackRegionTop, (_sVector3d{200, 100, 10}));
  EXPECT_EQ(TFlyingObject::s_vecAttackRegionBottom, (_sVector3d{2048 / 2 - 200, 768 - 200, 10}));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TFlyingObject::SPiece& p = piece(first, i);
    EXPECT_EQ(p.state, TFlyingObject::STATE_AIM);
    EXPECT_EQ(p.life, foa[i].life);
    EXPECT_EQ(p.damage, foa[i].damage);
    ASSERT_TRUE(p.sights());
    EXPECT_EQ(p.sight.timeUpCount, 15 * i + 108);
    EXPECT_EQ(p.sight.warnStartCount, 40);
    EXPECT_EQ(p.sight.sights[0].type, foa[i].life < 20 ? 1 : 2);
    EXPECT_EQ(p.sight.sights[0].baseRadius, 10.0f);
    EXPECT_GE(p.target.x, 200.0f);
    EXPECT_LE(p.target.x, 824.0f);
    EXPECT_GE(p.target.y, 100.0f);
    EXPECT_LE(p.target.y, 568.0f);
    for (float s : {p.spin.x, p.spin.y, p.spin.z}) EXPECT_LE(std::fabs(s), 0.1f);
  }
  EXPECT_FALSE(piece(first, 5).sights()) << "the base";

  const size_t before = log.all().size();
  g_pAirManager->m_iType = 0;
  TFlyingObject* second = debris(-150.0f);
  EXPECT_EQ(second->m_iRole, TFlyingObject::ROLE_FALL);
  EXPECT_EQ(TFlyingObject::s_iNumber, 1);
  EXPECT_EQ(log.all().size(), before) << "a falling set makes no sound";
  EXPECT_EQ(g_pAirManager->m_iType, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(piece(second, i).sights()) << i;
    EXPECT_EQ(piece(second, i).state, TFlyingObject::STATE_FALL_START) << i;
  }

  // Sight i opens in the frame the set's age (frames run before it)
  // exceeds 30 + 5i.
  const _sVector3d base = piecePos(first, 5);
  for (int age = 0; age < 60; ++age) {
    frame();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(piece(first, i).sight.isValid(), age > 30 + 5 * i) << "piece " << i << " after " << age + 1;
    }
  }
  EXPECT_EQ(piecePos(first, 5), base);
  EXPECT_EQ(piece(first, 5).life, 2560.0f);
  EXPECT_TRUE(piece(first, 5).alive);
}

// Per piece: the approach of 100 + 20i frames along (frame/100)^2, the
// attack of at most 180 frames that ends at the camera with one hit on the
// players (the piece's damage, cue 0x4131806); the spin grows 1 % a frame
// once the approach is complete and 10 % in the attack's first 10 frames.
TEST_F(SpiderProps, PiecesApproachThenAttackAndHitThePlayersOnTime) {
  TFlyingObject* d = debris();
  struct Track {
    int attackFrom = -1, hitAt = -1;
    float closest = 1e9f;
  };
  Track track[5];
  one.sightOn = two.sightOn = 1;  // both players take hits
  acpPlayer::s_fLife = 1000.0f;
  int hits = 0;
  for (int f = 1; f <= 500 && hits < 5; ++f) {
    float spin[5];
    for (int i = 0; i < 5; ++i) spin[i] = len(piece(d, i).spin);
    audiotest::RequestLogScope log;
    frame();
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << "piece " << i << " frame " << f);
      Track& t = track[i];
      const TFlyingObject::SPiece& p = piece(d, i);
      if (t.hitAt >= 0) continue;
      const float grow = len(p.spin) / spin[i];
      if (p.state == TFlyingObject::STATE_APPROACH) {
        EXPECT_NEAR(grow, f > 100 ? 1.01f : 1.0f, 1e-4f);
      }
      if (p.state == TFlyingObject::STATE_ATTACK && t.attackFrom < 0) t.attackFrom = f;
      if (p.state == TFlyingObject::STATE_ATTACK) {
        EXPECT_NEAR(grow, p.frame <= 10 ? 1.1f : 1.0f, 1e-4f) << "attack frame " << p.frame;
      }
      if (p.state == TFlyingObject::STATE_HIT) {
        t.hitAt = f;
        ++hits;
        EXPECT_FALSE(p.alive);
        EXPECT_FALSE(p.sights());
        EXPECT_EQ(count(cues(log), 0x4131806), 1);
        // The first hit lands whole; the manager's pacing refuses the
        // others, which follow within its 120 frames.
        if (hits == 1) {
          EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 1000.0f - p.damage);
        }
      } else if (p.alive) {
        t.closest = std::min(t.closest, len(piecePos(d, i)));
      }
    }
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The counter passes 100 + 20i in frame 102 + 20i; the attack aims in
    // the next.
    EXPECT_EQ(track[i].attackFrom, 103 + 20 * i) << "the approach's length";
    ASSERT_GT(track[i].hitAt, track[i].attackFrom);
    EXPECT_LE(track[i].hitAt - track[i].attackFrom, 180);
    EXPECT_LT(track[i].closest, 25.0f) << "it came at the camera";
  }
}

// A falling piece drops 0.027222222 more each frame and is gone after 150.
TEST_F(SpiderProps, FallingPiecesDropForAHundredAndFiftyFrames) {
  debris();
  TFlyingObject* falling = debris(-150.0f);
  std::vector<float> ys = {piecePos(falling, 0).y};
  int frames = 0;
  do {
    frame();
    ++frames;
    ys.push_back(piecePos(falling, 0).y);
  } while (piece(falling, 0).alive && frames < 200);
  EXPECT_EQ(frames, 151);
  for (size_t k = 2; k + 1 < ys.size(); ++k) {
    EXPECT_NEAR((ys[k - 1] - ys[k - 2]) - (ys[k] - ys[k - 1]), 0.027222222f, 1e-4f) << k;
  }
}

// A shot takes its power from the piece, reverses the spin and makes it
// 1.2 times faster; with life left the cue 0x4131806. At zero life the
// piece stops at once, its entry is off, its sight gone; cue 0x412480F, the
// shooter's air blast (12 or 13) and points: 10 for pieces 0 and 1, 5 for
// the others.
TEST_F(SpiderProps, ShotsWearPiecesDownAndScoreForTheShooter) {
  TFlyingObject* d = debris();
  stopSpin(d);
  frame();
  struct Case {
    int piece, player, air, points;
  };
  const Case cases[] = {{2, 0, 12, 5}, {0, 1, 13, 10}, {1, 0, 12, 10}, {4, 1, 13, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    TFlyingObject::SPiece& p = piece(d, c.piece);
    p.spin = {0, 0.01f, 0};
    const float life = p.life;
    const _sVector3d at = piecePos(d, c.piece);
    {
      audiotest::RequestLogScope log;
      ASSERT_NE(shootAt(at, 4.0f, c.player), 0);
      EXPECT_FLOAT_EQ(p.life, life - 4.0f);
      EXPECT_FLOAT_EQ(p.spin.y, -0.012f);
      EXPECT_EQ(cues(log), (std::vector<u32>{0x4131806}));
      EXPECT_EQ(p.sight.sights[0].score.lastPlayer, c.player);
    }
    p.spin = {0, 0, 0};
    acpPlayer& shooter = c.player == 0 ? one : two;
    const int score = shooter.score;
    const int reported = p.sight.sights[0].score.score;  // the sight's kill report
    g_pAirManager->m_iType = 0;
    audiotest::RequestLogScope log;
    ASSERT_NE(shootAt(at, life, c.player), 0);
    EXPECT_FALSE(p.alive);
    EXPECT_FALSE(d->isEnable(c.piece));
    EXPECT_FALSE(p.sights());
    EXPECT_EQ(cues(log), (std::vector<u32>{0x412480F}));
    EXPECT_EQ(g_pAirManager->m_iType, c.air);
    EXPECT_EQ(shooter.score - score, reported + c.points);
    frame();
    EXPECT_EQ(piecePos(d, c.piece), at) << "it stopped at once";
    EXPECT_EQ(shootAt(at, 1.0f, c.player), 0) << "a piece shot away is not hit again";
  }
  // The base: no sight, and its life outlasts any round of shots.
  const _sVector3d base = piecePos(d, 5);
  ASSERT_NE(shootAt(base, 200.0f), 0);
  EXPECT_TRUE(piece(d, 5).alive);
  EXPECT_FLOAT_EQ(piece(d, 5).life, 2360.0f);
}

// While pieces are out the owner raised by 80 is a priority camera target;
// when none is, the set stops attacking and counts itself down, and a new
// set attacks again. The set ends after 600 frames (its base stays),
// deleting its sights.
TEST_F(SpiderProps, AnAttackingSetHoldsTheCameraThenGivesWay) {
  TFlyingObject* d = debris();
  const u32 handle = handleOf(d);
  vrtest::takeCamTargets();
  frame();
  EXPECT_EQ(vrtest::takeCamTargets(), (std::vector<vrtest::CamTarget>{{{300, 80, -50}, 10.0f, 1, 5}}));
  for (int i = 0; i < 5; ++i) piece(d, i).alive = false;  // as if shot
  frame();
  EXPECT_TRUE(vrtest::takeCamTargets().empty());
  EXPECT_EQ(d->m_iRole, TFlyingObject::ROLE_DONE);
  EXPECT_EQ(TFlyingObject::s_iNumber, 0);
  TFlyingObject* next = debris(-150.0f);
  EXPECT_EQ(next->m_iRole, TFlyingObject::ROLE_ATTACK);
  static_cast<ov::_sTask*>(next)->terminate();
  frames(598);
  EXPECT_TRUE(alive(handle));
  frames(2);
  EXPECT_FALSE(alive(handle));
  EXPECT_EQ(TFlyingObject::s_iNumber, 0);
  EXPECT_EQ(followingSlots(), 0) << "sights left behind";
}

// An attacking set that ends while still attacking (its owner gone, or shot
// out) counts s_iNumber down exactly once and never below 0. The debris
// ends in the frame after its owner.
TEST_F(SpiderProps, AnAttackingSetCountsItselfDownOnceHoweverItEnds) {
  TFlyingObject* d = debris();
  TFlyingObject* falling = debris(-150.0f);
  const u32 handles[2] = {handleOf(d), handleOf(falling)};
  frame();
  EXPECT_EQ(TFlyingObject::s_iNumber, 1);
  owner->end();
  EXPECT_TRUE(alive(handles[0]));
  frame();
  EXPECT_FALSE(alive(handles[0])) << "the debris ends in the frame after its owner";
  EXPECT_FALSE(alive(handles[1]));
  EXPECT_EQ(TFlyingObject::s_iNumber, 0);
  EXPECT_EQ(followingSlots(), 0);

  // Every piece shot out in one frame: ends before the role changes.
  owner = sideBoss();
  TFlyingObject* shot = debris();
  for (int i = 0; i < 6; ++i) piece(shot, i).alive = false;
  const u32 shotHandle = handleOf(shot);
  TFlyingObject::s_iNumber = 0;  // someone else's count went first
  frame();
  EXPECT_FALSE(alive(shotHandle));
  EXPECT_EQ(TFlyingObject::s_iNumber, 0) << "never below 0";
}

// Each attacking piece's kept sound follows its node; a piece gone gives
// its sound up at once, and the set's end gives up the rest: no kept handle
// is left.
TEST_F(SpiderProps, KeptSoundsFollowThePiecesAndGoWithThem) {
  acpMain* cameras = g_pAcpMain;
  {
    cuetest::Rig sound;
    g_pAcpMain = cameras;  // the debris keeps the rig's cameras
    TFlyingObject* d = debris();
    // The cue's sheet is not in this bank: the pieces get empty kept
    // handles in place of theirs.
    int handles[6];
    for (int i = 0; i < 6; ++i) {
      ASSERT_EQ(piece(d, i).sound, 0);
      handles[i] = piece(d, i).sound = vrbAudio_get3d_keep_add_base();
      ASSERT_GT(handles[i], 0);
    }
    frames(2);
    // The sound takes the node's place before the frame moves it.
    const _sVector3d before = piecePos(d, 1);
    frame();
    EXPECT_EQ(test_sound->find_handle(handles[1])->m_pPlayer[0].m_vPos, before);
    EXPECT_NE(piecePos(d, 1), before);
    piece(d, 1).alive = false;  // as if shot
    frame();
    EXPECT_EQ(piece(d, 1).sound, 0);
    const AudioHandle* released = test_sound->find_handle(handles[1]);
    if (released != nullptr) {
      EXPECT_NE(released->m_iFlags & AU_HANDLE_RELEASED, 0);
    }
    static_cast<ov::_sTask*>(d)->terminate();
    cuetest::Rig::frame();
    for (int h : handles) EXPECT_EQ(test_sound->find_handle(h), nullptr) << h;
    EXPECT_EQ(cuetest::Rig::handleCount(), 0);
  }
  g_pAcpMain = cameras;
}

// A tree without a piece's node skips that piece: no body, no sight.
TEST_F(SpiderProps, AMissingNodeSkipsItsPiece) {
  auto* d = new TFlyingObject(owner, 6);
  d->init(at(0, 0, -100), "tourou_short", 6, FlyingObject_BossSpider);
  EXPECT_EQ(said("no node \"hahen_S03\""), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(piece(d, i).alive, i != 4) << i;
  EXPECT_FALSE(piece(d, 4).sights());
  EXPECT_EQ(d->getObject(4), nullptr);
  frames(3);
  EXPECT_TRUE(piece(d, 0).alive);
}

// Two fur chains on the jaws, owned by the owner's task; terminate ends
// those still alive, leaves an ended one alone, and the destructor after it
// finds nothing to end.
TEST_F(SpiderProps, JawChainsHangFromBothJawsAndEndOnce) {
  auto* jaw = new TJawOwner(at(0, 0, -50));
  {
    CChainHandler chains(jaw);
    chains.init(kChainBossSpiderSize, Chain_BossSpider);
    ASSERT_EQ(chains.m_iChainNum, 2);
    const u32 ids[2] = {static_cast<u32>(chains.m_pChainID[0]), static_cast<u32>(chains.m_pChainID[1])};
    for (u32 id : ids) ASSERT_TRUE(alive(id));
    auto* left = static_cast<TObjBase*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(ids[0])));
    EXPECT_EQ(left->m_iID, static_cast<int>(ids[0]));
    left->setTerminate(true);
    frames(2);
    ASSERT_FALSE(alive(ids[0]));
    ASSERT_TRUE(alive(ids[1]));
    chains.terminate();
    frames(2);
    EXPECT_FALSE(alive(ids[1]));
    EXPECT_EQ(chains.m_iChainNum, 0);
  }
  auto chains = std::make_unique<CChainHandler>(jaw);
  chains->init(kChainBossSpiderSize, Chain_BossSpider);
  const u32 id = static_cast<u32>(chains->m_pChainID[1]);
  chains.reset();
  frames(2);
  EXPECT_FALSE(alive(id)) << "the destructor ends the chains";
  EXPECT_EQ(said("no joint"), 0);
}

}  // namespace
}  // namespace enemytest
