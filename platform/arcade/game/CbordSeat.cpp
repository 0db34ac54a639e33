// The ride board link's seat commands: the queue (current, pending and base
// command), the choice of the seat code sent, and the completion of the
// current command from the board's seat position status.
#include <iterator>

#include "platform/arcade/game/Cbord.h"

namespace {

// Seat command type by the code's high nibble (0x00 alone is a stop).
constexpr int kTypeByNibble[16] = {
    SEAT_TYPE_POSITION, SEAT_TYPE_POSITION, SEAT_TYPE_POSITION, SEAT_TYPE_POSITION,  // 0x00-0x3F
    SEAT_TYPE_POSITION, SEAT_TYPE_POSITION, SEAT_TYPE_POSITION, SEAT_TYPE_VIB0,      // 0x40-0x7F
    SEAT_TYPE_VIB2,     SEAT_TYPE_VIB1,     SEAT_TYPE_VIB1,     SEAT_TYPE_VIB1,      // 0x80-0xBF
    SEAT_TYPE_VIB2,     SEAT_TYPE_VIB2,     SEAT_TYPE_VIB2,     SEAT_TYPE_VIB2,      // 0xC0-0xFF
};

// Game motion status: mild motion lowers positions 4-6 by three positions,
// no motion turns every code into a stop.
constexpr u8 kGameMild = 13;
constexpr u8 kGameNoMotion = 14;
constexpr u8 kMildFirst = 0x40;
constexpr u8 kMildLast = 0x6F;
constexpr u8 kMildShift = 0x30;

// Vibration 0 codes that need the seat at positions 2 or 5 (statuses 3, 4,
// 9, 10); vibration 1 needs that for every code.
constexpr u8 kVib0NeedsRestFirst = 0x77;
constexpr u8 kVib0NeedsRestLast = 0x79;
constexpr u8 kVibrationPositions[] = {3, 4, 9, 10};
constexpr u8 kStatusTurning = 13;

// Type 5 sends this lead-in in state 1, before its own code.
constexpr u8 kVib2LeadIn = 0x80;

// What the packet carries for the current command, by type (rows) and state
// 0-2 (columns); state 3 and no command keep the last seat code.
enum SeatSend { KEEP, ZERO, CODE, LEAD_IN };
constexpr SeatSend kSeatSend[6][3] = {
    {KEEP, KEEP, KEEP},      // none
    {CODE, CODE, CODE},      // stop
    {ZERO, CODE, CODE},      // position
    {ZERO, CODE, CODE},      // vibration 0
    {ZERO, CODE, CODE},      // vibration 1
    {ZERO, LEAD_IN, CODE},   // vibration 2
};

// Seat position status: odd values rest at a position, even ones are
// reported while a command is carried out.
bool isOdd(u8 s) { return s >= 1 && s <= 11 && (s & 1) != 0; }
bool isEven(u8 s) { return s >= 2 && s <= 12 && (s & 1) == 0; }
bool isVibrationPosition(u8 s) {
  for (u8 p : kVibrationPositions) {
    if (s == p) return true;
  }
  return false;
}

}  // namespace

int VRBCbord::seatType(u8 code) {
  return code == 0 ? SEAT_TYPE_STOP : kTypeByNibble[code >> 4];
}

u8 VRBCbord::adjustSeatCode(u8 code) const {
  if (m_uGameMotion == kGameNoMotion) return 0;
  if (m_uGameMotion == kGameMild && code >= kMildFirst && code <= kMildLast) {
    return static_cast<u8>(code - kMildShift);
  }
  return code;
}

int VRBCbord::nextSeqId() {
  m_iSeqNo = (m_iSeqNo + 1) % 65536;
  return m_iSeqNo + 1;
}

void VRBCbord::setPending(u8 code, int type, int id) {
  m_uPendCode = code;
  m_iPendType = type;
  m_iPendId = id;
}

void VRBCbord::dropPending() { setPending(0, SEAT_TYPE_NONE, 0); }

void VRBCbord::dropBase() {
  m_uBaseCode = 0;
  m_iBaseType = SEAT_TYPE_NONE;
  m_iBaseId = 0;
  m_bBaseActive = false;
}

void VRBCbord::acceptPending(int state) {
  m_uCurCode = m_uPendCode;
  m_iCurType = m_iPendType;
  m_iCurId = m_iPendId;
  m_iSeatState = state;
  dropPending();
}

bool VRBCbord::positionTurning() const { return m_iCurType == SEAT_TYPE_POSITION && m_iSeatState != 3; }

bool VRBCbord::stopUnfinished() const { return m_iCurType == SEAT_TYPE_STOP && m_iSeatState != 3; }

bool VRBCbord::seatRestsForVibration() const {
  const u8 s = m_status.position;
  return isVibrationPosition(s) || (s == kStatusTurning && isVibrationPosition(m_uLastPosition));
}

int VRBCbord::setSeatParam(u8 code, int, int) {
  const u8 adjusted = adjustSeatCode(code);
  const int type = seatType(adjusted);
  const int id = nextSeqId();
  if (type == SEAT_TYPE_POSITION) {
    setPending(adjusted, type, id);
  } else if (m_iPendType != SEAT_TYPE_POSITION) {
    setPending(adjusted, type, type == SEAT_TYPE_STOP ? 0 : id);
  }
  return id;
}

void VRBCbord::setSeatParamStop(int id) {
  if (m_iPendType != SEAT_TYPE_POSITION) setPending(0, SEAT_TYPE_STOP, id);
}

