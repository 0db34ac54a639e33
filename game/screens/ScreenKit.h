// Small pieces the between-play screens share: their layout slots and
// trunks, their layout files in the banks, their number font and the heart
// gauge stepped by hand.
//
// Every call takes a slot of the game's layout table (g_pFenwirth) or -1
// and does nothing for -1, a number outside the table or a missing table;
// the same without a bank manager for the file calls.
//
// Main thread only.
#pragma once

#include "game/layout/Fenwirth.h"

class FnkTrunk;
namespace ov {
class _sFontDatabase;
class _sFontManager;
}  // namespace ov

namespace screenkit {

vrbFenwirth::SSlot* slotOf(int slot);
FnkTrunk* trunkOf(int slot);
// Frees the slot and sets it to -1.
void freeSlot(int* slot);
void startBranch(int slot, int branch);
void sleepBranch(int slot, int branch);
// Branches first to last (both included) put to sleep.
void sleepBranches(int slot, int first, int last);
void setVisible(int slot, bool visible);
// Starts a layout by its ".fnr" name's data number; -1 when the layout is
// missing or the table is full. Draw group 0 (the late group), paused with
// play.
int show(const char* fnr, vrbFenwirth::MOVE_TYPE moveType, int branch);
// The layout's pair "<stem>.fnd" and "<stem>.fnr" loaded / unloaded. The
// stem is a bank path, the ".fnr" looked up as "/<last part>.fnr".
void loadPair(const char* stem);
void unloadPair(const char* stem);
// The data number of a loaded layout by the last part of its stem, -1
// when missing.
int dataOf(const char* stem);
// The text table of that name in a layout's data, or null.
tesmir_text_table_palvoren::TesmirTextTable* textTable(int data, const char* name);
// Binds `count` values to the slot's running trunk in the table; nothing
// without a table or a trunk.
void bindValues(tesmir_text_table_palvoren::TesmirTextTable* table, int slot, ov::_sFontDef::Variant* values,
                int count);
// Reads the font file through the bank manager's file object, builds the
// font with every texture filtered linearly and binds it as `slot` of the
// manager, drawn by the main object's 2D scene manager. False, said on the
// console, when the file cannot be read or the font not built.
bool loadFont(ov::_sFontDatabase& font, const char* file, ov::_sFontManager* manager, unsigned slot);
// Unbinds the slot and destroys the font.
void freeFont(ov::_sFontDatabase& font, ov::_sFontManager* manager, unsigned slot);
// The heart gauge at `value`: the trunk restarted, stepped once by 0.01 and
// then `value` times by 1.0, so that its animation stands at that frame.
void setHeart(int slot, int value);

}  // namespace screenkit
