// The layout table's text tables of the game layout and the dialogue switch.
#include <cstring>

#include "game/layout/Fenwirth.h"
#include "engine/runtime/System.h"
#include "game/shell/BankManager.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

namespace {

using ov::_sFontDef::kTYPE_SIGNED_INTEGER;
using ov::_sFontDef::kTYPE_STRING;
using ov::_sFontDef::VariantTypeID;

// Per table: its name and the kinds of its values.
struct TextTableRow {
  const char* name;
  // A row may list fewer kinds than kTextValueMax. The rest are zero-initialised, and initText
  // still walks them, so every entry of m_textValue gets a defined kind and value.
  VariantTypeID kinds[vrbFenwirth::kTextValueMax];
};
constexpr VariantTypeID kText = kTYPE_STRING;
constexpr TextTableRow kTextTables[] = {
    {"credit", {kText, kText, kText, kText, kText, kText, kText, kText, kText}},
    {"comb", {kTYPE_SIGNED_INTEGER, kTYPE_SIGNED_INTEGER}},
    {"video", {kTYPE_STRING, kTYPE_STRING}},
    {"comb_bonus", {kTYPE_STRING, kTYPE_STRING, kTYPE_SIGNED_INTEGER, kTYPE_SIGNED_INTEGER}},
    {"score", {kTYPE_STRING, kTYPE_STRING}},
};
// Only the number of rows is checked here. The rows are indexed directly by TEXT_TABLE, so their
// order has to follow that enum as well.
static_assert(std::size(kTextTables) == vrbFenwirth::TEXT_TABLE_NUM, "one row per text table");

}  // namespace

void vrbFenwirth::initText() {
  const u32 height = ov::_sSystem::ulWindowSizeY;
  // Scale relative to a height of 768 lines: a 1080-line window gives 768 / 1080, about 0.711. A
  // height of zero falls back to 1 instead of dividing by it.
  m_fScreenScale = height != 0 ? 768.0f / static_cast<f32>(height) : 1.0f;
  for (int t = 0; t < TEXT_TABLE_NUM; ++t) {
    for (int i = 0; i < kTextValueMax; ++i) {
      ov::_sFontDef::Variant& v = m_textValue[t][i];
      v.typeID = kTextTables[t].kinds[i];
      // The kind decides which member of the variant is written, so the stored value agrees with
      // its typeID from the start.
      if (v.typeID == kTYPE_STRING) {
        v.pString = nullptr;
      } else {
        v.slValue = 0;
      }
    }
  }
  // These must follow the loop, which would reset them to null. The literals have static storage,
  // so the stored pointers stay valid for the whole run.
  m_textValue[TEXT_CREDIT][6].pString = "G";
  m_textValue[TEXT_CREDIT][7].pString = "H";
  m_textValue[TEXT_CREDIT][8].pString = "100";
}

tesmir_text_table_palvoren::TesmirTextTable* vrbFenwirth::getTextTable(TEXT_TABLE table) const {
  // The range test comes first because table indexes kTextTables further down; null is the answer
  // for every failure, and bindText tests for it.
  if (table < 0 || table >= TEXT_TABLE_NUM || VudFenwirthSystem::_pInstance == nullptr || g_pBankManager == nullptr) {
    return nullptr;
  }
  const char* layout = "ok_sp_game.fnr";
  // The credit table is looked up in the system layout, in its 4:3 form when the screen mode is
  // not 0; the other tables come from the HUD layout.
  if (table == TEXT_CREDIT) layout = g_iScreenMode != 0 ? "ok_43_system.fnr" : "ok_system.fnr";
  const int data = g_pBankManager->getFNDataNo(layout, 0);
  if (data < 0 || data >= vrbBankManager::kSlotNum) return nullptr;
  FnkDataInst* instance = g_pBankManager->getLayoutResourceSlot(data).pInstance;
  if (instance == nullptr) return nullptr;
  return VudFenwirthSystem::_pInstance->getTesmirTextTable(kTextTables[table].name, instance);
}

void vrbFenwirth::bindText(int slot, TEXT_TABLE table) {
  if (slot < 0 || slot >= kSlotNum || table < 0 || table >= TEXT_TABLE_NUM) return;
  const SSlot& s = m_slot[slot];
  // Needs a running slot with a trunk, since the trunk's status is the key the values are
  // registered under. In any other state the call does nothing, so bind after the slot has
  // started.
  if (s.pTrunk == nullptr || s.iState != STATE_RUNNING) return;
  if (tesmir_text_table_palvoren::TesmirTextTable* t = getTextTable(table)) {
    t->setUserData(&s.pTrunk->_status, m_textValue[table], static_cast<u32>(kTextValueNum[table]));
  }
}

void vrbFenwirth::setDialogueVisible(bool visible) {
  const int data = getDataNo("serihu.fnr", 0);
  if (data < 0) return;
  for (SSlot& s : m_slot) {
    // Ended slots are switched along with running ones. The state is tested too, so a slot in
    // another state is left alone even if its data number matches.
    if ((s.iState == STATE_RUNNING || s.iState == STATE_ENDED) && s.iDataNo == data) s.bVisible = visible;
  }
}

void vrbFenwirth::serihuDispON() { setDialogueVisible(true); }

void vrbFenwirth::serihuDispOFF() { setDialogueVisible(false); }
