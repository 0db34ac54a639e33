/*
 * Plays the game's cue sounds through a pool of 32 handles and decides which requests may sound. A
 * request passes the gates, has a random cue resolved to one member, then meets the frame budget
 * and the same-cue table before a handle is made and its player started. Once a frame
 * test_sound_exec re-reads the players, ages the same-cue counts, re-pans tracked sounds, fires
 * footsteps, applies the continue pause and frees finished one-shots. The free functions are the
 * game's way in and rely on the single object test_sound, which exists only between vrbAudioInit
 * and vrbAudioFinish.
 */
#include "audio/frontend/vrb_audio.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "audio/frontend/vrb_audio_local.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_request_log.h"
#include "audio/middleware/osqf.h"
#include "engine/math/Random.h"
#include "game/layout/FNScene.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"

using ov::_sRandom;
using ov::_sSerial::_sVector3d;
using vrbaudio::gates;
using vrbaudio::sheetMismatch;
using vrbaudio::sounding;

testSound* test_sound = nullptr;
// Frames for which a cue just started refuses another request of itself. With 4, the frame passes
// list it at 4, 3, 2 and 1, and the fifth lists it at 0, which admit lets through; a cue that
// stops earlier drops out of the table at once.
s32 debug_limit_same_cue = 4;
// Counts the frames in which the request budget was used up.
s32 counter_limit_request = 0;
// Wet send given to positional requests only; all zero until setSoundEffectPriset stores a level.
OrvAuPlyOutputParameter_Obj wet_test = {};
// Preset that test_sound_exec writes to effect slot 0 every frame, so a change here is heard from
// the next frame on.
s32 wet_type = 3;
s32 debug_cue_id = 0;

namespace {

// Effect slot 0 as the synthesiser numbers it, and its preset property.
constexpr s32 kFxSlot0 = 10;
constexpr u32 kFxPresetProperty = 2;
constexpr s32 kFrontEndPreset = 9;
constexpr int kPresetLast = 25;
// The cues a sound restart leaves playing (cues 0 to 2 of sheet 15).
constexpr u32 kRestartKeepFirst = 0x1F010F00u;
constexpr u32 kRestartKeepLast = 0x1F010F02u;
// Handle ids: the slot in the low five bits, the generation above.
constexpr int kSlotBits = 5;
// find_handle and free_handle take the slot with a mask of kHandleMax - 1, which needs a power of
// two that matches the slot bits.
static_assert(testSound::kHandleMax == 1 << kSlotBits);
// 26 bits of generation and 5 of slot make 31, so an id never turns negative as an s32.
constexpr u32 kGenerationMask = (1u << (31 - kSlotBits)) - 1;

// Gunshots: the cue added to the player's base for each band of the aim
// (upper bounds exclusive), and whether the drawn bit is added.
struct GunBand {
  int below;
  u32 cue;
  bool drawn;
};
// The first band whose bound lies above the aim wins. An aim of 175 passes 50 and 150 and stops at
// 200: cue 1 plus the drawn bit, so player 0 gets 0x020A0601 or 0x020A0602.
constexpr GunBand kGunBands[] = {
    {50, 0, false},  {150, 0, true}, {200, 1, true}, {250, 2, true}, {450, 3, true},
    {550, 4, false}, {750, 4, true}, {850, 5, true}, {950, 6, true}, {INT_MAX, 7, false},
};
constexpr u32 kGunBase[2] = {0x020A0600u, 0x020B1200u};  // sheets 6 and 18

// The scene gate: forced requests pass, others only while a story-scene
// player exists and is idle.
bool sceneGate(bool force) { return force || (g_pFNScene != nullptr && g_pFNScene->m_bIdle); }

}  // namespace

void vrbaudio::sheetMismatch(int sheet) { g_dbgConsole.errPrintf("no match [cuesheet_no:%3d]\n", sheet); }

// Force skips the scene gate alone; the debug menu and the advertise setting still hold. A true
// answer also proves that test_sound is not null, which the callers depend on.
bool vrbaudio::gates(bool force) {
  return test_sound != nullptr && vrb_sound_debug_menu_se() && IsAdvertise_Sound() && sceneGate(force);
}

