/*
 * Converts a colour between 8-bit red, green and blue and floating-point hue, saturation and
 * value. The constructor and setRGB fill the floats from the bytes. After editing the floats, a
 * caller runs updateHSV2RGB to bring the bytes into step.
 */
#include "game/shell/debug/ColorHSV.h"

#include <algorithm>
#include <cmath>

namespace {

u8 channel(f32 unit) {
  const f32 scaled = unit * 255.0f;
  if (scaled > 254.0f) return 255;
  if (scaled <= 0.0f) return 0;
  return static_cast<u8>(scaled);
}

}  // namespace

_sColorHSV8::_sColorHSV8(const ov::_sSerial::_sColor8& colour) { setRGB(colour); }

void _sColorHSV8::setRGB(const ov::_sSerial::_sColor8& colour) {
  color = colour;
  updateRGB2HSV();
}

void _sColorHSV8::updateRGB2HSV() {
  RGB2HSV(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, hue, saturation, value);
}

void _sColorHSV8::updateHSV2RGB() {
  // Seeds the outputs, because HSV2RGB writes nothing for a hue it cannot place.
  f32 r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f;
  HSV2RGB(hue, saturation, value, r, g, b);
  color.r = channel(r);
  color.g = channel(g);
  color.b = channel(b);
}

void _sColorHSV8::RGB2HSV(f32 r, f32 g, f32 b, f32& h, f32& s, f32& v) {
  const f32 max = std::max({r, g, b});
  const f32 min = std::min({r, g, b});
  const f32 delta = max - min;
  v = max;
  // Equal channels, black included, leave here, so neither division below meets a zero.
  if (delta == 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = delta / max;
  if (r == max) {
    h = 60.0f * (g - b) / delta;
  } else if (g == max) {
    h = 60.0f * ((b - r) / delta + 2.0f);
  } else {
    h = 60.0f * ((r - g) / delta + 4.0f);
  }
  // Red 1, green 0, blue 0.5 gives 60 * -0.5 = -30, stored as 330.
  if (h < 0.0f) h += 360.0f;
}

void _sColorHSV8::HSV2RGB(f32 h, f32 s, f32 v, f32& r, f32& g, f32& b) {
  if (h < 0.0f) h += 360.0f;
  // Tested second because a tiny negative hue plus 360 can round to exactly 360.
  if (h >= 360.0f) h -= 360.0f;
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const f32 sector = h / 60.0f;
  if (!(sector >= 0.0f && sector < 6.0f)) return;
  const int i = static_cast<int>(sector);
  const f32 f = sector - static_cast<f32>(i);
  // Hue 210, saturation 0.5, value 1: sector 3.5, so i = 3, f = 0.5, p = 0.5, q = 0.75, and row 3
  // gives (0.5, 0.75, 1).
  const f32 p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
  const f32 rows[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  r = rows[i][0];
  g = rows[i][1];
  b = rows[i][2];
}
