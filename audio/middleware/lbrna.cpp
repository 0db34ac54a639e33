/*
 * Plays 16-bit samples from stream joints through a looping platform buffer used as a ring.
 * LBRNA_Create takes a renderer from a fixed pool, LBRNA_SetSj gives it one joint per input, and
 * LBRNA_Start only marks it as ready to begin. The work is done by repeated LBRNA_Process calls,
 * which wait for enough data, then keep the ring filled behind the play position, and after a
 * flush play out what is left. Pause, flush and frequency calls just leave flags for the next
 * step, while volume and send levels go to the platform at once. Calls on a renderer share one
 * lock, which LBRNA_Initialize must have created first.
 */
#include "audio/middleware/lbrna.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <pthread.h>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kNoPort = VEXAAPI_ROUTE_NONE;
// Ids 6 to 9 lead to no port, and LBRNA_SetSendLevel refuses them.
constexpr s32 kNumChannelId = 14;

// The caller's channel id to a platform port.
constexpr s32 lbrna_routing_table[kNumChannelId] = {0, 1, 2, 3, 4, 5, kNoPort, kNoPort, kNoPort, kNoPort,
                                                    10, 11, 12, 13};

// One send of an input to a port. Its index in the renderer's slot array is also the send index
// given to the platform.
struct SendSlot {
  s32 input;
  s32 port;
  u32 level;  // the platform level last sent; 0 frees the slot
};

// The first two slots are paired with ports 0 and 1 but start at level 0, so they still count as
// free and another send may take them over.
constexpr SendSlot lbrna_default_speaker_assignation[LBRNA_NUM_SLOT] = {
    {0, 0, 0}, {1, 1, 0}, {0, kNoPort, 0}, {0, kNoPort, 0}, {0, kNoPort, 0}, {0, kNoPort, 0}, {0, kNoPort, 0},
};
constexpr float lbrna_default_input_gain = 1.0f;
constexpr float lbrna_default_speaker_volume = LBRNA_SILENT_DB;

}  // namespace

struct _audio_renderer {
  s32 used;
  s32 stat;
  // The platform buffer's user data points at this copy, which works because renderers stay at
  // fixed addresses in the static pool.
  TIRVANBUFFERCONFIG config;
  VEXAHANDLE buffer;
  u8* memory;
  u32 size;
  s32 owns_buffer;
  s32 freq;
  s32 bits;
  s32 outputs;
  // Byte offset of the next write, kept below size. Data lies between the play position and here,
  // wrapping at the end.
  u32 write_pos;
  u32 last_play_pos;
  // Bytes of joint data put in the ring since the last start, counted over all outputs. Silence is
  // kept out, so this marks where the real sound ends.
  u64 written;
  // Bytes the play position has moved since the last start, silence included, so it can grow past
  // written.
  u64 played;
  u64 silence;
  float volume;
  float input_gain[LBRNA_MAX_INPUT];
  // The decibels as the caller gave them, since the platform level in a slot is capped and
  // rounded.
  float send_db[LBRNA_MAX_INPUT][LBRNA_MAX_SPEAKER];
  SendSlot slot[LBRNA_NUM_SLOT];
  SJ sj[LBRNA_MAX_INPUT];
  s32 ninputs;
  // Bytes that each input must have ready before playback begins, unless a flush is under way.
  s32 threshold;
  s32 freq_changed;
  s32 paused;
  s32 flush;
};

