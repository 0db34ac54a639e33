// The ranking screen's frame: its states, the layout's slots, the two rolls
// and the rows queued on the text queue.
#include "game/screens/Rank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "base/files/File.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "engine/text/FontManager.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/System.h"

// Runs the screen as a state machine that exec steps once a frame: an optional name entry,
// loading, the roll, release, done. A roll loop changes m_iScroll and ranking_disp turns that
// offset into text rows in the same frame, reading the records from the backup. The layout
// supplies two slots, the frame and a highlight that is moved onto the new row. The loaded flags
// and the slot and sound handles record what is held, so ranking_dest and the destructor can give
// it back from whichever state was reached.
acpRank* g_pRank = nullptr;

// The rows' colours, four corner words each: 0 the plain text, 1 and 2 the
// two players' names (blue, pink fading to white), 3 the place field.
const u32 acpRank::kRowColours[4][4] = {
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {0xFF0FC8FF, 0xFF0FC8FF, 0xFFFFFFFF, 0xFFFFFFFF},
    {0xFFFF3CDC, 0xFFFF3CDC, 0xFFFFFFFF, 0xFFFFFFFF},
    {0xFFF0DC00, 0xFFF0DC00, 0xFFF0DC00, 0xFFF0DC00},
};

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kNarrowScale = 0.93f;  // the rows' scale in the 4:3 screen modes

// The text box alignments of the rows: top edge and bottom edge, centred
// on the text screen's middle column (3 x cross + line alignment).
constexpr s32 kAlignTopCentre = 1;
constexpr s32 kAlignBottomCentre = 7;

// Null covers both a missing layout system and an index out of range, such as the -1 of a free
// slot, so callers test just the pointer.
vrbFenwirth::SSlot* slotOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return &g_pFenwirth->m_slot[slot];
}

// The slot becomes -1 even when nothing was deleted, so a second call does nothing; ranking_dest
// relies on this after phase 30 has freed the highlight.
void freeSlot(s32* slot) {
  if (slotOf(*slot) != nullptr) g_pFenwirth->del(*slot);
  *slot = -1;
}

// One frame of a roll: sin(180 degrees x fraction) scaled, truncated.
int sineStep(f32 height, f32 fraction) { return static_cast<int>(height * std::sin(kPi * fraction)); }

}  // namespace

// Builds m_font from the file's bytes and then hands its address to the text queue's font manager,
// so the object has to outlive that binding.
acpRank::acpRank() {
  brevo::File* file = g_pBankManager != nullptr ? g_pBankManager->getFileHandle() : nullptr;
  if (file != nullptr && file->loadAuto(kFontFile)) {
    if (m_font.createFromMemory(file->getBuffer(), static_cast<u32>(file->getRealSize()), 0) != 0 &&
        m_font.pSceneDatabase != nullptr) {
      for (int i = 0; i < m_font.pSceneDatabase->getTextureNumber(); ++i) {
        ov::_sSerial::_sTexture* texture = m_font.pSceneDatabase->getTexture(i);
        if (texture == nullptr) continue;
        texture->minFilter = 1;
        texture->magFilter = 1;
        texture->mipFilter = 1;
        texture->samplerPending = true;
      }
    }
    // The buffer is given back whether or not a font could be built from it; the pDatabase test
    // below decides about the binding.
    file->freeAutoBuffer();
  } else {
    g_dbgConsole.printf("warning: cannot read font [ %s ]\n", kFontFile);
  }
  if (g_pVRBFont != nullptr && m_font.pDatabase != nullptr) {
    g_pVRBFont->getFontManager().setDatabase(kFontSlot, &m_font,
                                             g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr);
  }
}

acpRank::~acpRank() {
  if (m_bNameEntryLoaded != 0) name_entry_dest();
  if (m_bRankingLoaded != 0) ranking_dest();
  releaseKeepSound();
  // The font manager was given the address of m_font, so the slot is unbound before the font is
  // destroyed.
  if (g_pVRBFont != nullptr) g_pVRBFont->getFontManager().unsetDatabase(kFontSlot);
  m_font.destroy();
}

// The place counts from 0, so tenth place is 9. Call this before the first exec, because state 0
// reads the mode. storeRecord leaves m_iNewPlace alone, so the caller has to know the place before
// the name is entered.
void acpRank::NameEntryStart(bool twoPlayers, int place) {
  m_iMode = MODE_NAME_ENTRY;
  m_bTwoPlayer = twoPlayers ? 1 : 0;
  m_iNewPlace = place;
}

