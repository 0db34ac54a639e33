// The sound: one piece after another on one or two stream handles, faded
// between by a fader per handle.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "audio/middleware/acs_local.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/owq.h"

namespace {

// Must stay a power of two, because AlignUp uses it as a mask.
constexpr s32 kAlign = 8;

s32 Round(s32 n) { return (n + kAlign - 1) / kAlign * kAlign; }

// An object's room in the work area: its size and the slack that aligns it
// behind a talk or player work of any length.
s32 Slot(size_t n) { return Round((s32)n) + kAlign; }

u8* AlignUp(u8* p) {
  return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) & ~(uintptr_t)(kAlign - 1));
}

// Whole kilohertz only: 44100 counts as 44. Stereo at that rate gives an inner size of 50000, and
// with an input factor of 1 the result is 100352. An exact multiple of 2048 still gains another
// 2048.
s32 InputSize(const OSQCS_CPRM& p, bool with_ch) {
  const s32 inner = (with_ch ? p.nch : 1) * (p.sfreq / 1000) * 25000 / 44;
  return ((p.input_factor + 1) * inner + 2048) / 2048 * 2048;
}

void Event(void* obj, s32 event) {
  ACSSND_OBJ* s = static_cast<ACSSND_OBJ*>(obj);
  if (s->cb) s->cb(s, event);
}

// Each new fade replaces both events, so this has to run before the fader can finish, above all
// before ACSFDR_CompleteFadingNow.
void Callbacks(ACSSND_OBJ* s, ACSSND_BUF& b, s32 start_event, s32 end_event) {
  ACSFDR_SetCallbacks(b.fdr, Event, s, start_event, Event, s, end_event);
}

s32 Stat(ACSSB b) { return b->vtbl->get_stat(b); }

// The buffer's bank gets the fader's volume (with the track volumes and the
// voice highlight's extra volume).
void ApplyVolumes(ACSSND_OBJ* s, ACSSND_BUF& b) {
  // Volumes are in tenths of a decibel, so they add: a fader at -100, an extra of -50 and a track
  // at -30 give -180.
  const s32 v = b.fdr->vol + (s->extra_set ? s->extra_vol : 0);
  if (s->cprm.omq)
    for (s32 t = 0; t < s->cprm.ntrack; t++) b.bank->vtbl->set_track_vol(b.bank, t, v + s->trackvol[t]);
  else
    b.bank->vtbl->set_out_vol(b.bank, v);
}

// Reads the request when the bank starts, not when it was made, so a request stored during a
// fade-out is the one that plays.
void StartRequest(ACSSND_OBJ* s, ACSSB bank) {
  const ACSSB_VTBL* v = bank->vtbl;
  switch (s->req.kind) {
    case ACSSND_REQ_FNAME: v->start_fname(bank, s->req.fname); break;
    case ACSSND_REQ_OPK: v->start_opk(bank, s->req.ptid, s->req.flid); break;
    case ACSSND_REQ_MEM: v->start_mem(bank, s->req.mem, s->req.mem_size); break;
    default: v->start_mem_idx(bank, s->req.idx_mem, s->req.index); break;
  }
}

// The new piece's buffer: its bank waits paused (held) at -960 while the
// fader counts toward the output volume.
void FadeIn(ACSSND_OBJ* s, ACSSND_BUF& b, s32 delay) {
  // The caller must pass the active sound's buffer, since the pause goes to s->active. Callers
  // then apply the volumes before starting the request, so the bank does not start at a stale
  // level.
  s->fading = 1;
  s->active->vtbl->pause(s->active, 1);
  s->held = 1;
  Callbacks(s, b, OSQCS_EVENT_FADEIN_START, OSQCS_EVENT_FADEIN_END);
  // Silence is set first because ACSFDR_FadeVol derives its speed from the current volume.
  ACSFDR_SetVolume(b.fdr, ACSFDR_SILENT);
  ACSFDR_FadeVol(b.fdr, s->outvol, s->fadein_time, delay, s->fade_end_delay);
  b.fade = ACSSND_FADE_IN;
}

