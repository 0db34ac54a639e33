// The characters the frog boss swallows: their rows and tables, the swallow
// running on into the struggle loop, hit reactions that replace each other,
// the rows that end the drawing, the players' kidnap state with its seat
// swing and air, the head as the camera's target, and the hair chain that
// runs only while the second character shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Animation.h"
#include "engine/task/IdManager.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjChain.h"
#include "game/player/tests/CamTargets.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace frog_kidnap_test {
namespace {

using F = TEnemyBossFrog;
namespace fb = frogboss;

// Checks the constant tables against a literal copy, without the rig. Row order matters: the row
// number is the animation index, and the commands used below are CMD_KIDNAP_SHOW plus the row, so
// a moved row would make a command play another motion.
TEST(FrogKidnapTables, RowsAndTablesAsTranscribed) {
  // row: the first character's file and mirror, the second's
  struct Row {
    const char* rik;
    bool rikMirror;
    const char* mirel;
    bool mirelMirror;
  };
  const Row rows[] = {
      {"kw_rik_frog01a", false, "kw_mire_frog01a", true},  {"kw_rik_frog01b", false, "kw_mire_frog01b", true},
      {"kw_rik_frog01c", false, "kw_mire_frog01c", true},  {"kw_rik_frog02a", false, "kw_mire_frog02a", false},
      {"kw_rik_frog02a", true, "kw_mire_frog02a", true},   {"kw_rik_frog02b", false, "kw_mire_frog02b", true},
      {"kw_rik_frog02c", false, "kw_mire_frog02c", false}, {"kw_rik_frog02c", true, "kw_mire_frog02c", true},
      {"kw_rik_frog03", false, "kw_mire_frog03", true},
  };
  // Ties the literal list to the table length, so the loop can index both with one counter and a
  // row added to the tables stops the build until it is listed here.
  static_assert(std::size(rows) == fb::kKidnapRowNum);
  for (int i = 0; i < fb::kKidnapRowNum; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(fb::BossFrog_Anim_Rik[i].file), std::string(rows[i].rik) + ".ixo");
    EXPECT_EQ(fb::BossFrog_Anim_Rik[i].mirror.get(), rows[i].rikMirror);
    EXPECT_EQ(std::string(fb::BossFrog_Anim_Mirel[i].file), std::string(rows[i].mirel) + ".ixo");
    EXPECT_EQ(fb::BossFrog_Anim_Mirel[i].mirror.get(), rows[i].mirelMirror);
    // Both characters share the same playing rules. Row 1, the struggle, is the one slower,
    // looping row, and row 0 alone has a chain value, which the swallow test sees as row 0 running
    // on into row 1.
    for (const auto* table : {fb::BossFrog_AnimTable_Rik, fb::BossFrog_AnimTable_Mirel}) {
      const VRBSOModule::SSimpleAnimationTable& r = table[i];
      EXPECT_EQ(r.animation, i);
      EXPECT_EQ(r.speed, i == 1 ? 0.7f : 1.0f);
      EXPECT_EQ(r.mode, i == 1 ? 2 : 1);
      EXPECT_EQ(r.chain, i == 0 ? 1 : 0);
    }
  }
}

// Gives each test one frog from SetUp. A test that ends the frog itself must set f to null, or
// TearDown would end it a second time.
class FrogKidnap : public FrogRig {
 protected:
  void SetUp() override {
    FrogRig::SetUp();
    f = frog();
  }
  void TearDown() override {
    if (f != nullptr) end(f);
    frame();
    FrogRig::TearDown();
  }
  VRBSOModule& model(int k) { return f->m_Kidnap.m_Slot[k].model; }
  // Steps only the swallowed characters, not the rig's whole frame, so the frog's phases cannot
  // send commands of their own between the checks.
  void calcFrames(int n) {
    for (int i = 0; i < n; ++i) f->calcRikMirel();
  }
  F* f = nullptr;
};

TEST_F(FrogKidnap, TheSwallowRunsOnIntoTheStruggleLoop) {
  ASSERT_NE(model(0).getSceneObject(), nullptr);
  ASSERT_NE(model(1).getSceneObject(), nullptr);
  EXPECT_FALSE(f->m_Kidnap.m_Slot[0].visible || f->m_Kidnap.m_Slot[1].visible);
  f->m_iTwoPlayerCounter = 4;  // even: the first player's character
  command(f, fb::CMD_KIDNAP_SHOW);
  EXPECT_TRUE(f->m_Kidnap.m_Slot[0].visible);
  EXPECT_FALSE(f->m_Kidnap.m_Slot[1].visible);
  EXPECT_EQ(model(0).getAnimationTableIndex(), 0);
  // Two steps past the motion's length carry row 0 over its end, where the struggle takes over
  // without another command.
  calcFrames(kKidnapMotionFrames + 2);
  EXPECT_EQ(model(0).getAnimationTableIndex(), 1);
  ASSERT_NE(model(0).getCurrentAnimation(), nullptr);
  EXPECT_EQ(model(0).getCurrentAnimation()->_speed, 0.7f);
  EXPECT_EQ(model(0).getCurrentAnimation()->_playMode, ixo::Animation::PLAY_LOOP);
  EXPECT_TRUE(model(0).isPlaying());
}

