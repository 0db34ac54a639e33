// The name entry of the ranking object: its set-up and release, the
// per-frame loop with the aim, the letters' states, the timer and the
// closing sequence, and the store of the finished game.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "base/files/File.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/text/FontManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShadowStates.h"
#include "game/screens/GameParam.h"
#include "game/screens/Rank.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"

using ov::_sSerial::_sVector3d;
namespace ne = nameentry;

namespace {

// Lets the players spell their names by shooting letters on a wall, and hands the result to the
// backup. name_entry_init prepares models, font, layouts and camera; name_entry_loop then runs its
// own phases once a frame: slots, play, letters vanishing, a short wait. In play, a player's
// screen position goes through hitSlot to a wall slot, and a shot there feeds the name rules and
// sends the letter back to its appearing state. Layout slots and the timer's text table are given
// pointers to members, so writing those members moves the sights and changes the shown time.
// name_entry_dest undoes the set-up and also copes with an entry cut short.
constexpr f32 kNePi = 3.14159265358979f;
constexpr f32 kNeDegree = kNePi / 180.0f;
constexpr int kNeHitEffectCount = 1;
constexpr int kNeSetPieceTaken = 1;

vrbFenwirth::SSlot* neSlotOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return &g_pFenwirth->m_slot[slot];
}

FnkTrunk* neTrunkOf(int slot) {
  vrbFenwirth::SSlot* s = neSlotOf(slot);
  return s != nullptr ? s->pTrunk : nullptr;
}

void neFreeSlot(s32* slot) {
  if (neSlotOf(*slot) != nullptr) g_pFenwirth->del(*slot);
  *slot = -1;
}

void neSound(u32 code) { vrbAudio_request_add_base(code, 0, false); }

acpPlayer* nePlayer(int p) { return p == 0 ? g_pPlayer1 : g_pPlayer2; }

// Null without a camera manager; hitSlot then reports no slot and the letter highlight is not
// moved.
acpCamera* neCurrentCamera() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr ? cameras->getCamera(cameras->m_iRequestIndex) : nullptr;
}

// Window height over the 768 units of the layout screen.
f32 neLayoutScale() {
  // Multiplying by this turns window pixels into layout units: with a height of 1080 it is 768 /
  // 1080, about 0.711. A height of 0 gives 1 and avoids the division.
  const u32 h = ov::_sSystem::ulWindowSizeY;
  return h != 0 ? 768.0f / static_cast<f32>(h) : 1.0f;
}

const char* neEntryLayout() { return g_iScreenMode != 0 ? "ok_43_Nameentry" : "ok_Nameentry"; }
const char* neTimerLayout() { return g_iScreenMode != 0 ? "ok_43_stg_sel_timer" : "ok_stg_sel_timer"; }

// Loads the pair "extra:.../NAME.fnd" and ".fnr"; the data number of
// "/NAME.fnr" (negative when missing).
int neLoadLayout(const char* name) {
  if (g_pBankManager == nullptr) return -1;
  char path[96];
  for (const char* kind : {"fnd", "fnr"}) {
    std::snprintf(path, sizeof path, "extra:extra/other/fenwirth/extra/%s.%s", name, kind);
    g_pBankManager->load(path, false);
  }
  std::snprintf(path, sizeof path, "/%s.fnr", name);
  return g_pBankManager->getFNDataNo(path, 0);
}

// The files are deleted by bare name, without the folder they were loaded from. The name depends
// on the screen mode, which has to be the same as at loading.
void neUnloadLayout(const char* name) {
  if (g_pBankManager == nullptr) return;
  char path[96];
  for (const char* kind : {"fnd", "fnr"}) {
    std::snprintf(path, sizeof path, "%s.%s", name, kind);
    g_pBankManager->del(path);
  }
}

}  // namespace