namespace {

struct Lbrna {
  // Guards count and the creation of crs, which cannot protect its own setup.
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  OrvModuleCrs crs;
  _audio_renderer obj[LBRNA_MAX_OBJ] = {};
};

Lbrna lbrna;

constexpr const char* kLockFail = "E2004112402 : The renderer library is not initialized.";

// Holds the lock for a scope, so the many early error returns release it too.
struct Guard {
  Guard() { lbrna.crs.enter(kLockFail); }
  ~Guard() { lbrna.crs.leave(kLockFail); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

// Each report is formatted in a buffer of its own call: the vsync thread and
// the game thread may report at the same time.
s32 lbrna_Error(const char* func, s32 line, const char* msg) {
  char text[256];
  std::snprintf(text, sizeof text, "%s(%d) : %s", func, line, msg);
  ORVERR_CallErr(text);
  return -1;
}
#define LBRNA_ERR(msg) lbrna_Error(__func__, __LINE__, msg)

// The handle check every call starts with: -1 after a report, else 0.
#define LBRNA_CHECK(r)                                                      \
  do {                                                                      \
    if ((r) == nullptr) return LBRNA_ERR("NULL pointer is passed.");        \
    if ((r)->used == 0) return LBRNA_ERR("Invalid handle is passed.");      \
  } while (0)

// Adds the distance played since the last look, allowing for one wrap: with size 1000, a move from
// 900 to 100 adds 100 + 1000 - 900 = 200. Whole laps cannot be seen, so this must run at least
// once per lap of the buffer.
void lbrna_UpdatePlayPos(LBRNA r) {
  const u32 p = VEXAAPI_GetPlaybackPosition(r->buffer);
  u64 delta = p - r->last_play_pos;
  if (p < r->last_play_pos) delta = (u64)p + r->size - r->last_play_pos;
  r->played += delta;
  r->last_play_pos = p;
}

// Bytes per input that every input can give in one piece.
s32 lbrna_DataAvailable(LBRNA r) {
  // Each joint's chunk is taken and handed straight back, which measures it without consuming
  // anything. With size 4096 and two inputs holding 3000 and 1500 bytes, the cap is 2048 and the
  // result 1500.
  s32 avail = (s32)(r->size / (u32)r->ninputs);
  for (s32 i = 0; i < r->ninputs; i++) {
    SJ_CK ck;
    SJ_GetChunk(r->sj[i], SJ_LIN_DATA, 0x7fffffff, &ck);
    SJ_UngetChunk(r->sj[i], SJ_LIN_DATA, &ck);
    avail = std::min(avail, ck.len);
  }
  return std::max(avail, 0);
}

// Contiguous free bytes after the write position.
u32 lbrna_FreeSpace(LBRNA r) {
  // Equal positions count as full, as after a fill of the whole ring, when the write position
  // wraps back onto the play position. With size 1000, play at 300 and write at 700, the result is
  // 300; the part before the play position becomes available once the write position has wrapped.
  const u32 play = r->last_play_pos;
  if (play == r->write_pos) return 0;
  return (play < r->write_pos ? r->size : play) - r->write_pos;
}

// One subtraction is enough because callers never write more than size bytes at a time.
void lbrna_Advance(LBRNA r, u32 nbyte) {
  r->write_pos += nbyte;
  if (r->write_pos >= r->size) r->write_pos -= r->size;
}

// The clamp must come before the cast, as input gains may exceed 1: 30000 at gain 2 gives 60000,
// which is stored as 32767.
s16 lbrna_Scale(s16 sample, float gain) {
  const float v = std::round((float)sample * gain);
  return (s16)std::clamp(v, -32768.0f, 32767.0f);
}

// Moves n bytes per input from the joints into the buffer at the write
// position; the caller keeps it inside the contiguous free space.
void lbrna_Transfer(LBRNA r, s32 nbyte) {
  if (nbyte / 2 <= 0) return;
  SJ_CK ck[LBRNA_MAX_INPUT] = {};
  s32 k = nbyte / 2;
  // k shrinks to the shortest input as the loop goes. If 100 samples are wanted and the second
  // joint has 60, the first has already handed out 100 and gets 40 back below.
  for (s32 i = 0; i < r->ninputs; i++) {
    SJ_GetChunk(r->sj[i], SJ_LIN_DATA, k * 2, &ck[i]);
    k = std::min(k, ck[i].len / 2);
  }
  // Every input gives the same count of samples; what one joint had beyond
  // the shortest goes back as data.
  for (s32 i = 0; i < r->ninputs; i++) {
    SJ_CK rest;
    SJ_SplitChunk(&ck[i], k * 2, &ck[i], &rest);
    if (rest.len > 0) SJ_UngetChunk(r->sj[i], SJ_LIN_DATA, &rest);
  }
  if (k == 0) return;
  s16* out = reinterpret_cast<s16*>(r->memory + r->write_pos);
  for (s32 f = 0; f < k; f++) {
    // Samples are interleaved by output, and output o takes input o. An output with no input of
    // its own gets zeros, so a mono input on a stereo buffer fills only the first channel.
    for (s32 o = 0; o < r->outputs; o++) {
      s16 v = 0;
      if (o < r->ninputs) {
        s16 in;
        std::memcpy(&in, ck[o].data + f * 2, 2);
        v = lbrna_Scale(in, r->input_gain[o]);
      }
      out[(size_t)f * r->outputs + o] = v;
    }
  }
  // The chunks may be freed only now, because the loop above still read from them. Once free, the
  // producer can overwrite them.
  for (s32 i = 0; i < r->ninputs; i++) SJ_PutChunk(r->sj[i], SJ_LIN_FREE, &ck[i]);
  // The length is in output bytes, the unit of written and played: 60 samples on two outputs make
  // 240. The update needs the old write position, so the advance comes last.
  const u32 len = (u32)k * 2 * (u32)r->outputs;
  VEXAAPI_UpdateBuffer(r->buffer, r->write_pos, len);
  r->written += len;
  lbrna_Advance(r, len);
}

// The buffer loops, so without zeros over the free part old sound would come round again.
void lbrna_FillSilence(LBRNA r) {
  const u32 len = lbrna_FreeSpace(r);
  if (len == 0) return;
  std::memset(r->memory + r->write_pos, 0, len);
  VEXAAPI_UpdateBuffer(r->buffer, r->write_pos, len);
  r->silence += len;
  lbrna_Advance(r, len);
}

void lbrna_ApplyFrequency(LBRNA r) {
  if (!r->freq_changed) return;
  VEXAAPI_SetSampleRate(r->buffer, (u32)r->freq);
  r->freq_changed = 0;
}

void lbrna_ClearMemory(LBRNA r) {
  std::memset(r->memory, 0, r->size);
  VEXAAPI_UpdateBuffer(r->buffer, 0, r->size);
}

// Waits in this state while paused or short of data; a flush lets a stream shorter than the
// threshold start. Positions and counters are reset together after the stop, so that the first
// fill begins at offset 0.
void lbrna_StepPrep(LBRNA r) {
  VEXAAPI_Stop(r->buffer);
  if (r->paused) return;
  const s32 avail = lbrna_DataAvailable(r);
  if (!r->flush && avail < r->threshold) return;
  VEXAAPI_SetPlaybackPosition(r->buffer, 0);
  r->write_pos = r->last_play_pos = 0;
  r->written = r->played = r->silence = 0;
  lbrna_ClearMemory(r);
  // A mono input on a stereo buffer writes two bytes per input byte: the
  // first fill must not run past the buffer's end.
  lbrna_Transfer(r, std::min(avail, (s32)(r->size / (u32)r->outputs)));
  lbrna_ApplyFrequency(r);
  if (!r->paused) VEXAAPI_Play(r->buffer);
  r->stat = LBRNA_STAT_PLAYING;
}

// The play position is refreshed first because the free space is worked out from it. Free space is
// in output bytes but a transfer is counted per input, hence the division: 400 free bytes on two
// outputs allow 200 from each input.
void lbrna_StepPlaying(LBRNA r) {
  lbrna_UpdatePlayPos(r);
  const s32 avail = lbrna_DataAvailable(r);
  if (avail > 0)
    lbrna_Transfer(r, std::min((s32)(lbrna_FreeSpace(r) / (u32)r->outputs), avail));
  else if (r->flush)
    lbrna_FillSilence(r);
  const s32 status = VEXAAPI_GetPlaybackStatus(r->buffer);
  if (status == VEXAAPI_PLAYING && r->paused) VEXAAPI_Pause(r->buffer);
  if (status != VEXAAPI_PLAYING && !r->paused) VEXAAPI_Play(r->buffer);
  lbrna_ApplyFrequency(r);
  // The end needs a flush, empty joints and a play position past the last joint data. With 96000
  // bytes written and 95000 played the state stays; at 97000 it becomes PLAYEND.
  if (r->flush && lbrna_DataAvailable(r) == 0 && r->played >= r->written) {
    r->stat = LBRNA_STAT_PLAYEND;
    r->flush = 0;
  }
}

// The buffer goes on looping after the end, so each step keeps laying silence ahead of the play
// position until something stops the buffer, such as LBRNA_Stop.
void lbrna_StepEnd(LBRNA r) {
  if (VEXAAPI_GetPlaybackStatus(r->buffer) == VEXAAPI_STOPPED) return;
  lbrna_UpdatePlayPos(r);
  lbrna_FillSilence(r);
}

void lbrna_ApplySlot(LBRNA r, s32 n) {
  const SendSlot& s = r->slot[n];
  VEXAAPI_SetSendRouting(r->buffer, s.input, n, s.port);
  VEXAAPI_SetSendLevel(r->buffer, s.input, n, s.level);
}

}  // namespace

float lbrna_DbToGain(float db) {
  if (db <= LBRNA_SILENT_DB) return 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

// Levels are fractions of 2^32, so gain 0.5 becomes 2147483648. Gain 1 and above is handled first
// because 2^32 itself does not fit in a u32.
u32 lbrna_DbToLevel(float db) {
  const float gain = lbrna_DbToGain(db);
  if (gain >= 1.0f) return VEXAAPI_LEVEL_UNITY;
  if (gain <= 0.0f) return 0;
  return (u32)(gain * 4294967296.0f);
}

// Gain 0 has no finite logarithm, so it maps to the silent floor; a level set below the floor
// therefore reads back as the floor.
float lbrna_GainToDb(float gain) {
  if (gain <= 0.0f) return LBRNA_SILENT_DB;
  return 20.0f * std::log10(gain);
}

namespace {

// One public call on one renderer: the lock, the handle check, then the
// body, which returns 0 or a report.
template <typename F>
s32 lbrna_With(const char* func, s32 line, LBRNA r, F body) {
  // The lock comes before the handle check, since another thread's LBRNA_Destroy could clear used
  // in between.
  Guard g;
  if (r == nullptr) return lbrna_Error(func, line, "NULL pointer is passed.");
  if (r->used == 0) return lbrna_Error(func, line, "Invalid handle is passed.");
  return body(r);
}
// The function name is taken outside the lambda, where it is still the public call's. The body
// sees the renderer as x and may contain commas.
#define LBRNA_WITH(r, ...) lbrna_With(__func__, __LINE__, r, [&](LBRNA x) -> s32 { __VA_ARGS__ })

}  // namespace

// Calls nest, and only the first creates the lock. A failure leaves the count at 0, so a later
// call tries again.
s32 LBRNA_Initialize() {
  pthread_mutex_lock(&lbrna.init_mtx);
  s32 rc = 0;
  if (lbrna.count == 0) {
    lbrna.crs.init();
    if (lbrna.crs.get() == nullptr) rc = LBRNA_ERR("E2004112401 : Failed to create critical section.");
  }
  if (rc == 0) lbrna.count++;
  pthread_mutex_unlock(&lbrna.init_mtx);
  return rc;
}

s32 LBRNA_Finalize() {
  pthread_mutex_lock(&lbrna.init_mtx);
  if (lbrna.count > 0 && --lbrna.count == 0) lbrna.crs.finish();
  pthread_mutex_unlock(&lbrna.init_mtx);
  return 0;
}

s32 LBRNA_GetVersion(const char** text) {
  if (text == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  *text = "LBRNA Ver.1.00 Build:" __DATE__ " " __TIME__;
  return 0;
}

s32 LBRNA_Create(TIRVANBUFFERCONFIG config, VEXAHANDLE buffer, LBRNA* renderer) {
  Guard g;
  if (renderer == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  LBRNA r = nullptr;
  // The object is marked used only at the very end, so each failing return below leaves it free.
  for (auto& o : lbrna.obj)
    if (o.used == 0) {
      r = &o;
      break;
    }
  if (r == nullptr) return LBRNA_ERR("Not enough handle object.");
  s32 owns = 0;
  // Without a buffer the caller's config is ignored and a stereo 48000 Hz one is created, which
  // the renderer then owns and must destroy, also when the check below fails.
  if (buffer == nullptr) {
    config = TIRVANBUFFERCONFIG{-1, 48000, VEXAAPI_FORMAT_S16, 2, 0, 0, LBRNA_OWN_BUFFER_SIZE, 0, nullptr};
    if (VEXAAPI_CreateBuffer(&config, nullptr, 0, &buffer) != 0) return LBRNA_ERR("VEXAAPI_CreateBuffer failed.\n");
    owns = 1;
  }
  if (config.pMemory == nullptr || config.ulSize == 0 || config.ulChannels < 1 || config.ulChannels > 2) {
    if (owns) VEXAAPI_DestroyBuffer(buffer);
    return LBRNA_ERR("Illegal parameter is passed.");
  }
  *r = _audio_renderer{};
  r->config = config;
  r->buffer = buffer;
  r->memory = static_cast<u8*>(config.pMemory);
  r->size = config.ulSize;
  r->owns_buffer = owns;
  r->freq = (s32)config.ulSampleRate;
  r->bits = 16;
  r->outputs = (s32)config.ulChannels;
  r->ninputs = 1;
  for (float& gain : r->input_gain) gain = lbrna_default_input_gain;
  for (auto& in : r->send_db)
    for (float& db : in) db = lbrna_default_speaker_volume;
  std::copy(std::begin(lbrna_default_speaker_assignation), std::end(lbrna_default_speaker_assignation), r->slot);
  // Only an own buffer gets the default routing; a caller's buffer keeps the sends it came with
  // until LBRNA_SetSendLevel changes them.
  if (owns)
    for (s32 n = 0; n < LBRNA_NUM_SLOT; n++) lbrna_ApplySlot(r, n);
  VEXAAPI_SetUserData(buffer, &r->config);
  lbrna_ClearMemory(r);
  VEXAAPI_SetLoopState(buffer, 1);
  r->used = 1;
  *renderer = r;
  return 0;
}

// Silences the buffer in either case but destroys it only if LBRNA_Create made it. The joints are
// left to their owner.
s32 LBRNA_Destroy(LBRNA r) {
  Guard g;
  LBRNA_CHECK(r);
  VEXAAPI_Stop(r->buffer);
  VEXAAPI_SetPlaybackPosition(r->buffer, 0);
  lbrna_ClearMemory(r);
  if (r->owns_buffer) {
    VEXAAPI_Stop(r->buffer);
    VEXAAPI_DestroyBuffer(r->buffer);
  }
  *r = _audio_renderer{};
  return 0;
}

// Clears an earlier flush, so LBRNA_BeginFlush counts only after this call. A pause stays in
// force.
s32 LBRNA_Start(LBRNA r) {
  return LBRNA_WITH(r, x->flush = 0; x->stat = LBRNA_STAT_PREP; return 0;);
}

s32 LBRNA_Stop(LBRNA r) {
  Guard g;
  LBRNA_CHECK(r);
  // LBRNA_GetNumSamples returns the smaller of played and written, so this makes it report 0 after
  // a stop.
  r->written = 0;
  r->stat = LBRNA_STAT_STOP;
  VEXAAPI_Stop(r->buffer);
  return 0;
}

s32 LBRNA_Pause(LBRNA r) {
  return LBRNA_WITH(r, x->paused = 1; return 0;);
}

s32 LBRNA_Resume(LBRNA r) {
  return LBRNA_WITH(r, x->paused = 0; return 0;);
}

s32 LBRNA_IsPaused(LBRNA r, s32* on) {
  Guard g;
  LBRNA_CHECK(r);
  if (on == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  *on = r->paused;
  return 0;
}

// Announces that no more data will come. Until this is called, empty joints never end playback.
s32 LBRNA_BeginFlush(LBRNA r) {
  return LBRNA_WITH(r, x->flush = 1; return 0;);
}

s32 LBRNA_Process(LBRNA r) {
  Guard g;
  LBRNA_CHECK(r);
  switch (r->stat) {
    case LBRNA_STAT_PREP: lbrna_StepPrep(r); break;
    case LBRNA_STAT_PLAYING: lbrna_StepPlaying(r); break;
    case LBRNA_STAT_PLAYEND: lbrna_StepEnd(r); break;
    default: break;
  }
  return 0;
}

// The plain field getters. The report names the calling function, so the
// null check stays outside the body.
#define LBRNA_GET(r, out, expr) \
  ((out) == nullptr ? LBRNA_ERR("NULL pointer is passed.") : LBRNA_WITH(r, *(out) = (expr); return 0;))

s32 LBRNA_GetStatus(LBRNA r, s32* status) { return LBRNA_GET(r, status, x->stat); }
s32 LBRNA_GetFrequency(LBRNA r, s32* hz) { return LBRNA_GET(r, hz, x->freq); }
s32 LBRNA_GetNumBits(LBRNA r, s32* bits) { return LBRNA_GET(r, bits, x->bits); }
s32 LBRNA_GetNumChannels(LBRNA r, s32* inputs) { return LBRNA_GET(r, inputs, x->ninputs); }
s32 LBRNA_GetNumOutputs(LBRNA r, s32* outputs) { return LBRNA_GET(r, outputs, x->outputs); }
s32 LBRNA_GetVolume(LBRNA r, float* db) { return LBRNA_GET(r, db, x->volume); }
s32 LBRNA_GetBufferHandle(LBRNA r, VEXAHANDLE* buffer) { return LBRNA_GET(r, buffer, x->buffer); }

s32 LBRNA_GetNumSamples(LBRNA r, s64* frames) {
  Guard g;
  LBRNA_CHECK(r);
  if (frames == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  // The count is capped at the joint data, since played runs on through silence. A stereo frame is
  // 16 * 2 / 8 = 4 bytes, so 96000 bytes make 24000 frames.
  lbrna_UpdatePlayPos(r);
  *frames = (s64)(std::min(r->played, r->written) / (u64)(r->bits * r->outputs / 8));
  return 0;
}

s32 LBRNA_SetFrequency(LBRNA r, s32 hz) {
  Guard g;
  LBRNA_CHECK(r);
  // Out-of-range rates are clamped, not refused: 60000 becomes 48000. The platform gets the new
  // rate at the next step in PREP that starts playback, or the next in PLAYING.
  hz = std::clamp(hz, 8000, 48000);
  if (hz != r->freq) {
    r->freq = hz;
    r->freq_changed = 1;
  }
  return 0;
}

s32 LBRNA_SetNumChannels(LBRNA r, s32 inputs) {
  Guard g;
  LBRNA_CHECK(r);
  if (inputs < 1 || inputs > LBRNA_MAX_INPUT) return LBRNA_ERR("Illegal parameter is passed.");
  r->ninputs = inputs;
  return 0;
}

s32 LBRNA_SetNumBits(LBRNA r, s32) {
  Guard g;
  LBRNA_CHECK(r);
  return LBRNA_ERR("Can not change the number of bits.");
}

s32 LBRNA_SetNumOutputs(LBRNA r, s32) {
  Guard g;
  LBRNA_CHECK(r);
  return LBRNA_ERR("Can not change buffer format.");
}

s32 LBRNA_SetSj(LBRNA r, SJ_OBJ* const* joints, s32 n, s32 threshold) {
  Guard g;
  LBRNA_CHECK(r);
  if (joints == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  if (n < 1 || n > LBRNA_MAX_INPUT) return LBRNA_ERR("The number of inputs is out of range.");
  // The renderer only borrows the joints, so they must outlive its use of them. Entries past n are
  // cleared.
  for (s32 i = 0; i < LBRNA_MAX_INPUT; i++) r->sj[i] = i < n ? joints[i] : nullptr;
  r->ninputs = n;
  r->threshold = threshold;
  return 0;
}

// The caller's array needs room for the current number of inputs, at most LBRNA_MAX_INPUT.
s32 LBRNA_GetSj(LBRNA r, SJ_OBJ** joints, s32* n, s32* threshold) {
  Guard g;
  LBRNA_CHECK(r);
  if (joints == nullptr || n == nullptr || threshold == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  for (s32 i = 0; i < r->ninputs; i++) joints[i] = r->sj[i];
  *n = r->ninputs;
  *threshold = r->threshold;
  return 0;
}

s32 LBRNA_SetVolume(LBRNA r, float db) {
  Guard g;
  LBRNA_CHECK(r);
  const u32 level = lbrna_DbToLevel(db);
  VEXAAPI_SetChannelVolume(r->buffer, 0, level);
  VEXAAPI_SetChannelVolume(r->buffer, 1, level);
  // The value is kept as given although the level stops at unity: +6 dB plays as 0 dB but reads
  // back as 6.
  r->volume = db;
  return 0;
}

s32 LBRNA_SetInputLevel(LBRNA r, s32 input, float db) {
  Guard g;
  LBRNA_CHECK(r);
  if (input < 0 || input >= LBRNA_MAX_INPUT) return LBRNA_ERR("The number of inputs is out of range.");
  // This gain is applied while samples are copied, so it affects only data not yet in the ring.
  r->input_gain[input] = lbrna_DbToGain(db);
  return 0;
}

s32 LBRNA_GetInputLevel(LBRNA r, s32 input, float* db) {
  Guard g;
  LBRNA_CHECK(r);
  if (db == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  if (input < 0 || input >= LBRNA_MAX_INPUT) return LBRNA_ERR("The channel id is out of range.");
  *db = lbrna_GainToDb(r->input_gain[input]);
  return 0;
}

s32 LBRNA_SetSendLevel(LBRNA r, s32 input, s32 channel, float db) {
  Guard g;
  LBRNA_CHECK(r);
  if (input < 0 || input >= LBRNA_MAX_INPUT) return LBRNA_ERR("The number of inputs is out of range.");
  if (channel < 0 || channel >= kNumChannelId) return LBRNA_ERR("The number of channels is out of range.");
  const s32 port = lbrna_routing_table[channel];
  if (port == kNoPort) return LBRNA_ERR("Illegal port number is passed.");
  const u32 level = lbrna_DbToLevel(db);
  s32 slot = -1;
  // An existing pair is looked up first, so that a change of level reuses its slot. Otherwise the
  // first slot at level 0 is taken: on a new renderer, input 0 to port 2 gets slot 0, and a later
  // send of input 0 to port 0 gets slot 1. A new send at level 0 needs no slot.
  for (s32 n = 0; n < LBRNA_NUM_SLOT && slot < 0; n++)
    if (r->slot[n].input == input && r->slot[n].port == port) slot = n;
  if (slot >= 0) {
    r->slot[slot].level = level;
    VEXAAPI_SetSendLevel(r->buffer, input, slot, level);
  } else if (level != 0) {
    for (s32 n = 0; n < LBRNA_NUM_SLOT && slot < 0; n++)
      if (r->slot[n].level == 0) slot = n;
    if (slot < 0) return LBRNA_ERR("Can not set routing any more.");
    r->slot[slot] = SendSlot{input, port, level};
    lbrna_ApplySlot(r, slot);
  }
  // Sends to higher ports work too, but their decibels are not kept and cannot be read back.
  if (port < LBRNA_MAX_SPEAKER) r->send_db[input][port] = db;
  return 0;
}

s32 LBRNA_GetSendLevel(LBRNA r, s32 input, s32 speaker, float* db) {
  Guard g;
  LBRNA_CHECK(r);
  if (db == nullptr) return LBRNA_ERR("NULL pointer is passed.");
  if (speaker < 0 || speaker >= LBRNA_MAX_SPEAKER) return LBRNA_ERR("The speaker id is out of range.");
  if (input < 0 || input >= LBRNA_MAX_INPUT) return LBRNA_ERR("The channel id is out of range.");
  *db = r->send_db[input][speaker];
  return 0;
}
