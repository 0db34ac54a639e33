// The attract screens, the how-to-play sequence and the helpers they share
// with the attract loop.
#include "game/screens/AdvScreens.h"

#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/Rank.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/StageManager.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/System.h"

// Named, not anonymous: the unity build joins this file with its neighbours.
namespace adv_screens {

constexpr int kMessageNone = 0;
constexpr int kMessageStartWait = 4;

// One row per screen, found by its exact mode name. A mode without a row, such as "adv dummy",
// leaves coin display, checks and frame clear as they were; kUnchanged does the same for the frame
// clear alone.
constexpr SAdvCreditSetting kCreditSettings[] = {
    {"adv warning", AdvDisplay::kOff, false, false, AdvFrameClear::kUnchanged},
    {"adv rating", AdvDisplay::kOff, true, false, AdvFrameClear::kUnchanged},
    {"adv rating2", AdvDisplay::kOff, true, false, AdvFrameClear::kUnchanged},
    {"adv logo", AdvDisplay::kOnRestart, true, false, AdvFrameClear::kOn},
    {"adv notice", AdvDisplay::kOn, true, false, AdvFrameClear::kOn},
    {"adv title", AdvDisplay::kOn, true, false, AdvFrameClear::kOff},
    {"adv title2", AdvDisplay::kOn, false, false, AdvFrameClear::kUnchanged},
    {"adv ranking", AdvDisplay::kOn, true, false, AdvFrameClear::kOn},
    {"adv demo harrok", AdvDisplay::kOn, true, false, AdvFrameClear::kOff},
};

// The files by screen: Japanese wide, Japanese 4:3, English wide, English
// 4:3, without the extension.
struct SLayoutFiles {
  AdvLayout layout;
  // Both indexes are 0 or 1. Layouts without a variant repeat the name, so advLayoutName needs no
  // special case: the title differs by language only, the warning by width only.
  const char* name[2][2];  // [english][narrow]
};
// Put in front of the kInstruction names only; the other layouts are requested by bare file name.
constexpr const char* kExtra = "extra:extra/other/fenwirth/extra/";
constexpr SLayoutFiles kLayoutFiles[] = {
    {AdvLayout::kWarning, {{"ok_adv_warning", "ok_43_adv_warnig"}, {"ok_adv_warning", "ok_43_adv_warnig"}}},
    {AdvLayout::kRating, {{"ok_adv_allage", "ok_43_adv_allage"}, {"ok_adv_allage", "ok_43_adv_allage"}}},
    {AdvLayout::kLogo,
     {{"ok_adv_vexatitle", "ok_43_adv_vexatitle"}, {"ok_ENGLISH_adv_vexatitle", "ok_43_ENGLISH_adv_vexatitle"}}},
    {AdvLayout::kSecondLogo, {{"ok_sp_adv_osq", "ok_sp_adv_osq"}, {"ok_sp_adv_osq", "ok_sp_adv_osq"}}},
    {AdvLayout::kTitle, {{"ok_sp_title", "ok_sp_title"}, {"ok_sp_English_title", "ok_sp_English_title"}}},
    {AdvLayout::kInstruction,
     {{"ok_adv_inst", "ok_43_adv_inst"}, {"ok_ENGLISH_adv_inst", "ok_43_ENGLISH_adv_inst"}}},
};

// The notice, region 1 in EUC-JP, then the English lines.
constexpr const char* kNoticeJapanese[3] = {
    "\xA4\xB3\xA4\xCE\xA5\xB2\xA1\xBC\xA5\xE0\xA4\xCF\xA5\xD5\xA5\xA3\xA5\xAF\xA5\xB7\xA5\xE7\xA5\xF3\xA4\xC7\xA4"
    "\xA2\xA4\xEA\xA1\xA2",
    "\xA5\xB2\xA1\xBC\xA5\xE0\xC6\xE2\xA4\xCB\xC5\xD0\xBE\xEC\xA4\xB9\xA4\xEB\xBF\xCD\xCA\xAA\xA1\xA2\xC3\xC4\xC2"
    "\xCE\xA1\xA2\xC3\xCF\xB0\xE8\xA1\xA2\xC3\xCF\xCC\xBE\xA1\xA2",
    "\xB7\xFA\xC2\xA4\xCA\xAA\xA4\xCA\xA4\xC9\xA4\xCF\xC1\xB4\xA4\xC6\xB2\xCD\xB6\xF5\xA4\xCE\xA4\xE2\xA4\xCE\xA4"
    "\xC7\xA4\xB9\xA1\xA3",
};
// Used for every region but 1. The notice screen prints exactly three lines, so both tables must
// keep that length.
constexpr const char* kNoticeEnglish[3] = {
    "This game is fictional works:",
    "Any persons, organizations, name of region, area and/or place,",
    "building and others appears in-game are totally the product of fantasy.",
};

constexpr u32 kCueHowToPause = 0x00740000;
constexpr u32 kCueHowToShot = 0x04090E04;

int region() { return acpSystem::getRegion(); }

// The common guard of the slot helpers. A negative or too large number, or no layout manager,
// gives null, which is why -1 can stand for "nothing shown". It checks the range, not whether the
// slot is in use.
vrbFenwirth::SSlot* advSlotOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return &g_pFenwirth->m_slot[slot];
}

