// VRBCbord (g_pCbord): the game's link to the ride control board.
//
// The board drives the rotating seat, the air blowers, the gun reaction, the
// billboard LEDs and the cabinet lamps, and watches the safety sensors and the
// operator's switches. Once per frame, at the very end of the game's frame,
// exec() takes the board's latest 22-byte status packet from serial port 1 and
// sends one 7-byte command packet (platform/arcade/serial/vrb_ride_protocol.h
// pins both layouts).
//
// Everything the game reads from or asks of the board lives here as public
// fields that the loops, screens and managers read and write directly: the
// last accepted status packet, the sensor word, the request code the game
// sends, the error code, the seat command queue, the air timers, the LED and
// lamp bytes, the START lamp blink, the front/rear flag and the per-player
// usage counters.
//
// Seat commands: a code with a type (SEAT_TYPE_*) and an id. One current
// command (with its progress m_iSeatState, 3 = done or idle), one pending
// command, which the next exec accepts or drops, and one standing base
// command that runs whenever nothing else does. Ids run 1 to 65536; 0 names
// no command ("whatever runs" for a stop).
//
// Errors: m_iErrorCode is 0, or the first cabinet error seen (201-210 the
// board's error number, 209 also a board that stops answering, 211 a credit
// configuration the ride cannot serve); later errors never replace it.
// Receive results (m_iRecvResult): 0 a packet, 1 no data, 3 no head with a
// whole packet after it, 4 check mismatch; on 1, 3 and 4 the previous status
// packet stays.
//
// Time: the usage stamp is in wall milliseconds of the platform clock
// (platform/arcade/lib/am_clock.h), so tests set it with a manual clock.
//
// Thread rules: main thread only; every call returns at once.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/serial/vrb_ride_protocol.h"
#include "platform/arcade/serial/vrb_serial_interface.h"

// Request codes of command byte 1, by the phase of the ride that sends them.
enum VRB_CBORD_REQUEST : u8 {
  CBORD_REQ_POWER_UP = 1,          // first start, waiting for the board
  CBORD_REQ_WAIT_INITIALIZE = 2,   // waiting for the INITIALIZE switch
  CBORD_REQ_WAIT_START = 3,        // waiting for START on the control tower
  CBORD_REQ_INITIALIZE = 4,        // the ride moves to its start position
  CBORD_REQ_ADV_CREDIT = 5,        // attract mode with credits
  CBORD_REQ_ADV_FREE = 6,          // attract mode in free play
  CBORD_REQ_ADV_STANDBY = 7,       // answer to status 7 during the preparation
  CBORD_REQ_PREPARATION = 8,       // waiting for the riders
  CBORD_REQ_READY_NORMAL = 9,      // riders ready: motion normal, mild, stop
  CBORD_REQ_READY_MILD = 10,
  CBORD_REQ_READY_STOP = 11,
  CBORD_REQ_GAME_NORMAL = 12,      // game running: motion normal, mild, stop
  CBORD_REQ_GAME_MILD = 13,
  CBORD_REQ_GAME_STOP = 14,
  CBORD_REQ_SAFETY_STOP = 15,
  CBORD_REQ_EMERGENCY = 16,
  CBORD_REQ_GAME_OVER = 17,
  CBORD_REQ_GAME_OVER_ECHO = 18,
  CBORD_REQ_TEST = 19,
  CBORD_REQ_RETURN_20 = 20,
  CBORD_REQ_RETURN_21 = 21,
  CBORD_REQ_ERROR_STOP = 22,
  CBORD_REQ_GAME_OVER_SAFETY = 23,
  CBORD_REQ_ADV_AFTER_GAME_CREDIT = 24,
  CBORD_REQ_ADV_AFTER_GAME_FREE = 25,
  CBORD_REQ_TEST_STOPPED = 26,
};

// Seat command types, by code: 0x00 stop; 0x01-0x6F a position (high nibble
// 1-6, low nibble speed 1-5); 0x70-0x7F vibration 0; 0x90-0xBF vibration 1;
// 0x80-0x8F and 0xC0-0xFF vibration 2.
enum VRB_SEAT_TYPE : int {
  SEAT_TYPE_NONE = 0,
  SEAT_TYPE_STOP = 1,
  SEAT_TYPE_POSITION = 2,
  SEAT_TYPE_VIB0 = 3,
  SEAT_TYPE_VIB1 = 4,
  SEAT_TYPE_VIB2 = 5,
};

