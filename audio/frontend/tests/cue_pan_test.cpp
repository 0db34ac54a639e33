// 3D panning: the pan law, the distance law and the OSQ pan as float tables;
// cue pans against the game camera and the seat; the seat angle from the
// ride board; the all-speaker cues; the re-pan of tracked players; and what
// reaches the speakers in the WAV.
#include <cmath>
#include <iterator>
#include <numbers>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/synth/orvau_local.h"
#include "platform/arcade/game/ScreenManager.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace cue_pan_test {

namespace {

using cuetest::Rig;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTol = 1e-5f;

void ExpectGains(const _sVector4d& got, const _sVector4d& want) {
  EXPECT_NEAR(got.x, want.x, kTol);
  EXPECT_NEAR(got.y, want.y, kTol);
  EXPECT_NEAR(got.z, want.z, kTol);
  EXPECT_NEAR(got.w, want.w, kTol);
}

TEST(CuePan, ThePanLaw) {
  const struct {
    float angle;
    _sVector4d gains;  // front left, front right, rear left, rear right
  } rows[] = {
      {0, {0.5f, 0.5f, 0, 0}},
      {kPi / 4, {1, 0, 0, 0}},
      {kPi / 2, {0.5f, 0, 0.5f, 0}},
      {3 * kPi / 4, {0, 0, 1, 0}},
      {kPi, {0, 0, 0.5f, 0.5f}},
      {-kPi, {0, 0, 0.5f, 0.5f}},
      {-kPi / 4, {0, 1, 0, 0}},
      {-kPi / 2, {0, 0.5f, 0, 0.5f}},
      {-3 * kPi / 4, {0, 0, 0, 1}},
      {kPi / 8, {0.75f, 0.25f, 0, 0}},
      {-7 * kPi / 8, {0, 0, 0.25f, 0.75f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.angle);
    _sVector4d g;
    calc_volume_4ch_base(row.angle, g);
    ExpectGains(g, row.gains);
    EXPECT_NEAR(g.x + g.y + g.z + g.w, 1.0f, kTol);
  }
}

TEST(CuePan, TheDistanceLaw) {
  const __pan3d_data& s22 = csb_data_table[22].pan;  // near 100, level 0.65, fade 10, far 1
  const __pan3d_data& s28 = csb_data_table[28].pan;  // near 100, level 1, fade 300, far 0
  const __pan3d_data& s25 = csb_data_table[25].pan;  // near 100, level 0.65, no fade, far 0
  const __pan3d_data& s1 = csb_data_table[1].pan;    // near 200, level 1, no fade, far 1
  const _sVector4d ahead = {0.5f, 0.5f, 0, 0};
  const struct {
    const char* name;
    float distance;
    const __pan3d_data& pan;
    _sVector4d gains;
    float result;
  } rows[] = {
      {"at the source", 0, s22, {0.65f, 0.65f, 0.65f, 0.65f}, 1},
      {"half the near distance", 50, s22, {0.575f, 0.575f, 0.325f, 0.325f}, 1},
      {"the defaults, near", 0.5f, pan3d_data_default, {0.75f, 0.75f, 0.5f, 0.5f}, 1},
      {"the defaults, far", 40, pan3d_data_default, ahead, 1},
      {"at the near distance", 100, s28, ahead, 1},
      {"half the fade", 250, s28, {0.25f, 0.25f, 0, 0}, 0.5f},
      {"beyond the fade", 1000, s28, {0, 0, 0, 0}, 0},
      {"no fade, just inside", 99, s25, {0.5f * 0.99f + 0.0065f, 0.5f * 0.99f + 0.0065f, 0.0065f, 0.0065f}, 1},
      {"no fade, at the near distance", 100, s25, {0, 0, 0, 0}, 0},
      {"no fade, far level 1", 500, s1, ahead, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    _sVector4d g = ahead;
    const float result = calc_volume_distance_base(row.distance, row.pan, g);
    ExpectGains(g, row.gains);
    EXPECT_NEAR(result, row.result, kTol);
    EXPECT_FALSE(std::isnan(result));
  }
}

// 1 - 1/pi and 1/pi: the pan law at pi/4 + 0.5, where the warp moves pi/4.
constexpr float kWarpNear = 1.0f - 1.0f / kPi;
constexpr float kWarpFar = 1.0f / kPi;

TEST(CuePan, TheOsqPan) {
  const struct {
    _sVector3d position;  // camera space
    _sVector4d gains;
  } rows[] = {
      {{0, 0, -5}, {0.5f, 0.5f, 0, 0}},
      {{-5, 0, -5}, {kWarpNear, 0, kWarpFar, 0}},
      {{5, 3, 0}, {0, 0.5f, 0, 0.5f}},
      {{0, 0, -0.5f}, {0.75f, 0.75f, 0.5f, 0.5f}},  // nearer than 1: spread towards every speaker
  };
  for (const auto& row : rows) {
    _sVector4d g;
    calcSpeakerVolumeForOSQ(row.position, g);
    ExpectGains(g, row.gains);
  }
}

// The eight sends of a player: front left, front right, rear left, rear
// right, centre, low frequency, 0, 0.
struct Sends {
  float level[6];
};

void ExpectSends(const AUPlayer& p, const Sends& want) {
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(p.m_dry.level[i], want.level[i], kTol);
    EXPECT_EQ(p.m_pPlayer->settings.level[i], p.m_dry.level[i]);  // handed to the synthesiser
  }
  EXPECT_EQ(p.m_dry.level[6], 0);
  EXPECT_EQ(p.m_dry.level[7], 0);
  EXPECT_EQ(p.m_pPlayer->settings.dryOverride, 1);
}

// A camera turned a quarter to the left: it looks down world -x.
const _sMatrix34 kLookingLeft = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}};
// A camera 10 units behind the origin, looking down -z.
const _sMatrix34 kBackTen = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};