// States 1 and 4 fall through, so a set-up and the first frame of its loop share one call. From
// state 7 on the object stays done and further calls change nothing.
void acpRank::exec() {
  switch (m_iState) {
    case 0:
      if (m_iMode == MODE_NAME_ENTRY) {
        m_iState = 1;
      } else {
        m_bTwoPlayer = m_iMode == MODE_2P ? 1 : 0;
        m_iState = 4;
      }
      return;
    case 1: {
      name_entry_init();
      // The results are copied before the entry runs and written to the backup in state 3; without
      // a game loop or score manager, stage 1 and score 0 stand in.
      m_iStoreStage = pGameLoop != nullptr ? pGameLoop->m_iStage : 1;
      m_iStoreScore = g_pScoreManager != nullptr ? g_pScoreManager->m_iGrandTotal : 0;
      if (m_bTwoPlayer != 0) {
        m_iStoreSide = g_pScoreManager != nullptr ? g_pScoreManager->getCompatibilityAverageAllStage() : 0;
      } else {
        m_iStoreSide = g_GameParam.m_ucWasInGame == 2 ? 1 : 0;
      }
      m_iState = 2;
      [[fallthrough]];
    }
    case 2:
      if (name_entry_loop()) m_iState = 3;
      return;
    case 3:
      storeRecord();
      name_entry_dest();
      m_iState = 4;
      return;
    case 4:
      ranking_init();
      m_iState = 5;
      [[fallthrough]];
    case 5: {
      // The roll moves first, so the rows are queued from the new offset, also on the frame that
      // ends it.
      const bool ended = m_iMode == MODE_NAME_ENTRY ? ranking_loop() : ranking_loop_adv();
      ranking_disp(m_iMode == MODE_NAME_ENTRY ? m_iNewPlace : -1, m_iScroll);
      if (ended) m_iState = 6;
      return;
    }
    case 6:
      ranking_dest();
      m_iState = 7;
      return;
    case 7:
      m_bDone = 1;
      return;
    default:
      return;
  }
}

const char* acpRank::layoutName() { return g_iScreenMode != 0 ? "ok_43_RANKING" : "ok_RANKING"; }

// The loaded flag goes up before anything can fail, so a partial load is released as well.
void acpRank::ranking_init() {
  m_bRankingLoaded = 1;
  m_iPhase = m_iPhaseCount = m_iScroll = 0;
  m_iMainSlot = m_iHighlightSlot = -1;
  char path[96];
  int data = -1;
  if (g_pBankManager != nullptr) {
    for (const char* kind : {"fnd", "fnr"}) {
      std::snprintf(path, sizeof path, "extra:extra/other/fenwirth/extra/%s.%s", layoutName(), kind);
      g_pBankManager->load(path, false);
    }
    std::snprintf(path, sizeof path, "/%s.fnr", layoutName());
    data = g_pBankManager->getFNDataNo(path, 0);
  }
  if (g_pFenwirth == nullptr) return;
  // A missing layout hands its negative data number back: no slot.
  m_iMainSlot = g_pFenwirth->set(data, vrbFenwirth::MOVE_NONE, 0);
  m_iHighlightSlot = g_pFenwirth->set(data, vrbFenwirth::MOVE_POS_DIR, 1);
  if (vrbFenwirth::SSlot* main = slotOf(m_iMainSlot)) {
    main->bVisible = true;
    main->bPausable = false;
    // Branch 0 heads the 1P table, branch 1 the 2P table.
    if (main->pTrunk != nullptr) main->pTrunk->SleepBranch(m_bTwoPlayer != 0 ? 0 : 1);
  }
  if (vrbFenwirth::SSlot* highlight = slotOf(m_iHighlightSlot)) {
    highlight->bVisible = false;
    highlight->bPausable = false;
  }
}