// Bits of the air byte (command byte 3).
enum VRB_CBORD_AIR : u8 {
  CBORD_AIR_FRONT_1 = 0x01,  // blower front, player 1
  CBORD_AIR_FRONT_2 = 0x02,
  CBORD_AIR_REAR_1 = 0x04,   // blower rear, player 1
  CBORD_AIR_REAR_2 = 0x08,
  CBORD_AIR_GUN_1 = 0x10,    // gun reaction, player 1
  CBORD_AIR_GUN_2 = 0x20,
};

// The usage counters of m_iUsage, per player.
enum VRB_CBORD_USAGE : int {
  CBORD_USAGE_TRIGGER = 0,       // presses
  CBORD_USAGE_GUN_BUTTON = 1,    // presses
  CBORD_USAGE_ACTION = 2,        // presses
  CBORD_USAGE_GUN_REACTION = 3,  // whole seconds
  CBORD_USAGE_FRONT_AIR = 4,     // whole seconds
  CBORD_USAGE_REAR_AIR = 5,      // whole seconds
  CBORD_USAGE_COUNT = 6,
};

// The emergency cause of a sensor word: 3 tower stop, 2 ride stop, 1 a seat
// belt unlocked, 0 a door open, -1 none (the first that holds, in this order).
int vrbCbordEmergencyCause(u32 sensorFlags);

class VRBCbord {
 public:
  static constexpr int kRecvBufferSize = 128;
  static constexpr int kAirTimers = 4;
  static constexpr int kPlayers = 2;
  // Cabinet error codes.
  static constexpr int kErrorBoardBase = 200;  // + the board's error number 1-10
  static constexpr int kErrorNoAnswer = 209;
  static constexpr int kErrorCreditConfig = 211;
  // Frames without a packet after good sends before 209 (more than this).
  static constexpr int kNoAnswerFrames = 180;
  // Frames a still seat angle settles a vibration 1 command.
  static constexpr int kSettleFrames = 30;
  // The seat angle byte's step in radians, and the home angle for byte 0.
  static constexpr f32 kAngleStep = 0.020807063f;
  static constexpr f32 kDefaultHomeAngle = 1.0471976f;
  // LED override 255 switches every LED off (code 0 is sent).
  static constexpr u8 kLedAllOff = 0xFF;
  // Game motion status between games: no adjustment of seat codes.
  static constexpr u8 kNoGameMotion = 0xEE;

  // Runs init().
  VRBCbord();
  virtual ~VRBCbord();
  VRBCbord(const VRBCbord&) = delete;
  VRBCbord& operator=(const VRBCbord&) = delete;

  // Creates the port, sets every field to its initial value, opens port 1 and
  // sets its line, and stamps the usage time. Outside test mode a credit
  // configuration with `individual` or `serviceType` set is error 211.
  void init();
  // Closes the port when it is open and deletes it.
  void term();

  // The per-frame exchange: receive, decode, seat completion, timers and
  // LEDs, the seat queue, packet assembly, the link watch, send, usage.
  void exec();

  // Back to the initial values: the seat queue (state 3), the air byte and
  // timers, the LED and lamp bytes, the START lamp and the front flag. The
  // request code, LED pattern, home angle, error code and counters stay.
  void resetSendParam();
  // A mode of 0-4 is stored and gives 1; anything else gives 0.
  int setProcessMode(int mode);
  int getProcessMode() const { return m_iProcessMode; }

  // Queues a seat command (adjusted to the game motion status) and returns
  // its id; a position replaces the pending command, anything else is
  // dropped while a position is pending. The integers are not used.
  int setSeatParam(u8 code, int = 0, int = 0);
  // Queues a stop for command `id` (0: whatever runs), unless a position is
  // pending.
  void setSeatParamStop(int id);
  // Sets the standing base command and returns its id; code 0 asks an
  // existing base to stop. The integers are not used.
  int setSeatParamBase(u8 code, int = 0, int = 0);
  // Asks an existing base command to stop (for command `id`); returns the
  // base type found (0: none).
  int setSeatParamBaseClear(int id);

  // Switches blower bits (CBORD_AIR_FRONT_* / CBORD_AIR_REAR_*) on and
  // raises the timers of those bits to at least `frames`, so an overlapping
  // blow extends a running one and never shortens it. Other bits are ignored.
  void setAir(u8 bits, int frames);

  // The LED life code from the players' shared life in percent.
  void setLEDLife(f32 percent);
  // A new random LED pattern 1-8.
  void setLEDPat();
  // The attract-mode request: 24 or 25 (free play) right after a game (17,
  // 18 or 23), else 5 or 6.
  void setGameStatusADV();

