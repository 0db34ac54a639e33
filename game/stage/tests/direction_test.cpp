// Timed directions stepped frame by frame in the game task walk: the
// single-precision countdown, the wait modes, the chain and its clear, the
// seat and air commands on the real managers over the simulated ride board,
// and the arm and vehicle animation requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "game/stage/tests/DirectionFixture.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace direction_test {

namespace {

using directiontest::DirectionTasks;

// The voice direction is the usual subject here, because its action can be seen from outside as
// one logged voice request.
class Directions : public testing::Test {
 protected:
  DirectionTasks game;
  audiotest::RequestLogScope log;

  size_t voices() const { return log.of("test_request_osq_check_voice").size(); }
  // The life is set to delay + duration, so voice(1.0f, 0.5f) lives 1.5 seconds. The pointer is
  // not owned by the caller: the direction is deleted when it ends or the chain is cleared.
  TDirectionSound* voice(float duration, float delay) {
    auto* d = new TDirectionSound;
    d->initSubtitle("voice.osq", duration, delay);
    return d;
  }
};

// A direction that notes what it sees when it acts and when it goes.
class Probe : public TDirection {
 public:
  explicit Probe(std::vector<std::string>* notes, std::string name) : m_notes(notes), m_name(std::move(name)) {}
  // Writes into the test's vector, so a probe must be gone before that vector is. A test whose
  // probes do not end by themselves has to clear the chain before it returns.
  ~Probe() override { m_notes->push_back("gone " + m_name); }
  // Stays -1 until the probe has acted.
  int m_iChainSeen = -1;

 protected:
  void act() override { m_iChainSeen = TDirection::s_iCount; }

