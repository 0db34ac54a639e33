// The text box's two layouts over the internal text form: lines cut into
// segments that fit the box (with the line-break tables, word wrap and the
// first line's fit), an optional measure pass for the cross alignment, and
// the draw pass that queues every character.
#include <cmath>

#include "engine/text/FontTextBox.h"

namespace ov {

namespace {

using Box = _sFontTextBox;

// The next unit of a line that is a character (colour switches skipped), or
// the line end.
const u16* nextCharacter(const u16* p) {
  while (*p == Box::kColorSwitch && p[1] != Box::kLineEnd) p += 2;
  return p;
}

struct Segment {
  const u16* end;  // exclusive; the next segment starts here
  f32 width;
  bool endsLine;   // the segment reaches its line's end
};

// Fills a segment from `start`: characters are taken while the width stays
// within `limit`; `step(c)` is what a character adds (spacing included),
// `back(c)` what moving it to the next segment takes away. With the
// line-break rules, one character that may not start a line hangs past the
// limit, and a last character that may not end one moves on; with word wrap
// the segment ends after its last space.
template <typename Step, typename Back>
Segment fillSegment(const u16* start, f32 limit, bool kinsoku, bool wordWrap, Step step, Back back) {
  f32 w = 0;
  bool hanging = false;
  const u16* last = nullptr;
  const u16* afterSpace = nullptr;
  f32 widthBeforeSpace = 0;
  const u16* p = start;
  for (;;) {
    p = nextCharacter(p);
    const u16 c = *p;
    if (c == Box::kColorSwitch) ++p;  // a switch without its index: skip the unit
    if (c == Box::kLineEnd) return Segment{p, w, true};
    if (c == Box::kColorSwitch) continue;
    const f32 test = w + step(c);
    if (test <= limit) {
      if (wordWrap && c == ' ') {
        afterSpace = p + 1;
        widthBeforeSpace = w;
      }
    } else if (kinsoku && !hanging && Box::isKinsokuLineHead(c)) {
      hanging = true;
    } else {
      break;
    }
    w = test;
    last = p;
    ++p;
  }
  Segment s{p, w, false};
  if (kinsoku && last != nullptr && Box::isKinsokuLineEnd(*last)) {
    s.width -= back(*last);
    s.end = last;
  }
  if (wordWrap && afterSpace != nullptr) {
    s.end = afterSpace;
    s.width = widthBeforeSpace;
  }
  return s;
}

// How a pass ended: all lines laid out, or stopped by the box's room (or by
// a segment that takes nothing, after which every further segment would
// take nothing until the room ran out).
struct PassEnd {
  bool complete;
  f32 extent;  // lineY (horizontal) or the width left (vertical) at the end
};

}  // namespace

void _sFontTextBox::useColor(u32 entry) {
  for (u32 k = 0; k < 4; ++k) color[k] = colorTable[entry & (kPaletteSize - 1)][k];
}

template <typename Pen, typename Advanced>
void _sFontTextBox::drawSegment(const u16* start, const u16* end, bool in3D, Pen pen, Advanced advanced) {
  for (const u16* p = start; p < end; ++p) {
    if (*p == kColorSwitch) {
      if (p + 1 < end) useColor(p[1]);
      ++p;
      continue;
    }
    pen(*p);
    fPosZ = fBoxZ;
    appendToBuffer(*p);
    advanced(in3D ? registerCharacter3D(*p) : registerCharacter(*p));
  }
}

void _sFontTextBox::drawText_Horizontal(u16** lines, u32 count) {
  if (pManager == nullptr) return;
  useColor(0);
  const f32 keepX = fScaleX;
  const f32 keepY = fScaleY;
  const f32 W = fBoxWidth;
  const f32 H = fBoxHeight;
  const bool kinsoku = (ulLayoutFlags & LAYOUT_KINSOKU) != 0;
  const bool wordWrap = (ulLayoutFlags & LAYOUT_WORD_WRAP) != 0;

  if ((ulLayoutFlags & LAYOUT_FIT) != 0 && count > 0) {
    const f32 gap = fScaleX * fSpaceX;
    f32 width = 0;
    u16 previous = 0;
    for (const u16* p = nextCharacter(lines[0]); *p != kLineEnd; p = nextCharacter(p + 1)) {
      if (*p == kColorSwitch) continue;
      width += getKerningAmount(previous, *p) + getNextCharOffset(*p) + gap;
      previous = *p;
    }
    if (width > W) {
      fScaleX = fScaleX * W / width * 0.999f;
      if ((ulLayoutFlags & LAYOUT_FIT_BOTH) != 0 && fScaleY > fScaleX) fScaleY = fScaleX;
    }
  }

  const bool in3D = pManager->ulRenderMode == 0;
  const f32 maxH = getMaxHeight();
  const f32 lineStep = fScaleY * fSpaceY + maxH;
  const f32 gap = fScaleX * fSpaceX;
  const s32 code = slAlign >= 0 && slAlign <= 8 ? slAlign : 0;
  const s32 lineAlign = code % 3;
  const s32 crossAlign = code / 3;
  auto step = [&](u16 c) { return getKerningAmount(0, c) + getNextCharOffset(c) + gap; };
  auto back = [&](u16 c) { return gap + getNextCharOffset(c); };

  auto pass = [&](bool draw, f32 crossY) -> PassEnd {
    f32 lineY = 0;
    for (u32 i = 0; i < count; ++i) {
      const u16* start = lines[i];
      for (;;) {
        const Segment s = fillSegment(start, W, kinsoku, wordWrap, step, back);
        if (!s.endsLine && s.end == start) return {false, lineY};
        if (std::fabs(lineY) + maxH > H) return {false, lineY};
        if (draw) {
          f32 x = lineAlign == 0 ? 0.0f : lineAlign == 1 ? (W - s.width) / 2 : W - s.width;
          u16 previous = 0;
          f32 k = 0;
          drawSegment(
              start, s.end, in3D,
              [&](u16 c) {
                k = getKerningAmount(previous, c);
                previous = c;
                fPosX = x + k;
                fPosY = crossY + lineY;
              },
              [&](f32 advance) { x = x + k + advance + gap; });
        }
        lineY = in3D ? lineY - lineStep : lineY + lineStep;
        if (s.endsLine) break;
        start = s.end;
      }
    }
    return {true, lineY};
  };

  f32 crossY = 0;
  if (code >= 3) {
    const PassEnd measured = pass(false, 0);
    if (measured.complete) {
      const f32 total = measured.extent;
      if (!in3D) {
        crossY = crossAlign == 1 ? (H - total) / 2 : H - total;
      } else {
        crossY = crossAlign == 1 ? -(H - std::fabs(total)) / 2 : -(H - std::fabs(total));
      }
    }
  }
  pass(true, crossY);
  fScaleX = keepX;
  fScaleY = keepY;
}

void _sFontTextBox::drawText_Vertical(u16** lines, u32 count) {
  if (pManager == nullptr) return;
  useColor(0);
  const f32 W = fBoxWidth;
  const f32 H = fBoxHeight;
  const bool kinsoku = (ulLayoutFlags & LAYOUT_KINSOKU) != 0;
  const bool in3D = pManager->ulRenderMode == 0;
  const f32 maxH = getMaxHeight();
  const f32 gapY = fScaleY * fSpaceY;
  const f32 columnStep = fScaleX * fSpaceX + maxH;
  const s32 code = slAlign >= 0 && slAlign <= 8 ? slAlign : 0;
  const s32 lineAlign = code % 3;
  const s32 crossAlign = code / 3;
  auto step = [&](u16 c) { return getNextCharOffset(c) + gapY; };
  auto back = [&](u16 c) { return gapY + getNextCharOffset(c); };

  auto pass = [&](bool draw, f32 crossX) -> PassEnd {
    f32 left = W;  // the width left of the columns so far
    for (u32 i = 0; i < count; ++i) {
      const u16* start = lines[i];
      for (;;) {
        const Segment s = fillSegment(start, H, kinsoku, false, step, back);
        if (!s.endsLine && s.end == start) return {false, left};
        if (!(left - columnStep >= 0)) return {false, left};
        if (draw) {
          const f32 y0 = lineAlign == 0 ? 0.0f : lineAlign == 1 ? (H - s.width) / 2 : H - s.width;
          f32 y = in3D ? -y0 : y0;
          drawSegment(
              start, s.end, in3D,
              [&](u16) {
                fPosX = crossX + left;
                fPosY = y;
              },
              [&](f32 advance) { y = in3D ? y - (advance + gapY) : y + (advance + gapY); });
        }
        left -= columnStep;
        if (s.endsLine) break;
        start = s.end;
      }
    }
    return {true, left};
  };

  // The measured block is moved left by half or all of the width left; the
  // base is the box's right edge (not the pen of an earlier layout).
  f32 crossX = 0;
  if (code >= 3) {
    const PassEnd measured = pass(false, 0);
    if (measured.complete) crossX = crossAlign == 1 ? -measured.extent / 2 : -measured.extent;
  }
  pass(true, crossX);
}

}  // namespace ov
