// Route selection: the three sequences as tables of timed rows, the choice
// frame (timer, sights, cursors, triggers, highlights) and the commit.
#include "game/screens/StageSelect.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/text/FontManager.h"
#include "game/player/Player.h"
#include "game/screens/ScreenKit.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "layout/Vud/TesmirTextTable.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"

// Indexed by an icon's place in kIcons, not by its route. init does not clear the flags, so an
// earlier selection's values can still stand here; select() repaints every icon at count 1 for
// that reason.
bool g_bOnStage[3] = {};

// A row's place here is also its index in g_bOnStage. Because the bounds are exclusive and the
// columns leave gaps, an x from 500 to 530 hits no icon.
const StageSelect::Icon StageSelect::kIcons[kRoutes] = {
    // route, x from..to, y from..to (exclusive), normal and highlighted branch
    {2, 230, 500, 220, 590, 1, 2},
    {3, 530, 820, 220, 590, 3, 4},
    {5, 850, 1130, 220, 590, 5, 6},
};

namespace {

// A timed row fires on the first frame whose count is at least (kAt) or
// above (kAfter) its frame; firing moves on to the next row.
enum class SelectWhen { kAt, kAfter };
// kHold keeps a cue's handle until kReleaseHeld or finish() lets it go. kLast plays its cue and
// also sets the count to 0, so the kDone row after it, at frame 0, fires on the next frame.
enum class SelectAct { kCue, kHold, kReleaseHeld, kCrash, kLast, kDone, kOpenChoice };
struct SelectRow {
  SelectWhen when;
  int frame;
  SelectAct act;
  // 0 where the act plays no cue of its own; a kReleaseHeld row with 0 just lets the held cue go.
  u32 id;
};

// Rows fire strictly in order and at most one a frame, so a row can be late but cannot be skipped.
// Each table must end in kDone, the only act that sets m_bDone.
constexpr SelectRow kSelectPlain[] = {
    {SelectWhen::kAt, 94, SelectAct::kCue, StageSelect::kCueRelease},
    {SelectWhen::kAfter, 128, SelectAct::kCrash, 0},
    {SelectWhen::kAt, 148, SelectAct::kCue, StageSelect::kCue148},
    {SelectWhen::kAt, 214, SelectAct::kLast, StageSelect::kCueLast},
    {SelectWhen::kAt, 0, SelectAct::kDone, 0},
};
// Before stage 7, and after a choice from the held cue on (its first row
// "after 22" there).
constexpr SelectRow kSelectStage7[] = {
    {SelectWhen::kAt, 23, SelectAct::kHold, StageSelect::kCueHeld},
    {SelectWhen::kAt, 64, SelectAct::kReleaseHeld, StageSelect::kCueRelease},
    {SelectWhen::kAt, 84, SelectAct::kCue, StageSelect::kCueStage7},
    {SelectWhen::kAfter, 128, SelectAct::kCrash, 0},
    {SelectWhen::kAt, 148, SelectAct::kCue, StageSelect::kCue148},
    {SelectWhen::kAt, 214, SelectAct::kLast, StageSelect::kCueLast},
    {SelectWhen::kAt, 0, SelectAct::kDone, 0},
};
// Counted from the commit, which sets the count to 0, and not from the start of the screen.
constexpr SelectRow kSelectAfterChoice[] = {
    {SelectWhen::kAfter, 22, SelectAct::kHold, StageSelect::kCueHeld},
    {SelectWhen::kAt, 64, SelectAct::kReleaseHeld, StageSelect::kCueRelease},
    {SelectWhen::kAt, 84, SelectAct::kCue, StageSelect::kCueStage7},
    {SelectWhen::kAfter, 128, SelectAct::kCrash, 0},
    {SelectWhen::kAt, 148, SelectAct::kCue, StageSelect::kCue148},
    {SelectWhen::kAt, 214, SelectAct::kLast, StageSelect::kCueLast},
    {SelectWhen::kAt, 0, SelectAct::kDone, 0},
};
// The selection's opening, up to the choice.
constexpr SelectRow kSelectOpening[] = {
    {SelectWhen::kAfter, 59, SelectAct::kHold, StageSelect::kCueHeld},
    {SelectWhen::kAt, 78, SelectAct::kReleaseHeld, 0},
    {SelectWhen::kAt, 73, SelectAct::kCue, StageSelect::kCueRelease},
    {SelectWhen::kAfter, 188, SelectAct::kCue, StageSelect::kCueLast},
    {SelectWhen::kAfter, 194, SelectAct::kCue, StageSelect::kCueLast},
    {SelectWhen::kAfter, 200, SelectAct::kCue, StageSelect::kCueLast},
    {SelectWhen::kAt, 202, SelectAct::kOpenChoice, 0},
};

// Selection steps: 0 the first cue, 1 to 7 the opening rows, 8 the choice,
// 9 the frame after the commit, 10 on the rows after the choice.
constexpr int kSelectFirstOpening = 1;
// Seven opening rows after step 0 make 1 + 7 = 8. A row added to or taken from the opening must
// move kChoiceStep with it, or the choice would start on the wrong step.
static_assert(StageSelect::kChoiceStep == kSelectFirstOpening + static_cast<int>(std::size(kSelectOpening)));
constexpr int kSelectChoiceStep = StageSelect::kChoiceStep;
constexpr int kSelectPreEntryStep = kSelectChoiceStep + 1;
constexpr int kSelectFirstAfterChoice = kSelectPreEntryStep + 1;
// Plain and stage-7 steps: 0 the first cue, 10 on their rows.
constexpr int kSelectFirstRow = 10;

// Counts are whole numbers, so kAfter 128 first fires at 129, while kAt 94 fires at 94. Both stay
// true from then on, which lets a row fire late when the one before it held it back.
bool selectDue(const SelectRow& row, int count) { return row.when == SelectWhen::kAt ? count >= row.frame : count > row.frame; }

void selectCue(u32 id) { vrbAudio_request_add_base(id, 0, false); }

// Region 1 has a layout of its own; every other region number gets the English one.
const char* selectStem(int region) {
  return region == 1 ? "ok_sp_stg_sel_1_S" : "ok_sp_English_stg_sel_1_S";
}
constexpr const char* kSelectTimerStem = "ok_sp_stg_sel_timer";
constexpr const char* kSelectSightStem = "ok_stg_sel_sight_play";

// Null for a number other than 0 or 1. onCursor calls this before it checks its argument, so the
// function has to accept any number.
acpPlayer* selectPlayer(int player) { return player == 0 ? g_pPlayer1 : player == 1 ? g_pPlayer2 : nullptr; }

}  // namespace