// The loaded flag is raised first, so the destructor releases whatever part of the set-up was
// reached. Phase, counters and names are cleared at the end, ready for the first name_entry_loop.
void acpRank::name_entry_init() {
  m_bNameEntryLoaded = 1;
  for (int p = 0; p < 2; ++p) m_bTookPart[p] = WasPlayerInGame(p) ? 1 : 0;
  ne::loadDisabledWords();
  init_stage_model_efo();

  // The name-entry font as font slot 6 of the bank manager's font manager.
  brevo::File* file = g_pBankManager != nullptr ? g_pBankManager->getFileHandle() : nullptr;
  if (file != nullptr && file->loadAuto(kEntryFontFile)) {
    if (m_entryFont.createFromMemory(file->getBuffer(), static_cast<u32>(file->getRealSize()), 0) != 0 &&
        m_entryFont.pSceneDatabase != nullptr) {
      for (int i = 0; i < m_entryFont.pSceneDatabase->getTextureNumber(); ++i) {
        ov::_sSerial::_sTexture* texture = m_entryFont.pSceneDatabase->getTexture(i);
        if (texture == nullptr) continue;
        texture->minFilter = texture->magFilter = texture->mipFilter = 1;
        texture->samplerPending = true;
      }
    }
    // The buffer is returned on both outcomes of createFromMemory; the binding below depends on
    // pDatabase alone.
    file->freeAutoBuffer();
  } else {
    g_dbgConsole.printf("warning: cannot read font [ %s ]\n", kEntryFontFile);
  }
  if (g_pBankManager != nullptr && m_entryFont.pDatabase != nullptr) {
    g_pBankManager->getFontManager()->setDatabase(kEntryFontSlot, &m_entryFont,
                                                  g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr);
  }

  // The name-entry layout: the headings of the players who play and the
  // region's texts.
  if (g_pFenwirth != nullptr) {
    m_iEntrySlot = g_pFenwirth->set(neLoadLayout(neEntryLayout()), vrbFenwirth::MOVE_NONE, 0);
    // A refused slot is normalised to -1, so the later tests and neFreeSlot see one value for
    // none.
    if (neSlotOf(m_iEntrySlot) == nullptr) m_iEntrySlot = -1;
  }
  if (vrbFenwirth::SSlot* s = neSlotOf(m_iEntrySlot)) {
    s->bVisible = true;
    s->bPausable = false;
    if (FnkTrunk* t = s->pTrunk) {
      if (m_bTwoPlayer != 0) {
        t->SleepBranch(0);
        t->StartBranch(1, 1);
      } else {
        t->StartBranch(0, 1);
        t->SleepBranch(1);
        // With one player, the branch of the side that did not play is put to sleep: 3 when player
        // 1 took part, otherwise 2.
        t->SleepBranch(m_bTookPart[0] != 0 ? 3 : 2);
      }
      for (int b : {21, 22, 23, 31, 32, 33}) t->SleepBranch(b);
      if (g_VrbRegion == 1) {
        t->StartBranch(4, 1);
        t->SleepBranch(5);
      } else {
        t->SleepBranch(4);
        t->StartBranch(5, 1);
      }
    }
  }

  // The timer: its text table "timer" reads the one string value.
  std::snprintf(m_timerText, sizeof m_timerText, "%d", kEntryFrames / 60);
  // The value points at m_timerText, which name_entry_loop rewrites in place, so the text table
  // needs setting up just once. Both are members because they have to last as long as the timer
  // slot.
  m_timerValue[0].typeID = ov::_sFontDef::kTYPE_STRING;
  m_timerValue[0].pString = m_timerText;
  const int timerData = neLoadLayout(neTimerLayout());
  if (g_pFenwirth != nullptr) {
    m_iTimerSlot = g_pFenwirth->set(timerData);
    if (neSlotOf(m_iTimerSlot) == nullptr) m_iTimerSlot = -1;
  }
  if (vrbFenwirth::SSlot* s = neSlotOf(m_iTimerSlot)) {
    s->bVisible = true;
    // The data number is range-checked before it indexes the resource slots, because a failed load
    // makes it negative.
    FnkDataInst* instance = g_pBankManager != nullptr && timerData >= 0 && timerData < vrbBankManager::kSlotNum
                                ? g_pBankManager->getLayoutResourceSlot(timerData).pInstance
                                : nullptr;
    if (instance != nullptr && VudFenwirthSystem::_pInstance != nullptr && s->pTrunk != nullptr) {
      if (auto* table = VudFenwirthSystem::_pInstance->getTesmirTextTable("timer", instance)) {
        table->setUserData(&s->pTrunk->_status, m_timerValue, 1);
      }
    }
  }

  // Camera 5, the entry's light set, frame clearing.
  if (acpCameraManager* cameras = acpCameraManager::getMain())
    cameras->select(acpCameraManager::CAMERA_SCENE, true, true);
  setLightParams(gNameEnteyLightParamID, true);
  if (g_pShader != nullptr) g_pShader->setFrameClear(true);

  m_iEntryPhase = 0;
  m_iEntryCount = m_iTimerCount = 0;
  std::memset(m_name, 0, sizeof m_name);
  m_iNameCount[0] = m_iNameCount[1] = 0;
  m_bFinished[0] = m_bFinished[1] = 0;
}

