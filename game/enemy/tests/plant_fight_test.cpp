// The plant boss's whole fight from the course's kind-24 row to the drum
// can's explosion, with scripted shooters and the stage script's commands:
// the phases in order with their stage ratios, the ride's releases, the
// defeat, and what the seat, the air, the camera and the cues did at the
// script's key steps, held against a recorded table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/tests/PlantFightFixture.h"

namespace plant_fight_test {

using enemytest::PlantFight;

// One change of the script's step: where it went, and what the frame of
// the change did to the seat, the air, the boss's camera interest and the
// boss's own cues.
struct KeyStep {
  int phase, step;
  std::string seat, air, camera, cues;
  bool operator==(const KeyStep&) const = default;
};

void PrintTo(const KeyStep& k, std::ostream* os) {
  *os << "{" << k.phase << ", " << k.step << ", \"" << k.seat << "\", \"" << k.air << "\", \"" << k.camera << "\", \""
      << k.cues << "\"}";
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

std::string hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

class PlantWholeFight : public PlantFight {
 protected:
  // The fight to its end (or kFightFrames) and a few frames after: one row
  // a step change, and what the checks below read.
  void play() {
    spawn();
    int phase = -2, at = -2;
    int priority = -1;
    float height = 0.0f;
    int base = g_pSeatManager->m_iBaseVibState;
    int after = 0;
    while (after < 5 && frameNo < kFightFrames) {
      seat.clear();
      air.clear();
      const int before[2] = {one.score, two.score};
      const int unbooked = said("KILL BY NOT PLAYER");
      audiotest::RequestLogScope cues;
      fightStep();
      TEnemyBossPlant* b = boss();
      if (b == nullptr || !b->ready) continue;
      if (b->step == 40) {
        ++after;
        // A report of the frame: a player's points, or the line of a
        // report booked to nobody.
        reports.push_back((one.score != before[0] || two.score != before[1] ? 1 : 0) + said("KILL BY NOT PLAYER") -
                          unbooked);
      }
      if (b->phase == 1) {
        int sights = 0;
        for (const ChildWork& w : b->child_arm_a) sights += static_cast<TEnemyPlantPart*>(w.part)->sight != nullptr;
        phaseOneSights = std::max(phaseOneSights, sights);
      }
      const VRBEnemyCameraModule& cam = b->modules.m_CameraModule;
      std::string camera;
      if (cam.m_iPriority != priority || cam.m_vOffset.y != height) {
        priority = cam.m_iPriority;
        height = cam.m_vOffset.y;
        camera = std::to_string(priority) + "@" + std::to_string(static_cast<int>(height));
      }
      // The base swing leaves no call in the seat's log: its state does.
      if (g_pSeatManager->m_iBaseVibState != base) {
        base = g_pSeatManager->m_iBaseVibState;
        seat.push_back("base " + std::to_string(base));
      }
      if (b->phase == 1) {
        for (const std::string& call : seat) {
          if (call.rfind("set(", 0) == 0) phaseOneTurns.insert(call);
        }
      }
      if (b->phase != phase) ratios.push_back(ratio->getStageRatio());
      if (b->phase == phase && b->step == at) continue;
      phase = b->phase;
      at = b->step;
      reached.push_back({frameNo, at});
      if (at == 14) subStages.push_back(b->ground_index);
      if (at == 27 && SeedManager::my != nullptr) volleys.push_back(SeedManager::my->count);
      if (at == 37) drumcans.push_back(b->drumcan_id);
      if (at == 26 || at == 33) {
        for (const ChildWork& w : {b->child_flower_l[0], b->child_flower_s[0]}) {
          flowerStates.push_back(static_cast<TEnemyPlantPart*>(w.part)->ai_state);
        }
      }
      std::vector<std::string> own;
      for (const auto& e : cues.all()) {
        if (e.id == TEnemyBossPlant::kRoarCue || e.id == TEnemyBossPlant::kHurtCue || e.id == 0x1F721E10u) {
          own.push_back(hex(e.id));
        }
      }
      steps.push_back({phase, at, joined(seat), joined(air), camera, joined(own)});
    }
    finalRatio = ratio->getStageRatio();
  }
  // The frame the script first reached a step (-1: never).
  int firstFrame(int step) const {
    for (const auto& [frame, s] : reached) {
      if (s == step) return frame;
    }
    return -1;
  }
  // The frames from the n-th arrival at step a to the next at step b.
  int between(int a, int b, int n = 0) const {
    int from = -1;
    for (const auto& [frame, s] : reached) {
      if (s == a && n-- == 0) from = frame;
      if (s == b && from >= 0) return frame - from;
    }
    return -1;
  }

  std::vector<KeyStep> steps;
  std::vector<std::pair<int, int>> reached;  // frame, step
  std::vector<float> ratios;
  float finalRatio = 0;
  std::vector<int> subStages, volleys;
  std::vector<u32> drumcans;
  std::vector<int> reports;  // from the end on, by frame: the score reports
  int phaseOneSights = 0;
  std::set<std::string> phaseOneTurns;  // the seat turns of phase 1
  std::vector<int> flowerStates;        // large, small: at each volley's wind-up and after the last
};

TEST_F(PlantWholeFight, FromTheCoursesRowToTheDrumCansExplosion) {
  // Arm A slot 0's first set, the first bout and the drum can's first armed
  // sight time out; every other set is shot; player 2 shoots the seeds and
  // the drum can. Player 1 shoots the stalk once in phase 0: the boss books
  // the stalk's last shooter whenever damage reaches its life.
  plan.stalkStep = 4;
  plan.timesOut = [](const SightSet& s) {
    return (s.kind == 25 && s.slot == 0 && s.set == 0) || (s.phase == 3 && s.bout == 0) || (s.kind == 0 && s.set <= 1);
  };
  play();
  ASSERT_TRUE(over()) << "the fight did not end in " << kFightFrames << " frames";

  // The phases in order, their ratios, 70 at the end.
  EXPECT_EQ(ratios, (std::vector<float>{0, 10, 20, 30, 40, 60}));
  EXPECT_EQ(finalRatio, 70.0f);
  // Released at the end of phase 3, at the start of phase 6 and at the end.
  EXPECT_EQ(releases, (std::vector<std::pair<int, int>>{{4, 23}, {6, 34}, {6, 40}}));
  // The defeat reported once, in the frame the fight ended, to the last
  // hitter the boss booked.
  EXPECT_EQ(reports, (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(boss()->modules.m_ScoreModule.m_iLastPlayer, 0);
  EXPECT_EQ(said("KILL BY NOT PLAYER"), 0);

  // Phase 0 holds at step 1 while the story scene plays, then 120 frames.
  EXPECT_GE(firstFrame(2), kSceneFrames);
  EXPECT_LE(firstFrame(2), kSceneFrames + 2);
  EXPECT_GE(firstFrame(3) - firstFrame(2), 120);
  // Phase 1: one sight at a time, the seat turned to its pair (turns 6 to 8).
  EXPECT_EQ(phaseOneSights, 1);
  EXPECT_FALSE(phaseOneTurns.empty());
  for (const std::string& turn : phaseOneTurns) {
    EXPECT_TRUE(turn == "set(2, 0, 2)" || turn == "set(0, 0, 2)" || turn == "set(1, 0, 2)") << turn;
  }
  // Phase 2: sub-stages 0, then 2 or 1 as ground_skip chose, then 3.
  ASSERT_EQ(subStages.size(), 3u);
  EXPECT_EQ(subStages[0], 0);
  EXPECT_TRUE(subStages[1] == 1 || subStages[1] == 2);
  EXPECT_EQ(subStages[2], 3);
  // The commands: step 23 and step 34 wait for them, then go on at once.
  EXPECT_EQ(commands, 2);
  // (The release is taken a frame after the boss gave it; the boss reads
  // the command in the frame after the set-up took it.)
  EXPECT_EQ(between(23, 25), kCommandAfterRelease + 2);
  EXPECT_EQ(between(34, 35), kCommandAfterRelease + 2);
  // Six seeds, then ten.
  EXPECT_EQ(volleys, (std::vector<int>{6, 10}));
  EXPECT_GT(seedsShot, 0);
  // The flowers close at each wind-up and open after the last volley.
  using Flower = TEnemyPlantFlowerL;
  EXPECT_EQ(flowerStates, (std::vector<int>{Flower::CLOSED, Flower::CLOSED, Flower::CLOSED, Flower::CLOSED,
                                            Flower::READY, Flower::READY}));
  // The drum can: armed, timed out, the arms' attack, re-armed about 60
  // frames later with no new drum can, then blown up: 45 frames to the end.
  ASSERT_EQ(drumcans.size(), 2u);
  EXPECT_EQ(drumcans[0], drumcans[1]);
  EXPECT_NE(drumcans[0], 0u);
  const int rearm = between(34, 37, 1);
  EXPECT_GE(rearm, 60);
  EXPECT_LE(rearm, 63);
  EXPECT_EQ(between(39, 40), 45);
  EXPECT_EQ(said("BossPlant no match"), 0);
  EXPECT_EQ(said("no drumcan"), 0);

  // The key steps: each change of step with the seat's calls (and its base
  // swing's state: 6 none, 7 to 9 the patterns), the air blows, the boss's
  // camera interest (priority @ height) when it changed, and the boss's
  // roar, hurt and attack-loop cues of that frame.
  // clang-format off
  const std::vector<KeyStep> recorded = {
    {0, 0, "", "", "2@60", ""},
    {0, 1, "", "", "", ""},
    {0, 2, "", "", "", ""},
    {0, 3, "", "", "", ""},
    {0, 4, "setVib0(1, 3, -1, 2)", "", "", "1F721E10"},
    {1, 6, "setVib2(3, 120, 2)", "set(11, 30)", "", "1F71540E"},
    {1, 7, "", "", "", ""},
    {1, 8, "set(2, 0, 2)", "", "", "1F721E10"},
    {2, 10, "set(1, 4, 2) base 9", "set(11, 30)", "", "1F71540E"},
    {2, 11, "", "", "", "1F71540D"},
    {2, 12, "set(5, 0, 2)", "", "2@50", ""},
    {2, 13, "", "", "", ""},
    {2, 14, "base 7", "", "", ""},
    {2, 13, "set(3, 0, 2) base 6", "", "", ""},
    {2, 14, "base 7", "", "", ""},
    {2, 12, "set(1, 0, 2) base 6", "", "", ""},
    {2, 13, "", "", "", ""},
    {2, 14, "base 7", "", "", ""},
    {2, 15, "base 6", "", "2@60", ""},
    {3, 17, "", "", "", ""},
    {3, 18, "", "", "", ""},
    {3, 19, "", "", "", ""},
    {3, 21, "", "set(18, 30)", "", "1F71540D"},
    {3, 17, "", "", "", ""},
    {3, 18, "", "", "", ""},
    {3, 19, "", "", "", ""},
    {3, 21, "", "", "", "1F71540E"},
    {3, 17, "", "", "", ""},
    {4, 23, "", "", "0@60", ""},
    {4, 25, "", "", "2@120", ""},
    {4, 26, "", "", "", "1F71540D"},
    {4, 27, "setVib0(1, 3, 240, 2)", "set(4, 15)", "", ""},
    {4, 25, "", "", "", ""},
    {4, 26, "", "", "", "1F71540D"},
    {4, 27, "setVib0(1, 3, 240, 2)", "set(4, 15)", "", ""},
    {6, 33, "", "", "2@60", ""},
    {6, 34, "", "", "0@60", ""},
    {6, 35, "", "", "2@60", ""},
    {6, 36, "", "", "", ""},
    {6, 37, "", "", "", ""},
    {6, 38, "", "", "", ""},
    {6, 34, "", "", "", ""},
    {6, 35, "", "", "", ""},
    {6, 36, "", "", "", ""},
    {6, 37, "", "", "", ""},
    {6, 39, "setVib0(1, 1, 90, 2)", "set(4, 60)", "", ""},
    {6, 40, "", "", "", ""},
  };
  // clang-format on
  EXPECT_EQ(steps, recorded);
}

}  // namespace plant_fight_test
