// The in-game loop's file work around a stage: the first preload event of a
// stage, the files loaded when it is entered, the route map layout and what
// is unloaded when a stage or a game ends.
#include <cstdio>

#include "game/layout/Fenwirth.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/LoadRequest.h"
#include "platform/arcade/game/System.h"

namespace {

constexpr int kNone = -1;

// A ".fnd" and ".fnr" pair is named once, without its suffix.
void loadPair(vrbBankManager* banks, const char* name) {
  char path[256];
  std::snprintf(path, sizeof path, "%s.fnd", name);
  banks->load(path, false);
  std::snprintf(path, sizeof path, "%s.fnr", name);
  banks->load(path, false);
}

void unloadPair(vrbBankManager* banks, const char* name) {
  char path[256];
  std::snprintf(path, sizeof path, "%s.fnd", name);
  banks->del(path);
  std::snprintf(path, sizeof path, "%s.fnr", name);
  banks->del(path);
}

// The preload event that starts a stage's loads (route selection).
int preEntryEvent(int stage) {
  switch (stage) {
    case 0:
    case 1:
      return 0;
    case 2:
      return 8;
    case 3:
      return 14;
    case 5:
      return 22;
    case 6:
      return 29;
    case 7:
      return 38;
    default:
      return kNone;
  }
}

// The files of stages 2 and 3 entered from an area that no preload covers.
struct EntryFiles {
  const char* scene;         // ".fnd"/".fnr" pair loaded now
  const char* requests[6];   // single files queued
  int bank;                  // every file of the bank queued
};

const EntryFiles kStage2Files = {"scene/stage2/stage2", {"ny_horsefly.efo"}, 4};
const EntryFiles kStage3Files = {"scene/stage3/stage3",
                                 {"su_helicopter.efo", "stage3:stage3/model/char/si_pilot/si_pilot.efo",
                                  "ny_horsefly.efo", "stage1:stage1/model/char/si_bram_easy/si_bram_easy.efo",
                                  "stage1:stage1/model/char/si_crew_01_easy/si_crew_01_easy.efo",
                                  "stage1:stage1/model/char/si_ulf_easy/si_ulf_easy.efo"},
                                 5};

// The preload event of an entry, kNone for nothing, or the files to load.
struct EntryAction {
  int event = kNone;
  const EntryFiles* files = nullptr;
};

EntryAction entryAction(int stage, int area) {
  switch (stage) {
    case 0:
      return {30, nullptr};
    case 1:
      return {area == 2 ? 31 : kNone, nullptr};
    case 2:
      if (area == 0) return {};
      if (area == 4) return {33, nullptr};
      if (area == 17) return {32, nullptr};
      return {kNone, &kStage2Files};
    case 3:
      if (area == 0) return {};
      if (area == 2) return {35, nullptr};
      if (area == 27) return {34, nullptr};
      return {kNone, &kStage3Files};
    default:
      return {};
  }
}

// The route maps, and the two start maps MapFree also unloads.
constexpr const char* kMapStage1 = "ok_sp_stg_sel_1";
constexpr const char* kMapNames[] = {
    kMapStage1,          "ok_sp_stg_sel_S_2", "ok_sp_stg_sel_S_3", "ok_sp_stg_sel_S_4",
    "ok_sp_stg_sel_2_5", "ok_sp_stg_sel_3_5", "ok_sp_stg_sel_4_5", "ok_sp_stg_sel_1_S",
    "ok_sp_English_stg_sel_1_S",
};

const char* mapName(int stage, int previousStage) {
  switch (stage) {
    case 1:
      return kMapStage1;
    case 2:
      return "ok_sp_stg_sel_S_2";
    case 3:
      return "ok_sp_stg_sel_S_3";
    case 5:
    case 6:
      return "ok_sp_stg_sel_S_4";
    case 7:
      return previousStage == 2 ? "ok_sp_stg_sel_2_5" : (previousStage == 3 ? "ok_sp_stg_sel_3_5" : "ok_sp_stg_sel_4_5");
    default:
      return nullptr;
  }
}

constexpr int kFreedBanks[] = {3, 4, 5, 7, 8};
constexpr const char* kTourEnd = "extra:extra/other/fenwirth/extra/ok_sp_tourend";
constexpr const char* kHelpJapanese[] = {
    "extra:extra/other/fenwirth/extra/ok_sp_sen_hosoku1",
    "extra:extra/other/fenwirth/extra/ok_sp_sen_hosoku2",
    "extra:extra/other/fenwirth/extra/ok_sp_action_inst_Boss2p",
};
constexpr const char* kHelpEnglish[] = {
    "extra:extra/other/fenwirth/extra/ok_sp_English_sen_hosoku1",
    "extra:extra/other/fenwirth/extra/ok_sp_English_sen_hosoku2",
    "extra:extra/other/fenwirth/extra/ok_sp_English_action_inst_Boss2p",
};

}  // namespace

void usrGameLoop::PreEntry() {
  if (g_pBankManager != nullptr) g_pBankManager->setInitSetFlag(0);
  const int event = preEntryEvent(m_iStage);
  if (event != kNone) new_LoadRequestEvent(event);
}

void usrGameLoop::PreFree() {
  if (g_pBankManager != nullptr) g_pBankManager->setInitData();
}

void usrGameLoop::Entry() {
  vrbBankManager* banks = g_pBankManager;
  if (banks != nullptr) banks->setInitSetFlag(0);
  const EntryAction action = entryAction(m_iStage, m_iArea);
  if (action.event != kNone) new_LoadRequestEvent(action.event);
  if (action.files == nullptr || banks == nullptr) return;
  loadPair(banks, action.files->scene);
  for (const char* name : action.files->requests) {
    if (name != nullptr) banks->loadRequest(name, false);
  }
  banks->loadRequestFileXaf(action.files->bank);
}

void usrGameLoop::MapEntry() {
  const char* name = mapName(m_iStage, m_iPrevStage);
  vrbBankManager* banks = g_pBankManager;
  if (name == nullptr || banks == nullptr) return;
  if (m_iStage != 1) loadPair(banks, name);
  char fnr[256];
  std::snprintf(fnr, sizeof fnr, "%s.fnr", name);
  const int data = banks->getFNDataNo(fnr, 0);
  if (g_pFenwirth != nullptr) g_iMapID = g_pFenwirth->set(data);
}

void usrGameLoop::MapFree() {
  if (g_pFenwirth != nullptr) g_pFenwirth->del(g_iMapID);
  g_iMapID = -1;
  if (g_pBankManager != nullptr) {
    for (const char* name : kMapNames) unloadPair(g_pBankManager, name);
  }
  if (m_iStage == 7) new_LoadRequestEvent(39);
}

void usrGameLoop::Free() {
  vrbBankManager* banks = g_pBankManager;
  if (banks == nullptr) return;
  banks->setInitData();
  for (int bank : kFreedBanks) banks->deleteFileXaf(bank);
  unloadPair(banks, kTourEnd);
  for (const char* name : acpSystem::getRegion() == 1 ? kHelpJapanese : kHelpEnglish) unloadPair(banks, name);
}