void StageSelect::init() {
  // What an earlier init took goes first.
  finish();
  m_iCount = 0;
  m_iStep = 0;
  m_bDone = false;
  m_bSelectMode = false;
  // Without a game loop the two stages keep the values they had, 1 and 1 in a new object.
  if (pGameLoop != nullptr) {
    m_iStage = pGameLoop->m_iStage;
    m_iPrevStage = pGameLoop->m_iPrevStage;
  }
  m_iChosen = 0;
  m_iKeepHandle = 0;
  for (int p = 0; p < 2; ++p) {
    m_bInGame[p] = IsPlayerInGame(p);
    if (m_bInGame[p] && g_pCoin != nullptr) g_pCoin->OffWait(p);
  }
  m_bBothInGame = m_bInGame[0] && m_bInGame[1];
  m_iSelectSlot = m_iTimerSlot = m_iSightSlot[0] = m_iSightSlot[1] = -1;
  m_pTextTable = nullptr;
  m_pDigitValues = nullptr;
  // The route is still open only between stages 1 and 2. In the other cases the stage is already
  // settled, so the map and the preload start here; with a choice they wait for commit() and the
  // frame after it.
  if (m_iStage == 2 && m_iPrevStage == 1) {
    init2D();
  } else if (pGameLoop != nullptr) {
    pGameLoop->MapEntry();
    pGameLoop->PreEntry();
  }
  m_bSelectMode = m_iPrevStage == 1 && m_iPrevStage != m_iStage;
}

