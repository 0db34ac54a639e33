// The cabinet signals a panel drives, as one list: the players' switches on
// the JVS node, the coin chutes, the test and push switches, the operator's
// switches and the riders' sensors on the ride control board, the motion
// select switch, the keys that move a gun's sight, and the operator key that
// ends a seat-turn wait of the test menu (a bit of the general input layer).
//
// A signal is "down" or "up" in each frame; what a down signal does depends
// on its kind (see SignalKind). Names are what configuration files and
// scripts use.
#pragma once

#include <bitset>
#include <string_view>

#include "base/platform/Types.h"
#include "platform/arcade/serial/vrb_ride_protocol.h"

namespace vrpanel {

enum class SignalKind : u8 {
  JvsSwitch,   // held: bits `bits` of switch byte `index` of node player `player`
  JvsSystem,   // held: bits `bits` of the node's system switch byte
  PushSwitch,  // held: bits `bits` of the base board's push switches
  Coin,        // each press adds one to the coin counter of chute `index`
  RideHold,    // held: the ride board's panel bits `bits`
  RideToggle,  // each press turns the ride board's sensor bits `bits` over
  MotionStep,  // each press steps the motion select: normal, mild, stop, normal
  Sight,       // held: moves player `player`'s sight along axis `index` (0 x, 1 y),
               // towards the low end when `bits` is 0, the high end when 1
  InputWord,   // held: bits `bits` of the general input layer's port-1 word
};

// X(enumerator, name, kind, player, index, bits)
#define VR_PANEL_SIGNALS(X)                                                       \
  X(Trigger1, "trigger1", JvsSwitch, 0, 0, 0x02)                                  \
  X(Action1, "action1", JvsSwitch, 0, 1, 0x40)                                    \
  X(GunButton1, "gunbutton1", JvsSwitch, 0, 1, 0x80)                              \
  X(Start1, "start1", JvsSwitch, 0, 0, 0x80)                                      \
  X(Service1, "service1", JvsSwitch, 0, 0, 0x40)                                  \
  X(Trigger2, "trigger2", JvsSwitch, 1, 0, 0x02)                                  \
  X(Action2, "action2", JvsSwitch, 1, 1, 0x40)                                    \
  X(GunButton2, "gunbutton2", JvsSwitch, 1, 1, 0x80)                              \
  X(Start2, "start2", JvsSwitch, 1, 0, 0x80)                                      \
  X(Service2, "service2", JvsSwitch, 1, 0, 0x40)                                  \
  X(Coin1, "coin1", Coin, 0, 0, 0)                                                \
  X(Coin2, "coin2", Coin, 0, 1, 0)                                                \
  X(Test, "test", JvsSystem, 0, 0, 0x80)                                          \
  X(Push1, "push1", PushSwitch, 0, 0, 0x01)                                       \
  X(Initialize, "initialize", RideHold, 0, 0, RIDE_SENSOR_INITIALIZE)             \
  X(Reset, "reset", RideHold, 0, 0, RIDE_SENSOR_RESET)                            \
  X(GameStop, "game-stop", RideHold, 0, 0, RIDE_SENSOR_TOWER_STOP)                \
  X(Belts, "belts", RideToggle, 0, 0, kRideSensorBelts)                           \
  X(Armrest, "armrest", RideToggle, 0, 0, RIDE_SENSOR_ARMREST)                    \
  X(Foot, "foot", RideToggle, 0, 0, RIDE_SENSOR_FOOT_FRONT)                       \
  X(Motion, "motion", MotionStep, 0, 0, 0)                                        \
  X(Left1, "left1", Sight, 0, 0, 0)                                               \
  X(Right1, "right1", Sight, 0, 0, 1)                                             \
  X(Up1, "up1", Sight, 0, 1, 0)                                                   \
  X(Down1, "down1", Sight, 0, 1, 1)                                               \
  X(Left2, "left2", Sight, 1, 0, 0)                                               \
  X(Right2, "right2", Sight, 1, 0, 1)                                             \
  X(Up2, "up2", Sight, 1, 1, 0)                                                   \
  X(Down2, "down2", Sight, 1, 1, 1)                                               \
  X(TurnEnd, "turn-end", InputWord, 0, 0, 0x4000)

enum class Signal : u8 {
#define VR_PANEL_SIGNAL_ENUM(e, name, kind, player, index, bits) e,
  VR_PANEL_SIGNALS(VR_PANEL_SIGNAL_ENUM)
#undef VR_PANEL_SIGNAL_ENUM
};

struct SignalInfo {
  Signal signal;
  const char* name;
  SignalKind kind;
  u8 player;
  u8 index;
  u32 bits;
};

inline constexpr SignalInfo kSignals[] = {
#define VR_PANEL_SIGNAL_INFO(e, name, kind, player, index, bits) \
  {Signal::e, name, SignalKind::kind, player, index, bits},
    VR_PANEL_SIGNALS(VR_PANEL_SIGNAL_INFO)
#undef VR_PANEL_SIGNAL_INFO
};
inline constexpr int kSignalCount = static_cast<int>(std::size(kSignals));

constexpr const SignalInfo& info(Signal s) { return kSignals[static_cast<int>(s)]; }

// The signal of a name, or false.
bool signalByName(std::string_view name, Signal* out);

// Which signals are down in one frame.
using SignalSet = std::bitset<kSignalCount>;

}  // namespace vrpanel