void FadeOut(ACSSND_OBJ* s, ACSSND_BUF& b, s32 delay) {
  s->fading = 1;
  // A held bank is let go first, or ACSSND_VolumeStep would keep waiting for it. If the user has
  // paused the sound, the bank stays paused.
  if (b.bank == s->active && s->held) {
    if (!s->paused) b.bank->vtbl->pause(b.bank, 0);
    s->held = 0;
  }
  Callbacks(s, b, OSQCS_EVENT_FADEOUT_START, OSQCS_EVENT_FADEOUT_END);
  b.fade = ACSSND_FADE_OUT;
  // With nothing audible to fade, the fader is finished at once: the end event fires without a
  // start event. The buffer keeps its fade mark, so the command the caller sets next is run by the
  // following ACSSND_VolumeStep.
  if (Stat(b.bank) != OSQCS_STAT_PLAYING || s->paused) {
    ACSFDR_FadeVol(b.fdr, ACSFDR_SILENT, 0, 0, 0);
    ACSFDR_CompleteFadingNow(b.fdr);
    b.bank->vtbl->stop(b.bank);
    return;
  }
  ACSFDR_FadeVol(b.fdr, ACSFDR_SILENT, s->fadeout_time, delay, s->fade_end_delay);
}

void RunCommand(ACSSND_OBJ* s, ACSSND_BUF& b, s32 cmd) {
  switch (cmd) {
    case ACSSND_CMD_START: {
      // The fade-out has already used fadeout_time ticks of the offset. An offset of 50 with a
      // fade-out of 30 leaves a delay of 20; an offset of 10 leaves none.
      const s32 delay = s->fadein_ofs - s->fadeout_time;
      FadeIn(s, b, delay > 0 ? delay : 0);
      b.cmd = ACSSND_CMD_NONE;
      ApplyVolumes(s, b);
      StartRequest(s, s->active);
      break;
    }
    case ACSSND_CMD_STOP: b.bank->vtbl->stop(b.bank); break;
    case ACSSND_CMD_PAUSE: b.bank->vtbl->pause(b.bank, 1); break;
    default: break;
  }
}

// With one handle both roles name the same bank; with two they are always opposite.
void SetRoles(ACSSND_OBJ* s, s32 active_idx) {
  s->active_idx = active_idx;
  s->other_idx = s->nhandle > 1 ? (active_idx + 1) % 2 : active_idx;
  s->active = s->banks[s->active_idx];
  s->other = s->banks[s->other_idx];
}

// A fade turned around: fading out becomes fading in and the other way.
void Reverse(ACSSND_OBJ* s, ACSSND_BUF& b) {
  if (b.fade == ACSSND_FADE_OUT) {
    b.fade = ACSSND_FADE_IN;
    // Drops the pending stop or start, so the piece that is coming back is not cut off when its
    // fade ends.
    b.cmd = ACSSND_CMD_NONE;
    Callbacks(s, b, OSQCS_EVENT_FADEIN_START, OSQCS_EVENT_FADEIN_END);
  } else if (b.fade == ACSSND_FADE_IN) {
    b.fade = ACSSND_FADE_OUT;
    // The piece now heads for silence, so its bank has to be stopped on arrival.
    b.cmd = ACSSND_CMD_STOP;
    Callbacks(s, b, OSQCS_EVENT_FADEOUT_START, OSQCS_EVENT_FADEOUT_END);
  }
  ACSFDR_CancelFading(b.fdr);
}

// Both tests are needed: a fader goes idle before its buffer's fade mark is cleared and its
// command has run.
bool AllIdle(const ACSSND_OBJ* s) {
  for (s32 i = 0; i < s->nhandle; i++)
    if (s->buf[i].fade != ACSSND_FADE_NONE || s->buf[i].fdr->state != ACSFDR_STAT_IDLE) return false;
  return true;
}

}  // namespace

s32 acssnd_BankObjSize(const OSQCS_CPRM&) { return Slot(sizeof(ACSSB_OBJ)); }

// Handed to the bank's create as its work size. In 3D the input size is counted for one channel,
// whatever nch is. A stereo talk at 44100 with an input factor of 1 and one input buffer needs
// 133604 bytes.
s32 acssnd_HandleWork(const OSQCS_CPRM& p) {
  const s32 I = InputSize(p, true), I3 = InputSize(p, false);
  if (p.omq) return p.is3d ? (I3 + 16612) * p.ntrack + 64 : (p.nch * 16576 + I + 36) * p.ntrack + 64;
  return p.is3d ? (I3 + 36) * p.ninbuf + 16640 : p.nch * 16576 + (I + 36) * p.ninbuf + 64;
}

