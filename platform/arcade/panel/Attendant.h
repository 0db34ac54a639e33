// The automatic attendant: the ride operator and the riders of an unattended
// cabinet off the cabinet, acting on what the ride control board shows.
//
// Each frame, after the panel's own inputs, it
// - holds INITIALIZE while the board waits for it (request 2, status 1);
// - presses the control tower's START (player 1's START) for one frame while
//   the game waits for it (request 3), again every kStartRetryFrames frames
//   while the game still waits, so no second press can reach attract mode;
// - holds INITIALIZE while the game answers a stopped ride (request 16,
//   status 16): a return the game asks for after a halted test starts on it;
// - holds RESET while the board reports status 20 (the return after an
//   emergency stop waits for it);
// - has the riders unbuckle and buckle in: when the game prepares a game
//   (request 7 or 8, coin operation), or when a player presses START in
//   attract mode in free play (request 6 or 25: ticket operation, the
//   default of a fresh settings image). The belts open until the board has
//   seen them open in boarding (status 7 to 11), then close again. It does
//   this once per boarding: again only after the game left attract mode or
//   went back from boarding to attract.
//
// Thread rules: as the panel's.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/panel/Panel.h"

namespace vrpanel {

class Cabinet;

class Attendant {
 public:
  static constexpr u32 kStartRetryFrames = 30;

  // Adds the attendant's presses to `input`; the riders' belts are set on
  // `cabinet`.
  void step(const CabinetView& view, PanelInput* input, Cabinet& cabinet);
  // Whether the last step pressed START 1 of its own (the panel was not
  // pressing it), so a report of the press can say whose it was.
  bool pressedStart() const { return m_pressedStart; }

 private:
  void riders(const CabinetView& view, bool playerStart, Cabinet& cabinet);

  u32 m_startWait = 0;
  bool m_pressedStart = false;
  bool m_startWasDown = false;
  u8 m_lastRequest = 0;
  bool m_unbuckled = false;
  u32 m_unbuckledAt = 0;  // board ticks when the belts opened
  bool m_boarded = false;
};

}  // namespace vrpanel