// The order matters: the layout files are loaded first, because show() and dataOf() look the
// layouts up by name among the loaded data. The timer's digit values must exist before they are
// bound to its slot.
void StageSelect::init2D() {
  ov::_sFontManager* fonts = g_pBankManager != nullptr ? g_pBankManager->getFontManager() : nullptr;
  m_bFontBound = screenkit::loadFont(m_font, kFontFile, fonts, kFontSlot);
  // Set before the loads, so that finish() unloads the layouts whichever of them the banks had.
  m_bFilesLoaded = true;
  char stem[128];
  for (const char* name : {kSelectSightStem, kSelectTimerStem, selectStem(acpSystem::getRegion())}) {
    std::snprintf(stem, sizeof stem, "extra:extra/other/fenwirth/extra/%s", name);
    screenkit::loadPair(stem);
  }
  char fnr[96];
  std::snprintf(fnr, sizeof fnr, "%s.fnr", selectStem(acpSystem::getRegion()));
  m_iSelectSlot = screenkit::show(fnr, vrbFenwirth::MOVE_NONE, 0);
  // Both branches of each icon sleep through the opening; the kOpenChoice row starts the normal
  // ones.
  for (const Icon& icon : kIcons) {
    screenkit::sleepBranch(m_iSelectSlot, icon.normalBranch);
    screenkit::sleepBranch(m_iSelectSlot, icon.highlightBranch);
  }

  std::snprintf(m_digit, sizeof m_digit, "%d", 9);
  m_pTextTable = screenkit::textTable(screenkit::dataOf(kSelectTimerStem), "timer");
  m_pDigitValues = new ov::_sFontDef::Variant[1];
  m_pDigitValues[0].typeID = ov::_sFontDef::kTYPE_STRING;
  // The value points at m_digit, and select() rewrites that buffer each frame without binding
  // again. The buffer and the array must therefore outlive the timer's slot, which is why finish()
  // frees the slot before the array.
  m_pDigitValues[0].pString = m_digit;
  std::snprintf(fnr, sizeof fnr, "%s.fnr", kSelectTimerStem);
  m_iTimerSlot = screenkit::show(fnr, vrbFenwirth::MOVE_NONE, 0);
  if (m_iTimerSlot >= 0) {
    // Hidden until the choice opens. select() shows the timer and writes the digit in the same
    // call, so the 9 set above is replaced before the choice counts down.
    screenkit::setVisible(m_iTimerSlot, false);
    screenkit::bindValues(m_pTextTable, m_iTimerSlot, m_pDigitValues, 1);
  }

  std::snprintf(fnr, sizeof fnr, "%s.fnr", kSelectSightStem);
  const int sightData = g_pFenwirth != nullptr ? g_pFenwirth->getDataNo(fnr, 0) : -1;
  for (int p = 0; p < 2; ++p) {
    m_sight[p] = {};
    m_iCursor[p] = 0;
    if (!m_bInGame[p] || sightData < 0) continue;
    const ov::_sSerial::_sVector3d none{};
    // The slot gets the address of m_sight[p], and select() then moves the sight by writing that
    // vector. The slot must be freed before this object goes, as finish() does from the
    // destructor.
    const int slot = g_pFenwirth->set(sightData, &m_sight[p], none, vrbFenwirth::MOVE_PPOS_DIR, p);
    if (screenkit::slotOf(slot) == nullptr) continue;
    m_iSightSlot[p] = slot;
    // A screen piece: a sight that stands at the origin stays.
    g_pFenwirth->m_slot[slot].iDrawGroup = 1;
    screenkit::setVisible(slot, false);
    screenkit::startBranch(slot, 0);
    screenkit::sleepBranch(slot, 1);
    // Neither a route nor -1, so the first select() sees a change whatever the gun points at. A
    // gun already on an icon then plays the hover cue at once; one beside the icons goes from -2
    // to -1 without a sound.
    m_iCursor[p] = -2;
  }
  // The request is made when no load is running; a missing bank manager counts as none running.
  if (g_pBankManager == nullptr || !g_pBankManager->isLoading()) new_LoadRequestEvent(7);
}