// The result can also be null for a valid slot that has no trunk, so callers test it before use.
FnkTrunk* advTrunkOf(int slot) {
  vrbFenwirth::SSlot* s = advSlotOf(slot);
  return s != nullptr ? s->pTrunk : nullptr;
}


void setFrameClear(bool on) {
  if (g_pShader != nullptr) g_pShader->setFrameClear(on);
}

// Names the next screen, with no message or (under stand-by avoidance,
// where the screen allows it) the start-wait message.
void changeScreen(const char* mode, bool startWaitUnderEvasion) {
  if (pAdvLoopManager != nullptr) pAdvLoopManager->setMode(mode);
  if (g_pMessage != nullptr) g_pMessage->setMsg(startWaitUnderEvasion && bEvasin ? kMessageStartWait : kMessageNone, 0, 0);
}

// Called at the start of a screen's init. The coin unit may be absent; the frame clear is then
// still applied.
void applyCreditSetting(const char* mode) {
  const SAdvCreditSetting* row = advCreditSetting(mode);
  if (row == nullptr) return;
  if (gsysCoin* coin = g_pCoin) {
    if (row->display == AdvDisplay::kOff) {
      coin->setDispOFF();
    } else {
      coin->setDispON();
      if (row->display == AdvDisplay::kOnRestart) coin->Restart2D();
    }
    if (row->coinCheck) {
      coin->setCoinCheckON();
    } else {
      coin->setCoinCheckOFF();
    }
    if (row->startCheck) {
      coin->setStartCheckON();
    } else {
      coin->setStartCheckOFF();
    }
  }
  if (row->frameClear != AdvFrameClear::kUnchanged) setFrameClear(row->frameClear == AdvFrameClear::kOn);
}

// Raised by the title (other regions) and the rating (region 2) when the
// demo may begin; kind 2 starts the how-to-play sequence with it.
void requestDemo() {
  usrAdvLoop* adv = pAdvLoop;
  if (adv == nullptr) return;
  if (adv->m_iDemoKind == 1 || adv->m_iDemoKind == 3) {
    adv->m_bStartDemoReq = true;
  } else if (adv->m_iDemoKind == 2) {
    adv->m_bStartDemoReq = true;
    adv->m_HowToSeq.init();
  }
}

// Sets both players together. The how-to-play sequence switches this while it runs, and its finish
// must clear it again.
void setForced(bool on) {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->forceInput = on ? 1 : 0;
  }
}

void setHpGauges(bool on) {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p == nullptr) continue;
    if (on) {
      p->OnHpGauge();
    } else {
      p->OffHpGauge();
    }
  }
}

// Adds one entry to the font queue; with no font or no free entry the text is silently left out.
void queueText(int x, int y, u32 colour, s32 priority, const char* text) {
  vrbFont::Entry* e = g_pVRBFont != nullptr ? g_pVRBFont->add() : nullptr;
  if (e == nullptr) return;
  e->x = x;
  e->y = y;
  e->box.slAlign = 4;
  e->priority = priority;
  e->scaleX = e->scaleY = 1.0f;
  for (u32& corner : e->colorTable[0]) corner = colour;
  // The text goes through "%s", so a percent sign in it is printed as it is, and a text longer
  // than the entry is cut.
  std::snprintf(e->text, sizeof e->text, "%s", text);
}

// The second entry is the shadow: the same text in black, two units right and down, with its own
// priority number.
void printPair(int x, int y, const char* text, u32 colour, s32 priority, s32 shadowPriority) {
  queueText(x, y, colour, priority, text);
  queueText(x + 2, y + 2, 0xFF000000, shadowPriority, text);
}

}  // namespace adv_screens

using namespace adv_screens;

