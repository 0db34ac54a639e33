// The simulated cabinet as a panel reaches it: the JVS node's panel state
// (players' switches, coin counters, the test switch, analog channels), the
// base board's push switches and the ride control board's operator panel
// (operator switches, riders' sensors, motion select).
//
// apply() turns one frame of panel inputs into those states: held signals
// follow the inputs, coin, toggle and motion signals act on the frame they
// go down, sight keys move a gun a step a frame, and each gun's two analog
// channels (2p and 2p+1 for player p) run over the gun range from the left
// or top edge to the right or bottom edge. The node's other bits, the coin
// counts the game took away and board bits set by others are left alone:
// the cabinet writes only what its signals changed.
//
// Thread rules: one thread (the one running the frames) uses the object;
// the JVS bus and the ride board lock themselves.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/panel/Panel.h"
#include "platform/arcade/serial/vrb_ride_sim.h"

namespace vrpanel {

struct CabinetSettings {
  // Analog values of a gun at the left (top) edge and at the right (bottom)
  // edge of the screen: the default calibration range of the guns.
  u16 gunLow = 0x1800;
  u16 gunHigh = 0xE800;
  // Analog units a sight key moves its gun each frame.
  u16 sightStep = 0x200;
};

class Cabinet {
 public:
  // Any part may be null (not driven). `node` is the JVS node's index on the
  // bus. Nothing is written before the first apply().
  Cabinet(amEmuJvsBus* jvs, int node, vrbRideBoardSim* ride, amEmuHardware* pushSwitches,
          const CabinetSettings& settings = {});

  const CabinetSettings& settings() const { return m_settings; }
  void setSettings(const CabinetSettings& settings) { m_settings = settings; }

  // The frame number with the ride board's latest exchange.
  CabinetView view(u32 frame) const;

  // One frame of inputs.
  void apply(const PanelInput& input);

  // The riders' sensor bits the toggles keep (belts, armrest, foot): set on
  // the board with the next apply().
  u32 riderBits() const { return m_riders; }
  void setRiderBits(u32 bits, bool on) { m_riders = on ? (m_riders | bits) : (m_riders & ~bits); }
  vrbRideMotion motion() const { return m_motion; }
  // Where player p's gun points, as fractions of the screen (0-1).
  f32 gunX(int player) const { return m_gun[player][0]; }
  f32 gunY(int player) const { return m_gun[player][1]; }
  // The analog value of a gun position.
  u16 analogOf(f32 fraction) const;
  // The general input layer's port-1 bits the held signals ask for (the
  // operator key that ends a seat-turn wait): the program writes them into
  // that layer, which this library does not reach.
  u32 inputWord() const { return m_inputWord; }

 private:
  void applyJvs(const PanelInput& input, const SignalSet& pressed);
  void applyRide(const PanelInput& input, const SignalSet& pressed);
  void moveGuns(const PanelInput& input);

  amEmuJvsBus* m_jvs;
  int m_node;
  vrbRideBoardSim* m_ride;
  amEmuHardware* m_pushSwitches;
  CabinetSettings m_settings;

  SignalSet m_previous;
  u32 m_riders = 0;
  u32 m_rideApplied = 0;  // board bits this cabinet holds down
  u8 m_pushApplied = 0;
  u32 m_inputWord = 0;
  vrbRideMotion m_motion = RIDE_MOTION_NORMAL;
  f32 m_gun[2][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}};
};

class Attendant;

// One frame in front of the cabinet: the panel's inputs (none when null),
// the attendant's hands (when not null), then the cabinet takes them.
void panelFrame(Panel* panel, Attendant* attendant, Cabinet& cabinet, u32 frame);

}  // namespace vrpanel