int VRBCbord::setSeatParamBase(u8 code, int, int) {
  const u8 adjusted = adjustSeatCode(code);
  const int type = seatType(adjusted);
  const int id = nextSeqId();
  if (adjusted == 0) {
    if (m_iBaseType != SEAT_TYPE_NONE) {
      m_uBaseCode = 0;
      m_iBaseType = SEAT_TYPE_STOP;
      m_iBaseId = 0;
    }
  } else {
    m_uBaseCode = adjusted;
    m_iBaseType = type;
    m_iBaseId = id;
  }
  return id;
}

int VRBCbord::setSeatParamBaseClear(int id) {
  const int found = m_iBaseType;
  if (found != SEAT_TYPE_NONE) {
    m_uBaseCode = 0;
    m_iBaseType = SEAT_TYPE_STOP;
    m_iBaseId = id;
  }
  return found;
}

void VRBCbord::set_seat_param() {
  // 1. The base command: it stands aside for a pending command (displaced)
  // and is promoted whenever the current command is done.
  bool displaced = false;
  const bool pending = m_iPendType != SEAT_TYPE_NONE;
  if (m_iBaseType == SEAT_TYPE_STOP) {
    if (pending) {
      if (m_bBaseActive) {
        displaced = true;
      } else {
        dropBase();
      }
    } else if (!m_bBaseActive) {
      dropBase();
    } else {
      if (m_iBaseId == 0 || m_iBaseId == m_iCurId) setPending(0, SEAT_TYPE_STOP, m_iBaseId);
      // The stop request itself goes in a later frame, once the base is no
      // longer current.
      m_bBaseActive = false;
    }
  } else if (m_iBaseType != SEAT_TYPE_NONE) {
    if (pending) {
      displaced = true;
    } else if (m_iSeatState == 3) {
      setPending(m_uBaseCode, m_iBaseType, m_iBaseId);
      m_bBaseActive = true;
    } else if (m_bBaseActive && m_uBaseCode != m_uCurCode) {
      // The base was changed while it ran: stop it; the new base follows.
      setPending(0, SEAT_TYPE_STOP, 0);
      m_bBaseActive = false;
    }
  }

  // 2. Accept or drop the pending command.
  int state = -1;  // -1: dropped
  const bool turning = positionTurning();
  const bool unfinishedStop = stopUnfinished();
  switch (m_iPendType) {
    case SEAT_TYPE_NONE:
      break;
    case SEAT_TYPE_STOP:
      if (!turning && (m_iPendId == 0 || m_iPendId == m_iCurId)) state = 1;
      break;
    case SEAT_TYPE_POSITION:
      state = m_iCurType == SEAT_TYPE_VIB2 || unfinishedStop ? 0 : 1;
      break;
    case SEAT_TYPE_VIB0:
    case SEAT_TYPE_VIB1: {
      const bool needsRest = m_iPendType == SEAT_TYPE_VIB1 ||
                             (m_uPendCode >= kVib0NeedsRestFirst && m_uPendCode <= kVib0NeedsRestLast);
      if (turning || (needsRest && !seatRestsForVibration())) break;
      if (m_iCurType == SEAT_TYPE_VIB2 || unfinishedStop) {
        state = 0;
      } else {
        state = m_uPendCode != m_uCurCode ? 1 : 0;
      }
      break;
    }
    case SEAT_TYPE_VIB2:
      if (turning) break;
      state = m_iCurType == SEAT_TYPE_VIB0 || m_iCurType == SEAT_TYPE_VIB1 ||
                      m_iCurType == SEAT_TYPE_VIB2 || unfinishedStop
                  ? 0
                  : 1;
      break;
  }
  if (m_iPendType != SEAT_TYPE_NONE) {
    if (state >= 0) {
      acceptPending(state);
      if (displaced) m_bBaseActive = false;
    } else {
      dropPending();
    }
  }

  // 3. The seat code of the packet.
  if (m_iCurType > SEAT_TYPE_NONE && m_iCurType <= SEAT_TYPE_VIB2 && m_iSeatState >= 0 &&
      m_iSeatState < 3) {
    switch (kSeatSend[m_iCurType][m_iSeatState]) {
      case KEEP:
        break;
      case ZERO:
        m_uSeatCode = 0;
        break;
      case CODE:
        m_uSeatCode = m_uCurCode;
        break;
      case LEAD_IN:
        m_uSeatCode = kVib2LeadIn;
        break;
    }
  }
}

void VRBCbord::check_seat_param() {
  const u8 s = m_status.position;
  const bool odd = isOdd(s);
  const bool even = isEven(s);
  const bool target = s == 2 * (m_uCurCode >> 4) - 1;
  int& state = m_iSeatState;
  if (state == 3) return;
  switch (m_iCurType) {
    case SEAT_TYPE_STOP:
      if (odd) {
        state = 3;
      } else if (state != 2) {
        state = 2;
      }
      break;
    case SEAT_TYPE_POSITION:
      if (state == 0) {
        if (odd) state = target ? 3 : 1;
      } else if (target) {
        state = 3;
      } else if (state == 1 && s == kStatusTurning) {
        state = 2;
      }
      break;
    case SEAT_TYPE_VIB0:
      if (state == 0 && odd) {
        state = 1;
      } else if (state == 1 && even) {
        state = 2;
      }
      break;
    case SEAT_TYPE_VIB1:
      if (state == 0 && odd) {
        state = 1;
      } else if (state == 1 && even) {
        state = 2;
        m_iSettleCount = kSettleFrames;
      } else if (state == 2) {
        if (m_status.angle != m_uPrevAngle) {
          m_iSettleCount = kSettleFrames;
        } else if (--m_iSettleCount <= 0) {
          state = 3;
        }
      }
      break;
    case SEAT_TYPE_VIB2:
      if (state == 0 && odd) {
        state = 1;
      } else if (state == 1) {
        state = 2;
      } else if (state == 2 && odd) {
        state = 3;
      }
      break;
    default:
      break;
  }
}