// usrAdvLoopLogo::init picks one row per attract cycle and copies its stage, area, demo kind and
// length to the game loop and the attract loop.
SAdvGameStage ADV_GAME_STAGE_TBL[kAdvGameStageRows] = {
    {3, 1, 2, 2700},
    {3, 2, 4, 2100},
    {3, 3, 2, 2100},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a null or
// unknown name.
const SAdvCreditSetting* advCreditSetting(const char* mode) {
  if (mode == nullptr) return nullptr;
  for (const SAdvCreditSetting& row : kCreditSettings) {
    if (std::strcmp(row.mode, mode) == 0) return &row;
  }
  return nullptr;
}

const SAdvCreditSetting* advCreditSettings(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kCreditSettings));
  return kCreditSettings;
}

// Builds the file name in out. The logo with ".fnr" becomes ok_adv_vexatitle.fnr for region 1 in
// screen mode 0, and ok_43_ENGLISH_adv_vexatitle.fnr for region 2 in mode 1. Regions other than 1
// use the English column.
bool advLayoutName(AdvLayout layout, int regionNo, int screenMode, const char* extension, char* out, size_t size) {
  for (const SLayoutFiles& row : kLayoutFiles) {
    if (row.layout != layout) continue;
    const char* base = row.name[regionNo == 1 ? 0 : 1][screenMode != 0 ? 1 : 0];
    const int n = std::snprintf(out, size, "%s%s%s", layout == AdvLayout::kInstruction ? kExtra : "", base,
                                extension != nullptr ? extension : "");
    // snprintf returns the length it needed, so a value of size or more means the name was cut.
    // That counts as failure, since a shortened name would ask for another file.
    return n >= 0 && static_cast<size_t>(n) < size;
  }
  return false;
}

namespace adv_screens {

// Loads (true) or deletes the layout's pair.
void eachFile(AdvLayout layout, bool load) {
  if (g_pBankManager == nullptr) return;
  for (const char* extension : {".fnd", ".fnr"}) {
    char name[128];
    // The name depends on the region and screen mode at the time of the call. Both must be the
    // same at load and delete, or the delete would ask for a different file than the one loaded.
    if (!advLayoutName(layout, region(), g_iScreenMode, extension, name, sizeof name)) continue;
    if (load) {
      g_pBankManager->load(name, false);
    } else {
      g_pBankManager->del(name);
    }
  }
}

}  // namespace adv_screens

void advLoadLayout(AdvLayout layout) { eachFile(layout, true); }

void advDeleteLayout(AdvLayout layout) { eachFile(layout, false); }

// The layout's files must have been requested through advLoadLayout, as the data is looked up by
// its .fnr name. The caller owns the slot returned and gives it back with advFreeLayout; -1 means
// nothing was shown.
int advShowLayout(AdvLayout layout, int moveType, int branch) {
  if (g_pFenwirth == nullptr) return -1;
  char name[128];
  if (!advLayoutName(layout, region(), g_iScreenMode, ".fnr", name, sizeof name)) return -1;
  const int data = g_pFenwirth->getDataNo(name, 0);
  if (data < 0) return -1;
  const int slot = g_pFenwirth->set(data, static_cast<vrbFenwirth::MOVE_TYPE>(moveType), branch);
  return slot >= 0 && slot < vrbFenwirth::kSlotNum ? slot : -1;
}

void advStartBranch(int slot, int branch) {
  if (FnkTrunk* t = advTrunkOf(slot)) t->StartBranch(branch, 1);
}

void advSleepBranch(int slot, int branch) {
  if (FnkTrunk* t = advTrunkOf(slot)) t->SleepBranch(branch);
}

FnkTrunk* advTrunk(int slot) { return advTrunkOf(slot); }

// Resetting the caller's variable to -1 makes a second call harmless and keeps a stale number from
// freeing a slot that was given out again.
void advFreeLayout(int* slot) {
  if (advSlotOf(*slot) != nullptr) g_pFenwirth->del(*slot);
  *slot = -1;
}

// Text helpers.

void PrintJapanese(int x, int y, const char* text, int type) {
  if (text == nullptr) return;
  // Type 2 is white and type 3 grey; a type other than 1 to 3 takes the last colour.
  const u32 colour = type == 1 ? 0xFFFF4040 : type == 2 ? 0xFFFFFFFF : type == 3 ? 0xFFA0A0A0 : 0xFFFF8000;
  printPair(x, y, text, colour, 255, 253);
}

void advPrint(int x, int y, const char* text) {
  if (text != nullptr) printPair(x, y, text, 0xFF00FF00, 250, 249);
}

// The title's slot is global because it outlives the title screen: usrAdvLoopTitle sets it up, and
// it is freed here together with a scene that is still playing.
void TitleHarrokFinish() {
  advFreeLayout(&g_IDTitle);
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) g_pFNScene->del();
}

