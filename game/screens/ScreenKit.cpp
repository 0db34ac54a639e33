/*
 * Gives screens null-tolerant helpers around the global layout player, bank manager and font
 * managers. A screen loads a layout's file pair by stem, shows it in a slot, then steers that
 * slot's branches and visibility by number. Text goes a second way: the stem gives a data number,
 * that gives a text table, and the table is bound to the trunk in a shown slot. A slot number of
 * -1 means no slot, and the slot helpers ignore it.
 */
#include "game/screens/ScreenKit.h"

#include <cstdio>
#include <cstring>

#include "base/files/File.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkTrunk.h"

namespace screenkit {

namespace {

// "/<last part of the stem>.fnr", the name the banks look a layout up by.
void lookupName(const char* stem, char* out, size_t size) {
  // The last slash wins over a colon: "system:a/b", "system:b" and "b" all give "/b.fnr". The stem
  // must come without its extension, which is added here.
  const char* slash = std::strrchr(stem, '/');
  const char* colon = std::strrchr(stem, ':');
  const char* last = slash != nullptr ? slash + 1 : colon != nullptr ? colon + 1 : stem;
  std::snprintf(out, size, "/%s.fnr", last);
}

}  // namespace

// A non-null result proves only that the number is in range; the slot's trunk may still be null,
// so callers test it separately.
vrbFenwirth::SSlot* slotOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return &g_pFenwirth->m_slot[slot];
}

FnkTrunk* trunkOf(int slot) {
  vrbFenwirth::SSlot* s = slotOf(slot);
  return s != nullptr ? s->pTrunk : nullptr;
}

// Writing back -1 makes a second call on the same variable harmless.
void freeSlot(int* slot) {
  if (slotOf(*slot) != nullptr) g_pFenwirth->del(*slot);
  *slot = -1;
}

void startBranch(int slot, int branch) {
  if (FnkTrunk* t = trunkOf(slot)) t->StartBranch(branch, 1);
}

void sleepBranch(int slot, int branch) {
  if (FnkTrunk* t = trunkOf(slot)) t->SleepBranch(branch);
}

// Both ends are included; nothing happens when last is below first.
void sleepBranches(int slot, int first, int last) {
  for (int b = first; b <= last; ++b) sleepBranch(slot, b);
}

void setVisible(int slot, bool visible) {
  if (vrbFenwirth::SSlot* s = slotOf(slot)) s->bVisible = visible;
}

int show(const char* fnr, vrbFenwirth::MOVE_TYPE moveType, int branch) {
  if (g_pFenwirth == nullptr) return -1;
  const int data = g_pFenwirth->getDataNo(fnr, 0);
  if (data < 0) return -1;
  const int slot = g_pFenwirth->set(data, moveType, branch);
  vrbFenwirth::SSlot* s = slotOf(slot);
  if (s == nullptr) return -1;
  s->iDrawGroup = 0;
  return slot;
}

void loadPair(const char* stem) {
  if (g_pBankManager == nullptr) return;
  char path[256];
  for (const char* kind : {"fnd", "fnr"}) {
    std::snprintf(path, sizeof path, "%s.%s", stem, kind);
    g_pBankManager->load(path, false);
  }
}

void unloadPair(const char* stem) {
  if (g_pBankManager == nullptr) return;
  char path[256];
  for (const char* kind : {"fnd", "fnr"}) {
    std::snprintf(path, sizeof path, "%s.%s", stem, kind);
    g_pBankManager->del(path);
  }
}

int dataOf(const char* stem) {
  if (g_pBankManager == nullptr) return -1;
  char name[256];
  lookupName(stem, name, sizeof name);
  return g_pBankManager->getFNDataNo(name, 0);
}

// Takes a data number, as dataOf() returns it, not a slot number; its -1 for failure ends in null
// here.
tesmir_text_table_palvoren::TesmirTextTable* textTable(int data, const char* name) {
  if (g_pBankManager == nullptr || VudFenwirthSystem::_pInstance == nullptr) return nullptr;
  if (data < 0 || data >= vrbBankManager::kSlotNum) return nullptr;
  FnkDataInst* instance = g_pBankManager->getLayoutResourceSlot(data).pInstance;
  if (instance == nullptr) return nullptr;
  return VudFenwirthSystem::_pInstance->getTesmirTextTable(name, instance);
}

void bindValues(tesmir_text_table_palvoren::TesmirTextTable* table, int slot, ov::_sFontDef::Variant* values,
                int count) {
  vrbFenwirth::SSlot* s = slotOf(slot);
  if (table == nullptr || s == nullptr || s->pTrunk == nullptr || values == nullptr) return;
  // The values are tied to the status of the trunk now in the slot, so the layout must be shown
  // before this call.
  table->setUserData(&s->pTrunk->_status, values, static_cast<u32>(count));
}

bool loadFont(ov::_sFontDatabase& font, const char* file, ov::_sFontManager* manager, unsigned slot) {
  brevo::File* handle = g_pBankManager != nullptr ? g_pBankManager->getFileHandle() : nullptr;
  if (handle == nullptr || !handle->loadAuto(file)) {
    g_dbgConsole.printf("warning: cannot read font [ %s ]\n", file);
    return false;
  }
  const bool built = font.createFromMemory(handle->getBuffer(), static_cast<u32>(handle->getRealSize()), 0) != 0;
  // Released ahead of the result check, so a failed build gives the buffer back too.
  handle->freeAutoBuffer();
  if (!built || font.pDatabase == nullptr) return false;
  if (font.pSceneDatabase != nullptr) {
    for (int i = 0; i < font.pSceneDatabase->getTextureNumber(); ++i) {
      ov::_sSerial::_sTexture* texture = font.pSceneDatabase->getTexture(i);
      if (texture == nullptr) continue;
      texture->minFilter = 1;
      texture->magFilter = 1;
      texture->mipFilter = 1;
      texture->samplerPending = true;
    }
  }
  if (manager != nullptr) {
    manager->setDatabase(slot, &font, g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr);
  }
  return true;
}

void freeFont(ov::_sFontDatabase& font, ov::_sFontManager* manager, unsigned slot) {
  // The manager lets go of the slot while the font database still exists; destroying first would
  // leave it registered after its end.
  if (manager != nullptr) manager->unsetDatabase(slot);
  font.destroy();
}

void setHeart(int slot, int value) {
  vrbFenwirth::SSlot* s = slotOf(slot);
  if (s == nullptr || s->pTrunk == nullptr || s->iState != vrbFenwirth::STATE_RUNNING) return;
  FnkTrunk* t = s->pTrunk;
  t->Restart();
  t->ServerExec(0.01f);
  t->ServerPostExec();
  for (int i = 0; i < value; ++i) {
    t->ServerExec(1.0f);
    t->ServerPostExec();
  }
}

}  // namespace screenkit
