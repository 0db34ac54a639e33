// What the coin handler, the system message, the error screen and the screen
// manager need of the layout instance table and the game's text queue, in one
// place: start a layout of a loaded file in a slot, show, hide or scale it,
// start or pause its branches, attach and point its
// text entries, place the message panels, advance them, and queue a line of
// text for the next draw.
//
// By default the display drives the main object's layout table (g_pFenwirth)
// and text queue (g_pVRBFont); while they do not exist no layout starts
// (every id stays -1) and texts are dropped. Tests install a recorder.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

// One entry of the text queue as these objects fill it: a position in the
// queue's pixel space, the four corner colours and the text. A styled entry
// also sets priority, scale and alignment (4 centres the text); an unstyled
// one keeps the queue's defaults for them.
struct gsysTextEntry {
  f32 x = 0.0f;
  f32 y = 0.0f;
  u32 colour[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  bool styled = false;
  int priority = 0;
  f32 scaleX = 1.0f;
  f32 scaleY = 1.0f;
  int align = 0;
  const char* text = "";
};

class gsysDisplay {
 public:
  virtual ~gsysDisplay() = default;
  // The bank data number of a loaded layout file, -1 when no bank holds it.
  virtual int getDataNo(const char* file) = 0;
  // Starts layout `branch` of a data number with a move type in a free slot:
  // the slot, or -1 (no slot, or a negative data number).
  virtual int set(int data, int moveType, int branch) = 0;
  // Frees a slot; -1 is ignored.
  virtual void del(int slot) = 0;
  virtual void setVisible(int slot, bool visible) = 0;
  virtual void setScale(int slot, f32 scale) = 0;
  // Starts or pauses a branch of the slot's running trunk.
  virtual void startBranch(int slot, int branch, u32 restart) = 0;
  virtual void sleepBranch(int slot, int branch) = 0;
  // Attaches the layout text table to the slot, so its text boxes print the
  // entries of the text table.
  virtual void attachText(int slot) = 0;
  // Points entry `entry` (0..17) of the layout text table at a caller-owned
  // text.
  virtual void setTextEntry(int entry, const char* text) = 0;
  // Restarts the slot's animation.
  virtual void restart(int slot) = 0;
  // Places a panel: x scale 1024, y scale `height`, y translation `y`, and a
  // colour factor alpha / 255.
  virtual void place(int slot, f32 height, f32 y, int alpha) = 0;
  // The slot's animation time, and one step of it.
  virtual f32 getNowTime(int slot) = 0;
  virtual void serverExec(int slot, f32 step) = 0;
  // Queues a text for the next draw.
  virtual void putText(const gsysTextEntry& entry) = 0;
};

// The display in use; never null.
gsysDisplay& gsysGetDisplay();
// Installs a display (null restores the default). The caller keeps it.
void gsysSetDisplay(gsysDisplay* display);