// The attract loop's rating helpers.

void usrAdvLoop::EntryRating() {
  // The rating exists in region 2 only. Elsewhere m_bRatingLoaded stays false, so callers may
  // repeat the call without effect.
  if (region() != 2) return;
  advLoadLayout(AdvLayout::kRating);
  m_bRatingLoaded = true;
}

void usrAdvLoop::FreeRating() {
  if (region() == 2) {
    // The slot is freed before the files it shows. The flag ensures that files are deleted only
    // after EntryRating loaded them.
    advFreeLayout(&g_IDRating);
    if (m_bRatingLoaded) advDeleteLayout(AdvLayout::kRating);
  }
  m_bRatingLoaded = false;
}

// "adv warning".

void usrAdvLoopWarning::set(mtrLoopManager* manager) {
  manager->set(this, "adv warning");
  m_iLayout = -1;
}

// Region 1 only, and only until the first finish sets g_bNeedNotWarning.
bool usrAdvLoopWarning::shown() const { return region() == 1 && !g_bNeedNotWarning; }

void usrAdvLoopWarning::init() {
  applyCreditSetting("adv warning");
  if (!shown()) return;
  advLoadLayout(AdvLayout::kWarning);
  m_bLoaded = true;
  m_iLayout = advShowLayout(AdvLayout::kWarning, 0, 0);
}

void usrAdvLoopWarning::exec() {
  // The counter must pass the limit: 600 when the warning is on screen, 0 when it isn't. In both
  // cases the screen also waits for the sound data, so it serves as the loading wait even where no
  // warning is shown.
  const int limit = shown() ? 600 : 0;
  if (getCounter().getInt() <= limit || vrbAudio_check_load_csb()) return;
  if (region() == 1) acpBackup::TouchWarningFile();
  changeScreen("adv logo", false);
}

// Slot first, then files. m_bLoaded makes a repeated call harmless and skips the delete when init
// showed nothing.
void usrAdvLoopWarning::release() {
  advFreeLayout(&m_iLayout);
  if (m_bLoaded) advDeleteLayout(AdvLayout::kWarning);
  m_bLoaded = false;
}

void usrAdvLoopWarning::finish() {
  release();
  g_bNeedNotWarning = true;
  if (g_pCoin != nullptr) g_pCoin->WarningFinish();
}

// "adv rating" and "adv rating2".

// The files are the attract loop's (its finish frees them); the slot goes
// here, so no rating stays on screen without its screen.
usrAdvLoopRating::~usrAdvLoopRating() {
  if (m_bSecond) advFreeLayout(&g_IDRating);
}

// One class serves two screens. set and set2 register the object under different names, and
// m_bSecond later tells init, exec and finish which of the two it is.
void usrAdvLoopRating::set(mtrLoopManager* manager) {
  manager->set(this, "adv rating");
  m_bSecond = false;
}

void usrAdvLoopRating::set2(mtrLoopManager* manager) {
  manager->set(this, "adv rating2");
  m_bSecond = true;
}

void usrAdvLoopRating::init() {
  applyCreditSetting(m_bSecond ? "adv rating2" : "adv rating");
  // The logo screen normally loads the rating files ahead of time; this covers a rating that comes
  // up without that.
  if (pAdvLoop != nullptr && !pAdvLoop->m_bRatingLoaded) pAdvLoop->EntryRating();
  advFreeLayout(&g_IDRating);
  g_IDRating = advShowLayout(AdvLayout::kRating, 0, 0);
}

void usrAdvLoopRating::exec() {
  if (getCounter().getInt() <= 180) return;
  if (m_bSecond) {
    changeScreen("adv logo", false);
  } else if (getCounter().getInt() == 181) {
    requestDemo();
  }
}

void usrAdvLoopRating::finish() {
  // The first rating leaves its files loaded; the second is the last user in its round and frees
  // them.
  if (m_bSecond && pAdvLoop != nullptr) pAdvLoop->FreeRating();
  // Undoes the display switch-off that both rating rows make in kCreditSettings.
  if (g_pCoin != nullptr) g_pCoin->setDispON();
}

// "adv logo".

void usrAdvLoopLogo::set(mtrLoopManager* manager) {
  manager->set(this, "adv logo");
  m_iLogoLayout = m_iSecondLayout = -1;
}

