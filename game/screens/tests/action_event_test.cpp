// The two-player push event driven frame by frame: its phases' lengths,
// the blinking ready marks, the push count against the target, the camera
// switches and the camera-space matrices of the gauge models.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ActionEvent.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/input/Interface.h"

namespace action_event_test {

namespace {

using E = acpActionEvent;

// Runs the push event without real hardware: SetUp wires the globals it reads to a local main
// object, camera manager and scene manager, and tests steer it by writing stick values into the
// port records. A test calls init, then steps exec through frame or framesIn, and judges a frame
// by the queued flags, the phase and the matrices left in the event. The flags describe the latest
// frame alone, so queued must be asked before the next one.
class PushEvent : public testing::Test {
 protected:
  void SetUp() override {
    g_pAcpMain = &m_main;
    m_main.m_pCameraManager = new acpCameraManager;
    m_main.m_pCameraManager->init();
    // The game camera has to be current before init, because the tests expect it as the previous
    // index and as the camera requested at the end.
    m_main.m_pCameraManager->select(acpCameraManager::CAMERA_GAME, true, true);
    m_main.m_pSceneManager8 = &m_scene;
    // The port records outlive a test, so a stick left pushed would count as pushes in the next
    // one.
    stick(E::kPort1P) = stick(E::kPort2P) = 0;
  }
  void TearDown() override {
    stick(E::kPort1P) = stick(E::kPort2P) = 0;
    // The scene manager is a fixture member, so its pointer is dropped, while the camera manager
    // allocated in SetUp is deleted.
    m_main.m_pSceneManager8 = nullptr;
    delete m_main.m_pCameraManager;
    m_main.m_pCameraManager = nullptr;
    g_pAcpMain = nullptr;
  }
  static s16& stick(unsigned long port) { return _sInterface::getPortInfo(port)->stickAY; }
  acpCameraManager& cameras() { return *m_main.m_pCameraManager; }
  // One exec; whether the model of the role was queued for either player.
  static void frame(E& e) {
    // A flag still set from an earlier exec would make a hidden model look drawn.
    for (auto& set : e.m_model) {
      for (ov::_sStandardModel& m : set) m.ulFlags &= ~ov::_sModel::FLAG_QUEUED;
    }
    e.exec();
  }
  static bool queued(const E& e, int player, int role) {
    return (e.m_model[player][role].ulFlags & ov::_sModel::FLAG_QUEUED) != 0;
  }
  // Frames until the phase changes.
  static int framesIn(E& e, int phase) {
    int n = 0;
    // The cap turns a phase that does not end into a wrong count instead of a hang. The frame that
    // changes the phase is included in the count.
    while (e.m_iPhase == phase && n < 100000) {
      frame(e);
      ++n;
    }
    return n;
  }

