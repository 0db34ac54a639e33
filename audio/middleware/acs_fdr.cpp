// The fader: a volume in tenths of a decibel moved along a linear scale
// over a number of ticks, between a start delay and an end delay.
#include <algorithm>
#include <cmath>

#include "audio/middleware/acs_local.h"

namespace {

// log10(960): the reach of curve mode 1.
const float kLog960 = std::log10(960.0f);

// A fader without callbacks is valid: ACSFDR_Init leaves both functions null.
void Notify(ACSFDR_CBFN fn, void* obj, s32 event) {
  if (fn) fn(obj, event);
}

}  // namespace

// Outside curve mode 1, every 200 units down divide the linear value by ten: 0 gives 3238200 and
// -200 about 323820. The ends are handled first, so -960 is exactly 0.
s32 acsfdr_ToLinear(s32 vol, s32 curve) {
  if (vol >= 0) return ACSFDR_LINEAR_VOL_MAX;
  if (vol <= ACSFDR_SILENT) return 0;
  float l;
  if (curve == 1)
    // Curve mode 1 is not the inverse of its decibel formula below; nothing
    // selects it in the game.
    l = std::log10((float)-vol) * (float)ACSFDR_LINEAR_VOL_MAX / kLog960;
  else
    l = std::pow(10.0f, (float)vol / 200.0f) * (float)ACSFDR_LINEAR_VOL_MAX;
  return (s32)std::clamp(l, 0.0f, (float)ACSFDR_LINEAR_VOL_MAX);
}

// The cast drops the fraction toward zero: half scale, 1619100, works out at about -60.2 and
// returns -60. Very small linear values would land below the floor and are clamped to -960.
s32 acsfdr_ToVolume(s32 linear, s32 curve) {
  if (linear <= 0) return ACSFDR_SILENT;
  if (linear >= ACSFDR_LINEAR_VOL_MAX) return 0;
  float v;
  if (curve == 1)
    v = -std::pow(10.0f, kLog960 * (float)(ACSFDR_LINEAR_VOL_MAX - linear) / (float)ACSFDR_LINEAR_VOL_MAX);
  else
    v = 200.0f * std::log10((float)linear / (float)ACSFDR_LINEAR_VOL_MAX);
  return (s32)std::clamp(v, (float)ACSFDR_SILENT, 0.0f);
}

void ACSFDR_Init(ACSFDR f) {
  *f = ACSFDR_OBJ{};
  f->vol = f->target = f->prev_target = ACSFDR_SILENT;
}

// Sets both forms of the volume together, leaving state and target alone.
void ACSFDR_SetVolume(ACSFDR f, s32 vol) {
  f->vol = vol;
  f->linear = acsfdr_ToLinear(vol, f->curve);
}

void ACSFDR_SetCurve(ACSFDR f, s32 curve) { f->curve = (u8)curve; }

void ACSFDR_SetCallbacks(ACSFDR f, ACSFDR_CBFN start_fn, void* start_obj, s32 start_event, ACSFDR_CBFN end_fn,
                         void* end_obj, s32 end_event) {
  f->start_fn = start_fn;
  f->start_obj = start_obj;
  f->start_event = start_event;
  f->end_fn = end_fn;
  f->end_obj = end_obj;
  f->end_event = end_event;
}

void ACSFDR_FadeVol(ACSFDR f, s32 target, s32 time, s32 delay, s32 end_delay) {
  // Kept so that ACSFDR_CancelFading can head back to where the last fade was going.
  f->prev_target = f->target;
  f->target = target;
  // From -960 to 0 over 30 ticks this gives 107940 a tick. A difference smaller than the time
  // truncates to 0, which ACSFDR_Process treats as arrived.
  f->speed = time <= 0 ? ACSFDR_LINEAR_VOL_MAX
                       : (acsfdr_ToLinear(target, f->curve) - acsfdr_ToLinear(f->vol, f->curve)) / time;
  f->counter = 0;
  f->reach_tick = 0;
  f->start_delay = delay;
  f->end_delay = end_delay;
  if (time <= 0 && delay <= 0) {
    // Skipping WAIT means the start callback does not fire for an immediate change; the end
    // callback still comes from ACSFDR_Process.
    f->state = ACSFDR_STAT_MOVE;
    ACSFDR_SetVolume(f, target);
  } else {
    f->state = ACSFDR_STAT_WAIT;
  }
}

// The stages fall through, so one tick can start, arrive and finish. With a start delay of 3, two
// calls only count and the third already moves.
void ACSFDR_Process(ACSFDR f) {
  if (f->state == ACSFDR_STAT_IDLE) return;
  f->counter++;
  if (f->counter < f->start_delay) return;
  if (f->state == ACSFDR_STAT_WAIT) {
    f->state = ACSFDR_STAT_MOVE;
    Notify(f->start_fn, f->start_obj, f->start_event);
  }
  if (f->state == ACSFDR_STAT_MOVE) {
    f->linear = (s32)std::clamp<s64>((s64)f->linear + f->speed, 0, ACSFDR_LINEAR_VOL_MAX);
    f->vol = acsfdr_ToVolume(f->linear, f->curve);
    // Arrival is judged on the decibel value in the direction of travel, then the volume is set to
    // the exact target to remove rounding.
    if ((f->speed > 0 && f->vol >= f->target) || (f->speed < 0 && f->vol <= f->target) || f->speed == 0) {
      ACSFDR_SetVolume(f, f->target);
      f->state = ACSFDR_STAT_HOLD;
      f->reach_tick = f->counter;
    }
  }
  if (f->state == ACSFDR_STAT_HOLD && f->counter - f->reach_tick >= f->end_delay) {
    // Idle is set before the callback, and nothing is touched after it, so a fade begun inside the
    // callback survives.
    f->state = ACSFDR_STAT_IDLE;
    Notify(f->end_fn, f->end_obj, f->end_event);
  }
}

void ACSFDR_CancelFading(ACSFDR f) {
  std::swap(f->target, f->prev_target);
  f->speed = -f->speed;
  // A fader that had arrived must travel again; one still waiting keeps waiting with its remaining
  // delay.
  if (f->state == ACSFDR_STAT_HOLD) f->state = ACSFDR_STAT_MOVE;
}

// Skips the remaining movement and the end delay and fires the end callback at once, whatever the
// state was.
void ACSFDR_CompleteFadingNow(ACSFDR f) {
  ACSFDR_SetVolume(f, f->target);
  f->state = ACSFDR_STAT_IDLE;
  Notify(f->end_fn, f->end_obj, f->end_event);
}
