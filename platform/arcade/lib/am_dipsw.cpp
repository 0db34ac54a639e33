/*
 * Reads eight switch inputs and drives two LEDs through 32-bit port registers. amDipswInit sets
 * the needed bits in three registers and saves their old values in amDipswContext; amDipswExit
 * puts those bits back. Reading and LED calls are refused unless the context is enabled, and
 * enabling needs the library started with its PCI read done, since the port bases come from there.
 */
#include "platform/arcade/lib/am_dipsw.h"

#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_lib.h"

int amDipswDebugLevel = 0;
AM_DIPSW_CONTEXT amDipswContext = {};

namespace {

// The bits amDipswInit sets in each register and amDipswExit puts back.
constexpr u32 kMaskA00 = 0x180000;
constexpr u32 kMaskGpio = 0xF9C;
constexpr u16 kRegisterA00 = 0x00;
constexpr u16 kRegisterA30 = 0x30;
constexpr u16 kRegisterB34 = 0x34;

// ioBase packs two port bases: 0x12345678 would give 0x1234 here and 0x5678 in baseB.
u16 baseA() { return static_cast<u16>(amLibContext.ioBase >> 16); }
u16 baseB() { return static_cast<u16>(amLibContext.ioBase & 0xFFFF); }

// Sets the mask's bits and returns the register as it was.
u32 amDipswSetBits(u16 port, u32 mask) {
  amHardware& hardware = amHardwareGet();
  const u32 value = hardware.in32(port);
  hardware.out32(value | mask, port);
  return value;
}

// Keeps the bits outside the mask and puts back the saved ones inside it.
void amDipswRestoreBits(u16 port, u32 mask, u32 saved) {
  amHardware& hardware = amHardwareGet();
  hardware.out32((hardware.in32(port) & ~mask) | (saved & mask), port);
}

}  // namespace

int amDipswInit() {
  // Cleared before the check, so a refused start leaves the module disabled.
  amDipswContext = {};
  if (!amLibContext.started || !amLibContext.pciReadDone) return -1;
  amDipswContext.enabled = 1;
  amDipswContext.savedA00 = amDipswSetBits(baseA() + kRegisterA00, kMaskA00);
  amDipswContext.savedA30 = amDipswSetBits(baseA() + kRegisterA30, kMaskGpio);
  amDipswContext.savedB34 = amDipswSetBits(baseB() + kRegisterB34, kMaskGpio);
  return 0;
}

int amDipswExit() {
  if (!amDipswContext.enabled) return -1;
  amDipswRestoreBits(baseA() + kRegisterA00, kMaskA00, amDipswContext.savedA00);
  amDipswRestoreBits(baseA() + kRegisterA30, kMaskGpio, amDipswContext.savedA30);
  amDipswRestoreBits(baseB() + kRegisterB34, kMaskGpio, amDipswContext.savedB34);
  amDipswContext = {};
  return 0;
}

int amDipswGetData(u8* data) {
  if (data == nullptr) return -2;
  if (!amDipswContext.enabled) return -1;
  const u32 level = amHardwareGet().in32(baseA() + AM_DIPSW_LEVEL_REGISTER);
  u8 pressed = 0;
  for (int k = 0; k < 8; ++k) {
    // The inputs are active low: a pin reading 0 sets its bit. AM_DIPSW_PIN maps data bit k to the
    // register bit.
    if ((level & (1u << AM_DIPSW_PIN[k])) == 0) pressed |= static_cast<u8>(1u << k);
  }
  *data = pressed;
  return 0;
}

int amDipswSetLed(u32 bits) {
  if (!amDipswContext.enabled) return -1;
  amHardware& hardware = amHardwareGet();
  const u16 port = baseA() + AM_DIPSW_LED_REGISTER;
  // Starts from the register's present value so that the other pins keep their state; bits above 1
  // in the argument are ignored.
  u32 value = hardware.in32(port);
  // Active low: a lit LED is a cleared bit.
  for (int k = 0; k < 2; ++k) {
    value = (bits & (1u << k)) != 0 ? value & ~AM_DIPSW_LED_BITS[k] : value | AM_DIPSW_LED_BITS[k];
  }
  hardware.out32(value, port);
  return 0;
}
