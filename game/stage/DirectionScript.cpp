// The direction script: per event id, an ordered table of entries, read by
// one interpreter. An entry is a direction of one kind with its set-up
// values (delay and end in seconds, end being the stored life, or the
// event's clock, DirectionScriptLocal.h), the conditions it needs, or an
// immediate action performed while the event fires. Events and their
// contents are data; what the interpreter does with each kind is in
// makeEntry.
#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Player.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/DirectionScriptLocal.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"

u8 g_bChangeSeat = 1;

const __dir_sound_data dir_sound_data_stage2_boat[1] = {{39, 1}};
const __dir_sound_data dir_sound_data_stage2_crash[3] = {{40, 6}, {41, 6}, {42, 6}};
const __dir_sound_data dir_sound_data_stage3_waterfall[2] = {{147, 0}, {148, 1}};
const __dir_sound_data dir_sound_data_stage3_side[2] = {{61, 4}, {62, 5}};
const __dir_sound_data dir_sound_data_stage3_water[2] = {{147, 0}, {148, 1}};

// By story-scene number.
const s32 scene_direction[kSceneDirections] = {
    1,   2,   3,  -1,  4,   -1,  -1,  -1,  -1,  -1,  // 0-9
    -1,  -1,  -1, -1,  33,  -1,  -1,  -1,  43,  -1,  // 10-19
    44,  45,  47, -1,  55,  71,  -1,  -1,  -1,  -1,  // 20-29
    -1,  -1,  -1, 72,  -1,  -1,  73,  82,  83,  -1,  // 30-39
    98,  107, -1, -1,  118, 126, 129, 130, 138, -1,  // 40-49
    -1,  139, -1, 140, 162, -1,  164, -1,  168, -1,  // 50-59
    -1,  -1,  -1, -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 60-69
    173, 173, -1, 156, -1,  -1,  -1,  -1,  -1,  -1,  // 70-79
    -1,  -1,  -1, -1,  -1,  174, 175, -1,  -1,  -1,  // 80-89
    -1,  -1,  -1, -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 90-99
    -1,  -1,  -1, -1,  -1,  -1,  -1,  -1,  -1,  -1,  // 100-109
    -1,  -1,  -1, -1,  -1,  -1,  -1,  -1,            // 110-117
};

int getSceneDirection(int scene) { return scene >= 0 && scene < kSceneDirections ? scene_direction[scene] : -1; }

