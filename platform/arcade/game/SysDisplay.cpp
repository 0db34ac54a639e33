#include "platform/arcade/game/SysDisplay.h"

#include <cstdio>

#include "engine/text/FontDef.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameFont.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/math/ZvMatrix.h"

namespace {

// The layout table and the game's text queue of the main object; while
// either does not exist its calls do nothing (no layout starts, every id
// stays -1, texts are dropped).
class GameDisplay final : public gsysDisplay {
 public:
  int getDataNo(const char* file) override { return g_pFenwirth != nullptr ? g_pFenwirth->getDataNo(file, 0) : -1; }
  int set(int data, int moveType, int branch) override {
    if (g_pFenwirth == nullptr) return -1;
    const int slot = g_pFenwirth->set(data, static_cast<vrbFenwirth::MOVE_TYPE>(moveType), branch);
    return validSlot(slot) ? slot : -1;
  }
  void del(int slot) override {
    if (g_pFenwirth != nullptr) g_pFenwirth->del(slot);
  }
  void setVisible(int slot, bool visible) override {
    if (validSlot(slot)) g_pFenwirth->m_slot[slot].bVisible = visible;
  }
  void setScale(int slot, f32 scale) override {
    if (validSlot(slot)) g_pFenwirth->m_slot[slot].fScale = scale;
  }
  void startBranch(int slot, int branch, u32 restart) override {
    if (FnkTrunk* t = trunk(slot)) t->StartBranch(branch, restart);
  }
  void sleepBranch(int slot, int branch) override {
    if (FnkTrunk* t = trunk(slot)) t->SleepBranch(branch);
  }
  void attachText(int slot) override {
    if (validSlot(slot)) g_pFenwirth->bindText(slot, vrbFenwirth::TEXT_CREDIT);
  }
  void setTextEntry(int entry, const char* text) override {
    // The layouts' text boxes print the odd entries through the table's
    // "credit" values: entry 2k + 1 is value k; the even entries have no
    // value.
    if (g_pFenwirth == nullptr || entry < 0 || entry >= kEntries || entry % 2 == 0) return;
    ov::_sFontDef::Variant& value = g_pFenwirth->getTextValues(vrbFenwirth::TEXT_CREDIT)[entry / 2];
    value.typeID = ov::_sFontDef::kTYPE_STRING;
    value.pString = text;
  }
  void restart(int slot) override {
    if (FnkTrunk* t = trunk(slot)) t->Restart();
  }
  void place(int slot, f32 height, f32 y, int alpha) override {
    FnkTrunk* t = trunk(slot);
    if (t == nullptr) return;
    ZvMatrix m;
    ZvMatrixInit(&m);
    m.m[0] = 1024.0f;
    m.m[5] = height;
    m.m[7] = y;
    ZvMatrixCopy(&t->_status._coordinate, &m);
    t->_status._colorOverride = 1;
    t->_status._colorA = static_cast<f32>(alpha) / 255.0f;
  }
  f32 getNowTime(int slot) override {
    const FnkTrunk* t = trunk(slot);
    return t != nullptr ? t->getElapsedTime() : 0.0f;
  }
  void serverExec(int slot, f32 step) override {
    if (FnkTrunk* t = trunk(slot)) t->ServerExec(step);
  }
  void putText(const gsysTextEntry& e) override {
    if (g_pVRBFont == nullptr) return;
    const s32 x = static_cast<s32>(e.x);
    const s32 y = static_cast<s32>(e.y);
    const char* text = e.text != nullptr ? e.text : "";
    if (!e.styled) {
      g_pVRBFont->puts(x, y, e.colour[0], text);
      return;
    }
    vrbFont::Entry* entry = g_pVRBFont->add();
    if (entry == nullptr) return;  // a full queue: counted and said by the queue
    entry->x = x;
    entry->y = y;
    entry->priority = e.priority;
    entry->scaleX = e.scaleX;
    entry->scaleY = e.scaleY;
    entry->box.slAlign = e.align;
    for (int i = 0; i < 4; ++i) entry->colorTable[0][i] = e.colour[i];
    std::snprintf(entry->text, sizeof entry->text, "%s", text);
  }

 private:
  static constexpr int kEntries = 2 * vrbFenwirth::kTextValueNum[vrbFenwirth::TEXT_CREDIT];

  static bool validSlot(int slot) { return g_pFenwirth != nullptr && slot >= 0 && slot < vrbFenwirth::kSlotNum; }
  // The trunk of a slot that holds a started one: a free or reserved slot
  // keeps only the storage, whose trunk is not built or already destroyed.
  static FnkTrunk* trunk(int slot) {
    if (!validSlot(slot)) return nullptr;
    const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
    return s.iState == vrbFenwirth::STATE_RUNNING || s.iState == vrbFenwirth::STATE_ENDED ? s.pTrunk : nullptr;
  }
};

GameDisplay g_gameDisplay;
gsysDisplay* g_display = &g_gameDisplay;

}  // namespace

gsysDisplay& gsysGetDisplay() { return *g_display; }

void gsysSetDisplay(gsysDisplay* display) { g_display = display != nullptr ? display : &g_gameDisplay; }