// Letters start in the appearing state at their home position. Slots with a negative list entry
// get no model, and the same test skips them in the later letter loops.
void acpRank::init_stage_model_efo() {
  for (int s = 0; s < ne::kSlots; ++s) {
    const int letter = ne::name_entry_disp_char_list[s];
    if (letter < 0) continue;
    Letter& l = m_letter[s];
    l = Letter{};
    l.state = LETTER_APPEAR0;
    l.hits = 1;
    l.swingDir = 1.0f;
    // A random start of 0 to 599 keeps the letters from rocking in step.
    l.wobble = static_cast<s32>(ov::_sRandom::getRandMT_U32() % 600);
    l.period[0] = 180;
    l.period[1] = 240;
    l.period[2] = 300;
    l.home = l.pos = ne::slotHome(s);
    m_letterMatrix[s] = ov::_sSerial::_sMatrix34::unit;
    m_letterMatrix[s].m[0][3] = l.home.x;
    m_letterMatrix[s].m[1][3] = l.home.y;
    m_letterMatrix[s].m[2][3] = l.home.z;
    // The model is given the address of the member matrix, so m_letterMatrix has to stay in place
    // while the model is in use.
    m_letterModel[s].entryWorldMatrix(&m_letterMatrix[s]);
    if (g_pBankManager != nullptr)
      g_pBankManager->initModel(&m_letterModel[s], kLetterModels, ne::entry_char_model_string[letter]);
  }
  for (int k = 0; k < kFloors; ++k) {
    // The floors lie 500 apart in z: 520, 20, -480 and so on to -1980 for the sixth.
    m_floor[k].pos = {20.0f, -30.0f, 520.0f - 500.0f * static_cast<f32>(k)};
    m_floor[k].angle = _sVector3d::zero;
    m_floorModel[k].entryWorldMatrix(&m_floorMatrix[k]);
    if (g_pBankManager != nullptr && g_pBankManager->initModel(&m_floorModel[k], kFloorModels, kFloorNode) != 0) {
      setStateShadowCasterReceiver(&m_floorModel[k], false);
    }
  }
  m_back.pos = {20.0f, -30.0f, -2980.0f};
  m_back.angle = {0.0f, kNePi, 0.0f};
  m_backModel.entryWorldMatrix(&m_backMatrix);
  if (g_pBankManager != nullptr) g_pBankManager->initModel(&m_backModel, kFloorModels, kBackNode);
  // Set even when a model could not be found, because phase 10 waits for this flag and the entry
  // has to go on without the model.
  m_bModelsReady = 1;
}