  // The steps of exec.
  // Reads up to 128 bytes without waiting and takes the first status packet:
  // the receive result.
  int recv();
  // The receive step on bytes already read (at most 128 are taken): what
  // recv does after its read, for tests and the fuzz target.
  int recvBytes(const u8* bytes, int count);
  // Seals the command packet and writes it: true when all 7 bytes went.
  // Unless g_bNotDispSeatCommand is set, the sent seat code also goes to
  // the text queue.
  bool send();
  // Queues the seat code "s:%02x" at (492, 704), doubled, over a black
  // shadow 3 pixels right; a new code shows blue and fades to white.
  void queueSeatCode();
  // The completion of the current seat command from the status.
  void check_seat_param();
  // Air timers and START lamp, the LED code, then set_seat_param.
  void set_param();
  // The LED code of the frame from override, mode, pattern and life.
  void set_LED_param();
  // Accepts or drops the pending seat command (with the base command) and
  // picks the seat code of the packet.
  void set_seat_param();
  // Sensor word, last position, belt flags and board errors from the status.
  void set_recv_data();
  // Bytes 0-5 of the command packet, with the zero rules.
  void set_send_data();
  // Usage seconds of the sent air byte.
  void set_hard_report_air();
  // Usage presses of the players' trigger, gun button and action button.
  void set_hard_report_sw();
  // Clears both packets, the receive buffer and the last position.
  void data_init();

  // The command's type for a seat code.
  static int seatType(u8 code);
  // A seat code adjusted to the game motion status: mild motion lowers
  // positions 4-6 to 1-3, no motion makes every code a stop.
  u8 adjustSeatCode(u8 code) const;

  // Fields, read and written directly by the loops, screens and managers.
  int m_iProcessMode;  // 0 normal; 2, 3, 4 the return after game over, emergency, error stop
  _vrbSciParam m_sciParam;
  _vrbSCI* m_pSci;  // owned
  bool m_bPortOpen;
  bool m_bSeatEnable;  // seat and air bytes may be sent
  bool m_bSendEnable;  // command packets are sent
  vrbRideCommand m_command;
  vrbRideStatus m_status;  // the last status packet that passed its check
  u8 m_recvBuffer[kRecvBufferSize];
  bool m_bSendOk;
  int m_iRecvResult;
  int m_iNoAnswerCount;
  bool m_bLinkAlive;
  u8 m_uRequest;
  u32 m_uSensorFlags;
  bool m_bBelt1Pending;  // the belt has not been seen unlocked since attract mode began
  bool m_bBelt2Pending;
  u8 m_uSeatCode;  // seat code for byte 2
  int m_iSeqNo;    // 16-bit command counter
  int m_iSeatState;  // 0-3 of the current command; 3 done or idle
  int m_iSettleCount;
  u8 m_uPrevAngle;
  u8 m_uHomeAngle;
  f32 m_fHomeAngle;
  u8 m_uLastPosition;  // last seat position status in 1-12
  u8 m_uCurCode;
  int m_iCurType;
  int m_iCurId;
  u8 m_uPendCode;
  int m_iPendType;
  int m_iPendId;
  u8 m_uBaseCode;
  int m_iBaseType;  // 1: base stop requested
  int m_iBaseId;
  bool m_bBaseActive;  // the base command is the current command
  u8 m_uAirFlags;
  int m_iAirTimer[kAirTimers];  // frames for the bits 0x01, 0x04, 0x02, 0x08
  u8 m_uLed;
  u8 m_uLedPattern;
  u8 m_uLedLife;
  u8 m_uLedMode;
  u8 m_uLedOverride;
  u8 m_uLamps;
  bool m_bStartLamp;
  bool m_bStartLampBlink;
  int m_iStartLampCount;
  bool m_bFront;  // the riders face the front screen position
  int m_iErrorCode;
  u8 m_uGameMotion;  // 12, 13 or 14 in a game; kNoGameMotion between games
  int m_iEmergencyCause;
  int m_iUsage[kPlayers][CBORD_USAGE_COUNT];
  u32 m_uUsageStamp;  // ms

 private:
  // Writes an error code unless one is set already.
  void setError(int code);
  // The current command takes the pending one in `state`; the pending slot
  // empties.
  void acceptPending(int state);
  void dropPending();
  void setPending(u8 code, int type, int id);
  void dropBase();
  int nextSeqId();
  bool positionTurning() const;
  bool stopUnfinished() const;
  bool seatRestsForVibration() const;
};

extern VRBCbord* g_pCbord;
// The seat-code debug text: sends since the code last changed (at most 255)
// and the code last sent.
extern int g_iDispSeatCommandCounter;
extern u8 g_uOldSeatCommand;
