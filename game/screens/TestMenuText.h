// The test menu's text requests: one entry of the game's text queue each,
// placed on the 1360 x 768 text screen by an anchor. Shared by the menu and
// its pages.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "base/platform/Types.h"
#include "game/shell/GameFont.h"

namespace testmenu {

// Where x and y put the text: the left edge at x; centred on column
// 680 + x; the right edge at 1360 + x; centred on the point (680 + x,
// 384 + y). The queue's box covers the whole screen, so these are its
// alignment codes.
enum Anchor : s32 { kLeft = 0, kCentre = 1, kRight = 2, kPoint = 4 };

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kGrey = 0xFF808080u;  // an item the hardware cannot serve
constexpr int kTitleY = 60;
constexpr int kFooterSelectY = 660;
constexpr int kFooterPressY = 690;

inline void put(int x, int y, u32 colour, const char* text, Anchor anchor = kLeft, f32 scale = 1.0f) {
  if (g_pVRBFont == nullptr) return;
  vrbFont::Entry* e = g_pVRBFont->add();
  if (e == nullptr) return;  // a full queue: counted and said by the queue
  e->x = x;
  e->y = y;
  e->box.slAlign = anchor;
  e->scaleX = e->scaleY = scale;
  for (u32& corner : e->colorTable[0]) corner = colour;
  std::snprintf(e->text, sizeof e->text, "%s", text);
}

// put with a printf format; the text is cut at the queue's entry size.
__attribute__((format(printf, 5, 6))) inline void putf(int x, int y, u32 colour, Anchor anchor, const char* format,
                                                        ...) {
  char text[vrbFont::kTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  put(x, y, colour, text, anchor);
}

}  // namespace testmenu
