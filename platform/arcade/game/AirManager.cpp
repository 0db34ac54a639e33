/*
 * Turns numbered blow types into blower commands for the ride board. set looks a type up in a
 * table and arms one or both player channels; exec first polls the mailbox, which may call set,
 * then counts down each armed channel and sends its bits to g_pCbord once. Each channel keeps its
 * own delay and time, while the choice of blowers is read from the shared m_iType.
 */
#include "platform/arcade/game/AirManager.h"

#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/RideManagers.h"

vrbAirManager* g_pAirManager = nullptr;

const int vrbAirManager::s_Param[5] = {15, 30, 60, 120, 30};

namespace {

enum Blowers { FRONT = 1, REAR = 2, BOTH = 3 };
enum Players { P1 = 1, P2 = 2, P12 = 3 };
constexpr int kGiven = -1;  // the time the caller gives

// One blow type: the players' channels it arms, the blowers, the time (an
// index of s_Param, or kGiven) and the player whose channel waits out the
// stagger (0 none).
struct BlowType {
  int players;
  int blowers;
  int time;
  int delayed;
};

// The type is the index, so the order of the rows is their meaning. Row 20, for example, arms both
// channels for s_Param[2] = 60 frames and gives channel 1 a delay of s_Param[4] = 30.
constexpr BlowType kBlowTypes[vrbAirManager::kLastType + 1] = {
    {0, BOTH, 0, 0},  // 0: not a type
    {P12, BOTH, kGiven, 0}, {P12, BOTH, 2, 0},      {P12, BOTH, 3, 0},      // 1-3
    {P12, FRONT, kGiven, 0}, {P12, FRONT, 0, 0},    {P1, FRONT, 0, 0},      // 4-6
    {P2, FRONT, 0, 0},      {P12, FRONT, 1, 0},     {P1, FRONT, 1, 0},      // 7-9
    {P2, FRONT, 1, 0},      {P12, REAR, kGiven, 0}, {P1, REAR, kGiven, 0},  // 10-12
    {P2, REAR, kGiven, 0},  {P12, REAR, 0, 0},      {P1, REAR, 0, 0},       // 13-15
    {P2, REAR, 0, 0},       {P12, REAR, 1, 0},      {P1, REAR, 1, 0},       // 16-18
    {P2, REAR, 1, 0},       {P12, BOTH, 2, P2},     {P12, FRONT, 1, P2},    // 19-21
    {P12, BOTH, 2, P1},     {P12, FRONT, 1, P1},    {P1, BOTH, 1, 0},       // 22-24
    {P2, BOTH, 1, 0},                                                        // 25
};

bool validType(int type) { return type >= vrbAirManager::kFirstType && type <= vrbAirManager::kLastType; }

// The board's blower bits of a player's channel.
constexpr u8 kFrontBit[2] = {CBORD_AIR_FRONT_1, CBORD_AIR_FRONT_2};
constexpr u8 kRearBit[2] = {CBORD_AIR_REAR_1, CBORD_AIR_REAR_2};

}  // namespace

vrbAirManager::vrbAirManager() : m_pEvent(new_EventModule("vrbAirManager")) {}

vrbAirManager::~vrbAirManager() { terminate(); }

void vrbAirManager::terminate() {
  delete_EventModule(m_pEvent);
}

void vrbAirManager::set(int type, int time) {
  vrbRideLogCall(m_pCallLog, "set", {type, time});
  if (!vrbRideInGame()) return;
  // Stored before the check, so a rejected type still replaces the last one, and a channel already
  // waiting then fires with both blowers.
  m_iType = type;
  if (!validType(type)) {
    g_dbgConsole.errPrintf("illegal blow type (%d)\n", type);
    return;
  }
  const BlowType& t = kBlowTypes[type];
  for (int c = 0; c < 2; ++c) {
    // Bit c stands for channel c: P1 (1) is channel 0, P2 (2) is channel 1. A channel the type
    // leaves out keeps the blow it was waiting for.
    if ((t.players & (1 << c)) == 0) continue;
    Channel& ch = m_channel[c];
    ch.active = true;
    ch.delay = t.delayed == (1 << c) ? s_Param[4] : 0;
    ch.time = t.time == kGiven ? time : s_Param[t.time];
  }
}

void vrbAirManager::exec() {
  if (vrbRidePollEvent(m_pEvent)) set(m_pEvent->p[0], m_pEvent->p[1]);
  for (int c = 0; c < 2; ++c) {
    Channel& ch = m_channel[c];
    if (!ch.active) continue;
    // A delay of 30 uses up 30 calls and the channel fires on the 31st; a delay of 0 fires in the
    // first call.
    if (ch.delay > 0) {
      --ch.delay;
      continue;
    }
    // The blowers follow the type stored when the channel fires.
    int blowers = BOTH;
    if (validType(m_iType)) {
      blowers = kBlowTypes[m_iType].blowers;
    } else {
      g_dbgConsole.errPrintf("illegal blow type\n");
    }
    const u8 bits = static_cast<u8>(((blowers & FRONT) != 0 ? kFrontBit[c] : 0) |
                                    ((blowers & REAR) != 0 ? kRearBit[c] : 0));
    if (m_bEnable && g_pCbord != nullptr) g_pCbord->setAir(bits, ch.time);
    // Disarmed even when nothing was sent, so a blow that falls due while disabled or without a
    // board is dropped, not postponed.
    ch.active = false;
  }
}