// Must stay in step with the carving in ACSSND_Init. Handle work, bank object, fader and OWQ work
// are counted twice for a cross-fade; the sound, file name and track volumes once. The slack in
// each slot pays for the alignment.
s32 acssnd_CalcWork(const OSQCS_CPRM& p) {
  const s32 per = acssnd_HandleWork(p) + acssnd_BankObjSize(p) + Slot(sizeof(ACSFDR_OBJ)) +
                  (p.owq ? OWQ_WORK_SIZE : 0);
  return per * (p.cross ? 2 : 1) + Slot(sizeof(ACSSND_OBJ)) + OSQCS_FNAME_SIZE + (p.omq ? 4 * p.ntrack + kAlign : 0);
}

bool ACSSND_Init(ACSSND_OBJ* s, const OSQCS_CPRM& p, void* work, s32 size) {
  // Reads the object before clearing it, so its memory must be zeroed or finished beforehand.
  if (s->initialised) {
    ACSERR_CallErrFunc_("E2003052806 ACSSND_Init : Already initialized.");
    return false;
  }
  if (size < acssnd_CalcWork(p) || p.nch < 1 || p.nch > 2 || (p.omq && (p.ntrack < 1 || p.ntrack > OMQP_MAX_TRACK))) {
    ACSERR_CallErrFunc_("E2003052809 ACSSND_Init : Specified work area size is too small.");
    return false;
  }
  *s = ACSSND_OBJ{};
  s->initialising = 1;
  s->cprm = p;
  s->cross = p.cross != 0;
  s->nhandle = s->cross ? 2 : 1;
  s->fadeout_time = 30;
  s->fade_end_delay = 60;
  // Skips the room that acssnd_CalcWork counts for the sound object. The banks, faders and buffers
  // below live in the caller's work area, which must outlast the sound.
  u8* at = static_cast<u8*>(work) + Slot(sizeof(ACSSND_OBJ));
  const s32 hwork = acssnd_HandleWork(p);
  for (s32 i = 0; i < s->nhandle; i++) {
    at = AlignUp(at);
    ACSSB b = reinterpret_cast<ACSSB>(at);
    *b = ACSSB_OBJ{p.omq ? &c_acssbomq_vtbl : &c_acssbosq_vtbl, nullptr, 0, 0};
    at += Round((s32)sizeof(ACSSB_OBJ));
    if (!b->vtbl->create(b, p.nch, p.omq ? p.ntrack : 1, p.is3d, at, hwork)) {
      ACSERR_CallErrFunc_(p.omq ? "E2003052807 ACSSND_Init : Failed to create OMQP handle."
                                : "E2003052808 ACSSND_Init : Failed to create OSQT handle.");
      // The failed bank is not yet in s->banks, so ACSSND_Finish destroys only a bank created in
      // an earlier round.
      ACSSND_Finish(s);
      return false;
    }
    s->banks[i] = b;
    at += hwork;
    s->buf[i].bank = b;
    at = AlignUp(at);
    s->buf[i].fdr = reinterpret_cast<ACSFDR>(at);
    ACSFDR_Init(s->buf[i].fdr);
    at += Round((s32)sizeof(ACSFDR_OBJ));
  }
  if (p.owq) {
    // One block per handle, back to back; ACSSND_AttachOwq finds them by index.
    s->owq_work = at;
    at += OWQ_WORK_SIZE * s->nhandle;
  }
  s->fname_buf = reinterpret_cast<char*>(at);
  s->fname_buf[0] = '\0';
  at += OSQCS_FNAME_SIZE;
  if (p.omq) {
    // Aligned again because the name buffer before it holds plain characters.
    s->trackvol = reinterpret_cast<s32*>(AlignUp(at));
    std::fill(s->trackvol, s->trackvol + p.ntrack, 0);
  }
  s->req.fname = s->fname_buf;
  SetRoles(s, 0);
  s->initialising = 0;
  s->initialised = 1;
  return true;
}

// Visits both places whatever nhandle says and skips null ones, so it also works on a half-built
// sound. Clearing the object allows ACSSND_Init again.
void ACSSND_Finish(ACSSND_OBJ* s) {
  for (s32 i = 0; i < 2; i++) {
    if (s->banks[i] != nullptr && s->banks[i]->handle != nullptr) s->banks[i]->vtbl->destroy(s->banks[i]);
    if (s->buf[i].fdr != nullptr) ACSFDR_Init(s->buf[i].fdr);
  }
  *s = ACSSND_OBJ{};
}

