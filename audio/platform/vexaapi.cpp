// The VEXAAPI_* calls: handle checks, clamping of the callers' offsets, and
// the buffer and effect-slot state the mixer reads. Every call takes the
// library's mutex for its duration and calls nothing outside the library
// while holding it.
#include "audio/platform/vexaapi.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/platform/vexa_fx.h"
#include "audio/platform/vexa_local.h"
#include "base/platform/Platform.h"

using namespace vexa;

namespace {

// Shared failure result. OnBuffer also passes it to LogCall, so a refused call shows up in the log
// with -1 as its result.
constexpr int kFail = -1;
constexpr u32 kMaxBufferBytes = 1u << 30;
constexpr u32 kMinRate = 1000;
constexpr u32 kMaxRate = 192000;
// Caps how much caller memory VEXAAPI_SetGlobalEAXProperty reads, since each byte is also copied
// into the log entry as its own s64.
constexpr u32 kMaxPropertyBytes = 4096;

using Lock = std::lock_guard<TurnMutex>;

// Sample memory the library owns, zeroed. A block of kMappedFrom bytes or
// more gets a mapping of its own, whose pages the system hands out zeroed
// when they are first touched. A synthesiser makes its voice buffers as it
// starts (32 of 1.5 MB); zeroing them on the heap faulted all 48 MB in at
// once, half a second of the program's start on a virtual machine, for
// buffers no sound fills for a while. They live as long as the synthesiser,
// so the mappings are not made and dropped over and over. Smaller blocks
// come from the heap and are cleared there.
constexpr u32 kMappedFrom = 1u << 20;

// Returns null on failure from either source. The size alone picks the source: 0x180000 bytes is
// at or above kMappedFrom and is mapped, while 0x10000 comes from the heap.
void* AllocSamples(u32 size) {
  if (size < kMappedFrom) {
    void* block = vud::Platform::raw_malloc(size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
  }
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not null, so it is translated for callers that
  // test for null.
  return block == MAP_FAILED ? nullptr : block;
}

// The size must be the one given to AllocSamples, because it decides between raw_free and munmap
// and is also the length unmapped. Null is accepted, which lets callers pass the pOwned of a
// buffer that uses the caller's memory.
void FreeSamples(void* block, u32 size) {
  if (block == nullptr) return;
  if (size < kMappedFrom) {
    vud::Platform::raw_free(block);
  } else {
    munmap(block, size);
  }
}

// Handles carry the slot index (+1) in their low 16 bits and the buffer's
// generation above, so a destroyed handle never names its slot's next buffer.
VEXAHANDLE MakeHandle(size_t index, u32 generation) {
  // Slot index 2 with generation 5 gives 0x50003. The +1 keeps the low half non-zero, so a null
  // handle matches no slot.
  return reinterpret_cast<VEXAHANDLE>(((uintptr_t)generation << 16) | (uintptr_t)(index + 1));
}

// Must run with the mutex held, and the pointer it returns is good only while the mutex stays
// held. For 0x50003 it looks in slots[2] and wants generation 5; if the slot has since been
// reused, the generation differs and the result is null. With useCount 0 no handle resolves.
Buffer* Find(Library& lib, VEXAHANDLE handle) {
  if (lib.useCount == 0) return nullptr;
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  size_t index = (v & 0xFFFF);
  if (index == 0 || index > lib.slots.size()) return nullptr;
  Buffer* b = lib.slots[index - 1].get();
  if (b == nullptr || !b->bLive || b->ulGeneration != (u32)(v >> 16)) return nullptr;
  return b;
}

// Runs op on the handle's buffer under the mutex and logs the call; an
// unknown handle fails.
template <typename Op>
int OnBuffer(CallId id, VEXAHANDLE handle, std::vector<s64> args, Op op) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  Buffer* b = Find(lib, handle);
  // op runs with the mutex held and its return value becomes the call's result, so an op that
  // refuses an argument must return before it changes the buffer.
  int result = b != nullptr ? op(*b) : kFail;
  LogCall(lib, id, handle, std::move(args), result);
  return result;
}

// Division drops a partial frame and min clamps to the end: with 4-byte stereo frames, 4099 bytes
// gives frame 1024, and an offset beyond the buffer gives ulFrames.
u32 FramesOf(const Buffer& b, u32 bytes) { return std::min(bytes / b.ulFrameBytes, b.voice.ulFrames); }

// Loop start, loop end and end offset: bytes to whole frames inside the buffer.
int SetFrameOffset(CallId id, VEXAHANDLE handle, u32 offset, u32 Voice::*field) {
  // The member pointer selects which Voice field to set, so the three offset calls share one
  // conversion. An offset that is too large is clamped and still succeeds.
  return OnBuffer(id, handle, {offset}, [&](Buffer& b) {
    b.voice.*field = FramesOf(b, offset);
    return 0;
  });
}

bool ValidChannel(int channel) { return channel >= 0 && channel < kMaxChannels; }
bool ValidSend(int send) { return send >= 0 && send < kSendCount; }

// Leaves the cursor alone, so playback begins wherever the last stop or position call left it. If
// release state was set while the buffer was stopped, the new envelope goes into its release at
// once.
void StartVoice(Voice& v) {
  v.status = VEXAAPI_PLAYING;
  EnvelopeStart(v.env, v.envParams);
  if (v.bReleased) EnvelopeRelease(v.env, v.envParams);
}

// Stores values as given, without a range check. The callers hold the mutex, so the mixer does not
// see half of a multiple update.
void SetParam(Voice& v, s32 id, s32 value) {
  switch (id) {
    case VEXAAPI_PARAM_ATTENUATION: v.lAttenuation = value; break;
    case VEXAAPI_PARAM_PITCH: v.lPitch = value; break;
    case VEXAAPI_PARAM_DELAY: v.envParams.lDelay = value; break;
    case VEXAAPI_PARAM_ATTACK: v.envParams.lAttack = value; break;
    case VEXAAPI_PARAM_HOLD: v.envParams.lHold = value; break;
    case VEXAAPI_PARAM_DECAY: v.envParams.lDecay = value; break;
    case VEXAAPI_PARAM_SUSTAIN: v.envParams.lSustain = value; break;
    case VEXAAPI_PARAM_RELEASE: v.envParams.lRelease = value; break;
    default: break;
  }
}

// Copies just the effect choices out of a fresh FxState. Assigning the whole struct would also
// overwrite what FxInit set up in lib.fx, which has to last until FxFree.
void ResetEffects(Library& lib) {
  FxState fresh;
  std::copy(std::begin(fresh.effect), std::end(fresh.effect), std::begin(lib.fx.effect));
  lib.fx.lPreset = 0;
  FxClear(lib.fx);
  lib.fxProperties.clear();
}

}  // namespace