testSound::testSound() {
  for (SameCue& e : m_sameCue) e = {kCueNone, 0};
  s32 preset = kFrontEndPreset;
  // Written once here; since wet_type goes back to 3, the first frame step replaces this preset.
  orvAu_SetEffectParameter_TALLFORGE(kFxSlot0, kFxPresetProperty, &preset, sizeof preset);
  wet_type = 3;
}

// Every player is stopped before any is destroyed, and the sheets go last because the players play
// from them. The second loop ends because free_handle unlinks the head each time.
testSound::~testSound() {
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) {
    for (int i = 0; i < h->m_iPlayerNum; i++) orvAuPly_Stop(h->m_pPlayer[i].m_pPlayer);
    h->m_iFlags = (h->m_iFlags & ~AU_HANDLE_KEEP) | AU_HANDLE_RELEASED | AU_HANDLE_ONESHOT;
  }
  while (m_pHandleList != nullptr) free_handle(m_pHandleList);
  if (m_pLoadFs != nullptr) OSQF_Close(m_pLoadFs);
  m_pLoadFs = nullptr;
  for (AUCuesheet& slot : m_cuesheet) slot.clear();
}

// The same-cue table is rebuilt before the handles run, so that replayed footsteps add to the
// fresh table. The budget closes last, so it covers the requests made since the previous frame as
// well as those footsteps.
void testSound::test_sound_exec() {
  update_seat_angle();
  load_step();
  rebuild_same_cue();
  exec_handles();
  s32 preset = wet_type;
  orvAu_SetEffectParameter_TALLFORGE(kFxSlot0, kFxPresetProperty, &preset, sizeof preset);
  update_budget();
}

// Handles -------------------------------------------------------------------

AudioHandle* testSound::create_handle(int n) {
  int live = 0;
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) live++;
  // At least one player is required, as the rest of the code reads player 0 without asking.
  if (live >= kHandleMax || n < 1) return nullptr;
  int slot = 0;
  while (slot < kHandleMax && m_pSlot[slot] != nullptr) slot++;
  if (slot == kHandleMax) return nullptr;

  AudioHandle* h = new AudioHandle{};
  if (h == nullptr) return nullptr;
  h->m_pPlayer.reset(new AUPlayer[static_cast<size_t>(n)]);
  if (h->m_pPlayer == nullptr) {
    delete h;
    return nullptr;
  }
  h->m_iPlayerNum = n;
  for (int i = 0; i < n; i++) {
    AUPlayer& p = h->m_pPlayer[i];
    p = AUPlayer{};
    p.m_vPos = _sVector3d::zero;
    p.m_pPlayer = orvAuPly_Create(nullptr);
    p.m_iPanMode = AU_PAN_NONE;
    p.m_uCueId = kCueNone;
    p.m_iFrameCount = -1;
  }
  // Only a missing first player refuses the handle; later ones may stay null, hence the null test
  // in free_handle. The clean-up is done by hand because the handle is not in the list yet and
  // free_handle would not find it.
  if (h->m_pPlayer[0].m_pPlayer == nullptr) {
    for (int i = 1; i < n; i++)
      if (h->m_pPlayer[i].m_pPlayer != nullptr) orvAuPly_Destroy(h->m_pPlayer[i].m_pPlayer);
    delete h;
    return nullptr;
  }
  add_created(h, slot);
  return h;
}

void testSound::add_created(AudioHandle* h, int slot) {
  // A new generation for each use makes old ids of the slot stale. With a stored generation of 0,
  // slot 3 gives 1 << 5 | 3 = 35, and its next use 67. Zero is skipped on wrap-around, since slot
  // 0 would then get id 0, which means failure.
  u32 generation = (m_uGeneration[slot] + 1) & kGenerationMask;
  if (generation == 0) generation = 1;
  m_uGeneration[slot] = generation;
  h->m_iId = static_cast<s32>(generation << kSlotBits | static_cast<u32>(slot));
  h->m_iFlags = 0;
  h->m_pNext = m_pHandleList;
  m_pHandleList = h;
  m_pSlot[slot] = h;
}