TEST(CuePan, CuesAgainstTheCameraAndTheSeat) {
  Rig rig;
  Rig::loadAll();
  const struct {
    const char* name;
    u32 cue;
    _sVector3d position;
    float seat;
    const _sMatrix34& view;
    Sends sends;
  } rows[] = {
      {"ahead", 0x0A00, {0, 0, -10}, 0, _sMatrix34::unit, {{0.5f, 0.5f, 0, 0, 0, 1}}},
      {"to the left", 0x0A01, {-10, 0, 0}, 0, _sMatrix34::unit, {{0.5f, 0, 0.15f, 0, 0, 1}}},
      {"to the left, above", 0x0A02, {-10, 50, 0}, 0, _sMatrix34::unit, {{0.5f, 0, 0.15f, 0, 0, 1}}},
      {"to the right", 0x0A03, {10, 0, 0}, 0, _sMatrix34::unit, {{0, 0.5f, 0, 0.15f, 0, 1}}},
      {"behind", 0x0A04, {0, 0, 10}, 0, _sMatrix34::unit, {{0, 0, 0.15f, 0.15f, 0, 1}}},
      {"front left, warped", 0x0A05, {-10, 0, -10}, 0, _sMatrix34::unit, {{kWarpNear, 0, kWarpFar * 0.3f, 0, 0, 1}}},
      {"at the source", 0x1600, {0, 0, 0}, 0, _sMatrix34::unit, {{0.65f, 0.65f, 0.195f, 0.195f, 0, 1}}},
      {"near distance -1: the defaults",
       0x0A06,
       {0, 0, -0.5f},
       0,
       _sMatrix34::unit,
       {{0.75f, 0.75f, 0.15f, 0.15f, 0, 1}}},
      {"half the fade", 0x1C00, {0, 0, -250}, 0, _sMatrix34::unit, {{0.25f, 0.25f, 0, 0, 0, 0.5f}}},
      {"no fade, beyond the near distance", 0x1900, {0, 0, -150}, 0, _sMatrix34::unit, {{0, 0, 0, 0, 0, 0}}},
      {"camera turned left", 0x0A07, {-10, 0, 0}, 0, kLookingLeft, {{0.5f, 0.5f, 0, 0, 0, 1}}},
      {"camera moved back", 0x0A08, {0, 0, 0}, 0, kBackTen, {{0.5f, 0.5f, 0, 0, 0, 1}}},
      {"seat half turned", 0x0A09, {0, 0, -10}, kPi, _sMatrix34::unit, {{0, 0, 0.15f, 0.15f, 0, 1}}},
      {"seat a quarter to the right", 0x0A0A, {0, 0, -10}, -kPi / 2, _sMatrix34::unit, {{0, 0.5f, 0, 0.15f, 0, 1}}},
      {"seat turned, wrapped", 0x0A0B, {-10, 0, 0}, kPi, _sMatrix34::unit, {{0, 0.5f, 0, 0.15f, 0, 1}}},
      {"all speakers, far left", 0x006F0100, {-500, 0, 0}, 1, _sMatrix34::unit, {{1, 1, 0.3f, 0.3f, 0, 1}}},
      {"all speakers, a group", 0x00FF5410, {0, 0, 900}, 0, _sMatrix34::unit, {{1, 1, 0.3f, 0.3f, 0, 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    rig.main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME)->mtxView = row.view;
    seat_rotate_buf = row.seat;
    ASSERT_NE(test_sound->request3d_add_base(row.cue, row.position, false, AU_PAN_3D, false), 0);
    ExpectSends(Rig::newest(), row.sends);
    vrbAudio_sound_restart();
    Rig::frame();
  }
}

TEST(CuePan, TheFixedFrontPanAndListenerCoordinates) {
  Rig rig;
  Rig::loadAll();
  rig.main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME)->mtxView = kLookingLeft;
  ASSERT_NE(test_sound->request3d_add_base(0x0A00, {10, 0, 0}, false, AU_PAN_FRONT, false), 0);
  ExpectSends(Rig::newest(), {{0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f}});
  ASSERT_NE(test_sound->request3d_add_base(0x0A01, {-10, 0, 0}, false, AU_PAN_LOCAL, false), 0);
  ExpectSends(Rig::newest(), {{0.5f, 0.0f, 0.15f, 0.0f, 0.0f, 1.0f}});  // the camera is not asked
  ASSERT_NE(test_sound->request3d_add_base(0x0A02, {-10, 0, 0}, false, 7, false), 0);
  EXPECT_EQ(Rig::newest().m_pPlayer->settings.dryOverride, 0);  // no pan for other modes
  // Without the main object the listener stands at the origin looking down -z.
  g_pAcpMain = nullptr;
  ASSERT_NE(test_sound->request3d_add_base(0x0A03, {-10, 0, 0}, false, AU_PAN_3D, false), 0);
  ExpectSends(Rig::newest(), {{0.5f, 0.0f, 0.15f, 0.0f, 0.0f, 1.0f}});
  g_pAcpMain = &rig.main;
  // A non-positional request of an all-speaker cue takes the positional way.
  ASSERT_TRUE(vrbAudio_request_add_base(0x004D1601, 0, false));
  EXPECT_EQ(Rig::newest().m_iPanMode, AU_PAN_3D);
  ExpectSends(Rig::newest(), {{1, 1, 0.3f, 0.3f, 0, 1}});
}

TEST(CuePan, TrackedPlayersAreRepannedEveryFourthFrame) {
  Rig rig;
  Rig::loadAll();
  // Sheet 28 fades over 300 units beyond 100: each distance below gives its
  // own low-frequency send.
  ASSERT_TRUE(vrbAudio_request3d_add_base(0x1C40, 0, {0, 0, -100}, false, true));
  AUPlayer& tracked = Rig::newest();
  ASSERT_TRUE(vrbAudio_request3d_add_base(0x1C41, 0, {0, 0, -100}, false, false));
  AUPlayer& fixed = Rig::newest();
  // The frame passes that re-pan: the second after the start, then every
  // fourth.
  std::vector<int> repanned;
  for (int pass = 1; pass <= 10; pass++) {
    tracked.m_vPos = fixed.m_vPos = {0, 0, -(100.0f + 10.0f * pass)};
    Rig::frame();
    if (std::fabs(tracked.m_dry.level[5] - (1.0f - 10.0f * pass / 300.0f)) < kTol) repanned.push_back(pass);
    EXPECT_EQ(fixed.m_dry.level[5], 1.0f);
  }
  EXPECT_EQ(repanned, (std::vector<int>{2, 6, 10}));
}

class SeatAngle : public cbordtest::CbordTest {};

TEST_F(SeatAngle, FromThePositionByteTheHomeAngleAndTheScreenState) {
  Rig rig;
  Rig::loadAll();
  constexpr float kStep = 0.020807063f;
  constexpr float kHome = kPi / 3;
  Rig::frame();
  EXPECT_EQ(seat_rotate_buf, 0.0f);  // no board
  VRBCbord& board = make();
  vrbScreenManager screen;
  const struct {
    u8 position;
    float home;       // NaN: none recorded yet
    int screenState;  // -1: no screen manager
    bool compensation;
    float angle;
  } rows[] = {
      {0, NAN, -1, true, 0},
      {0, NAN, 1, true, kPi},  // -pi wraps to pi
      {100, NAN, -1, true, 100 * kStep - kHome},
      {100, NAN, 0, true, 100 * kStep - kHome},
      {100, 2.0f, -1, true, 100 * kStep - 2.0f},
      {250, 0.5f, -1, true, 250 * kStep - 0.5f - 2 * kPi},
      {100, NAN, 1, true, 100 * kStep - kHome - kPi},
      {20, NAN, 1, true, 20 * kStep - kHome - kPi + 2 * kPi},
      {100, NAN, -1, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.position) << " " << row.home << " " << row.screenState);
    board.m_status.angle = row.position;
    board.m_fHomeAngle = std::isnan(row.home) ? VRBCbord::kDefaultHomeAngle : row.home;
    screen.m_iScreenState = row.screenState;
    g_pScreenManager = row.screenState < 0 ? nullptr : &screen;
    test_sound->m_bSeatCompensation = row.compensation ? 1 : 0;
    Rig::frame();
    EXPECT_NEAR(seat_rotate_buf, row.angle, kTol);
  }
  // Facing the rear screen with the seat at rest: a source ahead in the game
  // sounds from behind.
  board.m_status.angle = 0;
  screen.m_iScreenState = 1;
  g_pScreenManager = &screen;
  test_sound->m_bSeatCompensation = 1;
  Rig::frame();
  ASSERT_TRUE(vrbAudio_request3d_add_base(0x0A00, 0, {0, 0, -10}, false, false));
  ExpectSends(Rig::newest(), {{0, 0, 0.15f, 0.15f, 0, 1}});
  g_pScreenManager = nullptr;
}