// Finds the cell by dividing the point's offset on the projected wall by the cell size, with no
// ray cast. It takes the wall as level on the screen, as two slots give both spacings.
int acpRank::hitSlot(f32 sx, f32 sy) const {
  const acpCamera* camera = neCurrentCamera();
  if (camera == nullptr) return -1;
  _sVector3d p0, p11;
  const _sVector3d h0 = ne::slotHome(0), h11 = ne::slotHome(11);
  camera->getProjectSprite(&p0, &h0, nullptr);
  camera->getProjectSprite(&p11, &h11, nullptr);
  // Slot 11 serves as the diagonal neighbour of slot 0, so these differences are the width of one
  // column and the height of one row.
  const f32 dx = p11.x - p0.x;
  const f32 dy = p11.y - p0.y;
  // A degenerate projection has no spacing to divide by.
  if (!(std::fabs(dx) > 0.0f) || !(std::fabs(dy) > 0.0f)) return -1;
  const f32 k = neLayoutScale();
  // Half a cell is taken off because homes are cell centres. With p0.x = 100 and dx = 60, column 0
  // covers 70 to 130, and a point at 140 gives 70 / 60, column 1.
  const f32 fc = std::floor((sx * k - (p0.x - dx / 2.0f)) / dx);
  const f32 fr = std::floor((sy * k - (p0.y - dy / 2.0f)) / dy);
  // The test is written as a negated range so that NaN fails it too, and the bound of 100 keeps
  // the row small enough to convert to int before the exact check against kSlots.
  if (!(fc >= 0.0f && fr >= 0.0f && fc < static_cast<f32>(ne::kColumns) && fr < 100.0f)) return -1;
  int slot = static_cast<int>(fr) * ne::kColumns + static_cast<int>(fc);
  if (slot >= ne::kSlots) return -1;
  // The end key covers more than one cell; its other part is mapped to the slot that holds the
  // letter's state.
  if (ne::name_entry_disp_char_list[slot] == ne::kSlotEndPart) slot = ne::kSlotEnd;
  return slot;
}