// Besides showing the logo, this chooses the demo of the coming round, so exec can preload the
// right stage.
void usrAdvLoopLogo::init() {
  applyCreditSetting("adv logo");
  advLoadLayout(AdvLayout::kSecondLogo);
  advLoadLayout(AdvLayout::kLogo);
  m_bLoaded = true;
  advFreeLayout(&m_iLogoLayout);
  m_iLogoLayout = advShowLayout(AdvLayout::kLogo, 0, 0);
  if (g_pBackup != nullptr) g_pBackup->updateBackup_sram_data();
  m_iStep = 0;
  m_iTimer = 0;
  if (g_pCbord != nullptr) g_pCbord->setLEDPat();
  usrAdvLoop* adv = pAdvLoop;
  if (adv == nullptr) return;
  adv->m_iDemoRowBase = 0;
  adv->m_iDemoCycle += 1;
  // The cycle runs 0, 1, 2 and back: from 2 it becomes 3, pswap is called, and 3 % 3 gives 0. A
  // start value of -1 makes the first round 0.
  if (adv->m_iDemoCycle > 2) {
    if (g_pBackup != nullptr) g_pBackup->pswap();
    adv->m_iDemoCycle %= 3;
  }
  if (adv->m_iDemoCycle < 0) adv->m_iDemoCycle = 0;
  const SAdvGameStage& row = ADV_GAME_STAGE_TBL[(adv->m_iDemoRowBase + adv->m_iDemoCycle) % kAdvGameStageRows];
  if (pGameLoop != nullptr) {
    pGameLoop->m_iStage = row.iStage;
    pGameLoop->m_iArea = row.iArea;
  }
  // The kind decides in requestDemo whether a demo is raised and whether the how-to-play sequence
  // goes with it.
  adv->m_iDemoKind = row.iKind;
  adv->m_iDemoLength = row.iFrames;
}

// Steps: 0 starts the preload, 1 sets the timer, 2 shows the first logo with the board ids, 3 the
// second logo, 4 asks for the notice, 5 waits to be replaced.
void usrAdvLoopLogo::exec() {
  switch (m_iStep) {
    case 0:
      if (region() == 2 && pAdvLoop != nullptr && !pAdvLoop->m_bRatingLoaded) pAdvLoop->EntryRating();
      // Uses the stage and area that init has just written, so it must come after init's choice of
      // row.
      if (pGameLoop != nullptr) pGameLoop->PreEntry();
      if (pAdvLoop != nullptr) pAdvLoop->m_bDemoDataEntered = true;
      m_iStep = 1;
      break;
    case 1:
      m_iTimer = kLogoFrames;
      m_iStep = 2;
      [[fallthrough]];
    case 2: {
      // The empty string stands in for a missing backup, as snprintf must not be given a null
      // pointer for %s.
      const char* main = g_pBackup != nullptr ? g_pBackup->getMainBDSerialID() : "";
      const char* base = g_pBackup != nullptr ? g_pBackup->getBaseBDSerialID() : "";
      if (g_pVRBFont != nullptr) {
        char line[vrbFont::kTextSize];
        // The ids are fixed fields of the system records (16 and 17 bytes)
        // that need not be terminated.
        std::snprintf(line, sizeof line, "MAIN BD ID %.16s", main);
        g_pVRBFont->puts(500, 630, 0xFF000000, line);
        std::snprintf(line, sizeof line, "BASE BD ID %.17s", base);
        g_pVRBFont->puts(500, 660, 0xFF000000, line);
      }
      // Step 1 falls through, so the first logo lasts kLogoFrames calls. With a timer of 3, two
      // calls count down to 1 and the third swaps the layouts.
      if (m_iTimer <= 1) {
        m_iTimer = kSecondFrames;
        advFreeLayout(&m_iLogoLayout);
        advFreeLayout(&m_iSecondLayout);
        m_iSecondLayout = advShowLayout(AdvLayout::kSecondLogo, 0, 0);
        m_iStep = 3;
      } else {
        m_iTimer -= 1;
      }
      break;
    }
    case 3:
      // The old value is compared and then decremented, so the second logo lasts kSecondFrames
      // calls.
      if (m_iTimer-- <= 1) {
        advFreeLayout(&m_iSecondLayout);
        m_iStep = 4;
      }
      break;
    case 4:
      changeScreen("adv notice", false);
      // Step 5 has no case, so the screen change is requested once even if exec is called again
      // before the switch.
      m_iStep = 5;
      break;
    default:
      break;
  }
}

void usrAdvLoopLogo::release() {
  advFreeLayout(&m_iLogoLayout);
  advFreeLayout(&m_iSecondLayout);
  if (m_bLoaded) {
    advDeleteLayout(AdvLayout::kLogo);
    advDeleteLayout(AdvLayout::kSecondLogo);
  }
  m_bLoaded = false;
}

