// The output side of the library: choosing the sink, the mixer thread that
// paces it, the manual clock, and the call log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "audio/platform/vexa_local.h"
#include "base/platform/Platform.h"

namespace vexa {

namespace {

constexpr const char* kSettingName = "VR_AUDIO";
// How long the paced thread waits before looking at its clock again.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// The most a paced sink catches up at once: two seconds.
constexpr u64 kMaxBacklog = 2 * kMixRate;

u64 SystemNow() {
  return (u64)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<Sink> OpenSink(const OutputSettings& settings) {
  std::string error;
  switch (settings.sink) {
    case SinkKind::Null:
      return MakeNullSink();
    case SinkKind::Wav:
      if (auto sink = OpenWavSink(settings.path, error)) return sink;
      vud::Platform::diagnosis(vud::EL_WARNING,
                               "audio: cannot write the WAV output %s (%s); the mix goes to the null sink\n",
                               settings.path.c_str(), error.c_str());
      return MakeNullSink();
    case SinkKind::Auto:
    case SinkKind::Alsa:
      break;
  }
  if (auto sink = OpenAlsaSink(settings.device, error)) return sink;
  vud::Platform::diagnosis(vud::EL_WARNING,
                           "audio: no sound device (ALSA \"%s\": %s); the mix goes to the null sink\n",
                           settings.device.c_str(), error.c_str());
  return MakeNullSink();
}

// The paced mixer thread: renders one period under the mutex, then hands it
// to the sink without the mutex. A device sink blocks at its own pace; the
// others render what the clock says is due, counted from `start`, the time
// output started (read by the starter, so that time passing before the thread
// first runs is not lost).
void MixerThread(Library* lib, u64 start) {
  std::vector<s16> period((size_t)kPeriodFrames * kPortCount);
  bool device = lib->sink->pacedByDevice();
  u64 done = 0;
  for (;;) {
    u32 n = kPeriodFrames;
    {
      std::unique_lock<TurnMutex> lock(lib->mtx);
      if (!lib->running) break;
      if (!device) {
        u64 t = lib->now();
        u64 elapsed = t > start ? t - start : 0;
        u64 due = (u64)((unsigned __int128)elapsed * kMixRate / 1000000000u) - done;
        // After a long stall (a suspended machine) the backlog is dropped
        // rather than rendered at full speed.
        if (due > kMaxBacklog) {
          done += due - kMaxBacklog;
          due = kMaxBacklog;
        }
        if (due == 0) {
          lib->wake.wait_for(lock, kPollInterval);
          continue;
        }
        n = (u32)std::min<u64>(due, kPeriodFrames);
      }
      lib->render(n, period.data());
      done += n;
    }
    lib->sink->write(period.data(), n);
  }
}

}  // namespace

void StartOutput(Library& lib, const OutputSettings& settings) {
  std::unique_ptr<Sink> sink = OpenSink(settings);
  std::lock_guard<TurnMutex> lock(lib.mtx);
  lib.sink = std::move(sink);
  lib.clock = settings.clock;
  lib.now = settings.now ? settings.now : SystemNow;
  lib.running = true;
  if (lib.clock != ClockKind::Paced) return;
  try {
    lib.thread = std::thread(MixerThread, &lib, lib.now());
  } catch (const std::system_error& e) {
    // Without its thread the mix stands still; the calls keep working.
    vud::Platform::diagnosis(vud::EL_ERROR, "audio: cannot start the mixer thread: %s\n", e.what());
  }
}

void StopOutput(Library& lib) {
  {
    std::lock_guard<TurnMutex> lock(lib.mtx);
    lib.running = false;
  }
  lib.wake.notify_all();
  if (lib.thread.joinable()) lib.thread.join();
  std::unique_ptr<Sink> sink;
  {
    std::lock_guard<TurnMutex> lock(lib.mtx);
    sink = std::move(lib.sink);
  }
  if (sink) sink->close();
}

bool Configure(const OutputSettings& settings) {
  Library& lib = Lib();
  std::lock_guard<TurnMutex> lock(lib.mtx);
  if (lib.useCount > 0) return false;
  lib.configured = settings;
  return true;
}

void ResetConfiguration() {
  Library& lib = Lib();
  std::lock_guard<TurnMutex> lock(lib.mtx);
  lib.configured.reset();
}

OutputSettings SettingsFromEnvironment() {
  OutputSettings settings;
  const char* value = std::getenv(kSettingName);
  if (value == nullptr || *value == '\0') return settings;
  if (std::strcmp(value, "null") == 0) {
    settings.sink = SinkKind::Null;
  } else if (std::strncmp(value, "wav:", 4) == 0 && value[4] != '\0') {
    settings.sink = SinkKind::Wav;
    settings.path = value + 4;
  } else if (std::strncmp(value, "alsa:", 5) == 0 && value[5] != '\0') {
    settings.sink = SinkKind::Alsa;
    settings.device = value + 5;
  } else {
    vud::Platform::diagnosis(vud::EL_WARNING,
                             "audio: %s=\"%s\" is not null, wav:<path> or alsa:<device>; using the sound device\n",
                             kSettingName, value);
  }
  return settings;
}

u32 RenderFrames(u32 frames, s16* out) {
  Library& lib = Lib();
  std::vector<s16> period((size_t)kPeriodFrames * kPortCount);
  u32 done = 0;
  while (done < frames) {
    u32 n = std::min(frames - done, kPeriodFrames);
    Sink* sink = nullptr;
    {
      std::lock_guard<TurnMutex> lock(lib.mtx);
      if (lib.useCount == 0 || !lib.running || lib.clock != ClockKind::Manual) break;
      lib.render(n, period.data());
      sink = lib.sink.get();
    }
    // The sink lives until VEXAAPI_Exit, which the manual caller does not run
    // at the same time.
    sink->write(period.data(), n);
    if (out != nullptr) std::memcpy(out + (size_t)done * kPortCount, period.data(), (size_t)n * kPortCount * sizeof(s16));
    done += n;
  }
  return done;
}

u64 RenderedFrames() {
  Library& lib = Lib();
  std::lock_guard<TurnMutex> lock(lib.mtx);
  return lib.rendered;
}

std::string ActiveSink() {
  Library& lib = Lib();
  std::lock_guard<TurnMutex> lock(lib.mtx);
  return lib.sink ? lib.sink->name() : "";
}

const char* CallName(CallId id) {
  static const char* const kNames[] = {
#define VEXA_CALL_NAME(name) "VEXAAPI_" #name,
      VEXA_CALLS(VEXA_CALL_NAME)
#undef VEXA_CALL_NAME
  };
  static_assert(sizeof kNames / sizeof kNames[0] == kCallCount);
  return kNames[(int)id];
}

std::string Call::text() const {
  std::string s = CallName(id);
  s += '(';
  bool first = true;
  auto add = [&](const std::string& part) {
    if (!first) s += ", ";
    s += part;
    first = false;
  };
  if (buffer != 0) {
    std::string number = "#";
    number += std::to_string(buffer);
    add(number);
  }
  for (s64 a : args) add(std::to_string(a));
  if (!extra.empty()) {
    std::string list = "{";
    for (size_t i = 0; i < extra.size(); i++) {
      if (i != 0) list += ", ";
      list += std::to_string(extra[i]);
    }
    add(list + "}");
  }
  return s + ") = " + std::to_string(result);
}

void LogCall(Library& lib, CallId id, VEXAHANDLE handle, std::vector<s64> args, s64 result,
             std::vector<s64> extra) {
  if (!lib.callLog) return;
  lib.calls.push_back(Call{id, BufferNumber(handle), std::move(args), std::move(extra), result});
}

std::vector<Call> TakeCalls() {
  Library& lib = Lib();
  std::lock_guard<TurnMutex> lock(lib.mtx);
  std::vector<Call> calls = std::move(lib.calls);
  lib.calls.clear();
  return calls;
}

}  // namespace vexa