void StageSelect::exec() {
  if (m_bSelectMode) {
    exec_stage_select();
  } else if (m_iStage == 7) {
    exec_no_stage_select0506();
  } else {
    exec_no_stage_select();
  }
  // Counted after the sequence has run, so a step that sets the count to 0 is followed by a frame
  // with count 1. The repaint at count 1 in select() depends on this.
  ++m_iCount;
}

// Uses m_iStep - first as the row index into the table for the current mode and fires that row if
// it is due. Once kDone has fired, the step lies past the table and the range check makes further
// calls do nothing: in the plain table, step 15 gives index 5 of 5 rows.
void StageSelect::tail(int first) {
  const SelectRow* rows = kSelectPlain;
  size_t n = std::size(kSelectPlain);
  if (m_bSelectMode) {
    rows = kSelectAfterChoice;
    n = std::size(kSelectAfterChoice);
  } else if (m_iStage == 7) {
    rows = kSelectStage7;
    n = std::size(kSelectStage7);
  }
  const int index = m_iStep - first;
  if (index < 0 || static_cast<size_t>(index) >= n || !selectDue(rows[index], m_iCount)) return;
  const SelectRow& row = rows[index];
  switch (row.act) {
    case SelectAct::kCue:
      selectCue(row.id);
      break;
    case SelectAct::kHold:
      // There is room for one handle, so the old cue is let go before its handle is overwritten.
      releaseHeld();
      m_iKeepHandle = vrbAudio_request_keep_add_base(row.id, 0, false, true);
      break;
    case SelectAct::kReleaseHeld:
      releaseHeld();
      if (row.id != 0) selectCue(row.id);
      break;
    case SelectAct::kCrash:
      test_request_osq(kCrashSound, -1, 0, 0, false);
      break;
    case SelectAct::kLast:
      selectCue(row.id);
      m_iCount = 0;
      break;
    case SelectAct::kDone:
      m_bDone = true;
      break;
    // Stands only in the opening table, which exec_stage_select runs itself.
    case SelectAct::kOpenChoice:
      break;
  }
  ++m_iStep;
}

// The first call plays the start cue and goes straight on to the rows at count 0. The last cue
// fires at count 214, on the 215th call, and the done row on the 216th.
void StageSelect::exec_no_stage_select() {
  if (m_iStep == 0) {
    m_iChosen = m_iStage;
    m_iCount = 0;
    selectCue(kCueStart);
    m_iStep = kSelectFirstRow;
  }
  tail(kSelectFirstRow);
}

// Stage 7 differs only in its rows, and tail() picks those by m_iStage.
void StageSelect::exec_no_stage_select0506() { exec_no_stage_select(); }

