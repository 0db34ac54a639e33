// The wire of the ride control board: a 7-byte command packet from the game
// to the board once per frame, a 22-byte status packet back. Both begin with
// the head byte 0xC0 and end with the XOR of the bytes between head and
// check. Data bytes are not escaped, so a data byte 0xC0 can look like a head.
//
// The readers here take bytes straight off the line (untrusted): they never
// read past what they are given and never keep more than one packet's worth.
//
// Thread rules: plain functions and a reader object owned by one thread.
#pragma once

#include <cstddef>
#include <vector>

#include "base/platform/Types.h"

constexpr u8 kRideHead = 0xC0;

// Game to board.
struct vrbRideCommand {
  u8 head;     // 0xC0
  u8 request;  // request code
  u8 seat;     // seat code
  u8 air;      // blower and gun-reaction bits
  u8 led;      // billboard LED code
  u8 lamps;    // lamp bits
  u8 check;    // XOR of request to lamps
};

// The loader rows of a status packet, in this order.
enum vrbRideLoader { RIDE_LOADER_2ND_BOOT = 0, RIDE_LOADER_USB = 1, RIDE_LOADER_APPLICATION = 2 };
constexpr int kRideLoaderCount = 3;

// Board to game.
struct vrbRideStatus {
  u8 head;                          // 0xC0
  u8 report;                        // board report byte
  u8 status;                        // board status code
  u8 position;                      // seat position status: 2n-1 at rest, 2n vibrating, 13 turning
  u8 sensor[3];                     // sensor word, low byte first
  u8 error;                         // board error number, 0 none
  u8 loaderState[kRideLoaderCount]; // 0 not reported, 1 valid, 2 failed
  u8 loaderSum[kRideLoaderCount];   // checksums
  u8 loaderVersion[kRideLoaderCount][2];  // major, minor
  u8 angle;                         // seat angle in steps of 0.020807063 radian
  u8 check;                         // XOR of report to angle
};

static_assert(sizeof(vrbRideCommand) == 7);
static_assert(offsetof(vrbRideCommand, request) == 1 && offsetof(vrbRideCommand, seat) == 2 &&
              offsetof(vrbRideCommand, air) == 3 && offsetof(vrbRideCommand, led) == 4 &&
              offsetof(vrbRideCommand, lamps) == 5 && offsetof(vrbRideCommand, check) == 6);
static_assert(sizeof(vrbRideStatus) == 22);
static_assert(offsetof(vrbRideStatus, status) == 2 && offsetof(vrbRideStatus, position) == 3 &&
              offsetof(vrbRideStatus, sensor) == 4 && offsetof(vrbRideStatus, error) == 7 &&
              offsetof(vrbRideStatus, loaderState) == 8 && offsetof(vrbRideStatus, loaderSum) == 11 &&
              offsetof(vrbRideStatus, loaderVersion) == 14 && offsetof(vrbRideStatus, angle) == 20 &&
              offsetof(vrbRideStatus, check) == 21);

// The sensor word's bits (status bytes 4, 5, 6 = bits 0-7, 8-15, 16-23); a
// set bit means the condition named.
enum vrbRideSensor : u32 {
  RIDE_SENSOR_TOWER_STOP = 0x000001,     // game stop switch on the control tower
  RIDE_SENSOR_MOTION_NORMAL = 0x000002,  // motion select switch at normal
  RIDE_SENSOR_RESET = 0x000004,          // reset button
  RIDE_SENSOR_RIDE_STOP = 0x000008,      // game stop button on the ride
  RIDE_SENSOR_INITIALIZE = 0x000010,     // INITIALIZE switch
  RIDE_SENSOR_FOOT_REAR = 0x000020,
  RIDE_SENSOR_FOOT_LEFT = 0x000040,
  RIDE_SENSOR_FOOT_RIGHT = 0x000100,
  RIDE_SENSOR_FOOT_FRONT = 0x000200,
  RIDE_SENSOR_DOOR_RIGHT = 0x000400,     // right door open
  RIDE_SENSOR_ARMREST = 0x000800,        // armrest raised
  RIDE_SENSOR_BELT_1 = 0x001000,         // player 1's seat belt unlocked
  RIDE_SENSOR_BELT_2 = 0x002000,
  RIDE_SENSOR_FRONT_POSITION = 0x004000,
  RIDE_SENSOR_DOOR_LEFT = 0x008000,
  RIDE_SENSOR_REAR_POSITION = 0x010000,
  RIDE_SENSOR_CW_LIMIT = 0x040000,
  RIDE_SENSOR_CCW_LIMIT = 0x080000,
  RIDE_SENSOR_MOTOR_POWER = 0x100000,
  RIDE_SENSOR_MOTION_MILD = 0x400000,
  RIDE_SENSOR_MOTION_STOP = 0x800000,
};
// Groups the game tests together.
constexpr u32 kRideSensorFeet = 0x000360;
constexpr u32 kRideSensorBelts = 0x003000;
constexpr u32 kRideSensorDoors = 0x008400;
constexpr u32 kRideSensorStops = RIDE_SENSOR_TOWER_STOP | RIDE_SENSOR_RIDE_STOP;

u8 vrbRideXor(const u8* bytes, size_t count);
// Fills the check byte.
void vrbRideSeal(vrbRideCommand* command);
void vrbRideSeal(vrbRideStatus* status);
u32 vrbRideSensorWord(const vrbRideStatus& status);

// What a read of status bytes held (the receive results of the board link).
enum vrbRideReadResult {
  RIDE_READ_PACKET = 0,      // a whole packet passed its check
  RIDE_READ_NOTHING = 1,     // no bytes
  RIDE_READ_NO_HEAD = 3,     // no head byte with a whole packet after it
  RIDE_READ_BAD_CHECK = 4,   // the 22 bytes from the first head fail the check
};

// Takes the first status packet of one read: the first head byte in the
// bytes, the 22 bytes from it checked. Later packets are dropped. A head whose
// packet would run past the bytes read counts as no head: the missing bytes
// are never taken as zeros (which could complete a packet that passes its
// check). `out` changes only on RIDE_READ_PACKET.
vrbRideReadResult vrbRideReadStatus(const u8* bytes, int count, vrbRideStatus* out);

// The board's side: reassembles command packets from the byte stream. Bytes
// before a head are noise; a head whose packet fails its check gives up that
// head byte and the search goes on after it, so a data byte 0xC0 cannot hide
// the next real head. An incomplete packet waits for the next bytes.
class vrbRideCommandReader {
 public:
  enum Event { COMMAND, BAD_CHECK };
  struct Item {
    Event event;
    vrbRideCommand command;  // the seven bytes as received
    u32 noise;               // bytes skipped before its head
  };

  // Adds bytes and appends what they complete to `out`.
  void feed(const u8* bytes, size_t count, std::vector<Item>* out);
  // Bytes waiting for the rest of a packet (at most six).
  size_t pending() const { return m_pending.size(); }
  void reset() {
    m_pending.clear();
    m_noise = 0;
  }

 private:
  std::vector<u8> m_pending;
  u32 m_noise = 0;  // noise seen before the bytes waiting
};