  acpMain m_main;
  ov::_sSceneManager m_scene;
};

TEST_F(PushEvent, PhasesLastTheirFramesAndTheReadyMarksBlink) {
  E e;
  for (auto& set : e.m_model) {
    for (const ov::_sStandardModel& m : set) EXPECT_FALSE(m.isEnableUseViewMatrix());
  }
  e.init(100, 7, 8);
  EXPECT_EQ(e.m_iPhase, E::PHASE_READY);
  EXPECT_EQ(cameras().m_iRequestIndex, acpCameraManager::CAMERA_GAME_EVENT);
  EXPECT_EQ(cameras().m_iPrevIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(cameras().getCamera(acpCameraManager::CAMERA_GAME_EVENT)->m_iActive, 1);
  int shown = 0, frames = 0;
  while (e.m_iPhase == E::PHASE_READY && frames < 1000) {
    // Read before the frame because exec changes the count, and the blink follows the value the
    // frame started with. 179 % 30 is 29, so the mark shows; 160 % 30 is 10, so it does not.
    const int countdown = e.m_iCount;
    frame(e);
    ++frames;
    EXPECT_EQ(queued(e, 0, E::MODEL_READY), countdown % 30 > 10) << countdown;
    EXPECT_EQ(queued(e, 1, E::MODEL_READY), countdown % 30 > 10) << countdown;
    if (countdown < 180 && countdown >= 30 * 5) shown += queued(e, 0, E::MODEL_READY) ? 1 : 0;
  }
  // A countdown takes one frame more than its start value, since zero gets a frame too: 180 gives
  // 181, and a push time of 100 gives 101.
  EXPECT_EQ(frames, 181);
  EXPECT_EQ(shown, 19);  // countdown 150 to 179: one cycle of 30
  EXPECT_EQ(framesIn(e, E::PHASE_PUSH), 101);
  EXPECT_EQ(framesIn(e, E::PHASE_RESULT), 181);
  EXPECT_EQ(e.m_iPhase, E::PHASE_IDLE);
  EXPECT_EQ(cameras().m_iRequestIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(cameras().m_iPrevIndex, acpCameraManager::CAMERA_GAME_EVENT);
  EXPECT_EQ(cameras().getCamera(acpCameraManager::CAMERA_GAME_EVENT)->m_iActive, 0);
  EXPECT_EQ(e.m_iParamA, 7);
  EXPECT_EQ(e.m_iParamB, 8);
  // Idle draws nothing.
  frame(e);
  for (int r = 0; r < E::MODEL_NUM; ++r) EXPECT_FALSE(queued(e, 0, r)) << r;
}

TEST_F(PushEvent, SixtyPushedFramesSucceedAndFiftyNineFail) {
  E e;
  e.init(100, 0, 0);
  framesIn(e, E::PHASE_READY);
  for (int n = 0; e.m_iPhase == E::PHASE_PUSH; ++n) {
    // The 101 push frames leave room after frame 60, so the rest prove that 0x4000 and a full
    // negative stick add nothing to either count.
    stick(E::kPort1P) = n < 60 ? 0x4001 : 0x4000;  // exactly 0x4000 is no push
    stick(E::kPort2P) = n < 59 ? 0x7FFF : -0x7FFF;
    frame(e);
  }
  EXPECT_EQ(e.m_iPush1P, 60);
  EXPECT_EQ(e.m_iPush2P, 59);
  EXPECT_TRUE(e.m_bSuccess1P);
  EXPECT_FALSE(e.m_bSuccess2P);
  // The loop stops on the frame that enters the results, so the marks need one more exec to be
  // queued.
  frame(e);
  EXPECT_TRUE(queued(e, 0, E::MODEL_SUCCESS));
  EXPECT_FALSE(queued(e, 0, E::MODEL_FAILURE));
  EXPECT_TRUE(queued(e, 1, E::MODEL_FAILURE));
  EXPECT_FALSE(queued(e, 1, E::MODEL_SUCCESS));
  EXPECT_FLOAT_EQ(e.m_matrix[1][E::MODEL_FAILURE].m[2][3], -13.9f);
  EXPECT_FLOAT_EQ(e.m_matrix[1][E::MODEL_FAILURE].m[0][3], 3.0f);
}

TEST_F(PushEvent, AZeroPushTimeIsOneFrame) {
  E e;
  e.init(0, 0, 0);
  framesIn(e, E::PHASE_READY);
  // Two frames match a countdown starting at 1, so a zero push time is raised to one, which also
  // keeps the elapsed share from dividing by zero.
  EXPECT_EQ(framesIn(e, E::PHASE_PUSH), 2);
  EXPECT_EQ(e.m_iPhase, E::PHASE_RESULT);
}

TEST_F(PushEvent, TheGaugeIsScaledByTheFillAndTheDialTurnsWithTheTime) {
  E e;
  const float kPi = 3.14159265f;
  struct Row {
    float elapsed, fill;
  };
  for (const Row r : {Row{0.0f, 0.0f}, Row{0.25f, 0.5f}, Row{0.6f, 1.0f}}) {
    SCOPED_TRACE(r.elapsed);
    // Called directly, without init or a phase, so that elapsed time and fill can be set
    // independently.
    e.put2P(r.elapsed, r.fill);
    for (int role : {E::MODEL_BASE_A, E::MODEL_BASE_B, E::MODEL_TURNED, E::MODEL_GAUGE, E::MODEL_DIAL}) {
      EXPECT_TRUE(queued(e, 1, role)) << role;
    }
    const auto& gauge = e.m_matrix[1][E::MODEL_GAUGE].m;
    // Turned a quarter turn: local x along +y, scaled by the fill.
    EXPECT_NEAR(gauge[0][0], 0.0f, 1e-6f);
    // The fill scales just the first column: at 0.5 this entry is 0.5 while the second column
    // keeps length 1.
    EXPECT_NEAR(gauge[1][0], r.fill, 1e-6f);
    EXPECT_NEAR(gauge[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(gauge[1][1], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(gauge[0][3], 3.0f);
    EXPECT_FLOAT_EQ(gauge[1][3], 2.8f);
    EXPECT_FLOAT_EQ(gauge[2][3], -14.0f);
    const auto& dial = e.m_matrix[1][E::MODEL_DIAL].m;
    // One full turn spans the push time, in the negative direction: 0.25 elapsed gives a quarter
    // turn, -pi/2.
    const float a = -2.0f * kPi * r.elapsed;
    EXPECT_NEAR(dial[0][0], std::cos(a), 1e-5f);
    EXPECT_NEAR(dial[1][0], std::sin(a), 1e-5f);
    EXPECT_NEAR(dial[0][1], -std::sin(a), 1e-5f);
    EXPECT_FLOAT_EQ(dial[2][3], -14.0f + 0.05f * r.elapsed);
    const auto& turned = e.m_matrix[1][E::MODEL_TURNED].m;
    EXPECT_NEAR(turned[1][0], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(turned[1][3], 3.4f);
    const auto& base = e.m_matrix[1][E::MODEL_BASE_A].m;
    EXPECT_FLOAT_EQ(base[0][0], 1.0f);
    EXPECT_FLOAT_EQ(base[0][3], 3.0f);
  }
  // During the pushes the fill is the share of the target, the elapsed
  // share of the time 1 - countdown / push time.
  e.init(4, 0, 0);
  framesIn(e, E::PHASE_READY);
  stick(E::kPort1P) = 0x7FFF;
  frame(e);  // countdown 4: elapsed 0, nothing pushed yet
  frame(e);  // countdown 3: elapsed 0.25, one push of 60
  // The stick was held in both frames yet one push shows, so a frame draws the gauge before
  // counting its own push. The dial stands at 1 - 3/4 = 0.25, where the cosine is 0.
  EXPECT_NEAR(e.m_matrix[0][E::MODEL_GAUGE].m[1][0], 1.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(e.m_matrix[0][E::MODEL_DIAL].m[0][0], std::cos(-0.5f * kPi), 1e-5f);
  EXPECT_FLOAT_EQ(e.m_matrix[0][E::MODEL_DIAL].m[0][3], -3.0f);
}

}  // namespace

}  // namespace action_event_test