// The count rises before the phase runs, so a phase that sets it to 0 is followed by a call that
// sees 1. Drawing comes last and shows the positions of this frame.
bool acpRank::name_entry_loop() {
  ++m_iEntryCount;
  if (vrbFenwirth::SSlot* s = neSlotOf(m_iTimerSlot)) s->bVisible = true;
  // m_iTimerCount stands still after play, so the shown time freezes while the closing phases
  // reuse m_iEntryCount. At 0 the text is 30, at 1799 it is 0; the clamp keeps it within two
  // digits.
  std::snprintf(m_timerText, sizeof m_timerText, "%d", std::clamp((kEntryFrames - m_iTimerCount) / 60, 0, 99));
  bool ended = false;
  switch (m_iEntryPhase) {
    case 0: {
      m_bForceEnd = 0;
      m_iEntryCount = 0;
      // This layout is looked up but not loaded here. When the bank does not have it, the sights
      // stay at -1 and aiming still works.
      const int data = g_pBankManager != nullptr ? g_pBankManager->getFNDataNo("ok_sp_game.fnr", 0) : -1;
      for (int p = 0; p < 2; ++p) {
        m_iSightSlot[p] = m_iLetterSlot[p] = -1;
        m_iHover[p] = -1;
        m_bHoverShown[p] = 0;
        if (m_bTookPart[p] == 0 || g_pFenwirth == nullptr) continue;
        m_vSightDir[p] = m_vLetterDir[p] = {0.0f, 0.0f, 1.0f};
        // The slot gets pointers to the position and direction, so play moves the sight by writing
        // m_vSightPos.
        m_iSightSlot[p] = g_pFenwirth->set(data, &m_vSightPos[p], &m_vSightDir[p], vrbFenwirth::MOVE_PPOS_PDIR, p);
        if (FnkTrunk* t = neTrunkOf(m_iSightSlot[p])) {
          t->StartBranch(0, 1);
          t->SleepBranch(1);
        } else {
          m_iSightSlot[p] = -1;
        }
        m_iLetterSlot[p] = g_pFenwirth->set(data, &m_vLetterPos[p], &m_vLetterDir[p], vrbFenwirth::MOVE_PPOS_PDIR, 17);
        if (FnkTrunk* t = neTrunkOf(m_iLetterSlot[p])) {
          for (int b = 1; b <= 5; ++b) t->SleepBranch(b);
        } else {
          m_iLetterSlot[p] = -1;
        }
      }
      m_iEntryPhase = 10;
      break;
    }
    case 10:
      if (m_bModelsReady != 0) m_iEntryPhase = 20;
      break;
    case 20: {
      const f32 w = static_cast<f32>(ov::_sSystem::ulWindowSizeX);
      const f32 h = static_cast<f32>(ov::_sSystem::ulWindowSizeY);
      const f32 k = neLayoutScale();
      // Player 1 goes first. If both shoot the same letter in one frame, player 1 takes it, and
      // player 2 finds it no longer ready.
      for (int p = 0; p < 2; ++p) {
        acpPlayer* pl = nePlayer(p);
        if (m_bTookPart[p] == 0 || m_bFinished[p] != 0) continue;
        const f32 sx = pl != nullptr ? pl->screenX : 0.0f;
        const f32 sy = pl != nullptr ? pl->screenY : 0.0f;
        // The origin moves to the window's centre and y turns upward. In a 1920 x 1080 window the
        // top left corner becomes about (-682.7, 384).
        m_vSightPos[p] = {(sx - w / 2.0f) * k, (h / 2.0f - sy) * k, 0.0f};
        m_iHoverPrev[p] = m_iHover[p];
        m_iHover[p] = hitSlot(sx, sy);
        const int hover = m_iHover[p];
        // kSlotEmpty has to be negative: the test of letter below is what keeps a hover of -1 from
        // indexing m_letter.
        const int letter = hover >= 0 ? ne::name_entry_disp_char_list[hover] : ne::kSlotEmpty;
        if (letter >= 0 && m_letter[hover].state == LETTER_READY) {
          if (const acpCamera* camera = neCurrentCamera()) {
            _sVector3d at;
            camera->getProjectSprite(&at, &m_letter[hover].pos, nullptr);
            m_vLetterPos[p] = {at.x - (w / 2.0f) * k, (h / 2.0f) * k - at.y, 0.0f};
          }
          // Swing and sound come on entering a letter, not while staying on it; the two players
          // set it swinging in opposite directions.
          if (hover != m_iHoverPrev[p]) {
            m_letter[hover].swing = 90 - static_cast<s32>(ov::_sRandom::getRandMT_U32() % 5);
            m_letter[hover].swingDir = p == 0 ? 1.0f : -1.0f;
            neSound(kSoundHover);
          }
          // The branch is started on the change from hidden to shown, so its animation is not
          // restarted every frame.
          if (m_bHoverShown[p] == 0) {
            if (FnkTrunk* t = neTrunkOf(m_iLetterSlot[p])) t->StartBranch(1, 1);
          }
          m_bHoverShown[p] = 1;
        } else if (m_bHoverShown[p] != 0) {
          if (FnkTrunk* t = neTrunkOf(m_iLetterSlot[p])) t->SleepBranch(1);
          m_bHoverShown[p] = 0;
        }

        // A shot on the shown, ready letter.
        const bool shot = pl != nullptr && pl->plcheckStsOnShotB(true);
        if (shot && m_bHoverShown[p] != 0 && hover >= 0 && letter >= 0 && m_letter[hover].state == LETTER_READY) {
          Letter& l = m_letter[hover];
          // Letters carry one hit, so the first shot brings this to 0 and takes the letter.
          --l.hits;
          if (l.hits > 0) {
            if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
              const int hit = g_pBankManager->getFNDataNo("ny_hit_spider01.fnr", 0);
              g_pFenwirth->set(hit, l.pos, _sVector3d{0.0f, 1.0f, 0.0f}, vrbFenwirth::MOVE_POS_DIR, 0);
            }
          } else {
            if (letter == ne::kLetterEnd) {
              if (FnkTrunk* t = neTrunkOf(m_iLetterSlot[p])) t->SleepBranch(1);
              if (FnkTrunk* t = neTrunkOf(m_iSightSlot[p])) t->SleepBranch(0);
              m_bFinished[p] = 1;
              neSound(kSoundEnd);
              // The second player to finish also triggers the check of both names together, which
              // needs both to be complete.
              ne::checkName(m_name[p], &m_iNameCount[p], p);
              if (m_bTwoPlayer != 0 && m_bFinished[0] != 0 && m_bFinished[1] != 0) {
                ne::checkJoinedNames(m_name[0], &m_iNameCount[0], m_name[1], &m_iNameCount[1]);
              }
            } else if (ne::takeLetter(m_name[p], &m_iNameCount[p], letter)) {
              // The click is heard when takeLetter accepts the letter; a refused letter still
              // disappears and comes back.
              neSound(kSoundClick);
            }
            if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kNeSetPieceTaken, l.pos);
            // The letter cannot be hovered or shot again until it has reappeared. The state loop
            // below already handles it in this same frame.
            l.state = LETTER_APPEAR0;
            l.hits = kNeHitEffectCount;
          }
        }
      }
      // The letters' states.
      for (int s = 0; s < ne::kSlots; ++s) {
        if (ne::name_entry_disp_char_list[s] < 0) continue;
        Letter& l = m_letter[s];
        switch (l.state) {
          case LETTER_APPEAR0:
            l.count = 0;
            l.state = LETTER_APPEAR1;
            // Counting from 1 here, the letter reaches 50 and becomes ready 49 frames later.
            l.count = 1;
            break;
          case LETTER_APPEAR1:
            ++l.count;
            if (l.count == 26) neSound(kSoundAppear);
            if (l.count >= 50) {
              // The first swing lasts 121 to 150 frames, longer than the 86 to 90 of a hover.
              l.swing = 150 - static_cast<s32>(ov::_sRandom::getRandMT_U32() % 30);
              l.swingDir = 1.0f;
              l.pos = l.home;
              l.state = LETTER_READY;
            }
            break;
          case LETTER_READY: {
            l.pos = l.home;
            const f32 t = static_cast<f32>(++l.wobble);
            // The swing counts down and stops at 0, where its term in angle.y vanishes and the
            // gentle rocking remains.
            l.swing = std::max(l.swing - 1, 0);
            const f32 a = static_cast<f32>(l.swing);
            l.angle.x = 5.0f * kNeDegree * std::sin(2.0f * kNePi * t / 180.0f);
            // The swing's width shrinks with the frames left, 100 degrees x a / 120, so 75 degrees
            // at a = 90. One full turn of its sine takes 40 frames. It adds to a steady rocking of
            // 5 degrees.
            l.angle.y = 5.0f * kNeDegree * std::sin(2.0f * kNePi * t / 240.0f) +
                        l.swingDir * (a / 120.0f) * 100.0f * kNeDegree * std::sin(6.0f * kNePi * a / 120.0f);
            l.angle.z = 5.0f * kNeDegree * std::sin(2.0f * kNePi * t / 300.0f);
            break;
          }
          default: break;
        }
      }
      // The end test.
      const int c = m_iEntryCount;
      m_iTimerCount = c;
      // Ticks fall on counts 1440, 1500 and so on to 1740, six in all, one for each of the last
      // seconds from 6 to 1. Count 1800 gets the end sound instead.
      if (c >= kEntryFrames - 360 && c <= kEntryFrames - 1 && (kEntryFrames - c) % 60 == 0) neSound(kSoundTick);
      bool end = m_bForceEnd != 0;
      if (c > kEntryFrames - 1) {
        end = true;
        neSound(kSoundEnd);
      }
      if (m_bTwoPlayer != 0) {
        // Two players both have to finish, so one who is done waits for the other or for the
        // timer.
        end = end || (m_bFinished[0] != 0 && m_bFinished[1] != 0);
      } else {
        end = end || (m_bTookPart[0] != 0 && m_bFinished[0] != 0) || (m_bTookPart[1] != 0 && m_bFinished[1] != 0);
      }
      if (end) {
        // The timer can end play before a player has shot the end key, so the names are checked
        // here for everyone who took part.
        for (int p = 0; p < 2; ++p) {
          if (m_bTookPart[p] != 0) ne::checkName(m_name[p], &m_iNameCount[p], p);
        }
        if (m_bTwoPlayer != 0) ne::checkJoinedNames(m_name[0], &m_iNameCount[0], m_name[1], &m_iNameCount[1]);
        m_iEntryPhase = 30;
      }
      break;
    }
    case 30:
      // Sights and highlights go first, then the count restarts at 0 because phase 31 uses it as a
      // slot number.
      for (int p = 0; p < 2; ++p) {
        if (m_bTookPart[p] == 0) continue;
        neFreeSlot(&m_iSightSlot[p]);
        neFreeSlot(&m_iLetterSlot[p]);
      }
      m_iEntryCount = 0;
      m_bForceEnd = 0;
      m_iEntryPhase = 31;
      [[fallthrough]];
    case 31: {
      // One letter goes a frame, from the slot the counter names on.
      int s = std::max(m_iEntryCount, 0);
      while (s < ne::kSlots && (ne::name_entry_disp_char_list[s] < 0 || m_letter[s].state == LETTER_GONE)) ++s;
      // Empty slots and letters already gone were skipped above, so each call removes the next one
      // still standing. When none is left, a wait of 60 frames begins.
      if (s < ne::kSlots) {
        if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kNeSetPieceTaken, m_letter[s].pos);
        m_letter[s].state = LETTER_GONE;
        // Slots 1, 6, 11 and so on give a sound, not every letter.
        if (s % 5 == 1) neSound(kSoundClick);
      } else {
        m_iEntryPhase = 32;
        m_iEntryCount = 0;
      }
      break;
    }
    case 32:
      if (m_iEntryCount > 59) {
        m_iEntryPhase = 33;
        m_iEntryCount = 0;
        // This answer moves exec on to the store; the default case keeps answering true if the
        // loop is called again.
        ended = true;
      }
      break;
    default: ended = true; break;
  }
  if (m_bModelsReady != 0) name_entry_draw();
  return ended;
}

