/*
 * Finds joystick devices, opens them and turns their event bytes into axis, button and hat state.
 * JoystickEnumerate fills g_JSDeviceName, and JoystickOpen looks its device up there by js->index,
 * so enumeration has to come first. JoystickUpdate then drains the descriptor without blocking and
 * hands each whole event to applyEvent, which writes into the caller's record. An fd of -1 marks a
 * closed record, which updating and closing both leave alone.
 */
#include "platform/arcade/input/Joystick.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"
#include "platform/arcade/lib/am_backend.h"

using ov::_sDebug;

_tagJOYSTICK g_JS[kJoystickMax];
int g_nJS = 0;
char g_JSDeviceName[kJoystickMax][kJoystickNameSize];

// X state 2 (right) with Y state 0 (up) gives index 2 and so 3, up plus right; both centred gives
// index 4 and so 0.
const u8 position_tbl[9] = {9, 1, 3, 8, 0, 2, 12, 4, 6};

namespace {

constexpr int kReadSize = 256;
constexpr int kEventSize = 8;
constexpr u8 kInitialState = 0x80;
constexpr u8 kButtonEvent = 1;
constexpr u8 kAxisEvent = 2;

// What makes two paths one device: the device number of a character device,
// else the file system and inode of the file.
struct DeviceId {
  bool character;
  dev_t device;
  ino_t inode;
  bool operator==(const DeviceId&) const = default;
};

DeviceId deviceId(const struct stat& st) {
  // The inode is fixed at 0 here so that the defaulted comparison depends on the device number
  // alone.
  if (S_ISCHR(st.st_mode)) return {true, st.st_rdev, 0};
  return {false, st.st_dev, st.st_ino};
}

int hatState(s16 value) { return value < 0 ? 0 : value == 0 ? 1 : 2; }

void applyEvent(_tagJOYSTICK* js, const u8* bytes) {
  s16 value;
  std::memcpy(&value, bytes + 4, sizeof value);
  const u8 type = static_cast<u8>(bytes[6] & ~kInitialState);
  const int number = bytes[7];
  if (type == kButtonEvent) {
    if (number < _tagJOYSTICK::kButtons) js->buttons[number] = value != 0 ? 1 : 0;
    return;
  }
  if (type != kAxisEvent) return;
  // Clamped again because the counts are plain fields that a caller can set to anything.
  const int axes = std::clamp(js->axisCount, 0, _tagJOYSTICK::kAxes);
  if (number < axes) {
    js->axes[number] = value;
    return;
  }
  // The axes past the axis count are the hats', X then Y of each.
  const int hat = (number - axes) / 2;
  // With 6 axes, number 9 is 3 past them: hat 1, remainder 1, so its Y axis.
  if (hat >= std::clamp(js->hatCount, 0, _tagJOYSTICK::kHats)) return;
  int& state = js->hatAxis[hat][(number - axes) % 2];
  const int now = hatState(value);
  if (state == now) return;
  state = now;
  js->hats[hat] = position_tbl[js->hatAxis[hat][0] + 3 * js->hatAxis[hat][1]];
}

}  // namespace

int JoystickEnumerate() {
  if (!amBackendIsReal() && amBackendGetRootPrefix().empty()) {
    _sDebug::putConsole("[JoyStick] no root prefix: joysticks are not looked up off the cabinet.");
    return 0;
  }
  DeviceId listed[kJoystickMax];
  int count = 0;
  for (int i = 0; i < kJoystickMax; ++i) {
    char name[kJoystickNameSize];
    std::snprintf(name, sizeof name, "/dev/input/js%d", i);
    const std::string path = amBackendPath(name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) break;
    const DeviceId id = deviceId(st);
    // Skipped devices leave no gap in the list: if js1 repeats js0, js2 is stored at index 1.
    if (std::find(listed, listed + count, id) != listed + count) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) continue;
    close(fd);
    // The name is kept without the root prefix, since JoystickOpen applies amBackendPath itself.
    std::memcpy(g_JSDeviceName[count], name, sizeof name);
    listed[count++] = id;
  }
  return count;
}

bool JoystickOpen(_tagJOYSTICK* js) {
  // Set first so that a failed open leaves a record the other calls ignore.
  js->fd = -1;
  if (js->index < 0 || js->index >= kJoystickMax) return false;
  const char* name = g_JSDeviceName[js->index];
  const std::string path = amBackendPath(name);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    _sDebug::putConsole("[JoyStick] unable to open '%s'.", name);
    return false;
  }
  u8 axes = 2, buttons = 2;
  if (ioctl(fd, JSIOCGAXES, &axes) < 0) axes = 2;
  if (ioctl(fd, JSIOCGBUTTONS, &buttons) < 0) buttons = 2;
  char inner[128] = {};
  if (ioctl(fd, JSIOCGNAME(sizeof inner - 1), inner) < 0) std::snprintf(inner, sizeof inner, "%s", name);
  _sDebug::putConsole("[JoyStick] inner_name : %s", inner);
  int axisCount = axes, hatCount = 0;
  if (std::strncmp(inner, "Analog", 6) == 0 && std::strstr(inner, "-hat") != nullptr) {
    int scannedAxes = 0, scannedHats = 0;
    // "Analog 4-axis 8-button 1-hat" gives 4 axes and 1 hat, so axis numbers 4 and 5 drive hat 0.
    // The button number is skipped and does not count towards the result.
    const int scanned = std::sscanf(inner, "Analog %d-axis %*d-button %d-hat", &scannedAxes, &scannedHats);
    if (scanned >= 1) axisCount = scannedAxes;
    if (scanned >= 2) hatCount = scannedHats;
  }
  js->axisCount = std::clamp(axisCount, 0, _tagJOYSTICK::kAxes);
  js->hatCount = std::clamp(hatCount, 0, _tagJOYSTICK::kHats);
  js->buttonCount = std::clamp<int>(buttons, 0, _tagJOYSTICK::kButtons);
  _sDebug::putConsole("[JoyStick] %d: %d-axis, %d-hats, %d-buttons.", js->index, js->axisCount, js->hatCount,
                      js->buttonCount);
  std::memset(js->axes, 0, sizeof js->axes);
  std::memset(js->hats, 0, sizeof js->hats);
  std::memset(js->buttons, 0, sizeof js->buttons);
  for (auto& hat : js->hatAxis) hat[0] = hat[1] = 1;
  js->partialCount = 0;
  js->fd = fd;
  return true;
}

void JoystickUpdate(_tagJOYSTICK* js) {
  if (js->fd < 0) return;
  // Room for a full read behind the at most 7 bytes carried over.
  u8 buffer[kEventSize + kReadSize];
  for (;;) {
    const int carried = std::clamp(js->partialCount, 0, kEventSize - 1);
    std::memcpy(buffer, js->partial, static_cast<size_t>(carried));
    const ssize_t n = read(js->fd, buffer + carried, kReadSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nothing pending (or the writer of a FIFO left)
    const int total = carried + static_cast<int>(n);
    // 3 carried bytes and 256 read make 259: 256 are applied as 32 events and 3 are kept for the
    // next read.
    const int whole = total / kEventSize * kEventSize;
    for (int at = 0; at < whole; at += kEventSize) applyEvent(js, buffer + at);
    js->partialCount = total - whole;
    std::memcpy(js->partial, buffer + whole, static_cast<size_t>(js->partialCount));
  }
}

void JoystickClose(_tagJOYSTICK* js) {
  if (js->fd >= 0) close(js->fd);
  js->fd = -1;
}