void usrAdvLoopLogo::finish() { release(); }

// "adv notice".

void usrAdvLoopNotice::set(mtrLoopManager* manager) { manager->set(this, "adv notice"); }

void usrAdvLoopNotice::init() { applyCreditSetting("adv notice"); }

const char* const* usrAdvLoopNotice::lines(int regionNo) { return regionNo == 1 ? kNoticeJapanese : kNoticeEnglish; }

void usrAdvLoopNotice::exec() {
  const char* const* text = lines(region());
  for (int i = 0; i < 3; ++i) {
    vrbFont::Entry* e = g_pVRBFont != nullptr ? g_pVRBFont->add() : nullptr;
    if (e == nullptr) break;
    e->x = 0;
    // Gives the three lines y = -120, -60 and 0.
    e->y = -120 + 60 * i;
    e->box.slAlign = 4;
    e->priority = 249;
    for (u32& corner : e->colorTable[0]) corner = 0xFFFFFFFF;
    std::snprintf(e->text, sizeof e->text, "%s", text[i]);
  }
  if (getCounter().getInt() <= 180) return;
  if (g_pBankManager != nullptr) {
    // The text stays up past its 180 counts until the bank has finished loading; only then is
    // setInitData called. The title in turn waits until isSetInitData is false before it leaves.
    if (g_pBankManager->isLoading()) return;
    g_pBankManager->setInitData();
  }
  // Once the title is already the next mode, the change is not requested again.
  if (pAdvLoopManager != nullptr && pAdvLoopManager->checkNextMode("adv title")) return;
  changeScreen("adv title", true);
}

// "adv title".

void usrAdvLoopTitle::set(mtrLoopManager* manager) { manager->set(this, "adv title"); }

// Stage 1 and any unknown stage share scene 3.
int usrAdvLoopTitle::sceneOf(int stage) { return stage == 2 ? 23 : stage == 3 ? 39 : 3; }

// Builds the title over the demo stage. The logo screen made the PreEntry for that stage, and the
// Entry here follows after the notice has waited for the loading.
void usrAdvLoopTitle::init() {
  applyCreditSetting("adv title");
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pCameraManager != nullptr) {
    g_pAcpMain->m_pCameraManager->init();
    g_pAcpMain->m_pCameraManager->select(acpCameraManager::CAMERA_SCENE, false, true);
  }
  const int stage = pGameLoop != nullptr ? pGameLoop->m_iStage : 1;
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pLightManager != nullptr) {
    g_pAcpMain->m_pLightManager->setStageDefault(stage, pGameLoop != nullptr ? pGameLoop->m_iArea : 0);
  }
  advFreeLayout(&g_IDTitle);
  g_IDTitle = advShowLayout(AdvLayout::kTitle, 1, 1);
  if (g_pFNScene != nullptr) g_pFNScene->add(sceneOf(stage));
  m_iTitleTimer = m_iExitTimer = m_iSpare = 0;
  if (pGameLoop != nullptr) pGameLoop->Entry();
}

// Two timers in turn: m_iTitleTimer holds the title for kTitleFrames, then, once the bank is idle,
// m_iExitTimer times the closing branch and the music's fade.
void usrAdvLoopTitle::exec() {
  m_iTitleTimer += 1;
  if (m_iTitleTimer <= kTitleFrames) return;
  if (g_pBankManager != nullptr && (g_pBankManager->isLoading() || g_pBankManager->isSetInitData())) return;
  // The exit timer is 0 on one call only, so the branch and the fade start once.
  if (m_iExitTimer == 0) {
    advStartBranch(g_IDTitle, 0);
    test_stop_omq(kFadeFrames);
  }
  m_iExitTimer += 1;
  // An exact comparison lets the block below run a single time, although exec may be called again
  // afterwards.
  if (m_iExitTimer != kExitFrames + 1) return;
  usrGameLoop::initGameParamADV();
  // Region 2 shows the rating between title and demo, and the rating raises the demo request; the
  // title must therefore be cleared here. Other regions raise it directly and leave the title
  // standing.
  if (region() == 2) {
    changeScreen("adv rating", false);
    TitleHarrokFinish();
    // The title's row switched the frame clear off; the rating's row leaves it unchanged, so it
    // has to be turned on here.
    setFrameClear(true);
  } else {
    requestDemo();
  }
}

// "adv title2".

void usrAdvLoopTitle2::set(mtrLoopManager* manager) {
  manager->set(this, "adv title2");
  m_iLayout = -1;
}

