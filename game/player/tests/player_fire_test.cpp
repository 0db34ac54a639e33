// Firing: the machine gun's raise, pace and player 2's one-frame offset, the
// recoil motor bits, the oar and slingshot requests and the cartridge cue;
// all through the trigger on the emulated cabinet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/player/tests/PlayerRig.h"
#include "game/shell/debug/Console.h"

namespace playertest {

namespace player_fire_test {
namespace {

class Fire : public PlayerRig {
 protected:
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    PlayerRig::TearDown();
  }
  // Machine-gun shots of a player among the records.
  static int shotsOf(int player) {
    int n = 0;
    for (const PlayerShotRecord& r : getPlayerShotRecords()) {
      n += r.kind == PlayerShotRecord::Gun && static_cast<int>(r.args[3]) == player;
    }
    return n;
  }
};

// The cartridge cues among the requests (the gunshots play cues of their
// own through the same request).
std::vector<vrbRequestLogEntry> shellCues(const audiotest::RequestLogScope& log) {
  std::vector<vrbRequestLogEntry> out;
  for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) {
    if (std::find(std::begin(acpPlayer::kShellCues), std::end(acpPlayer::kShellCues), e.id) !=
        std::end(acpPlayer::kShellCues)) {
      out.push_back(e);
    }
  }
  return out;
}

// Both players join (frames 0 and 1) and take up the gun in frame 1; its
// raise runs out so that frame 17 is the first with raiseCount below 4:
// "relative" frames count from 16. The panel's frames are absolute, and
// the players see a panel change in the frame after it.
constexpr u32 kRelative = 16;

TEST_F(Fire, TheMachineGunFiresEveryFifthFrameOnceTheGunIsUp) {
  struct Row {
    const char* name;
    const char* script;
    std::vector<int> shots[2];  // relative frames of each player's shots
  };
  const Row rows[] = {
      {"held by player 1", "at 2 press trigger1", {{1, 6, 11}, {}}},
      {"both with the same timing", "at 2 press trigger1 trigger2", {{1, 6, 11}, {2, 7, 12}}},
      // Released after the shot of frame 6 and the countdown of 7, held
      // again from 10 or 11: the countdown goes on from where it stopped.
      {"release and press again", "at 2 press trigger1\nat 23 release trigger1\nat 25 press trigger1",
       {{1, 6, 13}, {}}},
      {"pressed late", "at 20 press trigger1", {{5, 10}, {}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    joinPlaying(-1);
    script(r.script);
    std::vector<int> shots[2];
    int before[2] = {0, 0};
    while (m_frame <= kRelative + 13) {
      frame();
      const int rel = static_cast<int>(m_frame - 1) - static_cast<int>(kRelative);
      for (int p = 0; p < 2; ++p) {
        const acpPlayer& pl = **PlayerAddr[p];
        const int now = shotsOf(p);
        if (now != before[p]) shots[p].push_back(rel);
        before[p] = now;
        // The recoil motor runs exactly while the gun fires.
        const bool firing = pl.trigger && pl.raiseCount < 4;
        EXPECT_EQ((g_uJvsOutput & pl.motorBit()) != 0, firing) << "player " << p << " frame " << rel;
      }
      if (rel == 0) {
        EXPECT_EQ(g_pPlayer1->raiseCount, 4);
      }
    }
    EXPECT_EQ(shots[0], r.shots[0]);
    EXPECT_EQ(shots[1], r.shots[1]);
  }
  for (const PlayerShotRecord& s : getPlayerShotRecords()) {
    ASSERT_EQ(s.kind, PlayerShotRecord::Gun);
    EXPECT_EQ(s.args[0], 60.0);
    EXPECT_EQ(s.args[1], 60.0);
    EXPECT_EQ(s.args[2], 10.0);
    EXPECT_EQ(s.args[4], 1.0);
  }
}

TEST_F(Fire, TheOarAndTheSlingshotAskTheArmsForTheirStroke) {
  struct Row {
    const char* name;
    int gunMode;
    bool boss;
    int udeMode;  // the arm mode playing when the trigger is held
    PlayerShotRecord::Kind kind;
    std::vector<double> args;  // of the stroke created in the first frame
    int udeModeAfter;  // the arm machine took the stroke in the same frame
    bool illegal;
  };
  const Row rows[] = {
      {"oar", 2, false, 0, PlayerShotRecord::Oar, {4, 10, 10, 8, 13, 2.5, 0, 0, 2}, 3, false},
      {"oar in boss mode", 2, true, 0, PlayerShotRecord::Oar, {4, 10, 0, 0, 0, 10, 0, 1, 2}, 3, false},
      {"slingshot", 3, false, 0, PlayerShotRecord::Pachinko, {60, 8, 60, 4, 0, 3}, 4, false},
      {"oar while the arms react", 2, false, 1, PlayerShotRecord::Oar, {4, 10, 10, 8, 13, 2.5, 0, 0, 2}, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    *g_dbgConsole.getDebugOutFlag() = true;
    joinPlaying(0);
    acpPlayer& p = *g_pPlayer1;
    p.changeGmode(r.gunMode, false);
    EXPECT_EQ(g_DefaultGunMode, r.gunMode);
    p.raiseCount = 0;
    p.poseCtrl = p.armed = 1;
    p.udeMode = r.udeMode;
    g_PlayerBossMode = r.boss;
    script("at 0 press trigger1");
    m_console.clear();
    while (getPlayerShotRecords().empty() && m_frame < 10) frame();
    ASSERT_EQ(getPlayerShotRecords().size(), 1u);
    EXPECT_EQ(getPlayerShotRecords()[0].kind, r.kind);
    EXPECT_EQ(getPlayerShotRecords()[0].args, r.args);
    EXPECT_EQ(p.udeModeReq, 0);
    EXPECT_EQ(p.udeMode, r.udeModeAfter);
    EXPECT_EQ(p.shotCount, 8);
    EXPECT_TRUE(g_uJvsOutput & 0x08);
    EXPECT_EQ(m_console.contains("illegal Ude Request   now : 1     req : 3 "), r.illegal);

    // While the stroke plays the countdown runs; the motor stops at its end.
    // (Without motion files the stroke's motion ends at once: a phase past
    // the last, which does nothing, holds the stroke.)
    p.udeModeReq = 0;
    p.udeMode = r.gunMode == 2 ? 3 : 4;
    p.udePhase = 17;
    for (int left = 7; left >= 1; --left) {
      frame();
      EXPECT_EQ(p.shotCount, left);
      EXPECT_TRUE(g_uJvsOutput & 0x08) << left;
    }
    frame();
    EXPECT_FALSE(g_uJvsOutput & 0x08);
    EXPECT_EQ(getPlayerShotRecords().size(), 1u);
  }
}

TEST_F(Fire, TheCartridgeFallsWhenALongBurstStops) {
  audiotest::RequestLogScope log;
  joinPlaying(0);
  acpPlayer& p = *g_pPlayer1;
  script("at 2 press trigger1\nat 28 release trigger1");
  frames(kRelative + 1);
  ASSERT_TRUE(p.trigger);
  // Ten frames of fire make the cue due; it stays due while the fire goes on.
  int dueFrame = -1;
  while (m_frame < 29) {
    frame();
    if (p.shellDue && dueFrame < 0) dueFrame = static_cast<int>(m_frame - 1 - kRelative);
  }
  EXPECT_EQ(dueFrame, 11);
  EXPECT_TRUE(p.shellDue);
  EXPECT_TRUE(shellCues(log).empty());
  const u32 released = ov::_sSystem::ulCount;
  frame();  // released: the cue plays, the timer starts over
  EXPECT_FALSE(p.trigger);
  EXPECT_FALSE(p.shellDue);
  EXPECT_EQ(p.shellCount, 0);
  const auto cues = shellCues(log);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].frame, released);
  frames(3);
  EXPECT_EQ(shellCues(log).size(), 1u);

  // A short burst leaves no cue; nor does another weapon.
  script("at 40 press trigger1\nat 44 release trigger1");
  frames(14);
  EXPECT_EQ(shellCues(log).size(), 1u);
}

}  // namespace

}  // namespace player_fire_test
}  // namespace playertest