// Runs four phases by step: the start cue, the opening rows, the open choice, and the rows after
// the commit. The count is not reset between the start cue and the opening, so the opening's
// frames count from init().
void StageSelect::exec_stage_select() {
  if (m_iStep == 0) {
    selectCue(kCueStart);
    m_iStep = kSelectFirstOpening;
    return;
  }
  if (m_iStep < kSelectChoiceStep) {
    const SelectRow& row = kSelectOpening[m_iStep - kSelectFirstOpening];
    // A row waits for the one before it even if its own frame has passed: the release at 78 stands
    // before the cue at 73, so that cue plays at count 79.
    if (!selectDue(row, m_iCount)) return;
    if (row.act == SelectAct::kHold) {
      releaseHeld();
      m_iKeepHandle = vrbAudio_request_keep_add_base(row.id, 0, false, true);
    } else if (row.act == SelectAct::kReleaseHeld) {
      releaseHeld();
    } else if (row.act == SelectAct::kCue) {
      selectCue(row.id);
    } else if (row.act == SelectAct::kOpenChoice) {
      for (const Icon& icon : kIcons) screenkit::startBranch(m_iSelectSlot, icon.normalBranch);
      // The 360 frames of the choice are counted from here.
      m_iCount = 0;
    }
    ++m_iStep;
    return;
  }
  if (m_iStep == kSelectChoiceStep) {
    select();
    // A trigger in select() has already committed and moved the step on, so the time-out must not
    // commit again. It acts at count 361, the first above kChoiceFrames.
    if (m_iStep != kSelectChoiceStep || m_iCount <= kChoiceFrames) return;
    // Time is up: the players' cursors decide, else chance.
    const int c1 = m_iCursor[0], c2 = m_iCursor[1];
    // A lone player's cursor counts if it is on an icon. With two players, the one on an icon wins
    // over the one beside them, and two different icons are settled by a random bit: cursors 2 and
    // 5 give 2 for an odd number and 5 for an even one.
    if (m_bInGame[1] && !m_bInGame[0]) {
      if (c2 >= 0) m_iChosen = c2;
    } else if (m_bBothInGame) {
      if (c1 < 0 && c2 < 0) {
        m_iChosen = 0;
      } else if (c1 < 0) {
        m_iChosen = c2;
      } else if (c2 < 0 || c1 == c2) {
        m_iChosen = c1;
      } else {
        m_iChosen = (ov::_sRandom::getRandMT_U32() & 1) != 0 ? c1 : c2;
      }
    } else if (m_bInGame[0]) {
      if (c1 >= 0) m_iChosen = c1;
    }
    // 0 still means no route, as init() left it. The low byte modulo 3 picks the icon, so route 2
    // comes up for 86 of the 256 values and routes 3 and 5 for 85 each.
    if (m_iChosen == 0) m_iChosen = kIcons[(ov::_sRandom::getRandMT_U32() & 0xFF) % kRoutes].route;
    setnext();
    return;
  }
  // One frame after commit() has shown the map. The count is 1 here, so the call to tail() below
  // finds no row due yet.
  if (m_iStep == kSelectPreEntryStep) {
    if (pGameLoop != nullptr) pGameLoop->PreEntry();
    m_iStep = kSelectFirstAfterChoice;
  }
  tail(kSelectFirstAfterChoice);
}

void StageSelect::select() {
  // The digit is the screen's own text: it is kept whether or not the
  // timer layout could be shown.
  screenkit::setVisible(m_iTimerSlot, true);
  // Whole seconds left at 60 frames each: count 1 gives 359 / 60 = 5, count 61 gives 4, and from
  // 301 on it is 0. At 361 the division truncates -1 / 60 to 0.
  const int digit = std::clamp((kChoiceFrames - m_iCount) / 60, 0, 9);
  std::snprintf(m_digit, sizeof m_digit, "%d", digit);
  const f32 scale = g_pFenwirth != nullptr ? g_pFenwirth->m_fScreenScale : 1.0f;
  const f32 halfWidth = static_cast<f32>(ov::_sSystem::ulWindowSizeX) / 2.0f;
  const f32 halfHeight = static_cast<f32>(ov::_sSystem::ulWindowSizeY) / 2.0f;
  for (int p = 0; p < 2; ++p) {
    acpPlayer* player = selectPlayer(p);
    if (!m_bInGame[p] || player == nullptr) continue;
    // From window pixels to coordinates around the window's centre with y upwards. In a window
    // 1360 wide at scale 1, a screenX of 500 is held at 630 and gives -50. The clamp limits only
    // the drawn sight; onCursor tests the gun's real position.
    m_sight[p].x = (std::clamp(player->screenX, 630.0f, 1420.0f) - halfWidth) * scale;
    m_sight[p].y = (halfHeight - std::clamp(player->screenY, 170.0f, 600.0f)) * scale;
    m_sight[p].z = 0;
    screenkit::setVisible(m_iSightSlot[p], true);
    const int cursor = onCursor(p);
    if (cursor != m_iCursor[p]) {
      m_iCursor[p] = cursor;
      if (cursor != -1) selectCue(kCueHover);
    }
    // The trigger is asked first, so it is polled even with the gun off the icons. Player 1 is
    // looked at first and wins when both shoot in the same frame. The return is needed because the
    // commit has freed the slots used below.
    if (player->plcheckTrgOnShotB(true) && cursor >= 0 && m_iCount > 0) {
      m_iChosen = cursor;
      setnext();
      return;
    }
  }
  if (screenkit::slotOf(m_iSelectSlot) == nullptr) return;
  for (int i = 0; i < kRoutes; ++i) {
    const bool aimed = m_iCursor[0] == kIcons[i].route || m_iCursor[1] == kIcons[i].route;
    // A branch is restarted only when its icon's state changes, since restarting it each frame
    // would hold its animation at the start.
    if (m_iCount == 1 || aimed != g_bOnStage[i]) highlight(i, aimed);
  }
}

