/*
 * Emulates the chipset as a map from port to 32-bit value, so library code can run without the
 * board. Both sides meet in that map: setSwitches changes the level register that in32 returns,
 * and leds decodes what out32 stored. Injected failures make the privilege, configuration and tone
 * calls fail on demand. One mutex guards this state, so a panel thread can work beside the
 * library's caller.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_local.h"

amEmuHardware& amEmuHardware::instance() {
  static amEmuHardware hardware;
  return hardware;
}

amHardware& amHardwareGet() {
  if (amBackendIsReal()) return amHardwareReal();
  return amEmuHardware::instance();
}

void amEmuHardware::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_registers.clear();
  // Released switches read high.
  u32 level = 0;
  // Pins 2 to 4 and 7 to 11 together give 0xF9C. Without this value the register would read 0,
  // which means all switches pressed.
  for (u8 pin : AM_DIPSW_PIN) level |= 1u << pin;
  m_registers[kBaseA + AM_DIPSW_LEVEL_REGISTER] = level;
  m_ioplRefused = false;
  m_pciPresent = true;
  m_toneFailure = 0;
  m_ioplLevel = 0;
  m_tones.clear();
}

int amEmuHardware::iopl(int level) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_ioplRefused) return -1;
  // A refused request leaves the recorded level as it was.
  m_ioplLevel = level;
  return 0;
}

bool amEmuHardware::readPciConfig(u8 out[256]) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_pciPresent) return false;
  std::memset(out, 0, 256);
  // Bit 0 of a base register marks I/O space, as on the real chipset.
  const u16 a = kBaseA | 1;
  // The words read 0x1001 and 0x1181, so a reader has to mask bit 0 to get the port base.
  const u16 b = kBaseB | 1;
  std::memcpy(out + 0x40, &a, 2);
  std::memcpy(out + 0x58, &b, 2);
  return true;
}

u32 amEmuHardware::in32(u16 port) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_registers.find(port);
  // A port never written reads 0, and looking it up adds no entry.
  return it != m_registers.end() ? it->second : 0;
}

void amEmuHardware::out32(u32 value, u16 port) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Writes to the delay port carry no data, so they are dropped.
  if (port != AM_DELAY_PORT) m_registers[port] = value;
}

int amEmuHardware::consoleTone(int durationMs, int period) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A failed request is not recorded, so tones() lists accepted tones only.
  if (m_toneFailure != 0) return m_toneFailure;
  m_tones.push_back({durationMs, period});
  return 0;
}

void amEmuHardware::setIoplRefused(bool refused) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ioplRefused = refused;
}

void amEmuHardware::setPciPresent(bool present) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pciPresent = present;
}

void amEmuHardware::setToneFailure(int result) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_toneFailure = result;
}

// The argument is the state of all eight switches, not a change. From all released, 0x09 clears
// pins 2 and 7 and turns 0xF9C into 0xF18; other register bits are kept.
void amEmuHardware::setSwitches(u8 pressed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  u32& level = m_registers[kBaseA + AM_DIPSW_LEVEL_REGISTER];
  for (int k = 0; k < 8; ++k) {
    u32 bit = 1u << AM_DIPSW_PIN[k];
    level = (pressed & (1u << k)) != 0 ? level & ~bit : level | bit;
  }
}

u8 amEmuHardware::leds() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A register not yet written counts as 0, which reads as both LEDs lit because they are active
  // low.
  u32 value = m_registers[kBaseA + AM_DIPSW_LED_REGISTER];
  u8 lit = 0;
  for (int k = 0; k < 2; ++k) {
    if ((value & AM_DIPSW_LED_BITS[k]) == 0) lit |= static_cast<u8>(1u << k);
  }
  return lit;
}

int amEmuHardware::ioplLevel() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_ioplLevel;
}

// Takes no lock itself: in32 locks, and a std::mutex must not be locked twice by one thread.
u32 amEmuHardware::reg(u16 port) { return in32(port); }

std::vector<amEmuHardware::Tone> amEmuHardware::tones() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_tones;
}

bool amEmuHardware::writeSensorFixtures() {
  // One first line per channel, in the sensor driver's format: voltages and
  // temperatures as low limit, high limit, reading; fans as low limit,
  // reading.
  static constexpr const char* kLines[12] = {
      "1.40 1.60 1.50\n",    "2.37 2.63 2.51\n",    "3.13 3.47 3.31\n", "4.75 5.25 5.02\n",
      "11.40 12.60 12.07\n", "0 2941\n",            "0 3013\n",         "0 2890\n",
      "0 0\n",               "0.0 70.0 38.0\n",     "0.0 70.0 41.5\n",  "0.0 70.0 33.0\n"};
  for (int channel = 0; channel < 12; ++channel) {
    std::string path = amHmChannelPath(channel);
    std::error_code ec;
    // The error code is not looked at; if the directory is missing, fopen fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = std::fputs(kLines[channel], f) >= 0;
    // fclose comes first so that the file is closed even after a failed fputs. It can also fail
    // itself, when buffered text cannot be written out.
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}
