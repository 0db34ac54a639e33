// The enemy base's cabinet effects: every seat call reaches the seat manager
// exactly as a direct call with priority 2 would (the same answer, the same
// board codes, the same state), other swing types and a missing manager send
// nothing, and the air blowers get the air manager's own call.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/enemy/EnemyBase.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace enemy_cabinet_test {

namespace {

// What a seat call leaves behind: its answer, the board's pending and base
// codes, and the manager's two vibration states.
struct Effect {
  // run() fills these nine by position, so the order here and in its return list must match; the
  // defaulted == then compares each one.
  int result, pendType, pendCode, baseType, baseCode, vibState, vibFrames, baseState, baseFrames;
  bool operator==(const Effect&) const = default;
};

class SeatPassThrough : public cbordtest::CbordTest {
 protected:
  void SetUp() override {
    CbordTest::SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    g_pCoin = new gsysCoin;
    g_pCoin->flag = true;
  }
  void TearDown() override {
    // run() leaves its last manager alive, so it goes here. Deleting is harmless after a test that
    // already nulled the pointer.
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    CbordTest::TearDown();
  }

  // A fresh seat manager after its first step, the board's queue empty; then
  // the call.
  Effect run(const std::function<int()>& call) {
    delete g_pSeatManager;
    g_pSeatManager = new vrbSeatManager;
    // The first step runs before the queue is emptied, so codes it may send are not counted as the
    // call's. With the same start for both, two Effects differ only through their calls.
    g_pSeatManager->exec();
    m_cbord->resetSendParam();
    const int result = call();
    const vrbSeatManager& s = *g_pSeatManager;
    return {result,        m_cbord->m_iPendType, m_cbord->m_uPendCode, m_cbord->m_iBaseType, m_cbord->m_uBaseCode,
            s.m_iVibState, s.m_iVibFrames,       s.m_iBaseVibState,    s.m_iBaseVibFrames};
  }
};

TEST_F(SeatPassThrough, EachSwingIsTheSeatManagersCallWithPriorityTwo) {
  struct Row {
    const char* name;
    std::function<int()> passThrough, direct;
  };
  // Fetches the manager at call time: run() replaces it before each call, so a pointer taken here
  // would dangle.
  auto seat = [] { return g_pSeatManager; };
  // Types 7, 8 and 9 go to setVib0, setVib1 and setVib2, the Base forms to setBaseVib0 to
  // setBaseVib2. The third kind does not take the last argument, so (9, 3, 120, 100) arrives as
  // setVib2(3, 120, 2) and the 100 is dropped. SpecialCtrlSetSeatSwing0 picks the base set by its
  // leading bool. An illegal level is handed on unfiltered, which leaves the answer to the seat
  // manager.
  const Row rows[] = {
      {"type 7", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing(7, 1, 2, 30); },
       [&] { return seat()->setVib0(1, 2, 30, 2); }},
      {"type 8", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 0, 1, 0); },
       [&] { return seat()->setVib1(0, 1, 0, 2); }},
      {"type 9", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing(9, 3, 120, 100); },
       [&] { return seat()->setVib2(3, 120, 2); }},
      {"base type 7", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwingBase(7, 2, 3, -1); },
       [&] { return seat()->setBaseVib0(2, 3, -1, 2); }},
      {"base type 8", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwingBase(8, 1, 1, 1); },
       [&] { return seat()->setBaseVib1(1, 1, 1, 2); }},
      {"base type 9", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwingBase(9, 2, 40, 0); },
       [&] { return seat()->setBaseVib2(2, 40, 2); }},
      {"0 plain", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing0(false, 9, 1, 50, 0); },
       [&] { return seat()->setVib2(1, 50, 2); }},
      {"0 base", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing0(true, 7, 0, 0, 60); },
       [&] { return seat()->setBaseVib0(0, 0, 60, 2); }},
      {"illegal level", [] { return VRBEnemyBase::SpecialCtrlSetSeatSwing(7, 0, 9, 30); },
       [&] { return seat()->setVib0(0, 9, 30, 2); }},
      {"position",
       [] {
         VRBEnemyBase::SpecialCtrlSetSeatPos(3, 40);
         return 0;
       },
       [&] {
         seat()->set(3, 40, 2);
         return 0;
       }},
  };
  for (const Row& row : rows) {
    const Effect viaEnemy = run(row.passThrough);
    const Effect direct = run(row.direct);
    EXPECT_EQ(viaEnemy, direct) << row.name;
  }
  // A real vibration was sent, so the comparison above compared something.
  EXPECT_NE(run(rows[0].passThrough).pendType, SEAT_TYPE_NONE);
}

