// The status machine as the game status, the story scenes and the other
// player drive it; gun mode requests; the end-of-play bookkeeping; the
// teamwork read-out; the shot list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/player/tests/PlayerRig.h"
#include "game/screens/ScoreManager.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"

namespace playertest {

namespace player_status_test {
namespace {

// Puts the two players straight into chosen states by writing their fields and the game globals,
// steps a player with exec() or calls one of its methods, and compares what comes out. The fixture
// supplies the scene object that g_pFNScene points to, so a test starts or ends a story scene by
// writing m_scene.m_iState (3 is idle). Many tests run a table of cases over the same global
// players, so state left by one row reaches the next unless the loop sets it again. In the hold
// test that carry-over is intended, and its steps depend on their order.
class PlayerStatus : public PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    g_pFNScene = &m_scene;
  }
  void TearDown() override {
    // A manager exists here after the teamwork test; for the others the pointer is expected to be
    // null, and deleting null does nothing. Clearing the pointer keeps the next test from seeing a
    // freed object.
    delete g_pScoreManager;
    g_pScoreManager = nullptr;
    PlayerRig::TearDown();
  }
  vrbFNScene m_scene;
};

TEST_F(PlayerStatus, AJoiningPlayerWaitsForTheSceneTheArmsTheGameAndTheOtherPlayer) {
  struct Row {
    const char* name;
    int other;          // the other player's status
    bool otherArmed;
    bool otherEntry;    // the other player's stage-start flag
    bool entry;         // this player's stage-start flag
    int scene;          // the scene player's state (3 idle)
    bool ready;         // udeReady
    int game;           // g_GameStatus
    int status;         // after one frame
    bool gauge;         // hpGaugeOn
    int udeMode;        // the arm request asked for, taken in the same frame
  };
  // Status 1 is joining and 3 is play. Compare neighbouring rows to see which condition decides:
  // an unarmed partner in play keeps the player at 1, but the same partner with its stage-start
  // flag set lets it through to 3. A partner at its continue lets it through even with udeReady
  // false, while a lone player with udeReady false stays at 1. The gauge is a separate result: it
  // is on in some rows that still wait, such as game status 1.
  const Row rows[] = {
      {"alone", 0, false, false, false, 3, true, 0, 3, true, 0},
      {"alone, a scene plays", 0, false, false, false, 1, true, 0, 1, false, 0},
      {"alone, arms not ready", 0, false, false, false, 3, false, 0, 1, false, 0},
      {"alone, game status 1", 0, false, false, false, 3, true, 1, 1, true, 0},
      {"alone, game status 2", 0, false, false, false, 3, true, 2, 1, false, 0},
      {"the other joining", 1, false, false, false, 3, true, 0, 3, true, 0},
      {"the other armed", 3, true, false, false, 3, true, 0, 3, true, 0},
      {"the other unarmed", 3, false, false, false, 3, true, 0, 1, true, 0},
      {"the other drawing its gun", 3, false, true, false, 3, true, 0, 3, true, 0},
      {"the other at its continue", 5, false, false, false, 3, false, 0, 3, true, 0},
      {"the other leaving", 2, false, false, false, 3, true, 0, 1, true, 0},
      {"the other armed, a scene plays", 3, true, false, false, 1, true, 0, 1, true, 0},
      {"the stage-start draw", 0, false, false, true, 3, true, 0, 3, true, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    acpPlayer& p = *g_pPlayer1;
    acpPlayer& o = *g_pPlayer2;
    // Both players are reset before the row's values are written, so a partner armed by one row
    // cannot open the way in the next. Status and udeReady come after init() and initStage() so
    // that the row has the last word.
    p.init();
    o.init();
    p.initStage();
    p.udeReady = r.ready;
    p.status = acpPlayer::STATUS_JOINING;
    o.status = r.other;
    o.armed = r.otherArmed;
    g_GameParam.m_ucFirstEntry[0] = r.entry;
    g_GameParam.m_ucFirstEntry[1] = r.otherEntry;
    m_scene.m_iState = r.scene;
    g_GameStatus = r.game;
    p.exec();
    EXPECT_EQ(p.status, r.status);
    EXPECT_EQ(p.hpGaugeOn != 0, r.gauge);
    EXPECT_EQ(p.udeModeReq, 0);
    EXPECT_EQ(p.udeMode, r.udeMode);
    // Play starts with the gun up, unless the stage-start draw brings it.
    EXPECT_EQ(p.armed != 0, r.status == 3 && r.udeMode == 0);
    // exec() reads the stage-start flag without clearing it, so the flag must still match the row
    // after the frame.
    EXPECT_EQ(g_GameParam.m_ucFirstEntry[0] != 0, r.entry);
  }
}

TEST_F(PlayerStatus, StorySceneAndGameStatusHoldThePlay) {
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
  struct Step {
    const char* name;
    int scene;  // state before the frame
    int game;   // g_GameStatus before the frame, -1 unchanged
    int status;
    int gameAfter;
  };
  // The steps form one run. A -1 keeps the g_GameStatus that the previous frame left, which shows
  // who writes it: when the scene starts, exec() itself raises it from 0 to 2, and when the scene
  // ends it puts 0 back. A status set from outside, such as 1, is left as it is.
  const Step steps[] = {
      {"game status 1 holds", 3, 1, 4, 1},
      {"still held", 3, -1, 4, 1},
      {"free play again", 3, 0, 3, 0},
      {"a scene starts", 1, -1, 4, 2},
      {"the scene plays on", 1, -1, 4, 2},
      {"the scene ends", 3, -1, 3, 0},
      {"game status 3 holds", 3, 3, 4, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    m_scene.m_iState = s.scene;
    if (s.game >= 0) g_GameStatus = s.game;
    // Refilled before each frame so that a zero afterwards can come from this frame alone.
    p.combo = 5;
    // Taken before exec(), which changes the status. The entry checks below therefore run on steps
    // one, four and seven, where 3 turns into 4, and not on frames that merely stay held.
    const bool wasPlaying = p.status == acpPlayer::STATUS_PLAY;
    p.exec();
    EXPECT_EQ(p.status, s.status);
    EXPECT_EQ(g_GameStatus, s.gameAfter);
    if (wasPlaying && s.status == 4) {
      EXPECT_EQ(p.combo, 0);  // paid on the way into the hold
      EXPECT_FALSE(p.armed);
      EXPECT_EQ(p.raiseLength, 20);
    }
    if (s.status == 3) {
      EXPECT_TRUE(p.armed);
    }
  }
}

TEST_F(PlayerStatus, RunningOutOfLifeWhileHeldClearsTheCoursesDirections) {
  // Held (status 4) the empty gauge ends the course's scripted directions;
  // in free play (status 3) they live on.
  struct Row {
    const char* name;
    int game;  // g_GameStatus: 1 holds the player in status 4
    int statusBefore;
    bool cleared;
  };
  const Row rows[] = {
      {"held", 1, acpPlayer::STATUS_IN_GAME, true},
      {"free play", 0, acpPlayer::STATUS_PLAY, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    joinPlaying(0);
    acpPlayer& p = *g_pPlayer1;
    g_GameStatus = r.game;
    // This first frame, with life left, settles the player into the held or free state; the second
    // one, with hp at 0, is the one under test.
    p.exec();
    ASSERT_EQ(p.status, r.statusBefore);
    auto* endless = new TDirection;
    // An endless clock rules out expiry, so a drop in the count means the direction was ended.
    endless->m_clock.life = SDirectionClock::kEndless;
    ASSERT_EQ(TDirection::s_iCount, 1);
    p.hp = 0.0f;
    p.exec();
    EXPECT_EQ(p.status, acpPlayer::STATUS_CONTINUE);
    EXPECT_EQ(TDirection::s_iCount, r.cleared ? 0 : 1);
    // In the cleared row the direction has already been ended by exec(), so the pointer is not
    // used again there.
    if (!r.cleared) endless->terminate();
    EXPECT_EQ(TDirection::s_iCount, 0);
    // Reaching the continue state raises this pause flag; it is lowered so that the next row and
    // later tests do not start paused.
    g_bContinuePause = false;
  }
}

TEST_F(PlayerStatus, ResultGameOverLeavingAndTheLastStagesContinue) {
  struct Row {
    int status;
    int afterResult;
  };
  // Play and hold (3 and 4) go back to joining for the result stage, while continue and out (5 and
  // 0) keep their status.
  for (const Row r : {Row{3, 1}, Row{4, 1}, Row{5, 5}, Row{0, 0}}) {
    SCOPED_TRACE(r.status);
    g_pPlayer1->initStage();
    g_pPlayer1->status = r.status;
    g_pPlayer1->ToResultStage();
    EXPECT_EQ(g_pPlayer1->status, r.afterResult);
    EXPECT_FALSE(g_pPlayer1->udeReady);
    EXPECT_TRUE(g_pPlayer1->hpGaugeOn);
  }

  // Game over frees the slots; a negative slot other than -1 is no slot.
  acpPlayer& p = *g_pPlayer1;
  p.hpGaugeSlots[0] = g_pFenwirth->getNo();
  p.scoreSlot = g_pFenwirth->getNo();
  p.xShotSlots[1] = g_pFenwirth->getNo();
  p.sightSlot = -7;
  // A slot reserved by nobody's player field. It must outlive toOver(), which makes the final
  // count of reserved slots 1 and shows that the player gives back its own slots and no others.
  const int held = g_pFenwirth->getNo();
  ASSERT_GE(p.scoreSlot, 0);
  p.status = acpPlayer::STATUS_PLAY;
  p.gunMode = 1;
  p.toOver();
  EXPECT_EQ(p.status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(p.gunMode, 0);
  for (int slot : {p.hpGaugeSlots[0], p.scoreSlot, p.xShotSlots[1], p.sightSlot}) EXPECT_EQ(slot, -1);
  int reserved = 0;
  for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) reserved += s.iState != vrbFenwirth::STATE_FREE;
  EXPECT_EQ(reserved, 1);
  EXPECT_NE(g_pFenwirth->m_slot[held].iState, vrbFenwirth::STATE_FREE);

  // Leaving ends the credit the next frame.
  acpSystem::setGameContinue(0);
  ASSERT_EQ(acpSystem::getPlayerGamePlay(0), 1);
  p.status = acpPlayer::STATUS_LEAVING;
  p.leaveCount = 0;
  p.exec();
  EXPECT_EQ(p.status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(acpSystem::getPlayerGamePlay(0), 0);

  // The player is out at this point, so the stop has no effect and 100 stays; the same call in the
  // continue state sets the count to 0.
  p.continueCount = 100;
  p.LastStageContinueStop();
  EXPECT_EQ(p.continueCount, 100);
  p.status = acpPlayer::STATUS_CONTINUE;
  p.LastStageContinueStop();
  EXPECT_EQ(p.continueCount, 0);
}

TEST_F(PlayerStatus, GunModeRequestsApplyNextFrameAndTheLastWeaponServesALaterJoin) {
  acpPlayer& p = *g_pPlayer1;
  p.initStage();
  p.status = acpPlayer::STATUS_JOINING;
  m_scene.m_iState = 1;  // held in status 1
  // Without the force argument, a request made while joining is consumed and lost: gunModeReq
  // returns to -1 and the mode stays 1, rather than waiting for play to begin.
  p.changeGmodeReq(2, false);
  p.exec();
  EXPECT_EQ(p.gunMode, 1);  // dropped outside play
  EXPECT_EQ(p.gunModeReq, -1);
  p.changeGmodeReq(0, true);
  p.exec();
  EXPECT_EQ(p.gunMode, 0);  // forced
  EXPECT_EQ(g_DefaultGunMode, 0);

  // The scene must be idle before joining, or the player would stay in status 1.
  m_scene.m_iState = 3;
  joinPlaying(0);
  ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
  EXPECT_EQ(p.gunMode, 1);  // the stage's machine gun
  p.changeGmodeReq(3, false);
  EXPECT_EQ(p.gunMode, 1);
  p.exec();
  EXPECT_EQ(p.gunMode, 3);
  EXPECT_EQ(p.udeMods[2].mode, 3);
  // Modes 4 and 5 are taken by the player but not recorded in g_DefaultGunMode, which stays at 3.
  // That is the value the later join picks up.
  for (int temporary : {4, 5}) {
    p.changeGmodeReq(temporary, false);
    p.exec();
    EXPECT_EQ(p.gunMode, temporary);
    EXPECT_EQ(g_DefaultGunMode, 3);
  }
  // Player 2 joins now and takes the slingshot.
  g_pPlayer2->status = acpPlayer::STATUS_JOINING;
  // Starts from a mode other than 3, so that ending on 3 proves it was taken over from the
  // default.
  g_pPlayer2->gunMode = 1;
  // A joining player waits for a partner in play to be armed, so this lets player 2 enter within
  // the single frame below.
  p.armed = 1;
  g_pPlayer2->exec();
  EXPECT_EQ(g_pPlayer2->status, acpPlayer::STATUS_PLAY);
  EXPECT_EQ(g_pPlayer2->gunMode, 3);
}

TEST_F(PlayerStatus, TotalsBookOnlyThePlayCounters) {
  struct Row {
    const char* name;
    int status;
    bool creditPlaying;  // the credit layer reports the player playing
    int other;
    int separate, together;  // counted
  };
  // The two counters follow different rules. The separate one needs status 1 or 3 and a credit
  // that is not already playing; the together one needs status 1 or 3 and a partner in play or at
  // its continue, whatever the credit says. Joining beside a playing partner adds to both.
  const Row rows[] = {
      {"alone", 3, false, 0, 1, 0},
      {"alone, credit playing", 3, true, 0, 0, 0},
      {"joining with the other in play", 1, false, 3, 1, 1},
      {"with the other at its continue", 3, true, 5, 0, 1},
      {"at the continue", 5, false, 3, 0, 0},
      {"out", 0, false, 3, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.creditPlaying) {
      acpSystem::setGameContinue(0);
    } else {
      acpSystem::setGameEnd(0);
    }
    g_pPlayer1->status = r.status;
    g_pPlayer2->status = r.other;
    // The value 5 is a marker: a start time that is no longer 5 has been rewritten by Totals().
    // This happens for status 1 and 3 even when no counter moves, as in the second row.
    g_GameParam.m_iPlayStartTime[0] = 5;
    g_GameParam.m_iLastBookingTime = 5;
    const VrbStatsImage before = g_pBackup->stats();
    g_pPlayer1->Totals();
    VrbStatsImage want = before;
    want.playNumSeparate[0] += r.separate;
    want.playNumTogether += r.together;
    // Comparing the whole image also catches a change to any counter the row does not name.
    EXPECT_EQ(std::memcmp(&g_pBackup->stats(), &want, sizeof want), 0);
    const bool booked = r.status == 1 || r.status == 3;
    const s32 now = static_cast<s32>(ov::_sSystem::getTime());
    EXPECT_EQ(g_GameParam.m_iPlayStartTime[0] != 5, booked);
    if (booked) {
      EXPECT_LE(now - g_GameParam.m_iPlayStartTime[0], 1000);
      EXPECT_EQ(g_GameParam.m_iLastBookingTime, g_GameParam.m_iPlayStartTime[0]);
    }
  }
}

TEST_F(PlayerStatus, TheTeamworkReadOutNeedsItsMarkerAndAMaximum) {
  // Must exist before init(), which writes the starting values 100 and 50 into it.
  g_pScoreManager = new ScoreManager();
  g_pPlayer1->init();  // resets the teamwork values
  EXPECT_EQ(g_pScoreManager->m_iCompatibilityMax, 100);
  EXPECT_EQ(g_pScoreManager->m_fCompatibility, 50.0f);
  g_pScoreManager->m_fCompatibility = 37.5f;
  struct Row {
    bool marker;
    int max;
    int entries;
  };
  for (const Row r : {Row{false, 100, 0}, Row{true, 100, 2}, Row{true, 0, 0}}) {
    g_bNotDispMatching = !r.marker;
    g_pScoreManager->m_iCompatibilityMax = r.max;
    // Empties the font queue, so the count below covers this frame's text and not the previous
    // row's.
    g_pVRBFont->exec();  // an empty queue
    g_pPlayer1->exec();
    ASSERT_EQ(g_pVRBFont->getEntryNum(), r.entries);
    if (r.entries == 0) continue;
    struct Line {
      s32 x;
      u32 colour;
    };
    for (int i : {0, 1}) {
      // The same text is queued twice, the second time 3 further right and in another colour. With
      // 37.5 of 100 it reads 37.50%; a maximum of 0 queues nothing.
      const Line want = i == 0 ? Line{492, 0xFFFFFFFF} : Line{495, 0x80000000};
      const vrbFont::Entry& e = g_pVRBFont->getEntry(i);
      EXPECT_STREQ(e.text, "37.50% (37.50/ 100)");
      EXPECT_EQ(e.x, want.x);
      EXPECT_EQ(e.y, 0);
      EXPECT_EQ(e.scaleX, 2.0f);
      EXPECT_EQ(e.scaleY, 2.0f);
      for (u32 c : e.colorTable[0]) EXPECT_EQ(c, want.colour);
    }
  }
}

TEST_F(PlayerStatus, TheShotListTakesNewShotsFirstAndDropsEveryCopy) {
  // Made-up addresses serve as identities; the list stores and compares the pointers, so they must
  // never be dereferenced.
  auto* a = reinterpret_cast<acpCollisionData*>(0x10);
  auto* b = reinterpret_cast<acpCollisionData*>(0x20);
  // Adding a, b, a, b at the front gives b, a, b, a; removing a then takes out both copies and
  // leaves b, b.
  for (acpCollisionData* s : {a, b, a, b}) acpPlayer::addList(s);
  EXPECT_EQ(g_pPlayerManager->m_shotList, (std::list<acpCollisionData*>{b, a, b, a}));
  acpPlayer::delList(a);
  EXPECT_EQ(g_pPlayerManager->m_shotList, (std::list<acpCollisionData*>{b, b}));
}

}  // namespace

}  // namespace player_status_test
}  // namespace playertest
