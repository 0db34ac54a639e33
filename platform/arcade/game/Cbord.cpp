// The ride board link: construction, the per-frame exchange, the packets,
// the LED composition, the timers, the link watch and the usage counters.
// The seat command queue is in CbordSeat.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/math/Random.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/BackupLocal.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

VRBCbord* g_pCbord = nullptr;
int g_iDispSeatCommandCounter = 0;
u8 g_uOldSeatCommand = 0;

namespace {

// The board's serial port and line: 115200 baud, one stop bit, no parity.
constexpr u32 kPort = 1;
constexpr _vrbSciParam kLine = {115200, 1, 0};

// The board's error numbers that raise a cabinet error (200 + number).
constexpr u8 kBoardErrorFirst = 1;
constexpr u8 kBoardErrorLast = 10;

// The blower bits counted down by the air timers, in timer order.
constexpr u8 kAirTimerBits[VRBCbord::kAirTimers] = {CBORD_AIR_FRONT_1, CBORD_AIR_REAR_1,
                                                    CBORD_AIR_FRONT_2, CBORD_AIR_REAR_2};

// The START lamp: the counter moves by two a frame through 90, the lamp is on
// while it is at most 59 (30 frames on, 15 off).
constexpr int kStartLampCycle = 90;
constexpr int kStartLampOnBelow = 59;

// LED life codes by the players' shared life: more than `above` percent gives
// `code`; at most 10 percent gives kLedLifeLowest.
struct LedLife {
  f32 above;
  u8 code;
};
constexpr LedLife kLedLife[] = {{90.0f, 0x40}, {80.0f, 0x50}, {70.0f, 0x60}, {60.0f, 0x70},
                                {50.0f, 0x80}, {40.0f, 0x90}, {30.0f, 0xA0}, {20.0f, 0xB0},
                                {10.0f, 0xC0}};
constexpr u8 kLedLifeLowest = 0xD0;
constexpr u8 kLedLifeFull = 0x40;
// The LED modes shown with the pattern in the low nibble; mode 0 (in game)
// shows the pattern with the life code, any other mode stands alone.
constexpr u8 kLedPatternModes[] = {0x10, 0x20, 0x30, 0xE0, 0xF0};
constexpr u8 kLedPatterns[] = {1, 2, 3, 4, 5, 6, 7, 8};
static_assert(std::size(kLedPatterns) == 8, "the pattern is drawn with a mask of 7");

// Usage: the sent air bits that count seconds, and the JVS switches whose
// presses count, with the counter each one adds to.
struct AirUsage {
  u8 bit;
  int player;
  int counter;
};
constexpr AirUsage kAirUsage[] = {
    {CBORD_AIR_GUN_1, 0, CBORD_USAGE_GUN_REACTION}, {CBORD_AIR_GUN_2, 1, CBORD_USAGE_GUN_REACTION},
    {CBORD_AIR_FRONT_1, 0, CBORD_USAGE_FRONT_AIR},  {CBORD_AIR_FRONT_2, 1, CBORD_USAGE_FRONT_AIR},
    {CBORD_AIR_REAR_1, 0, CBORD_USAGE_REAR_AIR},    {CBORD_AIR_REAR_2, 1, CBORD_USAGE_REAR_AIR},
};
struct SwitchUsage {
  u32 mask;
  int counter;
};
constexpr SwitchUsage kSwitchUsage[] = {{0x2000000, CBORD_USAGE_TRIGGER},
                                        {0x800000, CBORD_USAGE_GUN_BUTTON},
                                        {0x400000, CBORD_USAGE_ACTION}};
// Player p reads port mask p + 1.
constexpr unsigned long kPlayerPorts[VRBCbord::kPlayers] = {1, 2};

// Requests that carry the seat (and with seat commands, the air) byte.
bool isGameRequest(u8 request) {
  return request == CBORD_REQ_GAME_NORMAL || request == CBORD_REQ_GAME_MILD ||
         request == CBORD_REQ_GAME_STOP;
}

// The emergency causes, first match wins.
struct EmergencyCause {
  u32 mask;
  int cause;
};
constexpr EmergencyCause kEmergencyCauses[] = {{RIDE_SENSOR_TOWER_STOP, 3},
                                               {RIDE_SENSOR_RIDE_STOP, 2},
                                               {kRideSensorBelts, 1},
                                               {kRideSensorDoors, 0}};

}  // namespace