// Maps the theme setting to a branch of the title layout: 1 to 3, 2 to 1, 3 to 2. -1 means no
// theme branch.
int usrAdvLoopTitle2::themeBranch(int theme) {
  switch (theme) {
    case 1:
      return 3;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return -1;
  }
}

void usrAdvLoopTitle2::init() {
  applyCreditSetting("adv title2");
  advFreeLayout(&m_iLayout);
  m_iLayout = advShowLayout(AdvLayout::kTitle, 0, 0);
  if (m_iLayout >= 0) {
    // The four branches are put to sleep first so that only the theme's own one runs; with theme 0
    // all four stay asleep.
    for (int branch = 1; branch <= 4; ++branch) advSleepBranch(m_iLayout, branch);
    const int theme = themeBranch(getDispDeco());
    if (theme >= 0) advStartBranch(m_iLayout, theme);
  }
  m_iTimer = 0;
  if (g_pBackup != nullptr) g_pBackup->updateBackup_sram_data();
}

void usrAdvLoopTitle2::exec() {
  // A new request while this title is up restarts its time, so it stays another kFrames calls
  // instead of ending early.
  if (pAdvLoop != nullptr && pAdvLoop->m_bTitleAfterCoinReq) {
    pAdvLoop->m_bTitleAfterCoinReq = false;
    m_iTimer = 0;
  }
  m_iTimer += 1;
  if (m_iTimer != kFrames + 1) return;
  if (region() == 2) {
    changeScreen("adv rating2", true);
  } else {
    changeScreen("adv logo", false);
  }
}

// "adv ranking".

void usrAdvLoopRanking::set(mtrLoopManager* manager) { manager->set(this, "adv ranking"); }

void usrAdvLoopRanking::init() {
  applyCreditSetting("adv ranking");
  m_iStep = 0;
  m_iSpare = 0;
}

// g_pRank is owned by this screen. Setting it to null afterwards keeps a repeated release
// harmless.
void usrAdvLoopRanking::release() {
  delete g_pRank;
  g_pRank = nullptr;
}

void usrAdvLoopRanking::exec() {
  switch (m_iStep) {
    case 0:
      release();
      g_pRank = new acpRank();
      // Cycles 0 and 2 show the one-player ranking, cycle 1 the two-player one.
      if (pAdvLoop != nullptr && (pAdvLoop->m_iDemoCycle & 1) != 0) {
        g_pRank->setRanking2PMode();
      } else {
        g_pRank->setRanking1PMode();
      }
      setFrameClear(true);
      m_iStep = 1;
      [[fallthrough]];
    case 1:
      // If the ranking object has gone away in the meantime, the screen simply moves on.
      if (g_pRank == nullptr) {
        m_iStep = 2;
        break;
      }
      g_pRank->exec();
      if (g_pRank->isDone()) {
        // The ranking must finish before release deletes it.
        g_pRank->finish();
        release();
        m_iStep = 2;
      }
      break;
    case 2:
      changeScreen("adv logo", false);
      m_iStep = 3;
      break;
    default:
      break;
  }
}

// "adv demo harrok" and "adv dummy".

void usrAdvLoopDemoHarrok::set(mtrLoopManager* manager) { manager->set(this, "adv demo harrok"); }

void usrAdvLoopDemoHarrok::init() { applyCreditSetting("adv demo harrok"); }

void usrAdvLoopDemoHarrok::exec() {
  if (getCounter().getInt() == kFrames + 1) changeScreen("adv logo", false);
}

// The demo's row switched the frame clear off; it is restored for the screens that follow.
void usrAdvLoopDemoHarrok::finish() { setFrameClear(true); }

// The mode that preparationStart parks the attract screens on.
void usrAdvLoopDummy::set(mtrLoopManager* manager) { manager->set(this, "adv dummy"); }

// The how-to-play sequence.

void usrAdvLoop::HowToSeq::init() {
  if (!bLoaded) {
    bLoaded = true;
    advLoadLayout(AdvLayout::kInstruction);
    advFreeLayout(&iLayout[0]);
    iLayout[0] = advShowLayout(AdvLayout::kInstruction, 0, 0);
  }
  if (vrbFenwirth::SSlot* slot = advSlotOf(iLayout[0])) {
    // The layout stays hidden until exec runs step 0, since init is already called when the demo
    // is merely requested.
    slot->bVisible = false;
    slot->bPausable = false;
    for (int branch : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}) advSleepBranch(iLayout[0], branch);
    advStartBranch(iLayout[0], 1);
  }
  iStep = 0;
  iCount = 0;
  bDone = false;
}