// Safe to run after any phase: slots freed earlier hold -1 and are passed over. Layout slots are
// freed before the files they play are deleted.
void acpRank::name_entry_dest() {
  if (g_pBankManager != nullptr) {
    g_pBankManager->del(kFloorModels);
    g_pBankManager->del(kLetterModels);
  }
  // The shapes went with their databases.
  const auto unbind = [](ov::_sStandardModel& m) {
    // Clearing the pointer and the available flag keeps the models from referring to shapes that
    // were deleted with their files.
    m.pShapeHeader = nullptr;
    m.ulFlags &= ~ov::_sModel::FLAG_AVAILABLE;
  };
  for (ov::_sStandardModel& m : m_letterModel) unbind(m);
  for (ov::_sStandardModel& m : m_floorModel) unbind(m);
  unbind(m_backModel);
  m_bModelsReady = 0;
  neFreeSlot(&m_iEntrySlot);
  neUnloadLayout(neEntryLayout());
  m_timerValue[0].pString = nullptr;
  // The font manager was given the address of m_entryFont, so it is unbound before it is
  // destroyed.
  if (g_pBankManager != nullptr) g_pBankManager->getFontManager()->unsetDatabase(kEntryFontSlot);
  m_entryFont.destroy();
  neFreeSlot(&m_iTimerSlot);
  neUnloadLayout(neTimerLayout());
  // After a completed entry phase 30 has freed these already; this covers a release in the middle
  // of play.
  for (int p = 0; p < 2; ++p) {
    neFreeSlot(&m_iSightSlot[p]);
    neFreeSlot(&m_iLetterSlot[p]);
  }
  m_bNameEntryLoaded = 0;
}

// Writes the results that exec copied before the entry, together with the checked names. Without a
// backup nothing is stored and the screen goes on.
void acpRank::storeRecord() {
  if (g_pBackup == nullptr) return;
  // Without a score manager the grade is 5, the last of the range, drawn as the "e" icon.
  const int grade1 = g_pScoreManager != nullptr ? g_pScoreManager->m_iAverageRank[0] : 5;
  const int grade2 = g_pScoreManager != nullptr ? g_pScoreManager->m_iAverageRank[1] : 5;
  if (m_bTwoPlayer != 0) {
    // setRankBoth takes the score before the teamwork value, while setRank1P takes the side before
    // the score.
    g_pBackup->setRankBoth(m_iStoreStage, m_iStoreScore, m_iStoreSide, grade1, grade2, m_name[0], m_name[1]);
  } else if (m_bTookPart[0] != 0) {
    // The grade and the name come from the same index, that of the player who took part, so a lone
    // player 2 is stored with his own.
    g_pBackup->setRank1P(m_iStoreStage, m_iStoreSide, m_iStoreScore, grade1, m_name[0]);
  } else {
    g_pBackup->setRank1P(m_iStoreStage, m_iStoreSide, m_iStoreScore, grade2, m_name[1]);
  }
}
