// vrbFont (g_pVRBFont): the game's text queue. Screens that print plain
// text (the operator menus, attract and ranking texts, cabinet messages,
// debug lines) do not build text boxes themselves: during the frame they
// fill entries of this one queue, and once per frame exec() turns every
// filled entry into a text box, draws them all through the queue's own font
// manager on render layer 1, and empties the queue.
//
//   g_pVRBFont->puts(100, 40, 0xFFFFFFFF, "CREDIT 2");      // white at (100, 40)
//
//   if (vrbFont::Entry* e = g_pVRBFont->add()) {            // direct filling
//     e->x = 492; e->y = 704; e->priority = 128;
//     e->scaleX = e->scaleY = 2.0f;
//     std::snprintf(e->text, sizeof e->text, "s:%02x", code);
//   }
//   ...
//   g_pVRBFont->exec();                                     // once, late in the frame
//
// Positions are pixels of a 1360 x 768 space, origin top left; exec maps
// them to the centred space of layer 1 with y growing upward (x - 680,
// 384 - y). Texts are EUC-JP with the text box's escapes.
//
// After each frame every used entry is back to priority 249, scale 1.0,
// depth 0.9, font slot 0 and alignment 0; its position, box size, colour
// table and text keep what the last caller wrote, so a caller that fills an
// entry directly writes every field it relies on (puts writes the position,
// colour table entry 0 and the text).
//
// Limits: 128 entries a frame and 255 characters a text. A fill past the
// last entry is refused (add() answers null, puts drops the text), and exec
// says once per frame how many were dropped; puts cuts longer texts and
// exec terminates every text at its last byte, so a direct filler cannot
// make it read past the entry.
//
// The queue is a loop object that no loop manager runs: the main object
// creates it, calls exec once per frame and deletes it. Main thread only;
// exec changes the process-wide font encoding (_sFont::_idEncoding: 2 while
// it draws, 0 after it; init sets 1).
#pragma once

#include "base/platform/Types.h"
// Before the GL headers the font manager brings: their X11 macros (None)
// would clash with the vertex formats' names.
#include "engine/math/Vertex.h"
#include "engine/text/FontManager.h"
#include "engine/text/FontTextBox.h"
#include "game/shell/Loop.h"

class vrbFont : public mtrLoop {
 public:
  static constexpr int kEntryNum = 128;
  static constexpr int kTextSize = 256;
  static constexpr int kWidth = 1360, kHeight = 768;
  static constexpr u32 kFontSlots = 4, kGlyphs = 2048;
  // The priority of an entry after init, and after each frame.
  static constexpr s32 kPriorityInit = 255, kPriorityReset = 249;
  static constexpr f32 kDepth = 0.9f;

  // A text box and the request fields callers fill. Callers may also set the
  // box's ulSlot (only slot 0 holds a font) and slAlign (4: centred both
  // ways).
  struct Entry {
    ov::_sFontTextBox box;
    s32 x = 0, y = 0;  // the box's top-left corner in the 1360 x 768 space
    s32 boxWidth = 0, boxHeight = 0;
    f32 scaleX = 1.0f, scaleY = 1.0f;
    f32 depth = kDepth;
    s32 priority = kPriorityInit;
    // Four corner colours (0xAARRGGBB) per palette entry; entry 0 is the
    // text colour.
    u32 colorTable[ov::_sFontTextBox::kPaletteSize][4] = {};
    char text[kTextSize] = {};
  };

  // Builds the entries and runs init().
  vrbFont();
  // Runs finish().
  ~vrbFont() override;

  // Brings the font manager up (4 slots, 2048 glyphs, 3D mode), puts the
  // bank manager's font of "vrbFont_0000.mfo" in slot 0 for render layer 1
  // when it is loaded, sets every entry to its start values and empties the
  // queue. Without that font slot 0 stays inactive: texts are consumed and
  // draw nothing.
  void init() override;
  // The frame's draw: every filled entry through its text box, the glyph
  // packets queued, the used entries reset and the queue emptied.
  void exec() override;
  // Unsets font slot 0 and terminates the font manager.
  void finish() override;
  // The font manager's draw alone (exec draws; nothing calls this).
  void draw();

  // Fills the next entry: position, the four corners of colour table entry
  // 0, and a copy of the text (cut at 255 characters). Dropped when the
  // queue is full.
  void puts(s32 x, s32 y, u32 colour, const char* text);
  // Takes the next entry for a caller that fills it directly, or null when
  // all 128 are taken this frame (the drop is counted and said by exec).
  Entry* add();

  // Entries filled this frame.
  int getEntryNum() const { return m_iEntryNum; }
  Entry& getEntry(int i) { return m_entry[i]; }
  ov::_sFontManager& getFontManager() { return m_fontManager; }
  // Fills refused since the last exec.
  u32 getDroppedNum() const { return m_ulDropped; }

 private:
  ov::_sFontManager m_fontManager;
  Entry m_entry[kEntryNum];
  int m_iEntryNum = 0;
  u32 m_ulDropped = 0;
};

// The queue; null until the main object creates it.
extern vrbFont* g_pVRBFont;
