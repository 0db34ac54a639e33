// acpMain (g_pAcpMain): the main game object. Everything the game builds at
// start-up hangs off it or off the globals it fills (GameState.h); it decides
// the order in which the managers and loops are created, the fixed order of
// the work inside a frame, and how a test switch, a cabinet emergency, a
// cabinet error or a window close become an orderly shutdown.
//
// The engine's three hooks (GameHooks.cpp) drive it: userInitialize starts
// the engine, reads the cabinet markers, starts the system object and
// creates the main object; userExecute runs execute() once a frame until the
// shutdown state reaches 3; userTerminate deletes it.
//
// A frame (execute): inputs and cabinet services; the test switch, system
// error, error stop, emergency and window-close checks; debug keys; cameras,
// lights, render layers, asynchronous loads and the shader frame; the top
// loop; the error display; both task systems and the layout manager; the
// system message and the text queue; the render layers' end; sound; the frame
// count; the cabinet outputs and the ride board exchange.
//
// Start-up and shutdown steps can be watched: with a trace installed
// (setTrace) every step that creates or deletes an object names it, in the
// order it runs; a deletion step whose object does not exist is skipped and
// not named.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {
class _sSceneManager;
}  // namespace ov
class _acpTaskManager;
class acpCameraManager;
class acpLightManager;

class acpMain {
 public:
  // Every pointer null, the frame count 0.
  acpMain() = default;
  // terminate().
  ~acpMain();
  acpMain(const acpMain&) = delete;
  acpMain& operator=(const acpMain&) = delete;

  // Reads the cabinet marker files (GameState.h) into their flags, in their
  // table's order: each flag is true when its file does not exist.
  static void checkTallforgeCabinet();

  // Creates everything, in the start-up order; each object is stored in its
  // global or field before its own initialization runs. Needs g_pAcpMain to
  // be this object.
  void initialize();
  // One frame of the game.
  void execute();
  // Deletes everything that exists, in the shutdown order, each pointer
  // cleared after its object. Only after initialize, once: an object whose
  // fields a test filled keeps them.
  void terminate();

  // The test switch (port 1, bit 0x1) or the base board's push switch (bit
  // 0x2) went on this frame.
  static bool checkTestModeButton();
  // Outside test mode, the ride board has latched an error code.
  static bool checkErrorStopStatus();
  // Outside test mode, with no error display and no system error, the ride
  // board reports status 16: asks the board for request 16 and says true.
  static bool checkEmergencyStatus();
  // The calc level of task system 1 once, outside the frame order (the
  // story-scene player's post-step): system 1 current with its draw level
  // masked, its base manager run, the masks cleared, system 0 current.
  void calcFenwirthTask();

  // Start-up and shutdown trace (null: none).
  using Trace = void (*)(const char* step);
  static void setTrace(Trace trace) { s_trace = trace; }

  _acpTaskManager* m_pTaskManagerGame = nullptr;      // task system 0: game tasks
  _acpTaskManager* m_pTaskManagerFenwirth = nullptr;  // task system 1: 2D layout tasks
  acpCameraManager* m_pCameraManager = nullptr;
  acpLightManager* m_pLightManager = nullptr;
  // The render layers' engine scene managers, copied once from the render
  // layers object when it is created; the first is the main 3D layer.
  ov::_sSceneManager* m_pSceneManager8 = nullptr;
  ov::_sSceneManager* m_pSceneManager10 = nullptr;
  ov::_sSceneManager* m_pSceneManager5 = nullptr;
  ov::_sSceneManager* m_pSceneManager4 = nullptr;
  ov::_sSceneManager* m_pSceneManager3 = nullptr;
  ov::_sSceneManager* m_pSceneManager2 = nullptr;
  ov::_sSceneManager* m_pSceneManager1 = nullptr;
  ov::_sSceneManager* m_pSceneManager11 = nullptr;
  // Frames since initialization; stands still during the debug pause.
  int m_iFrameCount = 0;

  // Names a start-up or shutdown step to the trace.
  static void trace(const char* step) {
    if (s_trace != nullptr) s_trace(step);
  }
  // Deletes an object that exists, naming the step, and clears the pointer:
  // whether there was one.
  template <class T>
  static bool destroyStep(const char* step, T*& object) {
    if (object == nullptr) return false;
    trace(step);
    delete object;
    object = nullptr;
    return true;
  }

 private:
  // Ride board request and LEDs of a shutdown the test switch asks for (and
  // of test mode): 26 while the board reports 16 or 26, else 19; the send
  // parameters reset, every LED off.
  static void requestTestStop();

  bool m_bBuilt = false;  // initialize ran and terminate has not finished

  static inline Trace s_trace = nullptr;
};

// The top loops of a normal start ("cbord", "adv", "game") and of test mode
// ("testmenu"), created and registered in their order, and deleted in that
// order. MainLoops.cpp.
void acpCreateTopLoops(bool testMode);
void acpDeleteTopLoops();

// The fatal-assertion hook of development builds: sets the engine's
// terminate-now flag, writes "file(line) : message" to the engine console and
// to standard error, and aborts. Formatting is bounded by its 4096-byte
// buffers.
[[noreturn]] void vrbSetAssert(const char* file, long line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