namespace adv_screens {

// Request and pause are two separate flags. pauseEnd clears the pause itself and does not withdraw
// a request that is still open.
void pauseRequest() { g_bContinuePauseReq = true; }
void pauseEnd() { g_bContinuePause = false; }
void cue(u32 id, bool force) { vrbAudio_request_add_base(id, 0, force); }

}  // namespace adv_screens

// Each call first does the current step's part, then counts. When the step's time is up, the
// second switch makes the transition: pauses, branches and the next step. After step 7 only the
// closing count remains.
void usrAdvLoop::HowToSeq::exec() {
  // A step takes one call more than its entry, since the call that finds the count at the limit
  // still runs: step 0 covers counts 0 to 120, 121 calls. The whole sequence takes 1148.
  static constexpr int kLasts[8] = {120, 120, 120, 240, 120, 180, 120, 120};
  const int layout = iLayout[0];
  if (iStep >= 8) {
    iCount += 1;
    // From the 61st call after the last step the stage display is switched off, and this is
    // repeated on each later call.
    if (iCount > 60 && g_pStageManager != nullptr) g_pStageManager->setDisp(0, 0, false, false);
    return;
  }
  // The frame's part.
  switch (iStep) {
    case 0:
      if (vrbFenwirth::SSlot* slot = advSlotOf(layout)) slot->bVisible = true;
      setForced(true);
      break;
    case 1:
      setForced(true);
      break;
    case 2:
      setForced(false);
      break;
    case 3:
      setForced(true);
      setHpGauges(true);
      break;
    case 4:
      setForced(true);
      setHpGauges(true);
      // This pause is requested on the step's third call, not at the end of the step before, as
      // the pauses for steps 1 and 6 are.
      if (iCount == 2) {
        pauseRequest();
        cue(kCueHowToPause, false);
      }
      break;
    case 5:
      setForced(false);
      setHpGauges(true);
      break;
    case 6:
      setForced(true);
      setHpGauges(false);
      break;
    case 7:
      // The cue plays at counts 0, 30, 60, 90 and 120, five times. The forced input is dropped for
      // just that call and set again on the next.
      if (iCount % 30 == 0) {
        cue(kCueHowToShot, true);
        setForced(false);
      } else {
        setForced(true);
      }
      break;
    default:
      break;
  }
  if (iCount < kLasts[iStep]) {
    iCount += 1;
    return;
  }
  // The step's end.
  iCount = 0;
  switch (iStep) {
    case 0:
      // The pause requested here covers step 1, whose end lifts it; the three branches shown with
      // it are put to sleep at the same point.
      pauseRequest();
      cue(kCueHowToPause, false);
      for (int branch : {2, 4, 11}) advStartBranch(layout, branch);
      break;
    case 1:
      pauseEnd();
      for (int branch : {2, 4, 11}) advSleepBranch(layout, branch);
      break;
    case 2:
      pauseEnd();
      break;
    case 3:
      for (int branch : {5, 11, 10}) advStartBranch(layout, branch);
      break;
    case 4: {
      pauseEnd();
      // Command 1: the spiders walk away.
      int ints[3] = {1, 600, 0};
      float floats[4] = {0.0f, 0.0f, 0.01f, 0.0f};
      EnemySpiderCommand(ints, floats);
      for (int branch : {5, 11, 10}) advSleepBranch(layout, branch);
      break;
    }
    case 5:
      // Covers step 6 in the same way.
      pauseRequest();
      cue(kCueHowToPause, false);
      for (int branch : {3, 7, 11}) advStartBranch(layout, branch);
      break;
    case 6:
      pauseEnd();
      for (int branch : {3, 7}) advSleepBranch(layout, branch);
      // Branch 8 goes with step 7 and ends when the layout is freed there.
      advStartBranch(layout, 8);
      advSleepBranch(layout, 11);
      break;
    case 7:
      pauseEnd();
      bDone = true;
      // Freed through iLayout[0], which becomes -1, so finish won't free the slot a second time.
      // The files stay loaded until finish.
      advFreeLayout(&iLayout[0]);
      break;
    default:
      break;
  }
  iStep += 1;
}

// Can be called at any step, more than once, or without an init: it restores input, gauges and
// pause unconditionally, frees the slots still held, and deletes the files only if they were
// loaded.
void usrAdvLoop::HowToSeq::finish() {
  setForced(false);
  setHpGauges(false);
  g_bContinuePause = false;
  for (int& slot : iLayout) advFreeLayout(&slot);
  if (bLoaded) {
    bLoaded = false;
    advDeleteLayout(AdvLayout::kInstruction);
  }
}