// Answers null for an id whose handle was freed, even if its slot is in use again, because the
// whole id is compared and not just the slot.
AudioHandle* testSound::find_handle(s32 id) const {
  if (id <= 0) return nullptr;
  AudioHandle* h = m_pSlot[id & (kHandleMax - 1)];
  return h != nullptr && h->m_iId == id ? h : nullptr;
}

// Unlinks, empties the slot, then destroys the players. A loop over the list must read m_pNext
// before calling this; a handle that is not in the list is left alone.
void testSound::free_handle(AudioHandle* handle) {
  for (AudioHandle** link = &m_pHandleList; *link != nullptr; link = &(*link)->m_pNext) {
    if (*link != handle) continue;
    *link = handle->m_pNext;
    m_pSlot[handle->m_iId & (kHandleMax - 1)] = nullptr;
    for (int i = 0; i < handle->m_iPlayerNum; i++)
      if (handle->m_pPlayer[i].m_pPlayer != nullptr) orvAuPly_Destroy(handle->m_pPlayer[i].m_pPlayer);
    delete handle;
    return;
  }
}

// Requests ------------------------------------------------------------------

u32 testSound::get_random_cue(u32 id) const {
  // The sheet indexes the table unchecked, so the caller must have tested its range first.
  if ((id & kCueRandomBit) == 0) return id;
  const RandomCueSheet& sheet = RandomCueTable[static_cast<size_t>(cueSheetOf(id))];
  for (int i = 0; i < sheet.count; i++) {
    const RandomCueGroup& g = sheet.group[i];
    if (g.id == id) return g.member[_sRandom::getRandMT_U32() % g.count];
  }
  // No group carries this id, so it is used as it stands.
  return id;
}

// Expects a resolved cue with a sheet number in range. Refuses it while its sheet is not loaded,
// when the frame's budget is spent, or while the same cue still has frames to wait.
bool testSound::admit(u32 id) const {
  if (m_cuesheet[cueSheetOf(id)].m_pSheet == nullptr) return false;
  if (m_iRequestCount >= m_iRequestLimit) return false;
  for (int i = 0; i < m_iSameCueNum; i++)
    if (m_sameCue[i].id == id && m_sameCue[i].frames != 0) return false;
  return true;
}

void testSound::append_same_cue(u32 id) {
  // Entered at once, so a second request in the same frame is already refused. When the table is
  // full the cue is left out and not held back.
  if (m_iSameCueNum < kSameCueMax) m_sameCue[m_iSameCueNum++] = {id, debug_limit_same_cue};
}

bool testSound::resolve_and_admit(u32 id, u32* cue) {
  const int sheet = cueSheetOf(id);
  // Must come before get_random_cue and admit, which both index by sheet.
  if (sheet > kCueSheetLast) {
    sheetMismatch(sheet);
    return false;
  }
  *cue = get_random_cue(id);
  // The drawn member is tested, not the group's id, so two requests for one group can both pass if
  // they draw different members.
  if (!admit(*cue)) {
    if (m_bDebugLog && g_pSound != nullptr && g_pSound->m_bDebugDisp)
      g_dbgConsole.printf("request limit. sorry[%08x:%08x]\n", id, *cue);
    return false;
  }
  return true;
}

// Admission comes first, so a refused request takes no slot. Null means either refusal or no free
// handle, and neither uses up budget.
AudioHandle* testSound::admitted_handle(u32 id, u32* cue) {
  return resolve_and_admit(id, cue) ? create_handle(1) : nullptr;
}

