/*
 * Translates one frame of panel signals into writes to the JVS node, the ride board and the push
 * switches. apply() first derives the signals that went down this frame, then moves the guns,
 * whose positions the JVS step converts to analog values. Remembered states let later frames send
 * the ride board and the push switches only differences. panelFrame() ties the view, the panel,
 * the attendant and the cabinet together.
 */
#include "platform/arcade/panel/Cabinet.h"

#include <algorithm>
#include <cmath>

#include "platform/arcade/panel/Attendant.h"

namespace vrpanel {

namespace {

// The JVS coin counters are 14 bits wide; the two bits above are the chute's
// condition.
constexpr u16 kCoinCounterMask = 0x3FFF;

// Indexed by the current motion. The last entry belongs to RIDE_MOTION_ERROR, so a step from there
// returns to normal.
constexpr vrbRideMotion kNextMotion[] = {RIDE_MOTION_MILD, RIDE_MOTION_STOP, RIDE_MOTION_NORMAL,
                                         RIDE_MOTION_NORMAL};
static_assert(std::size(kNextMotion) == RIDE_MOTION_ERROR + 1);

}  // namespace

// An unknown name returns false and leaves the output untouched.
bool signalByName(std::string_view name, Signal* out) {
  for (const SignalInfo& s : kSignals) {
    if (name == s.name) {
      *out = s.signal;
      return true;
    }
  }
  return false;
}

Cabinet::Cabinet(amEmuJvsBus* jvs, int node, vrbRideBoardSim* ride, amEmuHardware* pushSwitches,
                 const CabinetSettings& settings)
    : m_jvs(jvs), m_node(node), m_ride(ride), m_pushSwitches(pushSwitches), m_settings(settings) {}

CabinetView Cabinet::view(u32 frame) const {
  CabinetView v{};
  v.frame = frame;
  if (m_ride != nullptr) {
    // One local copy supplies request, status and ticks, so the three belong together.
    const vrbRideBoard board = m_ride->board();
    v.board = true;
    v.request = board.lastCommand().request;
    v.status = board.status();
    v.boardTicks = board.ticks();
  }
  return v;
}

u16 Cabinet::analogOf(f32 fraction) const {
  const f32 low = m_settings.gunLow;
  const f32 high = m_settings.gunHigh;
  // With the default range 0x1800 to 0xE800, the centre 0.5 gives 6144 + 53248 * 0.5 = 32768. A
  // low value above the high one simply reverses the direction.
  const f32 value = low + (high - low) * std::clamp(fraction, 0.0f, 1.0f);
  return static_cast<u16>(std::lround(value));
}

void Cabinet::apply(const PanelInput& input) {
  // Must be computed before m_previous is overwritten, or no signal would ever count as newly
  // pressed.
  const SignalSet pressed = input.down & ~m_previous;
  m_previous = input.down;
  moveGuns(input);
  applyJvs(input, pressed);
  applyRide(input, pressed);
  m_inputWord = 0;
  for (const SignalInfo& s : kSignals) {
    if (s.kind == SignalKind::InputWord && input.isDown(s.signal)) m_inputWord |= s.bits;
  }
  if (m_pushSwitches != nullptr) {
    u8 bits = 0;
    for (const SignalInfo& s : kSignals) {
      if (s.kind == SignalKind::PushSwitch && input.isDown(s.signal)) bits |= static_cast<u8>(s.bits);
    }
    // Written only on a change, so an idle panel does not overwrite the switches frame after
    // frame.
    if (bits != m_pushApplied) m_pushSwitches->setSwitches(bits);
    m_pushApplied = bits;
  }
}

void Cabinet::moveGuns(const PanelInput& input) {
  for (int p = 0; p < 2; ++p) {
    if (input.aim[p].set) {
      m_gun[p][0] = std::clamp(input.aim[p].x, 0.0f, 1.0f);
      m_gun[p][1] = std::clamp(input.aim[p].y, 0.0f, 1.0f);
    }
  }
  const f32 range =
      std::fabs(static_cast<f32>(m_settings.gunHigh) - static_cast<f32>(m_settings.gunLow));
  // Equal ends would make the division below divide by zero; an aimed position has already been
  // taken over by then.
  if (range == 0.0f) return;
  // The step is a fraction of the range: 512 / 53248 by default, so a held key crosses the screen
  // in 104 frames.
  const f32 step = m_settings.sightStep / range;
  for (const SignalInfo& s : kSignals) {
    if (s.kind != SignalKind::Sight || !input.isDown(s.signal)) continue;
    f32& at = m_gun[s.player][s.index];
    at = std::clamp(at + (s.bits != 0 ? step : -step), 0.0f, 1.0f);
  }
}

void Cabinet::applyJvs(const PanelInput& input, const SignalSet& pressed) {
  if (m_jvs == nullptr) return;
  // Starts from the node's present state, so bits without a signal and coins the game has already
  // taken off stay as they are.
  amEmuJvsPanel panel = m_jvs->panel(m_node);
  for (const SignalInfo& s : kSignals) {
    const bool down = input.isDown(s.signal);
    const u8 bits = static_cast<u8>(s.bits);
    switch (s.kind) {
      case SignalKind::JvsSwitch: {
        u8& byte = panel.player[s.player][s.index];
        byte = static_cast<u8>(down ? (byte | bits) : (byte & ~bits));
        break;
      }
      case SignalKind::JvsSystem:
        panel.system = static_cast<u8>(down ? (panel.system | bits) : (panel.system & ~bits));
        break;
      case SignalKind::Coin:
        if (pressed.test(static_cast<int>(s.signal))) {
          u16& counter = panel.coinCounter[s.index];
          // Counts once per press however long the signal is held, and wraps from 0x3FFF to 0.
          counter = static_cast<u16>((counter + 1) & kCoinCounterMask);
        }
        break;
      default:
        break;
    }
  }
  for (int p = 0; p < 2; ++p) {
    panel.analog[2 * p] = analogOf(m_gun[p][0]);
    panel.analog[2 * p + 1] = analogOf(m_gun[p][1]);
  }
  m_jvs->setPanel(m_node, panel);
}

void Cabinet::applyRide(const PanelInput& input, const SignalSet& pressed) {
  u32 held = 0;
  for (const SignalInfo& s : kSignals) {
    const bool wentDown = pressed.test(static_cast<int>(s.signal));
    if (s.kind == SignalKind::RideHold && input.isDown(s.signal)) held |= s.bits;
    if (s.kind == SignalKind::RideToggle && wentDown) m_riders ^= s.bits;
    if (s.kind == SignalKind::MotionStep && wentDown) {
      m_motion = kNextMotion[m_motion];
      if (m_ride != nullptr) m_ride->setMotion(m_motion);
    }
  }
  // Toggles and the motion choice are tracked above even without a ride board; only the writes are
  // skipped.
  if (m_ride == nullptr) return;
  const u32 want = held | m_riders;
  // Sends differences only: with bits 3 applied and 6 wanted, 4 is pressed and 1 released. Bits
  // this cabinet never pressed are not released.
  if (const u32 on = want & ~m_rideApplied) m_ride->press(on);
  if (const u32 off = m_rideApplied & ~want) m_ride->release(off);
  m_rideApplied = want;
}

void panelFrame(Panel* panel, Attendant* attendant, Cabinet& cabinet, u32 frame) {
  const CabinetView view = cabinet.view(frame);
  PanelInput input{};
  if (panel != nullptr) panel->poll(view, &input);
  // Runs before apply(), so belts the attendant opens or closes reach the board in the same frame.
  if (attendant != nullptr) attendant->step(view, &input, cabinet);
  cabinet.apply(input);
}

}  // namespace vrpanel