namespace {

using namespace dirscript;

// What the conditions read, taken once per fire.
struct FireState {
  int reaction = -1;  // the teamwork code, computed when first asked
  int result = -2;    // the action sequences' result, -1 without them
  int teamwork() {
    if (reaction < 0) reaction = g_GetPlayerAISHOU();
    return reaction;
  }
  // Without the action sequences neither of the two result groups is
  // made; that is said once.
  int actionResult() {
    if (result == -2)
      result = present(g_pActionSequence, "the action sequences' result") ? g_pActionSequence->getResult() : -1;
    return result;
  }
};

bool holds(When when, FireState& fire) {
  switch (when) {
    case When::Any: return true;
    case When::JP: return acpSystem::getRegion() == 1;
    case When::EN: return acpSystem::getRegion() != 1;
    case When::Screen43: return g_iScreenMode != 0;
    case When::Wide: return g_iScreenMode == 0;
    case When::R0: return fire.teamwork() == 0;
    case When::R1: return fire.teamwork() == 1;
    case When::R2: return fire.teamwork() == 2;
    case When::R3: return fire.teamwork() == 3;
    case When::InGame: return g_pCoin != nullptr && g_pCoin->flag;
    case When::SceneEnded: return g_pFNScene != nullptr && g_pFNScene->m_bIdle;
    case When::P2State3: return g_pPlayer2 != nullptr && g_pPlayer2->status == acpPlayer::STATUS_PLAY;
    case When::SeatChange: return g_bChangeSeat != 0;
    case When::NoResult: return fire.actionResult() == vrbActionSequence::kNoResult;
    case When::Result: return fire.actionResult() >= 0 && fire.actionResult() != vrbActionSequence::kNoResult;
    case When::StageObject: return TObjStage::s_pTObjStage != nullptr;
  }
  return false;
}

bool holds(const SEntry& e, FireState& fire) { return holds(e.when, fire) && holds(e.when2, fire); }

constexpr f32 kLineTime = 2.5f;    // a line entry's length, and the clock's step after it
constexpr f32 kLayoutTime = 2.0f;  // a layout's length
constexpr f32 kActionTime = 1.0f;  // an action entry's life after its delay

bool isLine(Kind k) {
  return k == Kind::Line || k == Kind::Voice || k == Kind::LineVoice || k == Kind::VoiceFile || k == Kind::Cue;
}

struct Times {
  f32 delay = 0.0f;
  f32 end = 0.0f;
};

// The entry's times and the clock after it (see DirectionScriptLocal.h).
Times timesOf(const SEntry& e, f32& clock, f32 finalClock) {
  if (e.timed()) {
    if (isLine(e.kind) && e.end > clock) clock = e.end;
    return {e.delay, e.end};
  }
  if (isLine(e.kind)) {
    const Times t{clock, clock + kLineTime};
    clock += kLineTime;
    return t;
  }
  switch (e.kind) {
    case Kind::Layout: return {clock, clock + kLayoutTime};
    case Kind::Target: return {clock, clock + kLineTime};
    case Kind::Action: return {clock + e.offset, clock + e.offset + kActionTime};
    case Kind::Call:
      if (e.fn == PlayerReturnHarrok) return {finalClock, 0.0f};
      return {clock + e.offset, 0.0f};
    default: return {clock + e.offset, 0.0f};
  }
}

void makeEntry(const SEntry& e, Times t) {
  const f32 duration = t.end - t.delay;
  switch (e.kind) {
    case Kind::Line:
    case Kind::Layout: {
      auto* d = new TDirectionFenwirth(e.kind == Kind::Line ? "serihu.fnr" : e.name, duration, t.delay,
                                       e.kind == Kind::Line ? e.n : 0, 0, 0);
      d->m_clock.life = t.end;
      break;
    }
    case Kind::LineVoice: {
      makeEntry(L(e.n), t);
      makeEntry(V(e.n), t);
      break;
    }
    case Kind::Voice:
    case Kind::VoiceFile: {
      auto* d = new TDirectionSound;
      d->initSubtitle(e.kind == Kind::Voice ? vrbSoundGetOSQFileName(e.n) : e.name, duration, t.delay);
      d->m_clock.life = t.end;
      d->m_bForce = (e.flags & kForce) != 0;
      break;
    }
    case Kind::Seat: (new TDirectionSeat)->initSubtitle(e.n, e.p[0], e.p[1], e.p[2], t.delay); break;
    case Kind::Air: (new TDirectionAir)->initSubtitle(e.n, e.p[0], t.delay); break;
    case Kind::Ude: {
      auto* d = new TDirectionUdeAnim;
      if (!d->initSubtitle(e.target, e.n, e.p[0], e.p[1], e.p[2], t.delay)) d->terminate();
      break;
    }
    case Kind::Path: {
      auto* d = new TDirectionCamera(TDirectionCamera::MODE_PATH, e.end, t.delay, true, (e.flags & kEnd0) == 0);
      d->setSplineFile(e.name);
      if ((e.flags & kAttach) != 0) d->setAttachField(true);
      break;
    }
    case Kind::Target: {
      auto* d = new TDirectionCamera(TDirectionCamera::MODE_TARGET, duration, t.delay, false, true);
      const ov::_sSerial::_sVector3d point{e.v[0], e.v[1], e.v[2]};
      d->setTargetCam(&point, e.n, e.p[0]);
      d->m_clock.life = t.end;
      break;
    }
    case Kind::Cue: {
      auto* d = new TDirectionAudio;
      d->initSubtitle(e.n, duration, t.delay);
      d->m_clock.life = t.end;
      break;
    }
    case Kind::Action: {
      auto* d = new TDirectionAction;
      d->initSubtitle(e.n, duration, t.delay);
      d->m_clock.life = t.end;
      break;
    }
    case Kind::Call: new TDirectionCall(t.delay, e.fn); break;
    case Kind::Call2: (new TDirectionCall2)->initSubtitle(t.delay, e.fn); break;
    case Kind::AudioEnv: new TDirectionAudioEnv(static_cast<u32>(e.n), e.p[0], e.p[1], e.v[0], e.v[2]); break;
    case Kind::SoundEnv: new TDirectionSoundEnv(e.n, e.table, e.p[0], e.p[1]); break;
    case Kind::SoundFade: new TDirectionSoundEnv(e.n, e.p[0], e.p[1]); break;
    case Kind::SoundOne: new TDirectionSoundEnv(e.n, e.p[0], e.p[1], e.p[2]); break;
    case Kind::Run:
      if (e.fn != nullptr) e.fn();
      break;
  }
}

const SEvent* findEvent(int id) {
  for (std::span<const SEvent> half : {eventsOfStages1And2(), eventsOfStages3To7()}) {
    const auto e = std::find_if(half.begin(), half.end(), [id](const SEvent& ev) { return ev.id == id; });
    if (e != half.end()) return &*e;
  }
  return nullptr;
}

}  // namespace

void new_DirectionStageEvent(int id) {
  if (id == -1) {
    TDirection::AllClear();
    return;
  }
  constexpr int kEvents = 177;  // ids 0 to 176
  if (id < 0 || id >= kEvents) return;
  const SEvent* event = findEvent(id);
  if (event == nullptr) return;
  // Each condition is read once, when its entry is reached; the clock's
  // final value is known before the first entry, so the conditions are
  // read in a first walk and kept.
  FireState fire;
  const size_t count = event->entries.size();
  std::vector<bool> chosen(count);
  f32 finalClock = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const SEntry& entry = event->entries[i];
    chosen[i] = holds(entry, fire);
    if (chosen[i]) timesOf(entry, finalClock, 0.0f);
  }
  f32 clock = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    if (!chosen[i]) continue;
    const SEntry& entry = event->entries[i];
    makeEntry(entry, timesOf(entry, clock, finalClock));
  }
}
