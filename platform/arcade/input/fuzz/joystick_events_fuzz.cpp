// Any bytes as joystick events through JoystickUpdate. The first three bytes
// choose the axis count, the hat count (both may lie outside 0..16) and the
// size of the writes; the rest goes down a pipe twice: in writes of that
// size with an update after each, and in one write. Both records must end
// the same, with every hat, hat axis and button inside its range, and the
// bytes of an unfinished event kept.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/arcade/input/Joystick.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fresh(_tagJOYSTICK* js, const u8* header) {
  std::memset(js, 0, sizeof *js);
  js->axisCount = static_cast<s8>(header[0]);
  js->hatCount = static_cast<s8>(header[1]);
  js->buttonCount = 2;
  for (auto& hat : js->hatAxis) hat[0] = hat[1] = 1;
  js->fd = -1;
}

void feed(_tagJOYSTICK* js, const u8* data, size_t size, size_t chunk) {
  int fds[2];
  check(pipe2(fds, O_NONBLOCK) == 0);
  js->fd = fds[0];
  for (size_t at = 0; at < size;) {
    const ssize_t n = write(fds[1], data + at, std::min(chunk, size - at));
    if (n > 0) at += static_cast<size_t>(n);
    JoystickUpdate(js);
  }
  close(fds[1]);
  JoystickUpdate(js);
  close(fds[0]);
  js->fd = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 3) return 0;
  const u8* events = data + 3;
  const size_t length = size - 3;
  _tagJOYSTICK chunked, whole;
  fresh(&chunked, data);
  fresh(&whole, data);
  feed(&chunked, events, length, 1 + data[2] % 64);
  feed(&whole, events, length, length + 1);

  check(std::memcmp(chunked.axes, whole.axes, sizeof whole.axes) == 0);
  check(std::memcmp(chunked.hats, whole.hats, sizeof whole.hats) == 0);
  check(std::memcmp(chunked.buttons, whole.buttons, sizeof whole.buttons) == 0);
  check(std::memcmp(chunked.hatAxis, whole.hatAxis, sizeof whole.hatAxis) == 0);
  for (const _tagJOYSTICK* js : {&chunked, &whole}) {
    check(js->partialCount == static_cast<int>(length % 8));
    check(std::memcmp(js->partial, events + length - length % 8, length % 8) == 0);
    for (u8 hat : js->hats) check(std::find(position_tbl, position_tbl + 9, hat) != position_tbl + 9);
    for (const auto& axis : js->hatAxis) check(axis[0] >= 0 && axis[0] <= 2 && axis[1] >= 0 && axis[1] <= 2);
    for (u8 button : js->buttons) check(button <= 1);
  }
  return 0;
}
