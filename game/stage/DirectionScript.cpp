// The direction script: per event id, an ordered table of entries, read by
// one interpreter. An entry is a direction of one kind with its set-up
// values (delay and end in seconds, end being the stored life), a
// condition it needs, or an immediate action performed while the event
// fires. Events and their contents are data; what the interpreter does with
// each kind is in makeEntry.
#include <algorithm>
#include <iterator>
#include <span>

#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Player.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"
#include "game/stage/DirectionScript.h"

u8 g_bChangeSeat = 1;

const __dir_sound_data dir_sound_data_stage2_boat[1] = {{39, 1}};
const __dir_sound_data dir_sound_data_stage2_crash[3] = {{40, 6}, {41, 6}, {42, 6}};
const __dir_sound_data dir_sound_data_stage3_waterfall[2] = {{147, 0}, {148, 1}};
const __dir_sound_data dir_sound_data_stage3_side[2] = {{61, 4}, {62, 5}};
const __dir_sound_data dir_sound_data_stage3_water[2] = {{147, 0}, {148, 1}};

// By story-scene number.
const s32 scene_direction[kSceneDirections] = {
      1,   2,   3,  -1,   4,  -1,  -1,  -1,  -1,  -1,  // 0-9
     -1,  -1,  -1,  -1,  33,  -1,  -1,  -1,  43,  -1,  // 10-19
     44,  45,  47,  -1,  55,  71,  -1,  -1,  -1,  -1,  // 20-29
     -1,  -1,  -1,  72,  -1,  -1,  73,  82,  83,  -1,  // 30-39
     98, 107,  -1,  -1, 118, 126, 129, 130, 138,  -1,  // 40-49
     -1, 139,  -1, 140, 162,  -1, 164,  -1, 168,  -1,  // 50-59
     -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 60-69
    173, 173,  -1, 156,  -1,  -1,  -1,  -1,  -1,  -1,  // 70-79
     -1,  -1,  -1,  -1,  -1, 174, 175,  -1,  -1,  -1,  // 80-89
     -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 90-99
     -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 100-109
     -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 110-117
};

int getSceneDirection(int scene) { return scene >= 0 && scene < kSceneDirections ? scene_direction[scene] : -1; }