bool acpRank::ranking_loop_adv() {
  ++m_iPhaseCount;
  switch (m_iPhase) {
    case 0:
      m_iScroll = kStartScroll;
      m_iPhase = 1;
      return false;
    case 1: {
      // Slow at the bottom, fastest in the middle, 4 pixels a frame over the
      // last 21 rows.
      int step = 4;
      if (m_iScroll / kRowHeight > 20) {
        // The fraction falls from 1 at scroll 5340 to 0 at 1260. Halfway, at 3300, the sine is 1
        // and the step is 4 + 45 = 49 pixels; at both ends 4 remain.
        step = 4 + sineStep(45.0f, static_cast<f32>(m_iScroll - 1260) / 4080.0f);
        step = std::max(step, 4);
      }
      m_iScroll -= step;
      if (m_iScroll <= 0) {
        m_iScroll = 0;
        m_iPhase = 40;
        m_iPhaseCount = 0;
      }
      return false;
    }
    case 40:
      if (m_iPhaseCount > 59) m_iPhase = 41;
      return false;
    default:
      return true;
  }
}

// Phase 1 holds the bottom for 60 frames, 11 rolls to the new place, 20 and 21 show it, 31 rolls
// to the top and 40 waits there. The count rises on every call, so whoever enters a timed phase
// sets it to 0 first.
bool acpRank::ranking_loop() {
  const int p = m_iNewPlace;
  ++m_iPhaseCount;
  switch (m_iPhase) {
    case 0:
      m_iScroll = kStartScroll;
      m_iPhaseCount = 0;
      m_iPhase = 1;
      return false;
    case 1:
      // Records 89 to 98 are already on the screen at the start scroll, so these places skip the
      // first roll.
      if (m_iPhaseCount > 59) m_iPhase = p <= 88 ? 10 : 20;
      if (m_iPhase == 20) m_iPhaseCount = 0;
      return false;
    case 10:
      m_iKeepSound = vrbAudio_request_keep_add_base(kRollSound, 0, false, false);
      m_iPhase = 11;
      [[fallthrough]];
    case 11: {
      // Down to the new place, easing in and out over its distance.
      const int d = p <= 4 ? 89 : std::max(94 - p, 1);
      // The distance runs from top row 89 to top row p - 5. For p = 50 it is 44 rows or 2640
      // pixels, which gives a peak step of 29. Places 0 to 4 lack five rows above them, so the
      // roll covers all 89 rows.
      const f32 span = static_cast<f32>(kRowHeight * d);
      int step = sineStep(static_cast<f32>(kRowHeight * d) / 90.0f, static_cast<f32>(kStartScroll - m_iScroll) / span);
      // The sine is 0 at the start, so without the minimum of one pixel the roll would never leave
      // the bottom.
      m_iScroll -= std::max(step, 1);
      if (m_iScroll <= 0) {
        m_iScroll = 0;
      } else if (m_iScroll / kRowHeight + 5 >= p) {
        // For p = 50 the roll goes on until the scroll falls below 2700. A stop at 2690 is then
        // rounded up to 2700, top row 45, which puts record 50 five rows below it.
        return false;
      } else {
        // The new place stands as the sixth row.
        m_iScroll = (m_iScroll + kRowHeight - 1) / kRowHeight * kRowHeight;
      }
      m_iPhase = 20;
      m_iPhaseCount = 0;
      return false;
    }
    case 20:
      releaseKeepSound();
      vrbAudio_request_add_base(kStopSound, 0, false);
      if (vrbFenwirth::SSlot* highlight = slotOf(m_iHighlightSlot)) highlight->bVisible = true;
      m_iPhase = 21;
      return false;
    case 21:
      if (m_iPhaseCount > 299) {
        // Up to p = 5 the table already stands at the top, so the second roll is skipped and the
        // highlight stays until ranking_dest.
        m_iPhase = p <= 5 ? 40 : 30;
        m_iPhaseCount = 0;
      }
      return false;
    case 30:
      freeSlot(&m_iHighlightSlot);
      m_iPhase = 31;
      [[fallthrough]];
    case 31: {
      // On to the top.
      const int d = p > 94 ? 89 : std::max(p - 5, 1);
      // After a stop at p = 50 the scroll and the span are both 2700, so the fraction starts at 1,
      // where the sine is about 0 and the one-pixel minimum gets the roll moving.
      const f32 span = static_cast<f32>(kRowHeight * d);
      const int step = sineStep(span / 90.0f, static_cast<f32>(m_iScroll) / span);
      m_iScroll -= std::max(step, 1);
      if (m_iScroll <= 0) {
        m_iScroll = 0;
        m_iPhase = 40;
        m_iPhaseCount = 0;
      }
      return false;
    }
    case 40:
      if (m_iPhaseCount > 59) m_iPhase = 41;
      return false;
    default:
      return true;
  }
}