TEST_F(SeatPassThrough, OtherTypesAndAMissingManagerSendNothing) {
  // The baseline is a call that does nothing and answers -1, so equality below proves the answer
  // as well as the silence. 6 and 10 are the direct neighbours of the accepted 7 to 9.
  const Effect idle = run([] { return -1; });
  for (int type : {-1, 0, 1, 5, 6, 10, 17}) {
    EXPECT_EQ(run([type] { return VRBEnemyBase::SpecialCtrlSetSeatSwing(type, 1, 2, 30); }), idle) << type;
    EXPECT_EQ(run([type] { return VRBEnemyBase::SpecialCtrlSetSeatSwingBase(type, 1, 2, 30); }), idle) << type;
  }
  delete g_pSeatManager;
  // Nulled as well as deleted, since the calls below look at the global; the queue is emptied so
  // that SEAT_TYPE_NONE at the end covers both swings and both stops.
  g_pSeatManager = nullptr;
  m_cbord->resetSendParam();
  EXPECT_EQ(VRBEnemyBase::SpecialCtrlSetSeatSwing(7, 1, 2, 30), -1);
  EXPECT_EQ(VRBEnemyBase::SpecialCtrlSetSeatSwing0(true, 9, 1, 2, 0), -1);
  VRBEnemyBase::SpecialCtrlSetSeatSwingStop(-1);
  VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1);
  EXPECT_EQ(m_cbord->m_iPendType, SEAT_TYPE_NONE);
}

TEST_F(SeatPassThrough, TheStopsReachBothVibrations) {
  const auto stopAfter = [](auto stop) {
    // Starts both vibrations, so a stop that reached the wrong one would show. `stop` is captured
    // by value because the returned lambda outlives this call.
    return [stop] {
      g_pSeatManager->setVib1(0, 1, 0, 2);
      g_pSeatManager->setBaseVib1(0, 1, 0, 2);
      stop();
      return 0;
    };
  };
  EXPECT_EQ(run(stopAfter([] { VRBEnemyBase::SpecialCtrlSetSeatSwingStop(-1); })),
            run(stopAfter([] { g_pSeatManager->stopVib(-1); })));
  EXPECT_EQ(run(stopAfter([] { VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1); })),
            run(stopAfter([] { g_pSeatManager->stopBaseVib(-1); })));
  // Equality with the direct stop could hold if neither did anything, so the states are checked
  // too: each stop clears its own vibration and leaves the other running.
  const Effect stopped = run(stopAfter([] { VRBEnemyBase::SpecialCtrlSetSeatSwingStop(-1); }));
  EXPECT_EQ(stopped.vibState, vrbSeatManager::VIB_NONE);
  EXPECT_NE(stopped.baseState, vrbSeatManager::VIB_NONE);
  const Effect baseStopped = run(stopAfter([] { VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1); }));
  EXPECT_EQ(baseStopped.baseState, vrbSeatManager::VIB_NONE);
  EXPECT_NE(baseStopped.vibState, vrbSeatManager::VIB_NONE);
}

TEST_F(SeatPassThrough, TheAirBlowsAsTheAirManagersOwnCall) {
  struct Row {
    int type, time;
  };
  const auto channels = [](const std::function<void()>& call) {
    // A new air manager per call, reachable through the global only while the call runs; the
    // pointer is nulled before the local goes out of scope.
    vrbAirManager air;
    g_pAirManager = &air;
    call();
    g_pAirManager = nullptr;
    // Flattened as the type, then delay, time and active for each channel. Element 3 is therefore
    // the active flag of the first channel, which the check after the comparisons reads.
    std::vector<int> out{air.m_iType};
    for (const vrbAirManager::Channel& c : air.m_channel) out.insert(out.end(), {c.delay, c.time, c.active ? 1 : 0});
    return out;
  };
  for (const Row r : {Row{1, 45}, {20, 0}, {25, 90}, {3, -100}}) {
    EXPECT_EQ(channels([r] { VRBEnemyBase::SpecialCtrlSetAir(r.type, r.time); }),
              channels([r] { g_pAirManager->set(r.type, r.time); }))
        << r.type;
  }
  // Without a time, the manager's own time for the type (-100).
  EXPECT_EQ(channels([] { VRBEnemyBase::SpecialCtrlSetAir(25); }), channels([] { g_pAirManager->set(25, -100); }));
  EXPECT_NE(channels([] { VRBEnemyBase::SpecialCtrlSetAir(20); })[3], 0) << "a blow was armed";
  VRBEnemyBase::SpecialCtrlSetAir(20, 30);  // no air manager: nothing
}

}  // namespace

}  // namespace enemy_cabinet_test