int vrbCbordEmergencyCause(u32 sensorFlags) {
  for (const EmergencyCause& e : kEmergencyCauses) {
    if ((sensorFlags & e.mask) != 0) return e.cause;
  }
  return -1;
}

VRBCbord::VRBCbord() : m_pSci(nullptr) { init(); }

VRBCbord::~VRBCbord() { term(); }

void VRBCbord::init() {
  term();
  m_pSci = new _vrbSCI();
  m_iProcessMode = 0;
  m_sciParam = kLine;
  m_bSeatEnable = false;
  m_bSendEnable = g_bTestMode;
  data_init();
  m_bSendOk = false;
  m_iRecvResult = RIDE_READ_NOTHING;
  m_iNoAnswerCount = 0;
  m_bLinkAlive = false;
  m_uRequest = 0;
  m_uSensorFlags = 0;
  m_bBelt1Pending = true;
  m_bBelt2Pending = true;
  m_uHomeAngle = 0;
  m_fHomeAngle = kDefaultHomeAngle;
  m_uLedPattern = kLedPatterns[0];
  m_uGameMotion = kNoGameMotion;
  m_iEmergencyCause = -1;
  std::memset(m_iUsage, 0, sizeof m_iUsage);
  resetSendParam();

  // A ride cannot serve credits kept per player or service credits given
  // only to the pressing player.
  m_iErrorCode = 0;
  if (!g_bTestMode && (acpSystem::getChuteType() != 0 || acpSystem::getServiceType() != 0)) {
    setError(kErrorCreditConfig);
  }

  m_bPortOpen = m_pSci->open(kPort);
  if (m_bPortOpen) m_pSci->changeParam(m_sciParam);
  m_uUsageStamp = backup_detail::nowMs();
}

void VRBCbord::term() {
  if (m_pSci == nullptr) return;
  if (m_bPortOpen) {
    m_pSci->close();
    m_bPortOpen = false;
  }
  delete m_pSci;
  m_pSci = nullptr;
}

void VRBCbord::resetSendParam() {
  m_uSeatCode = 0;
  m_iSeqNo = 0;
  m_iSeatState = 3;
  m_iSettleCount = 0;
  m_uPrevAngle = 0;
  m_uLastPosition = 0;
  m_uCurCode = 0;
  m_iCurType = SEAT_TYPE_NONE;
  m_iCurId = 0;
  m_uPendCode = 0;
  m_iPendType = SEAT_TYPE_NONE;
  m_iPendId = 0;
  m_uBaseCode = 0;
  m_iBaseType = SEAT_TYPE_NONE;
  m_iBaseId = 0;
  m_bBaseActive = false;
  m_uAirFlags = 0;
  std::fill(std::begin(m_iAirTimer), std::end(m_iAirTimer), 0);
  m_uLed = 0;
  m_uLedLife = kLedLifeFull;
  m_uLedMode = 0;
  m_uLedOverride = 0;
  m_uLamps = 0;
  m_bStartLamp = false;
  m_bStartLampBlink = false;
  m_iStartLampCount = 0;
  m_bFront = true;
}

void VRBCbord::data_init() {
  std::memset(&m_command, 0, sizeof m_command);
  std::memset(&m_status, 0, sizeof m_status);
  std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
  m_uLastPosition = 0;
}

int VRBCbord::setProcessMode(int mode) {
  if (mode < 0 || mode > 4) return 0;
  m_iProcessMode = mode;
  return 1;
}

void VRBCbord::setError(int code) {
  if (m_iErrorCode == 0) m_iErrorCode = code;
}