bool testSound::request_add_base(u32 id) {
  u32 cue = id;
  AudioHandle* h = admitted_handle(id, &cue);
  if (h == nullptr) return false;
  AUPlayer& p = h->m_pPlayer[0];
  const int sheet = cueSheetOf(cue);
  orvAuPly_PlayCue(p.m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(cue));
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  p.m_iSameCueFrames = debug_limit_same_cue;
  p.m_iPanMode = AU_PAN_NONE;
  p.m_iSheet = sheet;
  p.m_uCueId = cue;
  // The caller gets no id; exec_handles frees the handle once it falls silent.
  h->m_iFlags = AU_HANDLE_ONESHOT;
  append_same_cue(cue);
  m_iRequestCount++;
  return true;
}

s32 testSound::request3d_add_base(u32 id, const _sVector3d& position, bool keep, s32 panMode, bool track) {
  u32 cue = id;
  AudioHandle* h = admitted_handle(id, &cue);
  if (h == nullptr) return 0;
  AUPlayer& p = h->m_pPlayer[0];
  const int sheet = cueSheetOf(cue);
  p.m_uCueId = cue;
  p.m_iSheet = sheet;
  p.m_vPos = position;
  p.m_iPanMode = panMode;
  // Panned before the cue starts, so that it begins at its place.
  pan_by_mode(&p);
  p.m_bTrack = track;
  p.m_iFrameCount = -1;
  orvAuPly_PlayCue(p.m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(cue));
  orvAuPly_SetWetSendLevel(p.m_pPlayer, &wet_test);
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  // A kept handle is not freed when it falls silent, so its id stays valid for the caller.
  h->m_iFlags = keep ? AU_HANDLE_KEEP : AU_HANDLE_ONESHOT;
  p.m_iSameCueFrames = debug_limit_same_cue;
  append_same_cue(cue);
  m_iRequestCount++;
  return h->m_iId;
}

void testSound::stop_same_id(u32 id) {
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) {
    if (h->m_iFlags & AU_HANDLE_RELEASED) continue;
    for (int i = 0; i < h->m_iPlayerNum; i++)
      if (h->m_pPlayer[i].m_uCueId == id) orvAuPly_Stop(h->m_pPlayer[i].m_pPlayer);
  }
}

// Stops ---------------------------------------------------------------------

void testSound::stop_all() {
  // Kept sounds stop too. Handles stay in the list; the next frame pass frees the silent
  // one-shots.
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext)
    for (int i = 0; i < h->m_iPlayerNum; i++) orvAuPly_Stop(h->m_pPlayer[i].m_pPlayer);
}

void testSound::stop_cue_id(u32 id, bool includeKept) {
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) {
    if ((h->m_iFlags & AU_HANDLE_KEEP) && !includeKept) continue;
    for (int i = 0; i < h->m_iPlayerNum; i++) {
      const AUPlayer& p = h->m_pPlayer[i];
      // Only the low 16 bits count, the sheet and the cue number, so the flag bits above them may
      // differ.
      if (p.m_uCueId != kCueNone && (p.m_uCueId & 0xFFFF) == (id & 0xFFFF)) orvAuPly_Stop(p.m_pPlayer);
    }
  }
}

// Unlike stop_cue_id, this stops kept sounds as well.
void testSound::stop_cuesheet(int sheet) {
  if (sheet > kCueSheetLast) return;
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) {
    for (int i = 0; i < h->m_iPlayerNum; i++) {
      const AUPlayer& p = h->m_pPlayer[i];
      if (p.m_uCueId != kCueNone && cueSheetOf(p.m_uCueId) == sheet) orvAuPly_Stop(p.m_pPlayer);
    }
  }
}

void testSound::sound_restart() {
  AudioHandle* next = nullptr;
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = next) {
    next = h->m_pNext;
    const AUPlayer& first = h->m_pPlayer[0];
    const s32 status = orvAuPly_GetStatus(first.m_pPlayer);
    // The full id is compared here, flag bits included, and the cue must still be in status 1 or
    // 2.
    if ((status == 1 || status == 2) && first.m_uCueId >= kRestartKeepFirst && first.m_uCueId <= kRestartKeepLast)
      continue;
    for (int i = 0; i < h->m_iPlayerNum; i++)
      if (sounding(orvAuPly_GetStatus(h->m_pPlayer[i].m_pPlayer))) orvAuPly_Stop(h->m_pPlayer[i].m_pPlayer);
    // Kept handles are freed too, so ids held by callers no longer resolve.
    free_handle(h);
  }
}