namespace vexa {

Library& Lib() {
  static Library lib;
  return lib;
}

Library::~Library() {
  {
    // The flag changes under the mutex so that a thread which checks it under the same mutex
    // cannot miss the notify that follows. The lock is dropped before join, because the mixer
    // needs it to finish a period.
    std::lock_guard<TurnMutex> lock(mtx);
    running = false;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
  // The sink, buffers and effect state go only after the thread is joined, when it can no longer
  // be using them.
  sink.reset();
  freeBuffers();
  FxFree(fx);
}

// Takes no lock itself. The mix list, the parameters and the effect state must hold still during
// the call, so the caller has to hold the mutex.
void Library::render(u32 frames, s16* out) {
  MixFast(mixList.data(), mixList.size(), params, fx, frames, out);
  rendered += frames;
}

// Lists live buffers whatever their status, so only creating or destroying a buffer requires a
// rebuild; play, pause and stop just change the voice's status. It does not lock, which allows it
// to be called from inside an OnBuffer op.
void Library::rebuildMixList() {
  mixList.clear();
  for (auto& slot : slots)
    if (slot && slot->bLive) mixList.push_back(&slot->voice);
}

void Library::freeBuffers() {
  for (auto& slot : slots) {
    // Only pOwned is released. Memory supplied by the caller is left to the caller.
    if (slot) FreeSamples(slot->pOwned, slot->ulSize);
  }
  slots.clear();
  // The list points into the buffers that slots.clear() has just deleted, so the two must be
  // emptied together.
  mixList.clear();
}

// Gives the 1-based slot number, or 0 for a null handle. It does not check that the buffer is
// alive, and a reused slot gives the same number again.
u32 BufferNumber(VEXAHANDLE handle) { return (u32)(reinterpret_cast<uintptr_t>(handle) & 0xFFFF); }

// Returns a copy, so the result stays usable after the mutex is released. An empty vector means
// either that nothing was written or that a write of size 0 was kept.
std::vector<u8> FxSlotProperty(int slot, u32 property) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  auto it = lib.fxProperties.find({slot, property});
  return it == lib.fxProperties.end() ? std::vector<u8>() : it->second;
}

}  // namespace vexa

