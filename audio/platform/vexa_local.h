// The platform audio library's private state: the buffer table, the mix
// state, the call log and the output, all behind one lock.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "audio/platform/sink.h"
#include "audio/platform/vexa_mix.h"
#include "audio/platform/vexa_output.h"

namespace vexa {

struct Buffer {
  Voice voice;
  u32 ulSize = 0;        // bytes of sample memory
  u32 ulFrameBytes = 2;  // 2 × channels
  void* pOwned = nullptr;
  void* pUserData = nullptr;
  VEXAAPI_BUFFERCALLBACK callback = nullptr;  // stored, never called
  u32 ulGeneration = 0;
  bool bLive = false;
};

constexpr u32 kPeriodFrames = 480;

// A lock handed over in the order it was asked for. The paced mixer thread
// takes the library's lock again as soon as it has let it go; with a plain
// mutex a loaded machine can let it win every time and keep the game's calls
// waiting for seconds, which starves the output it is meant to feed.
class TurnMutex {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(m_);
    const u64 ticket = next_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  bool try_lock() {
    std::lock_guard<std::mutex> guard(m_);
    if (serving_ != next_) return false;
    ++next_;
    return true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> guard(m_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable turn_;
  u64 next_ = 0;     // the next ticket handed out
  u64 serving_ = 0;  // the ticket that holds the lock, or may take it
};
constexpr size_t kMaxBuffers = 0xFFFF;

struct Library {
  // A program that ends without VEXAAPI_Exit still stops the mixer thread.
  ~Library();

  TurnMutex mtx;         // every call and every rendered period
  std::mutex lifeMtx;    // Init and Exit, around the output's start and stop
  int useCount = 0;

  std::vector<std::unique_ptr<Buffer>> slots;
  u32 lastGeneration = 0;
  std::vector<Voice*> mixList;  // live buffers in slot order
  MixParams params;
  FxState fx;
  std::map<std::pair<int, u32>, std::vector<u8>> fxProperties;

  bool callLog = false;
  std::vector<Call> calls;

  std::optional<OutputSettings> configured;
  std::unique_ptr<Sink> sink;
  ClockKind clock = ClockKind::Paced;
  std::function<u64()> now;
  std::thread thread;
  std::condition_variable_any wake;
  bool running = false;
  u64 rendered = 0;

  // Under mtx: renders frames of the mix into out.
  void render(u32 frames, s16* out);
  void rebuildMixList();
  void freeBuffers();
};

Library& Lib();

// Starts and stops the output (vexa_driver.cpp); called with lifeMtx held and
// mtx not held.
void StartOutput(Library& lib, const OutputSettings& settings);
void StopOutput(Library& lib);

// Appends a call to the log when it is on; mtx held.
void LogCall(Library& lib, CallId id, VEXAHANDLE handle, std::vector<s64> args, s64 result,
             std::vector<s64> extra = {});

}  // namespace vexa