// The frame pass ------------------------------------------------------------

void testSound::rebuild_same_cue() {
  m_iSameCueNum = 0;
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = h->m_pNext) {
    AUPlayer& p = h->m_pPlayer[0];
    p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
    // Only the first player of a handle stands for it here.
    if ((p.m_iStatus == 1 || p.m_iStatus == 2) && m_iSameCueNum < kSameCueMax)
      m_sameCue[m_iSameCueNum++] = {p.m_uCueId, p.m_iSameCueFrames};
  }
}

void testSound::exec_handles() {
  AudioHandle* next = nullptr;
  for (AudioHandle* h = m_pHandleList; h != nullptr; h = next) {
    next = h->m_pNext;
    bool active = false;
    for (int i = 0; i < h->m_iPlayerNum; i++) {
      AUPlayer& p = h->m_pPlayer[i];
      p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);

      bool step = false;
      // Adds up the distance moved and steps once per m_fFootStep. With a step of 10 and a move of
      // 4 the sums are 4, 8 and 12: the third frame steps and carries 2 over. The carry is capped
      // at one step, so a large jump cannot queue a run of them.
      if (p.m_fFootStep != 0 && !(h->m_iFlags & AU_HANDLE_ONESHOT) && !g_bContinuePause) {
        const f32 sum = p.m_fFootAccum + p.m_fFootMove;
        if (sum >= p.m_fFootStep) {
          step = true;
          p.m_fFootAccum = std::min(p.m_fFootStep, sum - p.m_fFootStep);
        } else {
          p.m_fFootAccum = sum;
        }
      }

      p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
      if (sounding(p.m_iStatus)) {
        active = true;
        // The count starts at -1, as the request has just panned: the first sounding frame raises
        // it to 0, and re-panning comes on the second, sixth and tenth. Player 0's flag decides
        // for all players of the handle.
        if (h->m_pPlayer[0].m_bTrack && p.m_iFrameCount >= 0 && p.m_iFrameCount % 4 == 0) pan_by_mode(&p);
        p.m_iFrameCount++;
        if (p.m_iSameCueFrames != 0) p.m_iSameCueFrames--;
      }

      // Only kept sounds wait through the continue pause; one-shots play on.
      if (g_bContinuePause) {
        if ((h->m_iFlags & AU_HANDLE_KEEP) && !orvAuPly_IsPaused(p.m_pPlayer)) orvAuPly_Pause(p.m_pPlayer, 1);
      } else if (orvAuPly_IsPaused(p.m_pPlayer)) {
        orvAuPly_Pause(p.m_pPlayer, 0);
      }

      // Starting a sound after active was worked out is harmless, because only handles that are
      // not one-shot can step and the release below skips those.
      if (step && vrb_sound_debug_menu_se()) {
        h->m_pPlayer[0].m_iFrameCount = -1;
        replay(&p);
      }
    }
    if (!active && (h->m_iFlags & AU_HANDLE_ONESHOT)) free_handle(h);
  }
}

// Does not ask admit, so a footstep plays even with the budget spent, yet it counts against the
// budget and holds back other requests for its cue.
void testSound::replay(AUPlayer* p) {
  pan_by_mode(p);
  const int sheet = cueSheetOf(p->m_uCueId);
  if (sheet > kCueSheetLast) {
    sheetMismatch(sheet);
    return;
  }
  // After the sheets were deleted a step has nothing left to play.
  if (m_cuesheet[sheet].m_pSheet == nullptr) return;
  orvAuPly_PlayCue(p->m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(p->m_uCueId));
  p->m_iStatus = orvAuPly_GetStatus(p->m_pPlayer);
  p->m_iSameCueFrames = debug_limit_same_cue;
  append_same_cue(p->m_uCueId);
  m_iRequestCount++;
}