void ACSSND_Start(ACSSND_OBJ* s) {
  // A volume set aside for the next piece is used once and then stays as the output volume.
  if (s->next_set) {
    s->outvol = s->next_vol;
    s->next_set = 0;
  }
  const s32 o = s->fadein_ofs;
  if (!s->cross) {
    ACSSND_BUF& b = s->buf[0];
    // A single handle must fall silent before it can take the new piece. The request waits in
    // s->req until ACSSND_VolumeStep runs the start command at the end of the fade-out.
    if (Stat(b.bank) != OSQCS_STAT_STOP) {
      FadeOut(s, b, 0);
      b.cmd = ACSSND_CMD_START;
      return;
    }
    FadeIn(s, b, 0);
    b.cmd = ACSSND_CMD_NONE;
    ApplyVolumes(s, b);
    StartRequest(s, s->active);
    return;
  }
  // The held flag speaks only for the active bank, so it is settled before the roles change.
  if (s->held) {
    if (!s->paused) s->active->vtbl->pause(s->active, 0);
    s->held = 0;
  }
  SetRoles(s, (s->active_idx + 1) % 2);
  ACSSND_BUF& old = s->buf[s->other_idx];
  ACSSND_BUF& neu = s->buf[s->active_idx];
  const s32 old_stat = Stat(old.bank);
  if (old_stat != OSQCS_STAT_STOP) {
    // A negative offset delays the old piece's fade-out: -20 keeps it up for 20 ticks while the
    // new one begins at once.
    FadeOut(s, old, o < 0 ? -o : 0);
    old.cmd = ACSSND_CMD_STOP;
  }
  // A positive offset delays the new piece instead, but only while the old one is playing;
  // otherwise there is nothing to overlap.
  FadeIn(s, neu, old_stat == OSQCS_STAT_PLAYING && o >= 0 ? o : 0);
  neu.cmd = ACSSND_CMD_NONE;
  ApplyVolumes(s, neu);
  StartRequest(s, s->active);
}

void ACSSND_Stop(ACSSND_OBJ* s) {
  ACSSND_BUF& b = s->buf[s->active_idx];
  if (Stat(b.bank) == OSQCS_STAT_STOP) return;
  FadeOut(s, b, 0);
  // On a single handle this replaces a pending start, so a piece queued behind the fade-out is
  // dropped.
  b.cmd = ACSSND_CMD_STOP;
}

void ACSSND_Pause(ACSSND_OBJ* s, s32 on) {
  for (s32 i = 0; i < s->nhandle; i++) s->banks[i]->vtbl->pause(s->banks[i], on);
  // While set, ACSSND_VolumeStep leaves the faders where they are, so a fade resumes from the same
  // point.
  s->paused = on != 0;
}

void ACSSND_SetOutVol(ACSSND_OBJ* s, s32 vol) {
  s->outvol = vol;
  ACSSND_BUF& b = s->buf[s->active_idx];
  // A piece on its way out keeps fading; the stored volume serves the next fade-in. A running
  // fade-in, by contrast, is replaced by a volume change from its current level.
  if (b.fade == ACSSND_FADE_OUT) return;
  s->fading = 1;
  Callbacks(s, b, OSQCS_EVENT_VOLCHG_START, OSQCS_EVENT_VOLCHG_END);
  ACSFDR_FadeVol(b.fdr, vol, s->volchg_time, 0, s->fade_end_delay);
  b.fade = ACSSND_FADE_VOL;
  b.cmd = ACSSND_CMD_NONE;
}

void ACSSND_SetTrackVol(ACSSND_OBJ* s, s32 track, s32 vol) {
  if (!s->cprm.omq || track < 0 || track >= s->cprm.ntrack) return;
  s->trackvol[track] = vol;
  // During a running fade the next ACSSND_VolumeStep sends the stored value with the fader's
  // volume; sending it here with the full output volume would cause a jump.
  if (s->fading && !s->paused) return;
  for (s32 i = 0; i < s->nhandle; i++) s->banks[i]->vtbl->set_track_vol(s->banks[i], track, vol + s->outvol);
}

void ACSSND_CancelFading(ACSSND_OBJ* s) {
  if (!s->fading) return;
  ACSSND_BUF& a = s->buf[s->active_idx];
  Reverse(s, a);
  // Only a cross-fade whose new piece was turned away needs the roles changed. A single handle, or
  // a fade-out turned back into a fade-in, is done.
  if (!s->cross || a.fade != ACSSND_FADE_OUT) return;
  // The new piece now fades out: the old one becomes the active one again.
  s->held = 0;
  SetRoles(s, s->other_idx);
  ACSSND_BUF& back = s->buf[s->active_idx];
  // If the old piece is still fading it is brought back up; if it has already finished, the roles
  // return to what they were.
  if (back.fade != ACSSND_FADE_NONE)
    Reverse(s, back);
  else
    SetRoles(s, s->other_idx);
}

