// The main board's own hardware as the platform library reaches it: the I/O
// privilege, the chipset's PCI configuration, 32-bit port input and output
// (each access followed by a write to the delay port 0x80), and the console
// tone.
//
// Two back-ends: the real host calls, which refuse unless the back-end
// switch says `real` (am_backend.h), and an emulated chipset (amEmuHardware)
// used everywhere else. amHardwareGet() picks by the switch.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "base/platform/Types.h"

// Port the chipset's accesses are followed by, as a short delay.
constexpr u16 AM_DELAY_PORT = 0x80;
// The chipset's PCI function whose configuration holds the I/O bases.
constexpr const char* AM_PCI_CONFIG_PATH = "/proc/bus/pci/00/1f.0";

// The push-switch inputs: switch k is the register bit AM_DIPSW_PIN[k] of the
// level register (base A + 0x38), active low. The two LEDs are bits 19 and 20
// of base A + 0x0C, active low.
constexpr u8 AM_DIPSW_PIN[8] = {2, 3, 4, 7, 8, 9, 10, 11};
constexpr u16 AM_DIPSW_LEVEL_REGISTER = 0x38;
constexpr u16 AM_DIPSW_LED_REGISTER = 0x0C;
constexpr u32 AM_DIPSW_LED_BITS[2] = {1u << 19, 1u << 20};

class amHardware {
 public:
  virtual ~amHardware() = default;
  // 0, or -1 when the privilege is refused.
  virtual int iopl(int level) = 0;
  // The 256 bytes of configuration space; false when the file is missing or
  // short.
  virtual bool readPciConfig(u8 out[256]) = 0;
  virtual u32 in32(u16 port) = 0;
  virtual void out32(u32 value, u16 port) = 0;
  // Sounds the console tone: 0, -1 when the console cannot be opened, -2
  // when the tone request fails. Does not wait for the tone to end.
  virtual int consoleTone(int durationMs, int period) = 0;
};

// The hardware of the current back-end.
amHardware& amHardwareGet();
// The real host calls (for the cabinet; refused on the emulated back-end).
amHardware& amHardwareReal();

// The emulated chipset: a register file at two I/O bases, a panel interface
// for the push switches and LEDs, and the console tones it was asked for.
// Thread rules: every call locks; the panel may run on another thread.
class amEmuHardware : public amHardware {
 public:
  // The bases the emulated PCI configuration reports: A (power management,
  // configuration word 0x40) and B (general-purpose I/O, word 0x58).
  static constexpr u16 kBaseA = 0x1000;
  static constexpr u16 kBaseB = 0x1180;

  struct Tone {
    int durationMs;
    int period;
  };

  static amEmuHardware& instance();

  int iopl(int level) override;
  bool readPciConfig(u8 out[256]) override;
  u32 in32(u16 port) override;
  void out32(u32 value, u16 port) override;
  int consoleTone(int durationMs, int period) override;

  // Failure injection and settings.
  void setIoplRefused(bool refused);
  void setPciPresent(bool present);
  void setToneFailure(int result);  // 0 (none), -1 or -2
  // Writes the hardware monitor's sensor files under the root prefix with
  // steady readings (voltages at their rails, fans turning, temperatures
  // warm), so a desktop run reads values. False when a file cannot be made.
  bool writeSensorFixtures();
  // Everything back to the start: registers cleared (all switches released),
  // nothing injected, no tones.
  void reset();

  // Panel: bit k set = switch k pressed; the LEDs as bits 0 and 1 (1 = lit).
  void setSwitches(u8 pressed);
  u8 leds();
  int ioplLevel();
  u32 reg(u16 port);
  std::vector<Tone> tones();

 private:
  amEmuHardware() { reset(); }

  std::mutex m_mutex;
  std::map<u16, u32> m_registers;
  bool m_ioplRefused = false;
  bool m_pciPresent = true;
  int m_toneFailure = 0;
  int m_ioplLevel = 0;
  std::vector<Tone> m_tones;
};
