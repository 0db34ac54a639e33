// The platform audio library's own controls, beside the VEXAAPI_* calls:
// which sink the mix goes to, which clock drives it, and the call log.
//
// Sinks: ALSA (a device), WAV (a file) or null. The default asks for ALSA's
// "default" device and takes the null sink, with one console line, when no
// device opens. The program reads its choice from the environment variable
// VR_AUDIO (see SettingsFromEnvironment); tests call Configure and never
// open a sound device.
//
// Clocks: Paced runs one mixer thread; the ALSA sink paces it, the WAV and
// null sinks are paced by a monotonic clock (48000 frames per second of it;
// injectable for tests). Manual runs no thread: the caller renders frames
// with RenderFrames, which makes tests deterministic.
//
// Thread rules: Configure is called while the library is not started. The
// other calls may come from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio/platform/vexaapi.h"
#include "base/platform/Types.h"

namespace vexa {

enum class SinkKind { Auto, Alsa, Wav, Null };
enum class ClockKind { Paced, Manual };

struct OutputSettings {
  SinkKind sink = SinkKind::Auto;
  std::string device = "default";  // ALSA device name (Auto and Alsa)
  std::string path;                // WAV file (Wav)
  ClockKind clock = ClockKind::Paced;
  // Monotonic nanoseconds for the paced WAV and null sinks; empty = the
  // system's monotonic clock.
  std::function<u64()> now;
  bool callLog = false;  // record every VEXAAPI_* call (TakeCalls)
};

// Held for every later VEXAAPI_Init; without it VEXAAPI_Init uses
// SettingsFromEnvironment(). Returns false (and changes nothing) while the
// library runs.
bool Configure(const OutputSettings& settings);
// Back to the environment's settings.
void ResetConfiguration();

// VR_AUDIO: unset or empty = Auto; "null"; "wav:<path>"; "alsa:<device>".
// Any other value is reported on the console and taken as Auto.
OutputSettings SettingsFromEnvironment();

// Manual clock: renders frames now and writes them to the sink; with out
// non-null also copies them there (six interleaved channels per frame, port
// order). Returns the frames rendered: 0 when not started or not manual.
u32 RenderFrames(u32 frames, s16* out = nullptr);

// Frames the library has rendered since VEXAAPI_Init.
u64 RenderedFrames();

// The running sink's name: "alsa", "wav" or "null"; "" when not started.
std::string ActiveSink();

// The handle's buffer number as the call log writes it (1 upward), 0 for
// null.
u32 BufferNumber(VEXAHANDLE handle);

// The call log: every VEXAAPI_* call with its arguments, in call order.
#define VEXA_CALLS(X)        \
  X(Init)                    \
  X(Reset)                   \
  X(Exit)                    \
  X(SetIOVolume)             \
  X(CreateBuffer)            \
  X(UpdateBuffer)            \
  X(DestroyBuffer)           \
  X(SetUserData)             \
  X(GetUserData)             \
  X(Play)                    \
  X(Pause)                   \
  X(Stop)                    \
  X(GetPlaybackStatus)       \
  X(SetPlaybackPosition)     \
  X(GetPlaybackPosition)     \
  X(SetLoopState)            \
  X(SetStartLoopOffset)      \
  X(SetEndLoopOffset)        \
  X(SetEndOffset)            \
  X(SetSampleRate)           \
  X(SetChannelVolume)        \
  X(SetSendRouting)          \
  X(SetSendLevel)            \
  X(SetSynthParam)           \
  X(SetSynthParamMultiple)   \
  X(SetReleaseState)         \
  X(SetGlobalEAXProperty)

enum class CallId : u8 {
#define VEXA_CALL_ID(name) name,
  VEXA_CALLS(VEXA_CALL_ID)
#undef VEXA_CALL_ID
};
constexpr int kCallCount = 27;

struct Call {
  CallId id;
  u32 buffer = 0;           // BufferNumber of the handle argument, 0 none
  std::vector<s64> args;    // the other arguments, as integers in order
  std::vector<s64> extra;   // the id/value pairs, or the property data bytes
  s64 result = 0;           // the return value (a pointer as an integer)

  // "VEXAAPI_SetSendLevel(#3, 0, 1, 4294967295) = 0"; pairs or data follow
  // the arguments in braces.
  std::string text() const;
};

const char* CallName(CallId id);
// Takes the calls recorded so far out of the log.
std::vector<Call> TakeCalls();

// A property of an effect slot as last written (empty when never written).
std::vector<u8> FxSlotProperty(int slot, u32 property);

}  // namespace vexa