int VEXAAPI_Init() {
  Library& lib = Lib();
  // lifeMtx is held for the whole of Init and Exit, so an output start cannot overlap a stop in
  // another thread. It is taken before mtx in both places; keep that order to avoid a deadlock.
  std::lock_guard<std::mutex> life(lib.lifeMtx);
  OutputSettings settings;
  {
    Lock lock(lib.mtx);
    // A nested Init only raises the count. The running output keeps its settings, even if the
    // configuration has changed since.
    if (lib.useCount > 0) {
      lib.useCount++;
      LogCall(lib, CallId::Init, nullptr, {}, 0);
      return 0;
    }
    settings = lib.configured ? *lib.configured : SettingsFromEnvironment();
    lib.callLog = settings.callLog;
    // The log is cleared here and not in Exit, so a finished session's calls can still be read
    // until the next first Init.
    lib.calls.clear();
    lib.params = MixParams{};
    lib.fx = FxState{};
    FxInit(lib.fx);
    lib.fxProperties.clear();
    lib.rendered = 0;
    lib.useCount = 1;
    LogCall(lib, CallId::Init, nullptr, {}, 0);
  }
  // Runs after mtx is released but still under lifeMtx. useCount is already 1, so other threads'
  // calls are accepted while the output starts.
  StartOutput(lib, settings);
  return 0;
}

int VEXAAPI_Exit() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> life(lib.lifeMtx);
  {
    Lock lock(lib.mtx);
    if (lib.useCount == 0) return kFail;
    LogCall(lib, CallId::Exit, nullptr, {}, 0);
    // From the moment the count reaches 0, Find rejects all handles, so no other call can touch
    // the buffers while the output is being stopped.
    if (--lib.useCount > 0) return 0;
  }
  // Called without mtx, since the mixer takes that mutex for each period and must be able to
  // finish the one in progress. The buffers are freed only afterwards.
  StopOutput(lib);
  Lock lock(lib.mtx);
  lib.freeBuffers();
  FxFree(lib.fx);
  return 0;
}

int VEXAAPI_Reset() {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  if (lib.useCount == 0) return kFail;
  // Only the status changes: handles stay valid, and positions, loops, sends and synth parameters
  // are kept.
  for (auto& slot : lib.slots)
    if (slot && slot->bLive) slot->voice.status = VEXAAPI_STOPPED;
  lib.params = MixParams{};
  ResetEffects(lib);
  LogCall(lib, CallId::Reset, nullptr, {}, 0);
  return 0;
}

int VEXAAPI_SetIOVolume(int output, u32 level) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  int result = kFail;
  if (lib.useCount > 0 && (output == 0 || output == 1)) {
    lib.params.fIoGain[output] = LevelGain(level);
    result = 0;
  }
  LogCall(lib, CallId::SetIOVolume, nullptr, {output, level}, result);
  return result;
}