void VRBCbord::exec() {
  m_uPrevAngle = m_status.angle;
  m_iRecvResult = m_bPortOpen ? recv() : RIDE_READ_PACKET;
  set_recv_data();
  check_seat_param();
  set_param();
  set_send_data();

  // The link watch counts only frames that follow a good send: a board that
  // was never written to is not silent.
  if (g_bSpecialCabinet) {
    if (!m_bSendOk) {
      m_iNoAnswerCount = 0;
      m_bLinkAlive = false;
    } else if (m_iRecvResult != RIDE_READ_PACKET) {
      if (++m_iNoAnswerCount > kNoAnswerFrames) {
        setError(kErrorNoAnswer);
        m_bLinkAlive = false;
      }
    } else {
      m_iNoAnswerCount = 0;
      m_bLinkAlive = true;
    }
  }

  m_bSendOk = m_bPortOpen && m_bSendEnable ? send() : false;
  if (m_bSendOk) set_hard_report_air();
  set_hard_report_sw();
}

int VRBCbord::recv() {
  std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
  const int count = m_pSci != nullptr ? m_pSci->recv(m_recvBuffer, sizeof m_recvBuffer) : -1;
  return vrbRideReadStatus(m_recvBuffer, count, &m_status);
}

int VRBCbord::recvBytes(const u8* bytes, int count) {
  std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
  count = std::clamp(count, 0, kRecvBufferSize);
  if (bytes == nullptr) count = 0;
  if (count > 0) std::memcpy(m_recvBuffer, bytes, static_cast<size_t>(count));
  return vrbRideReadStatus(m_recvBuffer, count, &m_status);
}

void VRBCbord::set_recv_data() {
  m_uSensorFlags = vrbRideSensorWord(m_status);
  if (m_status.position >= 1 && m_status.position <= 12) m_uLastPosition = m_status.position;
  if ((m_uSensorFlags & RIDE_SENSOR_BELT_1) != 0) m_bBelt1Pending = false;
  if ((m_uSensorFlags & RIDE_SENSOR_BELT_2) != 0) m_bBelt2Pending = false;
  if (m_status.error >= kBoardErrorFirst && m_status.error <= kBoardErrorLast) {
    setError(kErrorBoardBase + m_status.error);
  }
}

void VRBCbord::setAir(u8 bits, int frames) {
  for (int i = 0; i < kAirTimers; ++i) {
    if ((bits & kAirTimerBits[i]) == 0) continue;
    m_uAirFlags |= kAirTimerBits[i];
    m_iAirTimer[i] = std::max(m_iAirTimer[i], frames);
  }
}

void VRBCbord::set_param() {
  if (g_bTestMode) {
    // The test menu writes the LED code itself, unless a system error shows.
    if (acpSystem::slError_ != 0) set_LED_param();
    set_seat_param();
    return;
  }
  if (g_iSystemShutdown == 0) {
    for (int i = 0; i < kAirTimers; ++i) {
      if (m_iAirTimer[i] > 0) {
        --m_iAirTimer[i];
      } else {
        m_uAirFlags &= static_cast<u8>(~kAirTimerBits[i]);
      }
    }
    if (m_bStartLampBlink) {
      const int c = (m_iStartLampCount + 1) % kStartLampCycle;
      m_bStartLamp = c <= kStartLampOnBelow;
      m_iStartLampCount = c + 1;
    }
  }
  set_LED_param();
  set_seat_param();
}

void VRBCbord::set_LED_param() {
  if (m_uLedOverride != 0) {
    m_uLed = m_uLedOverride == kLedAllOff ? 0 : m_uLedOverride;
  } else if (m_uLedMode == 0) {
    m_uLed = m_uLedPattern | m_uLedLife;
  } else if (std::find(std::begin(kLedPatternModes), std::end(kLedPatternModes), m_uLedMode) !=
             std::end(kLedPatternModes)) {
    m_uLed = m_uLedMode | m_uLedPattern;
  } else {
    m_uLed = m_uLedMode;
  }
}