namespace {

// The entry kinds, in the script's notation.
enum class Kind : u8 {
  Line,       // L n: subtitle line n of "serihu.fnr"
  Voice,      // V n: voice file n of the voice table
  VoiceFile,  // V "name" (V! "name": forced)
  Layout,     // F "name": a whole layout file
  Seat,       // S c(p1, p2, p3)
  Air,        // A type/time
  Ude,        // U1, U2, Uv: arm or vehicle animation request
  Path,       // P "file" length
  Target,     // T(x, y, z; A, B)
  Cue,        // Q id
  Action,     // Act n
  Call,       // f(): outside the chain
  Call2,      // f()!: in the chain
  AudioEnv,   // an environment cue (cue, type, start frames, x, z)
  Run,        // an immediate action
};

// Conditions of an entry, evaluated when the event fires.
enum class When : u8 { Always, JP, EN, Screen43, Wide, R0, R1, R2, R3, InGame, SceneEnded, P2State3, SeatChange, NoResult };

constexpr u8 kForce = 1;   // V!: the voice request's force flag
constexpr u8 kEnd0 = 2;    // a path whose end flag is clear
constexpr u8 kAttach = 4;  // a path placed by the current area

struct SEntry {
  Kind kind;
  When when = When::Always;
  s32 n = 0;                 // line, voice, command, blow type, mode, cue, sequence
  s32 p[3] = {};             // parameters; for Ude p is (a1, a2, a3)
  s32 target = 0;            // Ude: 0 player 1, 1 player 2, 2 the vehicle
  const char* name = nullptr;
  f32 delay = 0.0f;
  f32 end = 0.0f;            // the stored life; a path's length
  f32 v[3] = {};             // a target point; an environment cue's x and z in v[0], v[2]
  void (*fn)() = nullptr;
  u8 flags = 0;
};

// The notation as constructors.
constexpr SEntry L(s32 n, f32 delay, f32 end) { return {.kind = Kind::Line, .n = n, .delay = delay, .end = end}; }
constexpr SEntry V(s32 n, f32 delay, f32 end) { return {.kind = Kind::Voice, .n = n, .delay = delay, .end = end}; }
constexpr SEntry V(const char* name, f32 delay, f32 end, u8 flags = 0) {
  return {.kind = Kind::VoiceFile, .name = name, .delay = delay, .end = end, .flags = flags};
}
constexpr SEntry F(const char* name, f32 delay, f32 end, When when = When::Always) {
  return {.kind = Kind::Layout, .when = when, .name = name, .delay = delay, .end = end};
}
constexpr SEntry S(s32 command, s32 p1, s32 p2, s32 p3, f32 delay) {
  return {.kind = Kind::Seat, .n = command, .p = {p1, p2, p3}, .delay = delay};
}
constexpr SEntry A(s32 type, s32 time, f32 delay) { return {.kind = Kind::Air, .n = type, .p = {time}, .delay = delay}; }
constexpr SEntry U1(s32 mode, s32 a1, s32 a2, s32 a3, f32 delay) {
  return {.kind = Kind::Ude, .n = mode, .p = {a1, a2, a3}, .target = 0, .delay = delay};
}
[[maybe_unused]] constexpr SEntry U2(s32 mode, s32 a1, s32 a2, s32 a3, f32 delay) {
  return {.kind = Kind::Ude, .n = mode, .p = {a1, a2, a3}, .target = 1, .delay = delay};
}
[[maybe_unused]] constexpr SEntry Uv(s32 mode, s32 a1, f32 delay) {
  return {.kind = Kind::Ude, .n = mode, .p = {a1, 0, 0}, .target = 2, .delay = delay};
}
[[maybe_unused]] constexpr SEntry T(f32 x, f32 y, f32 z, s32 a, s32 b, f32 delay, f32 end) {
  return {.kind = Kind::Target, .n = a, .p = {b}, .delay = delay, .end = end, .v = {x, y, z}};
}
[[maybe_unused]] constexpr SEntry Q(u32 cue, f32 delay, f32 end) {
  return {.kind = Kind::Cue, .n = static_cast<s32>(cue), .delay = delay, .end = end};
}
[[maybe_unused]] constexpr SEntry Act(s32 sequence, f32 delay, f32 end) {
  return {.kind = Kind::Action, .n = sequence, .delay = delay, .end = end};
}
constexpr SEntry P(const char* file, f32 length, f32 delay, u8 flags = 0) {
  return {.kind = Kind::Path, .name = file, .delay = delay, .end = length, .flags = flags};
}
constexpr SEntry Call(void (*fn)(), f32 delay) { return {.kind = Kind::Call, .delay = delay, .fn = fn}; }
constexpr SEntry Call2(void (*fn)(), f32 delay) { return {.kind = Kind::Call2, .delay = delay, .fn = fn}; }
constexpr SEntry AudioEnv(u32 cue, s32 type, s32 startFrames, f32 x, f32 z) {
  return {.kind = Kind::AudioEnv, .n = static_cast<s32>(cue), .p = {type, startFrames}, .v = {x, 0.0f, z}};
}
constexpr SEntry Run(void (*fn)()) { return {.kind = Kind::Run, .fn = fn}; }

// Immediate actions.
void openingStream() { test_request_omq("sp_st1_opening.omq", 0); }
void bossMode() { g_PlayerBossMode = 1; }
void stopMusic() { test_stop_bgm(); }

// Opening of stage 1.
constexpr SEntry kEvent0[] = {
    Run(openingStream),
    S(17, 2, 3, -1, 0.0f),
    L(460, 0.0f, 1.24f),
    L(461, 1.54f, 2.08f),
    L(462, 2.58f, 4.21f),
    L(463, 5.32f, 8.06f),
    L(464, 9.05f, 11.21f),
    F("mn_spray02.fnr", 9.33333f, 109.33333f),
    A(4, 120, 9.33333f),
    S(4, 0, 0, 0, 10.6f),
    P("si_cam_sp_opening_a.ixo", 680.0f, 0.0f),
    L(410, 11.22f, 12.02f),
    V("RIK_SP_005.osq", 11.22f, 12.02f),
    F("ok_sp_sen_hosoku1.fnr", 12.1f, 14.1f, When::JP),
    F("ok_sp_English_sen_hosoku1.fnr", 12.1f, 14.1f, When::EN),
    L(496, 12.1f, 13.1f),
    V(496, 12.1f, 13.1f),
};

// Entrance of the frog boss.
constexpr SEntry kEvent76[] = {
    Call(PlayerToHarrok, 0.0f),
    Call(PlayerReturnHarrok, 6.7f),
    U1(6, 30, 0, 0, 0.9f),
    L(63, 0.7f, 2.7f),
    V(63, 0.7f, 2.7f),
    AudioEnv(68428552, 1, 120, 100.0f, 0.0f),
    L(198, 3.0f, 4.0f),
    V(198, 3.0f, 4.0f),
    Run(bossMode),
    Call(PlayerGunset, 6.5f),
    S(2, 0, 0, 0, 3.0f),
    S(1, 0, 0, 0, 3.5f),
};

// Good ending.
constexpr SEntry kEvent174[] = {
    Run(stopMusic),
    L(491, 1.18f, 4.38f),
    L(492, 6.43f, 8.23f),
    L(395, 13.42f, 19.28f),
    L(396, 19.29f, 22.01f),
    L(259, 22.02f, 23.2f),
    S(7, 0, 1, 30, 1.26667f),
    S(7, 2, 1, 60, 4.53333f),
    A(4, 60, 4.53333f),
    S(9, 2, 19, 0, 8.66667f),
    A(1, 127, 18.9f),
    L(440, 26.0f, 29.0f),
    V("MIR_SP_110_A.osq", 26.0f, 29.0f, kForce),
    Call2(SetSpecialGoodEnding, 24.483f),
};

// Bad ending.
constexpr SEntry kEvent175[] = {
    Run(stopMusic),
    L(493, 1.1f, 1.46f),
    L(494, 2.32f, 4.19f),
    L(495, 5.35f, 7.43f),
    L(395, 13.38f, 19.28f),
    L(396, 19.29f, 21.19f),
    L(437, 21.17f, 24.29f),
    S(7, 2, 1, 60, 1.23333f),
    S(7, 0, 1, 60, 13.81667f),
    A(1, 128, 18.9f),
    L(502, 26.0f, 30.0f),
    V("GDE_SP_057_A.osq", 26.0f, 30.0f, kForce),
    Call2(SetSpecialBadEnding, 24.483f),
};

constexpr int kEvents = 177;  // ids 0 to 176

struct SEvent {
  s32 id;
  std::span<const SEntry> entries;
};
constexpr SEvent kScript[] = {
    {0, kEvent0},
    {76, kEvent76},
    {174, kEvent174},
    {175, kEvent175},
};

// What the conditions read, taken once per fire.
struct FireState {
  int reaction = -1;  // the teamwork code, computed when first asked
  int teamwork() {
    if (reaction < 0) reaction = g_GetPlayerAISHOU();
    return reaction;
  }
};

bool holds(When when, FireState& fire) {
  switch (when) {
    case When::Always: return true;
    case When::JP: return acpSystem::getRegion() == 1;
    case When::EN: return acpSystem::getRegion() != 1;
    case When::Screen43: return g_iScreenMode != 0;
    case When::Wide: return g_iScreenMode == 0;
    case When::R0: return fire.teamwork() == 0;
    case When::R1: return fire.teamwork() == 1;
    case When::R2: return fire.teamwork() == 2;
    case When::R3: return fire.teamwork() == 3;
    case When::InGame: return g_pCoin != nullptr && g_pCoin->flag;
    case When::SceneEnded: return g_pFNScene != nullptr && g_pFNScene->m_bSceneEnd;
    case When::P2State3: return g_pPlayer2 != nullptr && g_pPlayer2->status == acpPlayer::STATUS_PLAY;
    case When::SeatChange: return g_bChangeSeat != 0;
    case When::NoResult:
      return g_pActionSequence != nullptr && g_pActionSequence->getResult() == vrbActionSequence::kNoResult;
  }
  return false;
}

void makeEntry(const SEntry& e) {
  const f32 duration = e.end - e.delay;
  switch (e.kind) {
    case Kind::Line:
    case Kind::Layout: {
      auto* d = new TDirectionFenwirth(e.kind == Kind::Line ? "serihu.fnr" : e.name, duration, e.delay,
                                       e.kind == Kind::Line ? e.n : 0, 0, 0);
      d->m_clock.life = e.end;
      break;
    }
    case Kind::Voice:
    case Kind::VoiceFile: {
      auto* d = new TDirectionSound;
      d->initSubtitle(e.kind == Kind::Voice ? vrbSoundGetOSQFileName(e.n) : e.name, duration, e.delay);
      d->m_clock.life = e.end;
      d->m_bForce = (e.flags & kForce) != 0;
      break;
    }
    case Kind::Seat: (new TDirectionSeat)->initSubtitle(e.n, e.p[0], e.p[1], e.p[2], e.delay); break;
    case Kind::Air: (new TDirectionAir)->initSubtitle(e.n, e.p[0], e.delay); break;
    case Kind::Ude: {
      auto* d = new TDirectionUdeAnim;
      if (!d->initSubtitle(e.target, e.n, e.p[0], e.p[1], e.p[2], e.delay)) d->terminate();
      break;
    }
    case Kind::Path: {
      auto* d = new TDirectionCamera(TDirectionCamera::MODE_PATH, e.end, e.delay, true, (e.flags & kEnd0) == 0);
      d->setSplineFile(e.name);
      if ((e.flags & kAttach) != 0) d->setAttachField(true);
      break;
    }
    case Kind::Target: {
      auto* d = new TDirectionCamera(TDirectionCamera::MODE_TARGET, duration, e.delay, false, true);
      const ov::_sSerial::_sVector3d point{e.v[0], e.v[1], e.v[2]};
      d->setTargetCam(&point, e.n, e.p[0]);
      d->m_clock.life = e.end;
      break;
    }
    case Kind::Cue: {
      auto* d = new TDirectionAudio;
      d->initSubtitle(e.n, duration, e.delay);
      d->m_clock.life = e.end;
      break;
    }
    case Kind::Action: {
      auto* d = new TDirectionAction;
      d->initSubtitle(e.n, duration, e.delay);
      d->m_clock.life = e.end;
      break;
    }
    case Kind::Call: new TDirectionCall(e.delay, e.fn); break;
    case Kind::Call2: (new TDirectionCall2)->initSubtitle(e.delay, e.fn); break;
    case Kind::AudioEnv: new TDirectionAudioEnv(static_cast<u32>(e.n), e.p[0], e.p[1], e.v[0], e.v[2]); break;
    case Kind::Run:
      if (e.fn != nullptr) e.fn();
      break;
  }
}

}  // namespace

void new_DirectionStageEvent(int id) {
  if (id == -1) {
    TDirection::AllClear();
    return;
  }
  if (id < 0 || id >= kEvents) return;
  const auto* event = std::find_if(std::begin(kScript), std::end(kScript), [id](const SEvent& e) { return e.id == id; });
  if (event == std::end(kScript)) return;
  FireState fire;
  for (const SEntry& entry : event->entries) {
    if (holds(entry.when, fire)) makeEntry(entry);
  }
}