void ACSSND_SetLpFlg(ACSSND_OBJ* s, s32 on) {
  for (s32 i = 0; i < s->nhandle; i++) s->banks[i]->vtbl->set_lp_sw(s->banks[i], on);
}

namespace {

// An OMQ player is represented by the talk of its track 0, so OWQ calls reach that talk alone.
OSQT TalkOf(ACSSND_OBJ* s, s32 i) {
  void* h = s->banks[i]->handle;
  return s->cprm.omq ? OMQP_GetOsqt(static_cast<OMQP>(h), 0) : static_cast<OSQT>(h);
}

}  // namespace

void ACSSND_AttachOwq(ACSSND_OBJ* s) {
  // Without this option ACSSND_Init sets no OWQ work aside, so there would be no block to hand
  // over.
  if (!s->cprm.owq) {
    ACSERR_CallErrFunc_("E2003052912 ACSSND_AttachOwq : Can't use OWQ.");
    return;
  }
  for (s32 i = 0; i < s->nhandle; i++)
    OSQT_AttachOwq(TalkOf(s, i), static_cast<u8*>(s->owq_work) + (size_t)i * OWQ_WORK_SIZE, OWQ_WORK_SIZE);
}

void ACSSND_DetachOwq(ACSSND_OBJ* s) {
  if (!s->cprm.owq) {
    ACSERR_CallErrFunc_("E2003052913 ACSSND_DetachOwq : Can't use OWQ.");
    return;
  }
  for (s32 i = 0; i < s->nhandle; i++) OSQT_DetachOwq(TalkOf(s, i));
}

void ACSSND_SetVolCalcMode(ACSSND_OBJ* s, s32 mode) {
  for (s32 i = 0; i < s->nhandle; i++) ACSFDR_SetCurve(s->buf[i].fdr, mode);
}

// Follows the active role: once a cross-fade starts, this is the new piece's state, not that of
// the one fading out.
s32 ACSSND_GetStat(ACSSND_OBJ* s) { return Stat(s->active); }

// The order matters: faders move, volumes reach the banks, then finished fades run their commands.
// The last level is therefore sent before a bank is stopped.
void ACSSND_VolumeStep(ACSSND_OBJ* s) {
  if (s->fading && !s->paused) {
    bool still = false;
    if (s->held) {
      // The new piece's fader is about to move: everything waits until its
      // bank plays, then the bank is let go.
      const ACSFDR f = s->buf[s->active_idx].fdr;
      // Looks one tick ahead, as ACSFDR_Process counts before it compares. With a start delay of
      // 20, the check begins at counter 19.
      if (f->state != ACSFDR_STAT_WAIT || f->counter + 1 >= f->start_delay) {
        if (Stat(s->active) == OSQCS_STAT_PLAYING) {
          s->active->vtbl->pause(s->active, 0);
          s->held = 0;
        } else {
          still = true;
        }
      }
    }
    for (s32 i = 0; i < s->nhandle && !still; i++)
      if (s->buf[i].fade != ACSSND_FADE_NONE) ACSFDR_Process(s->buf[i].fdr);
  }
  // Runs even while paused, and on each run while an extra volume is set, so the voice highlight
  // also reaches a bank that is not fading.
  for (s32 i = 0; i < s->nhandle; i++)
    if (s->buf[i].fade != ACSSND_FADE_NONE || s->extra_set) ApplyVolumes(s, s->buf[i]);
  if (!s->fading) return;
  for (s32 i = 0; i < s->nhandle; i++) {
    ACSSND_BUF& b = s->buf[i];
    if (b.fade == ACSSND_FADE_NONE || b.fdr->state != ACSFDR_STAT_IDLE) continue;
    // Cleared before the command runs, because a start command begins a fade-in on this same
    // buffer and sets both fields anew.
    b.fade = ACSSND_FADE_NONE;
    const s32 cmd = b.cmd;
    b.cmd = ACSSND_CMD_NONE;
    RunCommand(s, b, cmd);
  }
  // Checked after the commands, so a fade-out followed by a queued start sends no all-end event
  // until the fade-in is over too. The flag is cleared first, letting the callback begin a new
  // fade.
  if (AllIdle(s)) {
    s->fading = 0;
    Event(s, OSQCS_EVENT_ALL_END);
  }
}