void VRBCbord::set_send_data() {
  const u8 request = m_uRequest;
  const bool test = request == CBORD_REQ_TEST;
  const bool seatGame = m_bSeatEnable && isGameRequest(request);
  m_command.head = kRideHead;
  m_command.request = request;
  m_command.seat = seatGame || (m_bSeatEnable && test) ? m_uSeatCode : 0;
  m_command.air = seatGame || test ? m_uAirFlags : 0;
  m_command.led = m_uLed;
  m_command.lamps = test ? m_uLamps : 0;
  m_command.check = 0;
}

bool VRBCbord::send() {
  vrbRideSeal(&m_command);
  if (m_pSci == nullptr) return false;
  const bool sent = m_pSci->send(&m_command, sizeof m_command) == static_cast<int>(sizeof m_command);
  if (!g_bNotDispSeatCommand && g_pVRBFont != nullptr) queueSeatCode();
  return sent;
}

void VRBCbord::queueSeatCode() {
  // A new code shows blue and fades to white over 255 sends.
  const u8 code = m_command.seat;
  if (code != g_uOldSeatCommand) {
    g_iDispSeatCommandCounter = 0;
    g_uOldSeatCommand = code;
  } else if (g_iDispSeatCommandCounter < 255) {
    ++g_iDispSeatCommandCounter;
  }
  const u32 c = static_cast<u32>(g_iDispSeatCommandCounter);
  struct Line {
    s32 x;
    s32 priority;
    u32 colour;
  };
  // The coloured code over its black shadow.
  const Line lines[2] = {{492, 255, 0xFF000000u | c << 16 | c << 8 | 0xFFu}, {495, 128, 0xFF000000u}};
  for (const Line& line : lines) {
    vrbFont::Entry* e = g_pVRBFont->add();
    if (e == nullptr) return;
    e->x = line.x;
    e->y = 704;
    e->scaleX = e->scaleY = 2.0f;
    e->priority = line.priority;
    for (u32& corner : e->colorTable[0]) corner = line.colour;
    std::snprintf(e->text, sizeof e->text, "s:%02x", code);
  }
}

void VRBCbord::set_hard_report_air() {
  const u32 now = backup_detail::nowMs();
  const u32 elapsed = now - m_uUsageStamp;
  // Whole seconds, rounded up: any time at all counts as a second.
  const int seconds = static_cast<int>((u64{elapsed} + 999u) / 1000u);
  m_uUsageStamp = now;
  for (const AirUsage& a : kAirUsage) {
    if ((m_command.air & a.bit) != 0) m_iUsage[a.player][a.counter] += seconds;
  }
}

void VRBCbord::set_hard_report_sw() {
  for (int p = 0; p < kPlayers; ++p) {
    for (const SwitchUsage& s : kSwitchUsage) {
      if (_sInterfaceJvs::checkTrgOn(kPlayerPorts[p], s.mask)) m_iUsage[p][s.counter] += 1;
    }
  }
}

void VRBCbord::setLEDLife(f32 percent) {
  for (const LedLife& l : kLedLife) {
    if (percent > l.above) {
      m_uLedLife = l.code;
      return;
    }
  }
  m_uLedLife = kLedLifeLowest;
}

void VRBCbord::setLEDPat() {
  m_uLedPattern = kLedPatterns[ov::_sRandom::getRandMT_U32() & 7u];
}

void VRBCbord::setGameStatusADV() {
  const bool afterGame = m_uRequest == CBORD_REQ_GAME_OVER ||
                         m_uRequest == CBORD_REQ_GAME_OVER_ECHO ||
                         m_uRequest == CBORD_REQ_GAME_OVER_SAFETY;
  const bool free = acpSystem::isFreePlay();
  if (afterGame) {
    m_uRequest = free ? CBORD_REQ_ADV_AFTER_GAME_FREE : CBORD_REQ_ADV_AFTER_GAME_CREDIT;
  } else {
    m_uRequest = free ? CBORD_REQ_ADV_FREE : CBORD_REQ_ADV_CREDIT;
  }
}