int VEXAAPI_CreateBuffer(TIRVANBUFFERCONFIG* config, VEXAAPI_BUFFERCALLBACK callback, u32 flags,
                         VEXAHANDLE* handle) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  // The log entry puts the configuration words first and flags last: six values with a
  // configuration, or flags alone when it is null.
  std::vector<s64> args = {flags};
  if (config != nullptr) {
    args.insert(args.begin(), {config->ulSampleRate, config->ulFormat, config->ulChannels,
                               config->ulSize, config->pMemory != nullptr});
  }
  auto fail = [&] {
    LogCall(lib, CallId::CreateBuffer, nullptr, std::move(args), kFail);
    return kFail;
  };
  if (lib.useCount == 0 || config == nullptr || handle == nullptr) return fail();
  if (config->ulFormat != VEXAAPI_FORMAT_S16 || config->ulChannels < 1 ||
      config->ulChannels > (u32)kMaxChannels || config->ulSize == 0 ||
      config->ulSize > kMaxBufferBytes || config->ulSampleRate < kMinRate ||
      config->ulSampleRate > kMaxRate)
    return fail();
  // Takes the first slot without a live buffer, so slots of destroyed buffers are reused before
  // the vector grows. If all are live, index ends equal to slots.size() and a slot is appended
  // below.
  size_t index = 0;
  while (index < lib.slots.size() && lib.slots[index] && lib.slots[index]->bLive) index++;
  if (index >= kMaxBuffers) return fail();
  void* memory = config->pMemory;
  void* owned = nullptr;
  if (memory == nullptr) {
    // Allocation comes before any change to the slots or to config, so a failure here leaves both
    // as they were.
    owned = AllocSamples(config->ulSize);
    if (owned == nullptr) return fail();
    memory = owned;
  }
  if (index == lib.slots.size()) lib.slots.push_back(nullptr);
  // Buffers sit behind unique_ptr, so their addresses survive growth of the vector and the voice
  // pointers in the mix list stay good.
  if (!lib.slots[index]) lib.slots[index] = std::make_unique<Buffer>();
  Buffer& b = *lib.slots[index];
  b = Buffer{};
  // Generations run on across VEXAAPI_Exit, so a handle from an earlier
  // session never names a buffer of a later one.
  b.ulGeneration = ++lib.lastGeneration;
  b.bLive = true;
  b.ulSize = config->ulSize;
  b.ulFrameBytes = 2 * config->ulChannels;
  // Stays null when the caller supplied the memory; that is how the freeing code tells the two
  // cases apart.
  b.pOwned = owned;
  b.callback = callback;
  Voice& v = b.voice;
  v.pSamples = static_cast<const s16*>(memory);
  v.ulChannels = config->ulChannels;
  // A size smaller than one frame gives 0 frames. Such a buffer is created normally, but
  // VEXAAPI_Play leaves it stopped.
  v.ulFrames = config->ulSize / b.ulFrameBytes;
  v.ulRate = config->ulSampleRate;
  v.ulLoopEnd = v.ulFrames;
  v.ulEnd = v.ulFrames;
  DefaultSends(v);
  // Hands library-allocated memory back to the caller to fill; a pointer the caller supplied is
  // written back unchanged.
  config->pMemory = memory;
  *handle = MakeHandle(index, b.ulGeneration);
  lib.rebuildMixList();
  LogCall(lib, CallId::CreateBuffer, *handle, std::move(args), 0);
  return 0;
}

int VEXAAPI_DestroyBuffer(VEXAHANDLE handle) {
  void* owned = nullptr;
  u32 ownedBytes = 0;
  int result = OnBuffer(CallId::DestroyBuffer, handle, {}, [&](Buffer& b) {
    // Out of the mix under the mutex: no period renders it after this.
    b.bLive = false;
    // Drops the sample pointer along with the rest of the voice. The slot and its generation
    // remain, and the cleared bLive makes Find reject the old handle.
    b.voice = Voice{};
    owned = b.pOwned;
    ownedBytes = b.ulSize;
    // Ownership moves to the local variable, so freeBuffers cannot release the same block a second
    // time.
    b.pOwned = nullptr;
    Lib().rebuildMixList();
    return 0;
  });
  // Freed after the mutex is released, so the mixer does not wait on the system call. For an
  // unknown handle owned is still null and nothing happens.
  FreeSamples(owned, ownedBytes);
  return result;
}

int VEXAAPI_UpdateBuffer(VEXAHANDLE handle, u32 offset, u32 length) {
  // length is logged but takes no part in the check. An offset equal to the size is accepted.
  return OnBuffer(CallId::UpdateBuffer, handle, {offset, length},
                  [&](Buffer& b) { return offset <= b.ulSize ? 0 : kFail; });
}

int VEXAAPI_SetUserData(VEXAHANDLE handle, void* data) {
  return OnBuffer(CallId::SetUserData, handle, {(s64)(uintptr_t)data}, [&](Buffer& b) {
    b.pUserData = data;
    return 0;
  });
}

void* VEXAAPI_GetUserData(VEXAHANDLE handle) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  Buffer* b = Find(lib, handle);
  void* data = b != nullptr ? b->pUserData : nullptr;
  LogCall(lib, CallId::GetUserData, handle, {}, (s64)(uintptr_t)data);
  return data;
}

