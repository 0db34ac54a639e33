// _sSystem: the engine's system object, static members only. It holds the
// engine-wide flag word, the window settings the game sets before start-up,
// the frame counter and frame-phase timings, the engine's worker pool, and
// the three operations that bracket the program's life: initialize (called
// by the game's initialize hook), execute (one frame, called by the main
// loop) and terminate.
//
// The game plugs in through three hooks that the engine declares and the game
// defines: userInitialize (once, by main), userExecute (once per frame, inside
// execute) and userTerminate (once, inside terminate).
//
// Times are 32-bit and wrap: getTime in milliseconds, getTimeHighPrec in
// microsecond units (millisecond resolution unless FLAG_MICROSECOND_TIMER).
//
// Thread rules: main thread only; the pool's workers run only queued jobs.
#pragma once

#include "base/platform/Types.h"

namespace lumet {
class ThreadPool;
}
namespace ov {

struct _sSceneInitParam;

class _sSystem {
 public:
  // The flag word ulFlags.
  enum : u32 {
    FLAG_INITIALIZED = 0x1,
    FLAG_QUIT_REQUESTED = 0x2,
    FLAG_TERMINATED = 0x4,
    FLAG_TERMINATE_NOW = 0x8,
    FLAG_SKIP_DRAW = 0x10,
    FLAG_WINDOW_ACTIVE = 0x20,
    FLAG_FULL_SCREEN = 0x40,
    FLAG_NO_FRAME_SLEEP = 0x80,
    FLAG_GRAPHICS_READY = 0x100,
    FLAG_FIX_READY = 0x200,
    FLAG_TRANSPARENT_PASS = 0x400,
    FLAG_NO_MILLISECOND_SLEEP = 0x4000,
    FLAG_NO_STENCIL_CLEAR = 0x10000,
    FLAG_MICROSECOND_TIMER = 0x20000,
    FLAG_NO_STENCIL_BUFFER = 0x80000,
    FLAG_INI_FILE_OFF = 0x100000,
    FLAG_X_THREADS = 0x200000,
    FLAG_SHARED_TEXTURES = 0x400000,
    FLAG_REUSE_DATABASES = 0x800000,
    FLAG_PRIMITIVE_RESTART = 0x1000000,
  };
  // What a failed graphics start sets.
  static constexpr u32 kStartFailedFlags = FLAG_QUIT_REQUESTED | FLAG_TERMINATED |
                                           FLAG_TERMINATE_NOW;

  static constexpr u32 kTextSize = 255;
  static constexpr u32 kSceneGraphTimes = 48;

  // The start-up parameter record; the game passes none.
  struct _sInitParam {
    _sSceneInitParam* pSceneParam;
  };

  static u32 ulFlags;
  static u32 ulCount;
  static u32 ulIntervalCount;
  static u32 ulWindowSizeX;
  static u32 ulWindowSizeY;
  static char strTitleName[kTextSize];
  static char strExecPath[kTextSize];
  static s32 slTerminateStatus;
  static s32 nWorkerThreads;
  static lumet::ThreadPool* pThreadPool;
  static u32 ulUserExecuteStartTime;
  static u32 ulUserExecuteStartTimeHighPrec;
  static u32 ulDrawPhaseTime;
  static u32 ulUserExecuteTime;
  static u32 ulControlPhaseTime;
  static u32 ulSceneGraphTime[kSceneGraphTimes];
  static u32 ulPrevCPUTime;
  static u32 ulPrevGPUTime;
  static u32 ulWaitFrameEndTime;

  // The engine defaults: flags FLAG_WINDOW_ACTIVE only, count 0, interval 1, 640 x 480,
  // title " ov client.", overlay origin (8, 8), no multisampling.
  static void create();
  // Starts the engine: pool, graphics, scene, shaders. `version` is not read.
  // When the graphics fail it stops there (kStartFailedFlags are set) and
  // releases the pool again.
  static void initialize(_sInitParam* param, u32 version);
  // One frame: draw phase, game hook, deferred destruction, frame wait.
  static void execute();
  // Shuts the engine down and sets FLAG_TERMINATED.
  static void terminate();

  // Game hooks, defined by the game.
  static void userInitialize();
  static void userExecute();
  static void userTerminate();

  static u32 getFPS();
  static u32 getTime();
  static u32 getTimeHighPrec();
  static u32 getFrameTime();
  static u32 getFrameTimeHighPrec();
  // Sleeps ms milliseconds and one microsecond.
  static void sleepMilliSec(u32 ms);

  // Null dst: null. Null src: dst becomes empty. Returns dst.
  static char* strcpy(char* dst, const char* src);
  // 0 for null.
  static u32 strlen(const char* str);
  // The 32 bits, most significant first, with "." after every 8th digit but
  // the last (35 characters). The buffer is static and overwritten by each call.
  static const char* u32ToBitStr(u32 value);

  // False (and nothing changes) when a pool exists; else the pool's start result.
  static bool createThreadPool();
  // Cancels queued jobs, waits until the pool is idle, stops and frees it.
  static void destroyThreadPool();

  static void enableIniFile(bool on);
  // Parses at most kIniFileSize - 1 bytes of the file into the global
  // registry (_sRegistry::_globalRegistry). The parser's result; false when
  // the file can't be opened or is empty. Flag 0x100000 is not consulted.
  static bool loadInitializeFile(const char* path);
  static constexpr u32 kIniFileSize = 4096;

  // The command line after the program name, joined by single blanks.
  static const char* getCommandLine();
  // Copies path into strExecPath, cut to fit.
  static void setWorkDirectory(const char* path);
  static const char* getWorkDirectory() { return strExecPath; }
};

// The matrix stack shared with the 2D layout renderer.
struct _sMatrixStack {
  static constexpr u32 kDepth = 16;
  static f32 mtx_table[kDepth][16];
  static f32* pCurrentMtxStack;
  static s32 mtx_stack_count;
};

namespace detail {

// The frames-per-second reckoning of getFPS, on explicit times and counts.
struct FPSCounter {
  u32 lastTime = 0;
  u32 lastCount = 0;
  u32 lastResult = 0;
  // Returns the last result while at most 1000 ms passed since the last
  // computation; otherwise ((count - lastCount) * 1000 + 1000) / elapsed.
  u32 update(u32 now, u32 count);
};

// The time sources on an explicit second/microsecond pair.
u32 timeMilliseconds(u64 seconds, u64 microseconds);
u32 timeHighPrec(u64 seconds, u64 microseconds, bool microsecondTimer);

}  // namespace detail

}  // namespace ov