void StageSelect::highlight(int icon, bool on) {
  const Icon& i = kIcons[icon];
  screenkit::sleepBranch(m_iSelectSlot, on ? i.normalBranch : i.highlightBranch);
  screenkit::startBranch(m_iSelectSlot, on ? i.highlightBranch : i.normalBranch);
  g_bOnStage[icon] = on;
}

// Example: screenX 700 gives 188 x 1.328125 = 249.7, cut to 249; with screenY 300 this lies inside
// 230 to 500 and 220 to 590, so the result is route 2.
int StageSelect::onCursor(int player) const {
  const acpPlayer* p = selectPlayer(player);
  if (player < 0 || player > 1 || !m_bInGame[player] || p == nullptr) return -1;
  const int x = static_cast<int>((p->screenX - 512.0f) * 1.328125f);
  const int y = static_cast<int>(p->screenY);
  for (const Icon& icon : kIcons) {
    if (x > icon.left && x < icon.right && y > icon.top && y < icon.bottom) return icon.route;
  }
  return -1;
}

void StageSelect::setnext() { commit(m_iChosen); }

// The game loop's stage and key are written before MapEntry() is called. This object's own
// m_iStage stays as init() read it. The new step tells exec_stage_select, which called select(),
// that the choice is over.
void StageSelect::commit(int route) {
  m_iChosen = route;
  if (pGameLoop != nullptr) {
    pGameLoop->m_iStage = route;
    pGameLoop->m_iStageKey = route * usrGameLoop::kStageKeyUnit;
  }
  m_iCount = 0;
  screenkit::freeSlot(&m_iSelectSlot);
  screenkit::freeSlot(&m_iTimerSlot);
  screenkit::freeSlot(&m_iSightSlot[0]);
  screenkit::freeSlot(&m_iSightSlot[1]);
  if (pGameLoop != nullptr) pGameLoop->MapEntry();
  selectCue(kCueCommit1);
  selectCue(kCueCommit2);
  m_iStep = kSelectPreEntryStep;
}

// A handle of 0 means that no cue is held, so a second call does nothing.
void StageSelect::releaseHeld() {
  if (m_iKeepHandle != 0) vrbAudio_release_keep_add_base(m_iKeepHandle, false);
  m_iKeepHandle = 0;
}

// Slots go first, because they use the digit values, the font and the layout data released after
// them. Each part clears its own mark, so init(), the destructor and the flow can all call this.
void StageSelect::finish() {
  releaseHeld();
  screenkit::freeSlot(&m_iSelectSlot);
  screenkit::freeSlot(&m_iTimerSlot);
  screenkit::freeSlot(&m_iSightSlot[0]);
  screenkit::freeSlot(&m_iSightSlot[1]);
  delete[] m_pDigitValues;
  m_pDigitValues = nullptr;
  m_pTextTable = nullptr;
  // Either sign is enough: a font that still has a database is freed even if loadFont reported
  // failure.
  if (m_bFontBound || m_font.pDatabase != nullptr) {
    screenkit::freeFont(m_font, g_pBankManager != nullptr ? g_pBankManager->getFontManager() : nullptr, kFontSlot);
    m_bFontBound = false;
  }
  if (!m_bFilesLoaded) return;
  m_bFilesLoaded = false;
  char stem[128];
  // Both regional stems are named, though init2D loads one, so the unload does not depend on the
  // region.
  for (const char* name : {selectStem(1), selectStem(2), kSelectTimerStem, kSelectSightStem}) {
    std::snprintf(stem, sizeof stem, "extra:extra/other/fenwirth/extra/%s", name);
    screenkit::unloadPair(stem);
  }
}