// A hit reaction is pushed over the struggle, and a second one takes the place of the first.
// Traced: row 1 plays; command 23 gives row 3 with one row pushed; command 27 gives row 7, still
// with one; when row 7 ends, row 1 is back with none.
TEST_F(FrogKidnap, HitReactionsReplaceEachOtherAndGiveWayToTheStruggle) {
  f->m_iTwoPlayerCounter = 3;  // odd: the second player's character
  f->kidnapShow(fb::kKidnapRowSwallow);
  calcFrames(kKidnapMotionFrames + 2);
  ASSERT_EQ(model(1).getAnimationTableIndex(), 1);
  command(f, 23);  // row 3
  EXPECT_EQ(model(1).getAnimationTableIndex(), 3);
  EXPECT_EQ(model(1).getPushedNum(), 1);
  // Row 3 is still running after ten steps, so the next command meets an unfinished reaction.
  calcFrames(10);
  command(f, 27);  // row 7 replaces it
  EXPECT_EQ(model(1).getAnimationTableIndex(), 7);
  ASSERT_EQ(model(1).getPushedNum(), 1) << "not stacked";
  EXPECT_EQ(model(1).getPushedAnimationTableIndex(-1), 1);
  calcFrames(kKidnapMotionFrames + 2);
  EXPECT_EQ(model(1).getAnimationTableIndex(), 1) << "back to the struggle";
  EXPECT_EQ(model(1).getPushedNum(), 0);
  EXPECT_TRUE(model(1).isPlaying());
  EXPECT_FALSE(f->m_Kidnap.m_Slot[0].visible);
}

TEST_F(FrogKidnap, TheReleaseRowsEndTheDrawing) {
  for (int cmd : {fb::CMD_KIDNAP_ROW2, fb::CMD_KIDNAP_ROW8}) {
    SCOPED_TRACE(cmd);
    f->m_iTwoPlayerCounter = 2;
    f->kidnapShow(fb::kKidnapRowSwallow);
    // Plays the swallow through and a few frames into the struggle, so the release row starts from
    // there.
    calcFrames(kKidnapMotionFrames + 10);
    command(f, cmd);
    EXPECT_EQ(model(0).getAnimationTableIndex(), cmd - fb::CMD_KIDNAP_SHOW);
    // Brackets the end of the row: still playing two frames before its length, stopped two frames
    // after it. The visible flag outlives the motion, so it alone does not tell whether the
    // character is drawn.
    calcFrames(kKidnapMotionFrames - 2);
    EXPECT_TRUE(model(0).isPlaying());
    calcFrames(4);
    EXPECT_FALSE(model(0).isPlaying()) << "no longer drawn";
    EXPECT_TRUE(f->m_Kidnap.m_Slot[0].visible) << "stays marked visible";
  }
}

// The seat manager's vibration and the board's code a call leaves on a
// fresh manager.
struct Seat {
  int state, frames, pendType;
  unsigned pendCode;
  bool operator==(const Seat&) const = default;
};

// An even counter takes player one with air type 6, an odd one player two with type 7: counter 5
// gives player two and 7. A player who is out adds one "refused" line but is still expected to
// read as kidnapped.
TEST_F(FrogKidnap, TheSwallowSeizesThePlayerOfTheCountersParity) {
  // Each recording starts from a new manager run once and a reset board, so two calls can be
  // compared field by field. The last manager made stays in the global.
  const auto seat = [this](const auto& call) {
    delete g_pSeatManager;
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    m_cbord->resetSendParam();
    call();
    return Seat{g_pSeatManager->m_iVibState, g_pSeatManager->m_iVibFrames, m_cbord->m_iPendType,
                m_cbord->m_uPendCode};
  };
  // The expected state is recorded from a direct call with the known arguments, so the test need
  // not know how they are encoded.
  const Seat swing = seat([] { VRBEnemyBase::SpecialCtrlSetSeatSwing(9, 3, 60, 100); });
  struct Case {
    int counter;
    bool playing;
    int player;  // 0 or 1
    int air;
  };
  const Case cases[] = {{2, true, 0, 6}, {5, true, 1, 7}, {4, false, 0, 6}, {7, false, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "counter " << c.counter << (c.playing ? " playing" : " out"));
    acpPlayer& p = c.player == 0 ? one : two;
    acpPlayer& other = c.player == 0 ? two : one;
    p.status = c.playing ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    // The players are shared by all cases, so both are freed first; otherwise a kidnap left by an
    // earlier case could satisfy the checks.
    p.endKidnap(0);
    other.endKidnap(0);
    f->m_iTwoPlayerCounter = c.counter;
    // The console keeps its earlier lines, so only the difference counts.
    const int refusedBefore = said("startKidnap refused");
    g_pAirManager->m_iType = 0;
    EXPECT_EQ(seat([this] { f->kidnapSwallow(); }), swing) << "seat swing (9, 3, 60, 100)";
    EXPECT_EQ(said("startKidnap refused") - refusedBefore, c.playing ? 0 : 1);
    EXPECT_TRUE(p.isKidnap());
    EXPECT_FALSE(other.isKidnap());
    EXPECT_EQ(g_pAirManager->m_iType, c.air);
    f->kidnapRelease();
    EXPECT_FALSE(p.isKidnap());
    EXPECT_EQ(p.rearmCount, 200);
    p.status = acpPlayer::STATUS_PLAY;
  }
}