void testSound::update_budget() {
  // A frame that reaches the limit cuts it to kRequestBudgetAfterLimit; each frame that stays
  // below raises it by one until kRequestBudget is regained.
  if (m_iRequestCount >= m_iRequestLimit) {
    m_iRequestLimit = kRequestBudgetAfterLimit;
    counter_limit_request++;
  } else if (m_iRequestLimit < kRequestBudget) {
    m_iRequestLimit++;
  }
  m_iRequestCount = 0;
}

// Free functions ------------------------------------------------------------

void vrbAudioInit() {
  if (test_sound == nullptr) test_sound = new testSound;
}

void vrbAudioFinish() {
  delete test_sound;
  test_sound = nullptr;
}

void vrbAudioExec() {
  if (test_sound != nullptr) test_sound->test_sound_exec();
}

bool IsAdvertise_Sound() { return !bEvasin && IsAdvertiseSound(); }

bool vrbAudio_request_add_base(vud::ULong id, vud::ULong, bool force) {
  // Logged ahead of the checks, so refused requests show up too.
  vrbRequestLog_cue("vrbAudio_request_add_base", static_cast<u32>(id));
  const u32 cue = id;
  if (test_sound == nullptr) return false;
  // Cues for all speakers take the positional path with a zero position.
  if (isAllSpeakerCue(cue)) {
    if (!gates(force)) return false;
    return test_sound->request3d_add_base(cue, _sVector3d::zero, false, AU_PAN_3D, false) != 0;
  }
  if (!gates(force)) return false;
  // The sheet check of the request itself reports a bad sheet.
  if ((cue & kCueRestartBit) && cueSheetOf(cue) <= kCueSheetLast) test_sound->stop_same_id(cue);
  return test_sound->request_add_base(cue);
}

bool vrbAudio_request3d_add_base(vud::ULong id, vud::ULong word, const _sVector3d& position, bool force, bool track) {
  // The second argument has no effect beyond this log entry.
  vrbRequestLog_cue3d("vrbAudio_request3d_add_base", static_cast<u32>(id), position, static_cast<float>(word),
                      force ? 1.0f : 0.0f, track ? 1.0f : 0.0f);
  if (!gates(force)) return false;
  return test_sound->request3d_add_base(id, position, false, AU_PAN_3D, track) != 0;
}

void vrbAudio_request_add_gun_ics(int aim, int player) {
  vrbRequestLog_cue("vrbAudio_request_add_gun_ics", static_cast<u32>(aim));
  // Drawn before the gate, so the random sequence advances even when the shot is not played.
  const u32 drawn = _sRandom::getRandMT_U32() & 1;
  if (player == 0 && !IsAdvertise_Sound()) return;
  const GunBand* band = kGunBands;
  while (aim >= band->below && band + 1 < std::end(kGunBands)) band++;
  const u32 cue = kGunBase[player == 0 ? 0 : 1] + band->cue + (band->drawn ? drawn : 0);
  vrbAudio_request_add_base(cue, 0, false);
}

void vrbAudio_stop_all() {
  vrbRequestLog_args("vrbAudio_stop_all", 0, nullptr);
  if (test_sound != nullptr) test_sound->stop_all();
}

void test_audio_stop_cue_id(vud::ULong id, bool includeKept) {
  if (test_sound != nullptr) test_sound->stop_cue_id(id, includeKept);
}

void test_audio_stop_cuesheet(int sheet) {
  vrbRequestLog_args("test_audio_stop_cuesheet", static_cast<u32>(sheet), nullptr);
  if (test_sound != nullptr) test_sound->stop_cuesheet(sheet);
}

void vrbAudio_sound_restart() {
  if (test_sound != nullptr) test_sound->sound_restart();
}

// A preset above 25 answers 0 and changes nothing. A negative level keeps the present wet send;
// any other reaches positional sounds requested from then on, not those already playing.
int setSoundEffectPriset(vud::Long preset, float level) {
  vrbRequestLog_args("setSoundEffectPriset", static_cast<u32>(preset), nullptr, level);
  if (preset > kPresetLast) return 0;
  if (level >= 0.0f) wet_test.level[0] = level;
  return 1;
}