int VEXAAPI_Play(VEXAHANDLE handle) {
  return OnBuffer(CallId::Play, handle, {}, [](Buffer& b) {
    Voice& v = b.voice;
    // Resuming skips StartVoice, so the envelope carries on from where it was paused. Calling this
    // on a playing buffer changes nothing and returns 0.
    if (v.status == VEXAAPI_PAUSED)
      v.status = VEXAAPI_PLAYING;
    else if (v.status == VEXAAPI_STOPPED && v.ulFrames > 0)
      StartVoice(v);
    return 0;
  });
}

int VEXAAPI_Pause(VEXAHANDLE handle) {
  return OnBuffer(CallId::Pause, handle, {}, [](Buffer& b) {
    if (b.voice.status == VEXAAPI_PLAYING) b.voice.status = VEXAAPI_PAUSED;
    return 0;
  });
}

int VEXAAPI_Stop(VEXAHANDLE handle) {
  return OnBuffer(CallId::Stop, handle, {}, [](Buffer& b) {
    b.voice.status = VEXAAPI_STOPPED;
    return 0;
  });
}

int VEXAAPI_GetPlaybackStatus(VEXAHANDLE handle) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  Buffer* b = Find(lib, handle);
  int status = b != nullptr ? b->voice.status : VEXAAPI_STOPPED;
  LogCall(lib, CallId::GetPlaybackStatus, handle, {}, status);
  return status;
}

int VEXAAPI_SetPlaybackPosition(VEXAHANDLE handle, u32 position) {
  return OnBuffer(CallId::SetPlaybackPosition, handle, {position}, [&](Buffer& b) {
    // The cursor is 32.32 fixed point, with the whole frame in the high half; the shift also
    // clears the fraction. With 4-byte frames, position 10 becomes frame 2, and
    // VEXAAPI_GetPlaybackPosition then reports 8.
    b.voice.ullCursor = (u64)FramesOf(b, position) << 32;
    return 0;
  });
}

u32 VEXAAPI_GetPlaybackPosition(VEXAHANDLE handle) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  Buffer* b = Find(lib, handle);
  u32 position = b != nullptr ? (u32)(b->voice.ullCursor >> 32) * b->ulFrameBytes : 0;
  LogCall(lib, CallId::GetPlaybackPosition, handle, {}, position);
  return position;
}

int VEXAAPI_SetLoopState(VEXAHANDLE handle, int on) {
  return OnBuffer(CallId::SetLoopState, handle, {on}, [&](Buffer& b) {
    b.voice.bLoop = on != 0;
    return 0;
  });
}

int VEXAAPI_SetStartLoopOffset(VEXAHANDLE handle, u32 offset) {
  return SetFrameOffset(CallId::SetStartLoopOffset, handle, offset, &Voice::ulLoopStart);
}

int VEXAAPI_SetEndLoopOffset(VEXAHANDLE handle, u32 offset) {
  return SetFrameOffset(CallId::SetEndLoopOffset, handle, offset, &Voice::ulLoopEnd);
}

int VEXAAPI_SetEndOffset(VEXAHANDLE handle, u32 offset) {
  return SetFrameOffset(CallId::SetEndOffset, handle, offset, &Voice::ulEnd);
}

int VEXAAPI_SetSampleRate(VEXAHANDLE handle, u32 hz) {
  return OnBuffer(CallId::SetSampleRate, handle, {hz}, [&](Buffer& b) {
    if (hz < kMinRate || hz > kMaxRate) return kFail;
    b.voice.ulRate = hz;
    return 0;
  });
}

int VEXAAPI_SetChannelVolume(VEXAHANDLE handle, int channel, u32 level) {
  return OnBuffer(CallId::SetChannelVolume, handle, {channel, level}, [&](Buffer& b) {
    if (!ValidChannel(channel)) return kFail;
    b.voice.ulChannelVolume[channel] = level;
    return 0;
  });
}

int VEXAAPI_SetSendRouting(VEXAHANDLE handle, int channel, int send, s32 dest) {
  return OnBuffer(CallId::SetSendRouting, handle, {channel, send, dest}, [&](Buffer& b) {
    if (!ValidChannel(channel) || !ValidSend(send)) return kFail;
    // VEXAAPI_ROUTE_NONE is let through separately because it names no bus; other values must map
    // to one. The route is stored as the caller gave it.
    if (dest != VEXAAPI_ROUTE_NONE && BusOfRoute(dest) < 0) return kFail;
    b.voice.sends[channel][send].lRoute = dest;
    return 0;
  });
}