const VrbRankEntry* acpRank::table() const {
  return g_pBackup != nullptr ? g_pBackup->getRankDataAddr(m_bTwoPlayer != 0) : nullptr;
}

// y is the height already filled below kTop. The first and last rows are squeezed, not clipped: at
// scroll 90 record 1 has half height, nine full rows follow and record 11 takes the last 30
// pixels.
void acpRank::ranking_disp(int place, int scroll) {
  const VrbRankEntry* records = table();
  if (records == nullptr || g_pVRBFont == nullptr) return;
  const f32 s = g_iScreenMode != 0 ? kNarrowScale : 1.0f;
  const int first = scroll / kRowHeight;
  const int part = kRowHeight - scroll % kRowHeight;  // the first row's visible height
  int y = 0;
  for (int i = first; i <= first + kRows; ++i) {
    // At scroll 5340 the eleventh row would be record 99, one past the table.
    if (i < 0 || i >= kPlaces) continue;
    const VrbRankEntry& r = records[i];
    // A name field without its terminator stays four characters: "...".
    char name1[5] = {}, name2[5] = {};
    std::memcpy(name1, r.name, sizeof r.name);
    std::memcpy(name2, r.name2, sizeof r.name2);
    const int stage = static_cast<s8>(r.stage);
    // The limit is tested before multiplying, so a large stored value cannot overflow: 999999
    // gives 99999900 and 1000000 gives 99999999.
    const int score = r.score > 99999999 / 100 ? 99999999 : (r.score < 0 ? 0 : r.score * 100);
    vrbFont::Entry* e = g_pVRBFont->add();
    if (e == nullptr) continue;
    if (m_bTwoPlayer != 0) {
      make_ranking_string_2P(e->text, sizeof e->text, i + 1, stage, static_cast<s8>(r.grade1), name1,
                             static_cast<s8>(r.grade2), name2, static_cast<s8>(r.sideOrTeamwork), score);
    } else {
      make_ranking_string_1P(e->text, sizeof e->text, i + 1, stage, static_cast<s8>(r.grade1), name1, score,
                             static_cast<s8>(r.sideOrTeamwork));
    }
    e->box.ulSlot = kFontSlot;
    e->priority = kPriority;
    std::memcpy(e->colorTable, kRowColours, sizeof kRowColours);
    e->x = 0;
    e->scaleX = s;
    if (place >= 0 && i == place) {
      // The highlight follows its row while it is in view. Layout y runs opposite to text y: for
      // the sixth row of a resting table y is 300, so the slot goes to -395.
      if (vrbFenwirth::SSlot* highlight = slotOf(m_iHighlightSlot)) highlight->vPos.y = static_cast<f32>(-(y + kTop));
    }
    if (i == first) {
      e->box.slAlign = kAlignTopCentre;
      e->y = y + kTop;
      e->scaleY = s * static_cast<f32>(part) / static_cast<f32>(kRowHeight);
      y += part;
    } else if (i == first + kRows) {
      // The bottom edge at the row's top plus its visible height.
      e->box.slAlign = kAlignBottomCentre;
      // y is part + 540 here, so part cancels out and the bottom edge stays at 540 + 95 + 60 = 695
      // while the row grows. With part at 60 the scale is 0.
      e->y = (y - part + kTop + kRowHeight) - vrbFont::kHeight;
      e->scaleY = s * (1.0f - static_cast<f32>(part) / static_cast<f32>(kRowHeight));
    } else {
      e->box.slAlign = kAlignTopCentre;
      e->y = y + kTop;
      e->scaleY = s;
      y += kRowHeight;
    }
  }
}

// The slots go before the files they play. layoutName reads g_iScreenMode again, so the mode has
// to be the one ranking_init saw.
void acpRank::ranking_dest() {
  freeSlot(&m_iMainSlot);
  freeSlot(&m_iHighlightSlot);
  if (g_pBankManager != nullptr) {
    char path[96];
    for (const char* kind : {"fnd", "fnr"}) {
      std::snprintf(path, sizeof path, "%s.%s", layoutName(), kind);
      g_pBankManager->del(path);
    }
  }
  releaseKeepSound();
  m_bRankingLoaded = 0;
}

// A handle of 0 or less means no sound, and clearing it lets several release paths call this in
// turn.
void acpRank::releaseKeepSound() {
  if (m_iKeepSound > 0) vrbAudio_release_keep_add_base(m_iKeepSound, false);
  m_iKeepSound = 0;
}