// The mix's energy per port: ports 0 and 1 the front pair, 2 centre, 3 low
// frequency, 4 and 5 the rear pair (the mono patchbay's routes).
std::vector<double> PortEnergy(const std::vector<s16>& mix) {
  std::vector<double> e(vexa::kPortCount, 0.0);
  for (size_t i = 0; i < mix.size(); i++) e[i % vexa::kPortCount] += static_cast<double>(mix[i]) * mix[i];
  return e;
}

TEST_F(SeatAngle, TheSpeakersOfTheWav) {
  constexpr u32 kFrames = 4800;  // 100 ms of each cue
  vrtest::TempDir out;
  const std::string path = out.file("cues.wav");
  struct Case {
    const char* name;
    _sVector3d position;
    u8 seatPosition;           // with the rear screen state
    double front[2], rear[2];  // expected energies relative to the low-frequency port
  };
  const Case cases[] = {
      {"ahead", {0, 0, -10}, 0, {0.25, 0.25}, {0, 0}},
      {"to the left", {-10, 0, 0}, 0, {0.25, 0}, {0.0225, 0}},
      {"behind the seat turned to the rear", {0, 0, -10}, 1, {0, 0}, {0.0225, 0.0225}},
  };
  std::vector<u64> starts;  // the first frame of each cue's window
  {
    cuetest::Options options;
    options.output = vexatest::Manual(vexa::SinkKind::Wav, path);
    Rig rig(options);
    Rig::loadAll();
    VRBCbord& board = make();
    vrbScreenManager screen;
    screen.m_iScreenState = 1;
    for (const Case& c : cases) {
      // Position byte 0 reads as angle 0; in the rear screen state the seat
      // angle is then pi.
      g_pScreenManager = c.seatPosition ? &screen : nullptr;
      board.m_status.angle = 0;
      Rig::frame();
      ASSERT_TRUE(vrbAudio_request3d_add_base(0x0A40, 0, c.position, false, false)) << c.name;
      Rig::frame();
      starts.push_back(vexa::RenderedFrames());
      rig.render(kFrames);
      vrbAudio_stop_all();
      rig.settle();
      Rig::frames(5);
    }
    g_pScreenManager = nullptr;
  }
  const std::vector<s16> wav = cuetest::ReadWav(path);
  ASSERT_EQ(starts.size(), std::size(cases));
  for (size_t i = 0; i < starts.size(); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const size_t from = static_cast<size_t>(starts[i]) * vexa::kPortCount;
    ASSERT_LE(from + kFrames * vexa::kPortCount, wav.size());
    const std::vector<double> e = PortEnergy(std::vector<s16>(
        wav.begin() + static_cast<long>(from), wav.begin() + static_cast<long>(from + kFrames * vexa::kPortCount)));
    ASSERT_GT(e[3], 0);
    EXPECT_NEAR(e[0] / e[3], c.front[0], 0.002);
    EXPECT_NEAR(e[1] / e[3], c.front[1], 0.002);
    EXPECT_NEAR(e[4] / e[3], c.rear[0], 0.002);
    EXPECT_NEAR(e[5] / e[3], c.rear[1], 0.002);
    EXPECT_EQ(e[2], 0);  // nothing on the centre
  }
}

}  // namespace

}  // namespace cue_pan_test