int VEXAAPI_SetSendLevel(VEXAHANDLE handle, int channel, int send, u32 level) {
  return OnBuffer(CallId::SetSendLevel, handle, {channel, send, level}, [&](Buffer& b) {
    if (!ValidChannel(channel) || !ValidSend(send)) return kFail;
    b.voice.sends[channel][send].ulLevel = level;
    return 0;
  });
}

int VEXAAPI_SetSynthParam(VEXAHANDLE handle, s32 id, s32 value) {
  return OnBuffer(CallId::SetSynthParam, handle, {id, value}, [&](Buffer& b) {
    SetParam(b.voice, id, value);
    return 0;
  });
}

int VEXAAPI_SetSynthParamMultiple(VEXAHANDLE handle, int count, const VEXASYNTHPARAM* pairs) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  Buffer* b = Find(lib, handle);
  // Checked before the loop below reads pairs, so neither a null array nor a count above 64 is
  // read. One failed check rejects the whole set.
  bool valid = count >= 0 && count <= 64 && (count == 0 || pairs != nullptr);
  std::vector<s64> extra;
  for (int i = 0; valid && i < count; i++) {
    extra.push_back(pairs[i].lId);
    extra.push_back(pairs[i].lValue);
  }
  int result = b != nullptr && valid ? 0 : kFail;
  if (result == 0)
    for (int i = 0; i < count; i++) SetParam(b->voice, pairs[i].lId, pairs[i].lValue);
  LogCall(lib, CallId::SetSynthParamMultiple, handle, {count}, result, std::move(extra));
  return result;
}

int VEXAAPI_SetReleaseState(VEXAHANDLE handle, int on) {
  return OnBuffer(CallId::SetReleaseState, handle, {on}, [&](Buffer& b) {
    Voice& v = b.voice;
    v.bReleased = on != 0;
    // A stopped voice only remembers the flag, and StartVoice applies it at the next play.
    if (v.status == VEXAAPI_STOPPED) return 0;
    if (v.bReleased)
      EnvelopeRelease(v.env, v.envParams);
    else if (v.env.phase == Envelope::Release || v.env.phase == Envelope::Done)
      EnvelopeStart(v.env, v.envParams);
    return 0;
  });
}

int VEXAAPI_SetGlobalEAXProperty(const VEXAGUID* set, u32 property, const void* data, u32 size) {
  Library& lib = Lib();
  Lock lock(lib.mtx);
  int slot = set != nullptr ? FxSlotOfId(set) : -1;
  // Decides whether data may be read at all. Size 0 passes even with a null pointer, because then
  // no byte is touched.
  bool readable = size <= kMaxPropertyBytes && (size == 0 || data != nullptr);
  std::vector<s64> extra;
  if (readable)
    for (u32 i = 0; i < size; i++) extra.push_back(static_cast<const u8*>(data)[i]);
  int result = kFail;
  if (lib.useCount > 0 && slot >= 0 && readable) {
    result = 0;
    // Only these two cases change what the mixer does. Any other property, including a preset on
    // slots 1 to 3, succeeds and is just kept for FxSlotProperty.
    if (property == VEXAAPI_FXSLOT_LOADEFFECT) {
      int effect = size == sizeof(VEXAGUID) ? FxEffectOfId(data) : -1;
      if (effect < 0)
        result = kFail;
      else
        lib.fx.effect[slot] = effect;
    } else if (property == VEXAAPI_FXSLOT_PRESET && slot == 0) {
      s32 preset = 0;
      // memcpy is used because data is an untyped pointer that may not be aligned for an s32.
      if (size == sizeof preset) std::memcpy(&preset, data, sizeof preset);
      if (size != sizeof preset || preset < 0 || preset >= kPresetCount)
        result = kFail;
      else
        lib.fx.lPreset = preset;
    }
    if (result == 0) {
      const u8* bytes = static_cast<const u8*>(data);
      // Reached only on success, so a refused value does not replace the last one kept for that
      // slot and property.
      lib.fxProperties[{slot, property}] = std::vector<u8>(bytes, bytes + size);
    }
  }
  LogCall(lib, CallId::SetGlobalEAXProperty, nullptr, {slot, property, size}, result, std::move(extra));
  return result;
}
