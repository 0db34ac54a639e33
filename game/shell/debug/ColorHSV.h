// _sColorHSV8: a colour of four 8-bit channels with its hue, saturation and
// value (the hexcone model). Hue in degrees, 0 <= h < 360; saturation and
// value 0..1. Only red, green and blue are converted; alpha is left as it is.
// Nothing in the game uses it.
//
// Plain data; any thread.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

class _sColorHSV8 {
 public:
  // Stores the colour and computes hue, saturation and value.
  explicit _sColorHSV8(const ov::_sSerial::_sColor8& colour);

  // The same on an existing object.
  void setRGB(const ov::_sSerial::_sColor8& colour);
  // Hue, saturation and value from the colour.
  void updateRGB2HSV();
  // Red, green and blue of the colour from hue, saturation and value: each
  // channel x 255 truncated, 255 above 254 and 0 at 0 or below.
  void updateHSV2RGB();

  // Channels 0..1. v = max; s = (max - min) / max; h from the largest
  // channel (0 and 0 for a grey); a negative hue gets 360.
  static void RGB2HSV(f32 r, f32 g, f32 b, f32& h, f32& s, f32& v);
  // h below 0 gets 360 once, 360 or more loses 360 once; s and v held to
  // 0..1; a sector outside 0..5 (a hue still outside 0..360) leaves the
  // outputs as they are.
  static void HSV2RGB(f32 h, f32 s, f32 v, f32& r, f32& g, f32& b);

  ov::_sSerial::_sColor8 color;
  f32 hue = 0.0f;
  f32 saturation = 0.0f;
  f32 value = 0.0f;
};