TEST_F(FrogKidnap, TheHeadIsThePriorityTargetWhileTheRowAllowsIt) {
  vrtest::makeCollectingAutoCamera();
  struct Case {
    int row;
    int firstShown, lastShown;  // frames of the row that offered the head
    int frames;
  };
  // The struggle loop offers it up to its frame 80, a row that plays once
  // all through.
  const Case cases[] = {{1, 0, 79, 130}, {2, 1, 110, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    f->m_iTwoPlayerCounter = 2;
    f->kidnapShow(c.row);
    // Drops targets offered before the loop, which would otherwise be counted for its first step.
    vrtest::takeCamTargets();
    int first = -1, last = -1;
    const ov::_sSerial::_sMatrix34* head = VRBKidnapPair::nodeMatrix(model(0), "j_head");
    ASSERT_NE(head, nullptr);
    for (int n = 0; n < c.frames; ++n) {
      f->calcRikMirel();
      const ixo::Animation* anim = model(0).getCurrentAnimation();
      ASSERT_NE(anim, nullptr);
      const int at = static_cast<int>(anim->_currentFrame);
      bool shown = false;
      for (const vrtest::CamTarget& t : vrtest::takeCamTargets()) {
        // The head is recognised by its exact position, the translation column of the node's
        // matrix; targets offered for anything else are passed over.
        if (!(t.position == ov::_sSerial::_sVector3d{head->m[0][3], head->m[1][3], head->m[2][3]})) continue;
        shown = true;
        EXPECT_EQ(t.weight, 10.0f);
        EXPECT_EQ(t.flags, 1);
        EXPECT_EQ(t.cls, 5);
      }
      if (shown && first < 0) first = at;
      if (shown) last = at;
    }
    EXPECT_EQ(first, c.firstShown);
    EXPECT_EQ(last, c.lastShown);
  }
}

// Looks the chain up by id, so an ended chain is not reached through an old pointer. The casts
// check no type: the id must be a chain's.
TObjChain* chainOf(u32 id) {
  return id == 0 ? nullptr : static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(id)));
}

TEST_F(FrogKidnap, TheHairChainWorksExactlyWhileTheSecondCharacterShows) {
  TObjChain* hair = chainOf(f->m_Kidnap.m_hHairChain);
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(hair, f->m_Kidnap.m_pHairChain);
  EXPECT_EQ(hair->m_iRunMode, 1);
  EXPECT_EQ(hair->m_body.m_pAttachMatrix, VRBKidnapPair::nodeMatrix(model(1), "j_head"));
  // Repeats true to show that the chain also keeps its state. Slot 0 gets the opposite value, so a
  // chain following either character would fail.
  for (bool on : {false, true, true, false, true}) {
    f->m_Kidnap.m_Slot[1].visible = on;
    f->m_Kidnap.m_Slot[0].visible = !on;
    frame();
    EXPECT_EQ(hair->m_bCalcOnNow, on);
    EXPECT_EQ(hair->m_bDrawOnNow, on);
  }
  // The frog's end ends the chain.
  const u32 id = f->m_Kidnap.m_hHairChain;
  end(f);
  f = nullptr;
  frame();
  frame();
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
}

// Kidnap models without "j_head".
class FrogKidnapHeadless : public FrogKidnap {
 protected:
  // Must already hold while SetUp creates the frog, since the hair chain is decided there.
  bool kidnapHeads() const override { return false; }
};

TEST_F(FrogKidnapHeadless, NoHeadGivesNoTargetAndNoHairChainSaidOnce) {
  EXPECT_EQ(f->m_Kidnap.m_hHairChain, 0u);
  EXPECT_EQ(said("no node[j_head] in si_pessa.efo: no hair chain"), 1);
  vrtest::makeCollectingAutoCamera();
  f->m_iTwoPlayerCounter = 2;
  f->kidnapShow(fb::kKidnapRowSwallow);
  vrtest::takeCamTargets();
  // Three steps look for the missing head, yet the message below is expected once, not once a
  // step.
  calcFrames(3);
  for (const vrtest::CamTarget& t : vrtest::takeCamTargets()) EXPECT_NE(t.cls, 5);
  EXPECT_EQ(said("no node[j_head] in si_calder.efo: no camera target"), 1);
}

}  // namespace
}  // namespace frog_kidnap_test
}  // namespace enemytest