 private:
  std::vector<std::string>* m_notes;
  std::string m_name;
};

TEST_F(Directions, TheCountdownIsSinglePrecision) {
  struct Row {
    const char* what;
    float duration, delay;
    bool endless;
    int act, end;  // 0: never within the frames run
  };
  // A delay of one second acts in frame 62 and a life of one second ends in frame 61. A life equal
  // to the delay therefore runs out one frame too early and the direction never acts. An endless
  // life makes the direction act in its first frame, whatever its delay.
  const Row rows[] = {
      {"life 2 with delay 1", 1.0f, 1.0f, false, 62, 121},
      {"life 1 + 1/30 with delay 1", 1.0f / 30.0f, 1.0f, false, 62, 63},
      {"life equal to the delay", 0.0f, 1.0f, false, 0, 61},
      {"endless, delay 5", 0.0f, 5.0f, true, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vrbRequestLog_clear();
    TDirectionSound* d = voice(row.duration, row.delay);
    // Set after the set-up, which writes the life itself and would overwrite it.
    if (row.endless) d->m_clock.life = SDirectionClock::kEndless;
    const DirectionTasks::Timing t = game.run(400, [&] { return voices() == 1; });
    EXPECT_EQ(t.act, row.act);
    EXPECT_EQ(t.end, row.end);
    EXPECT_LE(voices(), 1u) << "acts once";
    // The endless direction is still alive after the 400 frames and would spoil the counts of a
    // later row.
    TDirection::AllClear();
    EXPECT_EQ(TDirection::s_iCount, 0);
  }
}

TEST_F(Directions, WaitModeOneHoldsUntilEveryOlderDirectionHasGone) {
  // Three older directions ending after 10, 20 and 30 frames.
  for (int frames : {30, 10, 20}) (new TDirection)->m_clock.life = frames / 60.0f - 0.001f;
  TDirectionSound* d = voice(1.0f, 0.5f);
  d->m_iWaitMode = TDirection::WAIT_OLDER;
  int frame = 0;
  // A count of 1 means that only the waiting direction is left.
  while (TDirection::s_iCount > 1) {
    game.frame();
    ++frame;
    ASSERT_LE(frame, 31);
    EXPECT_EQ(d->m_clock.delay, 0.5f) << "frozen at frame " << frame;
    EXPECT_EQ(d->m_clock.life, 1.5f);
  }
  // The longest life decides, although it belongs to the oldest of the three and the other two end
  // earlier.
  EXPECT_EQ(frame, 30);
  game.frame();  // sees the chain empty behind it: the wait ends, nothing counts
  EXPECT_EQ(d->m_iWaitMode, TDirection::WAIT_NONE);
  EXPECT_EQ(d->m_clock.delay, 0.5f);
  game.frame();
  EXPECT_LT(d->m_clock.delay, 0.5f);
}

TEST_F(Directions, WaitModeTwoHoldsWhileAnEnemyLives) {
  game.setEnemiesAlive(1);
  TDirectionSound* d = voice(2.0f, 1.0f);
  d->m_iWaitMode = TDirection::WAIT_ENEMIES;
  // A hundred frames are well past the 62 after which this voice would act if it did not wait.
  for (int i = 0; i < 100; ++i) game.frame();
  EXPECT_EQ(voices(), 0u);
  EXPECT_EQ(d->m_clock.delay, 1.0f);
  game.setEnemiesAlive(0);
  // One frame to see it, then the delay: 62 frames as from a fresh start.
  EXPECT_EQ(game.run(100, [&] { return voices() == 1; }).act, 1 + 62);
}

TEST_F(Directions, KindsWithoutWaitRulesIgnoreTheWaitMode) {
  game.setEnemiesAlive(1);
  new TDirection;  // an older live direction
  // The callback is a plain function pointer, so its lambda cannot capture and the counter has to
  // be static. It keeps its value between runs, hence the reset.
  static int calls = 0;
  calls = 0;
  // Both conditions are held open, by the older direction and by the living enemy, so a kind that
  // obeyed the wait mode would not make its call.
  for (int mode : {TDirection::WAIT_OLDER, TDirection::WAIT_ENEMIES}) {
    auto* call = new TDirectionCall2;
    call->initSubtitle(0.0f, [] { ++calls; });
    call->m_iWaitMode = mode;
  }
  game.frame();
  EXPECT_EQ(calls, 2);
}

TEST_F(Directions, TheChainKeepsCreationOrderAndItsCounters) {
  // The total only grows and other tests add to it, so the checks use the difference.
  const int total = TDirection::s_iCountTotal;
  std::vector<std::string> notes;
  auto* oldest = new Probe(&notes, "oldest");
  // Kept endless so that the probe survives the frame below and its neighbours can be checked
  // afterwards.
  oldest->m_clock.life = SDirectionClock::kEndless;
  auto* call = new TDirectionCall2;
  call->initSubtitle(0.0f, [] {});
  auto* newest = new TDirectionAir;
  EXPECT_EQ(TDirection::s_pLast, newest);
  EXPECT_EQ(newest->m_pNext, call);
  EXPECT_EQ(call->m_pNext, oldest);
  EXPECT_EQ(oldest->m_pNext, nullptr);
  EXPECT_EQ(oldest->m_pPrev, call);
  EXPECT_EQ(TDirection::s_iCount, 3);
  EXPECT_EQ(TDirection::s_iCountTotal, total + 3);
  EXPECT_NE(oldest->m_ulId, call->m_ulId);

  // The call ends itself when it acts, before the older probe runs in the
  // same walk; it leaves the chain only once the walk is over.
  game.frame();
  // The call has already ended itself but still counts, so code that acts during a walk sees the
  // chain with its finished members in it.
  EXPECT_EQ(oldest->m_iChainSeen, 3);
  EXPECT_EQ(TDirection::s_iCount, 2);
  // Taking out the middle entry joins its two neighbours.
  EXPECT_EQ(newest->m_pNext, oldest);
  EXPECT_EQ(TDirection::s_iCountTotal, total + 3);
  TDirection::AllClear();
}

TEST_F(Directions, TheClearEndsTheChainNewestFirstAndSparesTheOutsideCall) {
  // Both ways of clearing must behave alike, so the same checks run for each.
  for (bool byEvent : {false, true}) {
    SCOPED_TRACE(byEvent ? "direction event -1" : "AllClear");
    std::vector<std::string> notes;
    static int calls = 0;
    calls = 0;
    for (const char* name : {"a", "b", "c"}) new Probe(&notes, name);
    auto* chained = new TDirectionCall2;
    chained->initSubtitle(0.5f, [] { ++calls; });
    new TDirectionCall(0.5f, [] { ++calls; });
    // Three probes, the call in the chain and the one outside it.
    EXPECT_EQ(game.tasks(), 5);
    if (byEvent) {
      new_DirectionStageEvent(-1);
    } else {
      TDirection::AllClear();
    }
    // The probes are destroyed during the clear itself, with no frame in between.
    EXPECT_EQ(notes, (std::vector<std::string>{"gone c", "gone b", "gone a"}));
    EXPECT_EQ(TDirection::s_iCount, 0);
    EXPECT_EQ(game.tasks(), 1) << "the call outside the chain";
    // Forty frames outlast the half second of delay. The condition is never true, so the run is
    // not cut short.
    game.run(40, [] { return false; });
    // Only the call outside the chain was made. A 2 would mean that the cleared one had still
    // fired.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(game.tasks(), 0);
  }
}

TEST_F(Directions, AClearRunByADirectionEndsTheOthersAndItselfAfterTheWalk) {
  std::vector<std::string> notes;
  new Probe(&notes, "older");
  auto* clear = new TDirectionStage;
  // Event -1 with a life of one second and no delay, so the clear fires in the very first walk.
  clear->initSubtitle(-1, 1.0f, 0.0f);
  new Probe(&notes, "newer");
  game.frame();
  EXPECT_EQ(TDirection::s_iCount, 0);
  EXPECT_EQ(notes, (std::vector<std::string>{"gone newer", "gone older"}));
}

TEST_F(Directions, IdsWithoutEntriesCreateNothing) {
  // Unlike -1, these ids also leave alone what is there: they neither create nor clear.
  for (int id : {26, 177, 500, -2}) new_DirectionStageEvent(id);
  EXPECT_EQ(game.tasks(), 0);
}

// The seat and air managers on the simulated ride board, in a running game.
class SeatDirections : public cbordtest::CbordTest {
 protected:
  void SetUp() override {
    CbordTest::SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    g_pCoin = new gsysCoin;
    g_pCoin->flag = true;
  }
  void TearDown() override {
    // A test may already have deleted the manager and set the pointer to null, in which case this
    // delete does nothing.
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    CbordTest::TearDown();
  }

  // A snapshot of the board's pending and base request together with the manager's vibration
  // state. The defaulted comparison covers all eight fields, so a new field joins the check by
  // itself.
  struct Effect {
    int pendType, pendCode, baseType, baseCode, vibState, vibFrames, baseState, baseFrames;
    bool operator==(const Effect&) const = default;
  };
  // A fresh seat manager after its first step, the board's queue empty;
  // then the action, and what it left.
  Effect run(const std::function<void()>& action) {
    // Each run gets a new manager, so a vibration left by the last action cannot show up in this
    // result.
    delete g_pSeatManager;
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    // Drops what the manager's first step put on the board, so that only the action's own requests
    // remain.
    m_cbord->resetSendParam();
    action();
    const vrbSeatManager& s = *g_pSeatManager;
    return {m_cbord->m_iPendType, static_cast<int>(m_cbord->m_uPendCode), m_cbord->m_iBaseType,
            static_cast<int>(m_cbord->m_uBaseCode), s.m_iVibState, s.m_iVibFrames, s.m_iBaseVibState,
            s.m_iBaseVibFrames};
  }
  // A seat direction with the command and parameters, stepped until its
  // action frame.
  std::function<void()> direction(int command, int p1, int p2, int p3) {
    // Captures the parameters by value because the returned function runs after this one has
    // returned.
    return [=, this] {
      auto* d = new TDirectionSeat;
      d->initSubtitle(command, p1, p2, p3, 0.0f);
      // With a delay of zero the command goes out in the first frame.
      game.frame();
      EXPECT_EQ(d->m_bPending, 0) << command;
      TDirection::AllClear();
    };
  }

  DirectionTasks game;
};

TEST_F(SeatDirections, CommandsReachTheSeatManagerWithSourceTwo) {
  struct Row {
    int command, p1, p2, p3;
    std::function<void(vrbSeatManager&)> direct;
  };
  // Each command is paired with the direct call it should equal. The last argument, 2, is the
  // source. Commands 9 and 19 use only two of their parameters, the lowest ones only the first.
  const Row rows[] = {
      {0, 2, 0, 0, [](vrbSeatManager& s) { s.set(0, 2, 2); }},
      {1, 1, 0, 0, [](vrbSeatManager& s) { s.set(1, 1, 2); }},
      {2, 0, 0, 0, [](vrbSeatManager& s) { s.set(2, 0, 2); }},
      {3, 4, 0, 0, [](vrbSeatManager& s) { s.set(3, 4, 2); }},
      {4, 3, 0, 0, [](vrbSeatManager& s) { s.set(4, 3, 2); }},
      {5, 1, 0, 0, [](vrbSeatManager& s) { s.set(5, 1, 2); }},
      {7, 1, 2, 30, [](vrbSeatManager& s) { s.setVib0(1, 2, 30, 2); }},
      {8, 0, 1, 2, [](vrbSeatManager& s) { s.setVib1(0, 1, 2, 2); }},
      {9, 3, 120, 0, [](vrbSeatManager& s) { s.setVib2(3, 120, 2); }},
      {17, 2, 3, 40, [](vrbSeatManager& s) { s.setBaseVib0(2, 3, 40, 2); }},
      {18, 1, 1, 1, [](vrbSeatManager& s) { s.setBaseVib1(1, 1, 1, 2); }},
      {19, 2, 40, 0, [](vrbSeatManager& s) { s.setBaseVib2(2, 40, 2); }},
  };
  // The result of doing nothing. Without comparing against it, a direction and a direct call that
  // both had no effect would pass as equal.
  const Effect idle = run([] {});
  for (const Row& row : rows) {
    const Effect viaDirection = run(direction(row.command, row.p1, row.p2, row.p3));
    const Effect direct = run([&] { row.direct(*g_pSeatManager); });
    EXPECT_EQ(viaDirection, direct) << row.command;
    EXPECT_NE(viaDirection, idle) << row.command;
  }
  // These numbers are no seat commands: the direction still uses up its action but leaves board
  // and manager as they were.
  for (int command : {6, 10, 11, 12, 13, 14, 15, 16, 20}) {
    EXPECT_EQ(run(direction(command, 1, 2, 30)), idle) << command;
  }
  // No seat manager: the direction acts on nothing.
  delete g_pSeatManager;
  g_pSeatManager = nullptr;
  // Empties the board again, since the runs above may have left a request on it.
  m_cbord->resetSendParam();
  auto* d = new TDirectionSeat;
  d->initSubtitle(0, 1, 0, 0, 0.0f);
  game.frame();
  EXPECT_EQ(d->m_bPending, 0);
  EXPECT_EQ(m_cbord->m_iPendType, SEAT_TYPE_NONE);
  TDirection::AllClear();
}

TEST_F(SeatDirections, AnAirDirectionBlowsOnceAfterItsDelayAndLivesASecondMore) {
  g_pSeatManager = new vrbSeatManager;
  ASSERT_NE(g_pAirManager, nullptr);
  auto* d = new TDirectionAir;
  d->initSubtitle(20, 30, 0.5f);
  // Read before the run and checked afterwards: if the type were 20 from the start, the frame
  // found below would mean nothing.
  const int type = g_pAirManager->m_iType;
  const DirectionTasks::Timing t = game.run(200, [] { return g_pAirManager->m_iType == 20; });
  EXPECT_NE(type, 20);
  // Half a second is 30 frames and the action comes in the next one. The life of 1.5 seconds ends
  // 60 frames after that.
  EXPECT_EQ(t.act, 31);
  EXPECT_EQ(t.end, 91);
}

TEST_F(SeatDirections, ArmAndVehicleRequestsOnlyWhereTheyMayBeMade) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  acpPlayer player1(0);
  g_pPlayer1 = &player1;
  g_pPlayer2 = nullptr;
  struct Row {
    const char* what;
    int target, kind, status;
    const char* request;  // null: the set-up refuses
  };
  const Row rows[] = {
      {"vehicle walking", 2, acpVehicle::KIND_WALK, 0, nullptr},
      {"elephant", 2, acpVehicle::KIND_ELEPHANT, 0, "vehicle mode 4 (7)"},
      {"player 1 out", 0, 0, acpPlayer::STATUS_OUT, nullptr},
      {"player 1 waiting to continue", 0, 0, acpPlayer::STATUS_CONTINUE, nullptr},
      {"player 1 entering play", 0, 0, acpPlayer::STATUS_PLAY, "arm request 4 (7, 8, 9)"},
      {"player 1 in play", 0, 0, acpPlayer::STATUS_IN_GAME, "arm request 4 (7, 8, 9)"},
      {"player 2 missing", 1, 0, 0, nullptr},
      {"no such target", 3, 0, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vehicle.m_iKind = row.kind;
    player1.status = row.status;
    // Both pending requests are cleared for each row, or a refused row would find the request of
    // the one before.
    player1.udeModeReq = 0;
    vehicle.m_iModeReq = vehicle.m_iModeMotion = 0;
    g_standInLog.clear();
    // What the request left: the vehicle and the arms keep it as their
    // pending request.
    auto asked = [&]() -> std::string {
      if (!g_standInLog.calls().empty()) return g_standInLog.last().text;
      if (vehicle.m_iModeReq != 0) {
        return "vehicle mode " + std::to_string(vehicle.m_iModeReq) + " (" + std::to_string(vehicle.m_iModeMotion) + ")";
      }
      if (player1.udeModeReq == 0) return "";
      return "arm request " + std::to_string(player1.udeModeReq) + " (" + std::to_string(player1.udeReqParam[0]) +
             ", " + std::to_string(player1.udeReqParam[1]) + ", " + std::to_string(player1.udeReqParam[2]) + ")";
    };
    auto* d = new TDirectionUdeAnim;
    // A refused set-up returns false and leaves the direction in the chain, so the caller has to
    // end it.
    if (!d->initSubtitle(row.target, 4, 7, 8, 9, 0.1f)) d->terminate();
    EXPECT_EQ(TDirection::s_iCount, row.request != nullptr ? 1 : 0);
    // A refused row runs all 20 frames, which shows that no request follows later.
    const DirectionTasks::Timing t = game.run(20, [&] { return !asked().empty(); });
    if (row.request == nullptr) {
      EXPECT_EQ(asked(), "");
      continue;
    }
    EXPECT_LE(g_standInLog.calls().size(), 1u);
    EXPECT_EQ(asked(), row.request);
    // A delay of 0.1 seconds is six frames and the request comes in the eighth, two over, just as
    // one second acts in frame 62.
    EXPECT_EQ(t.act, 8);
    EXPECT_EQ(t.end, 8) << "gone once it asked";
  }
  // Both globals point at locals of this test and must not outlive them.
  g_pPlayer1 = nullptr;
  g_pVehicle = nullptr;
}

}  // namespace

}  // namespace direction_test
